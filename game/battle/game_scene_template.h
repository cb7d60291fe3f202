#pragma once
// Registers the scene "Game" and the templates of the campaign screen ("Prefabs/Day_clear",
// "Prefabs/NoFuelPopUP", "Prefabs/battle/addItem", the skill slot, the skill-hit effect
// "Prefabs/battle/skill", "Prefabs/rain", "Prefabs/dust"). Called by registerBattle().

// One robot's slot of the skill bar (portrait button, health bar, buff icon); the battle scenes
// copy it into their skill grids.
inline constexpr const char* kSkillSlotTemplate = "Prefabs/battle/skillSlot";

void registerGameScene();
