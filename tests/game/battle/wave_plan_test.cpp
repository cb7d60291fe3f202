// Stage plans read from the stage table and generated beyond stage 100, the stats and attacks
// an enemy gets at a stage, its template, the release period and the boss hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/battle/wave_plan.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/rules_tables.h"

namespace {

using wave_plan::StageRead;
using V = std::vector<std::int32_t>;

// Loads the text anew at each call, so a loop over many stages should fetch it once and reuse it.
std::string stageTable() {
    auto text = RulesTables::loadResource("XmlData/stage");
    return text ? *text : std::string();
}

// Stage 100 is still read from the table and 101 is the first to be generated. Generated plans
// draw from the engine's random state, so a caller that needs repeatable plans seeds it first.
DayInfo planOf(std::int64_t stage) {
    DayInfo plan;
    if (stage > wave_plan::kLastTableStage) {
        wave_plan::generatePlan(stage, plan);
    } else {
        // A fatal assertion cannot be used in a function that returns a value, so a failed read is
        // reported here and the plan is still returned.
        EXPECT_EQ(StageRead::Status::Ok,
                  wave_plan::readStagePlan(stageTable(), stage, plan).status);
    }
    return plan;
}

// One row per stage: the normal enemies' count and type range, small bosses and bosses.
struct PlanCase {
    std::int64_t stage;
    std::size_t normals;
    std::int32_t lowType, highType;  // every normal type within, both included
    V smallBosses;
    V bosses;
    V exactNormals;  // the table's order, when the plan is read (empty: generated)
};

TEST(WavePlanTest, PlansOfTableAndGeneratedStages) {
    engine::Random::initState(7);
    // The expected boss type rises by one every ten stages: 111 at stage 110, 125 at 250 and 160
    // at 600. The number of normal enemies rises from 12 at stage 101 to 13 at 110, but is 20 at
    // both 250 and 600, where it has reached its ceiling.
    const PlanCase cases[] = {
        {7, 8, 1, 3, {}, {}, {1, 1, 1, 2, 2, 2, 3, 3}},
        {100, 13, 13, 14, {}, {110}, {13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 14, 14}},
        {101, 12, 1, 19, {20}, {}, {}},
        {105, 12, 1, 19, {20}, {}, {}},
        {110, 13, 1, 20, {21}, {111}, {}},
        {250, 20, 1, 29, {30}, {125}, {}},
        {600, 20, 1, 29, {30}, {160}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        DayInfo plan = planOf(c.stage);
        EXPECT_EQ(c.normals, plan.dayEnemylist.size());
        // In the generated cases the small boss type lies one above highType, as 20 does above 19,
        // so these bounds also show that it never turns up among the normal enemies.
        for (auto t : plan.dayEnemylist) {
            EXPECT_GE(t, c.lowType);
            EXPECT_LE(t, c.highType);
        }
        EXPECT_EQ(c.smallBosses, plan.daySmallBosslist);
        EXPECT_EQ(c.bosses, plan.dayBosslist);
        if (!c.exactNormals.empty()) {
            EXPECT_EQ(c.exactNormals, plan.dayEnemylist);
        }
    }
}

TEST(WavePlanTest, GeneratedTypesCoverTheirRangeAndDifferFromDrawToDraw) {
    engine::Random::initState(11);
    std::set<std::int32_t> seen;
    DayInfo a, b;
    // Forty plans of 12 normal enemies make 480 draws for 19 types, enough for each type to turn
    // up if the odds are about even.
    for (int i = 0; i < 40; ++i) {
        wave_plan::generatePlan(101, a);
        seen.insert(a.dayEnemylist.begin(), a.dayEnemylist.end());
    }
    EXPECT_EQ(19u, seen.size());  // 1 to 19: the small boss type 20 is never drawn
    EXPECT_EQ(1, *seen.begin());
    EXPECT_EQ(19, *seen.rbegin());
    wave_plan::generatePlan(130, a);
    // The state is not seeded again between the two plans, so the second continues the random
    // sequence. The comparison includes order, so the same types in another order would also count
    // as different.
    wave_plan::generatePlan(130, b);
    EXPECT_NE(a.dayEnemylist, b.dayEnemylist);
    EXPECT_EQ(V{113}, a.dayBosslist);  // the lists were emptied before
    // This list shows the emptying best: each of the forty plans for stage 101 put a 20 in it, and
    // they would stand before the 23 if they were kept.
    EXPECT_EQ(V{23}, a.daySmallBosslist);
}

TEST(WavePlanTest, PlanTextsAndTableRows) {
    struct Case {
        const char* xml;
        std::int64_t stage;
        StageRead::Status status;
        // The stage of the row whose enemies could not be read. It is 0 when the read succeeds,
        // when no row matches and when the day itself is unreadable, as with "x".
        std::int32_t failedDay;
        V normals, small, bosses;
    };
    // An entry is type:count, with S or B in front for small bosses and bosses, so "S : 7 : 2"
    // gives two 7s. Spaces and empty entries between commas are skipped. A missing count, as in
    // "3", is a failure.
    const Case cases[] = {
        {R"(<s><t day="3" enemys=" 3:4 , S : 7 : 2 ,, B : 101 : 1 ,"/></s>)",
         3,
         StageRead::Status::Ok,
         0,
         {3, 3, 3, 3},
         {7, 7},
         {101}},
        // the first of two rows for one stage is the plan; rows of other stages are skipped
        {R"(<s><T day="1" enemys="1:1"/><t day="2" enemys="2:2"/><t day="2" enemys="9:1"/></s>)",
         2,
         StageRead::Status::Ok,
         0,
         {2, 2},
         {},
         {}},
        // markers are upper case only: "b" is taken as a type and fails
        {R"(<s><t day="4" enemys="1:2, b:101:1"/></s>)",
         4,
         StageRead::Status::Failed,
         4,
         {1, 1},
         {},
         {}},
        {R"(<s><t day="5" enemys="1:2"/></s>)", 6, StageRead::Status::NoRow, 0, {}, {}, {}},
        {R"(<s><t day="x" enemys="1:2"/></s>)", 6, StageRead::Status::Failed, 0, {}, {}, {}},
        {R"(<s><t day="1" enemys="1:2"/><t day="2" enemys="3"/></s>)",
         2,
         StageRead::Status::Failed,
         2,
         {},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        DayInfo plan;
        plan.dayEnemylist = {99};  // emptied first
        StageRead r = wave_plan::readStagePlan(c.xml, c.stage, plan);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ(c.failedDay, r.failedDay);
        // The lists are compared after a failure too: entries read before the bad one stay, so
        // "1:2, b:101:1" leaves two 1s. A caller must therefore check the status before it uses
        // the plan.
        EXPECT_EQ(c.normals, plan.dayEnemylist);
        EXPECT_EQ(c.small, plan.daySmallBosslist);
        EXPECT_EQ(c.bosses, plan.dayBosslist);
    }
    EXPECT_EQ("Error : stage.xml\n wave:12", wave_plan::stageAlertText(12));
}

TEST(WavePlanTest, EveryTableStageNamesOnlyTypesTheEnemyTableHas) {
    OrderedMap<std::int32_t, EnemyExcel> enemies;
    ASSERT_TRUE(RulesTables::readEnemies(
        "XmlData/enemy", "eneny.xml", enemies, [](const std::string&) {}, true));
    const std::string table = stageTable();
    for (std::int64_t s = 1; s <= 100; ++s) {
        DayInfo plan;
        ASSERT_EQ(StageRead::Status::Ok, wave_plan::readStagePlan(table, s, plan).status) << s;
        // The clear starts with the death of the last enemy, so a stage without enemies would have
        // nothing to start it.
        EXPECT_GT(wave_plan::planSize(plan), 0u) << s;
        for (const auto* list : {&plan.dayEnemylist, &plan.daySmallBosslist, &plan.dayBosslist})
            for (auto t : *list) {
                EXPECT_TRUE(enemies.contains(t)) << "stage " << s << " type " << t;
            }
    }
    // generated plans name 1..30 and bosses 111..160
    for (std::int32_t t = 1; t <= 30; ++t) EXPECT_TRUE(enemies.contains(t)) << t;
    // Type 111 is the boss of stage 110, the first generated stage with one, and 160 is the boss
    // type reached at stage 600.
    for (std::int32_t t = 111; t <= 160; ++t) EXPECT_TRUE(enemies.contains(t)) << t;
}

TEST(WavePlanTest, TemplateNumbers) {
    // With bossType 2, types above 120 wrap round onto 101 to 120: 145 mod 20 is 5, which gives
    // 105. Multiples of 20 give 120 and not 100, as 140 and 160 show. Type 120 itself and types
    // with another bossType stay as they are.
    const struct {
        std::int32_t type, bossType, expected;
    } cases[] = {
        {121, 2, 101}, {135, 2, 115}, {140, 2, 120}, {145, 2, 105}, {160, 2, 120},
        {120, 2, 120}, {111, 2, 111}, {125, 1, 125}, {25, 0, 25},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, wave_plan::templateNumber(c.type, c.bossType)) << c.type;
}

TEST(WavePlanTest, StatsGrowFromStageHundredAndAttacksParse) {
    EnemyExcel row;
    row.hp = 1000;
    row.atk = 100;
    row.def = 0.1f;
    row.pierce = 0.05f;
    row.aspd = 400;
    row.mspd = 20;
    // Attacks are separated by "&", each a letter followed by its range. The number after the
    // underscore divides the attack for the ranged power: 100 / 4 = 25 at stage 99.
    row.attack_type = "n150&r600_4";
    wave_plan::EnemyStats s;

    ASSERT_TRUE(wave_plan::joinStats(row, 99, s));
    EXPECT_EQ(1000.0f, s.MaxHealth);
    EXPECT_EQ(400.0f, s.aspd);  // not limited below stage 100
    EXPECT_EQ((std::vector<std::string>{"n", "r"}), s.attack_types);
    EXPECT_EQ((std::vector<float>{150, 600}), s.ranges);
    EXPECT_EQ(25.0f, s.range_power);

    ASSERT_TRUE(wave_plan::joinStats(row, 100, s));
    // Growth counts the stages past 100, so stage 100 itself has zero steps and keeps the row's
    // health and attack.
    EXPECT_EQ(1000.0f, s.MaxHealth);
    EXPECT_EQ(100.0f, s.atk);
    EXPECT_EQ(300.0f, s.aspd);  // limited to 10..300 from stage 100 on

    ASSERT_TRUE(wave_plan::joinStats(row, 150, s));
    const float grow = BrelkoUtils::PercentValue(2.0f, 50);
    EXPECT_EQ(1000.0f * grow, s.MaxHealth);
    EXPECT_EQ(100.0f * grow, s.atk);
    EXPECT_EQ(100.0f * grow / 4.0f, s.range_power);  // from the grown attack
    // The factor above comes from a shared helper, so this bound checks it independently. Fifty
    // plain steps of 2 percent would only reach 2000, so passing it needs compound growth.
    EXPECT_GT(s.MaxHealth, 2000.0f);
    EXPECT_EQ(0.1f, s.def);
    EXPECT_EQ(20.0f, s.mspd);

    // The lower end of the limit: 1 is raised to 10.
    row.aspd = 1;
    ASSERT_TRUE(wave_plan::joinStats(row, 120, s));
    EXPECT_EQ(10.0f, s.aspd);
}

TEST(WavePlanTest, RangedDivisorsThatAreNotAboveZeroCountAsOne) {
    EnemyExcel row;
    row.atk = 60;
    // A divisor that is zero, negative, absent or unreadable leaves the attack undivided, so 60
    // stays 60. Stage 5 adds no growth that could hide a difference.
    for (const char* text : {"r400_0", "r400_-2", "r400", "r400_x"}) {
        row.attack_type = text;
        wave_plan::EnemyStats s;
        ASSERT_TRUE(wave_plan::joinStats(row, 5, s)) << text;
        EXPECT_EQ(60.0f, s.range_power) << text;
        EXPECT_EQ(400.0f, s.ranges.at(0)) << text;
    }
    // An unreadable range has no such fallback: joinStats returns false, and its caller must not
    // use the stats.
    row.attack_type = "nfar";
    wave_plan::EnemyStats s;
    EXPECT_FALSE(wave_plan::joinStats(row, 5, s));
    EXPECT_EQ(10.0f, wave_plan::attackTimerAspd(0));
    EXPECT_EQ(10.0f, wave_plan::attackTimerAspd(-5));
    EXPECT_EQ(55.0f, wave_plan::attackTimerAspd(55));
}

TEST(WavePlanTest, ReleasePeriod) {
    // The period falls by 0.005 per stage from 1, so stage 50 gives 1 - 0.25 = 0.75. It stops at
    // 0.3, reached at stage 140; without that floor stage 600 would give a negative period. The
    // battle speed is not included, so callers divide by it.
    const struct {
        std::int64_t stage;
        float period;
    } cases[] = {{1, 0.995f}, {50, 0.75f}, {100, 0.5f}, {140, 0.3f}, {600, 0.3f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(c.period, wave_plan::releasePeriod(c.stage));
}

TEST(WavePlanTest, BossHold) {
    // The number left includes the bosses. A boss waits while more than two enemies are left and
    // at least one of them is not a boss: 4 left with 3 bosses waits, 3 left with 3 bosses does
    // not.
    const struct {
        std::int32_t left, bosses;
        bool waits;
    } cases[] = {
        {11, 1, true}, {3, 1, true},  {2, 1, false}, {1, 1, false},
        {3, 2, true},  {2, 2, false},  // two bosses: the first enters with only the two left
        {3, 3, false}, {4, 3, true},  {5, 5, false},  // only bosses left: no endless wait
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.waits, wave_plan::bossWaits(c.left, c.bosses)) << c.left << " " << c.bosses;
}

}  // namespace
