/*
 * Draws into small canvases and images and compares the resulting pixels with values worked out by
 * hand or by a simpler path. Colours go in as straight RGBA, while images and the canvas hold
 * 32-bit words with alpha in the top byte and the colour already multiplied by it. The later tests
 * need no canvas: they rasterize shapes into images, ask whether single points lie inside a fill,
 * and map points between the design screen and the output.
 */
#include "engine/render/canvas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/letterbox.h"
#include "engine/render/shapes.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using engine::render::Affine2;
using engine::render::Canvas;
using engine::render::FillKind;
using engine::render::FillSpec;
using engine::render::Image;
using engine::render::IRect;
using engine::render::Letterbox;
using engine::render::packArgb;
using engine::render::premultiplied;
using engine::render::RectF;
using engine::render::Rgba8;
using engine::render::ShapeKind;
using engine::render::ShapeStyle;
using engine::render::unpackArgb;
using rendertest::near;

// ---- blending -----------------------------------------------------------------------------

struct BlendCase {
    const char* name;
    Rgba8 under;
    Rgba8 over;
    Rgba8 expected;
};

TEST(CanvasBlend, SourceOverOpaqueFrame) {
    // Each result is over * a + under * (1 - a), with a = alpha / 255. For the last row, alpha 64
    // leaves 64 of the red and 255 - 64 = 191 of the blue.
    const BlendCase cases[] = {
        {"opaque replaces", {10, 20, 30, 255}, {200, 100, 50, 255}, {200, 100, 50, 255}},
        {"transparent keeps", {10, 20, 30, 255}, {200, 100, 50, 0}, {10, 20, 30, 255}},
        {"half white on black", {0, 0, 0, 255}, {255, 255, 255, 128}, {128, 128, 128, 255}},
        {"quarter red on blue", {0, 0, 255, 255}, {255, 0, 0, 64}, {64, 0, 191, 255}},
    };
    for (const BlendCase& c : cases) {
        Canvas canvas(4, 4);
        canvas.clear(c.under);
        canvas.fillRect({0, 0, 4, 4}, c.over);
        const Rgba8 got = unpackArgb(canvas.pixel(1, 1));
        // One step of rounding is allowed per channel, but the alpha below must be exact.
        EXPECT_TRUE(near(got, c.expected, 1)) << c.name;
        EXPECT_EQ(got.a, 255) << c.name << ": the frame stays opaque";
    }
}

TEST(CanvasBlend, WideFillsBlendEachPixelAsAlone) {
    // Rows long enough for the many-pixel kernels, their tails, and a start off their stride;
    // every pixel under the fill differs, so a pixel blended in another's place shows.
    for (int alpha = 1; alpha < 255; alpha += 3) {
        // The cast keeps the low 8 bits, so red varies with alpha without leaving the byte: alpha
        // 40 gives 280 - 256 = 24.
        const Rgba8 over{static_cast<std::uint8_t>(alpha * 7), 200,
                         static_cast<std::uint8_t>(255 - alpha), static_cast<std::uint8_t>(alpha)};
        Canvas canvas(41, 3);
        // Writes the pixels directly, row after row at a stride of 41. The largest sum is 255837,
        // below 2^24, so it never reaches the alpha byte.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 41; ++x)
                canvas.pixels()[y * 41 + x] =
                    0xFF000000u | static_cast<std::uint32_t>(x * 6151 + y * 977 + alpha * 31);
        // A copy taken before the fill, since the fill overwrites what the expected values are
        // worked out from.
        const std::vector<std::uint32_t> under(canvas.pixels(), canvas.pixels() + 41 * 3);
        canvas.fillRect({1, 0, 40, 3}, over);
        // fillRect() takes the straight colour, blendOver() the multiplied one.
        const std::uint32_t src = premultiplied(over);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 41; ++x) {
                const std::uint32_t before = under[static_cast<std::size_t>(y * 41 + x)];
                // Column 0 lies left of the fill and must stay as it was. The rest must equal the
                // single-pixel blend exactly, with no tolerance.
                const std::uint32_t want = x == 0 ? before : engine::render::blendOver(before, src);
                ASSERT_EQ(canvas.pixel(x, y), want) << "alpha " << alpha << " at " << x << "," << y;
            }
    }
}

