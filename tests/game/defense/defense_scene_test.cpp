// The defense scene with its robots, attackers and tower: the start, the speed levels and the
// video, the pause dialog and the way back, a wave played to its clear (the wave advanced, the
// best wave saved, the "wave" statistic posted, the next wave's fuel), the release order and
// the boss hold, the repeat, the clear without fuel, the end of the run and the retry, the bolts
// flown to their counter, and a tower table the start cannot go on with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/prefs.h"
#include "engine/core/resources.h"
#include "engine/core/tween.h"
#include "engine/platform/testing.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/automation.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "game/core/manager/scene_changer.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/defense/defense_paths.h"
#include "game/defense/defense_units.h"
#include "game/defense/tower.h"
#include "tests/game/defense/defense_scene_fixture.h"

namespace {

namespace paths = defense_paths;

// ---- start ------------------------------------------------------------------------------------

TEST_F(DefenseSceneTest, EveryPathOfTheDefensesTableFindsItsNode) {
    // The account has to be signed in before the scene opens, because the scene reads its robots,
    // wave and fuel while starting.
    account();
    openDefense();
    // These paths start below the UI root, so they begin with the camera or the field. Taps
    // through UIAutomation need the same path with "UI Root" in front.
    const std::string built[] = {
        paths::kCamera / paths::kDefenseScene,
        paths::kCamera / paths::kDefenseManager,
        paths::kFieldRoot / paths::kBg,
        paths::kFieldRoot / paths::kLanes / "lane3",
        paths::kDefenseField / paths::kTower / paths::kHp,
        paths::kDefenseField / paths::kEnemyLayer,
        paths::kDefenseField / paths::kRobotLayer,
        paths::kDefenseField / paths::kArrowLayer,
        paths::kCameraHud / paths::kWaveWord,
        paths::kHudDayNum,
        paths::kHudEnemyNum,
        paths::kHudRubyNum,
        paths::kHudBoltNum,
        paths::kHudFuelNum,
        paths::kCameraHud / paths::kTimeBtn,
        paths::kCamera / paths::kEffects / paths::kBossWarning,
        paths::kCardText,
        paths::kCameraGameOver / paths::kLobbyButton,
        paths::kCameraRewardDialog / paths::kChild / paths::kCloseButton,
    };
    for (const std::string& path : built) EXPECT_NE(at(path), nullptr) << path;
}

// The account owns four robots but account() puts just the first three in the team, so seeing
// "char4" on the field proves that ownership decides, not the team list.
TEST_F(DefenseSceneTest, EveryOwnedRobotTakesTheFieldBehindTheBannerOfTheWave) {
    GameManager& gm = account(4, 7, 5);
    gm.userData.bolt = 12;
    DefenseScene& s = openDefense();
    EXPECT_EQ(textAt(paths::kCardText), "웨이브 7");
    EXPECT_TRUE(shown(paths::kCameraDarkEffect));
    EXPECT_EQ(gm.userData.fuel, 5) << "the hub took the entry fuel";
    // Scene delays shrink with the play speed, so one second of play at speed 1.2 takes 1.0 / 1.2
    // = 0.83 s here. The extra 0.1 s is a margin for frame rounding.
    world().stepSeconds(1.0f / 1.2f + 0.1f);
    std::vector<std::string> names;
    for (RobotUnit* r : s.robots()) {
        names.push_back(r->gameObject().name());
        EXPECT_FLOAT_EQ(r->transform().localScale().x, 0.5f);
    }
    // The comparison covers the order as well: the names must come in the order of the keys "1" to
    // "4".
    EXPECT_EQ(names, (std::vector<std::string>{"char1", "char2", "char3", "char4"}))
        << "every owned robot, not only the team";
    EXPECT_EQ(textAt(paths::kHudDayNum), "7");
    EXPECT_EQ(textAt(paths::kHudBoltNum), "12");
    EXPECT_EQ(textAt(paths::kHudFuelNum), "5");
    EXPECT_EQ(textAt(paths::kHudRubyNum), std::to_string(gm.RB));
    ASSERT_TRUE(s.tower);
    EXPECT_FLOAT_EQ(s.tower->MaxHealth, s.TowerExcels.at("1").hp) << "levels 0: the row's health";
    EXPECT_FLOAT_EQ(s.tower->curHealth, s.tower->MaxHealth);

    pastBanner();
    EXPECT_FALSE(shown(paths::kCameraDarkEffect));
    // The clock is read as a difference, since it may already have moved during the banner. The
    // speed counts twice in it: 1.2 x 1.2 = 1.44 units in one second.
    const float before = s.lapsecs;
    world().stepSeconds(1.0f);
    EXPECT_NEAR(s.lapsecs - before, 1.44f, 0.15f) << "1.44 clock units per second at 1.2";
}

TEST_F(DefenseSceneTest, TheTipComesBackUntilItIsConfirmed) {
    account();
    // This has to follow account(), which stores 1 and so marks the tip as confirmed, and has to
    // precede the opening of the scene.
    engine::Prefs::setInt("defensetip", 0);
    openDefense();
    pastBanner();
    ASSERT_TRUE(shown("Camera/AlertDialog"));
    engine::UIAutomation::backKey();  // closed without confirming
    world().stepSeconds(0.6f);
    // The default of -1 tells a missing key apart from a stored 0, so this proves that closing the
    // dialog left the value as it was.
    EXPECT_EQ(engine::Prefs::getInt("defensetip", -1), 0);

    // Opening the scene a second time with 0 still stored must bring the tip back; this time the
    // yes button stores 1.
    openDefense();
    pastBanner();
    ASSERT_TRUE(shown("Camera/AlertDialog"));
    ASSERT_TRUE(engine::UIAutomation::tap("UI Root/Camera/AlertDialog/Child/yesButton"));
    world().step();
    EXPECT_EQ(engine::Prefs::getInt("defensetip", -1), 1);
}

// ---- speed and video ----------------------------------------------------------------------------

class DefenseSpeed : public DefenseSceneTest, public ::testing::WithParamInterface<SpeedCase> {};

// The passes and the stored level are set up before the scene opens, because the level is brought
// into its allowed range at the start. For example, a stored 3 ends as 1 with the speed 2 pass and
// as 0 without a pass.
TEST_P(DefenseSpeed, StoredLevelIsClampedToThePasses) {
    const SpeedCase& c = GetParam();
    prepareSpeed(account(), c);
    expectSpeed(openDefense(), c);
}

// The lambda makes each case's name the suffix of its test, so names must be unique and hold just
// letters, digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Table, DefenseSpeed,
                         ::testing::Values(SpeedCase{"NoPassRewritesThree", 3, 1, 0, 0},
                                           SpeedCase{"Speed3PassKeepsOne", 1, 3, 1, 1},
                                           SpeedCase{"Speed4PassKeepsThree", 3, 4, 3, 3},
                                           SpeedCase{"Speed2PassLowersThree", 3, 2, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DefenseSceneTest, WithoutAPassTheToggleOffersTheVideoWhichGivesTheTopSpeedForTheVisit) {
    GameManager& gm = account();
    // Level 0 is speed 1.2, and level 3, which the video gives, is 2.4. Starting at the bottom
    // makes the jump visible.
    engine::Prefs::setInt("playspeed", 0);
    DefenseScene& s = openDefense();
    pastBanner();
    // A video that ends while the offer is not shown changes nothing.
    s.RewardedAdCompletedHandler("", "");
    EXPECT_FLOAT_EQ(s.playSpeed, 1.2f);
    EXPECT_EQ(gm.userData.videonum, 0);

    // A fatal assertion inside a helper leaves the helper alone, not the test. The wrapper ends
    // the test too, so the checks below don't run on a half-finished video.
    ASSERT_NO_FATAL_FAILURE(watchSpeedVideo(gm, s));
    EXPECT_EQ(s.gameSpeedBtn->toggleIdx, 3);
    // The day is kept so that the second video can be checked against it: the same day raises the
    // count from 1 to 2 instead of starting again.
    const std::int32_t today = gm.userData.videoday;
    EXPECT_GE(today, 1);
    for (RobotUnit* r : s.robots())
        if (r->skeletonHero) {
            // The speed must reach robots already on the field, so each skeleton's own time scale
            // is checked besides the scene's playSpeed.
            EXPECT_FLOAT_EQ(r->skeletonHero->timeScale, 2.4f);
        }

    // The toggle now walks the four levels, each stored.
    ASSERT_NO_FATAL_FAILURE(expectToggleWalks(s, 3));

    // A second video on the same server day counts as the second.
    s.RewardDialog->setActive(true);
    // The handler is called directly, and it counts because the offer was made active just before.
    // The same call with the offer hidden left videonum at 0 earlier in this test.
    s.RewardedAdCompletedHandler("", "");
    EXPECT_EQ(gm.userData.videoday, today);
    EXPECT_EQ(gm.userData.videonum, 2);
}

// ---- pause and the way back ---------------------------------------------------------------------

TEST_F(DefenseSceneTest, BackKeyOpensOnePauseDialogWhoseYesSavesAndGoesToTheHub) {
    GameManager& gm = account();
    DefenseScene& s = openDefense();
    pastBanner();
    ASSERT_NO_FATAL_FAILURE(expectOnePauseDialog(s));

    // While the video offer is up, leaving the application opens no pause dialog.
    s.RewardDialog->setActive(true);
    // The pause is reported directly to the scene. The twelve frames after it leave time for a
    // dialog to appear, so a count of 0 is a real result and not just an early look.
    s.onApplicationPause(true);
    world().step(12);
    EXPECT_EQ(countUnderCamera("Dialog"), 0);
    s.RewardDialog->setActive(false);
    world().step(2);

    // The value is changed after the scene has opened, so finding 77 in the record proves that it
    // was written on the way out and not at the start.
    gm.userData.bolt = 77;
    s.pauseClick(nullptr);
    world().step(12);
    ASSERT_TRUE(engine::UIAutomation::tap("UI Root/Camera/Dialog/Child/yesButton"));
    ASSERT_TRUE(stepUntil([&] { return engine::Scenes::activeScene() == "Lobby"; }));
    // The key is checked first because operator[] on the map would add an empty entry and hide
    // that nothing was saved.
    ASSERT_TRUE(gm.AllSaveData.count("userData"));
    EXPECT_NE(gm.AllSaveData["userData"].find("\"bolt\":77"), std::string::npos);
}

// ---- waves
// ----------------------------------------------------------------------------------------

TEST_F(DefenseSceneTest, AClearedWaveAdvancesSavesTheBestWavePostsItAndTakesTheNextFuel) {
    GameManager& gm = account(6, 1, 3);
    // With repeatBattle at 0 a clear moves on to the next wave; at 1 the wave keeps its number.
    gm.repeatBattle = 0;
    DefenseScene& s = openDefense();
    DefenseManager& w = *s.waveManager;
    pastBanner();
    EXPECT_EQ(w.totalEnemies(), 23);
    EXPECT_EQ(w.dayInfo().dayEnemylist, std::vector<std::int32_t>(20, 1));
    // The passing flag is up just between the last kill and the clear screen. Stopping there lets
    // the test see the wave already advanced while the fuel is still untouched.
    ASSERT_TRUE(stepSecondsUntil([&] { return s.passing; }, 120.0f)) << "wave 1 is cleared";
    EXPECT_EQ(textAt(paths::kHudEnemyNum), "23/23");
    EXPECT_EQ(gm.userData.wave, 2) << "advanced at the last kill";
    EXPECT_EQ(gm.userData.max_wave, 2);
    for (RobotUnit* r : s.robots())
        if (!r->dead) {
            EXPECT_TRUE(r->stopupdate) << "the robots stop";
        }
    // The order matters: the wave goes from 1 to 2 at the last kill, but the fuel stays at 3 until
    // the clear screen takes one.
    EXPECT_EQ(gm.userData.fuel, 3);

    world().stepSeconds(0.1f);  // the clear screen
    EXPECT_FALSE(s.passing);
    EXPECT_EQ(gm.userData.fuel, 2) << "the next wave's fuel";
    EXPECT_EQ(textAt(paths::kHudFuelNum), "2");
    EXPECT_TRUE(shown(paths::kCameraDarkEffect));
    EXPECT_EQ(textAt(paths::kCardText), "웨이브 2");
    EXPECT_TRUE(s.EnemyLayer->children().empty()) << "the attackers are gone";
    ASSERT_TRUE(gm.AllSaveData.count("userData"));

    // The banner comes in, the next wave is built and the robots re-enter; then it leaves.
    world().stepSeconds(2.6f / 1.2f);
    EXPECT_EQ(textAt(paths::kHudDayNum), "2");
    EXPECT_EQ(w.totalEnemies(), 24);
    EXPECT_EQ(textAt(paths::kHudEnemyNum), "0/24");
    world().stepSeconds(2.2f / 1.2f);
    EXPECT_FALSE(shown(paths::kCameraDarkEffect));
    // Fallen robots are skipped here, since the test makes no demand on whether they move again.
    for (RobotUnit* r : s.robots())
        if (!r->dead) {
            EXPECT_FALSE(r->stopupdate) << "fighting again";
        }

    // The save loop wrote the records; the statistic carries the wave about to be played.
    world().stepSeconds(6.0f);
    // This reads the record held by the backend. The earlier look at AllSaveData saw just the copy
    // on the game's side, so the six seconds are there for the save to reach the service.
    EXPECT_NE(storedUserData().find("\"wave\":2"), std::string::npos) << storedUserData();
    EXPECT_NE(storedUserData().find("\"max_wave\":2"), std::string::npos);
    EXPECT_EQ(statistic("wave"), 2);
}

TEST_F(DefenseSceneTest, TheBossComesLastAndWaitsUntilFourAttackersAreLeft) {
    account(6, 10, 5);
    DefenseScene& s = openDefense();
    DefenseManager& w = *s.waveManager;
    // The size is asserted because the ranges below step 25 places into the list, which would run
    // past the end of a shorter one. The 29 are 25 ordinary attackers, three small bosses and the
    // boss.
    ASSERT_EQ(w.enemyList.size(), 29u);
    std::vector<std::int32_t> kinds;
    for (auto& e : w.enemyList) kinds.push_back(defense_units::attackerBossType(*e));
    EXPECT_EQ(std::vector<std::int32_t>(kinds.begin(), kinds.begin() + 25),
              std::vector<std::int32_t>(25, 0));
    EXPECT_EQ(std::vector<std::int32_t>(kinds.begin() + 25, kinds.end()),
              (std::vector<std::int32_t>{1, 1, 1, 2}))
        << "small bosses, then the boss";
    engine::GameObject* boss = w.enemyList.back().get();
    ASSERT_TRUE(stepSecondsUntil([&] { return boss->activeSelf(); }, 200.0f));
    // The boss is already released and counted here, so a value of 4 means the boss and three
    // others.
    EXPECT_LE(w.LeftEmemy(), 4) << "the boss counts itself";
    EXPECT_GE(w.LeftEmemy(), 1);
    EXPECT_EQ(boss->name(), "enemy101");
}

TEST_F(DefenseSceneTest, AtTheTopSpeedTheFirstAttackerComesAfterAboutHalfASecond) {
    GameManager& gm = account(3, 1, 5);
    // The pass is a time in server seconds; an hour ahead keeps it valid for the whole test.
    // Without it the stored level 3 would be lowered at the start.
    gm.lobbyData.month_speed4 = gm.serverSeconds() + 3600;
    engine::Prefs::setInt("playspeed", 3);
    DefenseScene& s = openDefense();
    // Asserted, since the waits below are worked out for speed 2.4 and mean nothing at another
    // one.
    ASSERT_FLOAT_EQ(s.playSpeed, 2.4f);
    DefenseManager& w = *s.waveManager;
    // 3.2 / 2.4 / 2.4 s after the start (two frames have run).
    world().stepSeconds(0.45f);
    // The release is due after 3.2 / 2.4 / 2.4 = 0.56 s. At 0.45 s the first inactive attacker is
    // still the front of the list, and at 0.60 s that one must be active.
    EXPECT_EQ(w.getInActiveEnemy(), w.enemyList.front().get()) << "none released yet";
    world().stepSeconds(0.15f);
    EXPECT_TRUE(w.enemyList.front()->activeSelf());
}

TEST_F(DefenseSceneTest, ARepeatedWaveKeepsItsNumberAndTheBestWave) {
    GameManager& gm = account(6, 3, 3);
    // A best wave of 5 above the played wave 3 shows two things at once: the repeat does not
    // advance the wave, and it does not lower the best to 3.
    gm.userData.max_wave = 5;
    gm.repeatBattle = 1;
    DefenseScene& s = openDefense();
    pastBanner();
    ASSERT_TRUE(stepSecondsUntil([&] { return s.passing; }, 120.0f));
    EXPECT_EQ(gm.userData.wave, 3);
    EXPECT_EQ(gm.userData.max_wave, 5);
    world().stepSeconds(1.0f);
    EXPECT_EQ(statistic("wave"), 3) << "the statistic repeats the number";
}

TEST_F(DefenseSceneTest, AClearWithoutFuelShowsTheNoFuelPopupAndNoWaveStarts) {
    GameManager& gm = account(6, 1, 0);
    DefenseScene& s = openDefense();
    pastBanner();
    ASSERT_TRUE(stepSecondsUntil([&] { return s.passing; }, 120.0f));
    // Five seconds is longer than the whole banner, within which a paid next wave would have been
    // built, so an empty list means that none is coming.
    world().stepSeconds(5.0f);
    EXPECT_TRUE(shown(paths::kCamera / paths::kNoFuelPopup));
    EXPECT_EQ(gm.userData.fuel, 0);
    // The wave still advances without fuel, because that happens at the last kill, before the fuel
    // is looked at.
    EXPECT_EQ(gm.userData.wave, 2);
    EXPECT_TRUE(s.waveManager->enemyList.empty()) << "no next wave";
    EXPECT_TRUE(shown(paths::kCameraDarkEffect)) << "the field stays dimmed";
    for (RobotUnit* r : s.robots())
        if (!r->dead) {
            EXPECT_TRUE(r->stopupdate);
        }
    ASSERT_TRUE(engine::UIAutomation::tap(paths::kUiRoot / paths::kCamera / paths::kNoFuelPopup /
                                          paths::kChildYes));
    EXPECT_TRUE(stepUntil([&] { return engine::Scenes::activeScene() == "Lobby"; }));
}

// ---- end of the run and retry
// ---------------------------------------------------------------------

// An open tower screen is drawn over the whole field: over the damage numbers, which share
// its former depth, and over the wave's banner.
TEST_F(DefenseSceneTest, TheTowerScreenIsDrawnOverTheDamageNumbersAndTheWaveBanner) {
    account(3, 4, 1);
    DefenseScene& s = openDefense();
    // The banner is left standing on purpose: pastBanner() is not called, so the dark layer has
    // something drawn to compare with.
    ASSERT_TRUE(shown(paths::kCameraDarkEffect));
    engine::GameObject* damage = at(paths::kDefenseField / paths::kDamageLayer / paths::kDamageNum);
    ASSERT_NE(damage, nullptr);
    // No fight has produced a damage number yet, so one is switched on and given text by hand to
    // get it drawn.
    damage->setActive(true);
    damage->getComponent<engine::UILabel>()->setText("1234");
    s.TowerClick(nullptr);
    world().step(2);
    engine::GameObject* screen = at(paths::kCameraTowerPopup);
    ASSERT_NE(screen, nullptr);
    // Collects the render queues of the widgets below a node. Widgets without a draw call are
    // skipped, as they have no queue to compare.
    auto queues = [](engine::GameObject& root) {
        std::vector<int> q;
        for (engine::UIWidget* w : root.getComponentsInChildren<engine::UIWidget>())
            if (const engine::UIDrawCall* c = w->drawCall()) q.push_back(c->renderQueue);
        return q;
    };
    const std::vector<int> screenQueues = queues(*screen);
    ASSERT_FALSE(screenQueues.empty());
    // A higher queue is drawn later, so the screen covers a layer when its lowest queue lies above
    // the layer's highest. The lists are asserted non-empty because the minimum or maximum of an
    // empty one can't be dereferenced.
    const int lowest = *std::min_element(screenQueues.begin(), screenQueues.end());
    const std::string layers[] = {paths::kDefenseField / paths::kDamageLayer,
                                  paths::kCameraDarkEffect, paths::kCameraHud};
    for (const std::string& path : layers) {
        SCOPED_TRACE(path);
        const std::vector<int> field = queues(*at(path));
        ASSERT_FALSE(field.empty());
        EXPECT_LT(*std::max_element(field.begin(), field.end()), lowest);
    }
}

TEST_F(DefenseSceneTest, TheLastRobotsFallBringsTheTowerDownAndTheRetryPaysOneFuel) {
    GameManager& gm = account(3, 4, 1);
    DefenseScene& s = openDefense();
    pastBanner();
    world().stepSeconds(2.0f);  // past the robots' entry halt
    // Two robots fall in the same frame, the last one a little later.
    std::vector<RobotUnit*> robots = s.robots();
    ASSERT_EQ(robots.size(), 3u);
    robots[0]->OnAttacked(1e9f, 1.0f, false);
    robots[1]->OnAttacked(1e9f, 1.0f, false);
    world().stepSeconds(2.0f);
    EXPECT_FALSE(robots[0]->gameObject().activeSelf()) << "hidden when its death ends";
    ASSERT_TRUE(s.tower);
    EXPECT_FALSE(s.tower->dead) << "a robot still stands";
    robots[2]->OnAttacked(1e9f, 1.0f, false);
    // The tower reference empties once the tower has exploded, so it is tested before its dead
    // flag is read.
    ASSERT_TRUE(stepSecondsUntil([&] { return s.tower && s.tower->dead; }, 5.0f));
    EXPECT_FALSE(shown(paths::kCameraGameOver)) << "the panel waits for the tower's boom";
    ASSERT_TRUE(stepSecondsUntil([&] { return shown(paths::kCameraGameOver); }, 5.0f));
    EXPECT_FALSE(s.tower) << "the scene has no tower once it has exploded";
    s.TowerClick(nullptr);
    EXPECT_EQ(countUnderCamera("towerPopup"), 0);

    // Retry: one fuel however often it is pressed; the same wave again.
    const engine::Ref<DefenseScene> first(&s);
    ASSERT_TRUE(
        engine::UIAutomation::tap(paths::kUiRoot / paths::kCameraGameOver / paths::kRetryButton));
    world().step();
    // A second press after the tap has been handled. The account had one fuel, so a retry that
    // charged twice would not end with the fuel at 0 and one reload.
    s.reChagllengeEpisode(nullptr);
    EXPECT_EQ(gm.userData.fuel, 0);
    // Cleared so that the list holds just the loads from here on; exactly one "Defense" means the
    // second press started no second load.
    scenesLoaded.clear();
    // The reference turns empty when the old scene is destroyed, which tells the new scene from
    // the old one. After this s must not be used, so the steps below go through scene().
    ASSERT_TRUE(stepUntil([&] { return !first && scene() != nullptr; }));
    world().step(2);
    EXPECT_EQ(scenesLoaded, std::vector<std::string>{"Defense"});
    EXPECT_EQ(textAt(paths::kCardText), "웨이브 4");
    EXPECT_NE(gm.AllSaveData["userData"].find("\"fuel\":0"), std::string::npos)
        << "the retry's fuel is in the record";

    // Without fuel the retry offers the way back instead.
    world().stepSeconds(1.0f);  // the fade-in
    scene()->gameOver();
    world().step();
    scene()->reChagllengeEpisode(nullptr);
    world().step();
    EXPECT_FALSE(shown(paths::kCameraGameOver));
    EXPECT_TRUE(shown(paths::kCamera / paths::kNoFuelPopup));
    EXPECT_EQ(gm.userData.fuel, 0);
}

TEST_F(DefenseSceneTest, TheRunEndingDuringTheClearDelayStopsTheClearScreen) {
    GameManager& gm = account(3, 1, 3);
    DefenseScene& s = openDefense();
    pastBanner();
    world().stepSeconds(2.0f);
    // A clear under way (its delay made long enough to end the run within it).
    s.passing = true;
    // The wave goes from 1 to 2 inside this call, while the clear screen waits 0.5 s. The run ends
    // before that, and the 1.0 s step then passes the moment when the screen would have come.
    s.waveManager->nextDay(0.5f, false);
    EXPECT_EQ(gm.userData.wave, 2) << "advanced at once";
    s.gameOver();
    world().stepSeconds(1.0f);
    EXPECT_TRUE(shown(paths::kCameraGameOver));
    EXPECT_FALSE(s.passing);
    EXPECT_FALSE(shown(paths::kCameraDarkEffect)) << "the clear screen never came";
    EXPECT_EQ(gm.userData.fuel, 3) << "no fuel taken for a next wave";
    EXPECT_EQ(gm.userData.wave, 2);
}

// ---- bolts
// ------------------------------------------------------------------------------------------

TEST_F(DefenseSceneTest, BoltsAreCreditedWhenTheyArriveAndWhenTheSceneIsLeft) {
    GameManager& gm = account();
    gm.userData.bolt = 10;
    gm.userData.bolts = 10;
    DefenseScene& s = openDefense();
    pastBanner();
    // Both counters start at 10, so after the icon lands they must both read 13, and the HUD label
    // with them.
    s.getItem("i_bolt", 3, {300, 0, 0});
    world().step();
    EXPECT_EQ(gm.userData.bolt, 10) << "credited when the icon arrives";
    ASSERT_TRUE(stepSecondsUntil([&] { return gm.userData.bolt == 13; }, 3.0f));
    EXPECT_EQ(gm.userData.bolts, 13);
    EXPECT_EQ(textAt(paths::kHudBoltNum), "13");

    s.getItem("i_bolt", 4, {300, 0, 0});
    // The scene is left with no frame run since the four bolts took off, so they can't have
    // landed. The call itself has to credit them, 13 + 4 = 17, before it writes the record.
    s.robyBtnClick(nullptr);
    EXPECT_EQ(gm.userData.bolt, 17);
    EXPECT_NE(gm.AllSaveData["userData"].find("\"bolt\":17"), std::string::npos);
}

}  // namespace

namespace {

// A copy of the packaged resources whose tower table is replaced, used as the resource root
// for the case.
class DefenseBadTowerTable : public DefenseSceneTest,
                             public ::testing::WithParamInterface<const char*> {
  protected:
    // The current root is remembered before it is replaced, both as the source of the copy and for
    // the destructor to put back.
    DefenseBadTowerTable() : oldRoot_(engine::Resources::root()) {
        // A folder of its own: the cases of this table run in processes started at once.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "defense-tower-XXXXXX").string();
        // mkdtemp creates the folder and writes its real name over the X's in place, which is why
        // the pattern is a changeable string and is read again afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        dir_ = pattern;
        std::filesystem::copy(oldRoot_, dir_, std::filesystem::copy_options::recursive);
        // The stream is a temporary that closes at the end of this statement, so the table is
        // fully written before the resources are pointed at the folder.
        std::ofstream(dir_ / "XmlData" / "tower.xml") << GetParam();
        engine::Resources::setRoot(dir_.string());
    }
    // The root is put back before the folder is deleted, so the resources don't point at a missing
    // directory while the base fixture is torn down.
    ~DefenseBadTowerTable() override {
        engine::Resources::setRoot(oldRoot_);
        std::filesystem::remove_all(dir_);
    }

  private:
    std::string oldRoot_;
    std::filesystem::path dir_;
};

TEST_P(DefenseBadTowerTable, StopsTheStartGivesTheFuelBackAndLeadsToTheHub) {
    // The entry fuel counts as already taken when the scene opens, so giving it back turns 4 into
    // 5.
    GameManager& gm = account(3, 1, 4);
    DefenseScene& s = openDefense();
    ASSERT_TRUE(shown("Camera/AlertDialog"));
    EXPECT_EQ(textAt("Camera/AlertDialog/Child/text"), "Error : tower.xml");
    EXPECT_EQ(gm.userData.fuel, 5) << "the entry fuel comes back";
    // In a normal start the robots are on the field after about one second, so three seconds
    // without robots or attackers shows that the start has stopped.
    world().stepSeconds(3.0f);
    EXPECT_TRUE(s.robots().empty()) << "the start went no further";
    EXPECT_TRUE(s.waveManager->enemyList.empty());
    ASSERT_TRUE(engine::UIAutomation::tap("UI Root/Camera/AlertDialog/Child/yesButton"));
    EXPECT_TRUE(stepUntil([&] { return engine::Scenes::activeScene() == "Lobby"; }));
}

// The three tables fail in different ways: a health that is not a number, no row named "1", and
// XML that breaks off inside a tag. Each must end in the same alert.
INSTANTIATE_TEST_SUITE_P(
    Tables, DefenseBadTowerTable,
    ::testing::Values(
        R"(<tower><t name="1" hp="lots" hpcost="b:20" atk="50" atkcost="b:20" aspd="50" aspdcost="b:20" def="0.1" defcost="r:5"/></tower>)",
        R"(<tower><t name="2" hp="6000" hpcost="b:20" atk="50" atkcost="b:20" aspd="50" aspdcost="b:20" def="0.1" defcost="r:5"/></tower>)",
        R"(<tower><t name="1")"));

}  // namespace
