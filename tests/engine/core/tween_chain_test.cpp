/*
 * Plays chained and sequenced tweens in a simulated engine world and checks where objects stand,
 * which callbacks ran and in what order or frame. Tests link tweens through then() or a Sequence,
 * move the clock with step() or stepSeconds(), then read transforms, counters and activeCount().
 * The tweens live in the engine-wide store behind tw(), and a World is set up before a test makes
 * its first tween. Where positions are read midway the default ease is linear, so expected values
 * are plain proportions of time.
 */
#include <gtest/gtest.h>

#include <cmath>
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

engine::Tweens& tw() {
    return engine::tweens();
}

class TweenChains : public ::testing::Test {
  protected:
    void SetUp() override { tw().setDefaultEase(Ease::Linear); }
    engine::testing::World world;
};

// x over time for "0 -> 10 in 1 s, then -> 20 in 0.5 s", both linear.
float chainX(double t) {
    if (t <= 1.0) return static_cast<float>(10.0 * t);
    // At t = 1.25 the second part has run for 0.25 s at 20 units a second: 10 + 20 * 0.25 = 15.
    if (t <= 1.5) return static_cast<float>(10.0 + 20.0 * (t - 1.0));
    return 20.0f;
}

class ChainFrameRates : public ::testing::TestWithParam<float> {};

// The second move takes its start where the first ended, and the time a frame ran past the
// first one's end counts for the second: at any frame rate the chain is where its parts say.
TEST_P(ChainFrameRates, ThenPlaysOnFromWhereTheFirstEnded) {
    const float dt = GetParam();
    // The frame length is the test parameter, so the world is built here instead of in a fixture,
    // and the linear ease has to be set by hand.
    engine::testing::World world(1234, dt);
    tw().setDefaultEase(Ease::Linear);
    auto& obj = world.create("o");
    std::vector<std::string> order;
    double secondDoneAt = -1.0;
    int frames = 0;
    tw().moveLocalX(obj.transform(), 10.0f, 1.0f)
        .onComplete([&] { order.push_back("first"); })
        .then(tw().moveLocalX(obj.transform(), 20.0f, 0.5f).onComplete([&] {
            order.push_back("second");
            // frames is raised before the step, so a callback running inside that step reads the
            // time at the end of its frame.
            secondDoneAt = frames * static_cast<double>(dt);
        }));
    // With 0.3 s frames the first move ends inside frame 4: at t = 1.2 the left-over 0.2 s belongs
    // to the second move, so x is 10 + 20 * 0.2 = 14. Dropping the left-over would show 10. The
    // loop runs past 1.5 s so that the resting value 20 is checked too.
    while (frames * dt < 2.0f) {
        ++frames;
        world.step();
        EXPECT_NEAR(obj.transform().localPosition().x, chainX(frames * static_cast<double>(dt)),
                    1e-3f)
            << "frame " << frames;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    // Completion belongs to the first frame whose end reaches 1.5 s. With 1/7 s frames that is
    // frame 11, at about 1.571 s, less than one frame late. The slack of 1e-6 absorbs the rounding
    // of dt.
    EXPECT_GE(secondDoneAt, 1.5 - 1e-6);
    EXPECT_LT(secondDoneAt, 1.5 + dt);
    EXPECT_EQ(tw().activeCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, ChainFrameRates,
                         ::testing::Values(1.0f / 40.0f, 1.0f / 30.0f, 1.0f / 7.0f, 0.3f));

TEST_F(TweenChains, SequenceStepsJoinsIntervalsAndCallbacks) {
    auto& obj = world.create("fx");
    std::vector<std::pair<std::string, std::int64_t>> seen;
    auto mark = [&](const char* what) {
        // what is copied because the parameter is gone once mark returns; seen stays a reference
        // to the test's own list.
        return [&, what] { seen.emplace_back(what, engine::Time::frameCount()); };
    };
    // The timeline: move and grow start together at 0, and move, the longer, ends at 0.5 s. The
    // interval lasts to 0.75 s, where the callback runs, and the way back takes until 1.25 s.
    tw().sequence(&obj)
        .append(tw().moveLocalX(obj.transform(), 10.0f, 0.5f).onComplete(mark("move")))
        .join(tw().scale(obj.transform(), 2.0f, 0.25f).onComplete(mark("grow")))
        .appendInterval(0.25f)
        .appendCallback(mark("callback"))
        .append(tw().moveLocalX(obj.transform(), 0.0f, 0.5f))
        .onComplete(mark("done"));
    // Frame 0 builds it; 1/40 s frames: 0.25 s = frame 10, 0.5 s = 20, 0.75 s = 30.
    world.step(31);
    EXPECT_FLOAT_EQ(obj.transform().localScale().x, 2.0f);
    EXPECT_NEAR(obj.transform().localPosition().x, 9.5f, 1e-3f);  // 0.025 s into the way back
    world.step(20);
    EXPECT_FLOAT_EQ(obj.transform().localPosition().x, 0.0f);
    // The list follows time, not the order of building: grow was joined after move was appended,
    // yet it ends 10 frames sooner. The sequence completes at 1.25 s, which is frame 50 of the 51
    // played.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::int64_t>>{
                        {"grow", 10}, {"move", 20}, {"callback", 30}, {"done", 50}}));
    EXPECT_EQ(tw().activeCount(), 0);
}

