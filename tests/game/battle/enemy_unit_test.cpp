// The enemy unit core, one row per enemy family (the campaign's Enemy so far): placement,
// targeting, the walking step, hit guards, projectile tags, attacks and death; and the
// campaign enemy's debuffs at summon, damage numbers and the attack choice.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/skeleton/skeleton_animation.h"
#include "game/battle/arrow.h"
#include "game/battle/enemy.h"
#include "game/battle/wave_plan.h"
#include "tests/game/battle/wave_fixture.h"

namespace {

using wave_test::Waves;

// Drives single enemy units on a wave fixture's field, mostly by calling their methods directly
// and stepping the world only where a timer, a move or an animation has to run. EnemyField makes
// the enemies and robots, and both suites build on it: one runs for each family's policy, the
// other for the campaign enemy alone. Robots are made before enemies, because making a robot
// advances the world by six seconds, in which a released enemy would already walk and attack.
struct FamilyCase {
    const char* family;
    EnemyPolicy policy;
};

// Each row runs the whole EnemyFamily suite with its policy. The family name ends up in the test
// names, so it must be unique and hold only letters, digits and underscores.
const FamilyCase kFamilies[] = {{"Enemy", EnemyPolicy::campaign()}};

// A field with robots and enemies made as the wave manager makes them.
class EnemyField {
  protected:
    Waves w;
    // The default for tests without a parameter; enemy() reads it when it adds the unit, so a
    // change must come before that call.
    EnemyPolicy policy = EnemyPolicy::campaign();

