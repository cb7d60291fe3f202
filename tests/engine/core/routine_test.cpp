/*
 * Checks coroutines owned by a Behaviour: when they start and resume, what stops them and that
 * stopping releases their locals. Most tests step a World in frames of 0.025 s and count through
 * references handed to the coroutine. Those references point at locals of the test, so a routine
 * must not run on after they are gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/testing/world.h"

namespace {

using engine::Behaviour;
using engine::Routine;
using engine::Time;

struct Host : Behaviour {};

// Notes each step with the frame it ran in.
Routine steps(std::vector<std::string>& out) {
    out.push_back("begin@" + std::to_string(Time::frameCount()));
    co_await engine::nextFrame();
    out.push_back("next@" + std::to_string(Time::frameCount()));
    co_await engine::waitSeconds(0.1f);
    out.push_back("0.1s@" + std::to_string(Time::frameCount()));
    co_await engine::waitRealtime(0.05f);
    out.push_back("real@" + std::to_string(Time::frameCount()));
}

class Routines : public ::testing::Test {
  protected:
    engine::testing::World world;
};

TEST_F(Routines, RunsAtOnceThenStepsOnLaterFrames) {
    auto& h = world.createWith<Host>("h");
    std::vector<std::string> out;
    h.startRoutine(steps(out));
    // The body runs up to its first co_await inside startRoutine, before any frame is stepped.
    EXPECT_EQ(out, (std::vector<std::string>{"begin@0"}));
    world.step(10);
    // At 0.025 s a frame, 0.1 s after frame 1 is four frames on, in frame 5, and another 0.05 s is
    // two more, in frame 7.
    EXPECT_EQ(out, (std::vector<std::string>{"begin@0", "next@1", "0.1s@5", "real@7"}));
}

TEST_F(Routines, RealtimeWaitIgnoresTimeScale) {
    auto& h = world.createWith<Host>("h");
    bool done = false;
    // The closure is a temporary that dies after this statement, so the coroutine takes its data
    // as a parameter. Parameters are kept in the coroutine frame, while captures would be left
    // dangling at the first resume.
    h.startRoutine([](bool& d) -> Routine {
        co_await engine::waitRealtime(0.1f);
        d = true;
    }(done));
    Time::setTimeScale(0.0f);
    // Four frames add up to 0.1 s of real time, though scaled time stands still.
    world.step(4);
    EXPECT_TRUE(done);
}

TEST_F(Routines, WaitUntilChecksOncePerFrame) {
    auto& h = world.createWith<Host>("h");
    int checks = 0;
    bool go = false;
    bool done = false;
    h.startRoutine([](int& c, bool& g, bool& d) -> Routine {
        co_await engine::waitUntil([&] {
            ++c;
            return g;
        });
        d = true;
    }(checks, go, done));
    world.step(3);
    // Three steps give three checks, so startRoutine does not call the predicate itself.
    EXPECT_EQ(checks, 3);
    go = true;
    world.step();
    EXPECT_TRUE(done);
}

// Locals held by the routine are released when it is stopped.
struct Tracked {
    explicit Tracked(int& live) : live_(live) { ++live_; }
    ~Tracked() { --live_; }
    int& live_;
};

// The loop has no end, so the Tracked local goes away only when the coroutine frame is destroyed.
// That makes live show whether the frame still exists: 1 while held, 0 once released.
Routine holdForever(int& live, int& stepsRun) {
    Tracked t(live);
    for (;;) {
        ++stepsRun;
        co_await engine::nextFrame();
    }
}

// One way to end a routine from outside. The name becomes part of the test's name, and cases that
// act through the object ignore the id.
struct StopCase {
    const char* name;
    void (*stop)(Host& h, engine::RoutineId id);
};

class RoutineStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(RoutineStops, StopsAndReleasesItsFrame) {
    engine::testing::World world;
    auto& h = world.createWith<Host>("h");
    int live = 0;
    int stepsRun = 0;
    auto id = h.startRoutine(holdForever(live, stepsRun));
    world.step(2);
    EXPECT_EQ(live, 1);
    // One pass inside startRoutine and one for each of the two frames.
    EXPECT_EQ(stepsRun, 3);
    GetParam().stop(h, id);
    // Checked before another step, so the release has to happen within the stopping call and not
    // at the end of a frame.
    EXPECT_EQ(live, 0);
    world.step(3);
    EXPECT_EQ(stepsRun, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoutineStops,
    ::testing::Values(StopCase{"ObjectDeactivated",
                               [](Host& h, engine::RoutineId) { h.gameObject().setActive(false); }},
                      StopCase{"ParentDeactivated",
                               [](Host& h, engine::RoutineId) {
                                   // The routine's own object stays switched on here; it becomes
                                   // inactive through its parent alone.
                                   auto& p = engine::GameObject::create("p");
                                   h.gameObject().setParent(&p);
                                   p.setActive(false);
                               }},
                      StopCase{"ObjectDestroyed",
                               [](Host& h, engine::RoutineId) { engine::destroy(h.gameObject()); }},
                      StopCase{"StopById",
                               [](Host& h, engine::RoutineId id) { h.stopRoutine(id); }},
                      StopCase{"StopAll", [](Host& h, engine::RoutineId) { h.stopAllRoutines(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Routines, BehaviourDisabledKeepsRunning) {
    auto& h = world.createWith<Host>("h");
    int live = 0;
    int stepsRun = 0;
    h.startRoutine(holdForever(live, stepsRun));
    // Disabling the behaviour is not the same as deactivating its object, which does stop
    // routines.
    h.setEnabled(false);
    world.step(2);
    EXPECT_EQ(stepsRun, 3);
    h.stopAllRoutines();  // before the locals it refers to go away
    EXPECT_EQ(live, 0);
}

TEST_F(Routines, RefusedOnInactiveObject) {
    engine::LogCapture logs;
    auto& h = world.createWith<Host>("h");
    h.gameObject().setActive(false);
    int live = 0;
    int stepsRun = 0;
    // An id of 0 means refused. The body is not entered even up to its first co_await, so both
    // counters stay at 0.
    EXPECT_EQ(h.startRoutine(holdForever(live, stepsRun)), 0u);
    EXPECT_EQ(live, 0);
    EXPECT_EQ(stepsRun, 0);
    EXPECT_EQ(logs.lines().size(), 1u);
}

// A routine that destroys its own object, or stops itself, from inside its body.
TEST_F(Routines, SelfStopInsideBodyIsSafe) {
    auto& h = world.createWith<Host>("h");
    int after = 0;
    h.startRoutine([](Host& self, int& a) -> Routine {
        co_await engine::nextFrame();
        engine::destroy(self.gameObject());
        ++a;  // the body finishes this step; later steps never run
        co_await engine::nextFrame();
        ++a;
    }(h, after));
    world.step(3);
    // Frame 1 resumes the body and destroys the host. A further resume in frame 2 or 3 would make
    // this 2.
    EXPECT_EQ(after, 1);
}

TEST_F(Routines, RestartingItselfLikeALongPress) {
    // A routine that starts its successor before ending, as a held button does.
    // clang takes the coroutine making its successor for a call that never returns.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winfinite-recursion"
#endif
    struct Repeater : Behaviour {
        int sends = 0;
        Routine press(float wait) {
            co_await engine::waitSeconds(wait);
            ++sends;
            // The successor runs only as far as its own wait and then returns here, so a long
            // chain does not deepen the stack.
            startRoutine(press(0.2f));
        }
    };
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    auto& r = world.createWith<Repeater>("btn");
    r.startRoutine(r.press(0.5f));
    world.stepSeconds(1.5f);
    // After 0.5 s, then every 0.2 s: 0.5, 0.7, 0.9, 1.1, 1.3, 1.5.
    EXPECT_EQ(r.sends, 6);
}

TEST_F(Routines, ExceptionEndsTheRoutineWithALogLine) {
    engine::LogCapture logs;
    auto& h = world.createWith<Host>("h");
    h.startRoutine([]() -> Routine {
        co_await engine::nextFrame();
        throw std::runtime_error("boom");
    }());
    world.step(3);
    // The exception must not escape from step(), and the ended routine is not resumed in the later
    // frames, so there is one line.
    EXPECT_EQ(logs.count("boom"), 1);
}

}  // namespace
