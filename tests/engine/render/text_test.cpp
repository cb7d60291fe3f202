/*
 * Looks up font faces by resource name, renders marked-up text into pictures and checks the ink,
 * sizes and cache counters. FontLibrary turns a name into an installed face and opens it at a
 * size; TextRenderer draws a TextRequest through that library, and marked() builds such a request
 * from markup. The tests run against the fonts installed on the machine, so the Nanum, CJK and
 * signs fonts have to be there. A call to configure() changes the library's table and therefore
 * comes before the lookups it should affect.
 */
#include "engine/render/text.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/render/fonts.h"
#include "engine/ui/markup.h"

namespace {

using engine::Color;
using engine::LogCapture;
using engine::render::FontLibrary;
using engine::render::Image;
using engine::render::TextAlign;
using engine::render::TextRenderer;
using engine::render::TextRequest;

class FontTest : public ::testing::Test {
  protected:
    // Runs before the destructors, so in TextTest the renderer still exists when its fonts are
    // closed.
    void TearDown() override { fonts.closeAll(); }
    FontLibrary fonts;
};

struct FontCase {
    const char* name;        // font resource name
    const char* familyPart;  // what the chosen family must contain
};

TEST_F(FontTest, FontsPerLanguageAreFound) {
    // The empty name stands for the default, and the Font/ prefix makes no difference: Font/Santos
    // and Santos lead to the same kind of family.
    const FontCase cases[] = {
        {"", "Nanum"},  // the default: Korean
        {"Font/Nanum", "Nanum"},
        {"Font/Santos", "CJK"},  // languages other than Korean and English
        {"Santos", "CJK"},
    };
    for (const FontCase& c : cases) {
        const auto* face = fonts.face(c.name, false);
        ASSERT_NE(face, nullptr) << c.name;
        EXPECT_NE(face->family.find(c.familyPart), std::string::npos)
            << c.name << ": " << face->family;
        EXPECT_NE(fonts.open(*face, 20), nullptr) << c.name;
    }
}

TEST_F(FontTest, BoldUsesABoldFaceWhereOneIsInstalled) {
    const auto* regular = fonts.face("", false);
    const auto* bold = fonts.face("", true);
    ASSERT_TRUE(regular && bold);
    EXPECT_NE(regular->file, bold->file);
    // The bold comes from a file of its own and is not made by thickening the regular face.
    EXPECT_FALSE(bold->syntheticBold);
}

TEST_F(FontTest, AMissingFamilyFallsBackWithOneLogLine) {
    ASSERT_TRUE(fonts.configure(R"({"default": "Main",
        "fonts": {"Main": {"families": ["No Such Family Sans"], "lang": "ko"}}})"));
    LogCapture logs;
    const auto* face = fonts.face("", false);
    ASSERT_NE(face, nullptr);
    EXPECT_NE(fonts.open(*face, 16), nullptr);
    fonts.face("", true);
    fonts.face("Font/Main", false);
    // Three lookups, regular, bold and by resource name, hit the missing family and together may
    // log it just once.
    EXPECT_EQ(logs.count("No Such Family Sans"), 1);
}

TEST_F(FontTest, UnknownNamesAndBrokenTablesFallBackToTheDefault) {
    LogCapture logs;
    EXPECT_EQ(fonts.resolveName("Font/Nowhere"), "Nanum");
    EXPECT_EQ(fonts.resolveName("Font/Nowhere"), "Nanum");
    EXPECT_EQ(logs.count("Nowhere"), 1);
    // Broken in three ways: no JSON at all, fonts that are not an object, and a default X that the
    // table does not define. A refused table must leave the present one in use.
    const char* broken[] = {"not json", R"({"fonts": 3})",
                            R"({"default": "X", "fonts": {"Y": {"families": ["NanumGothic"]}}})"};
    for (const char* text : broken) {
        EXPECT_FALSE(fonts.configure(text)) << text;
        EXPECT_EQ(fonts.resolveName("Font/Santos"), "Santos") << "the built-in table stays";
    }
}

// ---- text ---------------------------------------------------------------------------------

class TextTest : public FontTest {
  protected:
    // fonts belongs to the base class, so it is built before this renderer and destroyed after it.
    TextRenderer text{fonts};

