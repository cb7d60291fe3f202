#pragma once
// One of the player's own robots in the duel: the robot core with the duel policy. The duel
// scene adds one to each robot object of "Prefabs/Player" under its robot layer, sets
// gameScene, the leader flags, the skill button and the slot's health bar, then calls
// SetRoboInfo; the robot runs in and waits until the scene calls FightStart.

#include "game/battle/robot_unit.h"

class PvpUser : public RobotUnit {
  public:
    PvpUser() : RobotUnit(RobotPolicy::pvpUser()) {}
    // The duel's run-in (set-up runs it once).
    void InitPlayer() { RobotUnit::InitPlayer(0.0f); }
};
