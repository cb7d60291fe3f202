// The defending robot and the attacker as the defense scene and its waves use them.

#include "game/defense/defense_units.h"

#include "engine/core/object.h"
#include "game/battle/robot_unit.h"
#include "game/defense/defense_scene.h"

namespace defense_units {

// The units' set-up, hits and summon are in defense_player.cpp and defense_enemy.cpp.
bool available() {
    return true;
}

}  // namespace defense_units