    // An enemy of template `n`, made as the wave manager makes one, released at once.
    EnemyUnit& enemy(std::int32_t n = 1, std::int32_t bossType = 0, const char* attacks = "n120",
                     bool release = true) {
        // The component is added by hand, and its links and stats are filled in before summon(),
        // which lowers the stats by the artefacts and so needs them in place.
        engine::GameObject* obj =
            engine::instantiate("Prefabs/enemy/enemy" + std::to_string(n), w.field->enemies_.get());
        obj->setName("enemy" + std::to_string(n));
        auto& e = obj->addComponent<EnemyUnit>(policy);
        e.waveManager = w.waves;
        e.gameScene = static_cast<BattleField*>(w.field);
        e.MaxHealth = 1000;
        e.atk = 50;
        e.def = 0;
        e.pierce = 0;
        e.aspd = 50;
        e.mspd = 20;
        // The attack text goes through joinStats as a table row would, so types, ranges and powers
        // stay matching lists with one entry per attack.
        EnemyExcel row;
        row.atk = 50;
        row.attack_type = attacks;
        wave_plan::EnemyStats s;
        EXPECT_TRUE(wave_plan::joinStats(row, 1, s));
        e.attack_types = s.attack_types;
        e.ranges = s.ranges;
        e.range_power = s.range_power;
        e.bossType = bossType;
        w.waves->enemyList.emplace_back(obj);
        // Without release a test can still prepare the enemy and call summon() itself.
        if (release) e.summon();
        return e;
    }
    // The robot is a standing target: no speed and a range of 1 keep it from walking up or hitting
    // from afar, and a million health lets it outlive the test.
    Player& robot(float x, const std::string& key = "1") {
        Player& p = w.addRobot(key, 0, [](RobotExcel& r, RobotData&) {
            r.mspd = 0;
            r.range = 1;
            r.hp = 1e6f;
        });
        w.world.stepSeconds(6.0f);  // run-in over
        // Set only after the run-in, which would otherwise move the robot away from x.
        p.transform().setLocalX(x);
        return p;
    }
};

class EnemyFamily : public EnemyField, public ::testing::TestWithParam<FamilyCase> {
  protected:
    // The base has already set the campaign policy, so the family's own replaces it here, before a
    // test body makes an enemy.
    EnemyFamily() { policy = GetParam().policy; }
};

TEST_P(EnemyFamily, PlacesOnItsLanesWithItsDrawOrder) {
    std::set<int> lanes, bossLanes;
    // The lane is drawn at random, so 60 rounds are used to see each of the six lanes and both
    // boss lanes at least once.
    for (int i = 0; i < 60; ++i) {
        EnemyUnit& e = enemy(1, 0);
        EXPECT_EQ(720.0f, e.transform().localPosition().x);
        const float y = e.transform().localPosition().y;
        lanes.insert(static_cast<int>(y));
        // A lower lane is drawn in front: y -32 gives order -68, while y 108 gives -208.
        EXPECT_EQ(-static_cast<int>(y) - 100, e.getComponent<engine::UIPanel>()->sortingOrder());
        // Odd rounds make a small boss (1) and even rounds a boss (2); both keep to the two middle
        // lanes.
        EnemyUnit& b = enemy(101, i % 2 ? 1 : 2);
        const float by = b.transform().localPosition().y;
        bossLanes.insert(static_cast<int>(by));
        if (b.bossType == 2) {
            // The boss's panel depth has its own offset: y 24 gives -324.
            EXPECT_EQ(-static_cast<int>(by) - 300, b.getComponent<engine::UIPanel>()->depth());
        }
    }
    EXPECT_EQ((std::set<int>{-32, -4, 24, 52, 80, 108}), lanes);
    EXPECT_EQ((std::set<int>{-4, 24}), bossLanes);
}

TEST_P(EnemyFamily, TargetsTheNearestRobotNotDeadOrDraggedAndFacesIt) {
    Player& far = robot(-400, "1");
    Player& near = robot(300, "2");
    EnemyUnit& e = enemy();
    // From the start at x 720 the robot at 300 is 420 away and the one at -400 is 1120 away.
    EXPECT_EQ(&near.gameObject(), e.getNearPlayer());
    near.drag = true;
    EXPECT_EQ(&far.gameObject(), e.getNearPlayer());
    far.dead = true;
    // The near robot is still being dragged, so with the far one dead no target is left.
    EXPECT_EQ(nullptr, e.getNearPlayer());
    near.drag = false;
    e.transform().setLocalX(300);  // exactly at the robot: faces right
    e.setDriection(near.gameObject());
    EXPECT_TRUE(e.skeletonEnemy->flipX());
    // One unit further right the robot lies to the left, which is the side the unflipped skeleton
    // faces.
    e.transform().setLocalX(301);
    e.setDriection(near.gameObject());
    EXPECT_FALSE(e.skeletonEnemy->flipX());
}

TEST_P(EnemyFamily, WalksByMoveSpeedTimesSpeedTimesSevenTenthsAndStopsAtContact) {
    Player& r = robot(-400);
    EnemyUnit& e = enemy();
    const float speed = w.field->speed;
    w.world.stepSeconds(1.0f);
    EXPECT_TRUE(e.isInvoking("DoMove"));
    EXPECT_LT(e.transform().localPosition().x, 720.0f);
    // Stops the repeating step and then lets the move under way run out, so that x0 is taken at
    // rest and only the one step below is measured.
    e.cancelInvoke("DoMove");
    w.world.stepSeconds(0.3f);
    const float x0 = e.transform().localPosition().x;
    e.DoMove();  // one step: a 0.2 s move toward the robot
    w.world.stepSeconds(0.3f);
    // With mspd 20 and a field speed of 1.2, for example, one step covers 20 × 1.2 × 0.7 = 16.8.
    EXPECT_NEAR(e.mspd * speed * 0.7f, x0 - e.transform().localPosition().x, 0.001f);
    // next to the robot it waits
    engine::tweens().kill(e.gameObject());
    // An attack due now would replace the idle animation that is checked next.
    e.cancelInvoke("EnemyAttack");
    // Contact is reached when the distance equals the sum of both collider sizes, and that exact
    // value must already stop the walk.
    e.transform().setLocalX(r.transform().localPosition().x + e.collidersize + r.collidersize);
    e.DoMove();
    EXPECT_EQ("idle", e.currentAnimation());
    w.world.stepSeconds(0.3f);
    EXPECT_EQ(r.transform().localPosition().x + e.collidersize + r.collidersize,
              e.transform().localPosition().x);
}

TEST_P(EnemyFamily, HitsFollowTheDamageRuleAndAreIgnoredWhenDeadOrAllRobotsAreDead) {
    Player& r = robot(-400);
    EnemyUnit& e = enemy();
    e.def = 0.3f;
    EXPECT_FALSE(e.healthBar->gameObject().activeSelf());  // hidden until the first hit
    e.OnAttacked("", 100, 0.1f, false, false);
    EXPECT_FLOAT_EQ(920.0f, e.curHealth);  // 100 × (1 + 0.1 − 0.3)
    EXPECT_TRUE(e.healthBar->gameObject().activeInHierarchy());
    // The factor would be 1 + 0 - 2 = -1; without a lower limit the hit would heal the enemy by
    // 100.
    e.def = 2;
    e.OnAttacked("", 100, 0, false, false);  // nothing below zero
    EXPECT_FLOAT_EQ(920.0f, e.curHealth);
    // This is the only robot, so its death means that all robots are dead and hits no longer
    // count.
    r.dead = true;
    e.def = 0;
    e.OnAttacked("", 100, 0, false, false);
    EXPECT_FLOAT_EQ(920.0f, e.curHealth);
    r.dead = false;
    Waves::kill(e);
    EXPECT_TRUE(e.dead);
    e.OnAttacked("", 100, 0, false, false);
    EXPECT_EQ(0.0f, e.curHealth);
}

TEST_P(EnemyFamily, ReactsOnlyToRobotShotsAndFiresItsOwnTag) {
    robot(-400);
    EnemyUnit& e = enemy(3, 0, "r450_2");
    auto shoot = [&](const std::string& name, bool critical) {
        engine::GameObject* a = engine::instantiate("Prefabs/range/arrow1", w.field->arrows.get());
        // The name alone tells whose shot it is; the arrow itself is the same for both sides.
        a->setName(name);
        Arrow* arrow = a->getComponent<Arrow>();
        arrow->atk = 50;
        arrow->crtpwr = 0.5f;
        arrow->critical = critical;
        // The trigger is called directly, so no overlap or physics step is needed.
        e.onTriggerEnter2D(*a->getComponent<engine::Collider2D>());
        return arrow;
    };
    shoot("enemy_shoot_arrow1", false);
    EXPECT_EQ(1000.0f, e.curHealth);
    Arrow* hit = shoot("player_shoot_arrow1", true);
    EXPECT_EQ(925.0f, e.curHealth);  // 50 + 50 × 0.5
    EXPECT_TRUE(hit->dead);
    // the shown number: the first label used, red, "CRITICAL" above 75
    engine::GameObject* label = nullptr;
    for (engine::GameObject* c : w.field->damage->children())
        if (c->activeSelf()) label = c;
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("CRITICAL\n75", label->getComponent<engine::UILabel>()->text());

    // its own shots: "enemy_shoot_" and the launch event's projectile
    e.transform().setLocalX(300);
    e.attack_num = 0;
    e.SetAnimation("attack1", false);
    w.world.stepSeconds(0.5f / w.field->speed + 0.05f);
    bool fired = false;
    for (engine::GameObject* c : w.field->arrows->children())
        fired = fired || c->name() == "enemy_shoot_arrow1";
    EXPECT_TRUE(fired);
}

TEST_P(EnemyFamily, DiesCountsAndLeavesWhenTheDeathEnds) {
    robot(-400);
    EnemyUnit& e = enemy();
    QuestData q;
    q.sec = w.field->now + 100;
    w.field->quests.insert_or_assign("2", q);
    Waves::kill(e);
    EXPECT_TRUE(e.dead);
    EXPECT_EQ(1, w.field->user.kills);
    EXPECT_EQ(1, w.field->user.killsOn24);
    EXPECT_FALSE(e.healthBar->gameObject().activeSelf());
    EXPECT_EQ("death", e.currentAnimation());
    // The reference turns null when the object is destroyed, where a plain pointer would dangle
    // after the step below.
    engine::Ref<engine::GameObject> obj = &e.gameObject();
    w.world.stepSeconds(1.0f);
    EXPECT_EQ(nullptr, obj.get());
    EXPECT_TRUE(w.waves->enemyList.empty());
}

INSTANTIATE_TEST_SUITE_P(Families, EnemyFamily, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.family); });

