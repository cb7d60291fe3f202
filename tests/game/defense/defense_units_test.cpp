// The base defense's units over a small defense field: the robot families on lanes (the
// campaign's Player as the reference row), the defending robot's own rules (lane columns,
// drags with the lane snap, no walking, its own health bar, scaled shots), and the attackers
// (lanes in turn, the tower as the only target, lane-bound hits, bolts on death, scaled sizes).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/tween.h"
#include "engine/skeleton/mesh_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/widget.h"
#include "game/battle/player.h"
#include "game/core/widgets/health_bar.h"
#include "tests/game/defense/defense_units_fixture.h"

using namespace defense_test;

namespace {

// HandleEvent wants a track entry beside the event. This default-built one is shared by the tests,
// which vary just the event's name.
engine::TrackEntry entry;

// The name carries the whole message, parameters included: "range_rbullet2_60_150" asks for a shot
// of rbullet2 from a muzzle 60 ahead and 150 up, in skeleton units.
engine::SkeletonEvent event(const std::string& name) {
    engine::SkeletonEvent e;
    e.name = name;
    return e;
}

// A robot without a bar counts as one with a hidden bar, so a false result does not prove that the
// bar exists. A test that cares asserts healthBar first.
bool barShown(RobotUnit& r) {
    return r.healthBar && r.healthBar->gameObject().activeSelf();
}

// Matches the full name, side prefix included ("player_shoot_" or "enemy_shoot_" plus the bullet),
// among the direct children of the arrow layer. The pointers own nothing, so read them before the
// world steps on.
std::vector<engine::GameObject*> shotsNamed(Defense& d, const std::string& name) {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* c : d.field->arrows->children())
        if (c->name() == name) out.push_back(c);
    return out;
}

// ---- one row per robot family on a field with lanes ----------------------------------------

struct RobotFamily {
    const char* name;
    // Builds a robot from a key and a job and returns it by its base type, so that one test body
    // can drive both families.
    std::function<RobotUnit&(Defense&, const std::string&, int)> make;
    // Seconds until the unit acts after set-up.
    float readySeconds;
    // True when the robot targets, strikes and is hit on its own lane alone. The lane tests derive
    // their expected result from this flag instead of branching by family.
    bool laneBound;
    float minX, maxX;
    // Factor on the distances used in reach arithmetic: 450 * 0.5 gives a range of 225, and 36 *
    // 0.5 a body size of 18.
    float geometry;
    // Factor on the physics circle, separate from geometry: the defending robot's circle grows to
    // 36 * 1.6 = 57.6 while its body size shrinks to 18.
    float colliderGrowth;
    // Whether the death of the last robot darkens the background. The tests place a single robot,
    // so its death is the last one.
    bool dimsAtLastDeath;
};

const RobotFamily kRobotFamilies[] = {
    {"Player",
     [](Defense& d, const std::string& key, int job) -> RobotUnit& {
         // addRobot() attaches a DefensePlayer, so this row repeats its set-up by hand for a
         // Player. The stat row goes in first because the field hands its tables out by pointer.
         d.field->robotRows.insert_or_assign(key, robotRow(key, job));
         // The team data is filled in before SetRoboInfo, which receives this user record.
         d.field->user.teamlist.push_back(key);
         d.field->user.t2 = 1;
         auto& p = battle_test::robotObject(*d.field->robots, key).addComponent<Player>();
         p.gameScene = d.field;
         p.SetRoboInfo(d.field->user, key, RobotData{}, {}, {}, {});
         return p;
     },
     4.0f + 1.6f, false, -600, 500, 1.0f, 1.4f, true},
    {"DefensePlayer",
     [](Defense& d, const std::string& key, int job) -> RobotUnit& { return d.addRobot(key, job); },
     2.0f, true, -460, 400, 0.5f, 1.6f, false},
};

class RobotFamilies : public ::testing::TestWithParam<RobotFamily> {
  protected:
    // Puts the robot at (x, lane 2's height) once it acts, facing right.
    RobotUnit& ready(Defense& d, const std::string& key, int job, float x = -100) {
        RobotUnit& r = GetParam().make(d, key, job);
        // Halts shrink with the play speed: at 1.2 a Player waits 5.6 / 1.2 + 0.1, about 4.8 s,
        // and a DefensePlayer 2 / 1.2 + 0.1, about 1.8 s.
        d.world.stepSeconds(GetParam().readySeconds / d.field->speed + 0.1f);
        // Lanes count from 1 but kPosYs from 0, so index 1 is lane 2. Moving the transform does
        // not touch floor, hence the two are set together; out of step, the robot would be drawn
        // on one lane and fight on another.
        r.transform().setLocalPosition({x, DefenseField::kPosYs[1], 0});
        r.floor = 2;
        return r;
    }
};

TEST_P(RobotFamilies, TakeBoundsAndScaledGeometryFromTheirFamily) {
    const RobotFamily& f = GetParam();
    Defense d;
    RobotUnit& r = f.make(d, "1", 2);
    EXPECT_FLOAT_EQ(r.minX, f.minX);
    EXPECT_FLOAT_EQ(r.maxX, f.maxX);
    EXPECT_FLOAT_EQ(r.range, 450 * f.geometry);
    EXPECT_FLOAT_EQ(r.collidersize, 36 * f.geometry);
    // The physics radius and collidersize start from the same 36 but scale by different factors,
    // so a change to one must not be copied to the other.
    EXPECT_FLOAT_EQ(r.getComponent<engine::CircleCollider2D>()->radius(), 36 * f.colliderGrowth);
}

