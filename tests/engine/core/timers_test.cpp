/*
 * Checks named timers on behaviours and how timers, routines and tweens follow the time scale. A
 * behaviour registers a handler under a name, invoke or invokeRepeating arms a timer for that
 * name, and later frame steps fire what has come due. Frames last 0.025 s, so the expected counts
 * follow from the delay and period measured against that. Captured log lines show that bad values
 * are refused and that faults are not reported in each frame.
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

using engine::Behaviour;
using engine::Time;

// The handlers are registered in the constructor, so a test can arm timers as soon as createWith
// returns. Each tick also notes its frame, which shows how firings spread over frames.
class Ticker : public Behaviour {
  public:
    Ticker() {
        handle("tick", [this] {
            ++ticks;
            frames.push_back(Time::frameCount());
        });
        handle("once", [this] { ++onces; });
    }
    int ticks = 0;
    int onces = 0;
    std::vector<std::int64_t> frames;
};

class Timers : public ::testing::Test {
  protected:
    engine::testing::World world;
};

TEST_F(Timers, FiftyPerSecondAtFortyFramesPerSecond) {
    auto& t = world.createWith<Ticker>("arrow");
    t.invokeRepeating("tick", 0.02f, 0.02f);
    world.step(40);
    // 40 frames make 1 s, and the firings at 0.02, 0.04 and so on up to 1.00 are 50.
    EXPECT_EQ(t.ticks, 50);
    // Every frame fires once or twice.
    std::vector<int> perFrame(41, 0);
    // Frames count from 1 here, so slot 0 stays empty and 41 slots reach frame 40.
    for (auto f : t.frames) ++perFrame[static_cast<std::size_t>(f)];
    for (int f = 1; f <= 40; ++f) {
        // Frame 1 ends at 0.025 s and fires the call due at 0.02 s. Frame 4 covers 0.075 to 0.1 s
        // and catches up two, due at 0.08 and 0.1 s.
        EXPECT_GE(perFrame[f], 1) << f;
        EXPECT_LE(perFrame[f], 2) << f;
    }
    world.step(40);
    // The second 40 frames add exactly 50 again, so rounding does not gather into a lost or extra
    // call.
    EXPECT_EQ(t.ticks, 100);
}

TEST_F(Timers, StartAtOnceMeansNextFrame) {
    auto& t = world.createWith<Ticker>("arrow");
    world.step();
    t.invokeRepeating("tick", 0.0f, 0.02f);
    EXPECT_EQ(t.ticks, 0);  // never inside the call
    world.step();
    // More than one is allowed, since a second call 0.02 s after the first still fits in the 0.025
    // s frame.
    EXPECT_GE(t.ticks, 1);
}

struct DelayCase {
    float delay;
    int framesBeforeFiring;  // frames stepped without a call
};

class InvokeDelays : public ::testing::TestWithParam<DelayCase> {};

TEST_P(InvokeDelays, FiresInTheFirstFrameThatReachesTheDelay) {
    engine::testing::World world;
    auto& t = world.createWith<Ticker>("t");
    t.invoke("once", GetParam().delay);
    world.step(GetParam().framesBeforeFiring);
    EXPECT_EQ(t.onces, 0);
    EXPECT_TRUE(t.isInvoking("once"));
    world.step();
    EXPECT_EQ(t.onces, 1);
    EXPECT_FALSE(t.isInvoking("once"));
    // Ten more frames show that a single call does not repeat.
    world.step(10);
    EXPECT_EQ(t.onces, 1);
}

// 0.1 s is reached in frame 4, so three frames pass without a call. 0.025 s is reached exactly at
// the end of frame 1, while 0.026 s just misses it and waits for frame 2. Zero and negative delays
// fire in the next frame.
INSTANTIATE_TEST_SUITE_P(Cases, InvokeDelays,
                         ::testing::Values(DelayCase{0.0f, 0}, DelayCase{-1.0f, 0},
                                           DelayCase{0.01f, 0}, DelayCase{0.025f, 0},
                                           DelayCase{0.1f, 3}, DelayCase{1.0f, 39},
                                           DelayCase{0.026f, 1}));

struct RefusedCase {
    const char* name;
    float first;
    float period;
};

class RefusedPeriods : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPeriods, AreLoggedAndNeverHang) {
    engine::testing::World world;
    engine::LogCapture logs;
    auto& t = world.createWith<Ticker>("t");
    t.invokeRepeating("tick", GetParam().first, GetParam().period);
    // Five frames reach 0.125 s, past the first delay of 0.1 s, so a timer armed despite its bad
    // period would show in ticks.
    world.step(5);
    EXPECT_EQ(t.ticks, 0);
    EXPECT_FALSE(t.isInvoking("tick"));
    // The refusal is logged once, not once per frame.
    EXPECT_EQ(logs.lines().size(), 1u);
}

// Zero is missing here because it is a valid period, meaning one call per frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedPeriods,
    ::testing::Values(RefusedCase{"Negative", 0.1f, -0.1f},
                      RefusedCase{"NaN", 0.1f, std::numeric_limits<float>::quiet_NaN()},
                      RefusedCase{"Infinite", 0.1f, std::numeric_limits<float>::infinity()},
                      RefusedCase{"NaNFirst", std::numeric_limits<float>::quiet_NaN(), 0.1f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Timers, ZeroPeriodFiresOncePerFrame) {
    auto& t = world.createWith<Ticker>("t");
    t.invokeRepeating("tick", 0.0f, 0.0f);
    world.step(10);
    EXPECT_EQ(t.ticks, 10);
}

TEST_F(Timers, TinyPeriodIsCappedPerFrameNotAHang) {
    engine::LogCapture logs;
    auto& t = world.createWith<Ticker>("t");
    t.invokeRepeating("tick", 0.0f, 1e-9f);
    world.step(2);
    // With a period of 1e-9 s about 25 million calls fall due in a single frame, so catching up
    // has to be cut off. The bound is for both frames together.
    EXPECT_LE(t.ticks, 2000);
    EXPECT_GE(t.ticks, 2);
    EXPECT_GE(logs.count("too short"), 1);
}

TEST_F(Timers, KeyedPerInstanceAndCancelledByName) {
    auto& a = world.createWith<Ticker>("a");
    auto& b = world.createWith<Ticker>("b");
    a.invokeRepeating("tick", 0.1f, 0.1f);
    b.invokeRepeating("tick", 0.1f, 0.1f);
    a.invoke("once", 0.1f);
    // Only this instance's tick goes; its other timer and the timer of the same name on b stay
    // armed.
    a.cancelInvoke("tick");
    EXPECT_FALSE(a.isInvoking("tick"));
    EXPECT_TRUE(a.isInvoking("once"));
    EXPECT_TRUE(b.isInvoking("tick"));
    world.stepSeconds(1.0f);
    EXPECT_EQ(a.ticks, 0);
    EXPECT_EQ(a.onces, 1);
    EXPECT_EQ(b.ticks, 10);
    b.cancelInvoke();
    EXPECT_FALSE(b.isInvoking());
}

TEST_F(Timers, CancelInsideOwnHandlerStopsCatchUp) {
    struct Stopper : Behaviour {
        Stopper() {
            handle("tick", [this] {
                // At 1 ms about 25 calls are due in frame 1. The third cancels the timer, and the
                // catch-up already under way must notice that and stop.
                if (++ticks == 3) cancelInvoke("tick");
            });
        }
        int ticks = 0;
    };
    auto& s = world.createWith<Stopper>("s");
    s.invokeRepeating("tick", 0.0f, 0.001f);  // many per frame
    world.step(3);
    EXPECT_EQ(s.ticks, 3);
}

TEST_F(Timers, RescheduleInsideHandlerWaitsForNextFrame) {
    struct Again : Behaviour {
        Again() {
            handle("tick", [this] {
                ++ticks;
                // The new call is due at once, yet it is held for the next frame. Fired in the
                // same frame, it would arm itself again without end.
                invoke("tick", 0.0f);
            });
        }
        int ticks = 0;
    };
    auto& a = world.createWith<Again>("a");
    a.invoke("tick", 0.0f);
    world.step(5);
    EXPECT_EQ(a.ticks, 5);
}

TEST_F(Timers, DestroyedOwnerStopsItsTimers) {
    // Kept outside the behaviour so that it can still be read after the owner is destroyed.
    int outside = 0;
    auto& t = world.createWith<Ticker>("t");
    t.handle("count", [&outside] { ++outside; });
    t.invokeRepeating("count", 0.1f, 0.1f);
    world.stepSeconds(0.2f);
    EXPECT_EQ(outside, 2);
    engine::destroy(t.gameObject());
    world.stepSeconds(1.0f);
    EXPECT_EQ(outside, 2);
}

TEST_F(Timers, TimersRunWhileTheObjectIsInactive) {
    auto& t = world.createWith<Ticker>("t");
    t.invoke("once", 0.1f);
    // Deactivating the object stops its routines but leaves its named timers running.
    t.gameObject().setActive(false);
    world.stepSeconds(0.2f);
    EXPECT_EQ(t.onces, 1);
}

TEST_F(Timers, MissingHandlerLogsOnce) {
    engine::LogCapture logs;
    auto& t = world.createWith<Ticker>("t");
    t.invokeRepeating("nothing", 0.0f, 0.01f);
    world.step(4);
    // Four frames cover about ten firings of 0.01 s, yet the missing handler is reported once.
    EXPECT_EQ(logs.count("nothing"), 1);
}

// Time scale 0 freezes named timers and routines but not tweens; the tween service's own scale
// freezes tweens.
TEST_F(Timers, TimeScaleZeroStopsTimersAndRoutinesButNotTweens) {
    auto& t = world.createWith<Ticker>("t");
    world.step();
    int routineSteps = 0;
    t.invokeRepeating("tick", 0.1f, 0.1f);
    t.startRoutine([](int& steps) -> engine::Routine {
        for (;;) {
            co_await engine::waitSeconds(0.1f);
            ++steps;
        }
    }(routineSteps));
    bool tweenDone = false;
    engine::tweens().delay(0.5f, &t.gameObject()).onComplete([&] { tweenDone = true; });

    Time::setTimeScale(0.0f);
    // Scaled time stands still, so the second stepped here is real time, enough for the 0.5 s
    // tween to finish.
    world.stepSeconds(1.0f);
    EXPECT_EQ(t.ticks, 0);
    EXPECT_EQ(routineSteps, 0);
    EXPECT_TRUE(tweenDone);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 40.0f);

    Time::setTimeScale(1.0f);
    engine::tweens().setTimeScale(0.0f);
    bool frozenTweenDone = false;
    engine::tweens().delay(0.5f, &t.gameObject()).onComplete([&] { frozenTweenDone = true; });
    world.stepSeconds(1.0f);
    // Ten calls for one second of running time: the frozen second is not caught up afterwards.
    EXPECT_EQ(t.ticks, 10);
    EXPECT_EQ(routineSteps, 10);
    EXPECT_FALSE(frozenTweenDone);
    engine::tweens().setTimeScale(1.0f);
    // The frozen tween made no progress, so it still needs its full 0.5 s.
    world.stepSeconds(0.5f);
    EXPECT_TRUE(frozenTweenDone);
}

TEST_F(Timers, TimeScaleRefusesBadValues) {
    engine::LogCapture logs;
    Time::setTimeScale(2.0f);
    Time::setTimeScale(-1.0f);
    Time::setTimeScale(std::numeric_limits<float>::quiet_NaN());
    // Refused values leave the last good scale in force, with one log line for each.
    EXPECT_EQ(Time::timeScale(), 2.0f);
    EXPECT_EQ(logs.lines().size(), 2u);
    world.step(4);
    // Four frames are 0.1 s of real time, which the scale of 2 doubles to 0.2 s of scaled time.
    EXPECT_FLOAT_EQ(Time::time(), 0.2f);
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0.1f);
}

}  // namespace