TEST(CanvasBlend, TintMultipliesColourAndAlpha) {
    // The picture is opaque white, so what lands on black is the tint itself.
    Image img(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) img.set(x, y, premultiplied({255, 255, 255, 255}));
    Canvas canvas(2, 2);
    canvas.clear({0, 0, 0, 255});
    canvas.blit(img, 0, 0, {255, 128, 0, 255});
    EXPECT_TRUE(near(unpackArgb(canvas.pixel(0, 0)), {255, 128, 0, 255}, 1));
    // Cleared again, as the second blit is half transparent and would mix with the result of the
    // first.
    canvas.clear({0, 0, 0, 255});
    canvas.blit(img, 0, 0, {255, 255, 255, 128});
    EXPECT_TRUE(near(unpackArgb(canvas.pixel(1, 1)), {128, 128, 128, 255}, 1));
}

// ---- clipping and placement ----------------------------------------------------------------

TEST(CanvasClip, NothingIsDrawnOutsideTheClipOrTheCanvas) {
    Canvas canvas(20, 20);
    canvas.clear({0, 0, 0, 255});
    canvas.setClip({5, 5, 5, 5});
    // The rectangle is far larger than the canvas, so the clip alone decides what turns red: 5 x 5
    // = 25 pixels.
    canvas.fillRect({-100, -100, 1000, 1000}, {255, 0, 0, 255});
    int red = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) red += unpackArgb(canvas.pixel(x, y)).r == 255;
    EXPECT_EQ(red, 25);
    EXPECT_EQ(unpackArgb(canvas.pixel(5, 5)).r, 255);
    // The clip covers 5 to 9 on both axes; its far edge at 10 is already outside.
    EXPECT_EQ(unpackArgb(canvas.pixel(10, 10)).r, 0);
    // A clip beyond the canvas is cut to it; reads outside give 0.
    canvas.setClip({-5, -5, 100, 100});
    EXPECT_EQ(canvas.clip(), (IRect{0, 0, 20, 20}));
    EXPECT_EQ(canvas.pixel(-1, 0), 0u);
    EXPECT_EQ(canvas.pixel(0, 20), 0u);
}

TEST(CanvasBlit, ScaledAndTransformedCoverTheirTarget) {
    Image img(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) img.set(x, y, premultiplied({0, 255, 0, 255}));
    struct Case {
        const char* name;
        Affine2 map;
        int insideX, insideY, outsideX, outsideY;
    };
    // Maps are applied right to left: the 4 x 4 picture is scaled first and moved last. Scaled by
    // 3 it covers 10 to 22, so 21 is inside and 23 outside. Mirrored by -4 it runs from x 30 back
    // to 14. Turned by 45 degrees, the 20 x 20 square hangs from (20, 5) as a diamond with its
    // middle near (20, 19), which leaves (30, 6) beside its top corner.
    const Case cases[] = {
        {"scaled x3", Affine2::translate(10, 10) * Affine2::scale(3, 3), 21, 21, 23, 23},
        {"mirrored", Affine2::translate(30, 10) * Affine2::scale(-4, 4), 15, 20, 31, 20},
        {"turned 45 degrees about its corner",
         Affine2::translate(20, 5) * Affine2::rotate(45) * Affine2::scale(5, 5), 20, 18, 30, 6},
    };
    for (const Case& c : cases) {
        Canvas canvas(40, 40);
        canvas.clear({0, 0, 0, 255});
        canvas.blitTransformed(img, c.map);
        EXPECT_EQ(unpackArgb(canvas.pixel(c.insideX, c.insideY)).g, 255) << c.name;
        EXPECT_EQ(unpackArgb(canvas.pixel(c.outsideX, c.outsideY)).g, 0) << c.name;
    }
    // blitScaled of a part fills exactly the destination pixels.
    Canvas canvas(20, 20);
    canvas.clear({0, 0, 0, 255});
    // The left half of the picture, 2 x 4, is stretched to 7 x 5, hence the 35 pixels counted
    // below.
    canvas.blitScaled(img, {0, 0, 2, 4}, RectF{2.0f, 3.0f, 7.0f, 5.0f});
    int covered = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) covered += unpackArgb(canvas.pixel(x, y)).g == 255;
    EXPECT_EQ(covered, 35);
}

