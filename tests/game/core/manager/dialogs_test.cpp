// Alerts, dialogs, the toast and the sound sources.

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/core/scene.h"
#include "engine/core/tween.h"
#include "ui_fixture.h"

namespace {

using Dialogs = UiTest;

TEST_F(Dialogs, AlertShowsUnderTheCameraWithItsText) {
    gm_->AlertDialog("hello");
    world().step();
    engine::GameObject* alert = popup("AlertDialog");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(text(*alert, "Child/text"), "hello");
    EXPECT_EQ(alert->transform().localScale().x, 1.0f);
    EXPECT_NE(alert->getComponent<UIPopup>(), nullptr);
    EXPECT_EQ(playing("upfail"), 1);
}

TEST_F(Dialogs, TwoAlertsInARowShowOneAlertWithTheSecondText) {
    gm_->AlertDialog("first");
    gm_->AlertDialog("second");
    world().step();
    // The second call reuses the alert that is already open.
    EXPECT_EQ(countNamed("AlertDialog"), 1);
    EXPECT_EQ(text(*popup("AlertDialog"), "Child/text"), "second");
}

TEST_F(Dialogs, AlertOkRunsItsCallbackAndCloses) {
    int runs = 0;
    gm_->AlertDialog("x", [&] { ++runs; });
    world().step();
    engine::GameObject* alert = popup("AlertDialog");
    tap(*alert, "Child/yesButton");
    EXPECT_EQ(runs, 1);
    // Closing hides the alert at once and removes the object a little later, so the pointer is
    // still valid here.
    EXPECT_FALSE(alert->activeSelf());
    world().stepSeconds(0.5f);
    EXPECT_EQ(popup("AlertDialog"), nullptr);
}

TEST_F(Dialogs, UnclosableAlertStaysAndRunsItsCallbackAtEveryPress) {
    int runs = 0;
    // The last argument makes the alert unclosable.
    gm_->AlertDialog(
        "locked", [&] { ++runs; }, true);
    world().step();
    engine::GameObject* alert = popup("AlertDialog");
    tap(*alert, "Child/yesButton");
    tap(*alert, "Child/yesButton");
    tap(*alert, "Child/closeButton");
    backKey();
    world().stepSeconds(1.0f);
    // Only the two presses of yes count; the close button and the back key neither run the
    // callback nor hide the alert.
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(popup("AlertDialog"), alert);
    EXPECT_TRUE(alert->activeInHierarchy());
}

TEST_F(Dialogs, ReusedAlertTakesNoCallbackFromAnEarlierCall) {
    int runs = 0;
    gm_->AlertDialog("first", [&] { ++runs; });
    gm_->AlertDialog("plain");
    world().step();
    engine::GameObject* alert = popup("AlertDialog");
    tap(*alert, "Child/yesButton");
    // Reuse replaces the callback along with the text, even when the new call passes none.
    // Otherwise this press would run the action of a message no longer shown.
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(alert->activeSelf());
}

// An alert that cannot close stands for a state only quitting ends (this device replaced by
// another): a later alert must not unlock it, nor change what it says or does.
TEST_F(Dialogs, ALaterAlertNeitherUnlocksNorReplacesOneThatCannotClose) {
    int quits = 0, later = 0;
    gm_->AlertDialog(
        "locked", [&] { ++quits; }, true);
    // Both later calls are dropped entirely, text and callback alike, because the open alert is
    // locked.
    gm_->AlertDialog("plain", [&] { ++later; });
    gm_->AlertDialog("plain again");
    world().step();
    EXPECT_EQ(countNamed("AlertDialog"), 1);
    engine::GameObject* alert = popup("AlertDialog");
    EXPECT_EQ(text(*alert, "Child/text"), "locked");
    tap(*alert, "Child/yesButton");
    tap(*alert, "Child/closeButton");
    backKey();
    world().stepSeconds(1.0f);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(later, 0);
    ASSERT_EQ(popup("AlertDialog"), alert);
    EXPECT_TRUE(alert->activeInHierarchy());
}

TEST_F(Dialogs, AlertAskedWhileAClosedOneAwaitsRemovalIsShown) {
    gm_->AlertDialog("first");
    world().step();
    tap(*popup("AlertDialog"), "Child/yesButton");
    // The first alert is hidden but not yet removed. Reusing it would let the pending removal take
    // the second message away too, so a new one has to appear.
    gm_->AlertDialog("second");
    world().step();
    engine::GameObject* alert = popup("AlertDialog");
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->activeInHierarchy());
    EXPECT_EQ(text(*alert, "Child/text"), "second");
    // Waits beyond the removal of the first alert, which takes less than half a second, to show
    // that the second one outlives it.
    world().stepSeconds(1.0f);
    ASSERT_NE(popup("AlertDialog"), nullptr);
    EXPECT_TRUE(popup("AlertDialog")->activeInHierarchy());
}

