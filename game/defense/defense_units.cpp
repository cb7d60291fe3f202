// The defending robot and the attacker as the defense scene and its waves use them.

#include "game/defense/defense_units.h"

#include "engine/core/object.h"
#include "game/battle/robot_unit.h"
#include "game/defense/defense_scene.h"

namespace defense_units {

bool available() {
    return false;
}

RobotUnit* addRobot(DefenseScene&, engine::GameObject&, const std::string&) {
    return nullptr;
}

bool addAttacker(engine::GameObject&, DefenseScene&, const wave_plan::EnemyStats&, std::int32_t,
                 std::int32_t) {
    return false;
}

bool attackerDead(engine::GameObject&) {
    return true;
}

std::int32_t attackerBossType(engine::GameObject&) {
    return 0;
}

void summon(engine::GameObject&) {}

}  // namespace defense_units
