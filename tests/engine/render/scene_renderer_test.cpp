/*
 * Builds small scenes out of panels, sprites, labels and skeleton models, draws them into a canvas
 * and reads the pixels back to check draw order, hiding, alpha, clipping, fills, transforms and
 * placeholders. A test makes a panel, hangs drawables under it, calls draw() and then samples with
 * at() or scans the canvas; renderer.lastFrame() gives the counters of the frame just drawn. World
 * units are screen pixels with the origin in the middle of a 1280 x 720 frame and y upwards. Cases
 * of one loop share the fixture, so a case destroys its panels before the next one builds its own.
 */
#include "engine/render/scene_renderer.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/skeleton/mesh_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::UILabel;
using engine::UIPanel;
using engine::UISprite;
using engine::UIWidget;
using engine::render::Rgba8;
using rendertest::near;

const Color kRed(1, 0, 0);
const Color kBlue(0, 0, 1);
const Rgba8 kRed8{255, 0, 0, 255};
const Rgba8 kBlue8{0, 0, 255, 255};
const Rgba8 kBlack8{0, 0, 0, 255};

class SceneTest : public ::testing::Test, public rendertest::RenderFixture {};

// ---- draw order ----------------------------------------------------------------------------

struct OrderCase {
    const char* name;
    int panelRed, depthRed;    // red is made first
    int panelBlue, depthBlue;  // blue second
    bool samePanel;
    Rgba8 expected;  // what shows where they overlap
};

// Panel depth decides first, widget depth inside one panel next, and hierarchy order settles ties.
// Red in panel 5 at widget depth 0 therefore covers blue in panel 1 at widget depth 9, although
// blue is made later.
TEST_F(SceneTest, PanelsByDepthThenWidgetsByDepth) {
    const OrderCase cases[] = {
        {"higher panel wins over a higher widget depth", 2, 50, 1, 0, false, kRed8},
        {"higher panel made first still draws last", 5, 0, 1, 9, false, kRed8},
        {"lower panel made last stays below", 0, 0, 3, 0, false, kBlue8},
        {"same panel: higher widget depth on top", 0, 7, 0, 3, true, kRed8},
        {"same panel: lower widget depth below", 0, 1, 0, 3, true, kBlue8},
        {"same panel, equal depth: later in the hierarchy on top", 0, 4, 0, 4, true, kBlue8},
        {"equal panel depths: the later panel on top", 2, 9, 2, 0, false, kBlue8},
    };
    for (const OrderCase& c : cases) {
        GameObject& a = panel("a", c.panelRed);
        GameObject& b = c.samePanel ? a : panel("b", c.panelBlue);
        // The squares are 100 wide and centred at -20 and 20, so red spans -70 to 30 and blue -30
        // to 70. They overlap around 0, while -60 lies in red alone and 60 in blue alone.
        rect(a, "red", -20, 0, 100, 100, kRed, c.depthRed);
        rect(b, "blue", 20, 0, 100, 100, kBlue, c.depthBlue);
        draw();
        EXPECT_EQ(at(0, 0), c.expected) << c.name;
        EXPECT_EQ(at(-60, 0), kRed8) << c.name << ": red alone";
        EXPECT_EQ(at(60, 0), kBlue8) << c.name << ": blue alone";
        engine::destroyImmediate(a);
        // In a same-panel case b is a itself and is already gone, so a second destroy would touch
        // a dead object.
        if (&b != &a) engine::destroyImmediate(b);
    }
}

TEST_F(SceneTest, SortingOrderComesBeforeDepth) {
    GameObject& a = panel("a", 10);
    GameObject& b = panel("b", 0);
    // By depth alone red would win with 10 against 0; the sorting order is compared first and puts
    // blue on top.
    b.getComponent<UIPanel>()->setSortingOrder(5);
    rect(a, "red", 0, 0, 100, 100, kRed, 0);
    rect(b, "blue", 0, 0, 100, 100, kBlue, 0);
    draw();
    EXPECT_EQ(at(0, 0), kBlue8);
}

// ---- what does not show --------------------------------------------------------------------

