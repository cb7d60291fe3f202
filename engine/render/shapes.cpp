/*
 * Works out shapes as signed distances and turns them into pixels. shapeDistance moves a point
 * into coordinates centred on the box and hands it to a box, ellipse or polygon distance;
 * rasterizeShape samples that at pixel centres and converts it to coverage. insideFill answers
 * separately whether a point survives a partial fill, and applyFill uses it to blank pixels of a
 * finished image. The functions share no state, and y grows downwards throughout.
 */
#include "engine/render/shapes.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;

float length(Vec2 p) {
    return std::sqrt(p.x * p.x + p.y * p.y);
}
float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

// Outside, the distance runs to the nearest side or corner; inside, the larger of the two negative
// offsets is the nearest side. With half {10, 5}, the point (13, 9) gives q = (3, 4) and distance
// 5, while the centre gives -5.
float boxDistance(Vec2 p, Vec2 half) {
    const Vec2 q{std::fabs(p.x) - half.x, std::fabs(p.y) - half.y};
    const Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return length(outside) + std::min(std::max(q.x, q.y), 0.0f);
}

std::vector<Vec2> diamondPoints(Vec2 half) {
    return {{0.0f, -half.y}, {half.x, 0.0f}, {0.0f, half.y}, {-half.x, 0.0f}};
}

std::vector<Vec2> trianglePoints(Vec2 half) {
    return {{0.0f, -half.y}, {half.x, half.y}, {-half.x, half.y}};
}

}  // namespace

// The name must match exactly, case included. Missing has no entry, so an atlas cannot ask for the
// check pattern by name.
ShapeKind shapeFromName(std::string_view name) {
    struct Entry {
        std::string_view name;
        ShapeKind kind;
    };
    static constexpr Entry kNames[] = {
        {"rect", ShapeKind::Rect},         {"roundrect", ShapeKind::RoundRect},
        {"circle", ShapeKind::Circle},     {"ring", ShapeKind::Ring},
        {"star", ShapeKind::Star},         {"diamond", ShapeKind::Diamond},
        {"triangle", ShapeKind::Triangle}, {"icon", ShapeKind::Icon},
        {"frame", ShapeKind::Frame},
    };
    for (const Entry& e : kNames) {
        if (e.name == name) return e.kind;
    }
    return ShapeKind::Rect;
}

// Shrinks the box by the radius and then grows the result by it, which rounds the corners and
// leaves the sides in place. Half sizes must not be negative, because std::clamp needs its lower
// bound to be no greater than its upper one.
float roundBoxDistance(Vec2 p, Vec2 half, float radius) {
    radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    return boxDistance(p, {half.x - radius, half.y - radius}) - radius;
}

// A radius of zero or less gives a huge distance, which coverageAt turns into no coverage, so a
// ring whose line is wider than its box draws nothing.
float ellipseDistance(Vec2 p, Vec2 radii) {
    if (radii.x <= 0.0f || radii.y <= 0.0f) return 1e9f;
    if (radii.x == radii.y) return length(p) - radii.x;
    // Scaled circle: exact on the axes, close enough elsewhere for an edge of one pixel.
    const float k = length({p.x / radii.x, p.y / radii.y});
    return (k - 1.0f) * std::min(radii.x, radii.y);
}

// Keeps the smallest squared distance to an edge and takes one root at the end. The sign starts
// positive and flips at each edge that a horizontal ray from p crosses, so an odd number of
// crossings means inside.
float polygonDistance(const std::vector<Vec2>& v, Vec2 p) {
    if (v.size() < 3) return 1e9f;
    float d = dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i];
        const Vec2 w = p - v[i];
        const float ee = dot(e, e);
        // The closest point is held between the edge's two ends; a repeated vertex gives an edge
        // of length zero, and t = 0 avoids dividing by it.
        const float t = ee > 0.0f ? std::clamp(dot(w, e) / ee, 0.0f, 1.0f) : 0.0f;
        const Vec2 b = w - e * t;
        d = std::min(d, dot(b, b));
        const bool c1 = p.y >= v[i].y;
        const bool c2 = p.y < v[j].y;
        const bool c3 = e.x * w.y > e.y * w.x;
        // One end is tested with >= and the other with <, so a vertex shared by two edges is not
        // counted twice. Rising and falling edges need opposite sides, which makes the winding
        // irrelevant.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Outer and inner points alternate, 180 / points degrees apart: 36 degrees for five. The first
