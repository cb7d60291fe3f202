// The tower's effective stats from its table row and upgrade levels, the damage of a hit, the
// text of its damage number and the packaged tower table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/data/brelko_utils.h"
#include "game/defense/tower_rules.h"

namespace {

// Checks the tower's arithmetic without a scene or a game. A fixed row and a set of levels go
// through the stat rules, while damage and its text are tried on plain numbers. The last test
// reads the packaged table and checks that its numbers suit those rules, including the defence at
// the top level. No state is shared, and the row is built anew for every call.
TowerExcel row() {
    TowerExcel r;
    r.name = "1";
    r.hp = 6000;
    r.atk = 50;
    r.aspd = 100;
    r.def = 0.1f;
    return r;
}

struct StatCase {
    TowerData levels;  // hp, atk, aspd, def
    float hp, atk, aspd, def;
};

// A case raises one or two levels and leaves the others at 0, so a level applied to the wrong stat
// shows up. Speed at level 30 is 100 * 1.8082, about 180.8.
TEST(TowerRulesTest, EachStatGrowsWithItsOwnLevel) {
    const float f1 = BrelkoUtils::PercentValue(2.0f, 1);
    const float f10 = BrelkoUtils::PercentValue(2.0f, 10);
    const float f30 = BrelkoUtils::PercentValue(2.0f, 30);
    EXPECT_NEAR(f10, 1.2188f, 1e-4f);
    EXPECT_NEAR(f30, 1.8082f, 1e-4f);
    const StatCase cases[] = {
        {{0, 0, 0, 0}, 6000, 50, 100, 0.1f},
        {{10, 0, 0, 0}, 6000 * f10, 50, 100, 0.1f},
        {{0, 1, 30, 0}, 6000, 50 * f1, 100 * f30, 0.1f},
        {{0, 0, 0, 30}, 6000, 50, 100, 0.1f * f30},
    };
    for (const auto& c : cases) {
        const TowerStats s = tower_rules::stats(row(), c.levels);
        EXPECT_FLOAT_EQ(s.MaxHealth, c.hp);
        EXPECT_FLOAT_EQ(s.atk, c.atk);
        EXPECT_FLOAT_EQ(s.aspd, c.aspd);
        EXPECT_FLOAT_EQ(s.def, c.def);
        // The maximum health can also be asked for alone and has to agree with the full stats.
        EXPECT_FLOAT_EQ(tower_rules::maxHealth(row(), c.levels), c.hp);
    }
    EXPECT_EQ(TowerUpgradeRates::charUpRate, 2.0f);
    EXPECT_EQ(TowerUpgradeRates::MaxLevel, 30);
}

// The formula is damage * (1 + pierce - def): 100 * (1 + 0.5 - 0.1) is 140, and 100 * (1 + 0 -
// 1.5) would be -50, so it stops at 0.
TEST(TowerRulesTest, AHitIsTheAttackTimesOneAndPierceLessDefenceNeverBelowZero) {
    struct Case {
        float damage, pierce, def, expected;
    } const cases[] = {
        {100, 0.3f, 0.3f, 100},  // pierce equal to the defence: the attack itself
        {100, 0, 0.95f, 5},      // the highest defence lets 5 % through
        {100, 0.5f, 0.1f, 140},  // more pierce than defence: more than the attack
        {100, 0, 1.5f, 0},       // below 0: nothing
        {0, 0.5f, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(tower_rules::damage(c.damage, c.pierce, c.def), c.expected, 1e-3f)
            << c.damage << " " << c.pierce << " " << c.def;
}

// From 1 up the text is a whole number, so 99.2 reads 100 and 1.0 stays 1. Below 1 a tenth is
// kept, as a small hit would otherwise read as a full point.
TEST(TowerRulesTest, DamageNumbersRoundUpAndShowOneDecimalBelowOne) {
    EXPECT_EQ(tower_rules::damageText(99.2), "100");
    EXPECT_EQ(tower_rules::damageText(1.0), "1");
    EXPECT_EQ(tower_rules::damageText(0.25), "0.3");
    EXPECT_EQ(tower_rules::damageText(0.5), "0.5");
    EXPECT_EQ(tower_rules::damageText(0.0), std::nullopt) << "a 0 leaves the label's text";
}

TEST(TowerRulesTest, ThePackagedTableHoldsTheTowerOfEveryPlayerWithSaneNumbers) {
    OrderedMap<std::string, TowerExcel> towers;
    // An entry the table does not have, to show that reading clears the map first.
    towers.insert_or_assign("stale", TowerExcel{});
    std::vector<std::string> alerts;
    ASSERT_TRUE(tower_rules::readTable(towers, [&](const std::string& a) { alerts.push_back(a); }));
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(towers.contains("stale")) << "every start reads the table afresh";
    ASSERT_TRUE(towers.contains("1"));
    const TowerExcel& t = towers.at("1");
    EXPECT_GT(t.hp, 0);
    EXPECT_GT(t.atk, 0);
    EXPECT_GT(t.aspd, 0);
    EXPECT_GE(t.def, 0);
    // Defence grows by about 1.81 times up to level 30, so the table's value has to stay under
    // roughly 0.525.
    EXPECT_LT(t.def * BrelkoUtils::PercentValue(2.0f, TowerUpgradeRates::MaxLevel), 0.95f)
        << "the defence stays below the cap at the top level";
    for (const std::string& cost : {t.hpcost, t.atkcost, t.aspdcost, t.defcost}) {
        // The length is asserted first, because the checks below index the text and cut it after
        // the colon.
        ASSERT_GE(cost.size(), 3u) << cost;
        EXPECT_TRUE(cost[0] == 'r' || cost[0] == 'b') << cost;
        EXPECT_EQ(cost[1], ':') << cost;
        // Only the leading whole number is read here, so an amount with a fraction passes if its
        // whole part is above 0.
        EXPECT_GT(std::stoi(cost.substr(2)), 0) << cost;
    }
}

}  // namespace
