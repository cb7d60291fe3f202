#pragma once
// The base defense's robot unit: the robot core (game/battle/robot_unit.h) with the defense
// policy (RobotPolicy::defense()). The defense scene adds one to an object of "Prefabs/Player"
// named "char{key}" under its robot layer for every robot the player owns, at the field's unit
// scale, sets gameScene to its DefenseField and calls SetRoboInfo with the player's records and
// no pilot list.
//
// It stands on a lane (floor 1 to 3) in columns of three, in the order of the player's robot
// map: lane index mod 3 + 1, x = 76 × (index / 3) − 100 − 38 × (count / 3); with fewer than
// three robots the team leader stands at x −100 on lane 2. It never walks: it turns toward the
// nearest attacker of its lane and strikes or shoots it in reach. It takes only the attackers'
// projectiles of its lane, shows its own health bar while hurt, and can be dragged five times
// per wave; a drop snaps it to the lane under the drop height. The scene and its wave manager
// read `dead`, set `stopupdate` (wave clear, game over) and call SetAnimation("idle", true)
// and InitPlayer(0) (full health, five new drags, halted 2 s ÷ playing speed).

#include "game/battle/robot_unit.h"

class DefensePlayer : public RobotUnit {
  public:
    DefensePlayer() : RobotUnit(RobotPolicy::defense()) {}

    // The defending robot on an object, or null.
    static DefensePlayer* of(engine::GameObject* obj) {
        return obj ? obj->getComponent<DefensePlayer>() : nullptr;
    }
};
