#pragma once
// A battle scene in a test world: a signed-in manager on an in-memory backend, the battle and
// core templates and scenes registered, the names of the scenes loaded, and helpers to open a
// scene and read what it shows. The checks the battle scenes share (the speed levels and the
// passes, the speed video, the pause dialog) are written here once, over the scene's type.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/core/scene.h"
#include "engine/core/tween.h"
#include "engine/ui/automation.h"
#include "engine/ui/label.h"
#include "game/battle/battle_paths.h"
#include "game/battle/register.h"
#include "game/core/register.h"
#include "game/core/widgets/toggle_btn.h"
#include "tests/game/core/manager/manager_fixture.h"

// One row of the speed table: the stored level, the passes held, what the scene plays at and
// what is stored after the start.
struct SpeedCase {
    const char* name;
    int stored;
    int passLevels;  // 1: none, 2-4: the pass with that many levels
    int level;
    int storedAfter;
};

class BattleSceneTest : public ManagerTest {
  protected:
    BattleSceneTest() {
        registerBattle();
        registerCore();
        listener_ = engine::Scenes::addSceneLoadedListener(
            [this](const std::string& name) { scenesLoaded.push_back(name); });
    }
    ~BattleSceneTest() override { engine::Scenes::removeSceneLoadedListener(listener_); }

    // Loads the scene and runs its first two frames; S::current() is its controller.
    template <class S>
    S& openScene(const char* name) {
        engine::Scenes::load(name);
        world().step(2);
        S* s = S::current();
        EXPECT_NE(s, nullptr);
        return *s;
    }

    engine::GameObject* at(const std::string& path) {
        return engine::findObject(std::string(battle_paths::kUiRoot) + "/" + path, true);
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
        engine::GameObject* cam = at(battle_paths::kCamera);
        int n = 0;
        if (cam)
            for (engine::GameObject* c : cam->children()) n += c->name() == name ? 1 : 0;
        return n;
    }
    bool stepSecondsUntil(const std::function<bool()>& done, float seconds) {
        return stepUntil(done, static_cast<int>(seconds * 40.0f));
    }

    // ---- the speed levels ----------------------------------------------------------------------

    // The row's pass (valid for another hour) and stored level, set before the scene opens.
    static void prepareSpeed(GameManager& gm, const SpeedCase& c) {
        const std::int64_t later = gm.serverSeconds() + 3600;
        if (c.passLevels == 2) gm.lobbyData.month_speed2 = later;
        if (c.passLevels == 3) gm.lobbyData.month_speed3 = later;
        if (c.passLevels == 4) gm.lobbyData.month_speed4 = later;
        engine::Prefs::setInt("playspeed", c.stored);
    }
    // The opened scene plays at the row's level, which is stored and shown on the toggle.
    template <class S>
    static void expectSpeed(S& s, const SpeedCase& c) {
        EXPECT_EQ(s.speedLevelCount(), c.passLevels);
        EXPECT_FLOAT_EQ(s.playSpeed, 1.2f + 0.4f * static_cast<float>(c.level));
        EXPECT_EQ(engine::Prefs::getInt("playspeed", -1), c.storedAfter);
        EXPECT_EQ(s.gameSpeedBtn->toggleIdx, c.level);
    }

    // Without a pass (stored level 0): the toggle offers the video, which freezes the game;
    // the watched video gives the top speed for the visit without storing it and counts once.
    template <class S>
    void watchSpeedVideo(GameManager& gm, S& s) {
        ASSERT_TRUE(engine::UIAutomation::tap(battle_paths::kUiRoot / battle_paths::kCameraHud /
                                              battle_paths::kTimeBtn));
        world().step(12);
        EXPECT_TRUE(shown(battle_paths::kCameraRewardDialog));
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f) << "the offer freezes the game";
        EXPECT_FLOAT_EQ(s.playSpeed, 1.2f);
        EXPECT_EQ(s.gameSpeedBtn->toggleIdx, 0);
        EXPECT_EQ(engine::Prefs::getInt("playspeed", -1), 0);

        doubles_.rewardedVideo.makeReady();
        ASSERT_TRUE(
            engine::UIAutomation::tap(battle_paths::kUiRoot / battle_paths::kCameraRewardDialog /
                                      battle_paths::kChild / battle_paths::kVideoButton));
        world().step();
        doubles_.rewardedVideo.finish(true);
        world().step();
        EXPECT_FALSE(shown(battle_paths::kCameraRewardDialog));
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
        EXPECT_FLOAT_EQ(s.playSpeed, 2.4f);
        EXPECT_EQ(s.speedLevelCount(), 4);
        EXPECT_EQ(gm.userData.videonum, 1);
        EXPECT_EQ(engine::Prefs::getInt("playspeed", -1), 0) << "the video's speed is not stored";
    }
    // After the video the toggle walks the levels from the lowest, storing each.
    template <class S>
    void expectToggleWalks(S& s, int presses) {
        const float speeds[] = {1.2f, 1.6f, 2.0f};
        for (int i = 0; i < presses && i < 3; ++i) {
            ASSERT_TRUE(engine::UIAutomation::tap(battle_paths::kUiRoot / battle_paths::kCameraHud /
                                                  battle_paths::kTimeBtn));
            world().step(12);
            EXPECT_FLOAT_EQ(s.playSpeed, speeds[i]);
            EXPECT_EQ(engine::Prefs::getInt("playspeed", -1), i);
        }
    }

    // ---- the pause dialog ----------------------------------------------------------------------

    // The back key opens the pause dialog; leaving the application or pausing again stacks no
    // second one; the back key closes it and the game runs again (the closed dialog gone).
    template <class S>
    void expectOnePauseDialog(S& s) {
        engine::UIAutomation::backKey();
        world().step();
        ASSERT_NE(s.pauseDialog(), nullptr);
        EXPECT_EQ(textAt("Camera/Dialog/Child/text"), "전화면으로 가시겠습니까?");
        s.onApplicationPause(true);
        s.pauseClick(nullptr);
        world().step(12);
        EXPECT_EQ(countUnderCamera("Dialog"), 1) << "a second pause would stack another dialog";
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);

        engine::UIAutomation::backKey();
        world().step(2);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
        world().stepSeconds(0.5f);  // the closed dialog is gone
    }

    std::vector<std::string> scenesLoaded;

  private:
    std::uint64_t listener_ = 0;
};
