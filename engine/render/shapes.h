#pragma once
// Placeholder art: the shapes that atlas entries and skeleton looks name, drawn as smooth
// (anti-aliased) figures in one colour. Distances are in pixels of the box the shape fills,
// negative inside.

#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/canvas.h"

namespace engine::render {

enum class ShapeKind {
    Rect,
    RoundRect,
    Circle,
    Ring,
    Star,
    Diamond,
    Triangle,
    Icon,     // a rounded square; the sprite cache adds the sprite's initial
    Frame,    // an outline of the box
    Missing,  // what a sprite that cannot be found shows: a magenta and black check
};

// The shape an atlas names; unknown names draw as plain rectangles.
ShapeKind shapeFromName(std::string_view name);

struct ShapeStyle {
    ShapeKind kind = ShapeKind::Rect;
    // Corner radius (round rects, icons) or line width (frames, rings), in pixels; 0 picks a
    // size from the box.
    float radius = 0.0f;
    float lineWidth = 0.0f;
};

// Signed distance from the point (u, v) to the edge of the shape filling a w x h box whose
// top left is (0, 0); y grows downwards.
float shapeDistance(const ShapeStyle& style, float w, float h, float u, float v);

// Coverage of a pixel whose centre lies at signed distance d (in pixels) from an edge.
inline float coverageAt(float d) {
    const float c = 0.5f - d;
    return c <= 0.0f ? 0.0f : (c >= 1.0f ? 1.0f : c);
}

// The shape drawn into a new w x h image in one colour. Missing draws its check pattern and
// ignores the colour.
Image rasterizeShape(const ShapeStyle& style, int w, int h, Rgba8 color);

// Distance to a simple polygon (any winding), negative inside.
float polygonDistance(const std::vector<Vec2>& points, Vec2 p);
float roundBoxDistance(Vec2 p, Vec2 halfSize, float radius);
float ellipseDistance(Vec2 p, Vec2 radii);

// A five-pointed star around the origin.
std::vector<Vec2> starPoints(float outer, float inner, int points = 5);

// What fill amount leaves visible of a sprite, as the UI toolkit draws fills.
enum class FillKind { None, Horizontal, Vertical, Radial90, Radial180, Radial360 };

struct FillSpec {
    FillKind kind = FillKind::None;
    float amount = 1.0f;  // 0..1
    bool invert = false;
    // Horizontal: 0 fills from the left, 1 from the right. Vertical: 0 from the bottom, 1 from
    // the top. Radial90: the corner 0 bottom left, 1 top left, 2 top right, 3 bottom right.
    // Radial180: the edge 0 bottom, 1 left, 2 top, 3 right. Radial360: the start 0 bottom,
    // 1 right, 2 top, 3 left.
    int origin = 0;
};

// Whether the point (u, v) of a w x h box (y down) is inside the filled part.
bool insideFill(const FillSpec& fill, float w, float h, float u, float v);

// Keeps only the filled part of an image (the rest becomes transparent). Horizontal and
// vertical fills are cut on whole pixels; radial fills are cut per pixel.
void applyFill(Image& image, const FillSpec& fill);

}  // namespace engine::render
