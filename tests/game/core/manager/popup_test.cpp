// The popup base: buttons, close check, hide or removal, freeze; the back key and the ripple.

#include <gtest/gtest.h>

#include "engine/core/tween.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/events.h"
#include "engine/ui/input.h"
#include "engine/ui/sprite.h"
#include "ui_fixture.h"

namespace {

// A scene controller applying the back-key rule each frame.
class TestScene : public engine::Behaviour {
  public:
    // SceneBackKey is a plain member here, so this call is what drives it each frame; a key press
    // has no effect until a frame is stepped with the scene in the world.
    void update() override { backKey.update(); }
    SceneBackKey backKey;
};

// Every popup and skeleton hangs under camera_, so creation order is also child order, which the
// equal-depth test relies on. Tests that use the back key or the ripple must call scene() first,
// while those that close a popup directly need no scene.
class Popups : public UiTest {
  protected:
    // A popup under the camera with a panel of this depth and a close button.
    UIPopup& makePopup(const std::string& name, int depth, bool destroyOnClose = false) {
        auto& obj = engine::GameObject::create(name, camera_);
        obj.addComponent<engine::UIPanel>().setDepth(depth);
        auto& close = engine::GameObject::create("closeButton", &obj);
        close.addComponent<engine::UISprite>("Common", "btn_close").setSize(60, 60);
        close.addComponent<engine::BoxCollider2D>().setSize({60, 60});
        // The offset keeps the buttons apart: depths 5 and 12 put them at x 50 and 120, which is
        // 70 between centres for buttons 60 wide. Popups of equal depth have their buttons on the
        // same spot, so a tap could not tell them apart.
        close.transform().setLocalPosition({static_cast<float>(depth) * 10.0f, 200, 0});
        auto& popup = obj.addComponent<UIPopup>();
        popup.closeButton = &engine::UIEventListener::get(close);
        popup.objectdestoy = destroyOnClose;
        return popup;
    }
    TestScene& scene() {
        // Created on first use and then reused, so setting two callbacks in one test reaches the
        // same SceneBackKey.
        if (!scene_) scene_ = &world().createWith<TestScene>("Scene");
        return *scene_;
    }
    engine::Ref<TestScene> scene_;
};

TEST_F(Popups, BackKeyClosesByPanelDepthThenRunsTheSceneAnswer) {
    int sceneAnswers = 0;
    scene().backKey.onNoPopup = [&] { ++sceneAnswers; };
    UIPopup& low = makePopup("low", 5);
    UIPopup& high = makePopup("high", 12);
    // Depth -100 takes this popup out of the back-key rule: it stays active through all three
    // presses and does not stop the third one from reaching onNoPopup.
    UIPopup& never = makePopup("never", -100);
    world().step();
    backKey();
    EXPECT_FALSE(high.gameObject().activeSelf());
    EXPECT_TRUE(low.gameObject().activeSelf());
    backKey();
    EXPECT_FALSE(low.gameObject().activeSelf());
    // The press that closes the last eligible popup must not also run the scene's answer; one
    // press does one thing.
    EXPECT_EQ(sceneAnswers, 0);
    backKey();
    EXPECT_EQ(sceneAnswers, 1);
    EXPECT_TRUE(never.gameObject().activeSelf());
}

TEST_F(Popups, EqualDepthsCloseTheFirstInChildOrder) {
    scene();
    // Both popups have depth 7 and a is the earlier child, so a search that lets a later equal
    // depth win would close b and fail here.
    UIPopup& a = makePopup("a", 7);
    UIPopup& b = makePopup("b", 7);
    world().step();
    backKey();
    EXPECT_FALSE(a.gameObject().activeSelf());
    EXPECT_TRUE(b.gameObject().activeSelf());
}

TEST_F(Popups, SceneMayTreatTheChosenPopupItsOwnWay) {
    // Answering true means the scene has dealt with the popup, so the normal close is skipped. The
    // new name is the trace that the handler ran; without it, a back key that did nothing would
    // pass too.
    scene().backKey.onPopup = [](UIPopup& p) {
        if (p.gameObject().name() != "TutorialPopup") return false;
        p.gameObject().setName("asked");
        return true;
    };
    UIPopup& tutorial = makePopup("TutorialPopup", 20);
    world().step();
    backKey();
    EXPECT_TRUE(tutorial.gameObject().activeSelf());
    EXPECT_EQ(tutorial.gameObject().name(), "asked");
}

TEST_F(Popups, CloseCheckKeepsThePopupButCallbackAndSoundRun) {
    UIPopup& p = makePopup("checked", 3);
    int closes = 0;
    p.OnCloseCallback = [&](engine::GameObject& go) {
        EXPECT_EQ(&go, &p.gameObject());
        ++closes;
    };
    // True from this check means keep the popup open, not go ahead and close. Only the hiding is
    // held back: OnCloseCallback still runs once and the sound still plays.
    p.checkBeforeCloseCallback = [] { return true; };
    world().step();
    tap(p.gameObject(), "closeButton");
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(p.gameObject().activeSelf());
    EXPECT_EQ(playing("popupclose"), 1);
}

TEST_F(Popups, ClosedPopupIsHiddenOrRemovedAfterFourTenths) {
    UIPopup& hidden = makePopup("hidden", 3);
    UIPopup& removed = makePopup("removed", 4, true);
    // The outcome is read through Ref handles, because the removed popup's plain reference dangles
    // once the object is gone, while its Ref then tests false.
    const engine::Ref<engine::GameObject> h(&hidden.gameObject());
    const engine::Ref<engine::GameObject> r(&removed.gameObject());
    hidden.OnFinished();
    removed.OnFinished();
    // The two steps lie on either side of the 0.4 second limit: at 0.3 the object must still
    // exist, at 0.5 it must be gone.
    world().stepSeconds(0.3f);
    EXPECT_TRUE(r);
    world().stepSeconds(0.2f);
    EXPECT_FALSE(r);
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->activeSelf());
}

