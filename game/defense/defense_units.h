#pragma once
// What the defense scene and its waves ask of the defending robots and the attackers, in one
// place, and the battle field the scene offers its units: the scene controller and the wave
// manager call these instead of reaching into the unit classes all over.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/ref.h"
#include "game/battle/battle_field.h"
#include "game/battle/scene_field.h"
#include "game/battle/wave_plan.h"
#include "game/defense/defense_field.h"

namespace engine {
class GameObject;
}  // namespace engine
class DefenseScene;
class RobotUnit;

// The defense scene as the battle field of its units: its play speed, covers, layers, the
// wave's attackers as the robots' targets, the lanes, the unit scale, the tower, and the
// reports of deaths, kills and bolts.
class DefenseSceneField : public SceneField<DefenseScene, DefenseField> {
  public:
    using SceneField::SceneField;

    bool darkEffectShown() const override;
    bool allPlayerDead() const override;
    std::size_t targetCount() const override;
    engine::GameObject* targetAt(std::size_t index) const override;
    void dropItem(std::string_view item, int num, engine::Vec3 localPos) override;

    // ---- lanes, scale, the tower and the waves -------------------------------------------
    float laneY(int floor) const override;
    float unitScale() const override;
    int oldFloor() const override;
    void setOldFloor(int floor) override;
    engine::GameObject* towerObject() const override;
    bool towerDead() const override;
    float towerColliderSize() const override;
    void hitTower(float damage, float pierce) override;
    void checkAliveEnemy() override;
    void removeEnemy(engine::GameObject& enemy) override;
    engine::GameObject* enemyLayer() const override;
};

namespace defense_units {

// The robot and attacker units are part of the build (the scene runs only with them).
bool available();

// Adds the defending robot unit to `robot` (a "Prefabs/Player" copy under the robot layer),
// wires it to the scene and runs its set-up from the player's records without a pilot; null
// while the robot unit is not part of the build or the records lack the robot.
RobotUnit* addRobot(DefenseScene& scene, engine::GameObject& robot, const std::string& key);

// Adds the attacker unit to `enemy` (a hidden copy of its picture's template under the enemy
// layer) with the stats of its join, its boss kind and its table type; false while the
// attacker unit is not part of the build.
bool addAttacker(engine::GameObject& enemy, DefenseScene& scene, const wave_plan::EnemyStats& stats,
                 std::int32_t bossType, std::int32_t tableType);
// The attacker on an object is dead (true when there is none).
bool attackerDead(engine::GameObject& enemy);
// Its boss kind (0 without an attacker).
std::int32_t attackerBossType(engine::GameObject& enemy);
// Puts a shown attacker on its lane and starts it.
void summon(engine::GameObject& enemy);

}  // namespace defense_units
