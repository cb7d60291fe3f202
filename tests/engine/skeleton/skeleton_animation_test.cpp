/*
 * Plays short animations on skeletons in a stepped test world and checks which callbacks come, how
 * often and in what order. Most tests take a skeleton from the fixture, subscribe to its state,
 * start an animation on track 0, step the world by a number of seconds and compare what the
 * handlers recorded. Subscriptions come before the animation starts, so that its first callbacks
 * are seen. The expected counts follow from the durations and event times in testData, so a change
 * there shifts the numbers in many tests.
 */
#include "engine/skeleton/skeleton_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/testing/world.h"
#include "engine/skeleton/mesh_renderer.h"

namespace {

using engine::SkeletonAnimation;

// Parsed once and shared by the tests. The times cover the edges: "begin" sits at the very start
// of skill, "attack_end" exactly at the end of punch, and idle has no events, so it adds none to
// the recorded lists.
engine::SkeletonDataRef testData() {
    static auto data = engine::SkeletonData::parse("test", R"({
        "scale": 0.5,
        "animations": [
          {"name": "idle", "duration": 1.0},
          {"name": "punch", "duration": 0.5,
           "events": [{"time": 0.25, "name": "punch"}, {"time": 0.5, "name": "attack_end"}]},
          {"name": "skill", "duration": 0.8, "events": [{"time": 0.0, "name": "begin"}]},
          {"name": "loop", "duration": 0.5, "events": [{"time": 0.1, "name": "tick"}]}
        ]})",
                                                   "test.json")
                           .data;
    return data;
}

class SkeletonTest : public ::testing::Test {
  protected:
    // The name matters only to tell objects apart when a test makes several.
    SkeletonAnimation& makeSkeleton(const char* name = "unit") {
        auto& skel = world.create(name).addComponent<SkeletonAnimation>();
        skel.setSkeletonData(testData());
        return skel;
    }
    engine::testing::World world;
};

TEST_F(SkeletonTest, EventsFireAtTheirTimes) {
    auto& skel = makeSkeleton();
    struct Fired {
        std::string name;
        float at;
    };
    std::vector<Fired> fired;
    skel.state().onEvent.add([&](engine::TrackEntry&, const engine::SkeletonEvent& e) {
        // Records the engine time at the moment of the call, which shows when the event was
        // delivered and not just that it was.
        fired.push_back({e.name, engine::Time::time()});
    });
    skel.state().setAnimation(0, "punch", false);
    world.stepSeconds(1.0f);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].name, "punch");
    // Time moves in steps, so an event may arrive up to one step away from its nominal time; the
    // small extra absorbs float rounding.
    EXPECT_NEAR(fired[0].at, 0.25f, world.dt() + 1e-4f);
    EXPECT_EQ(fired[1].name, "attack_end");
    EXPECT_NEAR(fired[1].at, 0.5f, world.dt() + 1e-4f);
}

// One row of the table below. An animation's own time is the stepped seconds times both scales.
struct CompletionCase {
    const char* name;
    const char* animation;
    bool loop;
    float trackScale;
    float skeletonScale;
    float seconds;
    int completions;
    int events;  // of the animation's own events
};

