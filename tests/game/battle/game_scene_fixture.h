#pragma once
// The campaign scene in a test world (the battle scenes' fixture): an account with one robot in
// its team, and the helpers to open the scene.

#include <cstdint>

#include "game/battle/game_scene.h"
#include "game/core/data/record_json.h"
#include "tests/game/battle/battle_scene_fixture.h"

class GameSceneTest : public BattleSceneTest {
  protected:
    // Signs in and gives the account one robot "1" in its team; `t2` 1 skips the tutorial.
    GameManager& account(int t2 = 1, std::int64_t fuel = 5) {
        GameManager& gm = launchSignedIn();
        gm.userData.teamlist = {"1"};
        gm.userData.t2 = t2;
        gm.userData.fuel = fuel;
        RobotData robot;
        gm.robotList.insert_or_assign("1", robot);
        return gm;
    }

    GameScene& openGame() { return openScene<GameScene>(kGameSceneName); }

    GameScene* scene() { return GameScene::current(); }

    // Past the title card (3.8 s of play at the lowest speed).
    void pastTitleCard() { world().stepSeconds(3.8f / 1.2f + 0.2f); }
};
