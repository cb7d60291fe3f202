#pragma once
// Registers the scene "Game" and the templates of the campaign screen ("Prefabs/Day_clear",
// "Prefabs/NoFuelPopUP", "Prefabs/battle/addItem", "Prefabs/battle/skill", "Prefabs/rain",
// "Prefabs/dust"). Called by registerBattle().

void registerGameScene();