TEST_F(SkeletonTest, CompletionsPerLoopAndTimeScales) {
    // Worked rows: loop lasts 0.5 s, so 2.2 s pass four ends (0.5 to 2.0) and five ticks (0.1 to
    // 2.1). skill at 1.6 ends after 0.8 / 1.6 = 0.5 s, and after 0.25 s with the skeleton at 2.
    // loop at 1.6 covers 1.3 * 1.6 = 2.08 s: four ends, but only four ticks, as the fifth is due
    // at 2.1.
    const CompletionCase cases[] = {
        {"loop fires per loop", "loop", true, 1.0f, 1.0f, 2.2f, 4, 5},
        {"loop not yet at the first end", "loop", true, 1.0f, 1.0f, 0.45f, 0, 1},
        {"once fires once", "punch", false, 1.0f, 1.0f, 3.0f, 1, 2},
        {"track scale 1.6 shortens", "skill", false, 1.6f, 1.0f, 0.52f, 1, 1},
        {"track scale 1.6 not before", "skill", false, 1.6f, 1.0f, 0.45f, 0, 1},
        {"skeleton scale multiplies", "skill", false, 1.6f, 2.0f, 0.26f, 1, 1},
        {"loop at 1.6", "loop", true, 1.6f, 1.0f, 1.3f, 4, 4},
        {"scale 0 stands still", "punch", false, 0.0f, 1.0f, 2.0f, 0, 0},
    };
    for (const auto& c : cases) {
        // The handlers of the row before refer to counters that have gone out of scope, so its
        // skeleton must not be stepped again.
        engine::Engine::instance().reset();
        auto& skel = makeSkeleton();
        skel.timeScale = c.skeletonScale;
        int completions = 0;
        int events = 0;
        skel.state().onComplete.add([&](engine::TrackEntry&) { ++completions; });
        skel.state().onEvent.add([&](engine::TrackEntry&, const engine::SkeletonEvent& e) {
            if (e.name != "attack_end" || std::string(c.animation) == "punch") ++events;
        });
        auto entry = skel.state().setAnimation(0, c.animation, c.loop);
        ASSERT_TRUE(entry);
        // Set before any time passes, so the whole playback runs at this scale.
        entry->timeScale = c.trackScale;
        world.stepSeconds(c.seconds);
        EXPECT_EQ(completions, c.completions) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
    }
}

TEST_F(SkeletonTest, UnscaledSkeletonRunsWhileTimeIsFrozen) {
    auto& frozen = makeSkeleton("frozen");
    auto& unscaled = makeSkeleton("effect");
    unscaled.useUnscaledTime = true;
    int frozenDone = 0, unscaledDone = 0;
    frozen.state().onComplete.add([&](engine::TrackEntry&) { ++frozenDone; });
    unscaled.state().onComplete.add([&](engine::TrackEntry&) { ++unscaledDone; });
    frozen.state().setAnimation(0, "punch", false);
    unscaled.state().setAnimation(0, "punch", false);
    engine::Time::setTimeScale(0.0f);
    // The same second of steps counts as zero for the frozen skeleton and in full for the other,
    // whose 0.5 s punch completes.
    world.stepSeconds(1.0f);
    EXPECT_EQ(frozenDone, 0);
    EXPECT_EQ(unscaledDone, 1);
    engine::Time::setTimeScale(1.0f);
    // With time running again the frozen punch plays through, so the freeze held it back without
    // losing it.
    world.stepSeconds(1.0f);
    EXPECT_EQ(frozenDone, 1);
}

TEST_F(SkeletonTest, CompletionMayReplaceTheAnimation) {
    auto& skel = makeSkeleton();
    std::vector<std::string> seen;
    skel.state().onComplete.add([&](engine::TrackEntry& e) {
        seen.push_back("complete " + e.animationName());
        // The name check keeps a completed idle from starting itself again.
        if (e.animationName() == "punch") skel.state().setAnimation(0, "idle", true);
    });
    skel.state().onEnd.add(
        [&](engine::TrackEntry& e) { seen.push_back("end " + e.animationName()); });
    skel.state().setAnimation(0, "punch", false);
    // Punch ends at 0.5 s, which leaves idle about 0.1 s, far from its own end at 1.0 s.
    world.stepSeconds(0.6f);
    EXPECT_EQ(skel.animationName(), "idle");
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "complete punch");
    EXPECT_EQ(seen[1], "end punch");
}

// A handler of any callback of the playing entry may replace it on its track: the replaced
// entry plays no further (no later event, no completion), ends once, and the new one starts.
struct ReplaceCase {
    // The callback in which the swap is made; it must match one of the words passed to note.
    const char* in;
    // The full expected log, in order, so an extra callback fails the test as much as a missing
    // one.
    std::vector<std::string> seen;
};

