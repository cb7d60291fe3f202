#include "engine/text/utf16.h"

#include <gtest/gtest.h>

namespace {

struct LengthCase {
    const char* text;
    std::size_t units;
};

TEST(Utf16, LengthCountsUnits) {
    const LengthCase cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xED\x95\x9C\xEA\xB8\x80", 2},  // Korean, two BMP characters
        {"a\xF0\x9F\x98\x80"
         "b",
         4},  // emoji outside the BMP counts two
        {"\xFF"
         "a",
         2},              // stray byte counts as one replacement
        {"\xE2\x82", 2},  // truncated sequence: each byte one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::utf16Length(c.text), c.units) << c.text;
    }
}

struct CutCase {
    const char* text;
    std::size_t units;
    const char* expected;
};

TEST(Utf16, CutKeepsWholeCharacters) {
    const CutCase cases[] = {
        {"abcdef", 3, "abc"},
        {"abc", 10, "abc"},
        {"abc", 0, ""},
        {"\xED\x95\x9C\xEA\xB8\x80\xEB\xA1\x9C", 2, "\xED\x95\x9C\xEA\xB8\x80"},
        // A cut in the middle of a surrogate pair drops the whole pair.
        {"a\xF0\x9F\x98\x80"
         "b",
         2, "a"},
        {"a\xF0\x9F\x98\x80"
         "b",
         3, "a\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::utf16Cut(c.text, c.units), c.expected) << c.text << " / " << c.units;
    }
}

TEST(Utf16, CutOfInvalidInputIsValidUtf8) {
    const std::string cut = engine::utf16Cut(
        "\xFF\xFE"
        "ab",
        3);
    EXPECT_EQ(cut,
              "\xEF\xBF\xBD\xEF\xBF\xBD"
              "a");
    // A bad byte between good text: the text on both sides is kept whole, up to the cut.
    EXPECT_EQ(engine::utf16Cut("a\xFF"
                               "b\xED\x95\x9C"
                               "cd",
                               5),
              "a\xEF\xBF\xBD"
              "b\xED\x95\x9C"
              "c");
}

TEST(Utf16, RoundTripsThroughUtf16) {
    const std::string text = "Robot \xED\x95\x9C \xF0\x9F\x98\x80!";
    const std::u16string wide = engine::toUtf16(text);
    EXPECT_EQ(wide.size(), engine::utf16Length(text));
    EXPECT_EQ(engine::toUtf8(wide), text);
    // A lone high surrogate becomes a replacement character, not broken UTF-8.
    EXPECT_EQ(engine::toUtf8(u"a\xD83D"), "a\xEF\xBF\xBD");
}

}  // namespace
