// The raid robot over a small raid field: its places and held entry, the name tag, the body
// size, hits during the skill and under the shield, the hostile bomb's splash, drags, items
// after the result, facing, targets and shots.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/tween.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/label.h"
#include "game/battle/arrow.h"
#include "game/core/data/brelko_utils.h"
#include "tests/game/raid/raid_fixture.h"

using raid_test::Raid;

namespace {

// Puts a projectile of the given prefab type straight into the field's arrows. The name is set
// apart from the type, so a test picks by name whose shot it is, and atk is fixed at 100 so that a
// landed hit shows as lost health.
engine::GameObject* shot(Raid& r, const std::string& type, const std::string& name, float x) {
    engine::GameObject* a = engine::instantiate("Prefabs/range/" + type, r.field->arrows.get());
    a->setName(name);
    a->transform().setLocalX(x);
    a->getComponent<Arrow>()->atk = 100;
    return a;
}

TEST(BossUser, LeaderAndFriendsTakeTheirPlacesAndWaitForTheFight) {
    // Forty raids, each built with its own number from 100 to 139, collect the friend's start x.
    // Comparing whole sets at the end demands two things at once: each of the three places turns
    // up, and no fourth one does.
    std::set<float> spots;
    for (int i = 0; i < 40; ++i) {
        Raid r(100 + i);
        BossUser& friendUnit = r.robot("2", 1, false);
        spots.insert(friendUnit.StartPos.x);
        EXPECT_FLOAT_EQ(friendUnit.StartPos.y, -20);
    }
    EXPECT_EQ(spots, (std::set<float>{-480, -420, -360}));

    Raid r;
    BossUser& lead = r.robot("1", 0, true);
    EXPECT_FLOAT_EQ(lead.StartPos.x, -300);
    EXPECT_FLOAT_EQ(lead.StartPos.y, -20);
    // StartPos is where the unit is heading. The transform itself begins at -1000 and covers the
    // 700 units to -300 during the run-in.
    EXPECT_FLOAT_EQ(lead.transform().localPosition().x, -1000);
    EXPECT_TRUE(lead.stopupdate);
    EXPECT_EQ(lead.currentAnimation(), "run");
    // It starts moving 0.5 / 1.2 s later and arrives 1.6 / 1.2 s after that.
    r.world.stepSeconds(0.5f / 1.2f - 0.05f);
    // The clock stands at about 0.37 s here, just short of the 0.42 s at which the run begins.
    EXPECT_FLOAT_EQ(lead.transform().localPosition().x, -1000);
    // This brings the total to 1.8 s, 0.05 s past the arrival at 2.1 / 1.2 = 1.75 s.
    r.world.stepSeconds(1.6f / 1.2f + 0.1f);
    EXPECT_FLOAT_EQ(lead.transform().localPosition().x, -300);
    EXPECT_EQ(lead.currentAnimation(), "idle");
    EXPECT_TRUE(lead.stopupdate) << "still waiting for FightStart";
    // Arriving changes the animation to idle but starts nothing. The repeating playerUpdate is
    // scheduled by FightStart, so a unit that is never told to start stays passive.
    EXPECT_FALSE(lead.isInvoking("playerUpdate"));
    // Hits, drags and skills wait too.
    lead.OnAttacked(100, 0, false);
    EXPECT_DOUBLE_EQ(lead.curHealth, lead.MaxHealth);
    lead.onDragDropStart();
    EXPECT_FALSE(lead.drag);
    lead.FightStart();
    EXPECT_FALSE(lead.stopupdate);
    EXPECT_TRUE(lead.isInvoking("playerUpdate"));
}

TEST(BossUser, BodySizeIsTheGrownRadiusAndTheColliderGrowsOnce) {
    Raid r;
    BossUser& u = r.robot("1", 0, true);
    auto* c = u.getComponent<engine::CircleCollider2D>();
    // Both numbers must be 50.4. If the factor were applied to an already grown radius, 50.4 * 1.4
    // = 70.56 would come out instead.
    EXPECT_FLOAT_EQ(u.collidersize, 36 * 1.4f);
    EXPECT_FLOAT_EQ(c->radius(), 36 * 1.4f);
}

TEST(BossUser, TheLeaderShowsThePlayersNameTagAtItsHead) {
    Raid r;
    BossUser& u = r.robot("1", 0, true);
    engine::GameObject* tag = u.gameObject().find("UserName");
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->getComponentInChildren<engine::UILabel>(true)->text(), "Leader");
    EXPECT_EQ(u.gameObject().find("meArrow"), nullptr);
    // The text is there at once, but the tag's visibility and height are checked only after this
    // short wait.
    r.world.stepSeconds(0.15f);
    EXPECT_TRUE(tag->activeSelf());
    EXPECT_FLOAT_EQ(tag->transform().localPosition().y, u.headendYpos);
    // A friend's robot makes no tag of its own.
    BossUser& f = r.robot("2", 0, false);
    EXPECT_EQ(f.gameObject().find("UserName"), nullptr);
}

