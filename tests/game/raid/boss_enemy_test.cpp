// The raid's boss over a small raid field with raid robots: its fixed spot and draw order,
// targets, steps, hits and the result flag, the boss bar, projectile tags and the bomb splash,
// the artefact debuffs and its death.
#include <gtest/gtest.h>

#include "engine/core/tween.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/widget.h"
#include "game/battle/arrow.h"
#include "tests/game/raid/raid_fixture.h"

using raid_test::Raid;

namespace {

TEST(BossEnemy, StandsAtItsFixedSpotBehindTheRobotsFacingRight) {
    // A fresh Raid for each number keeps the runs apart. All three expect the same spot and draw
    // order, so neither may depend on the kind of boss.
    for (int n : {101, 107, 120}) {
        Raid r;
        BossEnemy& b = r.boss(n);
        EXPECT_EQ(b.transform().localPosition(), (engine::Vec3{680, -24, 0})) << n;
        EXPECT_EQ(b.getComponent<engine::UIPanel>()->sortingOrder(), -276);
        EXPECT_EQ(b.getComponent<engine::UIPanel>()->depth(), -276);
        EXPECT_TRUE(b.skeletonEnemy->flipX()) << "the mirror set at summon stays";
        EXPECT_EQ(b.enemyType, n);
        EXPECT_FALSE(b.healthBar->gameObject().activeSelf());
        EXPECT_TRUE(b.isInvoking("DoMove"));
        EXPECT_TRUE(b.isInvoking("EnemyAttack"));
        EXPECT_EQ(r.bossBarText(), "5000/5000");
    }
}

TEST(BossEnemy, TargetsTheNearestRaidRobotNotDeadOrDragged) {
    Raid r;
    BossUser& far = r.fighter("1", -400);
    BossUser& near = r.fighter("2", 300);
    BossEnemy& b = r.boss();
    // From the boss at x 680 the robot at 300 is 380 away and the one at -400 is 1080 away. near
    // is still dragged when far dies, which leaves no target.
    EXPECT_EQ(b.getNearPlayer(), &near.gameObject());
    near.drag = true;
    EXPECT_EQ(b.getNearPlayer(), &far.gameObject());
    far.dead = true;
    EXPECT_EQ(b.getNearPlayer(), nullptr);
    // With no robot to turn to, it neither moves nor attacks.
    const float x = b.transform().localPosition().x;
    b.DoMove();
    b.EnemyAttack();
    r.world.stepSeconds(1.0f);
    EXPECT_FLOAT_EQ(b.transform().localPosition().x, x);
    EXPECT_EQ(b.currentAnimation().find("attack"), std::string::npos);
}

TEST(BossEnemy, WalksByMoveSpeedTimesSpeedTimesSevenTenths) {
    Raid r;
    r.fighter("1", -400);
    BossEnemy& b = r.boss();
    // Both repeating calls are cancelled so that the single DoMove below is the whole movement
    // measured.
    b.cancelInvoke("DoMove");
    b.cancelInvoke("EnemyAttack");
    const float x0 = b.transform().localPosition().x;
    b.DoMove();
    r.world.stepSeconds(0.3f);
    // 12 × 1.2 × 0.7 = 10.08 units. x0 minus the new x is positive, so the step goes left, towards
    // the robot at -400.
    EXPECT_NEAR(x0 - b.transform().localPosition().x, 12 * 1.2f * 0.7f, 0.001f);
    // Once the result is decided it stands.
    r.field->decided = true;
    const float x1 = b.transform().localPosition().x;
    b.DoMove();
    r.world.stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(b.transform().localPosition().x, x1);
}

TEST(BossEnemy, HitsShowOnTheBossBarAndStopWithTheResult) {
    Raid r;
    r.fighter("1", -400);
    BossEnemy& b = r.boss();
    b.def = 0.3f;
    b.OnAttacked("", 100, 0.1f, false, false);
    // 100 × (1 - (0.3 - 0.1)) = 80 comes off the 5000: the hit's 0.1 weakens def before def
    // reduces the damage.
    EXPECT_FLOAT_EQ(b.curHealth, 4920);
    EXPECT_EQ(r.bossBarText(), "4920/5000");
    EXPECT_FALSE(b.healthBar->gameObject().activeSelf()) << "its own bar is never shown";
    b.def = 0;
    // The bar drops the fraction and does not round, while curHealth keeps the .9, as the check
    // after the result shows.
    b.setHp(1234.9f);
    EXPECT_EQ(r.bossBarText(), "1234/5000");
    // A hit after the result changes nothing and shows no number.
    r.field->decided = true;
    // Numbers left over from the first hit are hidden by hand, so one found active afterwards must
    // come from the late hits.
    for (engine::GameObject* c : r.field->damage->children()) c->setActive(false);
    b.OnAttacked("1", 100, 0, false, false);
    b.onMagic("1", 50);
    EXPECT_FLOAT_EQ(b.curHealth, 1234.9f);
    for (engine::GameObject* c : r.field->damage->children()) EXPECT_FALSE(c->activeSelf());
}

TEST(BossEnemy, ReactsToRobotShotsAndBombsSplashTheBossLayer) {
    Raid r;
    r.fighter("1", -400);
    BossEnemy& b = r.boss();
    // The boss tells shots apart by the object's name, so one prefab serves for all of them once
    // renamed. The trigger handler is then called directly, without waiting for colliders to meet.
    auto shot = [&](const std::string& name, float x) {
        engine::GameObject* a = engine::instantiate("Prefabs/range/bullet1", r.field->arrows.get());
        a->setName(name);
        a->transform().setLocalX(x);
        Arrow* arrow = a->getComponent<Arrow>();
        arrow->atk = 100;
        return arrow;
    };
    Arrow* own = shot("enemy_shoot_bullet1", 680);
    b.onTriggerEnter2D(*own->getComponent<engine::Collider2D>());
    EXPECT_FLOAT_EQ(b.curHealth, 5000);
    EXPECT_FALSE(own->dead);
    // A bomb 159.5 away still hits, once; a bomb 160 away does not.
    Arrow* nearBomb = shot("player_shoot_bomb", 680 - 159.5f);
    b.onTriggerEnter2D(*nearBomb->getComponent<engine::Collider2D>());
    EXPECT_FLOAT_EQ(b.curHealth, 4900);
    EXPECT_TRUE(nearBomb->dead);
    b.onTriggerEnter2D(*nearBomb->getComponent<engine::Collider2D>());
    EXPECT_FLOAT_EQ(b.curHealth, 4900) << "a spent bomb hits no more";
    Arrow* farBomb = shot("player_shoot_bomb", 680 - 160);
    b.onTriggerEnter2D(*farBomb->getComponent<engine::Collider2D>());
    EXPECT_FLOAT_EQ(b.curHealth, 4900);
}

TEST(BossEnemy, BossArtefactsLowerItsStatsAtSummon) {
    Raid r;
    for (const char* k : {"17", "19", "21", "23", "25"}) {
        TreasureExcel row;
        row.value = 5;
        r.field->treasureRows.insert_or_assign(k, row);
    }
    // Row value times the number held gives the percentage: 25 takes 5 × 3 = 15 % off the speed,
    // 17 takes 5 × 2 = 10 % off the health. They must be owned before r.boss, which applies them.
    r.field->owned.insert_or_assign("25", TreasureData{3, 0});
    r.field->owned.insert_or_assign("17", TreasureData{2, 0});
    r.field->owned.insert_or_assign("16", TreasureData{9, 0});  // a normal enemies' artefact
    BossEnemy& b = r.boss();
    EXPECT_FLOAT_EQ(b.mspd, 12 * 0.85f);
    EXPECT_FLOAT_EQ(b.MaxHealth, 5000 * 0.9f);
    EXPECT_EQ(r.bossBarText(), "4500/4500");
}

TEST(BossEnemy, DeathCountsAKillAndEndsTheRaidWhenItsAnimationEnds) {
    struct Row {
        bool quest;
        std::int64_t deadline;  // relative to now
        std::int32_t num;
        std::int64_t killsOn24;
    };
    // Quest "2" counts the kill in the second row alone: the first row has no quest, the third's
    // deadline equals now and is already over, and the fourth has num 1.
    const Row rows[] = {{false, 0, 0, 0}, {true, 100, 0, 1}, {true, 0, 0, 0}, {true, 100, 1, 0}};
    for (const Row& row : rows) {
        Raid r;
        r.fighter("1", -400);
        if (row.quest) {
            QuestData q;
            q.sec = r.field->now + row.deadline;
            q.num = row.num;
            r.field->quests.insert_or_assign("2", q);
        }
        BossEnemy& b = r.boss();
        const std::int64_t bolts = r.field->user.bolt;
        b.OnAttacked("", 1e7f, 0, false, false);
        EXPECT_TRUE(b.dead);
        EXPECT_EQ(r.field->user.kills, 1);
        EXPECT_EQ(r.field->user.killsOn24, row.killsOn24);
        EXPECT_EQ(r.field->user.bolt, bolts) << "nothing is dropped";
        EXPECT_EQ(r.field->darkAt.size(), 1u);
        EXPECT_FALSE(b.isInvoking("DoMove"));
        EXPECT_FALSE(b.isInvoking("EnemyAttack"));
        EXPECT_EQ(b.currentAnimation(), "death");
        // A Ref reads null once its object is destroyed, so after the death animation it can tell
        // a hidden boss from a removed one.
        engine::Ref<engine::GameObject> obj = &b.gameObject();
        r.world.stepSeconds(2.0f);
        ASSERT_NE(obj.get(), nullptr) << "the boss stays in the scene";
        EXPECT_EQ(r.field->bossDied.size(), 1u);
        EXPECT_FALSE(obj->activeSelf());
    }
}

TEST(BossEnemy, FiresEnemyShotsAtTheNearestRobotAndStrikesInReach) {
    Raid r;
    BossUser& robot = r.fighter("1", 100);
    BossEnemy& b = r.boss(101, "n160&r550_2");
    b.cancelInvoke("DoMove");
    b.cancelInvoke("EnemyAttack");
    b.transform().setLocalX(600);
    // EnemyAttack is cancelled, so the attack is chosen by hand: attack_num 1 together with
    // attack2. The shot leaves during the animation, hence the second of stepping before the
    // search.
    b.attack_num = 1;
    b.SetAnimation("attack2", false);
    r.world.stepSeconds(1.0f);
    bool fired = false;
    for (engine::GameObject* c : r.field->arrows->children())
        fired = fired || c->name() == "enemy_shoot_missile1";
    EXPECT_TRUE(fired);
    // A melee strike reaches the robot in front.
    BossEnemy& m = r.boss(102, "n160");
    m.cancelInvoke("DoMove");
    // 100 to the right of the robot is within the 160 struck, and without the mirror the boss
    // faces left, towards it. The strike is called directly and checked with no step in between.
    m.transform().setLocalX(robot.transform().localPosition().x + 100);
    m.skeletonEnemy->setFlipX(false);
    const double before = robot.curHealth;
    m.AttackCharsInRange(160);
    EXPECT_LT(robot.curHealth, before);
}

}  // namespace
