/*
 * Checks text formatting, date formatting, trimming and URL escaping by comparing each result with
 * a literal expected string. The larger tests are tables: a loop runs the rows and attaches the
 * row's name or input to a failure, so one bad row does not hide the ones after it. No state is
 * shared between the tests, so a new case is normally just a new row. The literals mix ASCII with
 * Korean text, which has to pass through with its bytes intact.
 */
#include "engine/text/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

// The call sits in a lambda because the rows pass arguments of different types and counts. A plain
// value column would force int, float, double and string into one type, and the float rows depend
// on staying float.
struct FormatCase {
    const char* name;
    std::function<std::string()> run;
    const char* expected;
};

// One row per composite form the game's screens write.
TEST(Format, CompositeForms) {
    using engine::format;
    // Midpoints round away from zero, judged on the short decimal form and not the exact binary
    // value. 0.35f is stored slightly below 0.35, yet F1 gives 0.4; 10 - 10 * 0.505 comes to about
    // 4.95 and gives 5.0; -1.005 gives -1.01. A result that rounds to zero loses its minus sign,
    // as -0.01f shows. Placeholders that cannot be resolved are left in the output as written.
    const FormatCase cases[] = {
        {"plain int", [] { return format("{0}", 42); }, "42"},
        {"plain int64", [] { return format("{0}", std::int64_t{9'000'000'000}); }, "9000000000"},
        {"plain negative", [] { return format("{0}", -7); }, "-7"},
        {"plain float", [] { return format("{0}", 1.5f); }, "1.5"},
        {"plain float tenth", [] { return format("{0}", 0.1f); }, "0.1"},
        {"plain whole float", [] { return format("{0}", 3.0f); }, "3"},
        {"plain double", [] { return format("{0}", 0.30000000000000004); }, "0.30000000000000004"},
        {"plain large double", [] { return format("{0}", 1e20); }, "1E+20"},
        {"plain small double", [] { return format("{0}", 0.00001); }, "1E-05"},
        {"plain string", [] { return format("{0}님께서", std::string("철수")); }, "철수님께서"},
        {"two args", [] { return format("{0}{1}", "ab", "."); }, "ab."},
        {"reordered", [] { return format("{1}-{0}", 1, 2); }, "2-1"},
        {"repeated", [] { return format("{0}/{0}", 5); }, "5/5"},
        {"escaped braces", [] { return format("{{{0}}}", 5); }, "{5}"},
        {"F0 rounds", [] { return format("{0:F0}", 2.5f); }, "3"},
        {"F0 negative midpoint", [] { return format("{0:F0}", -2.5); }, "-3"},
        {"F0 int", [] { return format("{0:F0}", 12); }, "12"},
        {"F1 cooldown", [] { return format("{0:F1}", 5.0f); }, "5.0"},
        {"F1 float display precision", [] { return format("{0:F1}", 0.35f); }, "0.4"},
        {"F1 accumulated float", [] { return format("{0:F1}", 10.0f - 10.0f * 0.505f); }, "5.0"},
        {"F1 zero", [] { return format("{0:F1}", 0.0f); }, "0.0"},
        {"F default two", [] { return format("{0:F}", 1.0); }, "1.00"},
        {"F1 tiny negative", [] { return format("{0:F1}", -0.01f); }, "0.0"},
        {"0.# drops zero", [] { return format("{0:0.#}", 2.0f); }, "2"},
        {"0.# one place", [] { return format("{0:0.#}", 0.45f); }, "0.5"},
        {"0.# below one", [] { return format("{0:0.#}", 0.04f); }, "0"},
        {"0.## midpoint away", [] { return format("{0:0.##}", 2.675f); }, "2.68"},
        {"0.## trims", [] { return format("{0:0.##}", 1.5); }, "1.5"},
        {"0.## percent suffix", [] { return format("{1:0.##}%", 0, 12.345f); }, "12.35%"},
        {"0.### range", [] { return format("{0:0.###}%~{1:0.###}%", 1.5f, 2.25f); }, "1.5%~2.25%"},
        {"0.## negative", [] { return format("{0:0.##}", -1.005); }, "-1.01"},
        {"00 pads", [] { return format("{0:00}:{1:00}", 5, 30); }, "05:30"},
        {"00 wider", [] { return format("{0:00}", 123); }, "123"},
        {"00 float rounds", [] { return format("{0:00}", 7.5f); }, "08"},
        {"#,##0 groups", [] { return format("{0:#,##0}", 1234567); }, "1,234,567"},
        {"#,##0 small", [] { return format("{0:#,##0}", 999); }, "999"},
        {"#,##0 zero", [] { return format("{0:#,##0}", 0); }, "0"},
        {"#,##0 negative", [] { return format("{0:#,##0}", std::int64_t{-1234}); }, "-1,234"},
        {"#,##0 int64", [] { return format("{0:#,##0}", std::int64_t{12345678901}); },
         "12,345,678,901"},
        {"#,##0 float rounds", [] { return format("{0:#,##0}", 1499.5f); }, "1,500"},
        {"d decimal", [] { return format("{0:d}", 1200); }, "1200"},
        {"D3 pads", [] { return format("{0:D3}", 7); }, "007"},
        {"N0 groups", [] { return format("{0:N0}", 1234.5); }, "1,235"},
        {"custom percent scales", [] { return format("{0:0%}", 0.25); }, "25%"},
        {"date", [] { return format("{0:yyyy-MM-dd}", engine::DateTicks{638407008000000000}); },
         "2024-01-13"},
        {"missing arg stays", [] { return format("{0} {3}", 1); }, "1 {3}"},
        {"unclosed brace stays", [] { return format("a {0", 1); }, "a {0"},
        {"not an index stays", [] { return format("[{x}]", 1); }, "[{x}]"},
        {"alignment", [] { return format("[{0,4}][{1,-3}]", 7, "a"); }, "[   7][a  ]"},
        {"bool", [] { return format("{0}", true); }, "True"},
    };
    for (const auto& c : cases) {
        // run() returns a std::string, so the comparison with the expected literal is by content,
        // not by pointer.
        EXPECT_EQ(c.run(), c.expected) << c.name;
    }
}

// Ticks are 100 ns units counted from 0001-01-01, so 0 is the first representable day.
struct DateCase {
    std::int64_t ticks;
    const char* format;
    const char* expected;
};

TEST(Format, DatesFromTicks) {
    // 86,400 seconds times 10,000,000 ticks. Day 59 is March 1 because year 1 is not a leap year
    // (31 + 28 = 59), and 47109 seconds are 13 * 3600 + 5 * 60 + 9. Adding kDay - 1 stays on the
    // last tick of the same day, and a negative count gives the first day.
    constexpr std::int64_t kDay = 864'000'000'000;
    const DateCase cases[] = {
        {0, "yyyy-MM-dd", "0001-01-01"},
        {kDay * 59, "yyyy-MM-dd", "0001-03-01"},
        // 2000-02-29 (leap day of a century leap year) 13:05:09.
        {630873792000000000 + 47109 * 10'000'000LL, "yyyy-MM-dd HH:mm:ss", "2000-02-29 13:05:09"},
        {630873792000000000 + kDay, "yyyy-MM-dd", "2000-03-01"},
        {638407008000000000 + kDay - 1, "M/d", "1/13"},
        {-5, "yyyy-MM-dd", "0001-01-01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::formatDate(c.ticks, c.format), c.expected) << c.ticks;
    }
}

// Trimming has to remove whole multi-byte characters: here three bytes at the front and two at the
// end, without cutting into the Korean text between them.
TEST(Format, TrimRemovesUnicodeSpace) {
    EXPECT_EQ(engine::trim("  abc \t\n"), "abc");
    EXPECT_EQ(engine::trim("\xE3\x80\x80"
                           "이름"
                           "\xC2\xA0"),
              "이름");  // ideographic, no-break
    // Text made up of nothing but spaces trims to an empty string.
    EXPECT_EQ(engine::trim("   "), "");
    // The one-sided forms leave the space at the other end alone.
    EXPECT_EQ(engine::trimStart(" a "), "a ");
    EXPECT_EQ(engine::trimEnd(" a "), " a");
}

struct UrlCase {
    const char* text;
    const char* escaped;
};

// Each row is read in both directions, so it must be an exact round trip. A space becomes a plus
// sign, other escaped bytes become a percent sign with two upper-case hex digits, and a Korean
// syllable takes three such escapes, one per UTF-8 byte.
TEST(Format, UrlEscaping) {
    const UrlCase cases[] = {
        {"abc-_.*XYZ09", "abc-_.*XYZ09"},
        {"a b", "a+b"},
        {"[Halvoran] 버그", "%5BHalvoran%5D+%EB%B2%84%EA%B7%B8"},
        {"a&b=c\n", "a%26b%3Dc%0A"},
        {"100%", "100%25"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::escapeUrl(c.text), c.escaped) << c.text;
        EXPECT_EQ(engine::unescapeUrl(c.escaped), c.text) << c.escaped;
    }
    // Malformed escapes, one with non-hex digits and one cut short by the end of the text, are
    // copied through unchanged. This stands outside the table because escaping that text would
    // turn its percent signs into %25, so it is no round trip.
    EXPECT_EQ(engine::unescapeUrl("%zz%4"), "%zz%4");
}

}  // namespace
