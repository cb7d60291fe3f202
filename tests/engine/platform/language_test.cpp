/*
 * Checks the fixed numbers of languages against their names in both directions, and the choice of
 * a number from a locale string.
 */
#include "engine/platform/language.h"

#include <gtest/gtest.h>

namespace {

TEST(Language, NumbersTheGameStores) {
    struct Row {
        int code;
        const char* name;
    };
    const Row rows[] = {
        {6, "Chinese"},  {10, "English"}, {22, "Japanese"},          {23, "Korean"},
        {34, "Spanish"}, {36, "Thai"},    {40, "ChineseSimplified"}, {41, "ChineseTraditional"},
        {42, "Unknown"}};
    for (const auto& r : rows) {
        EXPECT_EQ(engine::languageName(r.code), r.name);
        EXPECT_EQ(engine::languageCode(r.name), r.code);
    }
    // A number outside the table still gets a name, whereas a name outside it gives no value.
    EXPECT_EQ(engine::languageName(-1), "Unknown");
    EXPECT_EQ(engine::languageName(99), "Unknown");
    EXPECT_FALSE(engine::languageCode("korean").has_value());  // names are exact
}

TEST(Language, FromLocale) {
    struct Row {
        const char* locale;
        int code;
    };
    // Encoding and @ suffixes are ignored. For Chinese the region or script decides: CN gives 40,
    // TW and Hant give 41. "C" and an empty locale fall back to English, an unlisted language to
    // 42.
    const Row rows[] = {
        {"ko_KR.UTF-8", 23}, {"ja_JP", 22},       {"en-US", 10}, {"C", 10},          {"", 10},
        {"es_ES@euro", 34},  {"zh_CN.UTF-8", 40}, {"zh_TW", 41}, {"zh-Hant-HK", 41}, {"th_TH", 36},
        {"xx_YY", 42},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(engine::languageFromLocale(r.locale), r.code) << r.locale;
    }
}

}  // namespace