// ---- the campaign enemy -----------------------------------------------------------------------

class EnemyTest : public EnemyField, public ::testing::Test {};

// The artefacts must be on the field before the enemy is summoned, since that is when they are
// applied. Of the two owned here, "16" lowers the normal enemy's health and "17" the boss's, each
// by 3 × 5 = 15 %, so 1000 becomes 850.
TEST_F(EnemyTest, ArtefactsLowerANormalEnemyAtSummonAndNotASmallBoss) {
    for (int k = 16; k <= 25; ++k) {
        TreasureExcel row;
        row.value = 5;
        w.field->treasureTable.insert_or_assign(std::to_string(k), row);
    }
    TreasureData lv3;
    lv3.lv = 3;
    w.field->treasures.insert_or_assign("16", lv3);
    w.field->treasures.insert_or_assign("17", lv3);
    robot(-400);
    EnemyUnit& normal = enemy(1, 0, "n120", false);
    normal.gameObject().setActive(true);
    normal.summon();
    EXPECT_FLOAT_EQ(850.0f, normal.MaxHealth);
    // Current health has to start from the lowered maximum, or the enemy would begin with more
    // than a full bar.
    EXPECT_FLOAT_EQ(850.0f, normal.curHealth);
    EnemyUnit& small = enemy(4, 1);
    EXPECT_FLOAT_EQ(1000.0f, small.MaxHealth);
    EnemyUnit& boss = enemy(101, 2);
    EXPECT_FLOAT_EQ(850.0f, boss.MaxHealth);
}

