// The placeholder pictures of the game's atlases: every item, currency, part, menu entry and
// button is drawn as a picture of its own, and every mark an atlas names exists.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/fonts.h"
#include "engine/render/pictograms.h"
#include "engine/render/skeleton_painter.h"
#include "engine/render/sprite_cache.h"
#include "engine/render/text.h"
#include "engine/skeleton/skeleton_data.h"
#include "engine/ui/atlas.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using engine::render::Image;
using engine::render::SpriteCache;
using engine::render::TextRenderer;

struct Drawn {
    std::string name;
    std::shared_ptr<const Image> image;
};

// Pixels of two same-sized pictures that differ plainly (not by a shade).
int differentPixels(const Image& a, const Image& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const auto p = engine::render::unpackArgb(a.at(x, y));
            const auto q = engine::render::unpackArgb(b.at(x, y));
            const int d = std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) +
                          std::abs(p.a - q.a);
            n += d > 90;
        }
    return n;
}

class MarksTest : public ::testing::Test {
  protected:
    ~MarksTest() override { engine::render::FontLibrary::instance().closeAll(); }
    TextRenderer text{engine::render::FontLibrary::instance()};
    SpriteCache cache{text};
};

TEST_F(MarksTest, NoTwoItemCurrencyPartMenuOrButtonPicturesLookAlike) {
    // Every picture of the icon atlas (items, currencies, parts, artefacts, robots, pilots and
    // menu entries) and the buttons and badges of the others, at the size of a list entry.
    // The check-in's part boxes "box_1" to "box_3" are the part boxes "box1" to "box3" again.
    struct Source {
        const char* atlas;
        std::vector<std::string> only;  // empty: every sprite
    };
    const Source sources[] = {
        {"Icons", {}},
        {"Common", {"btn_close", "lock", "new", "star", "star_empty"}},
        // The speed and auto buttons carry their captions; the pause button has none.
        {"Battle", {"pause"}},
    };
    constexpr int kSide = 64;
    std::vector<Drawn> drawn;
    for (const Source& src : sources) {
        engine::AtlasRef atlas = engine::Atlas::load(src.atlas);
        ASSERT_NE(atlas, nullptr) << src.atlas;
        for (const engine::SpriteInfo& s : atlas->sprites()) {
            if (s.name.rfind("box_", 0) == 0) continue;
            if (!src.only.empty() &&
                std::find(src.only.begin(), src.only.end(), s.name) == src.only.end())
                continue;
            drawn.push_back({s.name, cache.shape(atlas, s, kSide, kSide, 1.0f)});
        }
    }
    ASSERT_GT(drawn.size(), 150u);
    // Two pictures tell apart when at least 4% of their pixels differ plainly.
    const int enough = kSide * kSide / 25;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        for (std::size_t j = i + 1; j < drawn.size(); ++j)
            EXPECT_GE(differentPixels(*drawn[i].image, *drawn[j].image), enough)
                << drawn[i].name << " and " << drawn[j].name << " look alike";
}

