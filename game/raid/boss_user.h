#pragma once
// The raid's robot unit: the robot core with the raid policy. The raid scene adds one to each
// robot object of "Prefabs/Player" under its robot layer (the friends' leaders in arrival
// order, then the player's leader), sets gameScene, the leader flags, the skill button and the
// health bar, then calls SetRoboInfo; FightStart after the count-in lets it fight.

#include "game/battle/robot_unit.h"

class BossUser : public RobotUnit {
  public:
    BossUser() : RobotUnit(RobotPolicy::raid()) {}
};