// lies at -90 degrees, which is up when y grows downwards; callers working with y up must flip it.
std::vector<Vec2> starPoints(float outer, float inner, int points) {
    std::vector<Vec2> out;
    out.reserve(static_cast<std::size_t>(points) * 2);
    for (int i = 0; i < points * 2; ++i) {
        const float r = (i % 2 == 0) ? outer : inner;
        const float a = -kPi / 2.0f + static_cast<float>(i) * kPi / static_cast<float>(points);
        out.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return out;
}

float shapeDistance(const ShapeStyle& style, float w, float h, float u, float v) {
    const Vec2 half{w * 0.5f, h * 0.5f};
    const Vec2 p{u - half.x, v - half.y};
    const float small = std::min(half.x, half.y);
    switch (style.kind) {
        case ShapeKind::Rect:
        case ShapeKind::Missing:
            return boxDistance(p, half);
        case ShapeKind::RoundRect:
            return roundBoxDistance(p, half, style.radius > 0.0f ? style.radius : small * 0.3f);
        case ShapeKind::Icon:
            return roundBoxDistance(p, half, style.radius > 0.0f ? style.radius : small * 0.25f);
        case ShapeKind::Circle:
            return ellipseDistance(p, half);
        case ShapeKind::Ring: {
            const float line =
                style.lineWidth > 0.0f ? style.lineWidth : std::max(2.0f, small * 0.2f);
            // Measures to the middle of the band, then takes half the line off both sides. A 40 x
            // 40 box has small = 20 and line = 4, so the middle circle has radius 18 and the band
            // covers 16 to 20.
            const float d = ellipseDistance(p, {half.x - line * 0.5f, half.y - line * 0.5f});
            return std::fabs(d) - line * 0.5f;
        }
        case ShapeKind::Frame: {
            const float line =
                style.lineWidth > 0.0f ? style.lineWidth : std::max(2.0f, small * 0.08f);
            const float outer = roundBoxDistance(p, half, std::min(line, small));
            const float inner = boxDistance(p, {half.x - line, half.y - line});
            // The greater of the two distances keeps what is inside the outer box and outside the
            // inner one. If the line is thicker than half the box, inner is positive everywhere
            // and the hole closes.
            return std::max(outer, -inner);
        }
        case ShapeKind::Diamond:
            return polygonDistance(diamondPoints(half), p);
        case ShapeKind::Triangle:
            return polygonDistance(trianglePoints(half), p);
        case ShapeKind::Star: {
            auto pts = starPoints(small, small * 0.45f);
            // Stretch to the box.
            for (Vec2& q : pts) {
                q.x *= half.x / small;
                q.y *= half.y / small;
            }
            return polygonDistance(pts, p);
        }
    }
    return boxDistance(p, half);
}

Image rasterizeShape(const ShapeStyle& style, int w, int h, Rgba8 color) {
    Image img(w, h);
    if (img.empty()) return img;
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    if (style.kind == ShapeKind::Missing) {
        // A quarter of the shorter side but at least 4 pixels: 32 x 32 gets cells of 8, 8 x 8 gets
        // cells of 4.
        const int cell = std::max(4, std::min(w, h) / 4);
        const std::uint32_t magenta = 0xFFFF00FFu;
        const std::uint32_t dark = 0xFF200020u;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                img.set(x, y, ((x / cell + y / cell) % 2 == 0) ? magenta : dark);
            }
        }
        return img;
    }
    if (style.kind == ShapeKind::Rect) {
        const std::uint32_t p = premultiplied(color);
        img.fill(p);
        return img;
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float d = shapeDistance(style, fw, fh, static_cast<float>(x) + 0.5f,
                                          static_cast<float>(y) + 0.5f);
            const float c = coverageAt(d);
            if (c > 0.0f) {
                img.set(x, y, premultiplied(color, static_cast<unsigned>(c * 255.0f + 0.5f)));
            }
        }
    }
    return img;
}

