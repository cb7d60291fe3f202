#pragma once
// The campaign scene in a test world: a signed-in manager on an in-memory backend, the battle
// and core scenes registered, an account with one robot in its team, and helpers to open the
// scene and read what it shows.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/core/scene.h"
#include "engine/core/tween.h"
#include "engine/ui/automation.h"
#include "engine/ui/label.h"
#include "game/battle/game_scene.h"
#include "game/battle/register.h"
#include "game/core/data/record_json.h"
#include "game/core/register.h"
#include "tests/game/core/manager/manager_fixture.h"

class GameSceneTest : public ManagerTest {
  protected:
    GameSceneTest() {
        registerBattle();
        registerCore();
        listener_ = engine::Scenes::addSceneLoadedListener(
            [this](const std::string& name) { scenesLoaded.push_back(name); });
    }
    ~GameSceneTest() override { engine::Scenes::removeSceneLoadedListener(listener_); }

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

    GameScene& openGame() {
        engine::Scenes::load(kGameSceneName);
        world().step(2);
        GameScene* s = scene();
        EXPECT_NE(s, nullptr);
        return *s;
    }

    GameScene* scene() { return GameScene::current(); }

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
    // Past the title card (3.8 s of play at the lowest speed).
    void pastTitleCard() { world().stepSeconds(3.8f / 1.2f + 0.2f); }

    std::vector<std::string> scenesLoaded;

  private:
    std::uint64_t listener_ = 0;
};
