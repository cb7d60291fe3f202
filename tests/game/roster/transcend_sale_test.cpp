#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "game/roster/roster_rules.h"
#include "roster_fixture.h"

using Screen = RobotUpgradePopup;

namespace {

// Seeds the shared generator so that its next value is above (or at most) `edge`.
void nextRollAbove(float edge, bool above) {
    for (int seed = 1; seed < 10000; ++seed) {
        engine::Random::initState(seed);
        engine::Rng probe = engine::Random::generator();
        const float v = probe.value();
        if (above ? v > edge : v <= edge) {
            engine::Random::initState(seed);
            return;
        }
    }
    FAIL() << "no seed found";
}

}  // namespace

class TranscendSaleTest : public RosterTest {
  protected:
    void SetUp() override {
        RosterTest::SetUp();
        if (HasFatalFailure()) return;
    }
    // Rubies on the account and in the manager's balance.
    void rubies(int n) {
        ASSERT_TRUE(service().addVirtualCurrency(ticketOf("tester"), {"RB", n, {}}).ok());
        gm_->RB = balance("tester", "RB");
    }
    Screen& openScreen() { return open<Screen>(Screen::kTemplate, Screen::kName); }
    engine::GameObject* overPopup(Screen& s) {
        for (engine::GameObject* c : s.gameObject().children())
            if (c->name() == "OverPopup" && c->activeSelf()) return c;
        return nullptr;
    }
    std::vector<engine::GameObject*> overPopups(Screen& s) {
        std::vector<engine::GameObject*> out;
        for (engine::GameObject* c : s.gameObject().children())
            if (c->name() == "OverPopup" && c->activeSelf()) out.push_back(c);
        return out;
    }
    std::vector<engine::GameObject*> dialogs() {
        std::vector<engine::GameObject*> out;
        for (engine::GameObject* c : camera_->children())
            if (c->name() == "Dialog" && c->activeSelf()) out.push_back(c);
        return out;
    }
    void settle() { world().step(6); }
};

TEST(RosterRules, PricesChancesCopiesAndRefunds) {
    struct Over {
        int rank, over, price, copies;
        float chance;
    };
    const Over overs[] = {{4, 0, 48, 1, 1.0f},       {5, 2, 125, 3, 0.809964f},
                          {6, 5, 288, 3, 0.590326f}, {4, 1, 64, 2, 0.89999f},
                          {4, 3, 96, 3, 0.728927f},  {3, 10, 117, 3, 0.348291f}};
    for (const Over& o : overs) {
        EXPECT_EQ(roster_rules::overPrice(o.rank, o.over), o.price) << o.rank << "/" << o.over;
        EXPECT_EQ(roster_rules::neededCopies(o.over), o.copies) << o.over;
        EXPECT_NEAR(roster_rules::overChance(o.over), o.chance, 2e-6f) << o.over;
    }
    struct Sale {
        int rank, have, over, refund;
    };
    const Sale sales[] = {{4, 0, 0, 16},
                          {5, 2, 1, 150},
                          {6, 3, 2, 720},
                          {3, 0, 0, 9},
                          // a damaged record with negative copies refunds as none
                          {4, -3, 0, 16},
                          // far past int32: held at its maximum
                          {6, 2000000000, 40000, 2147483647}};
    for (const Sale& s : sales)
        EXPECT_EQ(roster_rules::saleRefund(s.rank, s.have, s.over), s.refund)
            << s.rank << "/" << s.have << "/" << s.over;
}

TEST_F(TranscendSaleTest, TheFirstTranscendencePaysOneCopyAndRubiesTogetherAndAlwaysSucceeds) {
    own("11", 4).have = 1;
    team({"11"});
    rubies(100);
    Screen& s = openScreen();
    tap(s.gameObject(), "Child/overBtn");
    engine::GameObject* popup = overPopup(s);
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(text(*popup, "Child/text").find("100%"), std::string::npos);
    EXPECT_EQ(text(*popup, "Child/ruby/num"), "48");
    tap(*popup, "Child/yesButton");
    EXPECT_TRUE(s.busy());
    // Nothing changes here before the request is stored.
    EXPECT_EQ(gm_->robotList.get("11")->over, 0);
    settle();
    EXPECT_FALSE(s.busy());
    EXPECT_EQ(balance("tester", "RB"), 52);
    EXPECT_EQ(gm_->RB, 52);
    EXPECT_EQ(gm_->robotList.get("11")->over, 1);
    EXPECT_EQ(gm_->robotList.get("11")->have, 0);
    EXPECT_NE(stored("tester", "robotList").find(R"("11":{"rank":4,"have":0,"over":1,)"),
              std::string::npos);
    ASSERT_NE(child("toast"), nullptr);
    EXPECT_EQ(text(*child("toast"), "Child/text"), "초월 1단계가 성공하였습니다.");
    EXPECT_EQ(text(s.gameObject(), "Child/robot/have/overtext"), "초월 : 1");
    // The level cap on the open screen keeps its old value until the robot is selected again.
    EXPECT_EQ(s.charUpgradeMax, 30);
}

