// The duel's robot families beside the campaign's robot, over the behaviours they share with
// their differences as columns: placement and run-in, targeting, the step, hit and shot tags,
// drags and death. Scripted enemies stand in for the other side.
#include <gtest/gtest.h>

#include <cmath>

#include "game/battle/player.h"
#include "tests/game/pvp/duel_fixture.h"

using namespace pvp_test;

namespace {

struct FamilyRow {
    const char* name;
    std::function<RobotUnit&(Battle&, const std::string&, int, bool)> make;
    float leaderX;
    // The x of a job-2 robot that is not the leader.
    float secondX;
    // The run-in starts this far from the robot's place.
    float entryOffset;
    // Faces toward larger x after set-up.
    bool facesRight;
    float minX, maxX, stepFactor;
    const char* hitTag;
    const char* shotTag;
    int maxDrags;
    // Halted after the run-in until FightStart.
    bool waitsForFight;
    // A hidden target is still found (no visibility test).
    bool findsHidden;
};

template <class U>
RobotUnit& make(Battle& b, const std::string& key, int job, bool leader) {
    return addUnit<U>(b, *b.field, key, job, leader);
}

const FamilyRow kFamilies[] = {
    {"Player", make<Player>, -500, 2 * 35 - 500, -700, true, -600, 500, 2.4f, "enemy_shoot",
     "player_shoot", 5, false, false},
    {"PvpUser", make<PvpUser>, -500, 2 * 35 - 500, -700, true, -600, 600, 2.0f, "other_shoot",
     "user_shoot", 3, true, true},
    {"PvpOther", make<PvpOther>, 500, 550 - 2 * 35, 700, false, -600, 600, 2.0f, "user_shoot",
     "other_shoot", 0, true, true},
};

class Family : public ::testing::TestWithParam<FamilyRow> {
  protected:
    // Runs the robot in and, for the duel, through "GO".
    void enter(Battle& b, RobotUnit& r) {
        b.world.stepSeconds(4.0f / 1.2f + 1.6f / 1.2f + 0.1f);
        if (GetParam().waitsForFight) r.FightStart();
    }
};

TEST_P(Family, PlacesTheTeamAndRunsIn) {
    const FamilyRow& f = GetParam();
    Battle b;
    RobotUnit& lead = f.make(b, "1", 0, true);
    RobotUnit& second = f.make(b, "2", 2, false);
    EXPECT_FLOAT_EQ(lead.StartPos.x, f.leaderX);
    EXPECT_FLOAT_EQ(lead.StartPos.y, -20);
    EXPECT_FLOAT_EQ(second.StartPos.x, f.secondX);
    EXPECT_FLOAT_EQ(second.StartPos.y, 5);
    EXPECT_FLOAT_EQ(lead.minX, f.minX);
    EXPECT_FLOAT_EQ(lead.maxX, f.maxX);
    EXPECT_EQ(lead.skeletonHero->flipX(), f.facesRight);
    EXPECT_FLOAT_EQ(lead.transform().localPosition().x, f.leaderX + f.entryOffset);
    EXPECT_TRUE(lead.stopupdate);
    b.world.stepSeconds(4.0f / 1.2f + 1.6f / 1.2f + 0.1f);
    EXPECT_FLOAT_EQ(lead.transform().localPosition().x, f.leaderX);
    EXPECT_EQ(lead.stopupdate, f.waitsForFight);
    EXPECT_EQ(lead.isInvoking("playerUpdate"), !f.waitsForFight);
    lead.FightStart();
    EXPECT_FALSE(lead.stopupdate);
    EXPECT_TRUE(lead.isInvoking("playerUpdate"));
}

TEST_P(Family, TargetsTheNearestLivingEnemyFirstOnATie) {
    const FamilyRow& f = GetParam();
    Battle b;
    RobotUnit& r = f.make(b, "1", 0, true);
    enter(b, r);
    const float x = r.transform().localPosition().x;
    // Distances 900, 400 and 400.
    auto& far = b.addEnemy(x - 900);
    auto& tieA = b.addEnemy(x + 400);
    auto& tieB = b.addEnemy(x - 400);
    r.FindNearEnemy();
    EXPECT_EQ(r.nearEnemy.get(), &tieA.gameObject());
    tieA.dead = true;
    r.FindNearEnemy();
    EXPECT_EQ(r.nearEnemy.get(), &tieB.gameObject());
    tieB.gameObject().setActive(false);
    r.FindNearEnemy();
    EXPECT_EQ(r.nearEnemy.get(), f.findsHidden ? &tieB.gameObject() : &far.gameObject());
}

TEST_P(Family, StepsTowardTheTargetByMoveSpeedTimesSpeedTimesItsFactor) {
    const FamilyRow& f = GetParam();
    Battle b;
    RobotUnit& r = f.make(b, "1", 0, true);
    enter(b, r);
    r.origin_mspd = 10;
    r.updateTimeBuf();
    EXPECT_FLOAT_EQ(r.mspd, 12);
    b.addEnemy(0);
    const float x0 = r.transform().localPosition().x;
    const float toward = x0 < 0 ? 1.0f : -1.0f;
    r.playerUpdate();
    b.world.stepSeconds(0.1f);
    // The duel's robots: 2.88 × origin_mspd a tick at speed 1.2.
    EXPECT_NEAR(r.transform().localPosition().x, x0 + toward * 12 * 1.2f * f.stepFactor, 0.01f);
}

TEST_P(Family, ReactsOnlyToItsHitTagAndFiresItsShotTag) {
    const FamilyRow& f = GetParam();
    Battle b;
    RobotUnit& r = f.make(b, "3", 2, true);
    enter(b, r);
    const float x = r.transform().localPosition().x;
    b.addEnemy(x < 0 ? x + 400 : x - 400);
    // A shot of the robot's own side passes; a hostile one hurts.
    for (const char* tag : {f.shotTag, f.hitTag}) {
        engine::GameObject* shot =
            engine::Templates::instantiate("Prefabs/range/bullet1", b.field->arrows.get());
        shot->setName(std::string(tag) + "_bullet1");
        shot->transform().setLocalPosition(r.transform().localPosition() + engine::Vec3{0, 40, 0});
        shot->getComponent<Arrow>()->atk = 100;
    }
    const double before = r.curHealth;
    b.world.step(2);
    EXPECT_NEAR(before - r.curHealth, 100 + 100 * (0 - r.def), 0.01);
    engine::TrackEntry entry;
    engine::SkeletonEvent ev;
    ev.name = "range_rbullet2_60_150";
    r.HandleEvent(entry, ev);
    bool found = false;
    for (engine::GameObject* c : b.field->arrows->children())
        if (c->name() == std::string(f.shotTag) + "_rbullet2") found = true;
    EXPECT_TRUE(found);
}

TEST_P(Family, DragsAreCountedPerEntry) {
    const FamilyRow& f = GetParam();
    Battle b;
    RobotUnit& r = f.make(b, "1", 0, true);
    r.onDragDropStart();
    EXPECT_FALSE(r.drag) << "no drag during the run-in";
    enter(b, r);
    for (int i = 0; i < f.maxDrags; ++i) {
        r.onDragDropStart();
        EXPECT_TRUE(r.drag);
        r.onDragDropRelease(nullptr);
    }
    r.onDragDropStart();
    EXPECT_FALSE(r.drag) << "one drag too many";
}

TEST_P(Family, DiesAtZeroAndHandsOverWhenTheDeathEnds) {
    const FamilyRow& f = GetParam();
    Battle b;
    RobotUnit& r = f.make(b, "1", 0, true);
    enter(b, r);
    r.OnAttacked(5000, 1, false);
    EXPECT_TRUE(r.dead);
    EXPECT_EQ(r.currentAnimation(), "death");
    EXPECT_FALSE(r.isInvoking("playerUpdate"));
    EXPECT_FALSE(r.isInvoking("AiSkill"));
    EXPECT_EQ(b.field->darkAt.size(), 1u) << "the last robot of its side dims the field";
    b.world.stepSeconds(2.0f);
    ASSERT_EQ(b.field->died.size(), 1u);
    EXPECT_EQ(b.field->died[0], "char1");
}

INSTANTIATE_TEST_SUITE_P(Families, Family, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