TEST(BossUser, HitsLandDuringTheSkillAndTheShieldShowsItsShare) {
    Raid r;
    BossUser& u = r.fighter("1", -300, 0, true);
    u.def = 0.2f;
    u.SetAnimation("skill", false);
    u.OnAttacked(100, 0.1f, false);
    // Bonus and defence are added before multiplying: 100 * (1 + 0.1 - 0.2) = 90, where separate
    // factors would give 100 * 1.1 * 0.8 = 88. The literals stay floats because a double 0.1
    // differs from the 0.1f handed in by more than the exact comparison allows.
    EXPECT_DOUBLE_EQ(u.MaxHealth - u.curHealth, 100.0 * (1.0 + 0.1f - 0.2f));
    u.SetAnimation("idle", true);
    const double before = u.curHealth;
    u.shieldT->setActive(true);
    // The first hit left its own damage label. Hiding the old labels makes the active one found
    // below the label of the shielded hit.
    for (engine::GameObject* c : r.field->damage->children()) c->setActive(false);
    u.OnAttacked(100, 0, true);
    // The shield lets three tenths through after defence: 100 * 0.8 * 0.3 = 24.
    EXPECT_NEAR(before - u.curHealth, 100.0 * (1.0 - 0.2f) * 0.3f, 1e-4);
    std::string shown;
    for (engine::GameObject* c : r.field->damage->children())
        if (c->activeSelf()) shown = c->getComponent<engine::UILabel>()->text();
    // rfind with position 0 matches only at the very start, so this checks the shield prefix and
    // leaves the number after it open.
    EXPECT_EQ(shown.rfind("보호막 ", 0), 0u) << shown;
}

TEST(BossUser, AHostileBombHitsEveryRobotCloserThan160Once) {
    Raid r;
    // With the bomb at 0, these places test the strict limit: 159 is inside and 160 is outside.
    // The robot at -100 is well within reach, so only its drag can explain its full health.
    BossUser& a = r.fighter("1", 0);
    BossUser& b = r.fighter("2", 159);
    BossUser& c = r.fighter("3", 160);
    BossUser& d = r.fighter("4", -100);
    d.drag = true;
    engine::GameObject* bomb = shot(r, "bomb", "enemy_shoot_bomb", 0);
    // Both robots report contact with the same bomb. If the first contact's splash reached b and
    // the second contact then hit b alone, b would have lost twice what a did, and the comparison
    // of the two losses would fail.
    a.onTriggerEnter2D(*bomb->getComponent<engine::Collider2D>());
    b.onTriggerEnter2D(*bomb->getComponent<engine::Collider2D>());
    EXPECT_LT(a.curHealth, a.MaxHealth);
    EXPECT_LT(b.curHealth, b.MaxHealth);
    EXPECT_DOUBLE_EQ(c.curHealth, c.MaxHealth) << "exactly 160 away";
    EXPECT_DOUBLE_EQ(d.curHealth, d.MaxHealth) << "a dragged robot takes no hit";
    EXPECT_DOUBLE_EQ(a.MaxHealth - a.curHealth, b.MaxHealth - b.curHealth) << "once each";
    EXPECT_TRUE(bomb->getComponent<Arrow>()->dead);
}

