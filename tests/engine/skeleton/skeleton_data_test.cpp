/*
 * Checks how skeleton data is read from JSON and looked up by name. parse works on text in memory,
 * while load and find go by name and share results through a cache, which is why tests that depend
 * on a first lookup clear it. load hands back either data or an error text; find gives usable data
 * even for a name that has no file.
 */
#include "engine/skeleton/skeleton_data.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace {

TEST(SkeletonData, LoadsRobotData) {
    engine::SkeletonData::clearCache();
    auto load = engine::SkeletonData::load("robot");
    ASSERT_TRUE(load.data) << load.error;
    // A reference into the shared data, as are the pointers taken below; load keeps it alive for
    // the whole test.
    const auto& d = *load.data;
    EXPECT_FLOAT_EQ(d.scale(), 0.5f);
    EXPECT_GT(d.bounds().height, 0.0f);
    const auto* punch = d.findAnimation("punch");
    ASSERT_NE(punch, nullptr);
    ASSERT_EQ(punch->events.size(), 1u);
    EXPECT_EQ(punch->events[0].data.name, "punch");
    // The skill area rides on the first event definition containing "skill_end".
    const engine::SkeletonEventData* skill = nullptr;
    for (const auto& e : d.events()) {
        if (e.name.find("skill_end") != std::string::npos) {
            skill = &e;
            break;
        }
    }
    ASSERT_NE(skill, nullptr);
    // Pins the exact name, so another definition containing "skill_end" placed earlier in the data
    // would fail here.
    EXPECT_EQ(skill->name, "skill_end_240_80");
    // Same name, same shared data; the folder prefix is accepted.
    EXPECT_EQ(engine::SkeletonData::find("Skeletons/robot").get(), load.data.get());
}

TEST(SkeletonData, EventsAreSortedAndDefinitionsOrdered) {
    // The times are out of order on purpose: 0.9, 0.1 and 5 must come out as 0.1, 0.9 and 1.0, the
    // last cut to the duration.
    auto load = engine::SkeletonData::parse("t", R"({
        "events": ["b"],
        "animations": [{"name": "a", "duration": 1.0,
                        "events": [{"time": 0.9, "name": "late"}, {"time": 0.1, "name": "b"},
                                   {"time": 5, "name": "clamped", "int": 3, "string": "s"}]}]})",
                                            "t.json");
    ASSERT_TRUE(load.data) << load.error;
    const auto& ev = load.data->findAnimation("a")->events;
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].data.name, "b");
    EXPECT_EQ(ev[1].data.name, "late");
    EXPECT_FLOAT_EQ(ev[2].time, 1.0f);  // clamped into the animation
    EXPECT_EQ(ev[2].data.intValue, 3);
    // "b" is both declared up front and used in the animation but counts once, so b, late and
    // clamped make three.
    ASSERT_EQ(load.data->events().size(), 3u);
    EXPECT_EQ(load.data->events()[0].name, "b");
    EXPECT_EQ(load.data->events()[1].name, "late");
}

TEST(SkeletonData, BrokenFilesFailNamingTheFile) {
    struct Row {
        const char* text;
        const char* errorPart;
    };
    // The rows go from the outside in: text that does not parse, a wrong top level, a wrong list,
    // then faulty entries in it.
    const Row rows[] = {
        {"{ not json", "is not valid JSON"},
        {"[1, 2]", "is not a JSON object"},
        {R"({"animations": 3})", "is not a list"},
        {R"({"animations": [{"duration": 1}]})", "has no name"},
        {R"({"animations": [{"name": "a"}, {"name": "a"}]})", "twice"},
    };
    for (const auto& r : rows) {
        // The text comes from memory; the path is passed so that the error can name it.
        auto load = engine::SkeletonData::parse("bad", r.text, "/x/Skeletons/bad.json");
        EXPECT_FALSE(load.data) << r.text;
        EXPECT_NE(load.error.find("/x/Skeletons/bad.json"), std::string::npos) << load.error;
        EXPECT_NE(load.error.find(r.errorPart), std::string::npos) << load.error;
    }
}

// A missing file leaves no unit without its events: find gives a stand-in with the standard
// animations and events (logged once); load still reports the failure.
TEST(SkeletonData, MissingDataFallsBackToAStandInLoggedOnce) {
    engine::SkeletonData::clearCache();
    engine::LogCapture capture;
    engine::SkeletonDataRef a = engine::SkeletonData::find("no_such_skeleton");
    engine::SkeletonDataRef b = engine::SkeletonData::find("Skeletons/no_such_skeleton");
    ASSERT_TRUE(a);
    // The name with and without the folder prefix leads to one shared object, so the second find
    // logs nothing.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->name(), "no_such_skeleton");
    EXPECT_EQ(capture.count("no_such_skeleton"), 1);
    EXPECT_FALSE(engine::SkeletonData::load("no_such_skeleton").data);
    struct Row {
        const char* animation;
        const char* event;  // "" for none
    };
    const Row rows[] = {{"idle", ""},
                        {"run", ""},
                        {"walk", ""},
                        {"punch", "punch"},
                        {"kick", "kick"},
                        {"attack1", "attack_end"},
                        {"skill", "skill_end_120_40"},
                        {"attacked", ""},
                        {"death", ""}};
    for (const Row& r : rows) {
        const auto* anim = a->findAnimation(r.animation);
        ASSERT_NE(anim, nullptr) << r.animation;
        EXPECT_GT(anim->duration, 0.0f) << r.animation;
        if (*r.event) {
            // Exactly one event is required, which also makes the index below valid.
            ASSERT_EQ(anim->events.size(), 1u) << r.animation;
            EXPECT_EQ(anim->events[0].data.name, r.event);
            // Strictly before the end, so the event comes while the animation is still playing.
            EXPECT_LT(anim->events[0].time, anim->duration);
        } else {
            EXPECT_TRUE(anim->events.empty()) << r.animation;
        }
    }
}

}  // namespace
