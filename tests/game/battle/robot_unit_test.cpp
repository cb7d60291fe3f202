// The robot unit core, over the campaign's field stand-in: placement, run-in, targeting,
// steps, attack rates, hit guards, tags, speed changes, skills and death.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/battle/unit_fixture.h"

using namespace battle_test;

namespace {

// ---- one row per robot family ------------------------------------------------------------

struct FamilyRow {
    const char* name;
    std::function<RobotUnit&(Battle&, const std::string&, int, bool)> make;
    float leaderX, minX, maxX, stepFactor;
    const char* hitTag;
    const char* shotTag;
    int maxDrags;
    // The places a robot other than the leader (job 2, second in the team) may take.
    std::vector<float> otherX;
    // The unit waits after its run-in until the fight starts (FightStart).
    bool held;
    // Hidden targets still count.
    bool targetsHidden;
};

const FamilyRow kFamilies[] = {
    {"Player",
     [](Battle& b, const std::string& key, int job, bool leader) -> RobotUnit& {
         return b.addRobot(key, job, leader);
     },
     -500,
     -600,
     500,
     2.4f,
     "enemy_shoot",
     "player_shoot",
     5,
     {2 * 35 - 500},
     false,
     false},
    {"BossUser",
     [](Battle& b, const std::string& key, int job, bool leader) -> RobotUnit& {
         return b.addRobotAs<RobotUnit>(key, job, leader, RobotPolicy::raid());
     },
     -300,
     -600,
     600,
     1.0f,
     "enemy_shoot",
     "player_shoot",
     3,
     {-480, -420, -360},
     true,
     true},
};

// Past the run-in, fighting.
void fight(Battle& b, RobotUnit& r, const FamilyRow& f) {
    b.runIn();
    if (f.held) r.FightStart();
}

class Family : public ::testing::TestWithParam<FamilyRow> {};

TEST_P(Family, PlacesTheTeamAndRunsIn) {
    const FamilyRow& f = GetParam();
    Battle b;
    RobotUnit& lead = f.make(b, "1", 0, true);
    RobotUnit& second = f.make(b, "2", 2, false);
    EXPECT_FLOAT_EQ(lead.StartPos.x, f.leaderX);
    EXPECT_FLOAT_EQ(lead.StartPos.y, -20);
    EXPECT_NE(std::find(f.otherX.begin(), f.otherX.end(), second.StartPos.x), f.otherX.end())
        << second.StartPos.x;
    EXPECT_FLOAT_EQ(second.StartPos.y, 5);
    EXPECT_FLOAT_EQ(lead.minX, f.minX);
    EXPECT_FLOAT_EQ(lead.maxX, f.maxX);
    // Starts 700 to the left, halted.
    EXPECT_FLOAT_EQ(lead.transform().localPosition().x, f.leaderX - 700);
    EXPECT_TRUE(lead.stopupdate);
    b.runIn();
    EXPECT_FLOAT_EQ(lead.transform().localPosition().x, f.leaderX);
    EXPECT_EQ(lead.stopupdate, f.held) << "a held unit waits for the fight";
    if (f.held) {
        EXPECT_FALSE(lead.isInvoking("playerUpdate"));
        lead.FightStart();
        EXPECT_FALSE(lead.stopupdate);
        EXPECT_TRUE(lead.isInvoking("playerUpdate"));
    }
}

TEST_P(Family, TargetsTheNearestLivingActiveEnemyFirstOnATie) {
    const FamilyRow& f = GetParam();
    Battle b;
    RobotUnit& r = f.make(b, "1", 0, true);
    fight(b, r, f);
    // The robot stands at -500: distances 900, 400 and 400.
    auto& far = b.addEnemy(400);
    auto& tieA = b.addEnemy(-100);
    auto& tieB = b.addEnemy(-900);
    r.FindNearEnemy();
    EXPECT_EQ(r.nearEnemy.get(), &tieA.gameObject());
    tieA.dead = true;
    r.FindNearEnemy();
    EXPECT_EQ(r.nearEnemy.get(), &tieB.gameObject());
    tieB.gameObject().setActive(false);
    r.FindNearEnemy();
    EXPECT_EQ(r.nearEnemy.get(), f.targetsHidden ? &tieB.gameObject() : &far.gameObject());
}

TEST_P(Family, StepsTowardTheTargetByMoveSpeedTimesSpeedTimesItsFactor) {
    const FamilyRow& f = GetParam();
    Battle b;
    RobotUnit& r = f.make(b, "1", 0, true);
    fight(b, r, f);
    r.origin_mspd = 100;
    r.updateTimeBuf();
    EXPECT_FLOAT_EQ(r.mspd, 120);
    b.addEnemy(400);
    const float x0 = r.transform().localPosition().x;
    r.playerUpdate();
    b.world.stepSeconds(0.1f);
    EXPECT_NEAR(r.transform().localPosition().x, x0 + 120 * 1.2f * f.stepFactor, 0.01f);
}

TEST_P(Family, ReactsOnlyToItsHitTagAndFiresItsShotTag) {
    const FamilyRow& f = GetParam();
    Battle b;
    RobotUnit& r = f.make(b, "3", 2, true);
    fight(b, r, f);
    auto& e = b.addEnemy(r.transform().localPosition().x + 400);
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
    EXPECT_LT(r.curHealth, before);
    EXPECT_NEAR(before - r.curHealth, 100 + 100 * (0 - r.def), 0.01);
    // Its own shots carry its tag.
    engine::TrackEntry entry;
    engine::SkeletonEvent ev;
    ev.name = "range_rbullet2_60_150";
    r.HandleEvent(entry, ev);
    bool found = false;
    for (engine::GameObject* c : b.field->arrows->children())
        if (c->name() == std::string(f.shotTag) + "_rbullet2") found = true;
    EXPECT_TRUE(found);
    (void)e;
}

TEST_P(Family, DragsAreCountedPerEntry) {
    const FamilyRow& f = GetParam();
    Battle b;
    RobotUnit& r = f.make(b, "1", 0, true);
    r.onDragDropStart();
    EXPECT_FALSE(r.drag) << "no drag during the run-in";
    fight(b, r, f);
    for (int i = 0; i < f.maxDrags; ++i) {
        r.onDragDropStart();
        EXPECT_TRUE(r.drag);
        r.onDragDropRelease(nullptr);
    }
    r.onDragDropStart();
    EXPECT_FALSE(r.drag) << "one drag too many";
    r.InitPlayer(1.6f);
    EXPECT_EQ(r.dragNum, 0);
}

TEST_P(Family, DiesAtZeroAndHandsOverWhenTheDeathEnds) {
    const FamilyRow& f = GetParam();
    Battle b;
    RobotUnit& r = f.make(b, "1", 0, true);
    fight(b, r, f);
    r.OnAttacked(5000, 1, false);
    EXPECT_TRUE(r.dead);
    EXPECT_TRUE(r.stopupdate);
    EXPECT_EQ(r.currentAnimation(), "death");
    EXPECT_FALSE(r.isInvoking("playerUpdate"));
    EXPECT_FALSE(r.isInvoking("AiSkill"));
    EXPECT_EQ(b.field->darkAt.size(), 1u) << "the last robot dims the field";
    EXPECT_TRUE(b.field->booster->Disabled);
    b.world.stepSeconds(2.0f);
    ASSERT_EQ(b.field->died.size(), 1u);
    EXPECT_EQ(b.field->died[0], "char1");
}

INSTANTIATE_TEST_SUITE_P(Families, Family, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
