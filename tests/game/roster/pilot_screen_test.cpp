/*
 * Drives the pilot screen by taps and direct handler calls, and compares what it shows with the
 * records in gm_ and with what is stored for the player "tester". A test first puts pilots and
 * robots into gm_, then opens the screen, acts on it and, where a request is sent, calls settle()
 * before reading balances or stored records. Riding is kept on the robot's side: its pilot field
 * holds the number of the rider, with 0 for none, and the marks in the pilot list follow from
 * that. The last test checks that the shared path names lead to nodes of the built screen.
 */
#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/ui/sprite.h"
#include "game/roster/pilot_popup.h"
#include "game/roster/roster_paths.h"
#include "roster_fixture.h"

using Screen = PilotPopup;
namespace paths = roster_paths;

class PilotScreenTest : public RosterTest {
  protected:
    // Replaces any record under the key and returns the stored one, not the local copy, so a
    // caller can go on changing it.
    PilotData& pilot(const std::string& key, int rank = 3, int over = 0, int have = 0) {
        PilotData p;
        p.rank = rank;
        p.over = over;
        p.have = have;
        gm_->pilotList.insert_or_assign(key, p);
        return *gm_->pilotList.get(key);
    }
    // Credits the service first and then copies its balance into gm_, so both sides agree before a
    // purchase. The ASSERT ends this helper, not the test that called it.
    void rubies(int n) {
        ASSERT_TRUE(service().addVirtualCurrency(ticketOf("tester"), {"RB", n, {}}).ok());
        gm_->RB = balance("tester", "RB");
    }
    Screen& openScreen() { return open<Screen>(Screen::kTemplate, Screen::kName); }
    // Names in child order, which is the order in which the grid holds its entries.
    static std::vector<std::string> listed(engine::UIGrid& grid) {
        std::vector<std::string> out;
        for (engine::GameObject* c : grid.gameObject().children()) out.push_back(c->name());
        return out;
    }
    static std::string sprite(engine::GameObject& root, std::string_view path) {
        engine::GameObject* o = root.find(path);
        auto* s = o ? o->getComponent<engine::UISprite>() : nullptr;
        return s ? s->spriteName() : "<none>";
    }
    // Active dialogs in the order of the camera's children. The result is a list of its own, so a
    // test can keep it while dialogs close.
    std::vector<engine::GameObject*> dialogs() {
        std::vector<engine::GameObject*> out;
        for (engine::GameObject* c : camera_->children())
            if (c->name() == "Dialog" && c->activeSelf()) out.push_back(c);
        return out;
    }
    // Gives a request sent by a tap the steps it needs to be answered and the screen time to show
    // the result.
    void settle() { world().step(6); }
};

TEST_F(PilotScreenTest, ListsByGradeThenTranscendenceAndSelectsTheFirst) {
    // Put in as 5, 1, 3, so neither the order of insertion nor that of the keys gives the expected
    // 3, 1, 5. Pilots 3 and 1 share grade 5, and transcendence 2 against 0 decides between them.
    pilot("5", 3);
    pilot("1", 5, 0);
    pilot("3", 5, 2);
    Screen& s = openScreen();
    EXPECT_EQ(listed(*s.pilotgrid), (std::vector<std::string>{"pilot3", "pilot1", "pilot5"}));
    std::vector<std::string> order;
    // The map itself has been put in the new order, not just the grid.
    for (const auto& [k, v] : gm_->pilotList) order.push_back(k);
    EXPECT_EQ(order, (std::vector<std::string>{"3", "1", "5"}));
    EXPECT_EQ(s.clickkey, "3");
    // The level cap goes with the selected pilot: 40 for this one of grade 5, and 30 after the
    // click on the one of grade 3.
    EXPECT_EQ(s.charUpgradeMax, 40);
    EXPECT_TRUE(
        s.pilotgrid->gameObject().find(paths::pilotEntry("3") / paths::kSelect)->activeSelf());
    EXPECT_FALSE(
        s.pilotgrid->gameObject().find(paths::pilotEntry("1") / paths::kSelect)->activeSelf());

    s.pilotClick(*s.pilotgrid->gameObject().find(paths::pilotEntry("5")));
    EXPECT_EQ(s.clickkey, "5");
    EXPECT_EQ(s.charUpgradeMax, 30);
    EXPECT_FALSE(
        s.pilotgrid->gameObject().find(paths::pilotEntry("3") / paths::kSelect)->activeSelf());
}

