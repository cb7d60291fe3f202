// Two robots fight a scripted enemy to a death, headless; the same seed gives the same fight.
#include <gtest/gtest.h>

#include "tests/game/battle/unit_fixture.h"

using namespace battle_test;

namespace {

// The defaulted comparison covers every field and compares floats and doubles exactly, so two
// equal outcomes mean the same health, hit counts and end time to the last bit. endedAt keeps -1
// when the step limit runs out, so a positive value also proves that one side fell.
struct Outcome {
    bool enemyDied = false;
    float endedAt = -1;
    std::vector<double> robotHealth;
    std::size_t hits = 0;
    std::size_t projectileHits = 0;
    bool operator==(const Outcome&) const = default;
};

Outcome fight(int seed, float enemyHealth, float strike, float reach = 200) {
    Battle b(seed);
    Player& melee = b.addRobot("2", 1, true, [](RobotExcel& r, RobotData&) {
        r.crt = 0.3f;
        r.avoid = 0.1f;
    });
    Player& ranged = b.addRobot("5", 4, false, [](RobotExcel& r, RobotData&) {
        r.crt = 0.3f;
        r.range = 600;
    });
    ScriptedEnemy& e = b.addEnemy(0, 0, enemyHealth);
    e.strike = strike;
    e.reach = reach;
    e.period = 0.8f;
    Outcome o;
    // The limit of 4800 steps ends a fight that neither side can win, so a stalemate fails the
    // test instead of hanging it.
    for (int i = 0; i < 40 * 120; ++i) {
        b.world.step();
        if (e.dead || b.field->allPlayerDead()) {
            o.endedAt = engine::Time::time();
            break;
        }
    }
    o.enemyDied = e.dead;
    o.robotHealth = {melee.curHealth, ranged.curHealth};
    o.hits = e.hits.size();
    o.projectileHits = e.projectiles.size();
    return o;
}

TEST(Fight, TwoRobotsBeatAWeakEnemyWithFistsAndShots) {
    const Outcome o = fight(42, 3000, 30);
    EXPECT_TRUE(o.enemyDied);
    EXPECT_GT(o.endedAt, 0);
    EXPECT_GT(o.projectileHits, 0u) << "the ranged robot's shots land";
    EXPECT_GT(o.hits, o.projectileHits) << "and the melee robot's fists";
}

TEST(Fight, AStrongEnemyKillsBothRobots) {
    // Health of 1e7 keeps the enemy standing, and reach 2000 replaces the default 200.
    const Outcome o = fight(42, 1e7f, 400, 2000);
    EXPECT_FALSE(o.enemyDied);
    EXPECT_GT(o.endedAt, 0);
    EXPECT_EQ(o.robotHealth, (std::vector<double>{0, 0}));
}

TEST(Fight, TheSameSeedFightsTheSameFight) {
    // One pair repeats a winnable fight, the other a hopeless one.
    EXPECT_EQ(fight(7, 3000, 60), fight(7, 3000, 60));
    EXPECT_EQ(fight(11, 1e7f, 400, 2000), fight(11, 1e7f, 400, 2000));
}

}  // namespace