    static TextRequest marked(const std::string& s, int size = 24) {
        TextRequest r;
        r.spans = engine::parseMarkup(s, Color::white(), true);
        r.pixelSize = size;
        return r;
    }
    // Pixels whose straight colour is close to (r, g, b) and mostly opaque.
    static int count(const Image& img, int r, int g, int b) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const std::uint32_t p = img.at(x, y);
                const unsigned a = p >> 24;
                // Skips soft edges, and with them a = 0, which the division below could not take.
                if (a < 230) continue;
                auto ch = [&](int shift) {
                    // The channels are stored multiplied by alpha; this divides it out again. With
                    // a = 240 a full red channel is stored as 240 and gives 240 x 255 / 240 = 255.
                    return static_cast<int>((p >> shift) & 0xFF) * 255 / static_cast<int>(a);
                };
                if (std::abs(ch(16) - r) < 40 && std::abs(ch(8) - g) < 40 &&
                    std::abs(ch(0) - b) < 40)
                    ++n;
            }
        }
        return n;
    }
};

TEST_F(TextTest, KoreanJapaneseAndChineseTextShows) {
    struct Case {
        const char* font;
        const char* text;
    };
    const Case cases[] = {{"", "게임을 종료 하시겠습니까?"},
                          {"Font/Santos", "ゲームを終了しますか"},
                          {"Font/Santos", "确定退出游戏吗"},
                          {"", "Robot Battle 123"}};
    for (const Case& c : cases) {
        TextRequest r = TextRequest::plain(c.text, Color::white(), 24);
        r.font = c.font;
        auto out = text.render(r);
        ASSERT_FALSE(out->image.empty()) << c.text;
        EXPECT_GT(count(out->image, 255, 255, 255), 30) << c.text;
        EXPECT_EQ(out->lines, 1);
    }
}

TEST_F(TextTest, ColourAndBoldSpansAreDrawnAsMarked) {
    auto out = text.render(marked("[FF0000]RED[-] [00FF00]GREEN[-] plain"));
    EXPECT_GT(count(out->image, 255, 0, 0), 20);
    EXPECT_GT(count(out->image, 0, 255, 0), 20);
    EXPECT_GT(count(out->image, 255, 255, 255), 20);
    // Unknown brackets stay as text.
    auto literal = text.render(marked("[zz]"));
    auto shorter = text.render(marked("zz"));
    // The brackets are drawn as characters, so the picture is wider than that of the bare letters.
    EXPECT_GT(literal->image.width(), shorter->image.width());
    // Bold is heavier.
    auto regular = text.render(marked("WWWWWWWW"));
    auto bold = text.render(marked("[B]WWWWWWWW[/B]"));
    EXPECT_GT(count(bold->image, 255, 255, 255), count(regular->image, 255, 255, 255));
}

TEST_F(TextTest, LinesBreakAtNewlinesAndWrapToTheWidth) {
    auto one = text.render(marked("첫째 줄"));
    auto two = text.render(marked("첫째 줄\n둘째 줄"));
    EXPECT_EQ(two->lines, 2);
    EXPECT_GT(two->image.height(), one->image.height());

    TextRequest wrapped = marked("one two three four five six seven eight nine ten");
    wrapped.maxWidth = 120;
    auto w = text.render(wrapped);
    EXPECT_GT(w->lines, 2);
    EXPECT_LE(w->image.width(), 120);
    // Text without spaces (Japanese) still breaks; a single long word breaks by characters.
    TextRequest cjk =
        TextRequest::plain("ゲームを終了しますかゲームを終了しますか", Color::white(), 24);
    cjk.font = "Font/Santos";
    cjk.maxWidth = 100;
    auto c = text.render(cjk);
    EXPECT_GT(c->lines, 2);
    EXPECT_LE(c->image.width(), 100);
    TextRequest lines = wrapped;
    lines.maxLines = 2;
    // The same text took more than two lines at this width, so 2 comes from the limit.
    EXPECT_EQ(text.render(lines)->lines, 2);
}

TEST_F(TextTest, ShrinkMakesTextFitItsBox) {
    TextRequest r = marked("a rather long label that does not fit", 40);
    r.maxWidth = 200;
    r.maxHeight = 30;
    r.shrinkToFit = true;
    auto out = text.render(r);
    // Both limits have to hold, so the size drops below the 40 asked for until the text fits 200 x
    // 30.
    EXPECT_LT(out->pixelSize, 40);
    EXPECT_LE(out->image.height(), 30);
    EXPECT_LE(out->image.width(), 200);
}

TEST_F(TextTest, AlignmentPlacesShorterLines) {
    auto pos = [&](TextAlign a) {
        TextRequest r = marked("WWWWWWWWWW\nI");
        r.align = a;
        auto out = text.render(r);
        // First column of the second line with ink.
        const int y = out->lineHeight + out->lineHeight / 2;
        // The row lies one and a half line heights down, in the middle of the second line: 45 for
        // a line height of 30.
        for (int x = 0; x < out->image.width(); ++x)
            if ((out->image.at(x, y) >> 24) > 100) return x;
        return -1;
    };
    const int left = pos(TextAlign::Left), centre = pos(TextAlign::Center),
              right = pos(TextAlign::Right);
    EXPECT_LT(left, centre);
    EXPECT_LT(centre, right);
}

