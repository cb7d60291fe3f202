// The fading scene change, the one-device alert and the backend error report.

#include <gtest/gtest.h>

#include "backend/client.h"
#include "engine/core/scene.h"
#include "engine/core/tween.h"
#include "game/core/manager/scene_changer.h"
#include "ui_fixture.h"

namespace {

// Runs fading scene changes and server error alerts through a live manager in a stepped world,
// then looks at the objects that result. The scene tests register builders that leave a root
// object named after the scene, so finding that object shows that the scene was built. The alert
// tests wait for lobbyReady first, then let a flush meet a second device, a lost network or a
// failed request. Each step length is chosen to land inside one phase of the fade or past one
// flush.
class SceneChange : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        for (const char* name : {"Title", "Lobby", "Game"}) {
            // The builder runs later, at the load. It captures only the pointer, which stays valid
            // because it points to a string literal.
            engine::Scenes::registerScene(name, [name] {
                engine::UIRoot::create();
                engine::GameObject::create(std::string("scene-") + name);
            });
        }
    }
    bool sceneObject(const std::string& name) const {
        return engine::findRoot("scene-" + name) != nullptr;
    }
};

TEST_F(SceneChange, FadesOutLoadsAtFullBlackAndFadesIn) {
    gm_->changeScene("Lobby");
    EXPECT_TRUE(SceneChanger::busy());
    world().step(2);
    ASSERT_NE(SceneChanger::current(), nullptr);
    EXPECT_GT(SceneChanger::current()->alpha(), 0.0f);
    EXPECT_LT(SceneChanger::current()->alpha(), 1.0f);
    EXPECT_FALSE(sceneObject("Lobby"));
    // The fade-out and the load fit into two steps plus 0.1 s. The fade-in is still running 0.4 s
    // later and is over after another 0.15 s.
    world().stepSeconds(0.1f);
    EXPECT_TRUE(sceneObject("Lobby"));
    EXPECT_EQ(engine::Scenes::activeScene(), "Lobby");
    // The manager and the loader went across.
    EXPECT_EQ(GameManager::Instance(), gm_);
    ASSERT_NE(SceneChanger::current(), nullptr);
    EXPECT_TRUE(SceneChanger::current()->fadingIn());
    world().stepSeconds(0.4f);
    EXPECT_TRUE(SceneChanger::busy());
    EXPECT_GT(SceneChanger::current()->alpha(), 0.0f);
    world().stepSeconds(0.15f);
    EXPECT_FALSE(SceneChanger::busy());
    EXPECT_EQ(engine::findRoot("SceneChanger"), nullptr);
}

TEST_F(SceneChange, SecondRequestWhileFadingIsDropped) {
    gm_->changeScene("Lobby");
    gm_->changeScene("Game");
    world().stepSeconds(0.2f);
    EXPECT_EQ(engine::Scenes::activeScene(), "Lobby");
    // At 0.4 s Lobby is loaded but still fading in, so this request is dropped too. It is not
    // queued either: a second later Lobby is still active.
    world().stepSeconds(0.2f);
    gm_->changeScene("Game");
    world().stepSeconds(1.0f);
    EXPECT_EQ(engine::Scenes::activeScene(), "Lobby");
    // Once the change is over a new one runs.
    gm_->changeScene("Game");
    world().stepSeconds(0.2f);
    EXPECT_EQ(engine::Scenes::activeScene(), "Game");
}

TEST_F(SceneChange, StaysAtTheStartWhileTheGameIsFrozen) {
    engine::Time::setTimeScale(0.0f);
    gm_->changeScene("Lobby");
    world().stepSeconds(2.0f);
    ASSERT_NE(SceneChanger::current(), nullptr);
    // Exactly 0 after two seconds shows that the fade runs on scaled time.
    EXPECT_EQ(SceneChanger::current()->alpha(), 0.0f);
    EXPECT_FALSE(sceneObject("Lobby"));
    engine::Time::setTimeScale(1.0f);
    world().stepSeconds(0.2f);
    EXPECT_TRUE(sceneObject("Lobby"));
}

