// The opening story: lines, backgrounds, typing, skipping and the way to the hub.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/resources.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/skeleton_data.h"
#include "scene_fixture.h"

namespace {

struct RateCase {
    int language;
    int rate;
};

class IntroTypingRate : public SceneTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(IntroTypingRate, DependsOnTheLanguage) {
    EXPECT_EQ(IntroScene::typingRate(GetParam().language), GetParam().rate);
    knownDevice(GetParam().language);
    open(kIntroSceneName);
    world().step();
    ASSERT_NE(intro(), nullptr);
    EXPECT_EQ(intro()->writerEffect->charsPerSecond, GetParam().rate);
}

INSTANTIATE_TEST_SUITE_P(Languages, IntroTypingRate,
                         ::testing::Values(RateCase{23, 14}, RateCase{22, 12}, RateCase{40, 12},
                                           RateCase{41, 12}, RateCase{34, 28}, RateCase{10, 28}));

class Intro : public SceneTest {
  protected:
    void SetUp() override {
        knownDevice();
        open(kIntroSceneName);
        ASSERT_NE(intro(), nullptr);
    }
    IntroScene& scene() { return *intro(); }
    std::string line() { return scene().naration->text(); }
    bool typing() { return scene().writerEffect->isActive(); }
    int background() { return scene().shownBackground(); }
    void next() { tap("NextButton"); }
    // How many effect sources are busy with the clip ("siren", "typing", ...).
    int playing(const std::string& clip) {
        int n = 0;
        for (const auto& source : manager()->EffectAudios) {
            engine::AudioSource* s = source.get();
            if (s && s->isPlaying() && s->clip() && s->clip()->name() == clip) ++n;
        }
        return n;
    }
    int introdone() { return engine::Prefs::getInt("introdone", 0); }
};

TEST_F(Intro, UntouchedTheStoryShowsEveryLineOverItsBackgroundAndOpensTheHub) {
    // What is shown, sampled every frame: (line index, background) in order of appearance.
    struct Shown {
        int line;
        int background;
        float at;
    };
    std::vector<Shown> seen;
    const float start = engine::Time::realtimeSinceStartup();
    while (activeScene() == kIntroSceneName && engine::Time::realtimeSinceStartup() < 80.0f) {
        world().step();
        if (!intro()) break;
        int count = scene().textCount;
        if (count >= 0 && (seen.empty() || seen.back().line != count) && !line().empty())
            seen.push_back({count, background(), engine::Time::realtimeSinceStartup() - start});
    }
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2},
                                                       {5, 3}, {6, 3}, {7, 4}, {8, 4}, {9, 4}};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].line, expected[i].first) << i;
        EXPECT_EQ(seen[i].background, expected[i].second) << i;
    }
    EXPECT_NEAR(seen[0].at, 1.5f, 0.05f);
    EXPECT_NEAR(seen[2].at, 1.5f + 3.6f + 5.6f + 0.2f, 0.1f);
    // The hub is asked for 61.7 s after the start and opens after the 0.1 s fade.
    ASSERT_EQ(activeScene(), "Lobby");
    EXPECT_NEAR(engine::Time::realtimeSinceStartup() - start, 61.7f + 0.1f, 0.15f);
    EXPECT_EQ(introdone(), 1);
}

TEST_F(Intro, NextWhileTypingFinishesTheLineAndKeepsItsTimer) {
    world().stepSeconds(1.6f);
    ASSERT_EQ(scene().textCount, 0);
    ASSERT_TRUE(typing());
    next();
    EXPECT_FALSE(typing());
    EXPECT_EQ(scene().textCount, 0);
    EXPECT_EQ(background(), 0);
    // Line 1 still comes 3.6 s after line 0.
    world().stepSeconds(3.3f);
    EXPECT_EQ(scene().textCount, 0);
    world().stepSeconds(0.4f);
    EXPECT_EQ(scene().textCount, 1);
}

TEST_F(Intro, NextAfterTheTypingJumpsToTheNextBackground) {
    world().stepSeconds(1.6f);
    next();  // finishes line 0
    next();  // skips line 1
    EXPECT_EQ(background(), 1);
    EXPECT_EQ(line(), "");
    world().stepSeconds(0.25f);
    EXPECT_EQ(scene().textCount, 2);
    EXPECT_EQ(line(), scene().introTexts[2]);
    EXPECT_TRUE(typing());
}

TEST_F(Intro, NextOnTheLastLineAfterItsTypingOpensTheHub) {
    // Jump through the backgrounds to the fifth; the lines then run on their timers.
    world().stepSeconds(1.6f);
    for (int bg = 1; bg <= 4; ++bg) {
        if (typing()) next();
        next();
        ASSERT_EQ(background(), bg);
        world().stepSeconds(0.3f);
    }
    ASSERT_TRUE(stepUntil([&] { return scene().textCount == 9; }, 20.0f));
    ASSERT_TRUE(stepUntil([&] { return !typing(); }, 5.0f));
    ASSERT_EQ(introdone(), 0);
    next();
    EXPECT_EQ(introdone(), 1);
    world().stepSeconds(0.3f);
    EXPECT_EQ(activeScene(), "Lobby");
}