TEST_F(Popups, YesAndNoRunTheirCallbacksWithThePopupThenClose) {
    UIPopup& p = makePopup("yn", 3);
    std::vector<std::string> heard;
    p.OnYesCallback = [&](engine::GameObject& go) { heard.push_back("yes:" + go.name()); };
    p.OnNoCallback = [&](engine::GameObject& go) { heard.push_back("no:" + go.name()); };
    p.onYesClicked(nullptr);
    EXPECT_FALSE(p.gameObject().activeSelf());
    // The yes answer hid the popup at once, with no frame stepped, but left the object alive, so
    // it can be shown again for the no answer.
    p.gameObject().setActive(true);
    p.onNoClicked(nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"yes:yn", "no:yn"}));
}

class Freeze : public Popups {
  protected:
    engine::SkeletonAnimation& skeleton(const std::string& name, bool active = true) {
        auto& obj = engine::GameObject::create(name, camera_);
        auto& s = obj.addComponent<engine::SkeletonAnimation>("robot");
        obj.setActive(active);
        return s;
    }
};

// The first request starts a 0.2 second wait. The second comes at 0.1, and the check at 0.25 finds
// the game frozen; had the second request restarted the wait, the freeze would come only at 0.3.
TEST_F(Freeze, PauseFreezesOnceAfterTwoTenthsAndHidingUnfreezes) {
    UIPopup& p = makePopup("pause", 3);
    auto& running = skeleton("running");
    auto& idle = skeleton("idle", false);
    p.timePause();
    world().stepSeconds(0.1f);
    p.timePause();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    world().stepSeconds(0.15f);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(engine::tweens().timeScale(), 0.0f);
    EXPECT_EQ(running.timeScale, 0.0f);
    // Only active skeletons are collected, so the idle one keeps its scale and allSkeletons holds
    // one entry.
    EXPECT_EQ(idle.timeScale, 1.0f);
    EXPECT_EQ(p.allSkeletons.size(), 1u);
    // Asking again while frozen does nothing.
    p.timePause();

    p.OnFinished();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(engine::tweens().timeScale(), 1.0f);
    EXPECT_EQ(running.timeScale, 1.0f);
    // No second freeze follows once time runs again.
    world().stepSeconds(0.5f);
    // Half a second is longer than the freeze delay, so a request left over from the timePause
    // made while frozen would have shown by now.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

// The popup closes at 0.1, inside the 0.2 second wait, so the pending freeze has to be dropped. If
// it still fired, the game would stand still with no open popup left to release it.
TEST_F(Freeze, PopupClosedBeforeTheFreezeLeavesTheGameRunning) {
    UIPopup& p = makePopup("quick", 3);
    p.timePause();
    world().stepSeconds(0.1f);
    p.OnFinished();
    world().stepSeconds(0.5f);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(engine::tweens().timeScale(), 1.0f);
}

TEST_F(Freeze, PopupWithoutRestoreKeepsTheGameFrozenWhenHidden) {
    UIPopup& p = makePopup("keep", 3);
    // With restoretimer off, closing does not restart time, so the caller has to call timeReStart
    // itself; that works even though the popup is already hidden.
    p.restoretimer = false;
    p.timePause();
    world().stepSeconds(0.3f);
    ASSERT_EQ(engine::Time::timeScale(), 0.0f);
    p.OnFinished();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    p.timeReStart();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(Popups, TapMovesAndRestartsTheRipple) {
    auto& ripple = engine::GameObject::create("ripple", camera_);
    int enables = 0;
    struct Counter : engine::Behaviour {
        int* n = nullptr;
        void onEnable() override {
            // The counter pointer is still null while addComponent runs, so an enable fired inside
            // that call is skipped instead of writing through null.
            if (n) ++*n;
        }
    };
    ripple.addComponent<Counter>().n = &enables;
    scene().backKey.ripple = &ripple;
    world().step();
    // Taken after the first frame, so enables from the set-up do not count towards the tap.
    const int before = enables;
    // Press and release fall in separate frames, yet the whole tap may restart the ripple only
    // once.
    engine::Input::pointerDown(0, {940, 160});
    world().step();
    engine::Input::pointerUp(0, {940, 160});
    world().step();
    EXPECT_EQ(enables, before + 1);
    const engine::Vec3 expected = engine::UICamera::toWorld({940, 160});
    EXPECT_NEAR(ripple.transform().position().x, expected.x, 0.01f);
    EXPECT_NEAR(ripple.transform().position().y, expected.y, 0.01f);
}

TEST_F(Popups, QuitQuestionQuitsOnYes) {
    scene().backKey.onNoPopup = [] { SceneBackKey::askQuit(); };
    backKey();
    engine::GameObject* dialog = popup("Dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(*dialog, "Child/text"), "게임을 종료 하시겠습니까?");
    EXPECT_EQ(text(*dialog, "Child/top_txt"), "");
    tap(*dialog, "Child/yesButton");
    EXPECT_EQ(doubles_.application.quitCount, 1);
}

}  // namespace