TEST_F(Dialogs, DialogYesRunsTheCallbackAndNoOnlyCloses) {
    int yes = 0;
    gm_->Dialog("top", "question", [&] { ++yes; });
    gm_->Dialog("", "another");
    world().step();
    // Dialogs are not reused as alerts are: each call adds another one.
    EXPECT_EQ(countNamed("Dialog"), 2);
    // The search by name returns the first match, which is the older dialog.
    engine::GameObject* first = camera_->find("Dialog");
    EXPECT_EQ(text(*first, "Child/top_txt"), "top");
    EXPECT_EQ(text(*first, "Child/text"), "question");
    // The later dialog is on top in hit order; close it first with its no button.
    engine::GameObject* second = camera_->children().back();
    tap(*second, "Child/noButton");
    EXPECT_EQ(yes, 0);
    EXPECT_FALSE(second->activeSelf());
    tap(*first, "Child/yesButton");
    EXPECT_EQ(yes, 1);
    EXPECT_FALSE(first->activeSelf());
}

TEST_F(Dialogs, ToastReplacedAfterTwoSecondsShowsAFullTwoAndAHalfSeconds) {
    gm_->Toast("one");
    world().stepSeconds(2.0f);
    auto* panel = popup("toast")->getComponent<engine::UIPanel>();
    // After two seconds the toast is already fading, so the replacement must restore full opacity
    // as well as restart the time.
    EXPECT_LT(panel->alpha(), 1.0f);
    gm_->Toast("two");
    world().step();
    EXPECT_EQ(countNamed("toast"), 1);
    // Looked up again, because the replacement may be a different object from the one whose panel
    // was read above.
    engine::GameObject* toast = popup("toast");
    EXPECT_EQ(text(*toast, "Child/text"), "two");
    EXPECT_EQ(toast->getComponent<engine::UIPanel>()->alpha(), 1.0f);
    // Times since the second toast: still opaque at 1.4 seconds, below half at 1.4 + 0.9 = 2.3,
    // and gone at 2.6, just past its life of 2.5.
    world().stepSeconds(1.4f);
    EXPECT_EQ(toast->getComponent<engine::UIPanel>()->alpha(), 1.0f);
    world().stepSeconds(0.9f);
    ASSERT_NE(popup("toast"), nullptr);
    EXPECT_LT(toast->getComponent<engine::UIPanel>()->alpha(), 0.5f);
    world().stepSeconds(0.3f);
    EXPECT_EQ(popup("toast"), nullptr);
}

TEST_F(Dialogs, ToastStandsStillWhileTweensAreFrozen) {
    gm_->Toast("frozen");
    world().step();
    engine::tweens().setTimeScale(0.0f);
    // Twice the toast's normal life, yet it neither fades nor goes, since its timing runs on
    // tweens.
    world().stepSeconds(5.0f);
    ASSERT_NE(popup("toast"), nullptr);
    EXPECT_EQ(popup("toast")->getComponent<engine::UIPanel>()->alpha(), 1.0f);
    // The tween time scale is shared by the whole engine, so it has to go back to 1. Only one step
    // had run before the freeze, so nearly the full life remains and 2.6 seconds cover it.
    engine::tweens().setTimeScale(1.0f);
    world().stepSeconds(2.6f);
    EXPECT_EQ(popup("toast"), nullptr);
}

TEST_F(Dialogs, SeventeenthEffectInOneFrameIsDropped) {
    auto clip = engine::AudioClip::make("long", 10.0f);
    // There are sixteen sources and every clip is still playing, so the last call finds none free.
    for (int i = 0; i < 17; ++i) gm_->Effect_sound(clip);
    EXPECT_EQ(playing("long"), 16);
    // The count stays the same a frame later: the extra sound was not queued.
    world().step();
    EXPECT_EQ(playing("long"), 16);
    // A source that finished takes the next sound, first in creation order.
    world().stepSeconds(10.5f);
    gm_->Effect_sound(clip);
    ASSERT_TRUE(gm_->EffectAudios[0]->isPlaying());
    EXPECT_FALSE(gm_->EffectAudios[1]->isPlaying());
}

TEST_F(Dialogs, DelayedEffectWaitsAndHoldsItsSource) {
    gm_->Effect_sound(engine::AudioClip::make("ding", 0.5f), 1.0f);
    // A source waiting out its delay already counts as playing. If it did not, the next effect
    // would take it and the delayed sound would be lost.
    EXPECT_TRUE(gm_->EffectAudios[0]->isPlaying());
    gm_->Effect_sound(engine::AudioClip::make("dong", 0.5f));
    EXPECT_EQ(gm_->EffectAudios[1]->clip()->name(), "dong");
}

TEST_F(Dialogs, MissingClipPlaysNothing) {
    // A path that finds no clip and an empty reference both end without occupying a source.
    gm_->Effect_sound("Sounds/no_such_clip");
    gm_->Effect_sound(engine::AudioClipRef());
    for (auto& s : gm_->EffectAudios) EXPECT_FALSE(s->isPlaying());
}