namespace {

struct Sweep {
    Vec2 centre;
    float start;  // degrees, y down (clockwise visually as the angle grows)
    float total;  // degrees swept
};

Sweep sweepOf(const FillSpec& f, float w, float h) {
    // Brings any origin into 0..3, negatives included: -1 becomes 3 and 5 becomes 1, so the table
    // lookups stay in range.
    const int o = ((f.origin % 4) + 4) % 4;
    // Angles with y down: 0 right, 90 down, 180 left, 270 up.
    switch (f.kind) {
        case FillKind::Radial90: {
            const Vec2 corners[4] = {{0, h}, {0, 0}, {w, 0}, {w, h}};
            const float starts[4] = {270, 0, 90, 180};
            return {corners[o], starts[o], 90};
        }
        case FillKind::Radial180: {
            const Vec2 edges[4] = {{w / 2, h}, {0, h / 2}, {w / 2, 0}, {w, h / 2}};
            const float starts[4] = {180, 270, 0, 90};
            return {edges[o], starts[o], 180};
        }
        default: {
            const float starts[4] = {90, 0, 270, 180};
            return {{w / 2, h / 2}, starts[o], 360};
        }
    }
}

}  // namespace

bool insideFill(const FillSpec& f, float w, float h, float u, float v) {
    // An amount that is not finite counts as full, so the sprite stays visible.
    const float amount = std::isfinite(f.amount) ? std::clamp(f.amount, 0.0f, 1.0f) : 1.0f;
    switch (f.kind) {
        case FillKind::None:
            return true;
        case FillKind::Horizontal: {
            const bool fromRight = (f.origin == 1) != f.invert;
            return fromRight ? u >= w * (1.0f - amount) : u <= w * amount;
        }
        case FillKind::Vertical: {
            const bool fromTop = (f.origin == 1) != f.invert;
            return fromTop ? v <= h * amount : v >= h * (1.0f - amount);
        }
        default:
            break;
    }
    // Full and empty are settled before the angle test, which would otherwise keep the pixels
    // lying exactly on the start ray at amount 0.
    if (amount >= 1.0f) return true;
    if (amount <= 0.0f) return false;
    const Sweep s = sweepOf(f, w, h);
    const float dx = u - s.centre.x;
    const float dy = v - s.centre.y;
    float a = std::atan2(dy, dx) * 180.0f / kPi - s.start;
    a = std::fmod(a, 360.0f);
    if (a < 0.0f) a += 360.0f;
    // With a 180 degree sweep, a = 350 is 170 past the end but 10 before the start, so it becomes
    // 0.
    if (a > s.total) {
        // Outside the swept range (only possible for 90 and 180 degree fills): the nearer end.
        a = (a - s.total < 360.0f - a) ? s.total : 0.0f;
    }
    const float reach = amount * s.total;
    // Inverting keeps the last part of the sweep instead of the first: amount 0.25 of 360 degrees
    // keeps 270 to 360 rather than 0 to 90.
    return f.invert ? a >= s.total - reach : a <= reach;
}

void applyFill(Image& image, const FillSpec& fill) {
    if (fill.kind == FillKind::None || image.empty()) return;
    const float w = static_cast<float>(image.width());
    const float h = static_cast<float>(image.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!insideFill(fill, w, h, static_cast<float>(x) + 0.5f,
                            static_cast<float>(y) + 0.5f)) {
                image.set(x, y, 0);
            }
        }
    }
}

}  // namespace engine::render
