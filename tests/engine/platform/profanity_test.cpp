/*
 * Checks how a word filter judges text in its two modes, first with a short list built by
 * filterWith() and then with the lists loaded from resources. Simple mode looks for a listed word
 * anywhere in the text, while Full mode asks for whole words in scripts that separate them.
 */
#include "engine/platform/profanity.h"

#include <gtest/gtest.h>

namespace {

using Mode = engine::ProfanityFilter::Mode;

engine::ProfanityFilter filterWith(Mode mode) {
    engine::ProfanityFilter f;
    // The comment line and the empty entry must not become words: an empty word would be found in
    // any text and refuse the clean rows below.
    f.addWords({"# comment", "", "shit", "ass", "son of a bitch", "시발", "死ね", "puta"});
    f.setMode(mode);
    return f;
}

struct Case {
    Mode mode;
    const char* text;
    bool refused;
};

TEST(ProfanityFilter, ModesTable) {
    // "class" contains "ass", so the modes differ on it. In Full mode a plural ending still
    // counts, but a longer word such as "shitake" does not.
    const Case cases[] = {
        // Simple mode: anywhere, separators ignored.
        {Mode::Simple, "shit", true},
        {Mode::Simple, "bullshit", true},
        {Mode::Simple, "S.H.I.T", true},
        {Mode::Simple, "sh1t", true},
        {Mode::Simple, "시 발", true},
        {Mode::Simple, "안녕시발하세요", true},
        {Mode::Simple, "ｓｈｉｔ", true},  // full-width letters
        {Mode::Simple, "class", true},     // the price of matching anywhere
        {Mode::Simple, "안녕하세요", false},
        // Full mode: whole words, endings, look-alikes, spelt-out letters.
        {Mode::Full, "shit", true},
        {Mode::Full, "Shits happen", true},
        {Mode::Full, "sh1t", true},
        {Mode::Full, "s h i t", true},
        {Mode::Full, "what a S-H-I-T day", true},
        {Mode::Full, "class", false},
        {Mode::Full, "passage", false},
        {Mode::Full, "shitake", false},
        {Mode::Full, "you son of a bitch", true},
        {Mode::Full, "son of a bitcher", false},
        {Mode::Full, "PÚTA", true},      // accents folded
        {Mode::Full, "나는시발", true},  // Hangul matches anywhere in both modes
        {Mode::Full, "もう死ねよ", true},
        {Mode::Full, "hello robot", false},
        {Mode::Full, "", false},
    };
    for (const auto& c : cases) {
        const auto f = filterWith(c.mode);
        // The message names the mode because the same text occurs under both.
        EXPECT_EQ(f.containsProfanity(c.text), c.refused)
            << (c.mode == Mode::Simple ? "simple: " : "full: ") << c.text;
    }
}

TEST(ProfanityFilter, ReportsTheListWord) {
    const auto f = filterWith(Mode::Full);
    // The result is the spelling in the list, not the one in the text.
    EXPECT_EQ(f.firstMatch("oh SHIT"), "shit");
    EXPECT_FALSE(f.firstMatch("fine").has_value());
}

TEST(ProfanityFilter, ResourceListsLoad) {
    auto f = engine::ProfanityFilter::fromResources();
    EXPECT_GT(f.wordCount(), 0u);
    // The mode can be switched on a loaded filter without loading the lists again.
    f.setMode(Mode::Simple);
    EXPECT_TRUE(f.containsProfanity("씨발"));
    EXPECT_TRUE(f.containsProfanity("傻逼"));
    f.setMode(Mode::Full);
    EXPECT_TRUE(f.containsProfanity("fuck you"));
    EXPECT_FALSE(f.containsProfanity("로봇 대장"));
    EXPECT_FALSE(f.containsProfanity("Robot commander"));
}

}  // namespace