TEST_F(TweenChains, EmptySequenceCompletesInItsFirstFrame) {
    int done = 0;
    tw().sequence().onComplete([&] { ++done; });
    // Even with nothing to play, completion waits for a step, so a callback attached after
    // sequence() has returned still comes in time.
    EXPECT_EQ(done, 0);
    world.step();
    EXPECT_EQ(done, 1);
}

TEST_F(TweenChains, ASequenceCanWaitAndBeWaitedFor) {
    auto& obj = world.create("o");
    std::vector<std::string> order;
    engine::Sequence seq = tw().sequence(&obj);
    seq.appendInterval(0.5f).appendCallback([&] { order.push_back("in sequence"); });
    // seq.tween() is the handle by which a sequence takes part in then(). The three callbacks are
    // due at 0.25, 0.75 and 1.0 s. The check at 0.5 s is the telling one: a sequence that had not
    // waited would have called back by then.
    tw().delay(0.25f).onComplete([&] { order.push_back("before"); }).then(seq.tween());
    seq.tween().then(tw().delay(0.25f).onComplete([&] { order.push_back("after"); }));
    world.stepSeconds(0.5f);
    EXPECT_EQ(order, (std::vector<std::string>{"before"}));
    world.stepSeconds(0.25f);  // 0.5 s after the first delay ended
    EXPECT_EQ(order, (std::vector<std::string>{"before", "in sequence"}));
    world.stepSeconds(0.25f);
    EXPECT_EQ(order, (std::vector<std::string>{"before", "in sequence", "after"}));
}

// name becomes the suffix of the generated test's name, so it must be unique among the cases and
// hold no spaces or punctuation.
struct BreakCase {
    const char* name;
    // Ends the chain's first part: 0 kill it, 1 kill its target, 2 destroy its target, 3 kill
    // the sequence.
    int how;
};

class ChainBreaks : public ::testing::TestWithParam<BreakCase> {};