class ReplacedInACallback : public SkeletonTest,
                            public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplacedInACallback, TheOldEntryStopsAndTheNewOneStarts) {
    auto& skel = makeSkeleton();
    std::vector<std::string> seen;
    bool replaced = false;
    // Logs first and swaps afterwards, so the callback that triggers the swap stands before the
    // "end punch" and "start idle" that follow from it.
    auto note = [&](const std::string& what, engine::TrackEntry& e, const std::string& extra = "") {
        seen.push_back(what + " " + e.animationName() + extra);
        if (!replaced && what == GetParam().in && e.animationName() == "punch") {
            // Set before setAnimation because that call can lead back into note.
            replaced = true;
            skel.state().setAnimation(0, "idle", true);
        }
    };
    auto& st = skel.state();
    st.onStart.add([&](engine::TrackEntry& e) { note("start", e); });
    st.onEnd.add([&](engine::TrackEntry& e) { note("end", e); });
    st.onComplete.add([&](engine::TrackEntry& e) { note("complete", e); });
    st.onEvent.add([&](engine::TrackEntry& e, const engine::SkeletonEvent& ev) {
        note("event", e, " " + ev.name);
    });
    st.setAnimation(0, "punch", false);
    // Long enough for a punch that wrongly played on to reach attack_end and its completion at 0.5
    // s, yet too short for idle to complete its 1.0 s loop and add a line.
    world.stepSeconds(0.7f);
    EXPECT_EQ(skel.animationName(), "idle");
    EXPECT_EQ(seen, GetParam().seen);
}

INSTANTIATE_TEST_SUITE_P(
    Callbacks, ReplacedInACallback,
    ::testing::Values(ReplaceCase{"start", {"start punch", "end punch", "start idle"}},
                      ReplaceCase{"event",
                                  {"start punch", "event punch punch", "end punch", "start idle"}},
                      ReplaceCase{"complete",
                                  {"start punch", "event punch punch", "event punch attack_end",
                                   "complete punch", "end punch", "start idle"}}));

TEST_F(SkeletonTest, DestroyingTheObjectInsideACallbackIsSafe) {
    auto& skel = makeSkeleton("enemy");
    // Plays alongside the destroyed skeleton, to show that removing one in the middle of a step
    // does not disturb the update of another.
    auto& other = makeSkeleton("other");
    int otherEvents = 0;
    other.state().onEvent.add(
        [&](engine::TrackEntry&, const engine::SkeletonEvent&) { ++otherEvents; });
    int afterDeath = 0;
    skel.state().onEvent.add([&](engine::TrackEntry&, const engine::SkeletonEvent& e) {
        if (e.name == "punch") {
            // Destroys the skeleton whose event is being delivered; skel must not be touched after
            // this.
            engine::destroyImmediate(skel.gameObject());
        } else {
            ++afterDeath;
        }
    });
    skel.state().setAnimation(0, "punch", false);
    other.state().setAnimation(0, "punch", false);
    world.stepSeconds(1.0f);
    // attack_end was still due at 0.5 s and must not arrive once the object is gone.
    EXPECT_EQ(afterDeath, 0);
    EXPECT_EQ(otherEvents, 2);
}

TEST_F(SkeletonTest, QueuedAnimationFollows) {
    auto& skel = makeSkeleton();
    std::vector<std::string> starts;
    skel.state().onStart.add([&](engine::TrackEntry& e) { starts.push_back(e.animationName()); });
    skel.state().setAnimation(0, "punch", false);
    skel.state().addAnimation(0, "idle", true, 0.0f);
    world.stepSeconds(0.4f);
    EXPECT_EQ(skel.animationName(), "punch");
    // 0.6 s in total: punch ended at 0.5 s and the queued idle took over.
    world.stepSeconds(0.2f);
    EXPECT_EQ(skel.animationName(), "idle");
    EXPECT_EQ(starts, (std::vector<std::string>{"punch", "idle"}));
    // Queued after a looping entry: at the end of its current loop.
    skel.state().addAnimation(0, "punch", false, 0.0f);
    // Idle began at about 0.5 s, so its loop ends near 1.5 s. This step reaches 1.1 s, still idle;
    // the next reaches 1.65 s, where punch is playing.
    world.stepSeconds(0.5f);
    EXPECT_EQ(skel.animationName(), "idle");
    world.stepSeconds(0.55f);
    EXPECT_EQ(skel.animationName(), "punch");
}

