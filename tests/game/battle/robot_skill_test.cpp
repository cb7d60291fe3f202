// Skills, the items, the auto skill and the speed contract of the robot core.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/battle/unit_fixture.h"

using namespace battle_test;

namespace {

// mirrored is the value given to setAniDirection; true faces right, as the case names show.
// enemyDx is the enemy's signed distance from the robot, so for a robot facing left the front lies
// at negative values.
struct AreaCase {
    const char* name;
    bool mirrored;
    float enemyDx;
    bool inside;
};

class SkillArea : public ::testing::TestWithParam<AreaCase> {};

// front 120, back 40 (the body data's "skill_end_240_80" at scale 0.5); open bounds.
TEST_P(SkillArea, IsMirroredWithTheFacing) {
    // The robot has to finish running in before its position is read, or the enemy would be placed
    // relative to a point the robot then leaves. Facing left, the back reaches 40 to the right: an
    // enemy at +39 is inside and one at +41 outside. At the front the limit itself is excluded, so
    // 120 is already outside.
    const AreaCase& c = GetParam();
    Battle b;
    Player& r = b.addRobot("1", 0, true);
    b.runIn();
    r.skillfront = 120;
    r.skillback = 40;
    r.setAniDirection(c.mirrored);
    b.addEnemy(r.transform().localPosition().x + c.enemyDx);
    EXPECT_EQ(r.SkillValidInRange(r.skillfront, r.skillback), c.inside);
}

INSTANTIATE_TEST_SUITE_P(Cases, SkillArea,
                         ::testing::Values(AreaCase{"RightFrontInside", true, 119, true},
                                           AreaCase{"RightFrontEdgeOutside", true, 120, false},
                                           AreaCase{"RightBackInside", true, -39, true},
                                           AreaCase{"RightBackOutside", true, -41, false},
                                           AreaCase{"LeftFrontInside", false, -119, true},
                                           AreaCase{"LeftBackInside", false, 39, true},
                                           AreaCase{"LeftBackOutside", false, 41, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Skill, APhysicalSkillHitsThreeTimesAQuarterSecondApart) {
    Battle b;
    Player& r = b.addRobot("1", 0, true);
    b.runIn();
    r.atk = 100;
    r.skillpwr = 50;
    r.stopupdate = true;  // no basic attacks in between
    auto& e = b.addEnemy(r.transform().localPosition().x + 60, 0, 1e6f);
    const float t0 = engine::Time::time();
    r.SkillAttackEnemyInRange(r.skillfront, r.skillback);
    b.world.stepSeconds(1.0f);
    // ASSERT, not EXPECT, because hits[1] and hits[2] are read below. With atk 100 and skillpwr 50
    // each hit must carry 49.5, which makes 148.5 for the whole skill.
    ASSERT_EQ(e.hits.size(), 3u);
    for (const auto& h : e.hits) {
        EXPECT_FLOAT_EQ(static_cast<float>(h.damage), 49.5f);
        EXPECT_EQ(h.charname, "1");
    }
    EXPECT_NEAR(e.hits[1].at - t0, 0.25f, 0.03f);
    EXPECT_NEAR(e.hits[2].at - t0, 0.5f, 0.03f);
}

TEST(Skill, StoppingTheEnemysTweensCancelsTheRemainingHits) {
    Battle b;
    Player& r = b.addRobot("1", 0, true);
    b.runIn();
    r.stopupdate = true;
    auto& e = b.addEnemy(r.transform().localPosition().x + 60, 0, 1e6f);
    r.SkillAttackEnemyInRange(r.skillfront, r.skillback);
    // By 0.3 s the first hit and the one at 0.25 s have landed, and the one due at 0.5 s is still
    // pending. The pending hits are tweens on the enemy's object, so killing that object's tweens
    // drops the third and the count stays at 2.
    b.world.stepSeconds(0.3f);
    engine::tweens().kill(e.gameObject());
    b.world.stepSeconds(1.0f);
    EXPECT_EQ(e.hits.size(), 2u);
}

TEST(Skill, ARepairHealsEveryLivingRobotInTheAreaByItsOwnMaximum) {
    Battle b;
    Player& healer = b.addRobot("4", 3, true);
    Player& near = b.addRobot("1", 0);
    b.runIn();
    healer.skillfront = 500;
    healer.skillback = 500;
    healer.skillpwr = 20;
    // Both robots start from the same 100, so each expected value is 100 plus 20 percent of that
    // robot's own MaxHealth, taken from skillpwr 20. A heal based on the healer's maximum for both
    // would show up in near.
    near.setHp(100);
    healer.setHp(100);
    b.addEnemy(300);
    ASSERT_TRUE(healer.SkillValidInRange(500, 500));
    healer.SkillAttackEnemyInRange(500, 500);
    EXPECT_FLOAT_EQ(static_cast<float>(near.curHealth), 100 + near.MaxHealth * 0.2f);
    EXPECT_FLOAT_EQ(static_cast<float>(healer.curHealth), 100 + healer.MaxHealth * 0.2f);
}

TEST(Skill, ARefusedSkillLeavesTheButtonFull) {
    Battle b;
    Player& r = b.addRobot("1", 0, true);
    // There is no runIn() here: the robot is still on its way in, and that makes it refuse. The
    // cooldown is cleared first so that the press really goes through and there is something to
    // refund.
    r.SkillBtn->clearCooldown();
    r.SkillBtn->sendEvent();  // the press empties the button, then the robot refuses
    EXPECT_TRUE(r.SkillBtn->canClick()) << "running in: refunded";
    EXPECT_NE(r.currentAnimation(), "skill");
}

TEST(Speed, AChangeReschedulesEverySpeedDependentTimer) {
    Battle b;
    Player& r = b.addRobot("1", 0, true);
    b.runIn();
    r.origin_mspd = 10;
    r.updateTimeBuf();
    EXPECT_FLOAT_EQ(r.mspd, 12);
    EXPECT_FLOAT_EQ(r.skeletonHero->timeScale, 1.2f);
    EXPECT_FLOAT_EQ(r.SkillBtn->speed, 1.2f);
    EXPECT_FLOAT_EQ(b.field->booster->speed, 1.2f);
    // The new speed is applied to origin_mspd and not to the current mspd: 10 * 2.4 gives 24,
    // where building on the earlier 12 would give 28.8. The skeleton, the skill button and the
    // booster must follow in the same call.
    b.field->speed = 2.4f;
    r.updateTimeBuf();
    EXPECT_FLOAT_EQ(r.mspd, 24);
    EXPECT_FLOAT_EQ(r.skeletonHero->timeScale, 2.4f);
    EXPECT_FLOAT_EQ(r.SkillBtn->speed, 2.4f);
    EXPECT_FLOAT_EQ(b.field->booster->speed, 2.4f);
    EXPECT_TRUE(r.isInvoking("AiSkill"));
    b.field->autoOn = 0;
    r.updateTimeBuf();
    EXPECT_FALSE(r.isInvoking("AiSkill")) << "auto off stops the automatic skill";
}

TEST(Speed, TheAutoSkillRunsEveryHalfSecondOverTheSpeed) {
    Battle b;
    Player& r = b.addRobot("1", 0, true);
    b.runIn();
    // Count the ticks of the automatic skill through a stand-in handler.
    int ticks = 0;
    // The handler is replaced before updateTimeBuf() so that the fresh schedule calls the counter.
    // The second call must replace the first schedule and not add to it; with both running, the
    // later window would count about 31 ticks instead of 19.
    r.handle("AiSkill", [&] { ++ticks; });
    r.updateTimeBuf();
    b.world.stepSeconds(5.0f);
    EXPECT_NEAR(ticks, 12, 1);  // 5 s / (0.5 / 1.2)
    ticks = 0;
    r.boosterSpeed = 1.6f;
    r.updateTimeBuf();
    b.world.stepSeconds(5.0f);
    EXPECT_NEAR(ticks, 19, 1);  // 5 s / (0.5 / 1.92)
}

TEST(Speed, TheBasicAttackRearmsAfterOneOverAspdTimesSpeed) {
    Battle b;
    Player& r = b.addRobot("1", 0, true);
    b.runIn();
    b.addEnemy(r.transform().localPosition().x + 60);
    r.AttackClick();
    EXPECT_FALSE(r.AttackCoolded);
    // The attack interval is 1 / 1.2, about 0.833 s. The two steps look just before it, at about
    // 0.783 s, and just after it, at about 0.883 s.
    b.world.stepSeconds(1.0f / 1.2f - 0.05f);
    EXPECT_FALSE(r.AttackCoolded);
    b.world.stepSeconds(0.1f);
    EXPECT_TRUE(r.AttackCoolded);
}

TEST(Items, ABoosterSpeedsUpUntilTheFirstOneEnds) {
    Battle b;
    b.field->pilotRows.insert_or_assign("4", pilotRow("4", "atk_5"));
    b.field->robotRows.insert_or_assign("1", robotRow("1", 0));
    b.field->user.teamlist = {"1"};
    b.field->user.t2 = 1;
    b.field->user.booster = 2;
    PilotMap pilots;
    pilots.insert_or_assign("4", PilotData{});
    RobotData rec;
    rec.pilot = 4;
    Player& r = b.setUp("1", rec, true, pilots);
    b.runIn();
    EXPECT_FALSE(b.field->booster->Disabled);
    // Two boosters are pressed, at 0 s and at 2 s, and both are taken from the stock of 2. The
    // second neither stacks nor extends the effect: at 5.2 s, when the first one's 5 s are over,
    // the speed is back to 1 although the second was pressed only 3.2 s before.
    r.BoosterBtnClick();
    EXPECT_FLOAT_EQ(r.boosterSpeed, 1.6f);
    EXPECT_FLOAT_EQ(r.mspd, r.origin_mspd * 1.2f * 1.6f);
    b.world.stepSeconds(2.0f);
    r.BoosterBtnClick();
    EXPECT_EQ(b.field->user.booster, 0);
    EXPECT_TRUE(b.field->booster->Disabled);
    EXPECT_EQ(b.field->boosterLabel->text(), "0");
    b.world.stepSeconds(3.2f);  // the first booster's 5 s are over
    EXPECT_FLOAT_EQ(r.boosterSpeed, 1.0f);
    EXPECT_FALSE(r.boosterT->activeSelf());
}

TEST(Items, BombsFallOnTheEnemiesFirstThenOnFreeSlotsInOrderOfX) {
    Battle b;
    b.field->pilotRows.insert_or_assign("4", pilotRow("4", "atk_5"));
    b.field->robotRows.insert_or_assign("1", robotRow("1", 0));
    b.field->user.teamlist = {"1"};
    b.field->user.t2 = 1;
    PilotMap pilots;
    pilots.insert_or_assign("4", PilotData{});
    RobotData rec;
    rec.pilot = 4;
    Player& r = b.setUp("1", rec, true, pilots);
    b.runIn();
    b.addEnemy(100);
    b.addEnemy(400);
    r.DropBomb();
    std::vector<float> xs;
    for (engine::GameObject* c : b.field->arrows->children())
        if (c->name() == "player_shoot_bomb") xs.push_back(c->transform().localPosition().x);
    ASSERT_EQ(xs.size(), 5u);
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    // The aim offset of -30 turns the enemies at 100 and 400 into bombs at 70 and 370; the other
    // three of the five take free slots. The adjacent_find below finds every duplicate only
    // because the list is sorted.
    EXPECT_NE(std::find(xs.begin(), xs.end(), 70.0f), xs.end());
    EXPECT_NE(std::find(xs.begin(), xs.end(), 370.0f), xs.end());
    EXPECT_EQ(std::adjacent_find(xs.begin(), xs.end()), xs.end()) << "no place twice";
}

TEST(Items, MoreBombsThanPlacesDropOnlyWhereThereIsRoom) {
    Battle b;
    PilotExcel row = pilotRow("4", "atk_5");
    row.bombnum = 30;
    b.field->pilotRows.insert_or_assign("4", row);
    b.field->robotRows.insert_or_assign("1", robotRow("1", 0));
    b.field->user.teamlist = {"1"};
    b.field->user.t2 = 1;
    PilotMap pilots;
    pilots.insert_or_assign("4", PilotData{});
    RobotData rec;
    rec.pilot = 4;
    Player& r = b.setUp("1", rec, true, pilots);
    b.addEnemy(100);
    r.DropBomb();
    int bombs = 0;
    for (engine::GameObject* c : b.field->arrows->children())
        bombs += c->name() == "player_shoot_bomb" ? 1 : 0;
    // Of the 30 bombs asked for, 21 find a place and the rest are left out rather than dropped
    // twice on the same spot. The number follows from the places on the field, so it changes if
    // their spacing or range does.
    EXPECT_EQ(bombs, 21);
}

}  // namespace
