#pragma once
// One robot of the opposing team in the duel, driven by the computer: the robot core with the
// opponent policy. The duel scene adds one to each robot object under its opponent layer, sets
// gameScene, the leader flag and the robot's own bar "hp", then calls SetRoboInfo with the
// opponent's records; the robot runs in from the right and waits until FightStart.

#include "game/battle/robot_unit.h"

class PvpOther : public RobotUnit {
  public:
    PvpOther() : RobotUnit(RobotPolicy::pvpOther()) {}
    void InitPlayer() { RobotUnit::InitPlayer(0.0f); }
};
