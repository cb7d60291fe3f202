#pragma once
// The defense scene in a test world: a signed-in manager on an in-memory backend, the battle,
// defense and core templates and scenes registered, an account that owns a few robots, and
// helpers to open the scene and read what it shows.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/core/scene.h"
#include "engine/ui/automation.h"
#include "engine/ui/label.h"
#include "game/battle/register.h"
#include "game/battle/robot_unit.h"
#include "game/core/register.h"
#include "game/defense/defense_manager.h"
#include "game/defense/defense_scene.h"
#include "game/defense/register.h"
#include "tests/game/core/manager/manager_fixture.h"

class DefenseSceneTest : public ManagerTest {
  protected:
    DefenseSceneTest() {
        registerBattle();
        registerDefense();
        registerCore();
        listener_ = engine::Scenes::addSceneLoadedListener(
            [this](const std::string& name) { scenesLoaded.push_back(name); });
    }
    ~DefenseSceneTest() override { engine::Scenes::removeSceneLoadedListener(listener_); }

    // Signs in with `robots` robots of keys "1".. (every stat at level `level`), the first three
    // the team,
    // at wave `wave` with `fuel` fuel; the tip counts as confirmed.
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

    DefenseScene& openDefense() {
        engine::Scenes::load(kDefenseSceneName);
        world().step(2);
        DefenseScene* s = scene();
        EXPECT_NE(s, nullptr);
        return *s;
    }

    DefenseScene* scene() { return DefenseScene::current(); }

    engine::GameObject* at(const std::string& path) {
        return engine::findObject("UI Root/" + path, true);
    }
    std::string textAt(const std::string& path) {
        engine::GameObject* o = at(path);
        auto* l = o ? o->getComponent<engine::UILabel>() : nullptr;
        return l ? l->text() : "<none>";
    }
    bool shown(const std::string& path) {
        engine::GameObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    int countUnderCamera(const std::string& name) {
        engine::GameObject* cam = at("Camera");
        int n = 0;
        if (cam)
            for (engine::GameObject* c : cam->children()) n += c->name() == name ? 1 : 0;
        return n;
    }
    bool stepSecondsUntil(const std::function<bool()>& done, float seconds) {
        return stepUntil(done, static_cast<int>(seconds * 40.0f));
    }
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

    std::vector<std::string> scenesLoaded;

  private:
    std::uint64_t listener_ = 0;
};
