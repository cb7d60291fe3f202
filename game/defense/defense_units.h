#pragma once
// What the defense scene and its waves ask of the defending robots and the attackers, in one
// place: the scene controller and the wave manager call these instead of reaching into the
// unit classes all over. The robot's set-up is in defense_player.cpp, the attacker's set-up,
// hits and summon in defense_enemy.cpp; the battle field the scene offers its units is
// defense_scene_field.h.

#include <cstdint>
#include <string>

#include "engine/core/ref.h"
#include "game/battle/wave_plan.h"

namespace engine {
class GameObject;
}  // namespace engine
class DefenseScene;
class RobotUnit;

namespace defense_units {

// Adds the defending robot unit to `robot` (a "Prefabs/Player" copy under the robot layer),
// wires it to the scene and runs its set-up from the player's records without a pilot; null
// when there is no manager or its records lack the robot.
RobotUnit* addRobot(DefenseScene& scene, engine::GameObject& robot, const std::string& key);

// Adds the attacker unit to `enemy` (a hidden copy of its picture's template under the enemy
// layer) with the stats of its join, its boss kind and its table type.
void addAttacker(engine::GameObject& enemy, DefenseScene& scene, const wave_plan::EnemyStats& stats,
                 std::int32_t bossType, std::int32_t tableType);
// The attacker on an object is dead (true when there is none).
bool attackerDead(engine::GameObject& enemy);
// Its boss kind (0 without an attacker).
std::int32_t attackerBossType(engine::GameObject& enemy);
// Puts a shown attacker on its lane and starts it.
void summon(engine::GameObject& enemy);

}  // namespace defense_units
