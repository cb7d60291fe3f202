/*
 * Plays the roster screens as a user would, by tapping objects and calling button handlers, and
 * then checks the records in memory, the stored data, the avatar and what the hub was asked to do.
 * Tests build robots with own() and a team with team() before opening a screen, because the list
 * and the selection are made from those records. Upgrades go through the backend, so the world has
 * to be stepped before their result can be read. Screens close over later steps too, which is why
 * a test steps once more before expecting child() to find nothing.
 */
#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/ui/sprite.h"
#include "game/core/data/record_json.h"
#include "game/equipment/equipment_popup.h"
#include "game/roster/robot_select_popup.h"
#include "game/roster/roster_paths.h"
#include "roster_fixture.h"

using Screen = RobotUpgradePopup;

namespace {

// Child names in the grid's own order, so a comparison checks the sorting as well as the content.
std::vector<std::string> listed(Screen& s) {
    std::vector<std::string> out;
    for (engine::GameObject* c : s.robotgrid->gameObject().children()) out.push_back(c->name());
    return out;
}

// Walks the map in its iteration order, which is the order the records are kept in and not the
// order of the keys.
std::vector<std::string> keys(const RobotMap& m) {
    std::vector<std::string> out;
    for (const auto& [k, v] : m) out.push_back(k);
    return out;
}

}  // namespace

class RobotScreenTest : public RosterTest {
  protected:
    // A null focus leaves setFocus uncalled, while a pointer to an empty optional calls it with no
    // key. The two cases are different for the screen.
    Screen& openScreen(TeamPopup* formation = nullptr,
                       const std::optional<std::string>* focus = nullptr) {
        return open<Screen>(Screen::kTemplate, Screen::kName, formation, focus);
    }
};

// Robot 3 has the lowest grade but leads the list as the team member. Then come the grade 5
// robots, 12 with transcendence 1 before 11 and 13 with 0, and last robot 1, whose transcendence 2
// does not outweigh its grade 4.
TEST_F(RobotScreenTest, ListsTheTeamFirstThenGradeAndTranscendence) {
    own("3", 3);
    own("11", 5, 0);
    own("1", 4, 2);
    own("12", 5, 1);
    own("13", 5, 0);
    team({"3"});
    Screen& s = openScreen();
    EXPECT_EQ(listed(s),
              (std::vector<std::string>{"robot_3", "robot_12", "robot_11", "robot_13", "robot_1"}));
    // The records keep the new order (equal robots in their earlier order).
    EXPECT_EQ(keys(gm_->robotList), (std::vector<std::string>{"12", "11", "13", "1", "3"}));
    // With no focus given, the team's leader is selected.
    EXPECT_EQ(s.clickkey, "3");
    EXPECT_TRUE(s.robotgrid->gameObject().find("robot_3/select")->activeSelf());
    EXPECT_TRUE(s.robotgrid->gameObject().find("robot_3/t")->activeSelf());
    // The "t" mark belongs to team members, so robot 12 has it hidden.
    EXPECT_FALSE(s.robotgrid->gameObject().find("robot_12/t")->activeSelf());
}

TEST_F(RobotScreenTest, FocusAndSelectionGuardUnownedKeysAndAnEmptyTeam) {
    own("11", 5, 2);
    own("12", 4);
    team({"11", "12"});
    const std::optional<std::string> none;
    Screen& s = openScreen(nullptr, &none);
    EXPECT_EQ(s.clickkey, "11");  // every robot is in the team: the leader stays
    // The level cap grows with transcendence: 40 at transcendence 2 here, against 30 for a robot
    // at 0.
    EXPECT_EQ(s.charUpgradeMax, 40);
    s.robotSelect("25");  // not owned: nothing happens, nothing is added
    EXPECT_EQ(s.clickkey, "11");
    EXPECT_FALSE(gm_->robotList.contains("25"));

    // With no team there is no leader to select, so the remaining robot 12 has to be chosen
    // instead of an empty key.
    team({});
    gm_->robotList.erase("11");
    Screen& again = openScreen();
    EXPECT_EQ(again.clickkey, "12");
}