TEST_F(Dialogs, PauseAndResumeContinueTheMusicAndReplayNoEndedEffect) {
    gm_->Bg_sound(engine::AudioClip::make("theme", 60.0f));
    gm_->Effect_sound(engine::AudioClip::make("short", 0.2f));
    gm_->Effect_sound(engine::AudioClip::make("longer", 5.0f));
    // Long enough for the 0.2 second effect to end, while the 5 second one and the music go on.
    world().stepSeconds(1.0f);
    ASSERT_FALSE(gm_->EffectAudios[0]->isPlaying());
    // No step runs between the pause and the resume, so the music must continue at exactly this
    // time; a restart would show as zero.
    const float at = gm_->BgAudio->time();
    engine::Engine::instance().setPaused(true);
    EXPECT_FALSE(gm_->BgAudio->isPlaying());
    EXPECT_FALSE(gm_->EffectAudios[1]->isPlaying());
    engine::Engine::instance().setPaused(false);
    EXPECT_TRUE(gm_->BgAudio->isPlaying());
    EXPECT_TRUE(gm_->BgAudio->loop);
    EXPECT_FLOAT_EQ(gm_->BgAudio->time(), at);
    EXPECT_TRUE(gm_->EffectAudios[1]->isPlaying());
    // Resuming touches only what the pause interrupted. Starting every source again would replay
    // the effect that had already ended.
    EXPECT_FALSE(gm_->EffectAudios[0]->isPlaying());
}

TEST_F(Dialogs, SceneChangeStopsEffectsButNotTheMusic) {
    // The scene must be registered under its name before changeScene can ask for it.
    engine::Scenes::registerScene("Blank", [] {});
    gm_->Bg_sound(engine::AudioClip::make("theme", 60.0f));
    gm_->Effect_sound(engine::AudioClip::make("longer", 5.0f));
    gm_->changeScene("Blank");
    // Far less than the effect's 5 seconds, so its silence comes from the scene change and not
    // from reaching its end.
    world().stepSeconds(0.2f);
    EXPECT_TRUE(gm_->BgAudio->isPlaying());
    EXPECT_FALSE(gm_->EffectAudios[0]->isPlaying());
}

TEST_F(Dialogs, ButtonSoundPlaysTheButtonClip) {
    gm_->Btn_sound();
    EXPECT_EQ(playing("button"), 1);
}

TEST_F(Dialogs, ReviewOpensTheStorePageOfTheSettings) {
    gm_->gotoReview();
    ASSERT_EQ(doubles_.application.openedUrls.size(), 1u);
    EXPECT_EQ(doubles_.application.openedUrls[0], gm_->settings().storePageUrl);
    // Without this check, an empty setting would match an empty opened address and the test would
    // pass.
    EXPECT_FALSE(gm_->settings().storePageUrl.empty());
}

struct MuteCase {
    int music;
    int effect;
    bool musicMuted;
    bool effectsMuted;
};

// Builds on ManagerTest and calls launch() itself, because the preferences are read at start-up
// and must be stored before that.
class SoundPreferences : public ManagerTest, public ::testing::WithParamInterface<MuteCase> {};

TEST_P(SoundPreferences, MuteTheSourcesAtStartUp) {
    engine::Prefs::setString("privateKey", "x");
    engine::Prefs::setInt("Launguage", 23);
    engine::Prefs::setInt("music", GetParam().music);
    engine::Prefs::setInt("effect", GetParam().effect);
    GameManager& gm = launch();
    ASSERT_EQ(gm.EffectAudios.size(), 16u);
    EXPECT_EQ(gm.BgAudio->mute, GetParam().musicMuted);
    for (auto& s : gm.EffectAudios) EXPECT_EQ(s->mute, GetParam().effectsMuted);
}

// The two preferences act independently. The last case covers values other than 0 and 1: -1 mutes
// the music, while 2 leaves the effects audible.
INSTANTIATE_TEST_SUITE_P(Prefs, SoundPreferences,
                         ::testing::Values(MuteCase{1, 1, false, false},
                                           MuteCase{0, 1, true, false}, MuteCase{1, 0, false, true},
                                           MuteCase{0, 0, true, true},
                                           MuteCase{-1, 2, true, false}));

TEST_F(ManagerTest, MissingSoundPreferencesMuteEverything) {
    engine::Prefs::setString("privateKey", "x");
    GameManager& gm = launch();
    // Preferences that were never stored read as 0, and 0 means muted, so a first start is silent
    // until they are written.
    EXPECT_EQ(gm.Launguage, 0);
    EXPECT_TRUE(gm.BgAudio->mute);
    EXPECT_TRUE(gm.EffectAudios[0]->mute);
}

TEST_F(ManagerTest, EffectSourcesAreSixteenChildrenOfTheManager) {
    GameManager& gm = launch();
    int effectChildren = 0;
    for (auto* c : gm.gameObject().children())
        if (c->name() == "EffectAudio") ++effectChildren;
    EXPECT_EQ(effectChildren, 16);
    // The music source sits on the manager's own object, while the effect sources each have a
    // child object.
    EXPECT_EQ(gm.gameObject().getComponent<engine::AudioSource>(), gm.BgAudio.get());
    EXPECT_TRUE(gm.BgAudio->loop);
}

}  // namespace
