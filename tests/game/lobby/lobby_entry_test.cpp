// The hub's entries: the menu, the duel with its ticket and paid entry, the campaign and the
// defense with their start popups.
#include <gtest/gtest.h>

#include "engine/ui/controls.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/lobby/lobby_paths.h"
#include "game/roster/register.h"
#include "game/roster/robot_upgrade_popup.h"
#include "lobby_fixture.h"

namespace paths = lobby_paths;

namespace {

// The price is 3 rubies times 1.4 to the power of n, cut down to a whole number at the end. For n
// = 3 that is 8.23, so 8; growing the already cut price 5 by forty percent would give 7.
TEST(DuelPrice, GrowsByFortyPercentAnEntry) {
    const std::int32_t expected[] = {3, 4, 5, 8, 11, 16, 22, 31, 44, 61, 86};
    for (std::int32_t n = 0; n <= 10; ++n) EXPECT_EQ(LobbyScene::pvpPrice(n), expected[n]) << n;
}

// Registers marker scenes for the campaign and the duel, so a test can see that an entry really
// changed the scene. The defense scene is not among them: the tests that enter it register it
// themselves.
class LobbyEntry : public LobbyTest {
  protected:
    void SetUp() override {
        standInScene("Game");
        standInScene("PvP");
    }
    // Looks for the root object that standInScene creates when the scene of that name is loaded;
    // "Game" leaves "GameMarker". The name must therefore match the registered one letter for
    // letter.
    bool loaded(const std::string& scene) {
        return engine::findRoot(scene + "Marker", true) != nullptr;
    }
    // Half a second is 20 frames of the test world, enough for the fade to end and the next scene
    // to load. Checks for a scene that must not load wait just as long, or they would pass too
    // early.
    void fadeOut() { seconds(0.5f); }
};

struct StageLabelCase {
    std::int64_t stage;
    const char* label;
};

// Ten stages make an episode, counted from 1: stage 10 still closes episode 1 and stage 11 opens
// episode 2. The hub is opened first because openHub sets the language in which the labels are
// expected.
TEST_F(LobbyEntry, StageLabelsNameEpisodeAndStage) {
    storeUser(teamUser());
    openHub();
    for (const StageLabelCase& c : {StageLabelCase{1, "에피소드 1 - 1"},
                                    {10, "에피소드 1 - 10"},
                                    {11, "에피소드 2 - 1"},
                                    {15, "에피소드 2 - 5"},
                                    {20, "에피소드 2 - 10"}})
        EXPECT_EQ(LobbyScene::stageLabel(c.stage), c.label);
    EXPECT_EQ(LobbyScene::waveLabel(7), "웨이브 7");
}

TEST_F(LobbyEntry, FirstStageTakesOneFuelAndStartsAtOnce) {
    UserData u = teamUser();
    u.fuel = 2;
    storeUser(u);
    openHub();
    gm().repeatBattle = 1;  // a defense wave was replayed before
    tap(paths::kBattlePath);
    EXPECT_EQ(gm().userData.fuel, 1);
    // With stage 1 as the best stage there is nothing to choose, so the press pays and starts
    // without the popup.
    EXPECT_FALSE(isActive(paths::kCamera / paths::kGamePopup));
    EXPECT_EQ(gm().repeatBattle, 0) << "stage 1 advances when it is cleared";
    // A second press while the scene fades pays nothing more.
    hub()->BattleClick(nullptr);
    EXPECT_EQ(gm().userData.fuel, 1);
    fadeOut();
    EXPECT_TRUE(loaded("Game"));
}

// The slider's share is multiplied by the best stage, cut to a whole number and kept at 1 or more:
// 0.5 of 25 is 12.5, so stage 12, and 0 gives stage 1. Fuel is taken at the OK button, not when
// the popup opens.
TEST_F(LobbyEntry, TheSliderChoosesTheStageAndTheToggleTheRepeat) {
    UserData u = teamUser();
    u.fuel = 1;
    u.max_stage = 25;
    storeUser(u);
    openHub();
    tap(paths::kBattlePath);
    ASSERT_TRUE(isActive(paths::kCamera / paths::kGamePopup));
    EXPECT_EQ(gm().userData.stage, 25);
    EXPECT_EQ(text(paths::kCamera / paths::kGamePopup / paths::kChildTopText), "에피소드 3 - 5");
    EXPECT_EQ(text(paths::kCamera / paths::kGamePopup / paths::kChildMin), "에피소드 1 - 1");
    EXPECT_EQ(gm().userData.fuel, 1);  // nothing taken yet
    auto* slider = at(paths::kCamera / paths::kGamePopup / paths::kChildSlider)
                       ->getComponent<engine::UISlider>();
    slider->setValue(0.5f);
    world().step();
    EXPECT_EQ(gm().userData.stage, 12);
    EXPECT_EQ(text(paths::kCamera / paths::kGamePopup / paths::kChildTopText), "에피소드 2 - 2");
    slider->setValue(0.0f);
    world().step();
    EXPECT_EQ(gm().userData.stage, 1);
    // The toggle's index is what the OK button carries over: index 1 here becomes repeatBattle 1
    // below.
    tap(paths::kCamera / paths::kGamePopup / paths::kChildRepeat);
    EXPECT_EQ(at(paths::kCamera / paths::kGamePopup / paths::kChildRepeat)
                  ->getComponent<ToggleBtn>()
                  ->toggleIdx,
              1);
    tap(paths::kCamera / paths::kGamePopup / paths::kChildOk);
    EXPECT_EQ(gm().userData.fuel, 0);
    EXPECT_EQ(gm().repeatBattle, 1);
    fadeOut();
    EXPECT_TRUE(loaded("Game"));
}

TEST_F(LobbyEntry, ClosingTheStartPopupKeepsTheFuel) {
    UserData u = teamUser();
    u.fuel = 1;
    u.max_stage = 25;
    storeUser(u);
    openHub();
    tap(paths::kBattlePath);
    back();
    // The popup needs a moment to close, so its state is read half a second after the back key.
    seconds(0.5f);
    EXPECT_FALSE(isActive(paths::kCamera / paths::kGamePopup));
    EXPECT_EQ(gm().userData.fuel, 1);
}

TEST_F(LobbyEntry, NoFuelOpensTheNoFuelPopup) {
    UserData u = teamUser();
    u.fuel = 0;
    storeUser(u);
    openHub();
    tap(paths::kBattlePath);
    EXPECT_TRUE(isActive(paths::kCamera / paths::kNoFuelPopup));
    fadeOut();
    EXPECT_FALSE(loaded("Game"));
}

TEST_F(LobbyEntry, AnEmptyTeamStartsNoBattle) {
    // t1 is set so that the press is not taken as the end of the tutorial, which would pay its
    // reward instead of reaching the team check. The team list stays empty although there is fuel
    // enough.
    UserData u;
    u.t1 = 1;
    u.fuel = 5;
    storeUser(u);
    openHub();
    hub()->BattleClick(nullptr);
    EXPECT_EQ(toast(), "로봇이 없습니다. 로봇을 먼저 만드세요.");
    EXPECT_EQ(gm().userData.fuel, 5);
    fadeOut();
    EXPECT_FALSE(loaded("Game"));
}

// What counts is the number of robots owned. teamUser() stores one robot, so the alert appears and
// the fuel is left alone; the next test passes with three robots owned and still one in the team.
TEST_F(LobbyEntry, DefenseNeedsThreeRobots) {
    UserData u = teamUser();
    u.fuel = 5;
    storeUser(u);
    openHub();
    tap(paths::kRightPanel / paths::kDefense);
    EXPECT_EQ(alert(), "보유한 로봇 수가 3기 이상되면 기지방어를 할수 있습니다.");
    EXPECT_EQ(gm().userData.fuel, 5);
}

TEST_F(LobbyEntry, DefenseStartsFromTheChosenWave) {
    UserData u = teamUser();
    u.fuel = 5;
    u.max_wave = 10;
    storeUser(u);
    RobotMap robots;
    for (const char* k : {"1", "2", "3"}) robots.insert_or_assign(k, RobotData{});
    // Must follow teamUser(), which stores a robot list of its own with one robot; this call
    // replaces it. Key "1" stays in the list because the team refers to it.
    storeRobots(robots);
    standInScene("Defense");
    openHub();
    tap(paths::kRightPanel / paths::kDefense);
    ASSERT_TRUE(isActive(paths::kCamera / paths::kWavePopup));
    EXPECT_EQ(text(paths::kCamera / paths::kWavePopup / paths::kChildTopText), "웨이브 10");
    at(paths::kCamera / paths::kWavePopup / paths::kChildSlider)
        ->getComponent<engine::UISlider>()
        ->setValue(0.35f);
    world().step();
    // The wave is reckoned like the stage: 0.35 of the best wave 10 is 3.5, cut to 3.
    EXPECT_EQ(gm().userData.wave, 3);
    tap(paths::kCamera / paths::kWavePopup / paths::kChildOk);
    EXPECT_EQ(gm().userData.fuel, 4);
    EXPECT_EQ(gm().repeatBattle, 0);
    fadeOut();
    EXPECT_TRUE(loaded("Defense"));
}

TEST_F(LobbyEntry, TheFirstWaveIsEnteredWithoutARepeatLeftFromTheCampaign) {
    UserData u = teamUser();
    u.fuel = 5;
    storeUser(u);
    RobotMap robots;
    for (const char* k : {"1", "2", "3"}) robots.insert_or_assign(k, RobotData{});
    storeRobots(robots);
    standInScene("Defense");
    openHub();
    gm().repeatBattle = 1;  // a campaign stage was replayed before
    tap(paths::kRightPanel / paths::kDefense);
    EXPECT_FALSE(isActive(paths::kCamera / paths::kWavePopup))
        << "the best wave is 1: no choice to make";
    EXPECT_EQ(gm().userData.fuel, 4);
    // The direct entry has no toggle to read, so it must clear the value itself. A 1 left standing
    // would carry the campaign's repeat into the defense.
    EXPECT_EQ(gm().repeatBattle, 0);
    fadeOut();
    EXPECT_TRUE(loaded("Defense"));
}

// The three presses fall within one fade. The first one spends the ticket and starts the scene
// change, and the others must find the duel already entered, so the backend balance drops from 5
// to 4 and no further.
TEST_F(LobbyEntry, ADuelTicketIsSpentOnceForRepeatedTaps) {
    storeUser(teamUser());
    openHub();
    seconds(1);
    // The tickets must have been read before the first press, since the hub decides between ticket
    // and paid entry by this number.
    ASSERT_EQ(hub()->pvpPlayNum, 5);
    press("pvp");
    press("pvp");
    press("pvp");
    fadeOut();
    EXPECT_TRUE(loaded("PvP"));
    EXPECT_EQ(balance("PV"), 4);
}

// With no tickets left the entry is paid. Two paid entries today make the price pvpPrice(2) = 5,
// so 20 rubies become 15 and the day's count goes from 2 to 3, however many dialogs are answered
// with yes.
TEST_F(LobbyEntry, APaidDuelChargesTheCapturedPriceOnce) {
    storeUser(teamUser());
    LobbyData l = seenLobby();
    l.pvpday = 15;  // today on the test clock
    l.pvpdaynum = 2;
    storeLobby(l);
    setBalance("PV", 0);
    setBalance("RB", 20);
    openHub();
    seconds(1);
    // The game's own ruby count is set beside the backend's balance; both are checked at the end,
    // because a double charge could show in either of them.
    gm().RB = 20;
    press("pvp");
    press("pvp");  // a second dialog over the first
    EXPECT_EQ(dialog(),
              "하루에 10번 PVP에 입장 가능합니다. 루비 5개를 사용하여 추가 3번째 "
              "입장하시겠습니까?");
    yes();
    // The other dialog's yes pays nothing: the duel is already entered.
    yes();
    EXPECT_EQ(gm().RB, 15);
    EXPECT_EQ(gm().lobbyData.pvpdaynum, 3);
    fadeOut();
    EXPECT_TRUE(loaded("PvP"));
    EXPECT_EQ(balance("RB"), 15);
}

TEST_F(LobbyEntry, APaidDuelWithoutRubiesOffersTheShop) {
    storeUser(teamUser());
    setBalance("PV", 0);
    openHub();
    seconds(1);
    press("pvp");
    EXPECT_NE(dialog(), "");
    // By the time the question is shown, the record carries today's day with a count of 0. The
    // count grows on payment alone, so asking and being sent to the shop leave it at 0.
    EXPECT_EQ(gm().lobbyData.pvpday, 15);
    EXPECT_EQ(gm().lobbyData.pvpdaynum, 0);
    yes();
    EXPECT_EQ(dialog(), "루비가 충분하지 않습니다. 구입하시겠습니까?");
    EXPECT_EQ(gm().lobbyData.pvpdaynum, 0);
}

TEST_F(LobbyEntry, AButtonNameThatDiffersOnlyInCapitalsOpensNothing) {
    storeUser(teamUser());
    openHub();
    seconds(1);
    // The handler compares names exactly: "shop" opens the shop in the next test, while "Shop"
    // matches nothing and is passed over without an alert.
    press("Shop");
    EXPECT_EQ(alert(), "");
    EXPECT_FALSE(isActive("Camera/shopPopup"));
}

TEST_F(LobbyEntry, TheHubScreensOpenWithTheHub) {
    UserData u = teamUser();
    u.max_stage = 25;
    storeUser(u);
    openHub();
    seconds(1);
    struct Opened {
        const char* button;
        const char* path;
    };
    // Pairs the button's name, as the handler compares it, with the path of the screen it opens.
    // The paths must match the objects letter for letter, "settngsPopup" included, and the raid
    // list sits under Lobby and not under Camera.
    for (const Opened& o : {Opened{"quest", "Camera/questPopup"},
                            {"checkIn", "Camera/checkInPopup"},
                            {"settings", "Camera/settngsPopup"},
                            {"chat", "Camera/chatPopup"},
                            {"ranking", "Camera/rankPage"},
                            {"shop", "Camera/shopPopup"},
                            {"boss", "Lobby/BossPopup"}}) {
        press(o.button);
        seconds(0.2f);
        EXPECT_TRUE(isActive(o.path)) << o.button;
        EXPECT_EQ(alert(), "") << o.button;
        hub()->closeAllPopups();
        // The closed screen gets time to go away before the next button is pressed, so one screen
        // cannot disturb the check of the next.
        seconds(0.6f);
    }
    // The raid list reads the hub's raid tickets through the hub.
    EXPECT_EQ(hub()->link()->bossPlayNum(), hub()->bossPlayNum);
}

}  // namespace

namespace {

TEST_F(LobbyEntry, TappingAWalkingRobotOpensTheRobotScreenOnIt) {
    // The robot screen belongs to the roster module, so that module has to be registered before
    // the tap can open it.
    registerRoster();
    storeUser(teamUser());
    openHub();
    seconds(1);
    engine::GameObject* robot = at(paths::kRobotLayer / "1");
    ASSERT_NE(robot, nullptr);
    ASSERT_TRUE(engine::UIAutomation::tapObject(*robot));
    world().step(2);
    engine::GameObject* screen = at("Camera/robotupgradePopup");
    ASSERT_NE(screen, nullptr);
    auto* robots = screen->getComponent<RobotUpgradePopup>();
    ASSERT_NE(robots, nullptr);
    // The screen holds the hub's link component and not the hub itself. Casting to the common base
    // lets the two pointers be compared as the same component.
    EXPECT_EQ(robots->lobbyScene.get(), static_cast<engine::Component*>(hub()->link()));
}

}  // namespace