TEST_F(RobotScreenTest, UpgradePaysFirstThenRollsAndSavesWhatChanged) {
    own("11");  // table row 11: hp cost "b:.." , defence cost "g:.."
    team({"11"});
    Screen& s = openScreen();
    engine::GameObject& rows = s.upgradegrid->gameObject();
    // The price is read from the label, so the test does not depend on the table's numbers.
    const std::string hpPrice = text(rows, "0_hp/up/num");

    // Without bolts: the material dialog and nothing taken.
    gm_->userData.bolt = 0;
    tap(rows, "0_hp/up");
    ASSERT_NE(child("Dialog"), nullptr);
    EXPECT_EQ(text(*child("Dialog"), "Child/text"), "재료가 충분하지 않습니다. 구입하시겠습니까?");
    EXPECT_EQ(gm_->robotList.get("11")->hp, 0);
    // Accepting leads to the shop and closes this screen, so the test opens a new one below
    // instead of using s and rows again.
    tap(*child("Dialog"), "Child/yesButton");
    EXPECT_EQ(hub_->shopTab, 3);
    world().step();
    EXPECT_EQ(child(Screen::kName), nullptr);

    // A balance equal to the price passes and leaves 0; level 0 always succeeds. The payment
    // and the records it bought are stored in one request before anything changes here.
    Screen& t = openScreen();
    engine::GameObject& rows2 = t.upgradegrid->gameObject();
    gm_->userData.bolt = std::stoll(hpPrice);
    tap(rows2, "0_hp/up");
    // tap() has already stepped the world once, and the request is still on its way.
    EXPECT_TRUE(t.busy());
    tap(rows2, "0_hp/up");  // ignored while the first is on its way
    world().step(5);
    EXPECT_FALSE(t.busy());
    EXPECT_EQ(gm_->userData.bolt, 0);
    // One level for two taps, and a balance of exactly 0, show that the second tap neither paid
    // nor counted.
    EXPECT_EQ(gm_->robotList.get("11")->hp, 1);
    // The comma after the number pins the whole value: "hp":1, does not match a level such as 12.
    EXPECT_NE(stored("tester", "robotList").find(R"("hp":1,)"), std::string::npos);
    EXPECT_NE(stored("tester", "userData").find(R"("bolt":0,)"), std::string::npos);
    EXPECT_EQ(text(rows2, "0_hp/level"), "lv 1");

    // A failed roll keeps the payment and the level, and stores only "userData".
    gm_->robotList.get("11")->def = 29;
    // The level was written straight into the record, so the screen has to read the robot again
    // before the next tap.
    t.refreshRobot();
    gm_->userData.gold = 1'000'000;
    const std::string robotsBefore = stored("tester", "robotList");
    int failures = 0;
    for (int i = 0; i < 40 && failures == 0; ++i) {
        const auto before = gm_->userData.gold;
        tap(rows2, "2_defense/up");
        world().step(5);
        // Holds whether the roll succeeds or fails, because the price is taken before the roll.
        EXPECT_LT(gm_->userData.gold, before);
        if (gm_->robotList.get("11")->def == 29) {
            ++failures;
            EXPECT_EQ(stored("tester", "robotList"), robotsBefore);
            EXPECT_NE(stored("tester", "userData")
                          .find("\"gold\":" + std::to_string(gm_->userData.gold) + ","),
                      std::string::npos);
        } else {
            // A success moved the level on, so it is put back to 29 and the next try rolls at the
            // same level.
            gm_->robotList.get("11")->def = 29;
            t.refreshRobot();
        }
    }
    EXPECT_EQ(failures, 1);
}

