// The balance check: a new player's first robot (a four-star robot of the two basic jobs, at
// level 0, with a three-star pilot riding, as the first pick gives it) plays every stage of
// episode 1 against the packaged plan over several seeds, alone and in the automatic mode,
// and wins each. RB_BALANCE_SEEDS sets the number of seeds (default 3); the closing note gives
// the figures of a long run. Across the end of the stage table (stages 90 to 110) the total
// health of a stage's enemies keeps growing into the generated stages.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/battle/wave_plan.h"
#include "game/core/data/rules_tables.h"
#include "tests/game/battle/wave_fixture.h"

namespace {

using wave_test::Waves;

struct Tables {
    OrderedMap<std::string, RobotExcel> robots;
    OrderedMap<std::string, PilotExcel> pilots;
    OrderedMap<std::string, EquipmentExcel> parts;
    OrderedMap<std::string, TreasureExcel> treasures;
    OrderedMap<std::string, QuestExcel> quests;
    OrderedMap<std::string, DrawExcel> draws;
    Tables() {
        EXPECT_TRUE(RulesTables::readExels(robots, quests, parts, treasures, draws, pilots,
                                           [](const std::string& a) { ADD_FAILURE() << a; }));
    }
};

const Tables& tables() {
    static Tables t;
    return t;
}

// The first pick's robots: rank 4, job 0 or 1.
std::vector<std::string> firstPicks() {
    std::vector<std::string> keys;
    for (const auto& [key, row] : tables().robots)
        if (row.rank == 4 && (row.job == 0 || row.job == 1)) keys.push_back(key);
    return keys;
}

struct Outcome {
    bool won = false;
    float seconds = 0;
    double healthLeft = 0;  // of the robot's maximum
};

Outcome play(const std::string& robotKey, std::int64_t stage, int seed) {
    Waves w(seed);
    const Tables& t = tables();
    w.field->robotRows = t.robots;
    w.field->pilotRows = t.pilots;
    w.field->partRows = t.parts;
    w.field->treasureRows = t.treasures;
    w.field->user.stage = stage;
    w.field->user.max_stage = stage;
    w.field->user.teamlist = {robotKey};
    RobotData rec;
    rec.rank = t.robots.at(robotKey).rank;
    rec.pilot = 5;
    PilotData pilot;
    pilot.rank = 3;
    PilotMap pilots;
    pilots.insert_or_assign("5", pilot);
    auto& p = battle_test::robotObject(*w.field->robots, robotKey).addComponent<Player>();
    p.gameScene = static_cast<BattleField*>(w.field);
    p.mainRobo = true;
    p.autoOn = true;
    p.healthBar = &battle_test::healthBar(w.world, "hp", nullptr, false);
    p.SetRoboInfo(w.field->user, robotKey, rec, {}, {}, pilots);
    // The scene starts the waves 3.2 ÷ speed seconds after it starts.
    w.world.stepSeconds(3.2f / w.field->speed);
    w.waves->Init();
    Outcome o;
    const float start = engine::Time::time();
    for (int frame = 0; frame < 40 * 400; ++frame) {
        w.world.step();
        if (w.field->passing_) {
            o.won = !p.dead;
            break;
        }
        if (p.dead) break;
    }
    o.seconds = engine::Time::time() - start;
    o.healthLeft = p.MaxHealth > 0 ? p.curHealth / p.MaxHealth : 0;
    return o;
}

int seeds() {
    const char* env = std::getenv("RB_BALANCE_SEEDS");
    const int n = env ? std::atoi(env) : 3;
    return n > 0 ? n : 3;
}

TEST(WaveBalanceTest, ANewPlayersFirstRobotWinsEveryStageOfEpisodeOne) {
    const auto picks = firstPicks();
    ASSERT_FALSE(picks.empty());
    const int n = seeds();
    for (const std::string& key : picks) {
        for (std::int64_t stage = 1; stage <= 10; ++stage) {
            int wins = 0;
            float slowest = 0;
            double leastHealth = 1;
            for (int seed = 1; seed <= n; ++seed) {
                const Outcome o = play(key, stage, seed * 7919 + static_cast<int>(stage));
                wins += o.won;
                if (o.won) {
                    slowest = std::max(slowest, o.seconds);
                    leastHealth = std::min(leastHealth, o.healthLeft);
                }
            }
            std::printf("robot %s stage %2lld: won %d/%d, slowest %.1f s, least health left %.2f\n",
                        key.c_str(), static_cast<long long>(stage), wins, n, slowest, leastHealth);
            EXPECT_EQ(n, wins) << "robot " << key << " stage " << stage;
        }
    }
}

// The total health of a stage's enemies as they join it; a generated stage's on average over
// many draws.
double stageHealth(std::int64_t stage) {
    static const std::string stageXml = RulesTables::loadResource("XmlData/stage").value_or("");
    static const OrderedMap<std::int32_t, EnemyExcel> enemies = [] {
        OrderedMap<std::int32_t, EnemyExcel> rows;
        EXPECT_TRUE(RulesTables::readEnemies(
            "XmlData/enemy", "eneny.xml", rows, [](const std::string& a) { ADD_FAILURE() << a; },
            true));
        return rows;
    }();
    auto total = [&](const DayInfo& plan) {
        double sum = 0;
        for (const auto* list : {&plan.dayEnemylist, &plan.daySmallBosslist, &plan.dayBosslist})
            for (std::int32_t type : *list) {
                wave_plan::EnemyStats stats;
                EXPECT_TRUE(enemies.contains(type)) << type;
                if (enemies.contains(type) && wave_plan::joinStats(enemies.at(type), stage, stats))
                    sum += stats.MaxHealth;
            }
        return sum;
    };
    DayInfo plan;
    if (stage <= wave_plan::kLastTableStage) {
        EXPECT_EQ(wave_plan::readStagePlan(stageXml, stage, plan).status,
                  wave_plan::StageRead::Status::Ok);
        return total(plan);
    }
    constexpr int kDraws = 2000;
    engine::Random::initState(static_cast<int>(stage));
    double sum = 0;
    for (int i = 0; i < kDraws; ++i) {
        wave_plan::generatePlan(stage, plan);
        sum += total(plan);
    }
    return sum / kDraws;
}

TEST(WaveBalanceTest, EnemyHealthKeepsGrowingFromTheTableIntoTheGeneratedStages) {
    double lastStage = 0;  // the last stage without a boss
    double lastBoss = 0;
    for (std::int64_t stage = 90; stage <= 110; ++stage) {
        const double health = stageHealth(stage);
        std::printf("stage %lld: enemy health %.0f\n", static_cast<long long>(stage), health);
        double& last = stage % 10 == 0 ? lastBoss : lastStage;
        EXPECT_GT(health, last) << "stage " << stage;
        last = health;
    }
}

}  // namespace