TEST_F(Intro, LinesCarryTheirOwnSounds) {
    // Line 2 brings the typing sound, the siren (after 0.4 s) and a second typing 2.5 s in.
    world().stepSeconds(1.6f);
    EXPECT_EQ(playing("siren"), 0);
    next();
    next();
    world().stepSeconds(0.25f);
    ASSERT_EQ(scene().textCount, 2);
    EXPECT_EQ(playing("siren"), 1);
    // 2.6 s into line 2 the typing sounds of lines 0 and 2 (2.4 s long) have ended; the one
    // that plays is the timer's.
    world().stepSeconds(2.6f);
    EXPECT_EQ(playing("typing"), 1);
}

TEST_F(Intro, NextWhileTypingCancelsTheTypingSoundTimer) {
    world().stepSeconds(1.6f);
    next();
    next();
    world().stepSeconds(0.25f);
    ASSERT_EQ(scene().textCount, 2);
    ASSERT_TRUE(typing());
    next();  // finishes line 2 and drops its 2.5 s typing sound
    world().stepSeconds(2.6f - 1.0f / 40.0f);
    EXPECT_EQ(playing("typing"), 0);
    EXPECT_EQ(scene().textCount, 2);
}

TEST_F(Intro, SkipEndsTheStoryAtOnce) {
    world().stepSeconds(3.0f);
    tap("SkipButton");
    EXPECT_EQ(introdone(), 1);
    world().stepSeconds(0.3f);
    EXPECT_EQ(activeScene(), "Lobby");
    EXPECT_NE(engine::findObject("UI Root/Camera/LobbyScene"), nullptr);
}

TEST_F(Intro, TheBackKeyAsksToQuit) {
    world().stepSeconds(2.0f);
    engine::UIAutomation::backKey();
    world().step(2);
    ASSERT_TRUE(isActive("Dialog"));
    EXPECT_EQ(text("Dialog/Child/text"), "게임을 종료 하시겠습니까?");
    // The story goes on meanwhile.
    EXPECT_EQ(activeScene(), kIntroSceneName);
}

TEST_F(Intro, ANewBackgroundStartsFromTheBeginningOfItsAnimation) {
    world().stepSeconds(4.0f);
    auto* entry = scene().skeletonBg->state().getCurrent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_GT(entry->trackTime(), 3.0f);
    if (typing()) next();
    next();
    entry = scene().skeletonBg->state().getCurrent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(scene().skeletonBg->skeletonData(), scene().Bgs[1]);
    EXPECT_LT(entry->trackTime(), 0.1f);
    EXPECT_TRUE(entry->loop);
}

// The background is told by the data file it shows, whatever object holds that data: data of
// the same file read again (a separate copy) moves the story on like the one loaded first,
// and data of any other file stops it where it is.
struct ShownDataCase {
    const char* name;
    const char* file;     // data file shown when next is pressed
    int backgroundAfter;  // place of the background shown afterwards; -1: none of the five
    int lineAfter;        // textCount 0.3 s after the press
    bool opensTheHub;
};

class IntroShownData : public Intro, public ::testing::WithParamInterface<ShownDataCase> {};

TEST_P(IntroShownData, DecidesWhatNextDoes) {
    const ShownDataCase& c = GetParam();
    world().stepSeconds(1.6f);
    ASSERT_EQ(scene().textCount, 0);
    auto text = engine::Resources::readText(std::string("Skeletons/") + c.file, ".json");
    ASSERT_TRUE(text.has_value()) << c.file;
    engine::SkeletonDataLoad copy = engine::SkeletonData::parse(c.file, *text, c.file);
    ASSERT_NE(copy.data, nullptr) << copy.error;
    for (const auto& loaded : scene().Bgs) ASSERT_NE(copy.data, loaded);
    scene().skeletonBg->setSkeletonData(copy.data);
    scene().skeletonBg->initialize(true);

    if (typing()) next();
    next();
    EXPECT_EQ(line(), "");
    EXPECT_EQ(introdone(), c.opensTheHub ? 1 : 0);
    if (c.backgroundAfter >= 0) {
        EXPECT_EQ(scene().skeletonBg->skeletonData(),
                  scene().Bgs[static_cast<std::size_t>(c.backgroundAfter)]);
    }
    world().stepSeconds(0.3f);
    if (c.opensTheHub) {
        EXPECT_EQ(activeScene(), "Lobby");
        return;
    }
    ASSERT_EQ(activeScene(), kIntroSceneName);
    EXPECT_EQ(background(), c.backgroundAfter);
    EXPECT_EQ(scene().textCount, c.lineAfter);
    if (c.backgroundAfter < 0) {
        // No timer is left: the story stays where it stopped.
        world().stepSeconds(12.0f);
        EXPECT_EQ(activeScene(), kIntroSceneName);
        EXPECT_EQ(scene().textCount, c.lineAfter);
        EXPECT_EQ(line(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, IntroShownData,
                         ::testing::Values(ShownDataCase{"firstReadAgain", "intro1", 1, 2, false},
                                           ShownDataCase{"secondReadAgain", "intro2", 2, 4, false},
                                           ShownDataCase{"fourthReadAgain", "intro4", 4, 7, false},
                                           ShownDataCase{"lastReadAgain", "intro5", -1, 0, true},
                                           ShownDataCase{"anotherFile", "pilot", -1, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