TEST_F(RobotScreenTest, UnknownCostLetterIsNeverFreeAndBigPricesReadWhole) {
    own("11");
    team({"11"});
    // A copy of the table row is changed and put back under the same key, so the other columns
    // keep their values.
    RobotExcel row = *gm_->RobotExcels.get("11");
    row.hpcost = "x:100";
    row.atkcost = "g:100000000";
    gm_->RobotExcels.insert_or_assign("11", row);
    gm_->robotList.get("11")->atk = 30;
    // Level 30 is the cap at transcendence 0; one transcendence keeps the attack upgrade open.
    gm_->robotList.get("11")->over = 1;
    Screen& s = openScreen();
    engine::GameObject& rows = s.upgradegrid->gameObject();
    // A cost with an unknown letter hides the button, so there is nothing to tap and no upgrade at
    // price 0.
    EXPECT_FALSE(rows.find("0_hp/up")->activeSelf());
    // PV(16, 30) × 10^8 is far beyond int32: the whole price is asked.
    const std::string price = text(rows, "1_attack/up/num");
    ASSERT_GT(std::stoll(price), 2147483647LL);
    // More than an int32 can hold, so a price cut down to 32 bits would be paid here. The real
    // price is higher still, and the purchase dialog opens with the gold untouched.
    gm_->userData.gold = 3'000'000'000LL;
    tap(rows, "1_attack/up");
    EXPECT_EQ(gm_->userData.gold, 3'000'000'000LL);
    EXPECT_NE(child("Dialog"), nullptr);
}

TEST_F(RobotScreenTest, HubModeTeamChangesPostTheLeaderOnlyWhenOneLeaves) {
    for (const char* k : {"21", "7", "3", "9", "5"}) own(k);
    team({"21", "7", "3"});
    Screen& s = openScreen();
    // The handler acts on the selected robot, which is the leader 21 right after opening. Being a
    // member, it is taken out, and 7 moves up to leader.
    s.teamBtnClick(s.gameObject());  // the leader 21 leaves
    EXPECT_EQ(gm_->userData.teamlist, (std::vector<std::string>{"7", "3"}));
    EXPECT_EQ(avatar(), "7");
    EXPECT_GE(hub_->robots, 1);

    team({"7", "3", "21", "9"});
    s.robotSelect("5");
    // Counted before the click, so that only requests caused by adding robot 5 would show as a
    // difference.
    const int sent = sentCount(*gm_, "updateAvatarUrl");
    s.teamBtnClick(s.gameObject());
    EXPECT_EQ(gm_->userData.teamlist.back(), "5");
    // Robot 5 joins at the end and 7 stays leader, so no new avatar has to be posted.
    EXPECT_EQ(sentCount(*gm_, "updateAvatarUrl"), sent);
    EXPECT_EQ(text(s.gameObject(), roster_paths::kTeamBtnPath / roster_paths::kText), "팀 해제");

    // Owned only after the screen was opened: robotSelect goes by the records, so the robot can be
    // selected all the same.
    own("1");
    s.robotSelect("1");
    s.teamBtnClick(s.gameObject());  // a sixth member
    ASSERT_NE(child("AlertDialog"), nullptr);
    EXPECT_EQ(text(*child("AlertDialog"), "Child/text"), "팀원 5명이 이미 편성되어있습니다.");
    EXPECT_EQ(gm_->userData.teamlist.size(), 5u);

    // The last member cannot leave, which keeps the team from becoming empty through this button.
    team({"7"});
    s.robotSelect("7");
    s.teamBtnClick(s.gameObject());
    EXPECT_EQ(text(*child("AlertDialog"), "Child/text"),
              "한명만 팀에 편성되어 해제 할수 없습니다.");
    EXPECT_EQ(gm_->userData.teamlist, (std::vector<std::string>{"7"}));
}

TEST_F(RobotScreenTest, FormationModeReplacesTheTappedSlotAndCloses) {
    for (const char* k : {"21", "7", "3", "9"}) own(k);
    struct Case {
        int slot;
        std::vector<std::string> team;
        std::string avatar;
    };
    // Slots count from 1. Slot 2 of 21, 7, 3 holds 7, so the team becomes 21, 9, 3 and the avatar
    // stays 21. Slot 1 holds the leader, so 9 takes its place and becomes the avatar.
    const Case cases[] = {{2, {"21", "9", "3"}, "21"}, {1, {"9", "7", "3"}, "9"}};
    for (const Case& c : cases) {
        team({"21", "7", "3"});
        auto& formation = open<TeamPopup>(TeamPopup::kTemplate, TeamPopup::kName);
        tap(formation.gameObject(), roster_paths::teamPlacePath(c.slot));
        engine::GameObject* obj = child(Screen::kName);
        ASSERT_NE(obj, nullptr);
        world().step();
        Screen& s = *obj->getComponent<Screen>();
        s.robotSelect("9");
        s.teamBtnClick(s.gameObject());
        EXPECT_EQ(gm_->userData.teamlist, c.team) << c.slot;
        EXPECT_EQ(avatar(), c.avatar);
        world().step();
        EXPECT_EQ(child(Screen::kName), nullptr);
        // The formation screen stays open when the robot screen closes, so each case removes its
        // own before the next one opens another.
        engine::destroy(formation.gameObject());
        world().step();
    }
}

// Robot 21 is selected and carries pilot 3, so 3 is left out of the choice. Pilot 5 is offered
// with the "r" mark because it rides robot 7, and pilot 6 is free. Choosing 5 moves it: 21 gets it
// and 7 is left with 0.
TEST_F(RobotScreenTest, APilotRidesOneRobotAndTheChoiceSkipsTheOwnPilot) {
    own("21").pilot = 3;
    own("7").pilot = 5;
    team({"21", "7"});
    for (const char* p : {"3", "5", "6"}) gm_->pilotList.insert_or_assign(p, PilotData{3});
    Screen& s = openScreen();
    s.changePilot(s.gameObject());
    ASSERT_TRUE(s.pilotselectPopup->activeSelf());
    auto& grid = s.pilotSelectgrid->gameObject();
    EXPECT_EQ(grid.find("pilot_3"), nullptr);
    ASSERT_NE(grid.find("pilot_5"), nullptr);
    EXPECT_TRUE(grid.find("pilot_5/r")->activeSelf());
    EXPECT_FALSE(grid.find("pilot_6/r")->activeSelf());
    tap(grid, "pilot_5");
    EXPECT_EQ(gm_->robotList.get("21")->pilot, 5);
    EXPECT_EQ(gm_->robotList.get("7")->pilot, 0);
    EXPECT_FALSE(s.pilotselectPopup->activeSelf());
    // The list entry of the robot that lost its pilot is updated as well, without opening the
    // screen again.
    EXPECT_FALSE(s.robotgrid->gameObject().find("robot_7/p")->activeSelf());
    EXPECT_TRUE(gm_->AllSaveData.count("robotList"));
}

TEST_F(RobotScreenTest, FormationShowsTheTeamAndDropsKeysWithoutRobots) {
    own("21");
    own("7");
    team({"21", "40", "7"});
    auto& f = open<TeamPopup>(TeamPopup::kTemplate, TeamPopup::kName);
    // Opening the screen rewrites the team list itself, so key 40, which has no robot, is gone
    // from the player's data and not just from view.
    EXPECT_EQ(gm_->userData.teamlist, (std::vector<std::string>{"21", "7"}));
    // The rank shown is the fixed 3 that RecordingHub::statRank returns.
    EXPECT_NE(text(f.gameObject(), "Child/totalstat").find("(3위)"), std::string::npos);
    EXPECT_TRUE(f.gameObject().find("Child/charlist/char2/skeleton")->activeSelf());
    // Two members fill the first two places; the third shows its text instead of a robot.
    EXPECT_FALSE(f.gameObject().find("Child/charlist/char3/skeleton")->activeSelf());
    EXPECT_TRUE(f.gameObject().find("Child/charlist/char3/text")->activeSelf());
    tap(f.gameObject(), "Child/removeBtn");
    EXPECT_EQ(gm_->userData.teamlist, (std::vector<std::string>{"21"}));
    // The stat is posted again after the removal, so the stored value matches the team of one that
    // is left.
    EXPECT_EQ(statValue(), RobotUpgradePopup::getTeamStat());
}

TEST_F(RobotScreenTest, FirstPickCreatesTheRecordsTheTeamAndTheAvatar) {
    auto& pick = open<RobotSelectPopup>(RobotSelectPopup::kTemplate, RobotSelectPopup::kName);
    auto& robots = pick.robotgrid->gameObject();
    auto& pilots = pick.pilotgrid->gameObject();
    ASSERT_GT(robots.childCount(), 0u);
    ASSERT_GT(pilots.childCount(), 0u);
    for (engine::GameObject* e : robots.children()) {
        // Entry names in this popup have five characters before the key, one fewer than the
        // "robot_" names in the upgrade screen's list.
        const RobotExcel* row = gm_->RobotExcels.get(e->name().substr(5));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->rank, 4);
        EXPECT_LE(row->job, 1);
    }
    // A pilot alone is not enough: the robot is asked for first.
    tap(pilots, pilots.child(0)->name());
    tap(pick.gameObject(), "Child/OkBtn");
    EXPECT_EQ(text(*child("toast"), "Child/text"), "로봇을 선택하여 주세요");
    EXPECT_TRUE(gm_->robotList.empty());

    const std::string robotName = robots.child(1)->name();
    tap(robots, robots.child(0)->name());
    // A second tap moves the choice: the first robot loses its mark, and the second is the one
    // that gets created.
    tap(robots, robotName);
    EXPECT_FALSE(robots.child(0)->find("select")->activeSelf());
    EXPECT_TRUE(robots.child(1)->find("select")->activeSelf());
    const std::string robotKey = robotName.substr(5);
    // Copied before OK is tapped, since that closes the popup.
    const std::string pilotKey = *pick.pilotkey;
    tap(pick.gameObject(), "Child/OkBtn");
    EXPECT_EQ(gm_->userData.teamlist, (std::vector<std::string>{robotKey}));
    const RobotData* r = gm_->robotList.get(robotKey);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rank, 4);
    EXPECT_EQ(std::to_string(r->pilot), pilotKey);
    EXPECT_EQ(r->hp + r->atk + r->def + r->have + r->over, 0);
    ASSERT_NE(gm_->pilotList.get(pilotKey), nullptr);
    EXPECT_EQ(gm_->pilotList.get(pilotKey)->rank, 3);
    EXPECT_EQ(avatar(), robotKey);
    // Compares the whole stored text with what the writer makes of the records in memory, so a
    // field missing on either side shows up.
    EXPECT_EQ(stored("tester", "robotList"), RecordJson::writeMap(gm_->robotList));
    EXPECT_GT(statValue(), 0);
    EXPECT_EQ(hub_->robots, 1);
    EXPECT_EQ(hub_->tutorials, 1);
    world().step();
    EXPECT_EQ(child(RobotSelectPopup::kName), nullptr);
}

