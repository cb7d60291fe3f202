// The enemy's artefact debuffs, flinch chances, drops and bolt amounts.

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "game/battle/enemy_rules.h"

namespace {

using namespace enemy_rules;

// Checks the enemy rules as plain functions: artefact debuffs on a set of stats, flinch and base
// chances, bolt amounts and drops. The fixed numbers pin the formulas, while the random rules are
// rolled many times from a set seed and their rates compared with the expected chance. Since the
// rolls share the engine's random state, each block seeds it first, which keeps the results
// repeatable.
OrderedMap<std::string, TreasureExcel> treasureTable(float value) {
    OrderedMap<std::string, TreasureExcel> t;
    for (int k = 16; k <= 25; ++k) {
        TreasureExcel row;
        row.name = std::to_string(k);
        row.value = value;
        t.insert_or_assign(row.name, row);
    }
    return t;
}

// Builds the owned artefacts from key and level pairs; a key given twice keeps the last level.
TreasureMap owning(std::initializer_list<std::pair<const char*, int>> keys) {
    TreasureMap m;
    for (auto [k, lv] : keys) {
        TreasureData d;
        d.lv = lv;
        m.insert_or_assign(k, d);
    }
    return m;
}

// Every artefact 16..25 at level 3 with value 5 (15 %), by enemy kind: which stat moves.
TEST(EnemyRulesTest, ArtefactDebuffsByEnemyKind) {
    const auto table = treasureTable(5);
    TreasureMap all;
    for (int k = 16; k <= 25; ++k) {
        TreasureData d;
        d.lv = 3;
        all.insert_or_assign(std::to_string(k), d);
    }
    const DebuffedStats base{1000, 0.2f, 0.1f, 50, 20};
    // Level 3 times value 5 takes 15 % off, which leaves 0.85 of the stat.
    const float f = 0.85f;
    struct Case {
        std::int32_t bossType;
        DebuffedStats expected;
    };
    // The expected stats come from debuffed() itself, so they can be compared exactly; its
    // absolute results are pinned further down.
    const Case cases[] = {
        {0,
         {debuffed(1000, 3, 5), debuffed(0.2f, 3, 5), debuffed(0.1f, 3, 5), debuffed(50, 3, 5),
          debuffed(20, 3, 5)}},
        {1, base},  // small bosses get none
        {2,
         {debuffed(1000, 3, 5), debuffed(0.2f, 3, 5), debuffed(0.1f, 3, 5), debuffed(50, 3, 5),
          debuffed(20, 3, 5)}},
    };
    for (const auto& c : cases) {
        DebuffedStats s = base;
        applyDebuffs(s, c.bossType, all, table);
        EXPECT_EQ(c.expected.MaxHealth, s.MaxHealth) << c.bossType;
        EXPECT_EQ(c.expected.def, s.def) << c.bossType;
        EXPECT_EQ(c.expected.pierce, s.pierce) << c.bossType;
        EXPECT_EQ(c.expected.aspd, s.aspd) << c.bossType;
        EXPECT_EQ(c.expected.mspd, s.mspd) << c.bossType;
    }
    EXPECT_FLOAT_EQ(850.0f, debuffed(1000, 3, 5));
    EXPECT_FLOAT_EQ(20 * f, debuffed(20, 3, 5));

    // "16" lowers a normal enemy's health only; "17" does nothing to it
    DebuffedStats s = base;
    applyDebuffs(s, 0, owning({{"16", 3}, {"17", 10}}), table);
    EXPECT_EQ(850.0f, s.MaxHealth);
    EXPECT_EQ(base.def, s.def);
    // The stats are debuffed in place, so each check has to start again from the base.
    s = base;
    applyDebuffs(s, 2, owning({{"16", 3}, {"25", 3}}), table);
    EXPECT_EQ(1000.0f, s.MaxHealth);
    EXPECT_FLOAT_EQ(17.0f, s.mspd);  // the boss walks at 85 %
}

// The floor is a tenth of the stat itself, not a fixed amount. Level 9 with value 11 takes 99 %
// off, which would leave 0.5 of 50, and the floor lifts that to 5.
TEST(EnemyRulesTest, DebuffsKeepATenthOfTheStat) {
    EXPECT_FLOAT_EQ(100.0f, debuffed(1000, 10, 10));  // 100 % off
    EXPECT_FLOAT_EQ(100.0f, debuffed(1000, 10, 50));  // 500 % off: never 0 or below
    EXPECT_FLOAT_EQ(5.0f, debuffed(50, 9, 11));
    EXPECT_EQ(0.0f, debuffed(0, 10, 50));  // no defence stays none
}

TEST(EnemyRulesTest, FlinchChances) {
    EXPECT_EQ(0.2f, flinchChance(2));
    EXPECT_EQ(0.3f, flinchChance(1));
    EXPECT_EQ(0.5f, flinchChance(0));
    engine::Random::initState(3);
    for (std::int32_t kind : {0, 1, 2}) {
        int flinches = 0;
        const int n = 20000;
        for (int i = 0; i < n; ++i) flinches += rollFlinch(kind);
        // With 20000 rolls the standard error is at most about 0.0035, so 0.015 leaves ample room
        // for chance.
        EXPECT_NEAR(flinchChance(kind), flinches / static_cast<float>(n), 0.015f) << kind;
    }
}

TEST(EnemyRulesTest, BoltAmounts) {
    // These amounts fit the type divided by ten in whole numbers, plus one: 9 gives 1, 25 gives 3,
    // 145 gives 15. The pass doubles the amount.
    EXPECT_EQ(3, boltAmount(25, false));
    EXPECT_EQ(6, boltAmount(25, true));
    EXPECT_EQ(1, boltAmount(9, false));
    EXPECT_EQ(15, boltAmount(145, false));  // the table type, not the template's 105
    EXPECT_EQ(13, boltAmount(120, false));
}

TEST(EnemyRulesTest, BaseChances) {
    // One input is changed step by step, so each check builds on the earlier settings; max_stage
    // stays 9 from the second check on.
    DropInput in;
    in.stage = 5;
    in.max_stage = 5;
    EXPECT_EQ(0.016f, baseChance(in));
    in.max_stage = 9;
    EXPECT_EQ(0.008f, baseChance(in));
    in.bossType = 2;
    EXPECT_EQ(0.1f, baseChance(in));
    // A repeated battle takes the boss's 0.1 down to the low chance.
    in.repeatBattle = true;
    EXPECT_EQ(0.008f, baseChance(in));
    in.bossType = 1;
    in.repeatBattle = false;
    EXPECT_EQ(0.008f, baseChance(in));
}

// Many seeded deaths: each row drops at its chance; bolts come exactly when rows 1-4 fail;
// boxes and artefact draws stop at their limits.
TEST(EnemyRulesTest, DropsBySeededRolls) {
    struct Case {
        DropInput in;
        // The base chance of the input, from which the rates of all rows below are derived.
        float a;
    };
    DropInput boss;
    boss.bossType = 2;
    boss.enemyType = 101;
    DropInput newest;
    newest.enemyType = 25;
    const Case cases[] = {{boss, 0.1f}, {newest, 0.016f}};
    for (const auto& c : cases) {
        engine::Random::initState(99);
        const int n = 200000;
        int bomb = 0, booster = 0, shield = 0, fuel = 0, box = 0, draw = 0;
        for (int i = 0; i < n; ++i) {
            Drops d = rollDrops(c.in);
            bomb += d.bomb;
            booster += d.booster;
            shield += d.shield;
            fuel += d.fuel;
            box += d.box;
            draw += d.artefactDraw;
            const bool item = d.bomb || d.booster || d.shield || d.fuel;
            ASSERT_EQ(item ? 0 : boltAmount(c.in.enemyType, false), d.bolts);
        }
        const auto rate = [&](int k) { return k / static_cast<float>(n); };
        // For the boss, with a at 0.1, this expects bombs and fuel at 0.05, boosters and shields
        // at 0.1, boxes at 0.01 and draws at 0.002. The rare rows get a wider margin relative to
        // their rate, as few of them turn up even in 200000 deaths.
        EXPECT_NEAR(c.a / 2, rate(bomb), c.a * 0.1f);
        EXPECT_NEAR(c.a, rate(booster), c.a * 0.1f);
        EXPECT_NEAR(c.a, rate(shield), c.a * 0.1f);
        EXPECT_NEAR(c.a / 2, rate(fuel), c.a * 0.1f);
        EXPECT_NEAR(c.a / 10, rate(box), c.a * 0.03f);
        EXPECT_NEAR(c.a / 50, rate(draw), c.a * 0.01f);
    }

    // same seed, same drops
    engine::Random::initState(5);
    Drops first = rollDrops(boss);
    engine::Random::initState(5);
    Drops again = rollDrops(boss);
    EXPECT_EQ(first.bolts, again.bolts);
    EXPECT_EQ(first.booster, again.booster);

    // limits: 81 boxes waiting, or a box and a draw already found this stage
    DropInput full = boss;
    full.boxesWaiting = 81;
    full.stageGaveArtefact = true;
    engine::Random::initState(8);
    for (int i = 0; i < 5000; ++i) {
        Drops d = rollDrops(full);
        ASSERT_FALSE(d.box);
        ASSERT_FALSE(d.artefactDraw);
    }
    // 80 waiting boxes still leave room for one more, so the limit lies exactly between 80 and 81.
    full.boxesWaiting = 80;
    int boxes = 0;
    for (int i = 0; i < 5000; ++i) boxes += rollDrops(full).box;
    EXPECT_GT(boxes, 0);
    full.stageGaveBox = true;
    for (int i = 0; i < 5000; ++i) ASSERT_FALSE(rollDrops(full).box);

    DropInput pass = newest;
    pass.boltPass = true;
    engine::Random::initState(1);
    // The item rows add up to about 4.8 % here (0.008 + 0.016 + 0.016 + 0.008), so some 95 of 100
    // deaths should pay the doubled 6 bolts.
    int six = 0;
    for (int i = 0; i < 100; ++i) six += rollDrops(pass).bolts == 6;
    EXPECT_GT(six, 90);
}

}  // namespace