TEST_F(SceneChange, TweenTimersOfTheOldSceneNeverFireInTheNewOne) {
    bool fired = false;
    // The timer would end at 0.3 s, after the load at roughly 0.1 s, so firing would mean it had
    // outlived its scene.
    engine::tweens().delay(0.3f).onComplete([&] { fired = true; });
    gm_->changeScene("Lobby");
    world().stepSeconds(1.0f);
    EXPECT_FALSE(fired);
}

class OnlineAlerts : public UiTest {
  protected:
    void SetUp() override {
        engine::Scenes::registerScene("Title", [] { engine::UIRoot::create(); });
        // Must be stored before the base set-up: a manager that starts without an identifier waits
        // for game services or its timer before signing in.
        engine::Prefs::setString("playerId", "tester");
        UiTest::SetUp();
        ASSERT_TRUE(stepUntil([&] { return gm_->lobbyReady; }));
        world().step(3);
    }
};

TEST_F(OnlineAlerts, SecondDeviceMakesEveryFlushShowTheUnclosableAlert) {
    // Another phone signed in to the account since.
    store("tester", "phonekey", "\"" + std::string(gm_->phonekey == "ZZ" ? "YY" : "ZZ") + "\"");
    gm_->saveUserDataToServer({{"userData", R"({"gold":5})"}});
    world().stepSeconds(5.5f);
    EXPECT_EQ(stored("tester", "userData"), "");
    engine::GameObject* alert = popup("AlertDialog");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(text(*alert, "Child/text"), "동시에 두개의 폰에서 게임 사용 금지입니다.");
    backKey();
    tap(*alert, "Child/closeButton");
    world().stepSeconds(1.0f);
    ASSERT_EQ(popup("AlertDialog"), alert);
    EXPECT_TRUE(alert->activeInHierarchy());
    EXPECT_EQ(doubles_.application.quitCount, 0);
    // The next flush shows it again and writes nothing.
    world().stepSeconds(5.0f);
    EXPECT_EQ(countNamed("AlertDialog"), 1);
    EXPECT_EQ(stored("tester", "userData"), "");
    // The refused entry stays pending instead of being dropped.
    EXPECT_EQ(gm_->AllSaveData.size(), 1u);
    tap(*alert, "Child/yesButton");
    EXPECT_EQ(doubles_.application.quitCount, 1);
}

TEST_F(OnlineAlerts, OfflineFlushReportsTheErrorAndOkGoesToTitle) {
    gm_->client().setOffline(true);
    gm_->saveUserDataToServer({{"userData", R"({"gold":5})"}});
    world().stepSeconds(5.5f);
    engine::GameObject* alert = popup("AlertDialog");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(text(*alert, "Child/text"), "서버에 접속할 수 없습니다. 다시 시도해 주세요");
    engine::GameObject* toast = popup("toast");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(text(*toast, "Child/text"), "서버에 접속할 수 없습니다. 다시 시도해 주세요");
    tap(*alert, "Child/yesButton");
    world().stepSeconds(0.3f);
    EXPECT_EQ(engine::Scenes::activeScene(), "Title");
    // The network returns: the next tick writes what was pending.
    gm_->client().setOffline(false);
    // The pending entry has outlived both the failed flush and the change to Title.
    world().stepSeconds(5.5f);
    EXPECT_EQ(stored("tester", "userData"), R"({"gold":5})");
}

TEST_F(OnlineAlerts, ErrorAlertClosesWithoutChangingScene) {
    engine::Scenes::registerScene("Here", [] { engine::UIRoot::create(); });
    gm_->OnApiCallError({backend::errc::ConnectionError, "down"});
    world().step();
    backKey();
    world().stepSeconds(1.0f);
    // The first check catches a change that finished within the second, the next one a change
    // still running.
    EXPECT_NE(engine::Scenes::activeScene(), "Title");
    EXPECT_FALSE(SceneChanger::busy());
}

TEST_F(OnlineAlerts, FailedRubyChangeReportsTheErrorAndKeepsTheLocalChange) {
    gm_->RB = 10;
    gm_->client().failRequests(backend::request::SubtractVirtualCurrency);
    gm_->addRuby(-5);
    world().step(3);
    // 10 - 5 stays 5: the failed request does not roll the local balance back.
    EXPECT_EQ(gm_->RB, 5);
    EXPECT_NE(popup("AlertDialog"), nullptr);
}

}  // namespace
