// The player the game's battle benchmarks sign in, and the campaign stage they play.
#pragma once

#include <string>

#include "engine/core/prefs.h"
#include "game/core/manager/game_manager.h"
#include "game/core/testing/game_test_world.h"

namespace bench_player {

// Signs the manager in on the world's backend as "bench" and gives it `robots` robots of keys
// "1".. (each with a pilot of the same key), every stat at `level`; the team is left empty.
inline GameManager* signIn(GameTestWorld& w, int robots, int level) {
    engine::Prefs::setString("privateKey", "bench-device");
    engine::Prefs::setString("playerId", "bench");
    engine::Prefs::setInt("Launguage", 23);
    GameManager* gm = GameManager::Instance();
    if (!gm) return nullptr;
    for (int i = 0; i < 400 && !(gm->lobbyReady && gm->nameReady); ++i) w.step();
    w.step(3);
    gm->userData.teamlist.clear();
    for (int k = 1; k <= robots; ++k) {
        RobotData robot;
        robot.pilot = k;
        robot.hp = robot.atk = robot.def = level;
        gm->robotList.insert_or_assign(std::to_string(k), robot);
        PilotData pilot;
        pilot.hp = pilot.atk = pilot.def = level;
        gm->pilotList.insert_or_assign(std::to_string(k), pilot);
    }
    return gm;
}

// Signed in with five robots at level 10 teamed, auto on, the battle tutorial done and fuel
// for campaign stage 10, which the benchmark then loads.
inline GameManager* readyForStage10(GameTestWorld& w) {
    engine::Prefs::setInt("autoOn", 1);
    GameManager* gm = signIn(w, 5, 10);
    if (!gm) return nullptr;
    UserData& u = gm->userData;
    u.stage = 10;
    u.max_stage = 10;
    u.t2 = 1;
    u.fuel = 5;
    u.teamlist = {"1", "2", "3", "4", "5"};
    return gm;
}

}  // namespace bench_player