TEST_F(SceneTest, HiddenObjectsDrawNothing) {
    struct Case {
        const char* name;
        void (*hide)(GameObject& panelObj, UISprite& sprite);
    };
    const Case cases[] = {
        {"inactive object", [](GameObject&, UISprite& s) { s.gameObject().setActive(false); }},
        {"inactive panel", [](GameObject& p, UISprite&) { p.setActive(false); }},
        {"inactive UI root",
         [](GameObject& p, UISprite&) { p.parent()->parent()->setActive(false); }},
        {"disabled widget", [](GameObject&, UISprite& s) { s.setEnabled(false); }},
        {"zero alpha", [](GameObject&, UISprite& s) { s.setAlpha(0.0f); }},
        {"panel alpha zero",
         [](GameObject& p, UISprite&) { p.getComponent<UIPanel>()->setAlpha(0); }},
        {"no sprite chosen", [](GameObject&, UISprite& s) { s.setSpriteName(""); }},
        {"zero size", [](GameObject&, UISprite& s) { s.setSize(0, 0); }},
        {"scaled to nothing", [](GameObject&, UISprite& s) { s.transform().setLocalScale(0.0f); }},
        {"destroyed this frame", [](GameObject&, UISprite& s) { engine::destroy(s.gameObject()); }},
        {"filled to zero",
         [](GameObject&, UISprite& s) {
             s.setType(UISprite::Type::Filled);
             s.setFillAmount(0.0f);
         }},
    };
    for (const Case& c : cases) {
        GameObject& p = panel("p", 0);
        UISprite& s = rect(p, "r", 0, 0, 200, 200, kRed, 0);
        draw();
        // Proves that the sprite was visible, so the black read after hide() is the effect of that
        // one change and not of a scene that failed to draw.
        ASSERT_EQ(at(0, 0), kRed8) << c.name << ": shown before";
        c.hide(p, s);
        draw();
        EXPECT_EQ(at(0, 0), kBlack8) << c.name;
        // The root outlives the case's panel, so the case that switches it off has to be undone
        // here, or the cases after it would find nothing shown.
        root.setActive(true);
        engine::destroyImmediate(p);
    }
}

TEST_F(SceneTest, BrokenOrFarAwayTransformsDrawNothingAndDoNotCrash) {
    struct Case {
        const char* name;
        engine::Vec3 position;
        float scale;
        float rotation;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"far away", {1e30f, -1e30f, 0}, 1, 0},   {"not a number", {nan, 0, 0}, 1, 0},
        {"infinite scale", {0, 0, 0}, inf, 0},    {"huge scale", {0, 0, 0}, 1e20f, 0},
        {"infinite rotation", {0, 0, 0}, 1, inf},
    };
    for (const Case& c : cases) {
        GameObject& p = panel("p", 0);
        UISprite& s = rect(p, "r", 0, 0, 100, 100, kRed, 0);
        auto& l = label(p, "l", "글자", 0, 0, 100, 40, 1);
        GameObject& m = GameObject::create("m", &p);
        m.addComponent<engine::SkeletonAnimation>("robot").state().setAnimation(0, "idle", true);
        // A sprite, a label and a model get the same transform, so the numbers that are not finite
        // or far too large pass through the drawing of each kind.
        for (engine::Transform* t : {&s.transform(), &l.transform(), &m.transform()}) {
            t->setLocalPosition(c.position);
            t->setLocalScale(c.scale);
            t->setLocalRotationZ(c.rotation);
        }
        draw();
        // With a scale of 1 the objects are far off or have no valid place, so the middle must
        // stay black. Under the scales 1e20 and infinity a drawn shape could cover the middle, so
        // for these the test asks just that draw() returns.
        if (c.scale < 1e10f) {
            EXPECT_EQ(at(0, 0), kBlack8) << c.name;
        }
        engine::destroyImmediate(p);
    }
}

// ---- alpha, colour and clipping through the hierarchy -------------------------------------

