// The robot's damage rule, dodge, shield, damage numbers, healing and the pilot's team bonus.
#include <gtest/gtest.h>

#include "tests/game/battle/unit_fixture.h"

using namespace battle_test;

namespace {

// Returns the first active label in child order and passes over inactive ones. With several
// numbers showing at once it sees only one of them, so a test should cause a single number before
// asking.
std::string shownText(Battle& b) {
    for (engine::GameObject* c : b.field->damage->children())
        if (c->activeSelf()) return c->getComponent<engine::UILabel>()->text();
    return "<none>";
}

// The health lost and the text shown are separate columns because only the text is rounded: a hit
// of 12.2 takes 12.2 but reads 13.
struct HitCase {
    const char* name;
    float damage, pierce, def, avoid;
    bool shield;
    double lost;
    const char* text;
};

class Hit : public ::testing::TestWithParam<HitCase> {};

TEST_P(Hit, TakesTheDamageRuleAndShowsIt) {
    const HitCase& c = GetParam();
    Battle b;
    Player& r = b.addRobot("1", 0, true, [](RobotExcel& row, RobotData&) { row.hp = 10000; });
    // A hit during the run-in is dropped, so the robot must have arrived first. Defence and dodge
    // are written after set-up to replace the values it gave them.
    b.runIn();
    r.def = c.def;
    r.avoid = c.avoid;
    if (c.shield) r.shieldT->setActive(true);
    const double before = r.curHealth;
    r.OnAttacked(c.damage, c.pierce, false);
    EXPECT_NEAR(before - r.curHealth, c.lost, 1e-3);
    EXPECT_EQ(shownText(b), c.text);
}

// The loss is damage * (1 + pierce - def), never below zero: 100 * (1 + 0.1 - 0.3) = 80, and the
// shield lets 30 percent of that through, 24. Defence 1.5 would give -50, which must not heal. A
// certain dodge still shows the 100 it avoided.
INSTANTIATE_TEST_SUITE_P(
    Cases, Hit,
    ::testing::Values(
        HitCase{"PierceAgainstDefence", 100, 0.1f, 0.3f, 0, false, 80, "80"},
        HitCase{"ShieldTakesThirtyPercent", 100, 0.1f, 0.3f, 0, true, 24, "보호막 24"},
        HitCase{"CappedDefenceLetsFivePercentThrough", 100, 0, 0.95f, 0, false, 5, "5"},
        HitCase{"DefenceBeyondPierceByMoreThanOneDoesNothing", 100, 0, 1.5f, 0, false, 0, "0"},
        HitCase{"FractionsRoundUp", 12.2f, 0, 0, 0, false, 12.2, "13"},
        HitCase{"BelowOneShowsOneDecimal", 0.44f, 0, 0, 0, false, 0.44, "0.4"},
        HitCase{"ADodgeShowsTheDamageAndChangesNothing", 100, 0, 0, 1.0f, false, 0, "회피 100"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RobotDamage, HitsDuringTheRunInWhileDraggedOrInASkillAreLost) {
    Battle b;
    Player& r = b.addRobot("1", 0, true);
    const double full = r.curHealth;
    r.OnAttacked(100, 0, false);
    EXPECT_EQ(r.curHealth, full) << "running in";
    b.runIn();
    r.drag = true;
    r.OnAttacked(100, 0, false);
    EXPECT_EQ(r.curHealth, full) << "dragged";
    // Each blocking state is lifted before the next is set, so every check tests one cause. The
    // last hit, with all of them lifted, proves that the robot can be hurt at all.
    r.drag = false;
    r.SetAnimation("skill", false);
    r.OnAttacked(100, 0, false);
    EXPECT_EQ(r.curHealth, full) << "in a skill";
    r.SetAnimation("idle", true);
    b.field->dark = true;
    r.OnAttacked(100, 0, false);
    EXPECT_EQ(r.curHealth, full) << "under the dark cover";
    b.field->dark = false;
    r.OnAttacked(100, 0, false);
    EXPECT_LT(r.curHealth, full);
}

TEST(RobotDamage, AHitFromIdleFlinchesButNotWhileRunning) {
    Battle b;
    Player& r = b.addRobot("1", 0, true);
    b.runIn();
    r.SetAnimation("idle", true);
    r.OnAttacked(10, 0, false);
    EXPECT_EQ(r.currentAnimation(), "attacked");
    r.SetAnimation("run", true);
    r.OnAttacked(10, 0, false);
    EXPECT_EQ(r.currentAnimation(), "run");
}

TEST(RobotDamage, ARepairFillsToTheMaximumAndShowsTheWholeAmount) {
    Battle b;
    Player& r = b.addRobot("1", 0, true);
    // Starting at 900 of 1000 leaves room for only 100. The repair of 30 percent is worth 300, and
    // the text shows that full amount although health stops at the maximum.
    r.setHp(r.MaxHealth * 0.9f);
    r.onHeal(30);
    EXPECT_FLOAT_EQ(static_cast<float>(r.curHealth), r.MaxHealth);
    EXPECT_EQ(shownText(b), "HEAL 300");
}

TEST(RobotDamage, TheLastRobotsDeathDimsTheFieldOnlyOnce) {
    Battle b;
    Player& a = b.addRobot("1", 0, true);
    Player& c = b.addRobot("2", 1);
    b.runIn();
    a.OnAttacked(1e6f, 0, false);
    // The other robot still stands, so the first death must leave the field undimmed.
    EXPECT_TRUE(b.field->darkAt.empty());
    EXPECT_TRUE(b.field->booster->Disabled) << "the leader's death disables the items";
    c.OnAttacked(1e6f, 0, false);
    EXPECT_EQ(b.field->darkAt.size(), 1u);
}

TEST(PilotBonus, AnHpBonusRaisesAndRefillsEveryRobot) {
    Battle b;
    b.field->pilotRows.insert_or_assign("4", pilotRow("4", "hp_10"));
    b.field->robotRows.insert_or_assign("1", robotRow("1", 0));
    b.field->robotRows.insert_or_assign("2", robotRow("2", 1));
    // This test fills the rows and the team itself, and does so before the robots are set up,
    // because a robot's row comes from its position in this list.
    b.field->user.teamlist = {"1", "2"};
    b.field->user.t2 = 1;
    PilotMap pilots;
    pilots.insert_or_assign("4", PilotData{});
    RobotData withPilot;
    withPilot.pilot = 4;
    Player& lead = b.setUp("1", withPilot, true, pilots);
    Player& other = b.setUp("2", RobotData{}, false);
    // Health is lowered to 10 so that the refill is visible. The bonus arrives during the steps
    // that follow; it multiplies the finished maximum, 1100 * 1.1 = 1210 for the leader and 1000 *
    // 1.1 = 1100 for the other.
    other.setHp(10);
    b.world.stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(lead.MaxHealth, (1000 + 100) * 1.1f);
    EXPECT_FLOAT_EQ(other.MaxHealth, 1100);
    EXPECT_FLOAT_EQ(static_cast<float>(other.curHealth), 1100);
    EXPECT_EQ(lead.gameObject().find("meArrow"), nullptr) << "a leader with a pilot has no marker";
    EXPECT_NE(lead.pilotSkeleton.get(), nullptr);
}

TEST(PilotBonus, ALeaderWithoutAPilotWearsTheMarkerAndItsItemsAreDisabled) {
    Battle b;
    Player& lead = b.addRobot("1", 0, true);
    EXPECT_NE(lead.gameObject().find("meArrow"), nullptr);
    EXPECT_TRUE(b.field->booster->Disabled);
    EXPECT_TRUE(b.field->shield->Disabled);
    EXPECT_TRUE(b.field->bomb->Disabled);
}

TEST(Placement, ARobotMissingFromTheTeamListStandsOnRowMinusOne) {
    Battle b;
    b.field->robotRows.insert_or_assign("9", robotRow("9", 0));
    Player& r = b.setUp("9", RobotData{}, false);
    // Rows are 25 apart with row 0 at -20, so index -1 lands at -20 - 25 = -45, one row below the
    // leader's.
    EXPECT_EQ(r.teamIdx, -1);
    EXPECT_FLOAT_EQ(r.StartPos.y, -45);
}

}  // namespace
