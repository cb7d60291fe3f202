/*
 * Checks how marked-up text is split into spans of one colour and weight: a table of inputs with
 * the spans they must give, then the parser's optional base colour and encoding switch, then a
 * label that shows part of its text. Expected colours are written as hex digits, so a parsed
 * colour is turned back into that form before it is compared. A round trip through the escaping
 * function checks that typed brackets come out as text.
 */
#include "engine/ui/markup.h"

#include <gtest/gtest.h>

#include "engine/ui/label.h"

namespace {

using engine::Color;

struct Span {
    std::string text;
    std::string color;  // "" for the base colour, else "RRGGBB"
    bool bold;
};

std::string hex(const Color& c) {
    char buf[8];
    // Adding 0.5 before the cast rounds to the nearest byte; a channel stored as 225.99998 / 255
    // would otherwise print E1 instead of E2. Six digits and the terminator fit in the buffer
    // while channels stay within 0 to 1.
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", static_cast<int>(c.r * 255 + 0.5f),
                  static_cast<int>(c.g * 255 + 0.5f), static_cast<int>(c.b * 255 + 0.5f));
    return buf;
}

struct MarkupCase {
    const char* name;
    const char* text;
    std::vector<Span> spans;
};

TEST(LabelMarkup, SpansTable) {
    // Colours nest: in "[00FF00]a[0000FF]b[-]c[-]d" the first [-] drops blue and returns to green
    // for "c", the second returns to the base colour for "d".
    const MarkupCase cases[] = {
        {"plain", "hello", {{"hello", "", false}}},
        {"colour", "[FF0000]red", {{"red", "FF0000", false}}},
        {"colour with alpha", "[F6FF00FF]1 > 2", {{"1 > 2", "F6FF00", false}}},
        {"subscript tags are read",
         "[FFE200]a  [sub][FFFFFF]b[/sub]",
         {{"a  ", "FFE200", false}, {"b", "FFFFFF", false}}},
        {"lower case hex", "[ff0000]{0}[-] left", {{"{0}", "FF0000", false}, {" left", "", false}}},
        {"announcement",
         "[FF0000][B][System][/B] [008000]Kim [FFFFFF]hi",
         {{"[System]", "FF0000", true},
          {" ", "FF0000", false},
          {"Kim ", "008000", false},
          {"hi", "FFFFFF", false}}},
        {"pop goes back to the previous colour",
         "[00FF00]a[0000FF]b[-]c[-]d",
         {{"a", "00FF00", false},
          {"b", "0000FF", false},
          {"c", "00FF00", false},
          {"d", "", false}}},
        {"pop on an empty stack is eaten", "[-]x", {{"x", "", false}}},
        {"unknown brackets stay", "[ffffff][3/1]", {{"[3/1]", "FFFFFF", false}}},
        {"malformed hex stays", "[GG0000]x[12345]", {{"[GG0000]x[12345]", "", false}}},
        {"unclosed bracket stays", "a [B b", {{"a [B b", "", false}}},
        {"bold lower case", "[b]x[/b]y", {{"x", "", true}, {"y", "", false}}},
        {"stray close bold", "[/B]x", {{"x", "", false}}},
        {"bracket before a tag", "[[FF0000]x", {{"[", "", false}, {"x", "FF0000", false}}},
        {"chat line",
         "[ffff00][위12] [008000][B]<Kim>[/B][-] [ffffff]hello",
         {{"[위12] ", "FFFF00", false},
          {"<Kim>", "008000", true},
          {" ", "FFFF00", false},
          {"hello", "FFFFFF", false}}},
        {"escaped bracket", "[[]b]x[[]FF0000]", {{"[b]x[FF0000]", "", false}}},
        {"escaped bracket inside a colour", "[00FF00]a[[]-]b", {{"a[-]b", "00FF00", false}}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        const auto spans = engine::parseMarkup(c.text);
        // Stops the test on a count mismatch, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(spans.size(), c.spans.size()) << c.name;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].text, c.spans[i].text) << c.name << " #" << i;
            EXPECT_EQ(spans[i].colored ? hex(spans[i].color) : "", c.spans[i].color)
                << c.name << " #" << i;
            EXPECT_EQ(spans[i].bold, c.spans[i].bold) << c.name << " #" << i;
        }
    }
}

// Typed text escaped into a marked-up line shows exactly as typed and sets no colour or weight.
TEST(LabelMarkup, EscapedTextShowsAsTyped) {
    const char* typed[] = {"[b]x[/b]", "[FF0000]red", "[-]", "[[]", "a[", "[[[]]]", "plain"};
    for (const char* t : typed) {
        // The closing [-] must pop the white without leaving an empty span, so one span is
        // expected. Typed "[[]" is the telling input: unescaped, it would be read as a single "[".
        const auto spans = engine::parseMarkup("[ffffff]" + engine::escapeMarkup(t) + "[-]");
        ASSERT_EQ(spans.size(), 1u) << t;
        EXPECT_EQ(spans[0].text, t);
        EXPECT_FALSE(spans[0].bold) << t;
        EXPECT_EQ(hex(spans[0].color), "FFFFFF") << t;
    }
}

TEST(LabelMarkup, EncodingOffKeepsTheText) {
    const auto spans = engine::parseMarkup("[FF0000]x", Color::white(), false);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].text, "[FF0000]x");
}

TEST(LabelMarkup, BaseAlphaIsKept) {
    // A six-digit tag carries no alpha, so the 0.5 of the base colour has to survive the change to
    // red.
    const auto spans = engine::parseMarkup("[FF0000]x", Color(1, 1, 1, 0.5f));
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_FLOAT_EQ(spans[0].color.a, 0.5f);
}

TEST(LabelMarkup, VisibleCharactersCutThePlainText) {
    engine::UILabel label("[FF0000]한글[-]ab");
    EXPECT_EQ(label.plainText(), "한글ab");
    // Tags do not count and a Korean syllable counts as one character, though it takes three bytes
    // in UTF-8: 3 gives both syllables and "a".
    label.setVisibleCharacters(3);
    const auto spans = label.visibleSpans();
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].text, "한글");
    EXPECT_EQ(spans[1].text, "a");
    label.setVisibleCharacters(0);
    EXPECT_TRUE(label.visibleSpans().empty());
}

}  // namespace
