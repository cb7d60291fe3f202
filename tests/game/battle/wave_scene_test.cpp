// The campaign scene with its waves: a team of robots plays a table stage and a generated
// stage against the real plan from the scene's start to the clear panel, and the same seed
// plays the same stage again.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/core/scene.h"
#include "game/battle/campaign_paths.h"
#include "game/battle/game_scene.h"
#include "game/battle/register.h"
#include "game/battle/wave_manager.h"
#include "game/core/manager/game_manager.h"
#include "game/core/testing/game_test_world.h"

namespace {

namespace paths = campaign_paths;

// The outcome of one playthrough, held as plain values so that two runs can be compared after
// their worlds are gone. If there is no game manager the defaults come back, and cleared stays
// false.
struct SceneRun {
    bool cleared = false;
    int frames = 0;
    std::int64_t kills = 0;
    std::int64_t stageAfter = 0;
    std::int32_t total = 0;
};

SceneRun playInScene(std::int64_t stage, int seed) {
    GameTestWorld w(seed);
    registerBattle();
    engine::Prefs::setString("privateKey", "wave-device");
    engine::Prefs::setString("playerId", "waves");
    engine::Prefs::setInt("autoOn", 1);
    SceneRun run;
    GameManager* gm = GameManager::Instance();
    if (!gm) return run;
    // Gives the lobby up to 400 steps to become ready before the player's records are overwritten
    // below; the bound keeps a stuck lobby from hanging the test.
    for (int i = 0; i < 400 && !gm->lobbyReady; ++i) w.step();
    UserData& u = gm->userData;
    u.stage = stage;
    u.max_stage = stage;
    u.t2 = 1;
    u.fuel = 5;
    u.teamlist = {"1", "2", "3"};
    // The keys "1" to "3" must match teamlist above. Stage 101 gets robots with 30 in hp, atk and
    // def, stage 7 robots with 5.
    for (int k = 1; k <= 3; ++k) {
        RobotData robot;
        robot.pilot = k;
        robot.hp = robot.atk = robot.def = stage > 100 ? 30 : 5;
        gm->robotList.insert_or_assign(std::to_string(k), robot);
        PilotData pilot;
        gm->pilotList.insert_or_assign(std::to_string(k), pilot);
    }
    engine::Scenes::load(kGameSceneName);
    // At most 40 * 600 = 24000 steps, so a battle that does not reach the panel ends with cleared
    // false.
    for (; run.frames < 40 * 600; ++run.frames) {
        w.step();
        if (engine::findObject(paths::kUiRoot / paths::kCameraDayClear, true)) {
            run.cleared = true;
            break;
        }
        // Scene and wave manager may not exist yet in the first frames, so the total is taken at
        // the first frame where it is not zero and then kept.
        if (GameScene* s = GameScene::current(); s && s->waveManager && run.total == 0)
            run.total = s->waveManager->totalEnemies();
    }
    run.kills = u.kills;
    run.stageAfter = u.stage;
    return run;
}

TEST(WaveSceneTest, TheTeamPlaysATableAndAGeneratedStageToTheClearPanel) {
    for (std::int64_t stage : {7, 101}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        const SceneRun a = playInScene(stage, 31);
        EXPECT_TRUE(a.cleared);
        EXPECT_GT(a.total, 0);
        EXPECT_EQ(a.total, a.kills);
        EXPECT_EQ(stage + 1, a.stageAfter);
        // A new world with the same seed must need the same number of frames, not just end the
        // same way.
        const SceneRun b = playInScene(stage, 31);
        EXPECT_EQ(a.frames, b.frames);
        EXPECT_EQ(a.kills, b.kills);
    }
}

}  // namespace
