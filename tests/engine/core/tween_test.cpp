/*
 * Checks single tweens: easing curves, moves, scales, shakes, value setters and delays, along with
 * loops, time scaling, killing, pausing and handle reuse. A test makes tweens through tw(), the
 * engine-wide store, runs its world for a set time and compares positions and callback counts with
 * values worked out by hand. A frame lasts 1/40 s, so step(40) and stepSeconds(1.0f) cover the
 * same time. Callbacks write to the test's locals by reference, so those locals have to outlive
 * the frames in which the tweens play.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/testing/world.h"
#include "engine/core/tween.h"

namespace {

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Ref;
using engine::Vec3;

// The return type needs its namespace: the fixture below is called Tweens too.
engine::Tweens& tw() {
    return engine::tweens();
}

class Tweens : public ::testing::Test {
  protected:
    // With a linear default, a tween that sets no ease is halfway along at half its time, which
    // the expected values rely on.
    void SetUp() override { tw().setDefaultEase(Ease::Linear); }
    engine::testing::World world;
};

// t is the share of the duration that has passed, and expected the eased share of the way, which
// may exceed 1.
struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

class Eases : public ::testing::TestWithParam<EaseCase> {};

TEST_P(Eases, MatchTheStandardCurves) {
    EXPECT_NEAR(engine::evaluateEase(GetParam().ease, GetParam().t), GetParam().expected, 1e-5f);
}

// The numbers can be checked by hand: OutQuad at 0.5 is 1 - 0.5^2 = 0.75, and OutQuart is 1 -
// 0.5^4 = 0.9375. InOutQuad is tested on both sides of its middle, where 0.125 and 0.875 mirror
// each other. OutBounce at 0.2 and 0.5 falls on two different arcs of the curve.
INSTANTIATE_TEST_SUITE_P(
    Cases, Eases,
    ::testing::Values(
        EaseCase{Ease::Linear, 0.25f, 0.25f}, EaseCase{Ease::InQuad, 0.5f, 0.25f},
        EaseCase{Ease::OutQuad, 0.5f, 0.75f}, EaseCase{Ease::InOutQuad, 0.25f, 0.125f},
        EaseCase{Ease::InOutQuad, 0.75f, 0.875f}, EaseCase{Ease::InCubic, 0.5f, 0.125f},
        EaseCase{Ease::OutQuart, 0.5f, 0.9375f},
        // Back out overshoots past 1 before settling.
        EaseCase{Ease::OutBack, 0.5f, 1.0876975f}, EaseCase{Ease::OutBounce, 0.5f, 0.765625f},
        EaseCase{Ease::OutBounce, 0.2f, 0.3025f}, EaseCase{Ease::OutBack, 1.0f, 1.0f},
        EaseCase{Ease::OutBounce, 0.0f, 0.0f}, EaseCase{Ease::InOutSine, 0.5f, 0.5f}));

TEST_F(Tweens, MoveLocalZReachesTargetAndCompletesOnTime) {
    auto& obj = world.create("toast");
    obj.transform().setLocalPosition({0, 0, 5});
    int completed = 0;
    tw().moveLocalZ(obj.transform(), 0.0f, 2.5f).onComplete([&] { ++completed; });
    // 2.5 s are 100 frames. After 50 of them z is halfway from 5 to 0; after 99 the completion
    // must still be outstanding, and frame 100 brings it.
    world.step(50);
    EXPECT_NEAR(obj.transform().localPosition().z, 2.5f, 1e-4f);
    world.step(49);
    EXPECT_EQ(completed, 0);
    world.step();
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(obj.transform().localPosition().z, 0.0f);
    EXPECT_EQ(tw().activeCount(), 0);
}

TEST_F(Tweens, StartDelayThenValueFade) {
    std::vector<float> seen;
    auto& obj = world.create("panel");
    tw().value(
            1.0f, 0.0f, 0.5f, [&](float a) { seen.push_back(a); }, &obj)
        .setDelay(1.5f);
    world.stepSeconds(1.5f);
    // The setter may stay silent during the delay or repeat the start value; the loop accepts
    // both.
    for (float a : seen) EXPECT_FLOAT_EQ(a, 1.0f);  // nothing faded during the delay
    world.stepSeconds(0.25f);
    // back() on an empty vector is undefined, so the test has to stop here if the setter was not
    // called.
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen.back(), 0.5f, 1e-4f);
    world.stepSeconds(0.25f);
    EXPECT_FLOAT_EQ(seen.back(), 0.0f);
}

TEST_F(Tweens, StartValueIsTakenWhenTheTweenStarts) {
    auto& obj = world.create("o");
    tw().moveLocalX(obj.transform(), 100.0f, 1.0f).setDelay(0.5f);
    world.stepSeconds(0.25f);
    obj.transform().setLocalX(50.0f);  // moved during the delay
    // The delay ends at 0.5 s with x at 50, and half of the move from 50 to 100 gives 75. A start
    // value taken at creation, when x was 0, would give 50.
    world.stepSeconds(0.25f + 0.5f);
    EXPECT_NEAR(obj.transform().localPosition().x, 75.0f, 1e-3f);
}

TEST_F(Tweens, KillByTargetStopsAPendingCompletion) {
    auto& obj = world.create("toast");
    int completed = 0;
    tw().delay(2.5f, &obj).onComplete([&] { ++completed; });
    tw().moveLocalZ(obj.transform(), 0.0f, 2.5f).onComplete([&] { ++completed; });
    auto& other = world.create("other");
    tw().delay(2.5f, &other).onComplete([&] { completed += 10; });
    world.stepSeconds(1.0f);
    // Both ways of being tied count: the delay names obj as its target, and the move belongs to it
    // through the transform.
    EXPECT_EQ(tw().kill(obj), 2);
    world.stepSeconds(3.0f);
    EXPECT_EQ(completed, 10);
}

// Kill, pause and isTweening by target reach exactly the tweens tied to that object: among
// many other targets, after a tween was tied to another object, and not the tweens of a
// destroyed object whose memory a new object took.
TEST_F(Tweens, ByTargetReachesOnlyTheTweensTiedToIt) {
    // Fifty objects with two 5 s tweens each fill the lookup by target, so a match that is too
    // wide would show up in the counts below.
    std::vector<GameObject*> crowd;
    for (int i = 0; i < 50; ++i) {
        crowd.push_back(&world.create("o" + std::to_string(i)));
        tw().delay(5.0f, crowd.back());
        tw().moveLocalX(crowd.back()->transform(), 10.0f, 5.0f);
    }
    auto& a = world.create("a");
    auto& b = world.create("b");
    int doneA = 0, doneB = 0;
    // This tween starts out as a's and is handed to b before the first frame, which is why its
    // completion counts for b.
    engine::Tween moved = tw().delay(1.0f, &a).onComplete([&] { ++doneB; });
    tw().delay(1.0f, &a).onComplete([&] { ++doneA; });
    moved.setTarget(&b);  // now b's, no longer a's
    // The pause must find the tween under its new target, and kill(a) below must find just the one
    // that stayed with a.
    EXPECT_EQ(tw().pause(b), 1);
    EXPECT_TRUE(tw().isTweening(a));
    EXPECT_EQ(tw().kill(a), 1);
    EXPECT_FALSE(tw().isTweening(a));
    EXPECT_TRUE(tw().isTweening(b));
    EXPECT_EQ(tw().resume(b), 1);
    EXPECT_EQ(tw().kill(*crowd[7]), 2);
    world.stepSeconds(1.5f);
    EXPECT_EQ(doneA, 0);
    EXPECT_EQ(doneB, 1);
    // What is left is the crowd without number 7, two tweens each. The one tied to b completed at
    // 1 s, and the others still have 3.5 s to run.
    EXPECT_EQ(tw().activeCount(), 2 * 49);

    // A destroyed target's tweens end silently; nothing new is reached through its address.
    engine::destroy(*crowd[3]);
    world.step();
    // Twenty new objects give the allocator many chances to hand out the destroyed object's memory
    // again.
    for (int i = 0; i < 20; ++i) {
        auto& fresh = world.create("fresh");
        EXPECT_FALSE(tw().isTweening(fresh));
        EXPECT_EQ(tw().kill(fresh), 0);
    }
}

// The index by target outlives its churn: hundreds of objects whose tweens all ended (and
// which were destroyed) leave the tweens of the objects still tweening reachable, and an object
// whose tweens ended is filed again by its next one.
TEST_F(Tweens, ByTargetStaysRightWhileManyTargetsComeAndGo) {
    auto& kept = world.create("kept");
    // The five rounds take little more than a second in total, so this tween is still playing at
    // the end.
    tw().delay(100.0f, &kept);
    auto& again = world.create("again");
    for (int round = 0; round < 5; ++round) {
        std::vector<GameObject*> passing;
        for (int i = 0; i < 200; ++i) {
            passing.push_back(&world.create("p" + std::to_string(i)));
            tw().moveLocalX(passing.back()->transform(), 1.0f, 0.05f);
        }
        tw().delay(0.05f, &again);
        world.stepSeconds(0.2f);  // every short tween has ended
        EXPECT_FALSE(tw().isTweening(again));
        for (GameObject* p : passing) {
            EXPECT_FALSE(tw().isTweening(*p));
            engine::destroy(*p);
        }
        world.step();
        // again had lost its last tween in this round, so this one has to make it reachable by
        // target once more.
        tw().moveLocalX(again.transform(), 1.0f, 10.0f);
        EXPECT_EQ(tw().pause(kept), 1);
        EXPECT_EQ(tw().resume(kept), 1);
        EXPECT_EQ(tw().kill(again), 1);
        // After again's tween is killed, just kept's remains; a larger number would mean that
        // ended tweens had piled up.
        EXPECT_EQ(tw().activeCount(), 1);
    }
    EXPECT_EQ(tw().kill(kept), 1);
}

TEST_F(Tweens, KillWithCompleteRunsTheCompletionAtOnce) {
    auto& obj = world.create("o");
    int completed = 0;
    tw().moveLocalY(obj.transform(), 10.0f, 1.0f).onComplete([&] { ++completed; });
    // No frame has been played yet. Completing still puts y at its end value and runs the callback
    // inside the kill call.
    EXPECT_EQ(tw().kill(obj, true), 1);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(obj.transform().localPosition().y, 10.0f);
}

TEST_F(Tweens, DestroyedTargetDiesSilently) {
    auto& obj = world.create("o");
    int calls = 0;
    tw().scale(obj.transform(), 2.0f, 1.0f).onComplete([&] { ++calls; }).onUpdate([&] { ++calls; });
    // This tween touches no object itself. The last argument ties its life to obj, so the setter
    // must not run either once obj is destroyed.
    tw().value(
            0.0f, 1.0f, 1.0f, [&](float) { ++calls; }, &obj)
        .onComplete([&] { ++calls; });
    engine::destroy(obj);
    world.stepSeconds(2.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(tw().activeCount(), 0);
}

TEST_F(Tweens, GlobalScaleStopsTweensAndIgnoreTimeScaleDoesNot) {
    auto& obj = world.create("o");
    bool scaled = false;
    bool unscaled = false;
    tw().delay(0.5f, &obj).onComplete([&] { scaled = true; });
    tw().delay(0.5f, &obj).setIgnoreTimeScale().onComplete([&] { unscaled = true; });
    // At scale 0 the first delay stands still while the second, which ignores the scale, passes
    // its 0.5 s. At scale 2 below, 0.25 s of world time then count as the 0.5 s the first one
    // needs.
    tw().setTimeScale(0.0f);
    world.stepSeconds(1.0f);
    EXPECT_FALSE(scaled);
    EXPECT_TRUE(unscaled);
    tw().setTimeScale(2.0f);
    world.stepSeconds(0.25f);
    EXPECT_TRUE(scaled);
}

// seconds is how long the world runs and expectedSteps how many loops have ended by then. A loops
// value of -1 repeats without end.
struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    float seconds;
    int expectedSteps;
    bool expectComplete;
    float expectedX;
};

class Loops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(Loops, CountStepsAndEndWhereTheLoopTypeSays) {
    engine::testing::World world;
    tw().setDefaultEase(Ease::Linear);
    auto& obj = world.create("o");
    int steps = 0;
    bool complete = false;
    tw().moveLocalX(obj.transform(), 10.0f, 0.5f)
        .setLoops(GetParam().loops, GetParam().type)
        .onStepComplete([&] { ++steps; })
        .onComplete([&] { complete = true; });
    // One loop takes 0.5 s. For ThreeRestart, 1.25 s hold two whole loops and half of the third,
    // so x is 5. For YoyoHalfWayBack, 0.75 s hold the way out and half of the way back, which is 5
    // again. InfiniteNeverCompletes stops right on a loop boundary and already shows the start of
    // the next loop, 0.
    world.stepSeconds(GetParam().seconds);
    EXPECT_EQ(steps, GetParam().expectedSteps);
    EXPECT_EQ(complete, GetParam().expectComplete);
    EXPECT_NEAR(obj.transform().localPosition().x, GetParam().expectedX, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Loops,
    ::testing::Values(LoopCase{"Once", 1, LoopType::Restart, 1.0f, 1, true, 10.0f},
                      LoopCase{"ThreeRestart", 3, LoopType::Restart, 1.25f, 2, false, 5.0f},
                      LoopCase{"TwoYoyoEndsAtStart", 2, LoopType::Yoyo, 1.0f, 2, true, 0.0f},
                      LoopCase{"YoyoHalfWayBack", 4, LoopType::Yoyo, 0.75f, 1, false, 5.0f},
                      LoopCase{"InfiniteNeverCompletes", -1, LoopType::Restart, 5.0f, 10, false,
                               0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tweens, LoopsShorterThanAFrameCatchUp) {
    // A spinner: a 0.003 s empty move looping without end; each loop turns the object.
    auto& obj = world.create("rotator");
    int loops = 0;
    // A 0.025 s frame holds about eight of these loops, and the step callback has to run for each
    // of them, not once a frame. 1 / 0.003 is 333.3, with one loop of slack for rounding.
    tw().moveLocalX(obj.transform(), 0.0f, 0.003f).setLoops(-1).onStepComplete([&] { ++loops; });
    world.stepSeconds(1.0f);
    EXPECT_NEAR(loops, 333, 1);
}

TEST_F(Tweens, CreatedInACallbackStartsNextFrame) {
    auto& obj = world.create("o");
    std::vector<std::int64_t> frames;
    tw().delay(0.025f, &obj).onComplete([&] {
        frames.push_back(engine::Time::frameCount());
        // A zero delay would be over at once if it were played in the frame that made it. Frame 2
        // in the expected list shows that it waits for the next.
        tw().delay(0.0f, &obj).onComplete([&] { frames.push_back(engine::Time::frameCount()); });
    });
    world.step(3);
    EXPECT_EQ(frames, (std::vector<std::int64_t>{1, 2}));
}

TEST_F(Tweens, CapacityGrowsAndHandlesNeverConfuseRecycledSlots) {
    // The small capacity forces the pool to grow while the handles returned earlier are kept.
    tw().setCapacity(4, 1);
    auto& obj = world.create("o");
    std::vector<engine::Tween> handles;
    for (int i = 0; i < 50; ++i) handles.push_back(tw().delay(1.0f, &obj));
    EXPECT_EQ(tw().activeCount(), 50);
    // A copy of the handle, which goes on naming the killed tween after its slot has a new owner.
    engine::Tween old = handles[0];
    old.kill();
    EXPECT_FALSE(old.isActive());
    engine::Tween reused = tw().delay(5.0f, &obj);  // takes the freed slot
    EXPECT_TRUE(reused.isActive());
    // These calls go through the dead handle and must change nothing. The callback would fail the
    // test if it ended up on the tween now using the slot.
    old.setDelay(100.0f).onComplete([] { FAIL() << "a stale handle reached a new tween"; });
    old.kill();
    EXPECT_TRUE(reused.isActive());
    EXPECT_FLOAT_EQ(reused.duration(), 5.0f);
    tw().killAll();
    EXPECT_EQ(tw().activeCount(), 0);
}

TEST_F(Tweens, KillByIdAndKillAllWithCompletion) {
    auto& obj = world.create("o");
    int done = 0;
    tw().delay(1.0f).setId("fade").onComplete([&] { done += 1; });
    tw().delay(1.0f).setId("fade").onComplete([&] { done += 1; });
    tw().delay(1.0f, &obj).onComplete([&] { done += 10; });
    tw().delay(1.0f).setLoops(-1).onComplete([&] { done += 100; });
    EXPECT_EQ(tw().kill("fade"), 2);
    EXPECT_EQ(done, 0);
    // Two are still alive, the delay on obj and the endless one. Both are killed and counted, but
    // just the first adds to done.
    EXPECT_EQ(tw().killAll(true), 2);
    EXPECT_EQ(done, 10);  // an endless tween has no end to complete
}

TEST_F(Tweens, EmptyIdKillsNoUnnamedTween) {
    int done = 0;
    tw().delay(0.5f).onComplete([&] { ++done; });
    tw().delay(0.5f).setId("named").onComplete([&] { ++done; });
    EXPECT_EQ(tw().kill(""), 0);
    EXPECT_EQ(tw().kill("", true), 0);
    // Checked before the clock moves: the second kill asks for completion, so a tween it had
    // matched would have raised done at once.
    EXPECT_EQ(done, 0);
    world.stepSeconds(0.5f);
    EXPECT_EQ(done, 2);
}

struct BadScaleCase {
    const char* name;
    float scale;
};

// Tweens already derives from testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class TweenScales : public Tweens, public ::testing::WithParamInterface<BadScaleCase> {};

TEST_P(TweenScales, BadValuesAreRefusedAndTheClockRunsOn) {
    engine::LogCapture logs;
    // A valid value other than 1 is set first, so keeping the old scale can be told apart from
    // falling back to 1.
    tw().setTimeScale(2.0f);
    tw().setTimeScale(GetParam().scale);
    EXPECT_EQ(tw().timeScale(), 2.0f);
    EXPECT_EQ(logs.count("Tween time scale"), 1);
    bool done = false;
    tw().delay(1.0f).onComplete([&] { done = true; });
    // At the kept scale of 2, half a second is enough for the 1 s delay. This proves that the
    // clock itself still runs, not just that the getter returns 2.
    world.stepSeconds(0.5f);
    EXPECT_TRUE(done);
}

// NaN needs a case of its own because comparisons with it are false: a plain check for less than
// zero would let it through.
INSTANTIATE_TEST_SUITE_P(
    Cases, TweenScales,
    ::testing::Values(BadScaleCase{"Negative", -1.0f},
                      BadScaleCase{"NaN", std::numeric_limits<float>::quiet_NaN()},
                      BadScaleCase{"Infinite", std::numeric_limits<float>::infinity()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tweens, CallbackThatKillsItsOwnTargetIsSafe) {
    auto& obj = world.create("o");
    int steps = 0;
    // A 0.01 s loop ends twice within one 0.025 s frame. The first step callback destroys the
    // target, so the catching up has to stop there and steps stays at 1.
    tw().moveLocalX(obj.transform(), 1.0f, 0.01f).setLoops(-1).onStepComplete([&] {
        ++steps;
        engine::destroyImmediate(obj);
    });
    world.step(3);
    EXPECT_EQ(steps, 1);
}

TEST_F(Tweens, ShakeStaysWithinStrengthAndReturnsHome) {
    auto& obj = world.create("cam");
    obj.transform().setLocalPosition({10, 20, 0});
    tw().shakePosition(obj.transform(), 0.5f, 5.0f, 20, 90.0f, true);
    float maxOffset = 0.0f;
    bool moved = false;
    // The shake lasts 0.5 s, or 20 frames, so the 19 samples lie inside it. The bound is tested
    // per axis, and moved makes sure that a shake doing nothing does not pass.
    for (int i = 0; i < 19; ++i) {
        world.step();
        Vec3 off = obj.transform().localPosition() - Vec3{10, 20, 0};
        maxOffset = std::fmax(maxOffset, std::fmax(std::fabs(off.x), std::fabs(off.y)));
        moved = moved || off.magnitude() > 0.1f;
    }
    EXPECT_TRUE(moved);
    EXPECT_LE(maxOffset, 5.0f + 1e-4f);
    world.step(2);
    EXPECT_EQ(obj.transform().localPosition(), (Vec3{10, 20, 0}));
}

TEST_F(Tweens, EaseAppliesToMoves) {
    auto& obj = world.create("o");
    tw().moveLocal(obj.transform(), {100, 0, 0}, 1.0f).setEase(Ease::InQuad);
    world.stepSeconds(0.5f);
    // Halfway in time InQuad has covered 0.5^2 = 0.25 of the way, so x is 25. The fixture's linear
    // default would give 50.
    EXPECT_NEAR(obj.transform().localPosition().x, 25.0f, 1e-3f);
}

TEST_F(Tweens, WorldMoveUnderAScaledParent) {
    auto& p = world.create("p");
    p.transform().setLocalScale(2.0f);
    p.transform().setLocalPosition({100, 0, 0});
    auto& c = world.create("c", &p);
    tw().move(c.transform(), {300, 0, 0}, 1.0f);
    world.stepSeconds(1.0f);
    EXPECT_NEAR(c.transform().position().x, 300.0f, 1e-3f);
    // The parent sits at 100 and doubles its children, so world x 300 is local (300 - 100) / 2 =
    // 100.
    EXPECT_NEAR(c.transform().localPosition().x, 100.0f, 1e-3f);
}

}  // namespace

namespace {

// A setter that kills its own tween and starts others while it runs: the running callback must
// stay intact (the sanitizer build catches it otherwise).
TEST(TweenCallbacks, SetterThatReplacesItsOwnTween) {
    engine::testing::World world;
    auto& obj = world.create("o");
    std::string big(64, 'x');  // a capture too large for inline storage
    int calls = 0;
    // Declared before the tween exists so that the setter can hold a reference to it; it is
    // assigned before the first frame runs the setter.
    engine::Tween self;
    self = engine::tweens().value(
        0.0f, 1.0f, 1.0f,
        [&, big](float) {
            ++calls;
            self.kill();
            for (int i = 0; i < 400; ++i) engine::tweens().delay(1.0f, &obj);  // grows the pool
            // Reads the captured copy after the kill and after the pool has grown, when a setter
            // stored in the pool's old memory would be gone.
            EXPECT_EQ(big.size(), 64u);
        },
        &obj);
    // Three frames are far less than the 1 s delays need, so the 400 are still active, and a
    // second setter call would show in calls.
    world.step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(engine::tweens().activeCount(), 400);
}

}  // namespace

// Two competing moves and a shake after an engine reset play exactly as after start-up,
// whatever tweens ran and ended before the reset.
TEST(TweenReset, ARunAfterAResetRepeatsFrameForFrame) {
    auto play = [] {
        engine::testing::World world;
        tw().setDefaultEase(Ease::Linear);
        GameObject& a = GameObject::create("a");
        GameObject& b = GameObject::create("b");
        // Both moves write the same x in the same frames, so the result depends on the order in
        // which the tweens play.
        tw().moveLocalX(a.transform(), 100, 1);
        tw().moveLocalX(a.transform(), -100, 1);
        tw().shakePosition(b.transform(), 1, 20);
        world.step(20);
        return std::vector<float>{a.transform().localPosition().x, b.transform().localPosition().x,
                                  b.transform().localPosition().y};
    };
    const std::vector<float> first = play();
    {
        engine::testing::World world;
        GameObject& o = GameObject::create("o");
        std::vector<engine::Tween> many;
        // Durations run from 0 to 2.9 s and the world lasts 0.75 s. Some tweens end, every third
        // is killed and others are still playing when the world goes, which leaves the store well
        // shuffled.
        for (int i = 0; i < 30; ++i) many.push_back(tw().moveLocalY(o.transform(), 5, 0.1f * i));
        for (int i = 0; i < 30; i += 3) many[i].kill();
        tw().shakePosition(o.transform(), 1, 5);
        world.step(30);
    }
    // The floats are compared exactly: a different play order or a different shake would show up
    // here.
    EXPECT_EQ(first, play());
}
