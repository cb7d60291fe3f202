#pragma once
// The robot families over the behaviours they share, with their differences as columns:
// placement and run-in, targeting, the step, hit and shot tags, drags and death. The cases are
// written once here; each test program that can build a family's robot includes this header
// once and instantiates the suite with its rows (`Families`, `Family`).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/templates.h"
#include "engine/skeleton/skeleton_animation.h"
#include "game/battle/arrow.h"
#include "game/battle/robot_unit.h"
#include "tests/game/battle/unit_fixture.h"

namespace battle_test {

struct FamilyRow {
    const char* name;
    // Sets up a robot of the family (key, job, leader) on the battle's own field.
    std::function<RobotUnit&(Battle&, const std::string&, int, bool)> make;
    float leaderX;
    // The places a robot other than the leader (job 2, second in the team) may take.
    std::vector<float> otherX;
    // The run-in starts this far from the robot's place.
    float entryOffset;
    // Faces toward larger x after set-up.
    bool facesRight;
    float minX, maxX, stepFactor;
    const char* hitTag;
    const char* shotTag;
    int maxDrags;
    // Halted after the run-in until the fight starts (FightStart).
    bool held;
    // A hidden target is still found (no visibility test).
    bool targetsHidden;
};

// The campaign robot's row, its robots set up by `make`.
inline FamilyRow playerRow(std::function<RobotUnit&(Battle&, const std::string&, int, bool)> make) {
    return {"Player",      std::move(make), -500, {2 * 35 - 500}, -700, true, -600, 500, 2.4f,
            "enemy_shoot", "player_shoot",  5,    false,          false};
}

class Family : public ::testing::TestWithParam<FamilyRow> {
  protected:
    // Past the run-in, fighting.
    void fight(Battle& b, RobotUnit& r) {
        b.runIn();
        if (GetParam().held) r.FightStart();
    }
    // The x of a place `distance` from the robot toward the middle of the field.
    static float towardMiddle(const RobotUnit& r, float distance) {
        const float x = r.transform().localPosition().x;
        return x < 0 ? x + distance : x - distance;
    }
};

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
    EXPECT_EQ(lead.skeletonHero->flipX(), f.facesRight);
    EXPECT_FLOAT_EQ(lead.transform().localPosition().x, f.leaderX + f.entryOffset);
    EXPECT_TRUE(lead.stopupdate);
    b.runIn();
    EXPECT_FLOAT_EQ(lead.transform().localPosition().x, f.leaderX);
    EXPECT_EQ(lead.stopupdate, f.held) << "a held unit waits for the fight";
    EXPECT_EQ(lead.isInvoking("playerUpdate"), !f.held);
    lead.FightStart();
    EXPECT_FALSE(lead.stopupdate);
    EXPECT_TRUE(lead.isInvoking("playerUpdate"));
}

TEST_P(Family, TargetsTheNearestLivingEnemyFirstOnATie) {
    const FamilyRow& f = GetParam();
    Battle b;
    RobotUnit& r = f.make(b, "1", 0, true);
    fight(b, r);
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
    EXPECT_EQ(r.nearEnemy.get(), f.targetsHidden ? &tieB.gameObject() : &far.gameObject());
}

TEST_P(Family, StepsTowardTheTargetByMoveSpeedTimesSpeedTimesItsFactor) {
    const FamilyRow& f = GetParam();
    for (const float origin : {10.0f, 100.0f}) {
        SCOPED_TRACE(origin);
        Battle b;
        RobotUnit& r = f.make(b, "1", 0, true);
        fight(b, r);
        r.origin_mspd = origin;
        r.updateTimeBuf();
        EXPECT_FLOAT_EQ(r.mspd, origin * 1.2f);
        const float x0 = r.transform().localPosition().x;
        b.addEnemy(towardMiddle(r, 900));
        const float toward = x0 < 0 ? 1.0f : -1.0f;
        r.playerUpdate();
        b.world.stepSeconds(0.1f);
        EXPECT_NEAR(r.transform().localPosition().x,
                    x0 + toward * origin * 1.2f * 1.2f * f.stepFactor, 0.01f);
    }
}

TEST_P(Family, ReactsOnlyToItsHitTagAndFiresItsShotTag) {
    const FamilyRow& f = GetParam();
    Battle b;
    RobotUnit& r = f.make(b, "3", 2, true);
    fight(b, r);
    b.addEnemy(towardMiddle(r, 400));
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
}

TEST_P(Family, DragsAreCountedPerEntry) {
    const FamilyRow& f = GetParam();
    Battle b;
    RobotUnit& r = f.make(b, "1", 0, true);
    r.onDragDropStart();
    EXPECT_FALSE(r.drag) << "no drag during the run-in";
    fight(b, r);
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
    Battle b;
    RobotUnit& r = GetParam().make(b, "1", 0, true);
    fight(b, r);
    r.OnAttacked(5000, 1, false);
    EXPECT_TRUE(r.dead);
    EXPECT_TRUE(r.stopupdate);
    EXPECT_EQ(r.currentAnimation(), "death");
    EXPECT_FALSE(r.isInvoking("playerUpdate"));
    EXPECT_FALSE(r.isInvoking("AiSkill"));
    EXPECT_EQ(b.field->darkAt.size(), 1u) << "the last robot of its side dims the field";
    EXPECT_TRUE(b.field->booster->Disabled);
    b.world.stepSeconds(2.0f);
    ASSERT_EQ(b.field->died.size(), 1u);
    EXPECT_EQ(b.field->died[0], "char1");
}

}  // namespace battle_test