TEST(CanvasBlit, KeptRunsDrawTheSameAsThePixels) {
    // A picture with transparent, opaque and part-covered stretches.
    Image plain(37, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 37; ++x) {
            // k runs from 0 to 10: below 3 is transparent, 3 to 6 opaque, and 7 to 10 give alphas
            // 140 to 200. The pattern shifts from row to row, so stretches start at different
            // columns.
            const int k = (x * 7 + y * 3) % 11;
            const std::uint8_t a = k < 3 ? 0 : k < 7 ? 255 : static_cast<std::uint8_t>(k * 20);
            plain.set(x, y,
                      premultiplied({static_cast<std::uint8_t>(x * 6), 90,
                                     static_cast<std::uint8_t>(y * 25), 255},
                                    a));
        }
    // Both images hold equal pixels, and only this one gets runs, so a difference in the output
    // can come only from how it is drawn.
    Image runs = plain;
    runs.buildRuns();
    // Without runs the comparison below would pass by drawing the same way twice.
    ASSERT_TRUE(runs.hasRuns());
    struct Case {
        const char* name;
        IRect clip;
        Rgba8 tint;
        int x, y;
    };
    // The rows cut the runs in different places. In the last one, x -20 hides the first 20 of 37
    // columns and y 28 leaves 4 of 9 rows.
    const Case cases[] = {
        {"whole", {0, 0, 64, 32}, {255, 255, 255, 255}, 5, 5},
        {"clipped left and right", {10, 0, 15, 32}, {255, 255, 255, 255}, 3, 2},
        {"tinted", {0, 0, 64, 32}, {200, 100, 50, 180}, 0, 0},
        {"partly off the canvas", {0, 0, 64, 32}, {255, 255, 255, 255}, -20, 28},
    };
    for (const Case& c : cases) {
        Canvas a(64, 32), b(64, 32);
        a.clear({30, 60, 90, 255});
        b.clear({30, 60, 90, 255});
        a.setClip(c.clip);
        b.setClip(c.clip);
        a.blit(plain, c.x, c.y, c.tint);
        b.blit(runs, c.x, c.y, c.tint);
        // The part is drawn at its own size, 30 x 7, over the first blit, so pixels also mix with
        // what is already there.
        a.blitScaled(plain, {2, 1, 30, 7}, RectF{20.0f, 10.0f, 30.0f, 7.0f}, c.tint);
        b.blitScaled(runs, {2, 1, 30, 7}, RectF{20.0f, 10.0f, 30.0f, 7.0f}, c.tint);
        int diff = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) diff += a.pixel(x, y) != b.pixel(x, y);
        // The two ways must agree bit for bit; a rounding difference would show where runs meet.
        EXPECT_EQ(diff, 0) << c.name;
    }
    // Changing a pixel drops the runs.
    runs.set(0, 0, 0);
    EXPECT_FALSE(runs.hasRuns());
}

TEST(CanvasBlit, DegenerateOrNonFiniteMapsDrawNothing) {
    Image img(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) img.set(x, y, 0xFFFFFFFFu);
    // The first map squeezes the picture to zero width, the second holds a value that is not a
    // number, and the third puts it far beyond the range of an int, where a careless conversion to
    // pixel positions would be undefined.
    const Affine2 maps[] = {Affine2::scale(0, 5), Affine2{NAN, 0, 0, 1, 0, 0},
                            Affine2::translate(1e30f, 1e30f)};
    for (const Affine2& m : maps) {
        Canvas canvas(8, 8);
        canvas.clear({0, 0, 0, 255});
        canvas.blitTransformed(img, m);
        // The whole canvas must still hold the opaque black of the clear.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) ASSERT_EQ(canvas.pixel(x, y), 0xFF000000u);
    }
}

// ---- shapes ------------------------------------------------------------------------------

