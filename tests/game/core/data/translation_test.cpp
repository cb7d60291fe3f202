/*
 * Checks the lookup that turns Korean source text into the chosen language. An init call empties
 * the table and refills it from XML rows, taking the column of the requested language, and
 * getString then searches it and falls back to the text it was given. Most tests pass the XML as a
 * string, while those for lanuageInit run against a temporary resource root. Failures show in the
 * return value and the captured log, and rows read before a failure stay usable.
 */
#include "game/core/data/translation.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "temp_resources.h"

namespace {

// The count is in characters, not bytes: a Hangul syllable takes three bytes in UTF-8, so 100 of
// them make a 300-byte string.
std::string hangul(int n, const char* unit = "가") {
    std::string s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
}

// The "-ja" ending tells the Japanese column from the English one. Texts go in unescaped, so they
// must not contain quotes or ampersands.
std::string row(const std::string& ko, const std::string& en, const char* element = "t") {
    return std::string("<") + element + " Korean=\"" + ko + "\" English=\"" + en +
           "\" Japanese=\"" + en + "-ja\"/>";
}

TEST(TranslationTest, KoreanShowsTextsAsWrittenAndLoadsNoTable) {
    TempResources res;  // no table at all: Korean never reads it
    Translation t;
    EXPECT_TRUE(t.lanuageInit(Translation::Korean));
    EXPECT_EQ(0u, t.size());
    EXPECT_EQ("확인", t.getString("확인"));
    EXPECT_EQ("", t.getString(""));
}

TEST(TranslationTest, Lookups) {
    // Keys are cut to 100 characters. The two long rows below have 101 each and differ in the last
    // one only, so both end up with this key.
    const std::string long100 = hangul(100);
    const std::string xml = "<root>" + row("확인", "OK") + row("취소", "Cancel", "any") +
                            row(long100 + "나", "First") + row(long100 + "다", "Second") +
                            "<t Korean=\"빈칸\"/>" + row(" 공백", "Blank") + "</root>";
    Translation t;
    engine::LogCapture log;
    ASSERT_TRUE(t.lanuageInitFromText(Translation::English, xml));
    // Six rows go in; the duplicate key and the row without an English column drop out.
    EXPECT_EQ(4u, t.size());
    // The second long row shares the first one's key: logged and skipped.
    EXPECT_TRUE(log.contains(long100 + "다"));

    struct Case {
        std::string ko;
        std::string shown;
    };
    // The looked-up text is cut like the keys, so 150 characters still find "First", while 99
    // match nothing and come back unchanged.
    const Case cases[] = {
        {"확인", "OK"},
        {"취소", "Cancel"},  // any element name
        {"", ""},
        {"없는 문장", "없는 문장"},
        {long100 + "다", "First"},  // both share the first row's translation
        {long100 + hangul(50, "라"), "First"},
        {long100, "First"},  // exactly the key
        {hangul(99), hangul(99)},
        {"빈칸", "빈칸"},  // a row without the language's column
        {"공백", "공백"},  // the key holds the leading blank
        {" 공백", "Blank"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, t.getString(c.ko)) << c.ko;
    // The two lists run in parallel in row order, so index 2 is the first long row. Comparing only
    // the leading bytes leaves open whether the entry was cut.
    EXPECT_EQ(std::string("확인"), t.launguageList()[0]);
    EXPECT_EQ(std::string("OK"), t.launguage()[0]);
    EXPECT_EQ(long100, t.launguageList()[2].substr(0, long100.size()));
}

TEST(TranslationTest, TheLanguagePicksTheColumnAndReinitEmptiesTheTable) {
    const std::string xml = "<root>" + row("확인", "OK") + "</root>";
    Translation t;
    ASSERT_TRUE(t.lanuageInitFromText(Translation::Japanese, xml));
    EXPECT_EQ("OK-ja", t.getString("확인"));
    ASSERT_TRUE(t.lanuageInitFromText(Translation::Spanish, xml));
    // No row has a Spanish column, so every row is skipped, yet the init succeeds. It also removes
    // the Japanese entry.
    EXPECT_EQ(0u, t.size());
    EXPECT_EQ("확인", t.getString("확인"));
    ASSERT_TRUE(t.lanuageInitFromText(0, xml));  // a missing preference reads as 0
    EXPECT_EQ("확인", t.getString("확인"));
    // English fills the table first, so the zero size after Korean proves that it was emptied.
    ASSERT_TRUE(t.lanuageInitFromText(Translation::English, xml));
    ASSERT_TRUE(t.lanuageInitFromText(Translation::Korean, xml));
    EXPECT_EQ(0u, t.size());
}

TEST(TranslationTest, ARowWithTheLanguageButNoKoreanBreaksTheTable) {
    const std::string xml =
        "<root>" + row("하나", "One") + "<t English=\"Two\"/>" + row("셋", "Three") + "</root>";
    Translation t;
    engine::LogCapture log;
    // Unlike a row lacking the language's column, which is skipped, this one ends the load: "One"
    // was stored before it and "Three" is never reached.
    EXPECT_FALSE(t.lanuageInitFromText(Translation::English, xml));
    EXPECT_TRUE(log.contains("throw"));
    EXPECT_EQ("One", t.getString("하나"));
    EXPECT_EQ("셋", t.getString("셋"));
}

TEST(TranslationTest, MissingOrBrokenTableFails) {
    TempResources res;
    engine::LogCapture quiet;
    Translation t;
    EXPECT_FALSE(t.lanuageInit(Translation::English));
    // The text breaks off inside the second row, so the first row is already stored when the parse
    // fails.
    res.write("XmlData/localization", "<root>" + row("하나", "One") + "<t Korean=");
    EXPECT_FALSE(t.lanuageInit(Translation::English));
    EXPECT_EQ("One", t.getString("하나"));
}

TEST(TranslationTest, LanguageNames) {
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {
        {10, "English"},           {22, "Japanese"},           {23, "Korean"}, {34, "Spanish"},
        {40, "ChineseSimplified"}, {41, "ChineseTraditional"}, {6, ""},        {0, ""}};
    for (const auto& c : cases) EXPECT_EQ(c.name, Translation::languageName(c.code)) << c.code;
}

}  // namespace