TEST(BossUser, ADraggedRobotStopsAShotButTakesNoDamage) {
    Raid r;
    BossUser& u = r.fighter("1", 0);
    u.onDragDropStart();
    ASSERT_TRUE(u.drag);
    engine::GameObject* bullet = shot(r, "bullet1", "enemy_shoot_bullet1", 0);
    u.onTriggerEnter2D(*bullet->getComponent<engine::Collider2D>());
    // The shot is used up on contact even though the damage is dropped, so it does not fly on to
    // another robot.
    EXPECT_TRUE(bullet->getComponent<Arrow>()->dead);
    EXPECT_DOUBLE_EQ(u.curHealth, u.MaxHealth);
}

TEST(BossUser, ThreeDragsAndADropClampedToTheField) {
    Raid r;
    BossUser& u = r.fighter("1", 0);
    for (int i = 0; i < 3; ++i) {
        u.onDragDropStart();
        EXPECT_TRUE(u.drag) << i;
        // Dropped at (900, 77), the robot lands at (600, -20): x is cut to the field's edge and y
        // returns to the ground line, however high it was let go.
        u.transform().setLocalPosition({900, 77, 0});
        u.onDragDropRelease(nullptr);
        EXPECT_EQ(u.transform().localPosition(), (engine::Vec3{600, -20, 0}));
    }
    // The three finished drags used up the allowance, so the fourth start is refused and drag
    // stays false.
    u.onDragDropStart();
    EXPECT_FALSE(u.drag);
}

TEST(BossUser, ItemsStopWithTheResultAndADeathKeepsTheirEffects) {
    Raid r;
    BossUser& u = r.fighter("1", 0, 0, true);
    u.boosterduraiton = 5;
    u.shieldduraiton = 5;
    r.field->decided = true;
    // A copy, not a reference: the clicks change the user's counts in place, and the comparisons
    // below need the old values.
    const UserData before = r.field->user;
    u.BoosterBtnClick();
    u.ShieldBtnClick();
    u.BombClick();
    EXPECT_EQ(r.field->user.booster, before.booster);
    EXPECT_EQ(r.field->user.shield, before.shield);
    EXPECT_EQ(r.field->user.bomb, before.bomb);
    EXPECT_FALSE(u.boosterT->activeSelf());
    // The same clicks now succeed, which shows that the decided flag alone held them back above.
    r.field->decided = false;
    u.BoosterBtnClick();
    u.ShieldBtnClick();
    EXPECT_EQ(r.field->user.booster, before.booster - 1);
    EXPECT_EQ(r.field->user.shield, before.shield - 1);
    u.shieldT->setActive(false);  // let the hit land
    u.OnAttacked(1e9, 1, false);
    ASSERT_TRUE(u.dead);
    EXPECT_TRUE(u.boosterT->activeSelf()) << "the booster runs out on its own";
    EXPECT_TRUE(r.field->booster->Disabled);
}

TEST(BossUser, TurnsOnlyWhileIdleOrRunning) {
    Raid r;
    BossUser& u = r.fighter("1", 0);
    u.SetAnimation("walk", true);
    // The facing is read rather than assumed, so the test asks for the opposite of whatever the
    // robot has and holds for either starting side.
    const bool facing = u.skeletonHero->flipX();
    u.setAniDirection(!facing);
    EXPECT_EQ(u.skeletonHero->flipX(), facing);
    u.SetAnimation("idle", true);
    u.setAniDirection(!facing);
    EXPECT_EQ(u.skeletonHero->flipX(), !facing);
}