TEST_F(TextTest, RenderedTextIsKeptAndTheBudgetHolds) {
    auto first = text.render(marked("같은 글"));
    const std::size_t renders = text.renders();
    auto again = text.render(marked("같은 글"));
    // The same pointer and an unchanged render count show that the second request was answered
    // from the cache.
    EXPECT_EQ(first.get(), again.get());
    EXPECT_EQ(text.renders(), renders);
    // A different colour or size is another picture.
    TextRequest big = marked("같은 글", 30);
    EXPECT_NE(text.render(big).get(), first.get());

    text.setBudget(first->image.bytes() * 3);
    for (int i = 0; i < 50; ++i) text.render(marked("label " + std::to_string(i)));
    // The budget is three pictures of the first text's size; 4096 bytes of slack are allowed on
    // top. Fewer than 50 entries means that some were dropped.
    EXPECT_LE(text.cachedBytes(), first->image.bytes() * 3 + 4096);
    EXPECT_LT(text.cachedEntries(), 50u);
}

TEST_F(TextTest, CharactersTheFontLacksComeFromItsFallback) {
    // NanumGothic has no "戏"; the Korean default font hands it to the CJK font.
    auto ink = [](const Image& img) {
        long sum = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) sum += img.at(x, y) >> 24;
        return sum;
    };
    TextRequest cjk = TextRequest::plain("戏", Color::white(), 40);
    cjk.font = "Font/Santos";
    // Asking for the CJK font directly gives the amount of ink to expect when the default font
    // passes the character on.
    const long fromCjk = ink(text.render(cjk)->image);
    const long viaFallback = ink(text.render(TextRequest::plain("戏", Color::white(), 40))->image);
    EXPECT_NEAR(static_cast<double>(viaFallback), static_cast<double>(fromCjk), fromCjk * 0.02);

    ASSERT_TRUE(fonts.configure(R"({"default": "Nanum",
        "fonts": {"Nanum": {"families": ["NanumGothic"], "lang": "ko"}}})"));
    // A new renderer, because text may still keep its picture of this same request from before the
    // table changed.
    TextRenderer plain(fonts);
    const long without = ink(plain.render(TextRequest::plain("戏", Color::white(), 40))->image);
    EXPECT_GT(std::abs(without - fromCjk), fromCjk / 10)
        << "without a fallback the font's box shows";
}

TEST_F(TextTest, ASignNeitherFontHasComesFromTheNextFontOfTheChain) {
    // "►" is in neither the Korean nor the CJK font; the chain goes on to the signs font.
    auto ink = [](const Image& img) {
        long sum = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) sum += img.at(x, y) >> 24;
        return sum;
    };
    TextRequest sign = TextRequest::plain("►", Color::white(), 40);
    sign.font = "Font/Symbols";
    const long fromSigns = ink(text.render(sign)->image);
    const long viaChain = ink(text.render(TextRequest::plain("►", Color::white(), 40))->image);
    EXPECT_NEAR(static_cast<double>(viaChain), static_cast<double>(fromSigns), fromSigns * 0.05);

    // A chain that comes back to where it began ends there.
    ASSERT_TRUE(fonts.configure(R"({"default": "A", "fonts": {
        "A": {"families": ["NanumGothic"], "fallback": "B"},
        "B": {"families": ["Noto Sans CJK JP"], "fallback": "A"}}})"));
    // A leads to B, and B back to A, which is where the walk began, so B is the only link left.
    EXPECT_EQ(fonts.fallbackChain("A"), std::vector<std::string>{"B"});
    TextRenderer looped(fonts);
    const long boxed = ink(looped.render(TextRequest::plain("►", Color::white(), 40))->image);
    EXPECT_GT(std::abs(boxed - fromSigns), fromSigns / 10) << "without the signs font a box shows";
}

TEST_F(TextTest, EmptyAndBrokenTextIsHarmless) {
    EXPECT_TRUE(text.render(marked(""))->image.empty());
    EXPECT_TRUE(text.render(marked("\n\n"))->image.empty());
    // Invalid UTF-8 bytes must not crash.
    auto out = text.render(marked(std::string("ok \xff\xfe\xc3 ok")));
    (void)out;
    TextRequest huge = marked("x", 100000);
    // The size asked for is 100000; a cap of 512 keeps the picture from growing without bound.
    EXPECT_LE(text.render(huge)->pixelSize, 512);
}

}  // namespace