struct ShapeCase {
    ShapeKind kind;
    const char* name;
    bool centre;  // the middle of the box is covered
    bool corner;  // the top left corner is covered
};

TEST(Shapes, EachShapeCoversWhatItsNameSays) {
    const ShapeCase cases[] = {
        {ShapeKind::Rect, "rect", true, true},
        {ShapeKind::RoundRect, "roundrect", true, false},
        {ShapeKind::Circle, "circle", true, false},
        {ShapeKind::Ring, "ring", false, false},
        {ShapeKind::Star, "star", true, false},
        {ShapeKind::Diamond, "diamond", true, false},
        {ShapeKind::Triangle, "triangle", true, false},
        {ShapeKind::Icon, "icon", true, false},
        {ShapeKind::Frame, "frame", false, true},
    };
    for (const ShapeCase& c : cases) {
        EXPECT_EQ(engine::render::shapeFromName(c.name), c.kind) << c.name;
        ShapeStyle style;
        style.kind = c.kind;
        const Image img = engine::render::rasterizeShape(style, 64, 64, {255, 255, 255, 255});
        // The shift binds tighter than the comparisons, so both lines compare the alpha. A covered
        // centre must be fully opaque, while near the corner an edge may pass through the pixel,
        // so more than half is enough.
        EXPECT_EQ(img.at(32, 32) >> 24 == 255, c.centre) << c.name << " centre";
        EXPECT_EQ(img.at(1, 1) >> 24 > 128, c.corner) << c.name << " corner";
    }
    // An unknown name gives a plain rectangle instead of an error.
    EXPECT_EQ(engine::render::shapeFromName("no-such-shape"), ShapeKind::Rect);
}

TEST(Shapes, EdgesAreSmooth) {
    ShapeStyle style;
    style.kind = ShapeKind::Circle;
    const Image img = engine::render::rasterizeShape(style, 64, 64, {255, 255, 255, 255});
    int partial = 0;
    // Row 32 crosses the circle through its middle, so it meets the left and the right edge, and
    // each must give at least one part-covered pixel.
    for (int x = 0; x < 64; ++x) {
        const unsigned a = img.at(x, 32) >> 24;
        partial += a > 0 && a < 255;
    }
    EXPECT_GE(partial, 2);
}

TEST(Shapes, MissingIsAMagentaCheck) {
    ShapeStyle style;
    style.kind = ShapeKind::Missing;
    // The colour passed in is fully transparent, yet the result must be opaque magenta: this kind
    // ignores the colour it is given.
    const Image img = engine::render::rasterizeShape(style, 32, 32, {0, 0, 0, 0});
    EXPECT_EQ(img.at(0, 0), 0xFFFF00FFu);
    // The top right corner falls on a field of the other colour, which shows that the picture is a
    // check and not one flat fill.
    EXPECT_NE(img.at(31, 0), 0xFFFF00FFu);
}

// ---- fill amount ---------------------------------------------------------------------------

struct FillCase {
    const char* name;
    FillSpec fill;
    // With y down, the bottom of the box is at v = 100, so a vertical fill from the bottom shows
    // the large values of v.
    float u, v;  // point in a 100 x 100 box, y down
    bool inside;
};