TEST_F(MarksTest, TheOldInitialsWouldHaveMadeItemsAlike) {
    // The fault the pictures mend: initials alone give booster, bomb and bolts one mark.
    EXPECT_EQ(SpriteCache::iconInitials("i_booster"), SpriteCache::iconInitials("i_bomb"));
    EXPECT_EQ(SpriteCache::iconInitials("i_bomb"), SpriteCache::iconInitials("i_bolt"));
    engine::AtlasRef icons = engine::Atlas::load("Icons");
    ASSERT_NE(icons, nullptr);
    for (const char* name : {"i_booster", "i_bomb", "i_bolt", "i_box", "battery_1_1", "box1"}) {
        const engine::SpriteInfo* s = icons->find(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_FALSE(s->symbol.empty() && s->figure.empty()) << name << " has only its initials";
    }
}

TEST_F(MarksTest, EverySymbolAndFigureAnAtlasNamesExists) {
    for (const char* name : {"Icons", "Common", "Battle"}) {
        engine::AtlasRef atlas = engine::Atlas::load(name);
        ASSERT_NE(atlas, nullptr) << name;
        for (const engine::SpriteInfo& s : atlas->sprites()) {
            if (!s.symbol.empty()) {
                EXPECT_TRUE(engine::render::knownPictogram(s.symbol)) << s.name << ": " << s.symbol;
            }
            if (!s.figure.empty()) {
                EXPECT_NE(engine::SkeletonData::find(s.figure), nullptr)
                    << s.name << ": " << s.figure;
            }
        }
    }
    EXPECT_FALSE(engine::render::knownPictogram("no-such-picture"));
    EXPECT_TRUE(engine::render::knownPictogram("arrows:3"));
}

TEST_F(MarksTest, EveryPictogramDrawsInsideItsSquare) {
    // Each drawing puts ink in its square and none outside it.
    for (const std::string& name : engine::render::pictogramNames()) {
        engine::render::Canvas canvas(96, 96);
        canvas.clearTransparent();
        engine::render::drawPictogram(canvas, name, 16, 16, 64, engine::Color(1, 1, 1),
                                      engine::Color(0, 0, 0), engine::Color(1, 0.8f, 0.2f));
        int inside = 0, outside = 0;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) {
                const bool ink = (canvas.pixel(x, y) >> 24) > 0;
                const bool in = x >= 14 && y >= 14 && x < 82 && y < 82;
                (in ? inside : outside) += ink;
            }
        EXPECT_GT(inside, 200) << name;
        EXPECT_EQ(outside, 0) << name;
    }
}

// A skeleton's figure standing still, fitted into a 96 x 96 picture.
std::shared_ptr<const Image> figure(const std::string& name) {
    engine::SkeletonDataRef data = engine::SkeletonData::find(name);
    if (!data) return nullptr;
    engine::render::SkeletonPose pose;
    pose.look = data->shape();
    pose.style = data->style();
    pose.color = data->color();
    pose.boundsX = data->bounds().x;
    pose.boundsY = data->bounds().y;
    pose.boundsWidth = data->bounds().width;
    pose.boundsHeight = data->bounds().height;
    const float k = 80.0f / std::max(pose.boundsWidth, pose.boundsHeight);
    const float cx = pose.boundsX + pose.boundsWidth * 0.5f;
    engine::render::Canvas canvas(96, 96);
    canvas.clearTransparent();
    engine::render::paintFigure(canvas, pose, {k, 0, 0, -k, 48 - k * cx, 88 + k * pose.boundsY});
    auto image = std::make_shared<Image>(96, 96);
    std::copy(canvas.pixels(), canvas.pixels() + 96 * 96, image->data());
    return image;
}

TEST_F(MarksTest, EveryRobotEnemyAndPilotFigureLooksApart) {
    // The bodies of the thirty robots, of every enemy kind and of the fifteen pilots, each
    // against the others of its kind: no two alike.
    struct Group {
        const char* prefix;
        std::vector<int> keys;
    };
    std::vector<int> enemies;
    for (int k = 1; k <= 30; ++k) enemies.push_back(k);
    for (int k = 101; k <= 120; ++k) enemies.push_back(k);
    std::vector<int> robots, pilots;
    for (int k = 1; k <= 30; ++k) robots.push_back(k);
    for (int k = 1; k <= 15; ++k) pilots.push_back(k);
    for (const Group& g :
         {Group{"char", robots}, Group{"enemy", enemies}, Group{"pilot", pilots}}) {
        std::vector<Drawn> drawn;
        for (int k : g.keys) {
            const std::string name = g.prefix + std::to_string(k);
            auto image = figure(name);
            ASSERT_NE(image, nullptr) << name;
            drawn.push_back({name, image});
        }
        for (std::size_t i = 0; i < drawn.size(); ++i)
            for (std::size_t j = i + 1; j < drawn.size(); ++j)
                EXPECT_GE(differentPixels(*drawn[i].image, *drawn[j].image), 96 * 96 / 50)
                    << drawn[i].name << " and " << drawn[j].name << " look alike";
    }
}

}  // namespace
