#pragma once
// What the raid's units ask of the raid scene beyond the battle field every unit reads: the
// layer that holds the boss, the records the boss's summon and death read and change, and the
// boss's death report. The raid scene hands its units one; tests implement a small one.

#include "game/battle/battle_field.h"
#include "game/battle/wave_field.h"

namespace engine {
class GameObject;
}  // namespace engine

class RaidField : public BattleField {
  public:
    // Parent of the boss (BossScene::Other_RobotLayer).
    virtual engine::GameObject* bossLayer() const = 0;
    // The records the boss reads (artefacts, quests, server time) and changes (kills).
    // Default: the game manager's.
    virtual BattleRecords raidRecords();
    // The boss's "death" animation completed (its object).
    virtual void BossDie(engine::GameObject& boss) = 0;
};