TEST(Fill, WhatAFillAmountLeavesVisible) {
    // An amount of 0.3 shows u below 30, or above 70 when inverted; 0.25 from the bottom shows v
    // above 75. The last number picks where a radial fill starts: 2 is the top for Radial360,
    // which then turns clockwise, or the other way when inverted. Radial90 turns about the bottom
    // left corner starting from the upright side, so half of it is 45 degrees: (20, 30) is steeper
    // than that and visible, (80, 90) is flatter and hidden.
    const FillCase cases[] = {
        {"horizontal from the left", {FillKind::Horizontal, 0.3f, false, 0}, 20, 50, true},
        {"horizontal beyond the amount", {FillKind::Horizontal, 0.3f, false, 0}, 40, 50, false},
        {"horizontal inverted from the right", {FillKind::Horizontal, 0.3f, true, 0}, 90, 50, true},
        {"horizontal inverted, left side empty",
         {FillKind::Horizontal, 0.3f, true, 0},
         20,
         50,
         false},
        {"vertical from the bottom", {FillKind::Vertical, 0.25f, false, 0}, 50, 90, true},
        {"vertical top empty", {FillKind::Vertical, 0.25f, false, 0}, 50, 10, false},
        {"vertical inverted from the top", {FillKind::Vertical, 0.25f, true, 0}, 50, 10, true},
        {"radial360 quarter from the top: top right",
         {FillKind::Radial360, 0.25f, false, 2},
         75,
         25,
         true},
        {"radial360 quarter from the top: bottom right",
         {FillKind::Radial360, 0.25f, false, 2},
         75,
         75,
         false},
        {"radial360 quarter from the top: top left",
         {FillKind::Radial360, 0.25f, false, 2},
         25,
         25,
         false},
        {"radial360 inverted goes the other way",
         {FillKind::Radial360, 0.25f, true, 2},
         25,
         25,
         true},
        {"radial360 full", {FillKind::Radial360, 1.0f, false, 2}, 10, 90, true},
        {"radial360 empty", {FillKind::Radial360, 0.0f, false, 2}, 75, 25, false},
        {"radial90 half from the bottom left corner",
         {FillKind::Radial90, 0.5f, false, 0},
         20,
         30,
         true},
        {"radial90 half, the other half", {FillKind::Radial90, 0.5f, false, 0}, 80, 90, false},
        {"radial180 half from the bottom edge: left",
         {FillKind::Radial180, 0.5f, false, 0},
         20,
         60,
         true},
        {"radial180 half from the bottom edge: right",
         {FillKind::Radial180, 0.5f, false, 0},
         80,
         60,
         false},
        {"a fill amount that is not a number shows all",
         {FillKind::Horizontal, NAN, false, 0},
         99,
         50,
         true},
    };
    for (const FillCase& c : cases) {
        EXPECT_EQ(engine::render::insideFill(c.fill, 100, 100, c.u, c.v), c.inside) << c.name;
    }
}

// ---- letterbox -----------------------------------------------------------------------------

struct LetterboxCase {
    int w, h;
    engine::render::IRect viewport;
    // Output pixels per design unit: 1920 / 1280 = 1.5.
    float scale;
};

TEST(Letterbox, DesignScreenFitsAnyOutput) {
    // The smaller of w / 1280 and h / 720 sets the scale, so the whole picture fits. For 1000 x
    // 1000 that is 0.78125; the height 562.5 rounds to 563, and half of the remaining 437 rows,
    // cut to 218, lies above. An output without size gives scale 0 and an empty viewport.
    const LetterboxCase cases[] = {
        {1280, 720, {0, 0, 1280, 720}, 1.0f},
        {1920, 1080, {0, 0, 1920, 1080}, 1.5f},
        {640, 360, {0, 0, 640, 360}, 0.5f},
        {1000, 1000, {0, 218, 1000, 563}, 1000.0f / 1280.0f},  // bars above and below
        {2560, 720, {640, 0, 1280, 720}, 1.0f},                // bars left and right
        {0, 0, {0, 0, 0, 0}, 0.0f},
    };
    for (const LetterboxCase& c : cases) {
        const Letterbox box = Letterbox::fit(c.w, c.h);
        EXPECT_EQ(box.viewport, c.viewport) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(box.scale, c.scale) << c.w << "x" << c.h;
        // At scale 0 all points fall together and cannot be mapped back, so the empty output skips
        // the round trip.
        if (c.w > 0) {
            const engine::Vec2 design{100.0f, 700.0f};
            const engine::Vec2 back = box.toDesign(box.toOutput(design));
            EXPECT_NEAR(back.x, design.x, 1e-3f);
            EXPECT_NEAR(back.y, design.y, 1e-3f);
        }
    }
    const Letterbox tall = Letterbox::fit(1000, 1000);
    // The picture covers rows 218 to 780 here, so y 100 is in the upper bar and y 500 is on the
    // picture.
    EXPECT_FALSE(tall.onPicture({500.0f, 100.0f}));
    EXPECT_TRUE(tall.onPicture({500.0f, 500.0f}));
}

}  // namespace