TEST_F(SceneTest, AlphaMultipliesDownThePanels) {
    struct Case {
        const char* name;
        float outer, inner, widget;
        int expected;  // grey level of white over black
    };
    // The expected grey is 255 times the three alphas: 0.5 x 0.5 gives 63.75, so 64, and 0.5 x
    // 0.25 gives 31.9, so 32. The comparison allows 2 levels for rounding on the way.
    const Case cases[] = {
        {"opaque", 1, 1, 1, 255},
        {"outer half", 0.5f, 1, 1, 128},
        {"both half", 0.5f, 0.5f, 1, 64},
        {"widget quarter in a half panel", 1, 0.5f, 0.25f, 32},
    };
    for (const Case& c : cases) {
        GameObject& outer = panel("outer", 0);
        outer.getComponent<UIPanel>()->setAlpha(c.outer);
        GameObject& inner = panel("inner", 1, &outer);
        inner.getComponent<UIPanel>()->setAlpha(c.inner);
        UISprite& s = rect(inner, "w", 0, 0, 50, 50, Color(1, 1, 1), 0);
        s.setAlpha(c.widget);
        draw();
        EXPECT_TRUE(
            near(at(0, 0),
                 {static_cast<std::uint8_t>(c.expected), static_cast<std::uint8_t>(c.expected),
                  static_cast<std::uint8_t>(c.expected), 255},
                 2))
            << c.name;
        engine::destroyImmediate(outer);
    }
}

TEST_F(SceneTest, SpriteColourTintsItsAtlasColour) {
    GameObject& p = panel("p", 0);
    // "btn_green" is #3fa34d in the atlas; a white widget shows it as is, a red one keeps red.
    GameObject& obj = GameObject::create("b", &p);
    auto& s = obj.addComponent<UISprite>("Common", "btn_green");
    s.setSize(200, 80);
    draw();
    EXPECT_TRUE(near(at(0, 0), {0x3f, 0xa3, 0x4d, 255}));
    s.setColor(Color(1, 0, 0));
    draw();
    EXPECT_TRUE(near(at(0, 0), {0x3f, 0, 0, 255}));
}

TEST_F(SceneTest, AShapesMarkIsDrawnInItsMiddle) {
    // "btn_close" is a red circle marked "✕", drawn in white on the dark red; a plain circle
    // ("cover", a dark shade) has no mark.
    struct Case {
        const char* sprite;
        bool marked;
    };
    for (const Case c : {Case{"btn_close", true}, Case{"cover", false}}) {
        GameObject& p = panel("p", 0);
        GameObject& obj = GameObject::create("b", &p);
        obj.addComponent<UISprite>("Common", c.sprite).setSize(64, 64);
        draw();
        int light = 0;
        for (int y = -16; y < 16; ++y)
            for (int x = -16; x < 16; ++x) {
                const Rgba8 px = at(x + 0.5f, y + 0.5f);
                // Counts pixels with all three channels above 200 in the middle 32 x 32 of the 64
                // unit shape. The red circle itself fails on green and blue, so just the white
                // mark adds to the count.
                light += px.r > 200 && px.g > 200 && px.b > 200;
            }
        EXPECT_EQ(light > 20, c.marked) << c.sprite << ": " << light << " light pixels";
        // The point 26.5 above the middle lies beyond the 16 unit window searched above and still
        // inside the circle's radius of 32.
        if (c.marked) {
            // Away from the mark, inside the circle: the shape's own colour.
            EXPECT_GT(at(0.5f, 26.5f).r, 150) << c.sprite;
            EXPECT_LT(at(0.5f, 26.5f).g, 120) << c.sprite;
        }
        engine::destroyImmediate(p);
    }
}

TEST_F(SceneTest, ScrollViewsClipTheirContent) {
    GameObject& view = panel("scroll", 1);
    auto* clip = view.getComponent<UIPanel>();
    clip->setClipping(UIPanel::Clipping::SoftClip);
    // Centre and size in the panel's own space: the region spans -100 to 100 across. The row below
    // is 600 wide, so it covers both 90 and 110 and just the clip can make 110 black.
    clip->setBaseClipRegion({0, 0}, {200, 100});
    GameObject& content = GameObject::create("content", &view);
    rect(content, "row", 0, 0, 600, 80, kRed, 0);
    draw();
    EXPECT_EQ(at(0, 0), kRed8);
    EXPECT_EQ(at(90, 0), kRed8);
    EXPECT_EQ(at(110, 0), kBlack8) << "outside the clip region";
    EXPECT_EQ(at(-110, 0), kBlack8);
    // Scrolling: the panel moves one way and its clip offset the other, so the clip stays.
    view.transform().setLocalPosition({-150, 0, 0});
    // The region's centre ends at -150 + 150 = 0 on the screen. The row moves to -450 to 150 and
    // would still cover 110, so black there shows that the clip stayed in place.
    clip->setClipOffset({150, 0});
    draw();
    EXPECT_EQ(at(90, 0), kRed8);
    EXPECT_EQ(at(110, 0), kBlack8);
    // A panel nested in the clipped one is clipped too.
    GameObject& nested = panel("nested", 2, &view);
    // The view sits at -150, so this cell lands at 0, -40 on the screen and spans -300 to 300. The
    // nested panel sets no clipping of its own; the cut between 90 and 110 comes from its parent.
    rect(nested, "cell", 150, -40, 600, 20, kBlue, 0);
    draw();
    EXPECT_EQ(at(90, -40), kBlue8);
    EXPECT_EQ(at(110, -40), kBlack8);
}