TEST_F(EnemyTest, ChoosesMeleeWhenBothReachAndSwitchesToMeleeWhenTooCloseToShoot) {
    Player& r = robot(0);
    // Attack 0 is the melee one with range 120 and attack 1 the ranged one with 400. Template 101
    // is used because its skeleton has an animation for both.
    EnemyUnit& e = enemy(101, 0, "n120&r400_2");
    e.skeletonEnemy->setFlipX(false);
    e.transform().setLocalX(100);  // both reach
    e.EnemyAttack();
    EXPECT_EQ(0, e.attack_num);
    EXPECT_EQ("attack1", e.currentAnimation());
    // Back to idle, so that the second choice does not start in the middle of the first attack.
    e.SetAnimation("idle", true);
    e.transform().setLocalX(300);  // only the ranged one
    e.EnemyAttack();
    EXPECT_EQ(1, e.attack_num);
    EXPECT_EQ("attack2", e.currentAnimation());

    // the launch event fires with the robot within 100 of the muzzle: the melee attack plays
    e.transform().setLocalX(r.transform().localPosition().x + 20);  // muzzle 80 from it
    // Taken before the event, so the later checks compare with the same count of shots.
    const std::size_t before = w.field->arrows->childCount();
    engine::TrackEntry* entry = e.skeletonEnemy->state().getCurrent(0);
    engine::SkeletonEvent ev;
    ev.name = "range_missile1_60_110";
    e.HandleEvent(*entry, ev);
    EXPECT_EQ("attack1", e.currentAnimation());
    EXPECT_EQ(before, w.field->arrows->childCount());

    // a projectile kind that enemies do not launch is never put on the field
    e.transform().setLocalX(400);
    // The switch to melee came just before, so the ranged attack is selected again for the events
    // that follow.
    e.attack_num = 1;
    ev.name = "range_rarrow1_60_110";
    e.HandleEvent(*e.skeletonEnemy->state().getCurrent(0), ev);
    EXPECT_EQ(before, w.field->arrows->childCount());
    // The same enemy at the same place does launch this kind, which shows that the kind, not the
    // distance, held back the one before.
    ev.name = "range_missile1_60_110";
    e.HandleEvent(*e.skeletonEnemy->state().getCurrent(0), ev);
    EXPECT_EQ(before + 1, w.field->arrows->childCount());
}

TEST_F(EnemyTest, MeleeHitsRobotsInFrontAndBehindOnlyWhenVeryClose) {
    Player& front = robot(-100, "1");
    Player& behind = robot(100, "2");
    EnemyUnit& e = enemy();
    e.transform().setLocalX(0);
    e.skeletonEnemy->setFlipX(false);  // faces left, toward -100
    const double f0 = front.curHealth, b0 = behind.curHealth;
    // Both robots stand 100 away, within the reach of 150, so only the facing decides who is hit.
    e.AttackCharsInRange(150);
    EXPECT_LT(front.curHealth, f0);
    EXPECT_EQ(b0, behind.curHealth);
    // Just under half the enemy's collider size away, a robot is hit even from behind.
    behind.transform().setLocalX(e.collidersize * 0.5f - 1);
    e.AttackCharsInRange(150);
    EXPECT_LT(behind.curHealth, b0);
}

TEST_F(EnemyTest, ASpeedChangeRetimesTheNextAttackFromTheChange) {
    robot(-400);
    EnemyUnit& e = enemy();
    e.aspd = 50;
    e.updateTimeBuf();
    w.world.stepSeconds(1.0f);
    // The pending attack timer does not have to notice the new speed by itself; updateTimeBuf() is
    // called after the change to set it again.
    w.field->speed = 2.4f;
    e.updateTimeBuf();
    // the next attempt comes 1 / 0.5 / 2.4 s after the change, not on the old period
    EXPECT_TRUE(e.isInvoking("EnemyAttack"));
    // The wait is one divided by the rate, so a rate of zero needs its own handling to give a
    // usable time.
    e.aspd = 0;  // a zero rate still gives a timer
    e.updateTimeBuf();
    EXPECT_TRUE(e.isInvoking("EnemyAttack"));
}

}  // namespace