TEST_F(TranscendSaleTest, TooFewCopiesOrRubiesSpendNothing) {
    own("11", 4, 1).have = 1;  // needs 2
    team({"11"});
    rubies(500);
    Screen& s = openScreen();
    tap(s.gameObject(), "Child/overBtn");
    EXPECT_EQ(overPopup(s), nullptr);
    ASSERT_NE(child("toast"), nullptr);
    EXPECT_NE(text(*child("toast"), "Child/text").find("조각이 2개 이상이어야"), std::string::npos);

    // Enough copies but too few rubies at yes (the balance dropped after the popup opened).
    gm_->robotList.get("11")->have = 2;
    tap(s.gameObject(), "Child/overBtn");
    ASSERT_NE(overPopup(s), nullptr);
    gm_->RB = 10;
    tap(*overPopup(s), "Child/yesButton");
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(text(*dialogs()[0], "Child/text"), "루비가 충분하지 않습니다. 구입하시겠습니까?");
    settle();
    EXPECT_EQ(gm_->robotList.get("11")->have, 2);
    EXPECT_EQ(balance("tester", "RB"), 500);

    // The local balance says enough, the account does not: the backend refuses the whole
    // request and the shortage dialog shows; copies and records stay.
    tap(*dialogs()[0], "Child/noButton");
    ASSERT_TRUE(service().subtractVirtualCurrency(ticketOf("tester"), {"RB", 490, {}}).ok());
    gm_->RB = 500;
    world().step();
    tap(s.gameObject(), "Child/overBtn");
    tap(*overPopup(s), "Child/yesButton");
    settle();
    EXPECT_FALSE(s.busy());
    EXPECT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(gm_->robotList.get("11")->have, 2);
    EXPECT_EQ(gm_->robotList.get("11")->over, 1);
    EXPECT_EQ(balance("tester", "RB"), 10);
    EXPECT_EQ(stored("tester", "robotList").find(R"("have":0)"), std::string::npos);
}

TEST_F(TranscendSaleTest, TwoOpenConfirmationsNeverSpendCopiesTwiceOrBelowZero) {
    rubies(1000);
    // Case 1: the first yes succeeds; the second confirmation showed the old step and does
    // nothing. Case 2: the first yes fails and leaves too few copies for the second.
    struct Case {
        int over, have;
        bool firstSucceeds;
        int overAfter, haveAfter, paid;
    };
    const Case cases[] = {{0, 1, true, 1, 0, 48}, {1, 3, false, 1, 1, 64}};
    for (const Case& c : cases) {
        gm_->robotList.clear();
        own("11", 4, c.over).have = c.have;
        team({"11"});
        Screen& s = openScreen();
        s.CharOverClick();
        s.CharOverClick();
        auto popups = overPopups(s);
        ASSERT_EQ(popups.size(), 2u);
        const int before = balance("tester", "RB");
        nextRollAbove(roster_rules::overChance(c.over), !c.firstSucceeds);
        // The one on top first, then the one it covered.
        tap(*popups[1], "Child/yesButton");
        settle();
        if (!c.firstSucceeds) {
            // A failure toast names the step that was tried.
            EXPECT_EQ(text(*child("toast"), "Child/text"), "초월 2단계가 실패하였습니다.");
        }
        tap(*popups[0], "Child/yesButton");
        settle();
        EXPECT_EQ(gm_->robotList.get("11")->over, c.overAfter) << c.over;
        EXPECT_EQ(gm_->robotList.get("11")->have, c.haveAfter) << c.over;
        EXPECT_EQ(before - balance("tester", "RB"), c.paid) << c.over;
        engine::destroy(s.gameObject());
        world().step();
    }
}