TEST_P(RobotFamilies, TargetOnlyTheirLaneWhenLaneBound) {
    const RobotFamily& f = GetParam();
    Defense d;
    RobotUnit& r = ready(d, "1", 0);
    // The same distance on both sides: lane 1 is listed first.
    DefenseEnemy& other = d.standing(100, 1);
    // The robot stands at -100, so 100 and -300 are both 200 away. The tie goes to the first in
    // the list unless the lane rules that one out.
    DefenseEnemy& own = d.standing(-300, 2);
    r.FindNearEnemy();
    EXPECT_EQ(r.nearEnemy.get(), f.laneBound ? &own.gameObject() : &other.gameObject());
    // Setting the flag leaves the attacker in enemyList, so the search itself has to skip the
    // dead.
    own.dead = true;
    r.FindNearEnemy();
    EXPECT_EQ(r.nearEnemy.get(), f.laneBound ? nullptr : &other.gameObject());
    EXPECT_EQ(r.attackValid(), !f.laneBound);
    EXPECT_EQ(r.EmemyExist(), !f.laneBound);
}

TEST_P(RobotFamilies, TakeHostileShotsOfTheirLaneOnly) {
    const RobotFamily& f = GetParam();
    Defense d;
    RobotUnit& r = ready(d, "1", 0);
    // 20 above the robot's origin, inside its body circle, so the shot overlaps it without having
    // to fly there.
    const engine::Vec3 at = r.transform().localPosition() + engine::Vec3{0, 20, 0};
    d.shot("enemy_shoot", 1, at);
    d.world.step(2);
    // A robot that is not lane-bound has already lost health to the first shot, so the later
    // checks measure from here and not from MaxHealth.
    const double afterOtherLane = r.curHealth;
    EXPECT_EQ(afterOtherLane < r.MaxHealth, !f.laneBound);
    d.shot("player_shoot", 2, at);
    d.world.step(2);
    EXPECT_DOUBLE_EQ(r.curHealth, afterOtherLane) << "the own side's shots pass";
    d.shot("enemy_shoot", 2, at);
    d.world.step(2);
    // A hit costs damage + damage * (pierce - defence). The shot has pierce 0, so a defence of 0.2
    // would leave 80 of the 100.
    EXPECT_NEAR(afterOtherLane - r.curHealth, 100 + 100 * (0 - r.def), 0.01);
}

TEST_P(RobotFamilies, StrikeOnlyTheirLaneInReach) {
    const RobotFamily& f = GetParam();
    Defense d;
    RobotUnit& r = ready(d, "1", 0);
    // Both attackers stand 40 to the right, well within the reach of 100, so the lane is the one
    // difference between them.
    DefenseEnemy& own = d.standing(-60, 2);
    DefenseEnemy& other = d.standing(-60, 3);
    r.setAniDirection(true);
    r.AttackEnemysInRange(100);
    EXPECT_LT(own.curHealth, own.MaxHealth);
    EXPECT_EQ(other.curHealth < other.MaxHealth, !f.laneBound);
}

TEST_P(RobotFamilies, DieAndHandTheBodyOverWhenTheDeathEnds) {
    const RobotFamily& f = GetParam();
    Defense d;
    RobotUnit& r = ready(d, "1", 0);
    // Pierce 1 keeps the defence from cancelling the hit: the pierce term adds to the 50000 as
    // long as defence is below 1.
    r.OnAttacked(50000, 1, false);
    EXPECT_TRUE(r.dead);
    EXPECT_TRUE(r.stopupdate);
    EXPECT_EQ(r.currentAnimation(), "death");
    // The tick must be cancelled at death, or the dead robot would go on looking for targets under
    // its death animation.
    EXPECT_FALSE(r.isInvoking("playerUpdate"));
    EXPECT_FALSE(barShown(r));
    EXPECT_EQ(d.field->darkened, f.dimsAtLastDeath ? 1 : 0);
    // PlayerDie comes when the death animation is over, not with the fatal hit. The count of one
    // also shows that it is not called twice.
    d.world.stepSeconds(2.0f);
    ASSERT_EQ(d.field->died.size(), 1u);
    EXPECT_EQ(d.field->died[0], "char1");
}

