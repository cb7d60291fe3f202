#pragma once
// The campaign's robot unit: the robot core with the campaign policy. The campaign scene adds
// one to each robot object of "Prefabs/Player" under its robot layer, sets gameScene, the
// leader flags, the skill button and the health bar, then calls SetRoboInfo.

#include "game/battle/robot_unit.h"

class Player : public RobotUnit {
  public:
    Player() : RobotUnit(RobotPolicy::campaign()) {}
};
