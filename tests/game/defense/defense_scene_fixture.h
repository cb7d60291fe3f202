#pragma once
// The defense scene in a test world (the battle scenes' fixture with the defense registered):
// an account that owns a few robots, the helpers to open the scene and the records and board
// values the defense writes.

#include <cstdint>
#include <string>

#include "game/battle/robot_unit.h"
#include "game/defense/defense_manager.h"
#include "game/defense/defense_scene.h"
#include "game/defense/register.h"
#include "tests/game/battle/battle_scene_fixture.h"

class DefenseSceneTest : public BattleSceneTest {
  protected:
    DefenseSceneTest() { registerDefense(); }

    // Signs in with `robots` robots of keys "1".. (every stat at level `level`), the first three
    // the team, at wave `wave` with `fuel` fuel; the tip counts as confirmed.
    GameManager& account(int robots = 3, std::int64_t wave = 1, std::int64_t fuel = 5,
                         std::int32_t level = 20) {
        GameManager& gm = launchSignedIn();
        gm.userData.teamlist.clear();
        for (int i = 1; i <= robots; ++i) {
            RobotData robot;
            robot.hp = level;
            robot.atk = level;
            robot.def = level;
            gm.robotList.insert_or_assign(std::to_string(i), robot);
            if (i <= 3) gm.userData.teamlist.push_back(std::to_string(i));
        }
        gm.userData.wave = wave;
        gm.userData.max_wave = wave;
        gm.userData.fuel = fuel;
        gm.userData.t1 = 1;
        gm.userData.t2 = 1;
        engine::Prefs::setInt("defensetip", 1);
        return gm;
    }

    DefenseScene& openDefense() { return openScene<DefenseScene>(kDefenseSceneName); }

    DefenseScene* scene() { return DefenseScene::current(); }

    // Past the entry banner (3.8 s of play at the lowest speed).
    void pastBanner() { world().stepSeconds(3.8f / 1.2f + 0.3f); }
    // The player's board value of a statistic, or -1.
    std::int32_t statistic(const std::string& name) {
        backend::LeaderboardAroundPlayerRequest req;
        req.statisticName = name;
        req.maxResultsCount = 1;
        auto r = service().getLeaderboardAroundPlayer(ticketOf("tester"), req);
        return r.ok() && !r.value().entries.empty() ? r.value().entries.front().statValue : -1;
    }
    // The stored "userData" of the account, as the backend holds it.
    std::string storedUserData() { return stored("tester", "userData"); }
};
