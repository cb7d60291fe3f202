// The plan of a defense wave, an attacker's stats at a wave, the release period and the boss
// hold.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/rules_tables.h"
#include "game/defense/defense_waves.h"

namespace {

using V = std::vector<std::int32_t>;

// Runs the wave rules on fixed rows of expected values and compares what they fill in. A wave
// number goes in, a plan of enemy types comes out, and those types are then looked up as table
// rows and as boss templates. A hand-made enemy row is scaled by the wave to give an attacker's
// stats. The tests share no state, but the plan test seeds the random generator before it draws
// types.
struct PlanCase {
    std::int64_t wave;
    std::size_t normals;
    std::int32_t highType;  // normals are of types 1 to this, both included
    std::int32_t smallBoss;
    V bosses;
    std::int32_t bossPicture;  // the template the boss is drawn with (0: no boss)
};

// The rows fit 20 + wave / 2 normals up to 100 and a highest type of 1 + wave / 15 up to 29, in
// whole numbers: wave 15 gives 27 normals of types 1 to 2. The three small bosses are one type
// above the highest normal.
TEST(DefenseWavesTest, PlansGrowWithTheWaveAndEveryTenthBringsABoss) {
    engine::Random::initState(11);
    const PlanCase cases[] = {
        {1, 20, 1, 2, {}, 0},           {10, 25, 1, 2, {101}, 101},
        {15, 27, 2, 3, {}, 0},          {30, 35, 3, 4, {103}, 103},
        {100, 70, 7, 8, {107}, 107},    {160, 100, 11, 12, {111}, 111},
        {420, 100, 29, 30, {129}, 109}, {890, 100, 29, 30, {160}, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("wave " + std::to_string(c.wave));
        DayInfo plan;
        // A leftover entry checks that the plan is refilled, not appended to: a kept 99 would
        // break both the count and the type range.
        plan.dayEnemylist = {99};
        defense_waves::readDayInfo(c.wave, plan);
        EXPECT_EQ(plan.dayEnemylist.size(), c.normals);
        std::set<std::int32_t> types(plan.dayEnemylist.begin(), plan.dayEnemylist.end());
        EXPECT_GE(*types.begin(), 1);
        EXPECT_LE(*types.rbegin(), c.highType);
        // With one type, or with few draws, a single distinct type can be right, so variety is
        // asked for only in the larger plans.
        if (c.highType > 1 && c.normals >= 30) {
            EXPECT_GT(types.size(), 1u) << "types are drawn";
        }
        EXPECT_EQ(plan.daySmallBosslist, V(3, c.smallBoss));
        EXPECT_EQ(plan.dayBosslist, c.bosses);
        // Boss types past 120 reuse pictures in steps of 20: 129 is drawn as 109 and 160 as 120.
        if (!c.bosses.empty()) {
            EXPECT_EQ(wave_plan::templateNumber(c.bosses[0], wave_plan::kBoss), c.bossPicture);
        }
        EXPECT_EQ(wave_plan::planSize(plan), c.normals + 3 + c.bosses.size());
    }
}

TEST(DefenseWavesTest, EveryTypeAPlanCanNameHasAnEnemyRowAndATemplateNumber) {
    OrderedMap<std::int32_t, EnemyExcel> rows;
    ASSERT_TRUE(RulesTables::readEnemies("XmlData/enemy", "eneny.xml", rows, {}, true));
    // Normals reach type 29 and the small boss is one higher, hence 30.
    for (std::int32_t t = 1; t <= 30; ++t) EXPECT_TRUE(rows.contains(t)) << t;
    for (std::int32_t t = 101; t <= 160; ++t) {
        EXPECT_TRUE(rows.contains(t)) << t;
        const std::int32_t picture = wave_plan::templateNumber(t, wave_plan::kBoss);
        EXPECT_GE(picture, 101);
        EXPECT_LE(picture, 120);
    }
}

TEST(DefenseWavesTest, AttackersGrowFromWaveOneHundredAndWalkHalfAgainAsFast) {
    EnemyExcel row;
    row.hp = 1000;
    row.atk = 40;
    row.def = 0.1f;
    row.pierce = 0.05f;
    row.aspd = 60;
    row.mspd = 20;
    // Two attacks joined by &, a letter and then its reach; the _2 shows up in neither the types
    // nor the ranges expected below.
    row.attack_type = "n160&r550_2";
    struct Case {
        std::int64_t wave;
        float grow, aspdGrow;
    } const cases[] = {
        {1, 1, 1},
        {99, 1, 1},
        {100, 1, 1},
        {110, BrelkoUtils::PercentValue(2.0f, 10), BrelkoUtils::PercentValue(0.2f, 10)},
    };
    EXPECT_NEAR(BrelkoUtils::PercentValue(2.0f, 10), 1.2188f, 1e-4f);
    EXPECT_NEAR(BrelkoUtils::PercentValue(0.2f, 10), 1.0202f, 1e-4f);
    for (const auto& c : cases) {
        SCOPED_TRACE("wave " + std::to_string(c.wave));
        wave_plan::EnemyStats s;
        ASSERT_TRUE(defense_waves::joinStats(row, c.wave, s));
        EXPECT_FLOAT_EQ(s.MaxHealth, 1000 * c.grow);
        EXPECT_FLOAT_EQ(s.atk, 40 * c.grow);
        // Ranged power is half of the attack after growth, not of the row's 40.
        EXPECT_FLOAT_EQ(s.range_power, 40 * c.grow / 2);
        EXPECT_FLOAT_EQ(s.aspd, 60 * c.aspdGrow);
        // 20 * 1.5, the same at any wave tried here.
        EXPECT_FLOAT_EQ(s.mspd, 30);
        EXPECT_FLOAT_EQ(s.def, 0.1f);
        EXPECT_FLOAT_EQ(s.pierce, 0.05f);
        EXPECT_EQ(s.attack_types, (std::vector<std::string>{"n", "r"}));
        EXPECT_EQ(s.ranges, (std::vector<float>{160, 550}));
    }
    row.attack_type = "nfar";
    wave_plan::EnemyStats s;
    EXPECT_FALSE(defense_waves::joinStats(row, 1, s)) << "a reach that is not a number";
}

TEST(DefenseWavesTest, ReleasesSpeedUpWithTheWaveAndTheBossWaitsForFourLeft) {
    // The values fit 0.2 - 0.001 * wave with a floor of 0.05, which wave 150 just reaches.
    EXPECT_FLOAT_EQ(defense_waves::releasePeriod(1), 0.199f);
    EXPECT_FLOAT_EQ(defense_waves::releasePeriod(100), 0.1f);
    EXPECT_FLOAT_EQ(defense_waves::releasePeriod(150), 0.05f);
    EXPECT_FLOAT_EQ(defense_waves::releasePeriod(900), 0.05f);
    // Five left means the boss and four others, so it holds; at four, only three others remain and
    // it goes.
    EXPECT_TRUE(defense_waves::bossWaits(5));
    EXPECT_FALSE(defense_waves::bossWaits(4)) << "the boss counts itself";
    EXPECT_FALSE(defense_waves::bossWaits(1));
}

}  // namespace