TEST_F(TranscendSaleTest, SaleCreditsRubiesAndRemovesTheRobotInOneRequest) {
    own("11", 4);
    own("30", 6, 2).have = 3;
    own("7", 4).pilot = 5;
    gm_->pilotList.insert_or_assign("5", PilotData{3, 0, 0, 0, 0, 0});
    team({"11"});
    Screen& s = openScreen();

    // A robot-team member cannot be sold.
    s.robotSelect("11");
    tap(s.gameObject(), "Child/saleBtn");
    ASSERT_NE(child("AlertDialog"), nullptr);
    EXPECT_EQ(text(*child("AlertDialog"), "Child/text"),
              "팀에 편성되어 있어 판매할수 없습니다.\n팀 해제를 하세요.");
    EXPECT_TRUE(dialogs().empty());
    tap(*child("AlertDialog"), "Child/yesButton");

    s.robotSelect("30");
    tap(s.gameObject(), "Child/saleBtn");
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(text(*dialogs()[0], "Child/text"),
              "로봇을 판매하면 [ff0000]720[-]개의 루비를 받을수 있습니다.\n판매하시겠습니까?");
    tap(*dialogs()[0], "Child/yesButton");
    settle();
    EXPECT_EQ(balance("tester", "RB"), 720);
    EXPECT_EQ(gm_->RB, 720);
    EXPECT_FALSE(gm_->robotList.contains("30"));
    EXPECT_EQ(stored("tester", "robotList").find(R"("30":)"), std::string::npos);
    EXPECT_NE(stored("tester", "robotList").find(R"("7":)"), std::string::npos);
    // The rebuilt list selects the leader.
    EXPECT_EQ(s.clickkey, "11");
    EXPECT_EQ(s.robotgrid->gameObject().find("robot_30"), nullptr);

    // Selling a robot with a pilot frees the pilot; its record stays.
    s.robotSelect("7");
    tap(s.gameObject(), "Child/saleBtn");
    tap(*dialogs()[0], "Child/yesButton");
    settle();
    EXPECT_TRUE(gm_->pilotList.contains("5"));
    for (const auto& [k, r] : gm_->robotList) EXPECT_NE(r.pilot, 5) << k;
    // Only the team remains.
    EXPECT_EQ(s.robotgrid->gameObject().children().size(), 1u);
}

TEST_F(TranscendSaleTest, ASecondOpenSaleDialogNeverPaysAgainNorSellsTheLeader) {
    own("11", 4);
    own("7", 4);
    team({"11"});
    Screen& s = openScreen();
    s.robotSelect("7");
    s.saleBtnClick(s.gameObject());
    s.saleBtnClick(s.gameObject());
    auto open = dialogs();
    ASSERT_EQ(open.size(), 2u);
    tap(*open[1], "Child/yesButton");
    // A yes while the first sale is on its way does nothing either.
    tap(*open[0], "Child/yesButton");
    settle();
    EXPECT_EQ(balance("tester", "RB"), 16);
    EXPECT_FALSE(gm_->robotList.contains("7"));
    EXPECT_TRUE(gm_->robotList.contains("11"));

    // After the rebuild the selection is the leader; another dialog left open for robot 7
    // finds it gone.
    own("7", 4);
    s.robotSelect("7");
    s.saleBtnClick(s.gameObject());
    s.saleBtnClick(s.gameObject());
    open = dialogs();
    ASSERT_EQ(open.size(), 2u);
    tap(*open[1], "Child/yesButton");
    settle();
    ASSERT_EQ(s.clickkey, "11");
    tap(*open[0], "Child/yesButton");
    settle();
    EXPECT_EQ(balance("tester", "RB"), 32);
    EXPECT_TRUE(gm_->robotList.contains("11"));
    EXPECT_NE(stored("tester", "robotList").find(R"("11":)"), std::string::npos);
}

TEST_F(TranscendSaleTest, APaidAnswerAfterTheScreenClosedStillUpdatesTheRecords) {
    own("11", 4).have = 1;
    team({"11"});
    rubies(100);
    Screen& s = openScreen();
    s.CharOverClick();
    tap(*overPopup(s), "Child/yesButton");
    engine::destroy(s.gameObject());
    settle();
    EXPECT_EQ(child(Screen::kName), nullptr);
    // What was paid for is in memory too, so a later save of the robots keeps it.
    EXPECT_EQ(gm_->robotList.get("11")->over, 1);
    EXPECT_EQ(gm_->robotList.get("11")->have, 0);
    EXPECT_EQ(balance("tester", "RB"), 52);
}

TEST_F(TranscendSaleTest, AScreenOpenedAnewWaitsForThePaymentOfTheOneBefore) {
    own("11", 4);
    own("7", 4);
    team({"11"});
    Screen& s = openScreen();
    s.robotSelect("7");
    s.saleBtnClick(s.gameObject());
    gm_->client().holdAnswers(true);
    tap(*dialogs()[0], "Child/yesButton");
    engine::destroy(s.gameObject());
    world().step(4);
    // The new screen still holds robot 7 until the sale is stored: its own sale waits.
    Screen& t = openScreen();
    ASSERT_TRUE(gm_->robotList.contains("7"));
    EXPECT_TRUE(t.busy());
    t.robotSelect("7");
    t.saleBtnClick(t.gameObject());
    EXPECT_TRUE(dialogs().empty());
    gm_->client().holdAnswers(false);
    gm_->client().releaseHeld();
    for (int i = 0; i < 4; ++i) {
        world().step(2);
        gm_->client().releaseHeld();
    }
    settle();
    EXPECT_FALSE(t.busy());
    EXPECT_FALSE(gm_->robotList.contains("7"));
    EXPECT_EQ(balance("tester", "RB"), 16);
}