TEST_F(PilotScreenTest, WithoutPilotsTheScreenAlertsAndCloses) {
    openScreen();
    // The alert and the closing are looked for one step after opening, so nothing may use the
    // screen reference in between.
    world().step();
    ASSERT_NE(child("AlertDialog"), nullptr);
    EXPECT_EQ(text(*child("AlertDialog"), "Child/text"), "파일럿이 없습니다.");
    EXPECT_EQ(child(Screen::kName), nullptr);
}

TEST_F(PilotScreenTest, PanelShowsBuffItemsCopiesRidingAndRows) {
    // A copy of the table row with known values. It is kept to the end of the test, where its buff
    // is changed and the row put back again.
    PilotExcel row = *gm_->PilotExcels.get("5");
    row.buff = "def_10";
    row.bombspd = 20;
    row.bombpwr = 100;
    row.atk = 20;
    row.def = 0.02f;
    row.hp = 250;
    gm_->PilotExcels.insert_or_assign("5", row);
    pilot("5", 3, 1, 2);
    // Makes pilot 5 the rider of robot 21, which gives the picture "robot21" and the ride mark in
    // the list.
    own("21").pilot = 5;
    Screen& s = openScreen();
    engine::GameObject& root = s.gameObject();
    EXPECT_EQ(text(root, paths::kChild / paths::kDes / paths::kBuff / paths::kNum),
              "팀 로봇 방어력 10%");
    EXPECT_EQ(text(root, paths::kChild / paths::kDes / paths::kBombSpd / paths::kNum), "5초");
    EXPECT_EQ(text(root, paths::kChild / paths::kDes / paths::kBombPwr / paths::kNum), "120");
    EXPECT_EQ(text(root, paths::kChild / paths::kPilot / paths::kHave / paths::kHp / paths::kText),
              "2/2");
    EXPECT_EQ(text(root, paths::kChild / paths::kPilot / paths::kHave / paths::kOverText),
              "초월 : 1");
    // Defence grows with the full rate here; hp takes the transcendence factor.
    EXPECT_EQ(text(root, paths::kChild / paths::kUpgrade / paths::kDefenseRow / paths::kDes),
              "[F6FF00FF]2% ► 2.1%");
    // Transcendence 1 makes 250 × 1.2 = 300, and the next level adds 5 %: 315. The defence above
    // takes no such factor: 2 % × 1.05 = 2.1 %.
    EXPECT_EQ(text(root, paths::kChild / paths::kUpgrade / paths::kHpRow / paths::kDes),
              "[F6FF00FF]300 ► 315");
    EXPECT_EQ(text(root, paths::kChild / paths::kUpgrade / paths::kHpRow / paths::kLevel), "lv 0");
    EXPECT_EQ(sprite(root, paths::kChild / paths::kRobot / paths::kImage), "robot21");
    EXPECT_TRUE(
        s.pilotgrid->gameObject().find(paths::pilotEntry("5") / paths::kRide)->activeSelf());

    // A stat row at the cap shows Max and no button.
    gm_->pilotList.get("5")->atk = s.charUpgradeMax;
    s.refreshPilot();
    EXPECT_EQ(text(root, paths::kChild / paths::kUpgrade / paths::kAttackRow / paths::kLevel),
              "Max");
    EXPECT_FALSE(
        root.find(paths::kChild / paths::kUpgrade / paths::kAttackRow / paths::kUp)->activeSelf());

    // An unknown buff stat leaves the label as it was; a robot gone leaves the empty picture.
    row.buff = "spd_3";
    gm_->PilotExcels.insert_or_assign("5", row);
    // With robot 21 gone pilot 5 rides nothing, so the panel has no robot to picture.
    gm_->robotList.erase("21");
    s.refreshPilot();
    EXPECT_EQ(text(root, paths::kChild / paths::kDes / paths::kBuff / paths::kNum),
              "팀 로봇 방어력 10%");
    EXPECT_EQ(sprite(root, paths::kChild / paths::kRobot / paths::kImage), "empty");
}

