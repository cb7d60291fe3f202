#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/ui/sprite.h"
#include "game/roster/pilot_popup.h"
#include "game/roster/roster_paths.h"
#include "roster_fixture.h"

using Screen = PilotPopup;

class PilotScreenTest : public RosterTest {
  protected:
    PilotData& pilot(const std::string& key, int rank = 3, int over = 0, int have = 0) {
        PilotData p;
        p.rank = rank;
        p.over = over;
        p.have = have;
        gm_->pilotList.insert_or_assign(key, p);
        return *gm_->pilotList.get(key);
    }
    void rubies(int n) {
        ASSERT_TRUE(service().addVirtualCurrency(ticketOf("tester"), {"RB", n, {}}).ok());
        gm_->RB = balance("tester", "RB");
    }
    Screen& openScreen() { return open<Screen>(Screen::kTemplate, Screen::kName); }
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
    std::vector<engine::GameObject*> dialogs() {
        std::vector<engine::GameObject*> out;
        for (engine::GameObject* c : camera_->children())
            if (c->name() == "Dialog" && c->activeSelf()) out.push_back(c);
        return out;
    }
    void settle() { world().step(6); }
};

TEST_F(PilotScreenTest, ListsByGradeThenTranscendenceAndSelectsTheFirst) {
    pilot("5", 3);
    pilot("1", 5, 0);
    pilot("3", 5, 2);
    Screen& s = openScreen();
    EXPECT_EQ(listed(*s.pilotgrid), (std::vector<std::string>{"pilot3", "pilot1", "pilot5"}));
    std::vector<std::string> order;
    for (const auto& [k, v] : gm_->pilotList) order.push_back(k);
    EXPECT_EQ(order, (std::vector<std::string>{"3", "1", "5"}));
    EXPECT_EQ(s.clickkey, "3");
    EXPECT_EQ(s.charUpgradeMax, 40);
    EXPECT_TRUE(s.pilotgrid->gameObject().find("pilot3/select")->activeSelf());
    EXPECT_FALSE(s.pilotgrid->gameObject().find("pilot1/select")->activeSelf());

    s.pilotClick(*s.pilotgrid->gameObject().find("pilot5"));
    EXPECT_EQ(s.clickkey, "5");
    EXPECT_EQ(s.charUpgradeMax, 30);
    EXPECT_FALSE(s.pilotgrid->gameObject().find("pilot3/select")->activeSelf());
}

TEST_F(PilotScreenTest, WithoutPilotsTheScreenAlertsAndCloses) {
    openScreen();
    world().step();
    ASSERT_NE(child("AlertDialog"), nullptr);
    EXPECT_EQ(text(*child("AlertDialog"), "Child/text"), "파일럿이 없습니다.");
    EXPECT_EQ(child(Screen::kName), nullptr);
}

TEST_F(PilotScreenTest, PanelShowsBuffItemsCopiesRidingAndRows) {
    PilotExcel row = *gm_->PilotExcels.get("5");
    row.buff = "def_10";
    row.bombspd = 20;
    row.bombpwr = 100;
    row.atk = 20;
    row.def = 0.02f;
    row.hp = 250;
    gm_->PilotExcels.insert_or_assign("5", row);
    pilot("5", 3, 1, 2);
    own("21").pilot = 5;
    Screen& s = openScreen();
    engine::GameObject& root = s.gameObject();
    EXPECT_EQ(text(root, "Child/des/buff/num"), "팀 로봇 방어력 10%");
    EXPECT_EQ(text(root, "Child/des/bombspd/num"), "5초");
    EXPECT_EQ(text(root, "Child/des/bombpwr/num"), "120");
    EXPECT_EQ(text(root, "Child/pilot/have/hp/text"), "2/2");
    EXPECT_EQ(text(root, "Child/pilot/have/overtext"), "초월 : 1");
    // Defence grows with the full rate here; hp takes the transcendence factor.
    EXPECT_EQ(text(root, "Child/upgrade/2_defense/des"), "[F6FF00FF]2% ► 2.1%");
    EXPECT_EQ(text(root, "Child/upgrade/0_hp/des"), "[F6FF00FF]300 ► 315");
    EXPECT_EQ(text(root, "Child/upgrade/0_hp/level"), "lv 0");
    EXPECT_EQ(sprite(root, "Child/robot/image"), "robot21");
    EXPECT_TRUE(s.pilotgrid->gameObject().find("pilot5/r")->activeSelf());

    // A stat row at the cap shows Max and no button.
    gm_->pilotList.get("5")->atk = s.charUpgradeMax;
    s.refreshPilot();
    EXPECT_EQ(text(root, "Child/upgrade/1_attack/level"), "Max");
    EXPECT_FALSE(root.find("Child/upgrade/1_attack/up")->activeSelf());

    // An unknown buff stat leaves the label as it was; a robot gone leaves the empty picture.
    row.buff = "spd_3";
    gm_->PilotExcels.insert_or_assign("5", row);
    gm_->robotList.erase("21");
    s.refreshPilot();
    EXPECT_EQ(text(root, "Child/des/buff/num"), "팀 로봇 방어력 10%");
    EXPECT_EQ(sprite(root, "Child/robot/image"), "empty");
}

