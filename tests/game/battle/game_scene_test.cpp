/*
 * Plays the campaign scene headless and checks what the player sees together with what the account
 * keeps. A test fills the account and the stored settings first, opens the scene, steps the world
 * past the title card, then acts through taps, the back key or direct calls on the scene. Waits
 * written as a quotient by 1.2 are play time converted to world time at the lowest speed. A
 * reference from openGame is good only until the scene is replaced, so tests that leave or reload
 * it go on with the account, scenesLoaded and the current scene.
 */
#include <gtest/gtest.h>

#include "engine/platform/testing.h"
#include "game/battle/campaign_paths.h"
#include "game/battle/game_scene.h"
#include "game/core/manager/scene_changer.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/testing/screen_layout.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/toggle_btn.h"
#include "tests/game/battle/game_scene_fixture.h"

namespace {

namespace paths = campaign_paths;

TEST_F(GameSceneTest, TitleCardShowsEpisodeAndStageAndTheClockWaitsForIt) {
    // The columns are the stored stage, the episode and the stage within it, ten stages to an
    // episode. Stage 10 is still 1 - 10, while 101 gives 100 / 10 + 1 = 11 and 100 % 10 + 1 = 1.
    const std::int64_t cases[][3] = {{1, 1, 1}, {10, 1, 10}, {101, 11, 1}};
    for (const auto& c : cases) {
        GameManager& gm = account();
        gm.userData.stage = c[0];
        GameScene& s = openGame();
        EXPECT_EQ(textAt(paths::kCardText),
                  "에피소드 " + std::to_string(c[1]) + " - " + std::to_string(c[2]));
        // Two seconds fall short of the card's 3.8 / 1.2, about 3.17 s, so the card must still be
        // up.
        world().stepSeconds(2.0f);
        EXPECT_TRUE(shown(paths::kCameraDarkEffect));
        EXPECT_FLOAT_EQ(s.lapsecs, 0.0f) << "the clock stands while the card is up";
        EXPECT_EQ(textAt(paths::kHudDayNum), std::to_string(c[1]) + " - " + std::to_string(c[2]));
        pastTitleCard();
        EXPECT_FALSE(shown(paths::kCameraDarkEffect));
        // The helper waits 0.2 s longer than the card lasts, so the clock may have moved already;
        // only the difference over the next second is measured.
        const float before = s.lapsecs;
        world().stepSeconds(1.0f);
        EXPECT_NEAR(s.lapsecs - before, 1.44f, 0.15f) << "1.44 clock units per second";
    }
}

TEST_F(GameSceneTest, EveryPathOfTheCampaignsTableAndItsTutorialFindsItsNode) {
    account(0);
    GameScene& s = openGame();
    world().stepSeconds(1.0f / 1.2f + 0.1f);  // the team is built
    // An entry with "_num" is a pattern for numbered nodes, and its four characters become "1" to
    // reach the first one. Other entries are looked up as they stand. The non-fatal check lets one
    // run report every path that finds nothing.
    for (std::string path : s.tutorail_t) {
        const auto num = path.find("_num");
        if (num != std::string::npos) path.replace(num, 4, "1");
        EXPECT_NE(at(path), nullptr) << path;
    }
    const std::string built[] = {
        paths::kField / paths::kEnemyLayer, paths::kField / paths::kArrowLayer,
        paths::kField / paths::kDamageLayer / paths::kDamageNum, paths::kHudEnemyNum,
        paths::kCameraGameOver, paths::kCameraRewardDialog, paths::kCameraTutorialPopup,
        // and every other path of the campaign's and the shared tables
        paths::kCardText, paths::kCameraDarkEffect / paths::kDarkImage / paths::kLocation,
        paths::kHudDayNum, paths::kHudBoltNum, paths::kHudFuelNum,
        paths::kCameraHud / paths::kPlayTime, paths::kCameraHud / paths::kBossHealthBar,
        paths::kCameraHud / paths::kPauseBtn / paths::kText,
        paths::kCameraHud / paths::kShieldBtn / paths::kNum,
        paths::kHudSkillLayer / paths::kSkill / paths::kSkillBtn,
        paths::kCamera / paths::kEffects / paths::kRedEffect,
        paths::kCamera / paths::kEffects / paths::kSkillName / paths::kName,
        paths::kCamera / paths::kEffects / paths::kBossWarning,
        paths::kCamera / paths::kEffects / paths::kWind,
        paths::kCameraGameOver / paths::kRetryButton,
        paths::kCameraRewardDialog / paths::kChild / paths::kVideoButton,
        paths::kCameraTutorialPopup / paths::kSkip, paths::kCamera / paths::kGameScene,
        paths::kCamera / paths::kWaveManager, paths::kGameChild / paths::kBg,
        paths::kField / paths::kPlane};
    for (const std::string& path : built) EXPECT_NE(at(path), nullptr) << path;
}

class GameSceneSpeed : public GameSceneTest, public ::testing::WithParamInterface<SpeedCase> {};

// The account and the stored level must be ready before the scene opens, so openGame comes second.
TEST_P(GameSceneSpeed, StoredLevelIsClampedToThePasses) {
    const SpeedCase& c = GetParam();
    prepareSpeed(account(), c);
    expectSpeed(openGame(), c);
}

// The expected level is the smaller of the stored level and the pass number less one: stored 3
// with pass 3 gives min(3, 2) = 2, and stored 2 with pass 1 gives 0.
INSTANTIATE_TEST_SUITE_P(Table, GameSceneSpeed,
                         ::testing::Values(SpeedCase{"NoPass", 2, 1, 0, 0},
                                           SpeedCase{"Speed3PassLowersThree", 3, 3, 2, 2},
                                           SpeedCase{"Speed4PassKeepsThree", 3, 4, 3, 3},
                                           SpeedCase{"Speed2PassKeepsOne", 1, 2, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameSceneTest, WithoutAPassTheSpeedToggleOffersTheVideoAndItGivesTheTopSpeed) {
    GameManager& gm = account();
    engine::Prefs::setInt("playspeed", 0);
    GameScene& s = openGame();
    pastTitleCard();
    // A fatal failure inside a helper returns only from the helper. The wrapper ends the test as
    // well, so the toggle is not walked from a wrong state.
    ASSERT_NO_FATAL_FAILURE(watchSpeedVideo(gm, s));
    // The toggle now walks the four levels.
    expectToggleWalks(s, 2);
}

TEST_F(GameSceneTest, BackKeyAndApplicationPauseOpenOnePauseDialog) {
    account();
    GameScene& s = openGame();
    pastTitleCard();
    ASSERT_NO_FATAL_FAILURE(expectOnePauseDialog(s));
    // Its yes leads to the hub.
    s.pauseClick(nullptr);
    // The dialog gets a few steps to come up before its button is tapped. The tap is fatal on
    // failure, because waiting for the hub makes no sense without it.
    world().step(12);
    ASSERT_TRUE(engine::UIAutomation::tap("UI Root/Camera/Dialog/Child/yesButton"));
    EXPECT_TRUE(stepUntil([&] { return engine::Scenes::activeScene() == "Lobby"; }));
}

TEST_F(GameSceneTest, RetrySpendsOneFuelHoweverOftenItIsPressed) {
    GameManager& gm = account(1, 3);
    GameScene& s = openGame();
    // The handle turns false once the scene object is destroyed, which the plain reference cannot
    // show. It is what proves below that the scene was replaced and not merely reset.
    const engine::Ref<GameScene> first(&s);
    pastTitleCard();
    s.gameOver();
    world().step();
    EXPECT_TRUE(shown(paths::kCameraGameOver));
    ASSERT_TRUE(
        engine::UIAutomation::tap(paths::kUiRoot / paths::kCameraGameOver / paths::kRetryButton));
    world().step();
    // Presses during the fade and the automatic retry are dropped.
    s.reChagllengeEpisode(nullptr);
    // Both forms of the call are tried, without a button and with one. Fuel went from 3 to 2 with
    // the tap and has to stay there.
    s.reChagllengeEpisode(at(paths::kCameraGameOver / paths::kRetryButton));
    EXPECT_EQ(gm.userData.fuel, 2);
    // Emptying the record here leaves just the loads caused by the retry, so a second load would
    // show as an extra entry.
    scenesLoaded.clear();
    world().stepSeconds(8.0f);
    EXPECT_EQ(gm.userData.fuel, 2);
    EXPECT_EQ(scenesLoaded, std::vector<std::string>{"Game"});
    // The scene is a fresh one: a new controller whose clock started again.
    EXPECT_FALSE(first);
    ASSERT_NE(scene(), nullptr);
    // The bound holds for a restarted clock: the card alone takes about 3.17 of the 8 s, and the
    // remaining 4.83 s at 1.44 units per second give less than 7.
    EXPECT_LT(scene()->lapsecs, 8.0f);
}

TEST_F(GameSceneTest, AutoRetryWithoutFuelShowsTheNoFuelPopup) {
    GameManager& gm = account(1, 0);
    engine::Prefs::setInt("autoOn", 1);
    GameScene& s = openGame();
    pastTitleCard();
    s.gameOver();
    // The automatic retry comes 4 s of play after the defeat, about 3.33 s of world time. With no
    // fuel it ends in the popup, and the game over panel must be gone by then.
    world().stepSeconds(4.0f / 1.2f + 0.2f);
    EXPECT_FALSE(shown(paths::kCameraGameOver));
    EXPECT_TRUE(shown(paths::kCamera / paths::kNoFuelPopup));
    EXPECT_FALSE(shown(paths::kCamera / paths::kNoFuelPopup / paths::kChildShop))
        << "no shop in the battle";
    EXPECT_EQ(gm.userData.fuel, 0);
    const float clock = s.lapsecs;
    world().stepSeconds(1.0f);
    EXPECT_FLOAT_EQ(s.lapsecs, clock) << "the lost battle stays stopped";
    ASSERT_TRUE(engine::UIAutomation::tap(paths::kUiRoot / paths::kCamera / paths::kNoFuelPopup /
                                          paths::kChildYes));
    EXPECT_TRUE(stepUntil([&] { return engine::Scenes::activeScene() == "Lobby"; }));
}

TEST_F(GameSceneTest, TheWayBackLeavesNoTimerOrTweenOfTheBattleBehind) {
    account();
    engine::Prefs::setInt("autoOn", 1);
    GameScene& s = openGame();
    pastTitleCard();
    s.gameOver();  // an automatic retry is pending
    world().step();
    s.robyBtnClick(nullptr);
    ASSERT_TRUE(stepUntil([&] { return engine::Scenes::activeScene() == "Lobby"; }));
    // The load of the hub itself is dropped from the record, so anything found later comes from a
    // leftover timer. The 6 s that follow are well beyond the 3.33 s an automatic retry takes.
    scenesLoaded.clear();
    world().stepSeconds(6.0f);
    EXPECT_TRUE(scenesLoaded.empty()) << "the pending retry must not fire in the hub";
    EXPECT_EQ(GameScene::current(), nullptr);
}

TEST_F(GameSceneTest, PickupsAreCreditedOnArrivalAndWhenTheSceneIsLeft) {
    GameManager& gm = account(1, 1);
    gm.userData.bolt = 10;
    gm.userData.bolts = 10;
    GameScene& s = openGame();
    pastTitleCard();
    // Starting from an empty list makes the totals below those of this test's pickups alone. The
    // two bolt drops share one entry, 3 + 4 = 7, and raise both bolt counters from 10 to 17.
    s.rootList.clear();
    s.getItem("i_fuel", 2, {300, 0, 0});
    s.getItem("i_bolt", 3, {300, 0, 0});
    s.getItem("i_bolt", 4, {320, 0, 0});
    world().step();
    EXPECT_EQ(gm.userData.fuel, 1) << "credited only when the icon arrives";
    world().stepSeconds(3.0f);
    EXPECT_EQ(gm.userData.fuel, 3);
    EXPECT_EQ(textAt(paths::kHudFuelNum), "3");
    EXPECT_EQ(gm.userData.bolt, 17);
    EXPECT_EQ(gm.userData.bolts, 17);
    ASSERT_TRUE(s.rootList.contains("i_bolt"));
    EXPECT_EQ(s.rootList.find("i_bolt")->second, 7);

    // One still flying when the player leaves counts and is in the saved record.
    s.getItem("i_shield", 2, {300, 0, 0});
    // No step runs between the pickup and the exit, so the icon cannot have arrived and this count
    // is still without it. Leaving has to credit the 2 shields before the record is written.
    const std::int64_t shields = gm.userData.shield;
    s.robyBtnClick(nullptr);
    EXPECT_EQ(gm.userData.shield, shields + 2);
    // Checked first because the index operator on the next line would insert an empty record for
    // an absent key.
    ASSERT_TRUE(gm.AllSaveData.count("userData"));
    EXPECT_NE(gm.AllSaveData["userData"].find("\"shield\":" + std::to_string(shields + 2)),
              std::string::npos);
}

TEST_F(GameSceneTest, DarkEffectTwiceEndsWithTheCameraHomeAndTheFieldUnzoomed) {
    account();
    GameScene& s = openGame();
    pastTitleCard();
    s.BG_blackEffect({300, 0, 0});
    world().stepSeconds(0.2f);
    // The second effect starts while the first still has the field zoomed. If it took that state
    // for the resting one, the camera and the scale would never come back to 0 and 1.
    s.BG_blackEffect({-200, 0, 0});
    world().stepSeconds(0.2f);
    // Without this check the final scale of 1 would also pass if no zoom had ever happened.
    EXPECT_GT(s.GameChild->transform().localScale().x, 1.0f);
    world().stepSeconds(3.0f);
    EXPECT_FLOAT_EQ(s.GameChild->transform().localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(at(paths::kCamera)->transform().localPosition().x, 0.0f);
    EXPECT_FALSE(s.bgeffect);
}

// ---- tutorial

TEST_F(GameSceneTest, TutorialPointsAtTheLeaderAndTheSpeedToggleCompletesItOnce) {
    GameManager& gm = account(0);
    const int rubies = gm.RB;
    GameScene& s = openGame();
    pastTitleCard();
    world().stepSeconds(3.0f / 1.2f + 1.5f);
    EXPECT_TRUE(shown(paths::kCameraTutorialPopup));
    EXPECT_EQ(s.tutorail_t[0], paths::kFieldRobots / "char1");
    EXPECT_EQ(textAt(paths::kCameraTutorialPopup / paths::kText), s.tutorail_s[0]);
    EXPECT_NE(at(paths::kCameraTutorialPopup / "char1"), nullptr)
        << "the leader is lifted above the dim";

    // The auto toggle's step follows the drop of the robot.
    s.ShowTutorial(0, 1);
    world().stepSeconds(1.5f);
    EXPECT_NE(at(paths::kFieldRobots / "char1"), nullptr) << "back under its layer";
    EXPECT_NE(at(paths::kCameraTutorialPopup / paths::kAutoBtn), nullptr);
    EXPECT_EQ(s.tutorial_index, 1);

    s.TimeClick(nullptr);
    // The second click arrives after the tutorial is already complete and must not earn another
    // reward.
    s.TimeClick(nullptr);
    world().step(3);
    EXPECT_EQ(gm.userData.t2, 1);
    EXPECT_TRUE(stepUntil([&] { return gm.RB == rubies + 100; }));
    // The reward takes some steps to reach the balance, so a second payment would too; these extra
    // steps give it time to show.
    world().step(20);
    EXPECT_EQ(gm.RB, rubies + 100) << "paid once";
    EXPECT_NE(stored("tester", "userData").find("\"t2\":1"), std::string::npos)
        << "written at once";
    EXPECT_TRUE(shown("Camera/AlertDialog"));
    EXPECT_FALSE(shown(paths::kCameraTutorialPopup));
    // The button was lifted into the popup for its step and must be back under the HUD after the
    // tutorial closes.
    EXPECT_NE(at(paths::kCameraHud / paths::kAutoBtn), nullptr);
}

// Every step's finger lies wholly on the screen, the HUD buttons along its bottom edge
// included: those are pointed at from above.
TEST_F(GameSceneTest, EveryTutorialStepShowsItsFingerOnTheScreen) {
    account(0);
    GameScene& s = openGame();
    pastTitleCard();
    world().stepSeconds(3.0f / 1.2f + 1.5f);
    // A piloted leader's item buttons, so that no step is passed over.
    s.ShieldBtn->setDisable(false);
    s.BoosterBtn->setDisable(false);
    s.BombBtn->setDisable(false);
    int steps = 0;
    // The second condition stops the loop if the index fails to advance.
    while (s.tutorial_index < 7 && steps < 7) {
        SCOPED_TRACE(s.tutorail_t[static_cast<std::size_t>(s.tutorial_index)]);
        engine::GameObject* finger = at(paths::kCameraTutorialPopup / paths::kFinger);
        ASSERT_NE(finger, nullptr);
        ASSERT_TRUE(shown(paths::kCameraTutorialPopup / paths::kFinger));
        const ScreenRect r = screenRect(*finger->getComponent<engine::UIWidget>());
        EXPECT_TRUE(screenArea().holds(r))
            << r.left << " " << r.bottom << " " << r.right << " " << r.top;
        ++steps;
        // Index 6 is the last step. Advancing from it closes the popup, and the next pass would
        // find no finger.
        if (s.tutorial_index == 6) break;
        s.ShowTutorial(0, 1);
        world().stepSeconds(2.0f);
    }
    // Seven visits for indexes 0 to 6 show that none was jumped over.
    EXPECT_EQ(steps, 7);
}

TEST_F(GameSceneTest, TutorialSkipsTheStepsOfDisabledItemButtons) {
    account(0);
    GameScene& s = openGame();
    world().stepSeconds(1.0f);
    // A leader without a pilot: its item buttons are disabled.
    s.ShieldBtn->setDisable(true);
    s.BoosterBtn->setDisable(true);
    s.BombBtn->setDisable(true);
    // The index is set by hand to start just before the buttons in question. One call normally
    // advances by one, as from 6 to 7 below, so going from 2 to 5 means that two steps were passed
    // over.
    s.tutorial_index = 2;
    s.showTutorialPopup(0, 1);
    EXPECT_EQ(s.tutorial_index, 5) << "straight to the skill step";
    s.tutorial_index = 6;
    s.showTutorialPopup(0, 1);  // closes the skill step: past the last one nothing is shown
    EXPECT_EQ(s.tutorial_index, 7);
    EXPECT_FALSE(shown(paths::kCameraTutorialPopup));
}

TEST_F(GameSceneTest, BackKeyOnTheTutorialAsksBeforeEndingIt) {
    GameManager& gm = account(0);
    openGame();
    pastTitleCard();
    world().stepSeconds(3.0f / 1.2f + 1.5f);
    ASSERT_TRUE(shown(paths::kCameraTutorialPopup));
    engine::UIAutomation::backKey();
    world().step();
    // The key alone must not end the tutorial: the popup stays beneath the question, and only the
    // yes sets t2.
    EXPECT_TRUE(shown(paths::kCameraTutorialPopup));
    EXPECT_EQ(textAt("Camera/Dialog/Child/text"), "튜토리얼을 종료 하시겠습니까?");
    ASSERT_TRUE(engine::UIAutomation::tap("UI Root/Camera/Dialog/Child/yesButton"));
    world().step(2);
    EXPECT_EQ(gm.userData.t2, 1);
}

}  // namespace
