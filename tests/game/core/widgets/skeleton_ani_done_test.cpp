/*
 * Checks SkeletonAniDone, which plays an effect while the game is slowed or stopped and gives time
 * back afterwards. One call names the animation, whether it loops, the time scale to hold and the
 * speed to play at. A scale below 1 goes to engine time, the tweens and the active skeletons under
 * the UI root. When the effect ends or is hidden early, time and tweens return to 1, the slowed
 * skeletons get the passed speed, and an ended effect is hidden or destroyed. Tests build a Stage,
 * make the call, step through seconds and compare the scales.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/tween.h"
#include "engine/skeleton/skeleton_animation.h"
#include "game/core/widgets/skeleton_ani_done.h"
#include "tests/game/core/widgets/widget_fixture.h"

namespace {

using engine::GameObject;
using engine::SkeletonAnimation;
using widget_test::UiWorld;

// Besides the effect there are three skeletons that tell who gets slowed: one active under the UI
// root, one inactive under it and one active outside it.
struct Stage {
    UiWorld ui;
    SkeletonAnimation* unit;
    SkeletonAnimation* hiddenUnit;
    SkeletonAnimation* outside;
    GameObject* effectObj;
    SkeletonAniDone* effect;

    explicit Stage(bool destroyAtEnd = false) {
        GameObject& unitObj = engine::GameObject::create("robot", ui.camera);
        unit = &unitObj.addComponent<SkeletonAnimation>("robot");
        GameObject& hidden = engine::GameObject::create("benched", ui.camera);
        hiddenUnit = &hidden.addComponent<SkeletonAnimation>("robot");
        hidden.setActive(false);
        // Not under the UI root.
        outside = &engine::GameObject::create("world").addComponent<SkeletonAnimation>("robot");
        effectObj = &engine::GameObject::create("bomb", ui.camera);
        effectObj->addComponent<SkeletonAnimation>("effect");
        effect = &effectObj->addComponent<SkeletonAniDone>();
        // Set before the first step and before a test starts the effect. It decides whether the
        // end destroys the object or hides it.
        effect->skeleton_destroy = destroyAtEnd;
        ui.world.step();
    }
};

TEST(SkeletonAniDone, StoppedGameWaitsForTheEffectThenRunsAtThePassedSpeed) {
    Stage s;
    s.effect->SkeletonAniDoneSetAnimation("bomb", false, 0.0f, 1.3f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_FLOAT_EQ(engine::tweens().timeScale(), 0.0f);
    EXPECT_FLOAT_EQ(s.unit->timeScale, 0.0f);
    EXPECT_FLOAT_EQ(s.hiddenUnit->timeScale, 1.0f) << "inactive skeletons are left alone";
    EXPECT_FLOAT_EQ(s.outside->timeScale, 1.0f) << "only skeletons under the UI root";
    ASSERT_EQ(s.effect->skeleton.get(), s.effectObj->getComponent<SkeletonAnimation>());
    EXPECT_FLOAT_EQ(s.effect->skeleton->timeScale, 1.3f);
    EXPECT_EQ(s.effect->skeleton->animationName(), "bomb");

    // The cut-in lasts 1.6 s at 1.3 (about 1.23 s) on real time while the game stands still.
    const float gameTime = engine::Time::time();
    // 1.6 / 1.3 is about 1.23, so after 1.1 s the effect still plays, and after 1.1 + 0.3 = 1.4 s
    // it is over.
    s.ui.world.stepSeconds(1.1f);
    EXPECT_TRUE(s.effectObj->activeSelf());
    EXPECT_FLOAT_EQ(engine::Time::time(), gameTime);
    s.ui.world.stepSeconds(0.3f);
    EXPECT_FALSE(s.effectObj->activeSelf()) << "hidden at the end";
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::tweens().timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(s.unit->timeScale, 1.3f) << "the speed passed in, not 1";
}

TEST(SkeletonAniDone, RemovesItsObjectWhenAskedTo) {
    Stage s(true);
    // The Ref turns false once the object is destroyed. The plain pointer s.effectObj must not be
    // followed after that.
    engine::Ref<GameObject> ref(s.effectObj);
    s.effect->SkeletonAniDoneSetAnimation("bosswarning", false, 0.0f, 1.0f);
    s.ui.world.stepSeconds(2.1f);
    EXPECT_FALSE(ref);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST(SkeletonAniDone, HidingEarlyRestoresTimeAsAnEndWould) {
    Stage s;
    s.effect->SkeletonAniDoneSetAnimation("bomb", false, 0.0f, 1.2f);
    s.ui.world.stepSeconds(0.5f);
    // At 1.2 the animation needs about 1.33 s, so after 0.5 s it is this hide that ends it. The
    // checks follow without a step: time has to be back by the time setActive returns.
    s.effectObj->setActive(false);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::tweens().timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(s.unit->timeScale, 1.2f);
}

TEST(SkeletonAniDone, SlowTimeOfOneSlowsNothing) {
    Stage s;
    // A speed other than 1, so that an unwanted write by the effect would show. Since no skeleton
    // was collected, the end has none to set either, and 0.8 survives although 1.0 was passed.
    s.unit->timeScale = 0.8f;
    s.effect->SkeletonAniDoneSetAnimation("free", false, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(s.unit->timeScale, 0.8f);
    EXPECT_TRUE(s.effect->allSkeletons.empty());
    s.ui.world.stepSeconds(1.6f);
    EXPECT_FALSE(s.effectObj->activeSelf());
    EXPECT_FLOAT_EQ(s.unit->timeScale, 0.8f);
}

TEST(SkeletonAniDone, PartialSlowDownEndsOnTheSlowedClock) {
    Stage s;
    s.effect->SkeletonAniDoneSetAnimation("free", false, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_FLOAT_EQ(s.unit->timeScale, 0.5f);
    // At half speed 1.5 s of animation take 3 s: still playing after 2.5 s, over after 3.1 s.
    // Unlike a full stop, a partial one leaves the effect on the slowed clock.
    s.ui.world.stepSeconds(2.5f);
    EXPECT_TRUE(s.effectObj->activeSelf()) << "1.5 s of animation at half speed";
    s.ui.world.stepSeconds(0.6f);
    EXPECT_FALSE(s.effectObj->activeSelf());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST(SkeletonAniDone, UnknownAnimationEndsAtOnce) {
    Stage s;
    // No step follows. With nothing to play there is no later end to wait for, so the call itself
    // must undo the stop and hide the object, or the game would stand still.
    s.effect->SkeletonAniDoneSetAnimation("no_such_effect", false, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::tweens().timeScale(), 1.0f);
    EXPECT_FALSE(s.effectObj->activeSelf());
}

// The first loop ends after 1.5 s, and that counts as the end. Otherwise a looping effect would
// hold time at 0 for good.
TEST(SkeletonAniDone, LoopingEffectEndsAtItsFirstLoop) {
    Stage s;
    s.effect->SkeletonAniDoneSetAnimation("free", true, 0.0f, 1.0f);
    s.ui.world.stepSeconds(1.6f);
    EXPECT_FALSE(s.effectObj->activeSelf());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

// ---- played again before the last run ended

struct ReplayCase {
    const char* name;
    bool destroyAtEnd;
    // Time scales passed to the first and the second call.
    float firstSlow;
    float secondSlow;
    // Time scale of the engine right after the second call.
    float timeScaleAfter;
};

class SkeletonAniDoneReplay : public ::testing::TestWithParam<ReplayCase> {};

// At 1.1 the first run would end after about 1.45 s. The second starts at 0.5 s and ends at about
// 2.1 s. The check near 1.5 s falls between the two, so an end left over from the first run would
// show there, and the last check near 2.3 s is past both.
TEST_P(SkeletonAniDoneReplay, TheObjectPlaysOnAndTimeFollowsTheNewRun) {
    const ReplayCase& c = GetParam();
    Stage s(c.destroyAtEnd);
    engine::Ref<GameObject> ref(s.effectObj);
    s.effect->SkeletonAniDoneSetAnimation("bomb", false, c.firstSlow, 1.1f);
    s.ui.world.stepSeconds(0.5f);
    s.effect->SkeletonAniDoneSetAnimation("bomb", false, c.secondSlow, 1.0f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.timeScaleAfter);
    EXPECT_FLOAT_EQ(engine::tweens().timeScale(), c.timeScaleAfter);
    // A removal ordered while the first run was cut short would be carried out in this step.
    s.ui.world.step();
    ASSERT_TRUE(ref) << "the object is not removed while it plays again";
    EXPECT_TRUE(s.effectObj->activeSelf());
    // The second run lasts its full 1.6 s from the second call.
    s.ui.world.stepSeconds(1.0f);
    ASSERT_TRUE(ref);
    EXPECT_TRUE(s.effectObj->activeSelf());
    s.ui.world.stepSeconds(0.8f);
    // A destroyed object can be asked about through the Ref alone, so the two endings need
    // different checks.
    if (c.destroyAtEnd) {
        EXPECT_FALSE(ref);
    } else {
        EXPECT_FALSE(s.effectObj->activeSelf());
    }
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::tweens().timeScale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SkeletonAniDoneReplay,
    ::testing::Values(
        //          name                      destroy first  second after
        ReplayCase{"StoppedThenStoppedRemoved", true, 0.0f, 0.0f, 0.0f},
        ReplayCase{"StoppedThenStoppedHidden", false, 0.0f, 0.0f, 0.0f},
        // The second run slows nothing, so the time the first one stopped runs again.
        ReplayCase{"StoppedThenUnslowedRemoved", true, 0.0f, 1.0f, 1.0f},
        ReplayCase{"StoppedThenUnslowedHidden", false, 0.0f, 1.0f, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SkeletonAniDone, ReplayWithoutSlowingGivesTheFirstRunsSpeedBack) {
    Stage s;
    s.effect->SkeletonAniDoneSetAnimation("bomb", false, 0.0f, 1.3f);
    s.ui.world.stepSeconds(0.5f);
    // The second run slows nothing and so has no skeletons of its own to set. The unit stopped by
    // the first run must be released by this call, with that run's 1.3 and not the 1.0 passed
    // here.
    s.effect->SkeletonAniDoneSetAnimation("free", false, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(s.unit->timeScale, 1.3f) << "the speed the first run was given";
}

}  // namespace