TEST(BossUser, AHiddenBossIsStillATargetAndADeadOneIsNot) {
    Raid r;
    BossUser& u = r.fighter("1", 0);
    BossEnemy& b = r.boss(101, "n160", false);
    u.FindNearEnemy();
    EXPECT_EQ(u.nearEnemy.get(), &b.gameObject());
    // Only the flag is set. The object is still in the field, so the search has to look at dead
    // and not just at presence.
    b.dead = true;
    u.FindNearEnemy();
    // A search without a result must clear the target found before, or the robot would keep aiming
    // at the dead boss.
    EXPECT_EQ(u.nearEnemy.get(), nullptr);
}

TEST(BossUser, ARangeEventFiresEvenWithoutALiveTarget) {
    Raid r;
    BossUser& u = r.fighter("1", 0, 2);
    engine::TrackEntry entry;
    engine::SkeletonEvent ev;
    // The second part of the event name picks the projectile: rbullet1 here becomes a child called
    // player_shoot_rbullet1.
    ev.name = "range_rbullet1_60_150";
    u.HandleEvent(entry, ev);
    int straight = 0;
    for (engine::GameObject* c : r.field->arrows->children())
        straight += c->name() == "player_shoot_rbullet1" ? 1 : 0;
    EXPECT_EQ(straight, 1) << "a straight shot flies toward the point range ahead";
    ev.name = "range_rarrow1_60_150";
    u.HandleEvent(entry, ev);
    // Stepping first gives an arc that is created a little later the chance to show up before the
    // check that there is none.
    r.world.step(2);
    for (engine::GameObject* c : r.field->arrows->children())
        EXPECT_NE(c->name(), "player_shoot_rarrow1") << "an arc needs a target";
    // Dead, it still fires.
    u.OnAttacked(1e9, 1, false);
    ASSERT_TRUE(u.dead);
    // The first bullet has to go before counting again, or the dead robot's single shot would make
    // two.
    BrelkoUtils::DestroyAllChild(r.field->arrows->transform());
    ev.name = "range_rbullet1_60_150";
    u.HandleEvent(entry, ev);
    straight = 0;
    for (engine::GameObject* c : r.field->arrows->children())
        straight += c->name() == "player_shoot_rbullet1" ? 1 : 0;
    EXPECT_EQ(straight, 1);
}

TEST(BossUser, ThePilotBuffReachesEveryRobotOfTheRaid) {
    Raid r;
    BossUser& friendUnit = r.fighter("2", -400);
    const float atk = friendUnit.atk;
    r.field->pilotRows.insert_or_assign("5", battle_test::pilotRow("5", "atk_10"));
    RobotExcel row = battle_test::robotRow("1", 0);
    r.field->robotRows.insert_or_assign("1", row);
    // This leader is built by hand because it needs a pilot in its record. The pilot and robot
    // rows are in the field's tables before SetRoboInfo runs, and the friend already stands in the
    // raid, so the buff has to reach a robot that joined earlier.
    engine::GameObject* obj =
        engine::Templates::instantiate("Prefabs/Player", r.field->robots.get());
    auto& lead = obj->addComponent<BossUser>();
    lead.gameScene = r.field;
    lead.mainRobo = true;
    RobotData rec;
    rec.pilot = 5;
    PilotMap pilots;
    pilots.insert_or_assign("5", PilotData{});
    UserData owner;
    owner.teamlist = {"1"};
    lead.SetRoboInfo(owner, "1", rec, {}, {}, pilots);
    r.world.stepSeconds(0.3f);
    // The row's atk_10 means ten percent: a friend with an attack of 100 would now have 110.
    EXPECT_FLOAT_EQ(friendUnit.atk, atk * 1.1f);
}

}  // namespace