TEST_F(SkeletonTest, TrackZeroConveniences) {
    auto& skel = makeSkeleton();
    skel.loop = true;
    skel.setAnimationName("idle");
    EXPECT_EQ(skel.animationName(), "idle");
    // The entry's address serves as its identity: a restart would put a different entry on the
    // track.
    auto* first = skel.state().getCurrent(0);
    skel.setAnimationName("idle");  // same name: nothing restarts
    EXPECT_EQ(skel.state().getCurrent(0), first);
    skel.setAnimationName("");
    EXPECT_EQ(skel.animationName(), "");
    EXPECT_EQ(skel.state().getCurrent(0), nullptr);
}

TEST_F(SkeletonTest, UnknownAnimationPlaysNothingAndLogsOnce) {
    auto& skel = makeSkeleton();
    // Something valid plays first, so the test can show that the failed calls leave it in place.
    skel.state().setAnimation(0, "idle", true);
    engine::LogCapture capture;
    EXPECT_FALSE(skel.state().setAnimation(0, "dance", true));
    EXPECT_FALSE(skel.state().setAnimation(0, "dance", true));
    EXPECT_EQ(skel.animationName(), "idle");
    // Two failed calls, one log entry: a repeated request does not flood the log.
    EXPECT_EQ(capture.count("dance"), 1);
}

TEST_F(SkeletonTest, InitializeStartsAfresh) {
    auto& skel = makeSkeleton();
    int completions = 0;
    skel.state().onComplete.add([&](engine::TrackEntry&) { ++completions; });
    // Flip and colour are moved off their defaults so that the reset can be seen.
    skel.setFlipX(true);
    skel.setColor({0, 1, 1, 1});
    skel.state().setAnimation(0, "punch", false);
    skel.initialize(true);
    EXPECT_FALSE(skel.flipX());
    EXPECT_EQ(skel.color(), engine::Color::white());
    EXPECT_EQ(skel.animationName(), "");
    // Punch would complete within the second that follows, so a count of 0 shows that the handler
    // was dropped and not merely that nothing played.
    skel.state().setAnimation(0, "punch", false);
    world.stepSeconds(1.0f);
    EXPECT_EQ(completions, 0);  // the old subscription is gone
}

TEST_F(SkeletonTest, SwapDataAndRenderer) {
    auto& skel = makeSkeleton();
    ASSERT_NE(skel.meshRenderer(), nullptr);
    ASSERT_EQ(skel.meshRenderer()->sharedMaterials().size(), 1u);
    skel.setSkeletonDataName("pilot");
    ASSERT_TRUE(skel.valid());
    skel.initialize(true);
    // testData has no "battle", so success here means the new data is in use.
    EXPECT_TRUE(skel.state().setAnimation(0, "battle", true));
    EXPECT_EQ(skel.meshRenderer()->sharedMaterials()[0]->name(), "pilot_Material");
}

TEST_F(SkeletonTest, InactiveSkeletonsDoNotAdvance) {
    auto& skel = makeSkeleton();
    int completions = 0;
    skel.state().onComplete.add([&](engine::TrackEntry&) { ++completions; });
    skel.state().setAnimation(0, "punch", false);
    skel.gameObject().setActive(false);
    world.stepSeconds(1.0f);
    EXPECT_EQ(completions, 0);
    skel.gameObject().setActive(true);
    // Active again, the skeleton completes punch once; nothing is made up for the inactive second.
    world.stepSeconds(1.0f);
    EXPECT_EQ(completions, 1);
}

}  // namespace