// gtest needs unique test names made of letters, digits and underscores, which is why the rows
// carry a plain name.
INSTANTIATE_TEST_SUITE_P(Families, RobotFamilies, ::testing::ValuesIn(kRobotFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the defending robot's own rules -----------------------------------------------------

struct Formation {
    // How many robots the player owns. They exist as map keys; just the one under test is built.
    int owned;
    // Place in the map order, from 0. It decides the lane (index % 3 + 1) and the column (index /
    // 3).
    int index;
    // Whether the robot is first in the team list. That matters with fewer than three owned, where
    // the leader takes the middle lane.
    bool leader;
    int lane;
    float x;
};

class FormationCase : public ::testing::TestWithParam<Formation> {};

TEST_P(FormationCase, StandsInLaneColumnsByTheRobotMapOrder) {
    const Formation& c = GetParam();
    Defense d;
    std::vector<std::string> keys;
    for (int i = 0; i < c.owned; ++i) keys.push_back(std::to_string(i + 1));
    // The keys and the team must be in place before addRobot, since the robot gets its spot while
    // it is set up. A key that is missing from the list would be appended and change the count.
    d.own(keys);
    const std::string key = keys[static_cast<std::size_t>(c.index)];
    d.field->user.teamlist = {c.leader ? key : std::string("none")};
    DefensePlayer& r = d.addRobot(key, 0);
    EXPECT_EQ(r.floor, c.lane);
    EXPECT_FLOAT_EQ(r.StartPos.x, c.x);
    EXPECT_FLOAT_EQ(r.StartPos.y, DefenseField::kPosYs[static_cast<std::size_t>(c.lane - 1)]);
    // The start position is taken as it is, even left of minX: the row with 30 robots expects -480
    // although the bound is -460.
    EXPECT_EQ(r.transform().localPosition(), r.StartPos) << "no run-in, no clamp";
}

// The expected x follows -100 - 38 * (owned / 3) + 76 * (index / 3) in whole-number division.
// Seven owned, index 3: -100 - 76 + 76 = -100. Three owned, index 0: -100 - 38 = -138. Thirty
// owned, index 0: -100 - 380 = -480.
INSTANTIATE_TEST_SUITE_P(
    Columns, FormationCase,
    ::testing::Values(Formation{7, 0, false, 1, -176}, Formation{7, 2, false, 3, -176},
                      Formation{7, 3, false, 1, -100}, Formation{7, 5, false, 3, -100},
                      Formation{7, 6, false, 1, -24},
                      // Fewer than three: the leader in the middle lane,
                      // the other by the general rule on the same spot.
                      Formation{2, 1, true, 2, -100}, Formation{2, 1, false, 2, -100},
                      Formation{2, 0, false, 1, -100},
                      // Three or more: the leader has no place of its own.
                      Formation{3, 0, true, 1, -138}, Formation{30, 0, false, 1, -480}));

TEST(DefensePlayer, AUnitLeftOfTheBoundIsMovedOntoItByItsFirstTick) {
    Defense d;
    std::vector<std::string> keys;
    // Thirty robots push the first column to -480, which is 20 left of the bound; fewer columns
    // might not cross it.
    for (int i = 0; i < 30; ++i) keys.push_back(std::to_string(i + 1));
    d.own(keys);
    DefensePlayer& r = d.addRobot("1", 0);
    d.settle();
    EXPECT_FLOAT_EQ(r.transform().localPosition().x, -480) << "nothing to fight: it stands";
    // At 600 the attacker is far out of reach. Its presence is enough to let the tick run as far
    // as the bounds check.
    d.standing(600, 1);
    d.world.stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(r.transform().localPosition().x, -460);
}

TEST(DefensePlayer, NeverWalksAndOnlyItsBodyFollowsTheSpeed) {
    Defense d;
    DefensePlayer& r = d.addRobot("1", 0);
    d.settle();
    // A base speed above zero shows that the zero below is a rule of this unit and not the product
    // of an empty row.
    r.origin_mspd = 100;
    d.field->speed = 2.4f;
    // The unit keeps values derived from the play speed, so a change of the field's speed reaches
    // its body through this call.
    r.updateTimeBuf();
    EXPECT_FLOAT_EQ(r.mspd, 0);
    EXPECT_FLOAT_EQ(r.skeletonHero->timeScale, 2.4f);
    EXPECT_FALSE(r.isInvoking("AiSkill")) << "no auto skill";
    const float x0 = r.transform().localPosition().x;
    d.standing(300, r.floor);
    d.world.stepSeconds(1.0f);
    EXPECT_FLOAT_EQ(r.transform().localPosition().x, x0);
    EXPECT_EQ(r.currentAnimation(), "idle");
    // Unflipped art looks left, for robots and attackers alike, so flipX true means facing right.
    EXPECT_FALSE(r.skeletonHero->flipX() == false) << "faces the attacker on the right";
}

TEST(DefensePlayer, EntersHealedAndHaltedForTwoSecondsOverTheSpeed) {
    Defense d;
    d.field->speed = 2.0f;
    DefensePlayer& r = d.addRobot("1", 0);
    EXPECT_TRUE(r.stopupdate);
    EXPECT_FALSE(barShown(r));
    // At speed 2 the 2 s halt lasts 1 s: still on at 0.9 s, over at 1.1 s.
    d.world.stepSeconds(0.9f);
    EXPECT_TRUE(r.stopupdate);
    d.world.stepSeconds(0.2f);
    EXPECT_FALSE(r.stopupdate);
    // A later wave: the wave manager halts it at the clear, then re-enters it.
    r.addHp(-300);
    EXPECT_TRUE(barShown(r));
    // Sets up the state at the end of a wave: hurt, halted and with the drags used up. InitPlayer
    // has to undo all three, the halt after its usual delay.
    r.stopupdate = true;
    r.dragNum = 5;
    r.InitPlayer(0);
    EXPECT_DOUBLE_EQ(r.curHealth, r.MaxHealth);
    EXPECT_FALSE(barShown(r));
    EXPECT_EQ(r.dragNum, 0);
    EXPECT_EQ(r.currentAnimation(), "idle");
    // InitPlayer starts the halt afresh, so the robot needs another full second before it acts.
    d.world.stepSeconds(1.1f);
    EXPECT_FALSE(r.stopupdate);
}

TEST(DefensePlayer, ShowsItsOwnBarOnlyWhileHurt) {
    Defense d;
    DefensePlayer& r = d.addRobot("1", 0);
    d.settle();
    ASSERT_NE(r.healthBar.get(), nullptr);
    EXPECT_EQ(r.healthBar->gameObject().parent(), &r.gameObject());
    // The bar hangs on the robot itself, 20 below its origin, and so moves along with it.
    EXPECT_FLOAT_EQ(r.healthBar->transform().localPosition().y, -20);
    EXPECT_FALSE(barShown(r));
    r.OnAttacked(100, 0, false);
    EXPECT_TRUE(barShown(r));
    // Heals the full nominal damage, which is at least what the hit took after defence. Equality
    // with MaxHealth therefore also checks that healing stops at the maximum.
    r.onHeal(100);
    EXPECT_DOUBLE_EQ(r.curHealth, r.MaxHealth);
    EXPECT_FALSE(barShown(r)) << "full again";
}

struct Drop {
    // Where the robot is let go. The lane comes from y alone, and x is kept within the bounds.
    float x, y;
    int lane;
    float landX;
};

class DropCase : public ::testing::TestWithParam<Drop> {};

TEST_P(DropCase, SnapsToTheLaneUnderTheDropHeight) {
    const Drop& c = GetParam();
    Defense d;
    DefensePlayer& r = d.addRobot("1", 0);
    d.settle();
    r.onDragDropStart();
    ASSERT_TRUE(r.drag);
    // Stands in for the pointer's movement: between start and release the robot may be anywhere,
    // off the lanes and outside the bounds.
    r.transform().setLocalPosition({c.x, c.y, 0});
    r.onDragDropRelease(nullptr);
    EXPECT_FALSE(r.drag);
    EXPECT_EQ(r.floor, c.lane);
    EXPECT_EQ(
        r.transform().localPosition(),
        (engine::Vec3{c.landX, DefenseField::kPosYs[static_cast<std::size_t>(c.lane - 1)], 0}));
}

// The pairs sit on either side of the lane borders: 47 is lane 1 and 46 lane 2, -153 is lane 2 and
// -154 lane 3. Heights beyond the outer lanes still snap to them, and x -500 and 450 land on the
// bounds -460 and 400.
INSTANTIATE_TEST_SUITE_P(Heights, DropCase,
                         ::testing::Values(Drop{0, 47, 1, 0}, Drop{0, 46, 2, 0},
                                           Drop{0, -153, 2, 0}, Drop{0, -154, 3, 0},
                                           Drop{-500, 300, 1, -460}, Drop{450, -600, 3, 400}));

TEST(DefensePlayer, DragsFiveTimesPerWaveAndNotWhileHalted) {
    Defense d;
    DefensePlayer& r = d.addRobot("1", 0);
    r.onDragDropStart();
    EXPECT_FALSE(r.drag) << "halted after set-up";
    d.settle();
    // Start and release without moving still uses up a drag. No time passes in the loop, so
    // nothing else can reset the count.
    for (int i = 0; i < 5; ++i) {
        r.onDragDropStart();
        EXPECT_TRUE(r.drag);
        r.onDragDropRelease(nullptr);
    }
    r.onDragDropStart();
    EXPECT_FALSE(r.drag) << "the sixth drag of the wave";
    r.InitPlayer(0);
    // InitPlayer clears the drag count but also halts the robot again, and a halted robot refuses
    // to be dragged.
    d.settle();
    r.onDragDropStart();
    EXPECT_TRUE(r.drag) << "a new wave";
    // A dragged robot takes no hits and does not tick.
    r.OnAttacked(100, 0, false);
    // The last start was not followed by a release, so the robot is still held when the hit
    // arrives.
    EXPECT_DOUBLE_EQ(r.curHealth, r.MaxHealth);
}

TEST(DefensePlayer, DodgesShowTheDamageAndLowPierceDoesNothing) {
    Defense d;
    DefensePlayer& r = d.addRobot("1", 0, [](RobotExcel& row) {
        row.avoid = 1.0f;
        row.def = 0.5f;
    });
    d.settle();
    r.OnAttacked(100, 0, false);
    EXPECT_DOUBLE_EQ(r.curHealth, r.MaxHealth);
    // The labels are a fixed set made in advance, so the active ones are the ones in use. With
    // defence 0.5 the hit would cost 50, so finding "100" shows that the dodge label prints the
    // damage before defence.
    bool dodged = false;
    for (engine::GameObject* c : d.field->damage->children())
        if (c->activeSelf() &&
            c->getComponent<engine::UILabel>()->text().find("100") != std::string::npos)
            dodged = true;
    EXPECT_TRUE(dodged) << "the dodge word with the damage";
    r.avoid = 0;
    // With pierce -0.5 against defence 0.5 the formula gives 100 + 100 * (-0.5 - 0.5) = 0.
    r.OnAttacked(100, 0.5f - 1.0f, false);
    EXPECT_DOUBLE_EQ(r.curHealth, r.MaxHealth) << "pierce 1 below defence does nothing";
}

TEST(DefensePlayer, DamageNumbersStartAtHalfTheCampaignSizeWithoutACap) {
    Defense d;
    DefensePlayer& r = d.addRobot("1", 0);
    d.settle();
    // The label is asked for directly, without a hit, so it is the one active label in the layer.
    r.showAttackDamage(40, false, std::nullopt);
    engine::GameObject* label = nullptr;
    for (engine::GameObject* c : d.field->damage->children())
        if (c->activeSelf()) label = c;
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->transform().localScale().x, 1.5f);
    // The label shrinks from 1.5 to 1.0 within 0.35 s over the play speed, about 0.29 s at 1.2.
    d.world.stepSeconds(0.35f / d.field->speed);
    EXPECT_NEAR(label->transform().localScale().x, 1.0f, 1e-4f);
}

// A shooter (job 2) on lane 1 with an attacker of its lane at a distance.
struct ShotCase {
    const char* name;
    // Gap to the attacker along x. The tested border is 100: nearer than that, the shooter strikes
    // by hand.
    float distance;
    const char* animation;
};

class RangedCase : public ::testing::TestWithParam<ShotCase> {};

TEST_P(RangedCase, ShootsBeyondAHundredAndStrikesNearer) {
    const ShotCase& c = GetParam();
    Defense d;
    d.own({"3"});
    DefensePlayer& r = d.addRobot("3", 2);
    d.settle();
    const float x = r.transform().localPosition().x;
    d.standing(x + c.distance, r.floor);
    r.setAniDirection(true);
    r.AttackClick();
    EXPECT_EQ(r.currentAnimation(), c.animation);
}

// 101 and 99 pin the border from both sides; 180 is well past it but inside the shooter's halved
// range of 225.
INSTANTIATE_TEST_SUITE_P(Reaches, RangedCase,
                         ::testing::Values(ShotCase{"Far", 180, "attack_range"},
                                           ShotCase{"JustBeyondAHundred", 101, "attack_range"},
                                           ShotCase{"Near", 99, "punch"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DefensePlayer, ShotsCarryTheLaneTheScaleAndEndBelowTheLane) {
    Defense d;
    d.own({"3"});
    DefensePlayer& r = d.addRobot("3", 2);
    d.settle();
    const engine::Vec3 p = r.transform().localPosition();
    d.standing(p.x + 200, r.floor);
    r.setAniDirection(true);
    // The event is handed over directly, so the shot does not depend on the timing of an attack
    // animation.
    r.HandleEvent(entry, event("range_rbullet2_60_150"));
    const auto shots = shotsNamed(d, "player_shoot_rbullet2");
    ASSERT_EQ(shots.size(), 1u);
    Arrow* a = shots[0]->getComponent<Arrow>();
    EXPECT_EQ(a->floor, r.floor);
    // The only owned robot stands on lane 1, hence index 0. The end height is tied to the lane and
    // not to the robot's current y.
    EXPECT_FLOAT_EQ(a->explodeY, DefenseField::kPosYs[0] + 20);
    EXPECT_FLOAT_EQ(a->scaleSize, 0.3f);
    EXPECT_FLOAT_EQ(shots[0]->transform().localScale().x, 0.5f);
    EXPECT_FLOAT_EQ(a->atk, r.atk);
    // Muzzle 60 ahead and 150 up in skeleton units, halved (the body faced right).
    const float s = r.skeletonHero->skeletonData()->scale();
    EXPECT_NEAR(shots[0]->transform().localPosition().x, p.x - 60 * s * 0.5f, 0.5f);
    // The muzzle is lifted by at least 25. That minimum takes over when the skeleton scale is
    // below a third, where 150 * s * 0.5 drops under 25.
    EXPECT_NEAR(shots[0]->transform().localPosition().y, p.y + std::max(150 * s * 0.5f, 25.0f),
                0.5f);
    // A shot event with the target nearer than 100 becomes a blow.
    DefenseEnemy& near = d.standing(p.x + 90, r.floor);
    (void)near;
    // The attacker at 200 is still there, so this also shows that the nearest one decides between
    // shot and blow.
    r.HandleEvent(entry, event("range_rbullet2_60_150"));
    EXPECT_EQ(shotsNamed(d, "player_shoot_rbullet2").size(), 1u);
    // Either blow is accepted, because the test does not fix which one the robot picks.
    EXPECT_TRUE(r.currentAnimation() == "punch" || r.currentAnimation() == "kick");
}

TEST(DefensePlayer, AnArcWithoutATargetIsNotShot) {
    Defense d;
    DefensePlayer& r = d.addRobot("5", 2);
    d.settle();
    r.HandleEvent(entry, event("range_rarrow1_60_170"));
    EXPECT_TRUE(shotsNamed(d, "player_shoot_rarrow1").empty());
    // The same event is sent twice; what changes in between is that an attacker now stands on the
    // lane.
    d.standing(r.transform().localPosition().x + 200, r.floor);
    r.HandleEvent(entry, event("range_rarrow1_60_170"));
    EXPECT_EQ(shotsNamed(d, "player_shoot_rarrow1").size(), 1u);
}

TEST(DefensePlayer, TheHealerHealsOnlyRobotsOfItsLane) {
    Defense d;
    d.own({"1", "2", "3", "4"});
    DefensePlayer& healer = d.addRobot("1", 3);
    DefensePlayer& other = d.addRobot("2", 0);
    d.settle();
    DefensePlayer& same = d.addRobot("4", 0);  // index 3: lane 1 like the healer
    // The third robot was added after the first wait and has a halt of its own to sit out.
    d.settle();
    ASSERT_EQ(healer.floor, same.floor);
    ASSERT_NE(healer.floor, other.floor);
    for (DefensePlayer* r : {&same, &other}) {
        // Putting both robots at the healer's x leaves the lane as the only reason for one to be
        // passed over.
        r->transform().setLocalX(healer.transform().localPosition().x);
        r->addHp(-500);
    }
    healer.SkillAttackEnemyInRange(100, 100);
    EXPECT_GT(same.curHealth, same.MaxHealth - 500);
    EXPECT_FLOAT_EQ(static_cast<float>(other.curHealth), other.MaxHealth - 500);
}

// ---- the attackers ------------------------------------------------------------------------

TEST(DefenseEnemy, TakesTheLanesInTurnAndABossTakesTheMiddle) {
    Defense d;
    // 0 is a common attacker, 1 a small boss and 2 a boss.
    const int kinds[] = {0, 0, 2, 0, 1, 0};
    // The last lane runs 1, 2, 3, 1, 2 over the five others. The boss goes to lane 2 without using
    // a turn, so the attacker after it gets lane 3. The small boss takes its turn like the rest.
    const int lanes[] = {1, 2, 2, 3, 1, 2};
    for (int i = 0; i < 6; ++i) {
        DefenseEnemy& e = d.release(kinds[i] == 2 ? 101 : 1, kinds[i]);
        EXPECT_EQ(e.floor, lanes[i]) << "attacker " << i;
        EXPECT_EQ(
            e.transform().localPosition(),
            (engine::Vec3{720, DefenseField::kPosYs[static_cast<std::size_t>(lanes[i] - 1)], 0}));
        EXPECT_TRUE(e.skeletonEnemy->flipX()) << "mirrored until its first step";
    }
    EXPECT_EQ(d.field->oldfloor, 2);
}

TEST(DefenseEnemy, ScalesItsReachesAndBodyAndMovesItsBar) {
    Defense d;
    DefenseEnemy& e = d.release(1);
    const float s = e.skeletonEnemy->skeletonData()->scale();
    ASSERT_EQ(e.ranges.size(), 1u);
    EXPECT_FLOAT_EQ(e.ranges[0], 120 * s * 0.5f);
    // As with the robots, the body size for reach arithmetic shrinks (22 to 11) while the physics
    // radius grows (22 to 30.8).
    EXPECT_FLOAT_EQ(e.collidersize, 22 * 0.5f);
    EXPECT_FLOAT_EQ(e.getComponent<engine::CircleCollider2D>()->radius(), 22 * 1.4f);
    EXPECT_GT(e.headendYpos, 0);
    EXPECT_FLOAT_EQ(e.healthBar->transform().localPosition().y, -20);
    EXPECT_FALSE(e.healthBar->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(e.targetAimHeight(), e.headendYpos * 0.25f);
    EXPECT_FLOAT_EQ(e.mspd, 20 * 1.5f) << "half as fast again as the row";
}

TEST(DefenseEnemy, WalksToTheTowerByItsScaledStepAndStopsAtContact) {
    Defense d;
    d.addRobot("1", 0);
    DefenseEnemy& e = d.release(1);
    const float x0 = e.transform().localPosition().x;
    // Long enough for the first step to finish and too short for a second one to add to the
    // distance.
    d.world.stepSeconds(0.2f + 0.2f + 0.01f);
    // Speed 30 (the row's 20 and half again) * play speed 1.2 * 0.7 * scale 0.5 = 12.6 units a
    // step.
    const float step = 30 * 1.2f * 0.7f * 0.5f;
    EXPECT_NEAR(e.transform().localPosition().x, x0 - step, 0.05f);
    EXPECT_FALSE(e.skeletonEnemy->flipX()) << "faces the tower on the left";
    // At the tower it stands.
    const float tx = d.field->tower->transform().localPosition().x;
    // A step still under way would go on writing x and carry the attacker off the spot set next.
    engine::tweens().kill(e.gameObject());
    // Contact is the sum of both body sizes, 11 + 60 = 71, which puts the attacker at -489 for a
    // tower at -560.
    e.transform().setLocalX(tx + e.collidersize + d.field->towerSize);
    d.world.stepSeconds(0.25f);
    EXPECT_EQ(e.currentAnimation(), "idle");
    EXPECT_FLOAT_EQ(e.transform().localPosition().x, tx + e.collidersize + d.field->towerSize);
}

TEST(DefenseEnemy, WalksPastRobotsAndStandsStillWithoutATower) {
    Defense d;
    DefensePlayer& r = d.addRobot("1", 0);
    DefenseEnemy& e = d.release(1);
    // Five units from the robot the two bodies overlap; if robots counted as targets, the attacker
    // would stop here.
    e.transform().setLocalX(r.transform().localPosition().x + 5);
    d.world.stepSeconds(0.45f);
    EXPECT_LT(e.transform().localPosition().x, r.transform().localPosition().x + 5)
        << "a robot is no target";
    // Two ways to have no target: no tower object at all, or one that still stands but is reported
    // dead. Each gets a fresh field.
    for (bool gone : {true, false}) {
        Defense d2;
        d2.addRobot("1", 0);
        DefenseEnemy& e2 = d2.release(3, 0, enemyRow(500, "r450_2"));
        if (gone)
            d2.field->tower = nullptr;
        else
            d2.field->towerIsDead = true;
        e2.transform().setLocalX(-300);
        d2.world.stepSeconds(3.0f);
        EXPECT_FLOAT_EQ(e2.transform().localPosition().x, -300);
        EXPECT_EQ(e2.currentAnimation(), "walk") << "no attack";
        EXPECT_TRUE(shotsNamed(d2, "enemy_shoot_arrow1").empty());
    }
}

TEST(DefenseEnemy, StrikesOnlyTheTowerInReachAndFacing) {
    Defense d;
    d.addRobot("1", 0);
    DefenseEnemy& e = d.release(1);
    const float tx = d.field->tower->transform().localPosition().x;
    // Walking is switched off so that x stays where the test puts it.
    e.cancelInvoke("DoMove");
    // Out of every reach: no attack plays.
    e.transform().setLocalX(tx + e.ranges[0] + 10);
    e.EnemyAttack();
    EXPECT_EQ(e.currentAnimation(), "walk");
    e.transform().setLocalX(tx + e.ranges[0] - 10);
    e.EnemyAttack();
    EXPECT_EQ(e.currentAnimation(), "attack1");
    // Starting the attack deals no damage by itself; the blow lands on the animation's
    // "attack_end" event.
    e.HandleEvent(entry, event("attack_end"));
    ASSERT_EQ(d.field->towerHits.size(), 1u);
    EXPECT_FLOAT_EQ(d.field->towerHits[0].damage, e.atk);
    EXPECT_FLOAT_EQ(d.field->towerHits[0].pierce, e.pierce);
    // Turned away and not touching: no blow.
    e.skeletonEnemy->setFlipX(true);
    // The distance is still within reach, so the facing alone stops the blow.
    e.AttackCharsInRange(e.ranges[0]);
    EXPECT_EQ(d.field->towerHits.size(), 1u);
}

TEST(DefenseEnemy, ShootsAlongItsLaneAtTheTower) {
    Defense d;
    d.addRobot("1", 0);
    // The next attacker takes the lane after the last one used, so 1 here yields lane 2.
    d.field->oldfloor = 1;
    DefenseEnemy& e = d.release(3, 0, enemyRow(500, "r450_2"));
    ASSERT_EQ(e.floor, 2);
    e.cancelInvoke("DoMove");
    e.transform().setLocalX(0);
    e.setDriection(*d.field->tower);
    e.HandleEvent(entry, event("range_arrow1_30_50"));
    const auto shots = shotsNamed(d, "enemy_shoot_arrow1");
    ASSERT_EQ(shots.size(), 1u);
    Arrow* a = shots[0]->getComponent<Arrow>();
    EXPECT_EQ(a->floor, 2);
    EXPECT_FLOAT_EQ(a->explodeY, DefenseField::kPosYs[1] + 20);
    EXPECT_FLOAT_EQ(a->scaleSize, 0.3f);
    // A shot carries range_power, which comes from the attack text, and not the melee atk.
    EXPECT_FLOAT_EQ(a->atk, e.range_power);
    EXPECT_FLOAT_EQ(shots[0]->transform().localScale().x, 0.5f);
    // Too close to the tower: the blow instead.
    e.transform().setLocalX(d.field->tower->transform().localPosition().x + 10);
    // The event asks for a shot, but at 10 from the tower's centre the attacker is well inside
    // contact distance, so the count stays at one and the melee animation plays.
    e.HandleEvent(entry, event("range_arrow1_30_50"));
    EXPECT_EQ(shotsNamed(d, "enemy_shoot_arrow1").size(), 1u);
    EXPECT_EQ(e.currentAnimation(), "attack1");
}

TEST(DefenseEnemy, ItsShotHitsARobotOfItsLaneOnTheWayAndPassesOthers) {
    Defense d;
    d.own({"1", "2"});
    DefensePlayer& lane1 = d.addRobot("1", 0);
    DefensePlayer& lane2 = d.addRobot("2", 0);
    d.settle();
    d.field->oldfloor = 1;
    DefenseEnemy& e = d.release(3, 0, enemyRow(500, "r450_2"));
    ASSERT_EQ(e.floor, lane2.floor);
    e.cancelInvoke("DoMove");
    // Without this the attacker could fire on its own during the 3 s, and the damage would no
    // longer be that of one shot.
    e.cancelInvoke("EnemyAttack");
    e.transform().setLocalX(100);
    e.setDriection(*d.field->tower);
    e.HandleEvent(entry, event("range_bullet1_30_50"));
    d.world.stepSeconds(3.0f);
    // The shot's 10 against defence 0.2 with pierce 0.05: 10 + 10 * (0.05 - 0.2) = 8.5.
    EXPECT_NEAR(lane2.MaxHealth - lane2.curHealth, 10 + 10 * (0.05 - 0.2), 0.01);
    // With two robots owned both stand at x -100, so the shot passes this one's x too and spares
    // it by lane.
    EXPECT_DOUBLE_EQ(lane1.curHealth, lane1.MaxHealth);
    EXPECT_TRUE(d.tower().projectiles.empty()) << "the robot took it first";
}

TEST(DefenseEnemy, IsHitOnlyByRobotShotsOfItsLaneAndBombsSplashEveryLane) {
    Defense d;
    d.addRobot("1", 0);
    DefenseEnemy& e = d.standing(200, 1);
    DefenseEnemy& other = d.standing(240, 2);
    DefenseEnemy& far = d.standing(300, 3);
    const engine::Vec3 at = e.transform().localPosition() + engine::Vec3{0, 20, 0};
    // Two shots that must do nothing: a robot's shot from another lane, and an attacker's shot on
    // the right lane.
    d.shot("player_shoot", 2, at);
    d.shot("enemy_shoot", 1, at);
    d.world.step(2);
    EXPECT_FLOAT_EQ(e.curHealth, e.MaxHealth);
    d.shot("player_shoot", 1, at);
    d.world.step(2);
    EXPECT_NEAR(e.MaxHealth - e.curHealth, 100 + 100 * (0 - e.def), 0.01f);
    EXPECT_TRUE(e.healthBar->gameObject().activeSelf()) << "its bar from the first hit";
    // A bomb of lane 1 at e: every attacker within 80 in x, on any lane.
    engine::GameObject* bomb =
        engine::Templates::instantiate("Prefabs/range/bomb", d.field->arrows.get());
    // The name decides whose shot it is, so the bomb needs the robots' prefix to hurt attackers.
    bomb->setName("player_shoot_bomb");
    bomb->transform().setLocalPosition(at);
    bomb->getComponent<Arrow>()->atk = 50;
    bomb->getComponent<Arrow>()->floor = 1;
    const float before = e.curHealth;
    // Measured in x from the bomb at 200, the attackers are 0, 40 and 100 away, against a splash
    // of 80.
    d.world.step(2);
    EXPECT_LT(e.curHealth, before);
    EXPECT_LT(other.curHealth, other.MaxHealth);
    EXPECT_FLOAT_EQ(far.curHealth, far.MaxHealth) << "100 away";
}

TEST(DefenseEnemy, IgnoresHitsOnceEveryRobotIsDead) {
    Defense d;
    DefensePlayer& r = d.addRobot("1", 0);
    DefenseEnemy& e = d.standing(200, r.floor);
    // The flag alone is set, with no death sequence, so the hit is refused because of the robots'
    // state and not because the field has changed.
    r.dead = true;
    e.OnAttacked("", 100, 0, false, false);
    EXPECT_FLOAT_EQ(e.curHealth, e.MaxHealth);
}

struct Bolts {
    int type;
    int bossType;
    // Whether the bolt pass is running, which doubles the payout.
    bool pass;
    int bolts;
};

class BoltCase : public ::testing::TestWithParam<Bolts> {};

TEST_P(BoltCase, EveryKillPaysBoltsAndTheBodyGoesWhenTheDeathEnds) {
    const Bolts& c = GetParam();
    Defense d;
    d.addRobot("1", 0);
    // The pass is stored as its end time, so one second beyond the field's clock still counts as
    // running.
    if (c.pass) d.field->lobby.month_bolt2 = d.field->now + 1;
    DefenseEnemy& e = d.release(c.type, c.bossType);
    const engine::Vec3 at = e.transform().localPosition();
    e.OnAttacked("", 1e6f, 1, false, false);
    EXPECT_TRUE(e.dead);
    // The field is told at the fatal hit, before the body is gone, and a second time once the
    // death animation has ended.
    EXPECT_EQ(d.field->aliveChecks, 1);
    ASSERT_EQ(d.field->drops.size(), 1u);
    EXPECT_EQ(d.field->drops[0].item, "i_bolt");
    EXPECT_EQ(d.field->drops[0].num, c.bolts);
    EXPECT_EQ(d.field->drops[0].at, at);
    EXPECT_EQ(d.field->user.kills, 0) << "no kill counter in the defense";
    EXPECT_FALSE(e.isInvoking("DoMove"));
    EXPECT_FALSE(e.isInvoking("EnemyAttack"));
    // A Ref turns false when its object is destroyed, whereas e would dangle after the wait and
    // must not be used there.
    engine::Ref<engine::GameObject> obj(&e.gameObject());
    d.world.stepSeconds(3.0f);
    EXPECT_EQ(d.field->aliveChecks, 2);
    EXPECT_TRUE(d.field->enemyList.empty());
    EXPECT_FALSE(obj);
}

// The payouts fit picture / 10 + 1 in whole numbers: 1 gives 1, 27 gives 3, 120 gives 13. Type 129
// would give 13 by its own number but gets 11 from picture 109. The pass turns 3 into 6.
INSTANTIATE_TEST_SUITE_P(Types, BoltCase,
                         ::testing::Values(Bolts{1, 0, false, 1}, Bolts{27, 1, false, 3},
                                           Bolts{27, 1, true, 6}, Bolts{120, 2, false, 13},
                                           // Drawn with picture 109, paid by the picture.
                                           Bolts{129, 2, false, 11}));

// One row per attacker kind: its lane, draw order, the artefacts that weaken it and its bar.
struct Kind {
    const char* name;
    int bossType;
    int type;
    int lane;  // the first of the scene
    int drawOrder;
    const char* artefact;  // the health artefact of its kind ("" none)
};

class KindCase : public ::testing::TestWithParam<Kind> {};

TEST_P(KindCase, TakesItsLaneOrderArtefactsAndOwnBar) {
    const Kind& k = GetParam();
    Defense d;
    d.addRobot("1", 0);
    TreasureExcel row;
    row.value = 2;
    // Both artefacts are owned in every case, so the health shows that an attacker is weakened by
    // the one for its kind and not by both. They go in before the release because health is worked
    // out on joining.
    for (const char* key : {"16", "17"}) {
        d.field->treasures.insert_or_assign(key, TreasureData{10, 0});
        d.field->treasureRows.insert_or_assign(key, row);
    }
    DefenseEnemy& e = d.release(k.type, k.bossType, enemyRow(500));
    EXPECT_EQ(e.floor, k.lane);
    // The panel and the skeleton's mesh must share one order, or the bar and the body could be
    // sorted apart. A boss is one above the rest.
    EXPECT_EQ(e.getComponent<engine::UIPanel>()->sortingOrder(), k.drawOrder);
    EXPECT_EQ(e.skeletonEnemy->meshRenderer()->sortingOrder(), k.drawOrder);
    // Level 10 * value 2 * 0.01 takes off a fifth: 500 - 100 = 400.
    EXPECT_FLOAT_EQ(e.MaxHealth,
                    std::string(k.artefact).empty() ? 500 : 500 - 500 * 10 * 2 * 0.01f);
    // Its own bar, never the scene's, from the first hit on.
    EXPECT_FALSE(e.healthBar->gameObject().activeSelf());
    e.OnAttacked("", 100, 0, false, false);
    EXPECT_TRUE(e.healthBar->gameObject().activeSelf());
    // Leaves the bar time to reach its new level before the fill is compared.
    d.world.stepSeconds(1.5f);
    EXPECT_NEAR(e.healthBar->fillAmount(), e.curHealth / e.MaxHealth, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindCase,
                         ::testing::Values(Kind{"Normal", 0, 1, 1, -100, "16"},
                                           Kind{"SmallBoss", 1, 2, 1, -100, ""},
                                           Kind{"Boss", 2, 101, 2, -99, "17"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a wave in miniature ------------------------------------------------------------------

TEST(DefenseFight, RobotsHoldTheirLanesAndEveryKillPays) {
    Defense d;
    // All three keys are given first, so the robots take lanes 1, 2 and 3. Added without this,
    // each would be placed by the count owned at that moment.
    d.own({"1", "2", "3"});
    d.addRobot("1", 0);
    d.addRobot("2", 2);
    d.addRobot("3", 0);
    // Released in turn from lane 1, the six attackers come two to a lane, so each robot has to win
    // its own lane.
    for (int i = 0; i < 6; ++i) d.release(1, 0, enemyRow(150));
    d.world.stepSeconds(40.0f);
    EXPECT_TRUE(d.field->enemyList.empty()) << "every attacker fell";
    EXPECT_EQ(d.field->drops.size(), 6u);
    // An empty hit list also covers the time before the last kill: no attacker struck the tower on
    // its way down.
    EXPECT_TRUE(d.field->towerHits.empty()) << "none reached the tower";
}

}  // namespace