TEST_F(RobotScreenTest, ClosingAfterATopGradeResultAsksForAReviewOnce) {
    own("11");
    team({"11"});
    struct Case {
        bool feelSoGood;
        int rating;
        int reviews;
    };
    // The review is asked for only when the good result and a "rating" of 0 come together; either
    // one alone gives none.
    const Case cases[] = {{true, 0, 1}, {false, 0, 0}, {true, 1, 0}};
    for (const Case& c : cases) {
        engine::Prefs::setInt("rating", c.rating);
        // The hub lives through the whole loop, so its count starts again for each case.
        hub_->reviews = 0;
        Screen& s = openScreen();
        s.FeelSoGood = c.feelSoGood;
        tap(s.gameObject(), "Child/CloseBtn");
        EXPECT_EQ(hub_->reviews, c.reviews) << c.feelSoGood << " " << c.rating;
        world().step(20);
        EXPECT_EQ(child(Screen::kName), nullptr);
    }
}

TEST_F(RobotScreenTest, PartSlotsOpenThePartsScreenOnTheirKind) {
    EquipmentData engine;
    engine.f = "engine_3_1";
    engine.s = 20;
    gm_->invenList.insert_or_assign("QQ", engine);
    own("11").wkey = "QQ";
    gm_->robotList.get("11")->hkey = "ZZ";  // sold: no longer in the inventory
    team({"11"});
    Screen& s = openScreen();
    tap(s.gameObject(), "Child/wears/cpu");
    ASSERT_TRUE(s.equipmentPopup);
    EquipmentPopup& parts = *s.equipmentPopup;
    EXPECT_EQ(parts.selected, 3);
    // The key "ZZ" has no inventory record, so the slot counts as empty and no detail is shown.
    EXPECT_FALSE(parts.detail->activeSelf());
    EXPECT_FALSE(s.Wears[2]->gameObject().parent()->find("fg")->activeSelf());
    // The parts screen now covers the slots: the slot's handler, as the engine slot would call it.
    s.moduleClick(*s.gameObject().find("Child/wears/engine"));
    // The open parts screen is used again and switched to the other kind, so the reference taken
    // above stays good.
    EXPECT_EQ(&parts, s.equipmentPopup.get());
    EXPECT_EQ(parts.selected, 1);
    EXPECT_EQ(parts.selectkey, "QQ");
    EXPECT_TRUE(parts.detail->activeSelf());
    // The part is already worn by robot 11, so the button offers to take it off.
    EXPECT_EQ(text(*parts.detail, "Child/InstallBtn/text"), "해제");
    EXPECT_EQ(equipmentOwner(parts.robotUpgradePopup)->ownerRobotKey(), "11");
}
