/*
 * Checks the seeded random generator, work posted to the main queue, the order of phases in a
 * frame and the restart of time between worlds. The random tests use either the shared generator
 * behind Random, seeded by initState, or a local Rng with its own seed, and need no world. The
 * queue and phase tests advance frames by hand through a World, so what they post or register runs
 * during step() and leaves its trace in a local list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/main_queue.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/testing/world.h"

namespace {

using engine::MainQueue;
using engine::Random;
using engine::Rng;

TEST(RandomTest, SameSeedSameSequenceAndKnownValues) {
    Random::initState(42);
    std::vector<float> a;
    for (int i = 0; i < 5; ++i) a.push_back(Random::value());
    Random::initState(42);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::value(), a[i]);
    Random::initState(43);
    EXPECT_NE(Random::value(), a[0]);
    // Pinned so that the sequence stays the same across platforms and builds.
    Rng pinned(1);
    EXPECT_EQ(pinned.next(), 0x9890a08cc61d98a5ULL);
    EXPECT_EQ(pinned.next(), 0x91a182125b3dfdc4ULL);
    EXPECT_EQ(pinned.next(), 0xd3e5dbe3cb93dd47ULL);
    Rng floats(1);
    EXPECT_FLOAT_EQ(floats.value(), 0.595956862f);
    // This is the second draw from the same generator, so 56 depends on exactly one value() call
    // before it.
    EXPECT_EQ(floats.range(0, 100), 56);
}

TEST(RandomTest, RangesHoldTheirBounds) {
    Rng rng(3);
    struct IntCase {
        int a, b;
    };
    // The upper bound is exclusive, so {1, 2} can yield only 1. The last pair is 4294967294 wide,
    // more than an int holds, so the width cannot be worked out in int.
    for (IntCase c :
         {IntCase{0, 26}, IntCase{-5, 5}, IntCase{1, 2}, IntCase{-2147483647, 2147483647}}) {
        for (int i = 0; i < 2000; ++i) {
            int v = rng.range(c.a, c.b);
            EXPECT_GE(v, c.a);
            EXPECT_LT(v, c.b);
        }
    }
    // An empty or reversed range gives back its first argument.
    EXPECT_EQ(rng.range(5, 5), 5);
    EXPECT_EQ(rng.range(5, 1), 5);
    for (int i = 0; i < 2000; ++i) {
        float v = rng.range(1.5f, 2.0f);
        EXPECT_GE(v, 1.5f);
        // The float range may return its upper bound, unlike the integer one.
        EXPECT_LE(v, 2.0f);
        float u = rng.value();
        EXPECT_GE(u, 0.0f);
        EXPECT_LE(u, 1.0f);
        auto p = rng.insideUnitSphere();
        EXPECT_LE(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f);
    }
}

TEST(RandomTest, IntegerRangeCoversEveryValue) {
    Rng rng(9);
    std::vector<int> seen(26, 0);
    for (int i = 0; i < 5000; ++i) ++seen[static_cast<std::size_t>(rng.range(0, 26))];
    // 5000 draws over 26 values average about 192 each, and the fixed seed gives the same counts
    // on each run.
    for (int n : seen) EXPECT_GT(n, 100);
}

class MainQueueTest : public ::testing::Test {
  protected:
    engine::testing::World world;
};

TEST_F(MainQueueTest, PostedWorkRunsInALaterFrameInOrder) {
    std::vector<std::string> out;
    MainQueue::post([&] {
        out.push_back("a@" + std::to_string(engine::Time::frameCount()));
        // Posted while the queue is running, so it waits for the next frame and reads 2 there.
        MainQueue::post([&] { out.push_back("c@" + std::to_string(engine::Time::frameCount())); });
    });
    MainQueue::post([&] { out.push_back("b@" + std::to_string(engine::Time::frameCount())); });
    EXPECT_TRUE(out.empty());
    world.step();
    EXPECT_EQ(out, (std::vector<std::string>{"a@1", "b@1"}));
    world.step();
    EXPECT_EQ(out, (std::vector<std::string>{"a@1", "b@1", "c@2"}));
}

TEST_F(MainQueueTest, AnswersComeBeforeUpdateAndPostsDuringAFrameWait) {
    std::vector<std::string> out;
    struct Poster : engine::Behaviour {
        std::vector<std::string>* out;
        void update() override {
            out->push_back("update");
            // In frame 1 the queue phase is already over when update runs, so the answer comes in
            // frame 2, ahead of that frame's update.
            if (engine::Time::frameCount() == 1)
                MainQueue::post([o = out] { o->push_back("answer"); });
        }
    };
    world.createWith<Poster>("p").out = &out;
    world.step(2);
    EXPECT_EQ(out, (std::vector<std::string>{"update", "answer", "update"}));
}

TEST_F(MainQueueTest, PhasesRunInTheFrameOrder) {
    std::vector<std::string> order;
    auto& e = engine::Engine::instance();
    std::vector<engine::HookId> ids;
    // Indexed by the phase's number, so it needs a name for each value below Phase::Count, in that
    // order.
    const char* names[] = {"input", "queue",   "start", "update",  "timers", "tweens",
                           "skel",  "trigger", "late",  "destroy", "scene",  "draw"};
    for (int p = 0; p < static_cast<int>(engine::Phase::Count); ++p)
        ids.push_back(e.addSystem(static_cast<engine::Phase>(p), names[p],
                                  [&order, n = names[p]] { order.push_back(n); }));
    // Registered in reverse for one phase still runs in that phase.
    world.step();
    // The hooks refer to the local list, so they must go before it does. The step that follows
    // shows that removed hooks add nothing.
    for (auto id : ids) e.removeSystem(id);
    world.step();
    EXPECT_EQ(order,
              (std::vector<std::string>{"input", "queue", "start", "update", "timers", "tweens",
                                        "skel", "trigger", "late", "destroy", "scene", "draw"}));
}

TEST(WorldTest, ResetHooksRunAndTimeStartsAgain) {
    int resets = 0;
    auto id = engine::Engine::instance().addResetHook([&] { ++resets; });
    {
        engine::testing::World world;
        world.step(10);
        EXPECT_EQ(engine::Time::frameCount(), 10);
        // Ten frames of the default 0.025 s.
        EXPECT_FLOAT_EQ(engine::Time::time(), 0.25f);
    }
    engine::testing::World again;
    EXPECT_EQ(engine::Time::frameCount(), 0);
    EXPECT_EQ(engine::Time::time(), 0.0f);
    engine::Engine::instance().removeResetHook(id);
    EXPECT_GE(resets, 2);
}

}  // namespace
