// The wave manager on the packaged tables: a stage's enemies are built hidden in release
// order, released on the period of the stage, hurried by deaths, the boss held back; the
// counter follows the deaths and the last one starts the clear; a stage that cannot be set up
// gives its fuel back. Whole stages are played by robots to their last kill.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/text/format.h"
#include "game/battle/wave_plan.h"
#include "game/core/data/brelko_utils.h"
#include "tests/game/battle/wave_fixture.h"
#include "tests/game/core/data/temp_resources.h"

namespace {

using wave_test::Waves;

// A robot that stays in its place and cannot reach anything: the enemies are killed by hand.
void idleRobot(Waves& w) {
    w.addRobot("1", 0, [](RobotExcel& r, RobotData&) {
        r.mspd = 0;
        r.range = 1;
        r.hp = 1e7f;
    });
}

TEST(WaveManagerTest, BuildsTheStageHiddenInReleaseOrderWithTheCounterAtZero) {
    Waves w;
    idleRobot(w);
    w.field->user.stage = 10;  // 3 + 3 + 4 normal enemies and boss 101
    engine::UILabel& counter = w.world.create("enemyNum").addComponent<engine::UILabel>();
    w.waves->enemyNum = &counter;
    w.waves->Init();
    auto all = w.enemies();
    ASSERT_EQ(11u, all.size());
    EXPECT_EQ(11, w.waves->totalEnemies());
    EXPECT_EQ("0/11", counter.text());
    for (EnemyUnit* e : all) EXPECT_FALSE(e->gameObject().activeSelf());
    EXPECT_EQ(wave_plan::kBoss, all.back()->bossType);
    EXPECT_EQ("enemy101", all.back()->gameObject().name());
    for (std::size_t i = 0; i + 1 < all.size(); ++i)
        EXPECT_EQ(wave_plan::kNormal, all[i]->bossType);
    // the normal enemies come shuffled: some type-3 enemy is not in the table's last place
    std::vector<std::string> names;
    for (std::size_t i = 0; i + 1 < all.size(); ++i) names.push_back(all[i]->gameObject().name());
    EXPECT_NE((std::vector<std::string>{"enemy1", "enemy1", "enemy1", "enemy2", "enemy2", "enemy2",
                                        "enemy3", "enemy3", "enemy3", "enemy3"}),
              names);
}

TEST(WaveManagerTest, ReleasesOnThePeriodAndHurriesAfterTheSecondDeath) {
    Waves w;
    idleRobot(w);
    w.field->user.stage = 50;  // period 0.75 ÷ speed
    w.waves->Init();
    const float speed = w.field->speed;
    // the first release after 0.01 ÷ speed ÷ speed seconds
    w.world.step(2);
    ASSERT_EQ(1u, w.onField().size());
    const float period = wave_plan::releasePeriod(50) / speed;
    w.world.stepSeconds(period - 0.05f);
    EXPECT_EQ(1u, w.onField().size());
    w.world.stepSeconds(0.1f);
    EXPECT_EQ(2u, w.onField().size());

    // one death does not hurry; the second, with at most four on the field, does
    Waves::kill(*w.onField()[0]);
    w.world.step(2);
    EXPECT_EQ(2u, w.onField().size());  // the dying one still shows its death
    Waves::kill(*w.onField()[1]);
    w.world.step(2);
    EXPECT_EQ(3u, w.onField().size());
}

TEST(WaveManagerTest, TheBossWaitsUntilTwoAreLeftAndEntersWithTheWarning) {
    Waves w;
    idleRobot(w);
    w.field->user.stage = 10;
    w.waves->Init();
    w.world.stepSeconds(12.0f);  // every normal enemy is out, the boss waits
    auto all = w.enemies();
    EnemyUnit* boss = all.back();
    EXPECT_FALSE(boss->gameObject().activeSelf());
    EXPECT_EQ(10u, w.onField().size());
    for (std::size_t i = 0; i < 8; ++i) Waves::kill(*all[i]);
    w.world.stepSeconds(3.0f);
    EXPECT_FALSE(boss->gameObject().activeSelf());  // three left, itself included
    Waves::kill(*all[8]);
    w.world.stepSeconds(1.5f);
    EXPECT_TRUE(boss->gameObject().activeSelf());
    EXPECT_TRUE(w.field->bossBar->gameObject().activeSelf());
    // its health shows on the boss bar, its own bar stays hidden
    EXPECT_EQ(engine::format("{0}/{1}", static_cast<std::int64_t>(boss->MaxHealth),
                             static_cast<std::int64_t>(boss->MaxHealth)),
              w.field->bossBar->hpText->text());
    EXPECT_FALSE(w.field->bossBar->hpText->text().empty());
    boss->OnAttacked("", 100.7f, 0, false, false);
    EXPECT_FALSE(boss->healthBar->gameObject().activeSelf());
    EXPECT_EQ(engine::format("{0}/{1}", static_cast<std::int64_t>(boss->curHealth),
                             static_cast<std::int64_t>(boss->MaxHealth)),
              w.field->bossBar->hpText->text());
}

TEST(WaveManagerTest, ThreeBossesEnterOnePerReleaseInsteadOfWaitingForever) {
    Waves w;
    idleRobot(w);
    w.readTable();
    engine::destroyImmediate(engine::instantiate("Prefabs/enemy/enemy101"));  // data loaded
    {
        TempResources plan;
        plan.write("XmlData/stage", R"(<s><t day="1" enemys="1:1, B:101:3"/></s>)");
        w.waves->nextdayStart(0.01f);
    }
    ASSERT_EQ(4u, w.enemies().size());
    w.world.stepSeconds(3.0f);
    ASSERT_EQ(1u, w.onField().size());  // four left: the first boss waits
    auto bossesOut = [&] {
        int n = 0;
        for (EnemyUnit* e : w.onField()) n += e->bossType == wave_plan::kBoss;
        return n;
    };
    EXPECT_EQ(0, bossesOut());
    Waves::kill(*w.onField()[0]);
    const float period = wave_plan::releasePeriod(1) / w.field->speed;
    w.world.stepSeconds(period + 0.05f);
    EXPECT_EQ(1, bossesOut());  // three left, all bosses: no one to wait for
    w.world.stepSeconds(2 * period);
    EXPECT_EQ(3, bossesOut());
}

TEST(WaveManagerTest, TheLastDeathStartsTheClearOnceAndTheCounterFollows) {
    Waves w;
    idleRobot(w);
    w.field->user.stage = 1;  // 5 enemies
    w.waves->Init();
    w.world.stepSeconds(6.0f);
    auto all = w.enemies();
    ASSERT_EQ(5u, all.size());
    engine::UILabel& counter = w.world.create("enemyNum").addComponent<engine::UILabel>();
    w.waves->enemyNum = &counter;
    for (std::size_t i = 0; i < 4; ++i) Waves::kill(*all[i]);
    EXPECT_EQ("4/5", counter.text());
    EXPECT_FALSE(w.field->passing_);
    Waves::kill(*all[4]);
    EXPECT_TRUE(w.field->passing_);
    EXPECT_EQ("5/5", counter.text());
    EXPECT_EQ(1u, w.field->darkAt.size());  // the field dims around the last one
    const std::int64_t kills = w.field->user.kills;
    EXPECT_EQ(5, kills);
    // the death animations end: the enemies are removed and destroyed
    w.world.stepSeconds(2.0f);
    EXPECT_TRUE(w.waves->enemyList.empty());
    EXPECT_EQ(0u, w.field->enemies_->childCount());
}

TEST(WaveManagerTest, AStageThatCannotBeSetUpGivesItsFuelBackAndLeadsToTheHub) {
    Waves w;
    idleRobot(w);
    w.readTable();
    w.field->user.fuel = 3;
    w.waves->nextdayStart(0.01f);  // stage 1: fine
    EXPECT_TRUE(w.field->alerts.empty());
    EXPECT_EQ(5u, w.enemies().size());

    // an enemy type without a template or a row stops the set-up: nothing stays hidden
    w.waves->cancelInvoke();
    for (auto& r : w.waves->enemyList) engine::destroyImmediate(r.get());
    w.waves->enemyList.clear();
    w.field->user.stage = 0;  // no stage row
    w.waves->nextdayStart(0.01f);
    ASSERT_EQ(1u, w.field->alerts.size());
    EXPECT_EQ("Error : stage.xml\n wave:0", w.field->alerts[0]);
    EXPECT_EQ(4, w.field->user.fuel);
    EXPECT_TRUE(w.waves->enemyList.empty());
    EXPECT_EQ(0, w.field->hubVisits);
    ASSERT_TRUE(w.field->alertClose);
    w.field->alertClose();
    EXPECT_EQ(1, w.field->hubVisits);
}

// The enemy table is read at every battle start: a table that changed since the last reading
// gives its own rows (not those of the earlier text), and a broken one alerts even right after
// a good reading of another.
TEST(WaveManagerTest, EachReadingOfTheEnemyTableFollowsItsCurrentText) {
    Waves w;
    idleRobot(w);
    w.readTable();
    const EnemyExcel packaged = w.waves->enemyTable().at(1);
    const std::size_t packagedRows = w.waves->enemyTable().size();
    {
        TempResources changed;
        changed.write("XmlData/enemy",
                      "<d><t enemy=\"1\" hp=\"7\" atk=\"1\" def=\"0\" "
                      "pierce=\"0\" aspd=\"1\" mspd=\"1\"/></d>");
        ASSERT_TRUE(w.waves->readEnemyInfo());
        ASSERT_EQ(1u, w.waves->enemyTable().size());
        EXPECT_EQ(7.0f, w.waves->enemyTable().at(1).hp);
        changed.write("XmlData/enemy", "<d><t enemy=\"1\" hp=\"oops\"/></d>");
        EXPECT_FALSE(w.waves->readEnemyInfo());
        ASSERT_FALSE(w.field->alerts.empty());
        EXPECT_EQ("Error : eneny.xml", w.field->alerts.back());
    }
    ASSERT_TRUE(w.waves->readEnemyInfo());
    EXPECT_EQ(packagedRows, w.waves->enemyTable().size());
    EXPECT_EQ(packaged, w.waves->enemyTable().at(1));
    EXPECT_NE(7.0f, w.waves->enemyTable().at(1).hp);
}

// A boss above 120 is drawn with the template of 100 + type mod 20 and keeps its table type:
// its stats and its bolts are those of its own row.
TEST(WaveManagerTest, BossesAbove120KeepTheirTableType) {
    Waves w;
    idleRobot(w);
    w.readTable();
    w.field->user.stage = 450;  // boss type min(35 + 110, 160) = 145
    w.waves->nextdayStart(0.01f);
    EnemyUnit* boss = w.enemies().back();
    ASSERT_EQ(wave_plan::kBoss, boss->bossType);
    EXPECT_EQ("enemy105", boss->gameObject().name());
    const EnemyExcel& row = w.waves->enemyTable().at(145);
    EXPECT_EQ(row.hp * BrelkoUtils::PercentValue(2.0f, 350), boss->MaxHealth);
    boss->gameObject().setActive(true);
    boss->summon();
    EXPECT_EQ(145, boss->enemyType);
    w.field->drops.clear();
    w.field->repeat = 1;  // base chance 0.008: bolts nearly always
    engine::Random::initState(4);
    Waves::kill(*boss);
    ASSERT_FALSE(w.field->drops.empty());
    EXPECT_EQ("i_bolt", w.field->drops[0].item);
    EXPECT_EQ(15, w.field->drops[0].num);
}

// ---- whole stages -------------------------------------------------------------------------------

struct StageRun {
    bool cleared = false;
    float seconds = 0;
    std::int64_t kills = 0;
    std::int64_t bolts = 0;
    std::vector<std::string> deadRobots;
};

StageRun playStage(std::int64_t stage, int seed, int robots) {
    Waves w(seed);
    w.field->user.stage = stage;
    w.field->user.max_stage = stage;
    for (int i = 0; i < robots; ++i) {
        w.addRobot(std::to_string(i + 1), i % 5, [&](RobotExcel& r, RobotData&) {
            r.hp = 4000.0f * static_cast<float>(stage <= 100 ? 1 : 400);
            r.atk = 300.0f * static_cast<float>(stage <= 100 ? 1 : 400);
        });
    }
    w.world.stepSeconds(4.0f);
    w.waves->Init();
    StageRun run;
    const int total = w.waves->totalEnemies();
    for (int frame = 0; frame < 40 * 600 && !w.field->passing_; ++frame) w.world.step();
    run.cleared = w.field->passing_;
    run.seconds = engine::Time::time();
    run.kills = w.field->user.kills;
    run.bolts = w.field->user.bolts;
    run.deadRobots = w.field->died;
    EXPECT_EQ(total, run.kills);
    return run;
}

TEST(WaveManagerTest, RobotsPlayATableStageAndAGeneratedStageToTheirLastKill) {
    for (std::int64_t stage : {7, 10, 101, 110}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        StageRun a = playStage(stage, 77, 3);
        EXPECT_TRUE(a.cleared);
        // the same seed plays the same stage
        StageRun b = playStage(stage, 77, 3);
        EXPECT_EQ(a.seconds, b.seconds);
        EXPECT_EQ(a.kills, b.kills);
        EXPECT_EQ(a.bolts, b.bolts);
        EXPECT_EQ(a.deadRobots, b.deadRobots);
    }
}

}  // namespace