TEST_F(SceneTest, WhatIsUnderAnOpaqueSpriteShowsWhereverItIsNotOpaque) {
    // Red under everything, a dim and a label over it, then a rounded popup (its own colour
    // #1f2a3a) and a blue badge on top. The frame behind is black: a black pixel anywhere means
    // something under the popup was left out where the popup does not paint.
    struct Case {
        const char* name;
        float popupAlpha;
        bool clipped;      // the popup's panel clips it to its middle
        bool popupOpaque;  // its middle shows its own colour exactly
    };
    const Case cases[] = {
        {"opaque", 1.0f, false, true},
        {"see-through", 0.9f, false, false},
        {"clipped by its panel", 1.0f, true, true},
    };
    const Rgba8 popup{0x1f, 0x2a, 0x3a, 255};
    for (const Case& c : cases) {
        GameObject& under = panel("under", 0);
        rect(under, "red", 0, 0, 1280, 720, kRed, 0);
        // Black at alpha 0.25 leaves 255 x 0.75 = 191 of the red, the value of dimRed below.
        rect(under, "dim", 0, 0, 1280, 720, Color(0, 0, 0, 0.25f), 1);
        label(under, "words", "under the popup", 0, 0, 400, 40, 2);
        GameObject& over = panel("over", 1);
        if (c.clipped) {
            auto* p = over.getComponent<UIPanel>();
            p->setClipping(UIPanel::Clipping::SoftClip);
            // Clips the 720 x 480 popup to 300 x 200, so x from -150 to 150 remains and the badge,
            // 30 to 70 both ways, still fits inside.
            p->setBaseClipRegion({0, 0}, {300, 200});
        }
        GameObject& bg = GameObject::create("bg", &over);
        auto& s = bg.addComponent<UISprite>("Common", "popup_bg");
        s.setSize(720, 480);
        s.setAlpha(c.popupAlpha);
        rect(over, "badge", 50, 50, 40, 40, kBlue, 1);
        draw();
        int black = 0;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) black += canvas.pixel(x, y) == 0xFF000000u;
        EXPECT_EQ(black, 0) << c.name;
        EXPECT_EQ(at(0.5f, 0.5f) == popup, c.popupOpaque) << c.name;
        EXPECT_EQ(at(50.5f, 50.5f), kBlue8) << c.name;
        // Beside the popup, and at its rounded corner: the dim red.
        const Rgba8 dimRed{191, 0, 0, 255};
        EXPECT_TRUE(near(at(500.5f, 0.5f), dimRed, 1)) << c.name;
        // The popup's box spans -360 to 360 and -240 to 240, so this is its outermost corner
        // pixel, which the rounding leaves unpainted.
        EXPECT_TRUE(near(at(-359.5f, 239.5f), dimRed, 1)) << c.name;
        if (c.clipped) {
            // Inside the popup's box but past the clip edge at 150, so the layer below must have
            // been drawn here too.
            EXPECT_TRUE(near(at(200.5f, 0.5f), dimRed, 1)) << c.name;
        }
        engine::destroyImmediate(under);
        engine::destroyImmediate(over);
    }
}

// ---- sprites: missing, filled, turned ------------------------------------------------------