TEST_F(PilotScreenTest, UpgradeAndTranscendencePayWithTheirRecordsInOneRequest) {
    // One copy in hand, which the transcendence further down uses up.
    pilot("5", 3, 0, 1);
    rubies(100);
    Screen& s = openScreen();
    engine::GameObject& root = s.gameObject();
    // Level 0 always succeeds; the bolt price and "pilotList" are stored together.
    const std::string price =
        text(root, paths::kChild / paths::kUpgrade / paths::kHpRow / paths::kUp / paths::kNum);
    // Exactly the price on the button, so a correct payment leaves 0. stoll throws if the label
    // does not start with a number.
    gm_->userData.bolt = std::stoll(price);
    tap(root, paths::kChild / paths::kUpgrade / paths::kHpRow / paths::kUp);
    // The request is on its way here; the results are read after settle().
    EXPECT_TRUE(s.busy());
    settle();
    EXPECT_EQ(gm_->userData.bolt, 0);
    EXPECT_EQ(gm_->pilotList.get("5")->hp, 1);
    // The comma belongs to the pattern: without it "hp":1 would also match levels such as 10 or
    // 12.
    EXPECT_NE(stored("tester", "pilotList").find(R"("hp":1,)"), std::string::npos);
    EXPECT_NE(stored("tester", "userData").find(R"("bolt":0,)"), std::string::npos);
    EXPECT_EQ(text(root, paths::kChild / paths::kUpgrade / paths::kHpRow / paths::kLevel), "lv 1");
    // Without bolts the material dialog, nothing paid.
    tap(root, paths::kChild / paths::kUpgrade / paths::kAttackRow / paths::kUp);
    // With no bolts left the tap opens a dialog and sends no upgrade; answering no must leave the
    // attack level at 0.
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(text(*dialogs()[0], "Child/text"), "재료가 충분하지 않습니다. 구입하시겠습니까?");
    tap(*dialogs()[0], "Child/noButton");
    EXPECT_EQ(gm_->pilotList.get("5")->atk, 0);

    // A grade-3 pilot's first transcendence: 27 rubies and one copy, always a success.
    tap(root, paths::kChild / paths::kOverBtn);
    engine::GameObject* popup = root.find("OverPopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(text(*popup, "Child/ruby/num"), "27");
    tap(*popup, "Child/yesButton");
    settle();
    // 100 rubies less the price of 27.
    EXPECT_EQ(balance("tester", "RB"), 73);
    EXPECT_EQ(gm_->pilotList.get("5")->over, 1);
    EXPECT_EQ(gm_->pilotList.get("5")->have, 0);
    // Looks for the start of the whole record, so the spent copy and the new step must be stored
    // together and in this order of fields.
    EXPECT_NE(stored("tester", "pilotList").find(R"("5":{"rank":3,"have":0,"over":1,)"),
              std::string::npos);
    EXPECT_EQ(text(*child("toast"), "Child/text"), "초월 1단계가 성공하였습니다.");
}

// Two confirmations are open at once for the same pilot, and just one of them may count. Pilot 6
// on robot 7 shows that the sale leaves other pairs alone.
TEST_F(PilotScreenTest, SaleFreesItsRobotAndNeverPaysTwiceOrSellsTheLastPilot) {
    pilot("5", 3);
    pilot("6", 3);
    own("21").pilot = 5;
    own("7").pilot = 6;
    team({"21"});
    Screen& s = openScreen();
    // Both pilots have the same grade and transcendence, so the one to be sold is selected by hand
    // and not left to the sorting.
    s.pilotClick(*s.pilotgrid->gameObject().find(paths::pilotEntry("5")));
    // Calls the handler twice in a row, so the second dialog is built while the first still waits
    // for its answer.
    s.saleBtnClick(s.gameObject());
    s.saleBtnClick(s.gameObject());
    auto open = dialogs();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(text(*open[0], "Child/text"),
              "파일럿을 해고하면 [ff0000]9[-]개의 루비를 받을수 있습니다.\n해고 하시겠습니까?");
    // The later dialog is confirmed first; the earlier one then acts on a pilot that no longer
    // exists.
    tap(*open[1], "Child/yesButton");
    settle();
    // The second dialog finds the pilot gone and the player down to one pilot.
    tap(*open[0], "Child/yesButton");
    settle();
    // 9 rubies for one pilot of grade 3; a second payment would make it 18.
    EXPECT_EQ(balance("tester", "RB"), 9);
    EXPECT_FALSE(gm_->pilotList.contains("5"));
    // The robot stays in the list and has its rider set back to 0, both in memory and in the
    // stored record below.
    EXPECT_EQ(gm_->robotList.get("21")->pilot, 0);
    EXPECT_EQ(gm_->robotList.get("7")->pilot, 6);
    EXPECT_NE(stored("tester", "robotList").find(R"("21":{"rank":4,"have":0,"over":0,"pilot":0,)"),
              std::string::npos);
    EXPECT_EQ(stored("tester", "pilotList").find(R"("5":)"), std::string::npos);
    // The selection moves on to the pilot that is left, as the old key no longer has a record.
    EXPECT_EQ(s.clickkey, "6");
    EXPECT_EQ(listed(*s.pilotgrid), (std::vector<std::string>{"pilot6"}));

    // The last pilot cannot be dismissed.
    tap(s.gameObject(), paths::kChild / paths::kSaleBtn);
    // The refusal is an alert, not a question, so no confirmation may be open and the balance
    // stays at 9.
    ASSERT_NE(child("AlertDialog"), nullptr);
    EXPECT_EQ(text(*child("AlertDialog"), "Child/text"), "파일럿이 한명으로 해고 할수 없습니다.");
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(balance("tester", "RB"), 9);
}

TEST_F(PilotScreenTest, RidingMovesThePilotAndFreesTheOtherOne) {
    // Grade 4 sorts ahead of grade 3, so pilot 5 is selected on opening and the ride button acts
    // for it.
    pilot("5", 4);
    pilot("3", 3);
    own("7").pilot = 5;
    own("21").pilot = 3;
    Screen& s = openScreen();
    ASSERT_EQ(s.clickkey, "5");
    tap(s.gameObject(), paths::kChild / paths::kRideBtn);
    ASSERT_TRUE(s.CharListPopup->activeSelf());
    engine::GameObject* grid = s.CharListPopup->find(roster_paths::kChoiceGrid);
    ASSERT_NE(grid, nullptr);
    // Its own robot is not offered; a robot carrying another pilot is, with the mark.
    EXPECT_EQ(grid->find(paths::heroEntry("7")), nullptr);
    ASSERT_NE(grid->find(paths::heroEntry("21")), nullptr);
    EXPECT_TRUE(grid->find(paths::heroEntry("21") / paths::kPilotMark)->activeSelf());
    // One tap changes two robots: 21 takes pilot 5 in place of 3, and 7, which pilot 5 leaves, is
    // set to 0. Otherwise one pilot would ride two robots.
    tap(*grid, paths::heroEntry("21"));
    EXPECT_FALSE(s.CharListPopup->activeSelf());
    EXPECT_EQ(gm_->robotList.get("7")->pilot, 0);
    EXPECT_EQ(gm_->robotList.get("21")->pilot, 5);
    // Pilot 3 has lost its robot, so its mark goes out without the screen being opened again.
    EXPECT_FALSE(
        s.pilotgrid->gameObject().find(paths::pilotEntry("3") / paths::kRide)->activeSelf());
    EXPECT_TRUE(
        s.pilotgrid->gameObject().find(paths::pilotEntry("5") / paths::kRide)->activeSelf());
    // The changed robots are entered in AllSaveData for saving, and the hub is told at least once.
    EXPECT_TRUE(gm_->AllSaveData.count("robotList"));
    EXPECT_GE(hub_->robots, 1);

    // With one robot, ridden by the selected pilot, the choice is empty.
    gm_->robotList.erase("7");
    tap(s.gameObject(), paths::kChild / paths::kRideBtn);
    EXPECT_TRUE(s.CharListPopup->activeSelf());
    // The same grid pointer as before: the node outlives closing and opening the choice, while its
    // entries are made anew.
    EXPECT_TRUE(grid->children().empty());
    EXPECT_EQ(text(*child("toast"), "Child/text"),
              "팀원으로 선택할 로봇이 없습니다. 로봇을 먼저 소환하세요.");
}

// The paths the controller and the cases take through the screen, one of its pilots and one
// robot of its choice, each as the builder makes it.
TEST_F(PilotScreenTest, EveryPathOfThePilotTableFindsItsNode) {
    pilot("5", 3);
    // One owned robot, so that the choice opened near the end has an entry to look into.
    own("21");
    Screen& s = openScreen();
    engine::GameObject& root = s.gameObject();
    // Nodes that must be there as soon as the screen is open. Those of the robot choice are among
    // them, though the ride button has not been tapped yet.
    const std::string screen[] = {
        paths::kChild / paths::kCloseBtn,
        paths::kChild / paths::kList / paths::kPilotGrid / paths::pilotEntry("5"),
        paths::kChild / paths::kPilot / paths::kTitle / paths::kName,
        paths::kChild / paths::kPilot / paths::kSkeleton,
        paths::kChild / paths::kPilot / paths::kHave / paths::kImage,
        paths::kChild / paths::kPilot / paths::kHave / paths::kHp / paths::kBg,
        paths::kChild / paths::kPilot / paths::kHave / paths::kHp / paths::kText,
        paths::kChild / paths::kPilot / paths::kHave / paths::kOverText,
        paths::kChild / paths::kRobot / paths::kImage,
        paths::kChild / paths::kRobot / paths::kEmpty,
        paths::kChild / paths::kRobot / paths::kCaption,
        paths::kChild / paths::kDes / paths::kBuff / paths::kNum,
        paths::kChild / paths::kDes / paths::kBombPwr / paths::kCaption,
        paths::kChild / paths::kDes / paths::kBombNum / paths::kNum,
        paths::kChild / paths::kDes / paths::kBombSpd / paths::kNum,
        paths::kChild / paths::kDes / paths::kShieldDuration / paths::kNum,
        paths::kChild / paths::kDes / paths::kShieldSpd / paths::kNum,
        paths::kChild / paths::kDes / paths::kBoosterDuration / paths::kNum,
        paths::kChild / paths::kDes / paths::kBoosterSpd / paths::kNum,
        paths::kChild / paths::kOverBtn,
        paths::kChild / paths::kSaleBtn,
        paths::kChild / paths::kRideBtn,
        paths::kChild / paths::kRobotSelect / paths::kChoiceGrid,
        paths::kChild / paths::kRobotSelect / paths::kChild / paths::kBg,
        paths::kChild / paths::kRobotSelect / paths::kChild / paths::kTitle,
        paths::kChild / paths::kRobotSelect / paths::kChild / paths::kCloseBtn,
    };
    // EXPECT and the printed path let one run name every missing node.
    for (const std::string& path : screen) EXPECT_NE(root.find(path), nullptr) << path;
    // The upgrade rows share one layout, so the same inner paths are tried under each row name.
    for (std::string_view row : paths::kUpgradeRows) {
        const std::string inRow[] = {paths::kBg,
                                     paths::kCaption,
                                     paths::kLevel,
                                     paths::kDes,
                                     paths::kRate,
                                     paths::kHp,
                                     paths::kUp / paths::kItem,
                                     paths::kUp / paths::kNum};
        for (const std::string& path : inRow)
            EXPECT_NE(root.find(paths::kChild / paths::kUpgrade / row / path), nullptr)
                << row << "/" << path;
    }
    engine::GameObject* entry =
        root.find(paths::kChild / paths::kList / paths::kPilotGrid / paths::pilotEntry("5"));
    ASSERT_NE(entry, nullptr);
    const std::string inEntry[] = {paths::kBg, paths::kImage, paths::kRide, paths::kSelect};
    for (const std::string& path : inEntry) EXPECT_NE(entry->find(path), nullptr) << path;

    // The robot entries are looked up after this tap, which opens the choice and fills its grid.
    tap(root, paths::kChild / paths::kRideBtn);
    // The controller's own reference and the path must lead to the same object, not to two of the
    // same name.
    EXPECT_EQ(s.CharListPopup.get(), root.find(paths::kChild / paths::kRobotSelect));
    engine::GameObject* grid = s.CharListPopup->find(paths::kChoiceGrid);
    ASSERT_NE(grid, nullptr);
    engine::GameObject* hero = grid->find(paths::heroEntry("21"));
    ASSERT_NE(hero, nullptr);
    // Checks that the nodes exist, not that they are active, so the pilot mark has to be there
    // whether or not the robot carries a pilot.
    const std::string inHero[] = {paths::kBg, paths::kImage, paths::kJob,
                                  paths::kPilotMark / paths::kText};
    for (const std::string& path : inHero) EXPECT_NE(hero->find(path), nullptr) << path;
}