TEST_F(PilotScreenTest, UpgradeAndTranscendencePayWithTheirRecordsInOneRequest) {
    pilot("5", 3, 0, 1);
    rubies(100);
    Screen& s = openScreen();
    engine::GameObject& root = s.gameObject();
    // Level 0 always succeeds; the bolt price and "pilotList" are stored together.
    const std::string price = text(root, "Child/upgrade/0_hp/up/num");
    gm_->userData.bolt = std::stoll(price);
    tap(root, "Child/upgrade/0_hp/up");
    EXPECT_TRUE(s.busy());
    settle();
    EXPECT_EQ(gm_->userData.bolt, 0);
    EXPECT_EQ(gm_->pilotList.get("5")->hp, 1);
    EXPECT_NE(stored("tester", "pilotList").find(R"("hp":1,)"), std::string::npos);
    EXPECT_NE(stored("tester", "userData").find(R"("bolt":0,)"), std::string::npos);
    EXPECT_EQ(text(root, "Child/upgrade/0_hp/level"), "lv 1");
    // Without bolts the material dialog, nothing paid.
    tap(root, "Child/upgrade/1_attack/up");
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(text(*dialogs()[0], "Child/text"), "재료가 충분하지 않습니다. 구입하시겠습니까?");
    tap(*dialogs()[0], "Child/noButton");
    EXPECT_EQ(gm_->pilotList.get("5")->atk, 0);

    // A grade-3 pilot's first transcendence: 27 rubies and one copy, always a success.
    tap(root, "Child/overBtn");
    engine::GameObject* popup = root.find("OverPopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(text(*popup, "Child/ruby/num"), "27");
    tap(*popup, "Child/yesButton");
    settle();
    EXPECT_EQ(balance("tester", "RB"), 73);
    EXPECT_EQ(gm_->pilotList.get("5")->over, 1);
    EXPECT_EQ(gm_->pilotList.get("5")->have, 0);
    EXPECT_NE(stored("tester", "pilotList").find(R"("5":{"rank":3,"have":0,"over":1,)"),
              std::string::npos);
    EXPECT_EQ(text(*child("toast"), "Child/text"), "초월 1단계가 성공하였습니다.");
}

TEST_F(PilotScreenTest, SaleFreesItsRobotAndNeverPaysTwiceOrSellsTheLastPilot) {
    pilot("5", 3);
    pilot("6", 3);
    own("21").pilot = 5;
    own("7").pilot = 6;
    team({"21"});
    Screen& s = openScreen();
    s.pilotClick(*s.pilotgrid->gameObject().find("pilot5"));
    s.saleBtnClick(s.gameObject());
    s.saleBtnClick(s.gameObject());
    auto open = dialogs();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(text(*open[0], "Child/text"),
              "파일럿을 해고하면 [ff0000]9[-]개의 루비를 받을수 있습니다.\n해고 하시겠습니까?");
    tap(*open[1], "Child/yesButton");
    settle();
    // The second dialog finds the pilot gone and the player down to one pilot.
    tap(*open[0], "Child/yesButton");
    settle();
    EXPECT_EQ(balance("tester", "RB"), 9);
    EXPECT_FALSE(gm_->pilotList.contains("5"));
    EXPECT_EQ(gm_->robotList.get("21")->pilot, 0);
    EXPECT_EQ(gm_->robotList.get("7")->pilot, 6);
    EXPECT_NE(stored("tester", "robotList").find(R"("21":{"rank":4,"have":0,"over":0,"pilot":0,)"),
              std::string::npos);
    EXPECT_EQ(stored("tester", "pilotList").find(R"("5":)"), std::string::npos);
    EXPECT_EQ(s.clickkey, "6");
    EXPECT_EQ(listed(*s.pilotgrid), (std::vector<std::string>{"pilot6"}));

    // The last pilot cannot be dismissed.
    tap(s.gameObject(), "Child/saleBtn");
    ASSERT_NE(child("AlertDialog"), nullptr);
    EXPECT_EQ(text(*child("AlertDialog"), "Child/text"), "파일럿이 한명으로 해고 할수 없습니다.");
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(balance("tester", "RB"), 9);
}

TEST_F(PilotScreenTest, RidingMovesThePilotAndFreesTheOtherOne) {
    pilot("5", 4);
    pilot("3", 3);
    own("7").pilot = 5;
    own("21").pilot = 3;
    Screen& s = openScreen();
    ASSERT_EQ(s.clickkey, "5");
    tap(s.gameObject(), "Child/rideBtn");
    ASSERT_TRUE(s.CharListPopup->activeSelf());
    engine::GameObject* grid = s.CharListPopup->find(roster_paths::kChoiceGrid);
    ASSERT_NE(grid, nullptr);
    // Its own robot is not offered; a robot carrying another pilot is, with the mark.
    EXPECT_EQ(grid->find("hero7"), nullptr);
    ASSERT_NE(grid->find("hero21"), nullptr);
    EXPECT_TRUE(grid->find("hero21/p")->activeSelf());
    tap(*grid, "hero21");
    EXPECT_FALSE(s.CharListPopup->activeSelf());
    EXPECT_EQ(gm_->robotList.get("7")->pilot, 0);
    EXPECT_EQ(gm_->robotList.get("21")->pilot, 5);
    EXPECT_FALSE(s.pilotgrid->gameObject().find("pilot3/r")->activeSelf());
    EXPECT_TRUE(s.pilotgrid->gameObject().find("pilot5/r")->activeSelf());
    EXPECT_TRUE(gm_->AllSaveData.count("robotList"));
    EXPECT_GE(hub_->robots, 1);

    // With one robot, ridden by the selected pilot, the choice is empty.
    gm_->robotList.erase("7");
    tap(s.gameObject(), "Child/rideBtn");
    EXPECT_TRUE(s.CharListPopup->activeSelf());
    EXPECT_TRUE(grid->children().empty());
    EXPECT_EQ(text(*child("toast"), "Child/text"),
              "팀원으로 선택할 로봇이 없습니다. 로봇을 먼저 소환하세요.");
}