// A chain ends as one: nothing waiting behind a broken part ever plays or calls back.
TEST_P(ChainBreaks, WhatWaitsDiesSilentlyWithIt) {
    engine::testing::World world;
    auto& a = world.create("a");
    auto& b = world.create("b");
    int calls = 0;
    // The delay alone is tied to a, while the sequence and the move belong to b. Killing or
    // destroying a therefore hits just the running part, and the rest has to end through the
    // chain.
    engine::Tween first = tw().delay(1.0f, &a).onComplete([&] { ++calls; });
    engine::Sequence seq = tw().sequence(&b);
    seq.append(first)
        .append(tw().moveLocalX(b.transform(), 5.0f, 0.5f).onUpdate([&] { ++calls; }))
        .appendCallback([&] { ++calls; })
        .onComplete([&] { ++calls; });
    // Halfway through the 1 s delay: the first part is playing and the others are still waiting
    // behind it.
    world.stepSeconds(0.5f);
    switch (GetParam().how) {
        case 0:
            first.kill();
            break;
        case 1:
            // The count covers the tweens tied to a. The parts that die along with the delay are
            // not included.
            EXPECT_EQ(tw().kill(a), 1);
            break;
        case 2:
            engine::destroy(a);
            break;
        case 3:
            seq.kill();
            break;
    }
    // Had the chain lived on, 0.5 s of the delay and 0.5 s of the move would remain, so 3 s is
    // long enough for a stray callback or movement to show.
    world.stepSeconds(3.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(b.transform().localPosition().x, 0.0f);
    EXPECT_EQ(tw().activeCount(), 0);
    EXPECT_FALSE(seq.isActive());
}

INSTANTIATE_TEST_SUITE_P(Cases, ChainBreaks,
                         ::testing::Values(BreakCase{"KillTheFirst", 0},
                                           BreakCase{"KillByTarget", 1},
                                           BreakCase{"DestroyTheTarget", 2},
                                           BreakCase{"KillTheSequence", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenChains, KillWithCompleteJumpsToTheEndsInChainOrder) {
    auto& obj = world.create("o");
    std::vector<std::string> order;
    // The later part is made first, so its slot comes first: the order must come from the chain.
    engine::Tween second = tw().moveLocalX(obj.transform(), 20.0f, 1.0f).onComplete([&] {
        order.push_back("second");
    });
    tw().moveLocalX(obj.transform(), 10.0f, 1.0f)
        .onComplete([&] { order.push_back("first"); })
        .then(second);
    world.stepSeconds(0.5f);
    // first has reached x = 5 and second is still waiting, yet both are counted and both jump to
    // their ends. The final x proves the order as well: first writes 10, then second writes 20;
    // the other way round would leave 10.
    EXPECT_EQ(tw().kill(obj, true), 2);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_FLOAT_EQ(obj.transform().localPosition().x, 20.0f);

    order.clear();
    tw().sequence(&obj)
        .append(tw().moveLocalY(obj.transform(), 3.0f, 1.0f))
        .appendCallback([&] { order.push_back("callback"); })
        .append(tw().moveLocalY(obj.transform(), 7.0f, 1.0f))
        .onComplete([&] { order.push_back("done"); });
    world.step(3);
    // After three frames, 0.075 s, the first move is still under way. Completing the sequence runs
    // the callback it had not reached yet, ends at the last move's 7 and calls its own completion
    // last.
    tw().killAll(true);
    EXPECT_EQ(order, (std::vector<std::string>{"callback", "done"}));
    EXPECT_FLOAT_EQ(obj.transform().localPosition().y, 7.0f);
    EXPECT_EQ(tw().activeCount(), 0);
}

TEST_F(TweenChains, PauseByTargetHoldsTweensDelaysAndSequences) {
    auto& unit = world.create("unit");
    auto& other = world.create("other");
    // Callbacks add 1, 10 or 100, so the digits of done tell which of them have run.
    int done = 0;
    tw().delay(1.0f, &unit).onComplete([&] { done += 1; });
    tw().moveLocalX(unit.transform(), 10.0f, 1.0f).setDelay(0.5f);
    tw().sequence(&unit)
        .append(tw().delay(0.5f))
        .appendCallback([&] { done += 10; })
        .append(tw().delay(0.5f));
    tw().delay(1.0f, &other).onComplete([&] { done += 100; });
    world.stepSeconds(0.25f);
    // The three are the delay, the move and the sequence. The delays inside the sequence have no
    // target of their own and do not count.
    EXPECT_EQ(tw().pause(unit), 3);
    world.stepSeconds(5.0f);
    EXPECT_EQ(done, 100);  // only the other object's tween ran on
    EXPECT_FLOAT_EQ(unit.transform().localPosition().x, 0.0f);
    EXPECT_TRUE(tw().isTweening(unit));
    EXPECT_EQ(tw().resume(unit), 3);
    world.stepSeconds(0.25f);
    EXPECT_EQ(done, 110);  // the sequence's callback at 0.5 s of its own time
    world.stepSeconds(0.5f);
    EXPECT_EQ(done, 111);
    // One second of its own time: half of it the start delay, which stood still too.
    EXPECT_NEAR(unit.transform().localPosition().x, 5.0f, 1e-3f);
}

TEST_F(TweenChains, APausedTweenInAChainWaitsToBeResumed) {
    int done = 0;
    engine::Tween second = tw().delay(0.5f).onComplete([&] { ++done; });
    tw().delay(0.5f).then(second);
    // Paused while it still waits. Its turn comes at 0.5 s, and the chain must not start it
    // against the pause.
    second.pause();
    world.stepSeconds(2.0f);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(second.isPaused());
    second.play();
    world.stepSeconds(0.5f);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenChains, RefusedChainsLeaveTheTweensPlaying) {
    engine::LogCapture logs;
    auto& obj = world.create("o");
    int done = 0;
    engine::Tween a = tw().delay(0.5f).onComplete([&] { ++done; });
    engine::Tween b = tw().delay(0.5f).onComplete([&] { ++done; });
    // This link is valid and has to survive the two refused calls below: b still starts when a
    // ends.
    a.then(b);
    b.then(a);  // would wait for each other for ever
    EXPECT_EQ(logs.count("loop"), 1);
    a.then(a);
    EXPECT_EQ(logs.count("loop"), 2);

    engine::Tween running = tw().delay(1.0f).onComplete([&] { done += 10; });
    world.step(2);
    tw().delay(0.1f).then(running);  // already playing: it cannot start waiting now
    EXPECT_EQ(logs.count("has started"), 1);

    engine::Sequence seq = tw().sequence(&obj);
    engine::Tween member = tw().delay(0.1f);
    // From here the sequence decides when member starts, so then() may not give it something else
    // to wait for.
    seq.append(member);
    tw().delay(0.1f).then(member);
    EXPECT_EQ(logs.count("in a sequence"), 1);
    seq.append(running);
    EXPECT_EQ(logs.count("can be added to a sequence"), 1);

    world.stepSeconds(1.0f);
    // a ends at 0.5 s and b at 1.0 s, adding 1 each, and running adds 10. A refusal that had
    // stopped or doubled one of them would give another sum.
    EXPECT_EQ(done, 12);
}

TEST_F(TweenChains, ThenOnAnEndedTweenSimplyPlays) {
    int done = 0;
    engine::Tween a = tw().delay(0.1f);
    world.stepSeconds(0.5f);
    // The handle has to be dead before then() is called, or this would be an ordinary chain.
    ASSERT_FALSE(a.isActive());
    a.then(tw().delay(0.25f).onComplete([&] { ++done; }));
    world.stepSeconds(0.3f);
    EXPECT_EQ(done, 1);
}

}  // namespace