TEST_F(SceneTest, MissingSpritesShowAPlaceholder) {
    struct Case {
        const char* atlas;
        const char* sprite;
    };
    const Case cases[] = {{"Common", "no_such_sprite"}, {"NoSuchAtlas", "white"}};
    for (const Case& c : cases) {
        engine::LogCapture quiet;
        GameObject& p = panel("p", 0);
        GameObject& obj = GameObject::create("s", &p);
        auto& s = obj.addComponent<UISprite>(c.atlas, c.sprite);
        s.setSize(64, 64);
        draw();
        int magenta = 0;
        for (int y = -32; y < 32; y += 2)
            for (int x = -32; x < 32; x += 2)
                magenta += at(x + 0.5f, y + 0.5f) == Rgba8{255, 0, 255, 255};
        EXPECT_GT(magenta, 50) << c.atlas << "/" << c.sprite;
        EXPECT_EQ(renderer.lastFrame().placeholders, 1);
        engine::destroyImmediate(p);
    }
}

TEST_F(SceneTest, AnImageFileReplacesThePlaceholderShape) {
    // A resource folder with one atlas whose sprite has a picture file: a 2 x 2 image of red,
    // green, blue and white quarters.
    const std::string saved = engine::Resources::root();
    std::string dir = (std::filesystem::temp_directory_path() / "rb-art-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters in place, which is why dir is a
    // changeable string and the paths are built from it after this call.
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    std::filesystem::create_directories(dir + "/Atlases/Art");
    std::ofstream(dir + "/Atlases/Art.json")
        << R"({"sprites": [{"name": "quad", "width": 2, "height": 2, "color": "#808080", "shape": "circle"}]})";
    SDL_Surface* png = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<std::uint32_t*>(png->pixels);
    // SDL gives the pitch in bytes and a row may be padded; divided by 4 it counts 32-bit pixels,
    // so px[pitch] is the first pixel of the second row.
    const int pitch = png->pitch / 4;
    px[0] = 0xFFFF0000u;
    px[1] = 0xFF00FF00u;
    px[pitch] = 0xFF0000FFu;
    px[pitch + 1] = 0xFFFFFFFFu;
    ASSERT_EQ(IMG_SavePNG(png, (dir + "/Atlases/Art/quad.png").c_str()), 0);
    SDL_FreeSurface(png);
    engine::Resources::setRoot(dir);

    GameObject& p = panel("p", 0);
    GameObject& obj = GameObject::create("pic", &p);
    auto& s = obj.addComponent<UISprite>("Art", "quad");
    s.setSize(100, 100);
    draw();
    // Resources keeps one root that other tests use too, so it goes back as soon as the frame is
    // drawn.
    engine::Resources::setRoot(saved);
    // Each of the four image pixels fills 50 x 50 units, and 25 off the middle is the centre of
    // such a quarter. Image rows run downwards while world y runs up, so the first row, red and
    // green, is at y = 25.
    EXPECT_EQ(at(-25, 25), kRed8);
    EXPECT_EQ(at(25, 25), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(at(-25, -25), kBlue8);
    EXPECT_EQ(at(25, -25), (Rgba8{255, 255, 255, 255}));
    // This point is about 68 from the middle, so a circle of radius 50 would leave it black; a
    // filled corner means that the picture was used.
    EXPECT_EQ(at(-48, 48), kRed8) << "a picture, not the atlas's circle";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST_F(SceneTest, FillAmountShowsPartOfTheSprite) {
    struct Case {
        const char* name;
        UISprite::FillDirection dir;
        bool invert;
        float amount;
        float x, y;  // a point of the 200 x 200 sprite around the origin
        bool shown;
    };
    using D = UISprite::FillDirection;
    // The sprite spans -100 to 100. Half a horizontal fill is -100 to 0; a quarter inverted is 50
    // to 100, so 90 shows and -50 does not. A quarter of the radial fill is the top right quarter,
    // with both neighbours empty, and an amount of 1 reaches the far corner.
    const Case cases[] = {
        {"horizontal: left part", D::Horizontal, false, 0.5f, -50, 0, true},
        {"horizontal: right part empty", D::Horizontal, false, 0.5f, 50, 0, false},
        {"horizontal inverted: right part", D::Horizontal, true, 0.25f, 90, 0, true},
        {"horizontal inverted: left part empty", D::Horizontal, true, 0.25f, -50, 0, false},
        {"vertical: bottom part", D::Vertical, false, 0.5f, 0, -50, true},
        {"vertical: top part empty", D::Vertical, false, 0.5f, 0, 50, false},
        {"radial: top right quarter", D::Radial360, false, 0.25f, 50, 50, true},
        {"radial: top left empty", D::Radial360, false, 0.25f, -50, 50, false},
        {"radial: bottom right empty", D::Radial360, false, 0.25f, 50, -50, false},
        {"full", D::Radial360, false, 1.0f, -90, -90, true},
    };
    for (const Case& c : cases) {
        GameObject& p = panel("p", 0);
        UISprite& s = rect(p, "bar", 0, 0, 200, 200, kRed, 0);
        s.setType(UISprite::Type::Filled);
        s.setFillDirection(c.dir);
        s.setInvert(c.invert);
        s.setFillAmount(c.amount);
        draw();
        EXPECT_EQ(at(c.x, c.y), c.shown ? kRed8 : kBlack8) << c.name;
        engine::destroyImmediate(p);
    }
}

TEST_F(SceneTest, TurnedScaledAndMirroredSpritesFollowTheirTransform) {
    GameObject& p = panel("p", 0);
    UISprite& s = rect(p, "r", 0, 0, 100, 100, kRed, 0);
    // Turned by 45 degrees, the square of half width 50 has corners 50 x 1.414 = 70.7 from the
    // middle, so 0, 65 is inside. The point 45, 45 is 63.6 away across an edge that is now at 50,
    // so it is outside.
    s.transform().setLocalRotationZ(45.0f);
    draw();
    EXPECT_EQ(at(0, 0), kRed8);
    EXPECT_EQ(at(0, 65), kRed8) << "a corner turned upwards";
    EXPECT_EQ(at(45, 45), kBlack8) << "the unturned corner is empty";
    s.transform().setLocalRotationZ(0.0f);
    s.transform().setLocalScale(2.0f);
    draw();
    EXPECT_EQ(at(90, 90), kRed8);
    EXPECT_EQ(at(110, 0), kBlack8);
    // The panel's own scale and position carry down.
    s.transform().setLocalScale(1.0f);
    p.transform().setLocalPosition({300, 100, 0});
    draw();
    EXPECT_EQ(at(300, 100), kRed8);
    EXPECT_EQ(at(0, 0), kBlack8);
}

// ---- labels ------------------------------------------------------------------------------

int countNear(const rendertest::RenderFixture& f, Rgba8 colour, int x0, int y0, int x1, int y1,
              int tol = 60) {
    // The range is in world units with x1 and y1 left out. near() adds 1 for a match, and the
    // default tolerance of 60 also takes in glyph edges that are slightly blended with the
    // background.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += near(f.at(static_cast<float>(x), static_cast<float>(y)), colour, tol);
    return n;
}

TEST_F(SceneTest, LabelsDrawTheirMarkupInsideTheirBox) {
    GameObject& p = panel("p", 0);
    auto& l = label(p, "l", "[FF0000]빨강[-] [00FF00]초록[-]", 0, 0, 400, 60, 0);
    l.setFontSize(32);
    draw();
    EXPECT_GT(countNear(*this, kRed8, -200, -30, 200, 30), 30);
    EXPECT_GT(countNear(*this, {0, 255, 0, 255}, -200, -30, 200, 30), 30);
    EXPECT_EQ(countNear(*this, kRed8, -640, 40, 640, 360), 0) << "nothing above the box";
    EXPECT_EQ(renderer.lastFrame().labels, 1);
    // The label's colour multiplies the spans: a blue label turns white text blue, red black.
    l.setText("가나다라마바사");
    l.setColor(kBlue);
    draw();
    EXPECT_GT(countNear(*this, kBlue8, -200, -30, 200, 30), 30);
    EXPECT_EQ(countNear(*this, {255, 255, 255, 255}, -200, -30, 200, 30, 40), 0);
    // The typewriter shows only the characters let through.
    l.setColor(Color(1, 1, 1));
    l.setVisibleCharacters(0);
    draw();
    EXPECT_EQ(countNear(*this, {255, 255, 255, 255}, -200, -30, 200, 30, 80), 0);
}

TEST_F(SceneTest, LabelsAlignByPivotAndAlignment) {
    struct Case {
        const char* name;
        engine::Pivot pivot;
        UILabel::Alignment align;
        int inkX0, inkX1;  // world x range that must hold ink
        int emptyX0, emptyX1;
    };
    using engine::Pivot;
    using A = UILabel::Alignment;
    // The box is 600 wide; with a left pivot it spans 0..600, centred -300..300.
    const Case cases[] = {
        {"left pivot: text at the left", Pivot::Left, A::Automatic, 0, 60, 300, 600},
        {"right pivot: text at the right", Pivot::Right, A::Automatic, -60, 0, -600, -300},
        {"centred", Pivot::Center, A::Automatic, -30, 30, -300, -150},
        {"centre pivot aligned right", Pivot::Center, A::Right, 240, 300, -300, 0},
    };
    for (const Case& c : cases) {
        GameObject& p = panel("p", 0);
        auto& l = label(p, "l", "IIII", 0, 0, 600, 40, 0);
        l.setPivot(c.pivot);
        // Automatic takes the side from the pivot: a left pivot has text start at 0 and a right
        // pivot has it end at 0. Setting Right on the centred box of -300 to 300 overrides that
        // and moves the ink to 240 to 300.
        l.setAlignment(c.align);
        draw();
        EXPECT_GT(countNear(*this, {255, 255, 255, 255}, c.inkX0, -20, c.inkX1, 20, 100), 10)
            << c.name;
        EXPECT_EQ(countNear(*this, {255, 255, 255, 255}, c.emptyX0, -20, c.emptyX1, 20, 100), 0)
            << c.name;
        engine::destroyImmediate(p);
    }
}

// ---- skeletons ---------------------------------------------------------------------------

class SkeletonSceneTest : public SceneTest {
  protected:
    engine::SkeletonAnimation& model(GameObject& parent, const char* data, float x, float y) {
        GameObject& obj = GameObject::create("model", &parent);
        obj.transform().setLocalPosition({x, y, 0});
        return obj.addComponent<engine::SkeletonAnimation>(data);
    }
    // Pixels that are neither black nor one of the given colours.
    int modelPixels(int x0, int y0, int x1, int y1) {
        // The colours must match exactly, so red and blue rects can lie around or under a model
        // without adding to the count.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgba8 c = at(static_cast<float>(x), static_cast<float>(y));
                n += !(c == kBlack8) && !(c == kRed8) && !(c == kBlue8);
            }
        return n;
    }
};

TEST_F(SkeletonSceneTest, AModelDrawsInItsWidgetsPlace) {
    GameObject& p = panel("p", 0);
    rect(p, "below", 0, 50, 300, 100, kRed, 1);
    GameObject& holder = GameObject::create("holder", &p);
    auto& slot = holder.addComponent<UIWidget>();
    slot.setDepth(2);
    rect(p, "above", 0, 90, 300, 40, kBlue, 3);
    auto& sk = model(holder, "robot", 0, 0);
    sk.state().setAnimation(0, "idle", true);
    world.step();
    // Give the model the queue the toolkit gave its widget (what a model widget does).
    engine::UIDrawOrder::compute();
    // compute() has to come first, as it gives the widgets their draw calls. Without one there is
    // no queue to copy, and the pointer is read two lines below.
    ASSERT_NE(slot.drawCall(), nullptr);
    auto mat = std::make_shared<engine::Material>("body", nullptr);
    // With the queue of the slot at depth 2 the model falls between red at depth 1 and blue at
    // depth 3.
    mat->setRenderQueue(slot.drawCall()->renderQueue);
    sk.meshRenderer()->setMaterials({mat});
    draw();
    // Red covers y from 0 to 100 and blue from 70 to 110. Rows 10 to 65 are red alone, so the
    // model must show there, and rows 71 to 109 are under blue, where none of it may.
    EXPECT_GT(modelPixels(-40, 10, 40, 65), 100) << "over the red widget below it";
    EXPECT_EQ(modelPixels(-150, 71, 150, 109), 0) << "under the blue widget above it";
    EXPECT_EQ(renderer.lastFrame().skeletons, 1);

    // A higher sorting order draws the model over every widget of sorting order 0.
    sk.meshRenderer()->setSortingOrder(1);
    draw();
    EXPECT_GT(modelPixels(-40, 71, 40, 109), 10);
    // Hidden with its object.
    holder.setActive(false);
    draw();
    EXPECT_EQ(renderer.lastFrame().skeletons, 0);
    EXPECT_EQ(modelPixels(-150, 0, 150, 200), 0);
}

TEST_F(SkeletonSceneTest, PoseTintAndMirroringShow) {
    GameObject& p = panel("p", 0);
    auto& sk = model(p, "robot", 0, -50);
    sk.state().setAnimation(0, "idle", true);
    world.step();
    draw();
    // A copy, because the next draw() paints over the same canvas.
    const engine::render::Canvas idle = canvas;
    // Halfway through a punch the arm reaches forwards (to the left).
    sk.state().setAnimation(0, "punch", false);
    world.stepSeconds(0.25f);
    draw();
    int changed = 0, ahead = 0, behind = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            if (canvas.pixel(x, y) != idle.pixel(x, y)) {
                ++changed;
                // The model stands at pixel column 640. Columns within 25 of it are left out, so
                // the body's own movement does not count as forwards or backwards.
                ahead += x < 640 - 25;
                behind += x > 640 + 25;
            }
        }
    EXPECT_GT(changed, 100) << "the pose changes with the animation";
    EXPECT_GT(ahead, 4 * behind) << "the punch goes forwards";

    // Mirrored, the picture is the same turned left to right about the model's x.
    sk.state().setAnimation(0, "idle", true);
    world.step();
    draw();
    const engine::render::Canvas facingLeft = canvas;
    sk.setFlipX(true);
    // Drawn without a step in between, so both pictures hold the same moment of the idle animation
    // and differ just by the flip.
    draw();
    int mismatches = 0, compared = 0;
    for (int y = 300; y < 420; ++y)
        for (int dx = 0; dx < 60; ++dx) {
            ++compared;
            // The mirror line runs between columns 639 and 640, so dx = 0 pairs 639 with 640 and
            // dx = 10 pairs 629 with 650. Of the 120 x 60 = 7200 pairs fewer than 360 may differ,
            // which leaves room for edge pixels that round differently.
            mismatches += facingLeft.pixel(640 - 1 - dx, y) != canvas.pixel(640 + dx, y);
        }
    EXPECT_LT(mismatches, compared / 20);

    // A red tint takes the blue out of the (blue) robot.
    auto blueness = [&] {
        // Adds up the blue channel in a window around the model. The canvas is captured by
        // reference, so a call measures the latest draw.
        long sum = 0;
        for (int y = 250; y < 420; ++y)
            for (int x = 580; x < 700; ++x) sum += rendertest::rgb(canvas.pixel(x, y)).b;
        return sum;
    };
    sk.setFlipX(false);
    draw();
    const long untinted = blueness();
    sk.setColor(Color(1, 0, 0));
    draw();
    EXPECT_LT(blueness() * 3, untinted);
}

TEST_F(SkeletonSceneTest, AModelWithoutDataShowsAPlaceholder) {
    engine::LogCapture quiet;
    GameObject& p = panel("p", 0);
    // A missing data file gives a stand-in (skeleton_data.h); a model left without data at all
    // shows the placeholder.
    model(p, "robot", 0, 0).setSkeletonData(nullptr);
    draw();
    EXPECT_EQ(renderer.lastFrame().placeholders, 1);
    EXPECT_EQ(at(-20, 20), (Rgba8{255, 0, 255, 255}));
}

TEST_F(SkeletonSceneTest, EveryLookInTheResourcesDrawsSomething) {
    const char* names[] = {"robot", "enemy", "boss", "pilot", "effect", "projectile", "intro1"};
    for (const char* name : names) {
        GameObject& p = panel("p", 0);
        auto& sk = model(p, name, 0, 0);
        auto data = sk.skeletonData();
        ASSERT_NE(data, nullptr) << name;
        ASSERT_FALSE(data->animations().empty()) << name;
        // front() on an empty list is undefined, which is why the check above stops the test when
        // a look has no animation.
        sk.state().setAnimation(0, data->animations().front().name, true);
        world.step();
        draw();
        EXPECT_GT(modelPixels(-200, -200, 200, 200), 50) << name;
        engine::destroyImmediate(p);
    }
}

}  // namespace
