/*
 * Draws small symbols from code, each built from a few antialiased shapes in three colours.
 * drawPictogram splits a symbol such as "gear:2" into a name and a number, finds the drawing
 * function in a table and runs it with a Pen set up for the target square. The Pen's shape methods
 * each give a bounding box and a distance function in unit coordinates to fill, which passes them
 * on to the canvas. Shapes are painted in call order, later ones over earlier ones, so details and
 * cut-outs must follow the bodies they sit on.
 */
#include "engine/render/pictograms.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "engine/render/shapes.h"

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab{b.x - a.x, b.y - a.y}, ap{p.x - a.x, p.y - a.y};
    const float l2 = ab.x * ab.x + ab.y * ab.y;
    // Clamping t keeps the nearest point between the two ends, which gives lines their round caps.
    // When both ends coincide, t is 0 and the result is the distance to that single point.
    const float t = l2 > 0.0f ? std::clamp((ap.x * ab.x + ap.y * ab.y) / l2, 0.0f, 1.0f) : 0.0f;
    const float dx = ap.x - ab.x * t, dy = ap.y - ab.y * t;
    return std::sqrt(dx * dx + dy * dy);
}

// Draws in the unit square (y down) mapped onto the pictogram's square of the canvas.
class Pen {
  public:
    // The matrix scales first and then moves: with x = 100 and size = 64, unit 0.5 lands at 132.
    // k_ keeps the same size for turning unit distances into canvas distances.
    Pen(Canvas& canvas, float x, float y, float size, Color ink, Color base, Color accent)
        : ink(ink),
          base(base),
          accent(accent),
          canvas_(canvas),
          m_(Affine2::translate(x, y) * Affine2::scale(size, size)),
          k_(size) {}

    // Takes corners in order around the outline and ignores fewer than three. The bounds are
    // worked out before the points are moved into the coverage function.
    void poly(std::vector<Vec2> pts, const Color& c) {
        if (pts.size() < 3) return;
        float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
        for (const Vec2& p : pts) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        // The shape methods copy k_ to a local so that their lambdas hold plain values and no
        // pointer to the Pen.
        const float k = k_;
        fill({x0, y0, x1 - x0, y1 - y0}, c, [pts = std::move(pts), k](float u, float v) {
            return coverageAt(polygonDistance(pts, {u, v}) * k);
        });
    }
    // The distance is negative inside the circle and positive outside. It is multiplied by k
    // before coverageAt so that the soft edge has the same width on the canvas at every pictogram
    // size.
    void circle(float cx, float cy, float r, const Color& c) {
        const float k = k_;
        fill({cx - r, cy - r, 2 * r, 2 * r}, c, [cx, cy, r, k](float u, float v) {
            return coverageAt((std::hypot(u - cx, v - cy) - r) * k);
        });
    }
    // w is the full stroke width, centred on radius r: r = 0.27 with w = 0.045 covers radii 0.2475
    // to 0.2925.
    void ring(float cx, float cy, float r, float w, const Color& c) {
        const float k = k_;
        const float o = r + w * 0.5f;
        fill({cx - o, cy - o, 2 * o, 2 * o}, c, [cx, cy, r, w, k](float u, float v) {
            return coverageAt((std::fabs(std::hypot(u - cx, v - cy) - r) - w * 0.5f) * k);
        });
    }
    // x and y are the top left corner; the distance is taken from the box's centre, hence the half
    // sizes subtracted from the point.
    void box(float x, float y, float w, float h, float radius, const Color& c) {
        const float k = k_;
        fill({x, y, w, h}, c, [x, y, w, h, radius, k](float u, float v) {
            return coverageAt(roundBoxDistance({u - x - w * 0.5f, v - y - h * 0.5f},
                                               {w * 0.5f, h * 0.5f}, radius) *
                              k);
        });
    }
    // The round caps reach w / 2 beyond both end points, so the box grows by that much on each
    // side. This also gives level and upright lines a box with some area.
    void line(float ax, float ay, float bx, float by, float w, const Color& c) {
        const float k = k_;
        const float r = w * 0.5f;
        fill({std::min(ax, bx) - r, std::min(ay, by) - r, std::fabs(bx - ax) + w,
              std::fabs(by - ay) + w},
             c, [ax, ay, bx, by, r, k](float u, float v) {
                 return coverageAt((segmentDistance({u, v}, {ax, ay}, {bx, by}) - r) * k);
             });
    }
    // inner is a fraction of r, not a radius: r = 0.17 with inner = 0.45 puts the inner corners at
    // 0.0765. The points are shifted from the origin to the centre before filling.
    void star(float cx, float cy, float r, float inner, int n, const Color& c) {
        auto pts = starPoints(r, r * inner, n);
        for (Vec2& p : pts) p = {p.x + cx, p.y + cy};
        poly(std::move(pts), c);
    }
    // A regular polygon of n corners, the first one straight up.
    void ngon(float cx, float cy, float r, int n, float turn, const Color& c) {
        std::vector<Vec2> pts;
        for (int i = 0; i < n; ++i) {
            // With y pointing down, minus a quarter turn is straight up. turn is in radians and
            // rotates the whole polygon from there.
            const float a = -kPi / 2 + turn + 2 * kPi * static_cast<float>(i) / n;
            pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        poly(std::move(pts), c);
    }

    // Public so that the drawings can pick colours. Base serves for details and for gaps that
    // should look cut out, which works where the background has the same colour.
    Color ink, base, accent;

  private:
    void fill(RectF box, const Color& c, const std::function<float(float, float)>& cov) {
        // Widens the box by 2 canvas units on each side, converted to unit coordinates, so that
        // the soft edge is not cut off; at size 64 that is 0.03125.
        const float pad = 2.0f / k_;
        box = {box.x - pad, box.y - pad, box.w + 2 * pad, box.h + 2 * pad};
        canvas_.fillShape(box, m_, cov, toRgba8(c));
    }
    Canvas& canvas_;
    Affine2 m_;
    float k_;
};

// Moves each channel the fraction t of the way to 1 and keeps alpha: 0.4 with t = 0.2 becomes
// 0.52.
Color lighter(const Color& c, float t) {
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}
// Here k is the share that remains, so a smaller k gives a darker colour, the opposite sense to
// lighter.
Color darker(const Color& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// The variant of a part (1 to 3) as dots in the accent colour along the top.
void variantDots(Pen& p, int n) {
    n = std::clamp(n, 1, 3);
    // Dots sit 0.16 apart and the row stays centred: two fall at 0.42 and 0.58, three at 0.34, 0.5
    // and 0.66.
    for (int i = 0; i < n; ++i)
        p.circle(0.5f + (static_cast<float>(i) - (n - 1) * 0.5f) * 0.16f, 0.05f, 0.055f, p.accent);
}

// Each drawing fills roughly the middle 80% of the unit square.

void drawGem(Pen& p, int) {
    p.poly({{0.16f, 0.38f}, {0.33f, 0.17f}, {0.67f, 0.17f}, {0.84f, 0.38f}, {0.5f, 0.86f}}, p.ink);
    p.line(0.18f, 0.38f, 0.82f, 0.38f, 0.035f, p.base);
    p.line(0.4f, 0.38f, 0.5f, 0.82f, 0.03f, p.base);
    p.line(0.6f, 0.38f, 0.5f, 0.82f, 0.03f, p.base);
    p.line(0.4f, 0.38f, 0.5f, 0.19f, 0.03f, p.base);
    p.line(0.6f, 0.38f, 0.5f, 0.19f, 0.03f, p.base);
}

void drawCoin(Pen& p, int) {
    p.circle(0.5f, 0.5f, 0.36f, p.ink);
    p.ring(0.5f, 0.5f, 0.27f, 0.045f, p.base);
    p.star(0.5f, 0.52f, 0.17f, 0.45f, 5, p.base);
}

void drawNut(Pen& p, int) {
    // A twelfth of a turn moves the corners off the vertical, so the hexagon has a flat edge on
    // top.
    p.ngon(0.5f, 0.5f, 0.36f, 6, kPi / 6, p.ink);
    p.circle(0.5f, 0.5f, 0.14f, p.base);
    // Covers radii 0.12 to 0.16 and so hides the edge of the hole; it has to come after the hole.
    p.ring(0.5f, 0.5f, 0.14f, 0.04f, darker(p.ink, 0.7f));
}

// The triangle's base matches the circle: at y = 0.5 the circle is about 0.229 wide on either side
// of the middle, and the triangle 0.23, so the outline has no visible step.
void drawDrop(Pen& p, int) {
    p.circle(0.5f, 0.6f, 0.25f, p.ink);
    p.poly({{0.5f, 0.1f}, {0.73f, 0.5f}, {0.27f, 0.5f}}, p.ink);
    p.line(0.38f, 0.56f, 0.4f, 0.68f, 0.06f, p.base);
}

void drawRocket(Pen& p, int) {
    p.poly({{0.5f, 0.14f}, {0.58f, 0.24f}, {0.58f, 0.64f}, {0.42f, 0.64f}, {0.42f, 0.24f}}, p.ink);
    p.poly({{0.42f, 0.46f}, {0.28f, 0.68f}, {0.42f, 0.62f}}, p.ink);
    p.poly({{0.58f, 0.46f}, {0.72f, 0.68f}, {0.58f, 0.62f}}, p.ink);
    // Starts at 0.66, just below the body's end at 0.64, which leaves a thin gap between the two.
    p.poly({{0.44f, 0.66f}, {0.5f, 0.9f}, {0.56f, 0.66f}}, p.accent);
    p.circle(0.5f, 0.36f, 0.045f, p.base);
}

void drawShield(Pen& p, int) {
    p.poly({{0.5f, 0.12f},
            {0.8f, 0.24f},
            {0.76f, 0.56f},
            {0.5f, 0.88f},
            {0.24f, 0.56f},
            {0.2f, 0.24f}},
           p.ink);
    // Covers only the right half, so the shield appears divided down the middle.
    p.poly({{0.5f, 0.22f}, {0.7f, 0.3f}, {0.67f, 0.54f}, {0.5f, 0.76f}}, p.base);
}

void drawBomb(Pen& p, int) {
    p.circle(0.45f, 0.58f, 0.28f, p.ink);
    p.box(0.52f, 0.26f, 0.14f, 0.12f, 0.02f, p.ink);
    p.line(0.62f, 0.28f, 0.72f, 0.18f, 0.045f, p.ink);
    p.star(0.76f, 0.15f, 0.1f, 0.4f, 6, p.accent);
    p.circle(0.35f, 0.5f, 0.06f, p.base);
}

void drawCrown(Pen& p, int) {
    p.poly({{0.16f, 0.7f},
            {0.16f, 0.28f},
            {0.34f, 0.48f},
            {0.5f, 0.2f},
            {0.66f, 0.48f},
            {0.84f, 0.28f},
            {0.84f, 0.7f}},
           p.ink);
    // The band begins 0.02 below the points of the crown, so a thin line of background separates
    // them.
    p.box(0.16f, 0.72f, 0.68f, 0.1f, 0.02f, p.ink);
    p.circle(0.5f, 0.58f, 0.06f, p.base);
}

// Three faces with narrow gaps between them; the lighter top and darker right side give the depth.
void drawCube(Pen& p, int) {
    p.poly({{0.5f, 0.14f}, {0.84f, 0.31f}, {0.5f, 0.48f}, {0.16f, 0.31f}}, lighter(p.ink, 0.2f));
    p.poly({{0.16f, 0.34f}, {0.48f, 0.51f}, {0.48f, 0.88f}, {0.16f, 0.71f}}, p.ink);
    p.poly({{0.52f, 0.51f}, {0.84f, 0.34f}, {0.84f, 0.71f}, {0.52f, 0.88f}}, darker(p.ink, 0.8f));
    // The ribbon joins the midpoints of two opposite edges of the top face, then continues down
    // the right face at the same x of 0.67. Moving a corner of the cube means moving both lines.
    p.line(0.33f, 0.225f, 0.67f, 0.395f, 0.06f, p.accent);
    p.line(0.67f, 0.43f, 0.67f, 0.8f, 0.06f, p.accent);
}

void drawTicket(Pen& p, int) {
    p.box(0.1f, 0.27f, 0.8f, 0.46f, 0.05f, p.ink);
    // Two base circles centred on the short edges bite half-round notches out of the ticket.
    p.circle(0.1f, 0.5f, 0.08f, p.base);
    p.circle(0.9f, 0.5f, 0.08f, p.base);
    for (int i = 0; i < 4; ++i) p.box(0.67f, 0.31f + i * 0.1f, 0.03f, 0.06f, 0.0f, p.base);
    p.star(0.39f, 0.51f, 0.15f, 0.45f, 5, p.base);
}

void drawGear(Pen& p, int n) {
    variantDots(p, n);
    // Eight teeth, an eighth of a turn apart. They start at 0.22 from the centre, inside the 0.27
    // hub, so no gap shows at their roots.
    for (int i = 0; i < 8; ++i) {
        const float a = i * kPi / 4;
        p.line(0.5f + 0.22f * std::cos(a), 0.5f + 0.22f * std::sin(a), 0.5f + 0.36f * std::cos(a),
               0.5f + 0.36f * std::sin(a), 0.12f, p.ink);
    }
    p.circle(0.5f, 0.5f, 0.27f, p.ink);
    p.circle(0.5f, 0.5f, 0.1f, p.base);
}

void drawBattery(Pen& p, int n) {
    variantDots(p, n);
    p.box(0.14f, 0.3f, 0.64f, 0.4f, 0.05f, p.ink);
    // Begins at 0.78, exactly where the case ends (0.14 + 0.64), so the terminal touches it.
    p.box(0.78f, 0.41f, 0.08f, 0.18f, 0.02f, p.ink);
    p.poly({{0.5f, 0.33f},
            {0.35f, 0.53f},
            {0.47f, 0.53f},
            {0.42f, 0.67f},
            {0.6f, 0.45f},
            {0.48f, 0.45f}},
           p.base);
}

void drawChip(Pen& p, int n) {
    variantDots(p, n);
    // Each line crosses the whole chip and makes two opposite pins at once, at 0.36, 0.5 and 0.64.
    // The body hides the middle, leaving 0.14 to 0.25 visible on each side, plus the round caps.
    for (int i = 0; i < 3; ++i) {
        const float t = 0.36f + i * 0.14f;
        p.line(t, 0.14f, t, 0.86f, 0.06f, p.ink);
        p.line(0.14f, t, 0.86f, t, 0.06f, p.ink);
    }
    p.box(0.25f, 0.25f, 0.5f, 0.5f, 0.05f, p.ink);
    p.box(0.36f, 0.36f, 0.28f, 0.28f, 0.03f, p.base);
    p.circle(0.44f, 0.44f, 0.035f, p.ink);
}

void drawIngot(Pen& p, int n) {
    variantDots(p, n);
    p.poly({{0.1f, 0.82f}, {0.18f, 0.6f}, {0.5f, 0.6f}, {0.58f, 0.82f}}, p.ink);
    // The two lower bars overlap between 0.42 and 0.58; the right one is darker and painted
    // second, so the boundary stays visible.
    p.poly({{0.42f, 0.82f}, {0.5f, 0.6f}, {0.82f, 0.6f}, {0.9f, 0.82f}}, darker(p.ink, 0.85f));
    p.poly({{0.26f, 0.56f}, {0.34f, 0.34f}, {0.66f, 0.34f}, {0.74f, 0.56f}}, lighter(p.ink, 0.15f));
    p.line(0.36f, 0.4f, 0.64f, 0.4f, 0.03f, p.base);
}

// The triangle starts at y = 0.46, where the circles' outer edges are at about 0.19 and 0.81, the
// same as its corners, so the sides run on smoothly.
void drawHeart(Pen& p, int) {
    p.circle(0.35f, 0.4f, 0.17f, p.ink);
    p.circle(0.65f, 0.4f, 0.17f, p.ink);
    p.poly({{0.19f, 0.46f}, {0.81f, 0.46f}, {0.5f, 0.84f}}, p.ink);
}

void drawSword(Pen& p, int) {
    p.poly({{0.82f, 0.12f}, {0.78f, 0.28f}, {0.38f, 0.68f}, {0.32f, 0.62f}, {0.72f, 0.22f}}, p.ink);
    p.line(0.22f, 0.56f, 0.44f, 0.78f, 0.07f, p.ink);
    // The grip follows the guard because it starts at the guard's middle, (0.33, 0.67), and its
    // darker end should show on top.
    p.line(0.33f, 0.67f, 0.18f, 0.82f, 0.08f, darker(p.ink, 0.8f));
    p.circle(0.16f, 0.84f, 0.05f, p.ink);
}

void drawArmor(Pen& p, int) {
    p.poly({{0.22f, 0.18f},
            {0.4f, 0.18f},
            {0.5f, 0.3f},
            {0.6f, 0.18f},
            {0.78f, 0.18f},
            {0.86f, 0.44f},
            {0.72f, 0.46f},
            {0.7f, 0.84f},
            {0.3f, 0.84f},
            {0.28f, 0.46f},
            {0.14f, 0.44f}},
           p.ink);
    p.line(0.5f, 0.36f, 0.5f, 0.78f, 0.04f, p.base);
    p.line(0.36f, 0.58f, 0.64f, 0.58f, 0.04f, p.base);
}

void drawTarget(Pen& p, int) {
    p.ring(0.5f, 0.5f, 0.3f, 0.07f, p.ink);
    p.ring(0.5f, 0.5f, 0.15f, 0.06f, p.ink);
    p.circle(0.5f, 0.5f, 0.05f, p.ink);
    // Each hair crosses the outer ring and ends at the inner one: the cap reaches 0.325 and that
    // ring's outer edge is at 0.32.
    p.line(0.5f, 0.08f, 0.5f, 0.3f, 0.05f, p.ink);
    p.line(0.5f, 0.7f, 0.5f, 0.92f, 0.05f, p.ink);
    p.line(0.08f, 0.5f, 0.3f, 0.5f, 0.05f, p.ink);
    p.line(0.7f, 0.5f, 0.92f, 0.5f, 0.05f, p.ink);
}

void drawChecklist(Pen& p, int) {
    p.box(0.2f, 0.14f, 0.6f, 0.74f, 0.06f, p.ink);
    p.box(0.36f, 0.09f, 0.28f, 0.1f, 0.03f, darker(p.ink, 0.75f));
    for (int i = 0; i < 3; ++i) {
        const float y = 0.34f + i * 0.17f;
        // The two strokes of a tick share an end point, where their round caps form a clean
        // corner.
        p.line(0.3f, y, 0.36f, y + 0.05f, 0.04f, p.base);
        p.line(0.36f, y + 0.05f, 0.44f, y - 0.05f, 0.04f, p.base);
        p.line(0.5f, y, 0.7f, y, 0.045f, p.base);
    }
}

void drawCalendar(Pen& p, int) {
    p.box(0.15f, 0.2f, 0.7f, 0.66f, 0.06f, p.ink);
    // The darker header repeats the page's top edge and corner radius so that both outlines agree.
    p.box(0.15f, 0.2f, 0.7f, 0.16f, 0.06f, darker(p.ink, 0.75f));
    p.line(0.32f, 0.12f, 0.32f, 0.26f, 0.06f, p.ink);
    p.line(0.68f, 0.12f, 0.68f, 0.26f, 0.06f, p.ink);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            p.box(0.22f + c * 0.15f, 0.43f + r * 0.13f, 0.1f, 0.08f, 0.01f, p.base);
    // The tick comes last because it lies over the day cells.
    p.line(0.64f, 0.7f, 0.7f, 0.76f, 0.05f, p.accent);
    p.line(0.7f, 0.76f, 0.8f, 0.62f, 0.05f, p.accent);
}

void drawTrophy(Pen& p, int) {
    // The rings become handles because the cup, in the same ink, swallows their inner sides.
    p.ring(0.27f, 0.35f, 0.1f, 0.05f, p.ink);
    p.ring(0.73f, 0.35f, 0.1f, 0.05f, p.ink);
    p.poly({{0.26f, 0.16f}, {0.74f, 0.16f}, {0.68f, 0.46f}, {0.5f, 0.6f}, {0.32f, 0.46f}}, p.ink);
    p.box(0.45f, 0.58f, 0.1f, 0.14f, 0.0f, p.ink);
    p.box(0.3f, 0.72f, 0.4f, 0.12f, 0.03f, p.ink);
    p.star(0.5f, 0.33f, 0.09f, 0.45f, 5, p.base);
}

void drawBubble(Pen& p, int) {
    p.box(0.1f, 0.18f, 0.8f, 0.52f, 0.16f, p.ink);
    // The tail starts at 0.64, inside the bubble that ends at 0.70, so the two join without a
    // seam.
    p.poly({{0.26f, 0.64f}, {0.22f, 0.88f}, {0.46f, 0.66f}}, p.ink);
    for (int i = 0; i < 3; ++i) p.circle(0.32f + i * 0.18f, 0.44f, 0.055f, p.base);
}

void drawRobot(Pen& p, int) {
    p.line(0.5f, 0.1f, 0.5f, 0.24f, 0.05f, p.ink);
    p.circle(0.5f, 0.1f, 0.06f, p.accent);
    p.box(0.2f, 0.24f, 0.6f, 0.46f, 0.1f, p.ink);
    p.box(0.1f, 0.38f, 0.08f, 0.18f, 0.03f, p.ink);
    p.box(0.82f, 0.38f, 0.08f, 0.18f, 0.03f, p.ink);
    p.circle(0.37f, 0.44f, 0.07f, p.base);
    p.circle(0.63f, 0.44f, 0.07f, p.base);
    p.box(0.34f, 0.58f, 0.32f, 0.06f, 0.02f, p.base);
    p.box(0.3f, 0.74f, 0.4f, 0.12f, 0.04f, darker(p.ink, 0.8f));
}

void drawPilot(Pen& p, int) {
    p.box(0.2f, 0.64f, 0.6f, 0.26f, 0.12f, darker(p.ink, 0.85f));
    p.circle(0.5f, 0.42f, 0.26f, p.ink);
    p.box(0.3f, 0.36f, 0.4f, 0.14f, 0.07f, p.base);
    p.line(0.5f, 0.16f, 0.5f, 0.28f, 0.05f, p.accent);
}

void drawTeam(Pen& p, int) {
    // The middle figure stands 0.08 higher in full ink, its neighbours in a darker shade. Bodies
    // are 0.24 wide at a spacing of 0.26, so they do not overlap and the painting order between
    // them does not matter.
    for (int i = 0; i < 3; ++i) {
        const float cx = 0.24f + i * 0.26f;
        const float up = i == 1 ? -0.08f : 0.0f;
        const Color c = i == 1 ? p.ink : darker(p.ink, 0.8f);
        p.box(cx - 0.12f, 0.56f + up, 0.24f, 0.26f, 0.08f, c);
        p.box(cx - 0.09f, 0.3f + up, 0.18f, 0.2f, 0.05f, c);
        p.box(cx - 0.06f, 0.36f + up, 0.12f, 0.05f, 0.02f, p.base);
    }
}

void drawPortal(Pen& p, int) {
    p.ring(0.5f, 0.5f, 0.34f, 0.05f, p.ink);
    p.ring(0.5f, 0.5f, 0.25f, 0.025f, p.ink);
    p.star(0.5f, 0.5f, 0.22f, 0.3f, 4, p.accent);
    // The smaller ink star must follow the accent one, which would otherwise cover it.
    p.star(0.5f, 0.5f, 0.12f, 0.3f, 4, p.ink);
}

void drawCart(Pen& p, int) {
    p.line(0.1f, 0.2f, 0.22f, 0.2f, 0.05f, p.ink);
    p.poly({{0.22f, 0.28f}, {0.86f, 0.28f}, {0.78f, 0.6f}, {0.3f, 0.6f}}, p.ink);
    p.line(0.22f, 0.2f, 0.32f, 0.68f, 0.05f, p.ink);
    p.line(0.32f, 0.68f, 0.78f, 0.68f, 0.05f, p.ink);
    p.circle(0.36f, 0.8f, 0.07f, p.ink);
    p.circle(0.72f, 0.8f, 0.07f, p.ink);
    p.line(0.45f, 0.36f, 0.45f, 0.52f, 0.035f, p.base);
    p.line(0.6f, 0.36f, 0.6f, 0.52f, 0.035f, p.base);
}

void drawWrench(Pen& p, int) {
    p.line(0.28f, 0.72f, 0.62f, 0.38f, 0.13f, p.ink);
    p.circle(0.68f, 0.32f, 0.19f, p.ink);
    // Cuts the open jaw out of the round head by painting a base triangle over it.
    p.poly({{0.7f, 0.3f}, {0.9f, 0.22f}, {0.78f, 0.1f}}, p.base);
    p.circle(0.26f, 0.74f, 0.1f, p.ink);
    p.circle(0.26f, 0.74f, 0.04f, p.base);
}

void drawArrows(Pen& p, int n) {
    n = std::clamp(n, 1, 4);
    const float w = 0.62f / static_cast<float>(n) + 0.06f;
    // Centres the row. Arrows advance by 0.72 of their width, so the row is w * (0.72n + 0.28)
    // wide: for n = 2, w is 0.37, the row about 0.636, and it runs from 0.182 to 0.818.
    const float left = 0.5f - (w * static_cast<float>(n) * 0.72f + w * 0.28f) * 0.5f;
    for (int i = 0; i < n; ++i) {
        const float x = left + i * w * 0.72f;
        p.poly({{x, 0.24f}, {x + w, 0.5f}, {x, 0.76f}}, p.ink);
    }
}

void drawPause(Pen& p, int) {
    p.box(0.27f, 0.2f, 0.16f, 0.6f, 0.04f, p.ink);
    p.box(0.57f, 0.2f, 0.16f, 0.6f, 0.04f, p.ink);
}

void drawPadlock(Pen& p, int) {
    p.ring(0.5f, 0.38f, 0.17f, 0.08f, p.ink);
    // The body covers the lower part of the ring, leaving the upper part as the shackle.
    p.box(0.22f, 0.42f, 0.56f, 0.44f, 0.07f, p.ink);
    p.circle(0.5f, 0.58f, 0.07f, p.base);
    p.box(0.47f, 0.6f, 0.06f, 0.14f, 0.02f, p.base);
}

void drawCycle(Pen& p, int) {
    p.ring(0.5f, 0.5f, 0.28f, 0.08f, p.ink);
    // The base boxes break the ring at the left and right, and the arrowheads then fill the gaps.
    // The left one points down and the right one up, so the cycle turns anticlockwise.
    p.box(0.16f, 0.42f, 0.2f, 0.16f, 0.0f, p.base);
    p.box(0.64f, 0.42f, 0.2f, 0.16f, 0.0f, p.base);
    p.poly({{0.12f, 0.42f}, {0.32f, 0.42f}, {0.22f, 0.58f}}, p.ink);
    p.poly({{0.68f, 0.58f}, {0.88f, 0.58f}, {0.78f, 0.42f}}, p.ink);
    p.star(0.5f, 0.5f, 0.1f, 0.45f, 5, p.accent);
}

void drawHand(Pen& p, int) {
    p.box(0.4f, 0.08f, 0.16f, 0.5f, 0.08f, p.ink);
    p.box(0.28f, 0.42f, 0.5f, 0.44f, 0.12f, p.ink);
    p.line(0.56f, 0.5f, 0.56f, 0.62f, 0.03f, p.base);
    p.line(0.67f, 0.5f, 0.67f, 0.62f, 0.03f, p.base);
}

void drawAmulet(Pen& p, int) {
    p.ring(0.5f, 0.36f, 0.2f, 0.04f, p.ink);
    // Four corners without a turn give a diamond standing on its point.
    p.ngon(0.5f, 0.64f, 0.2f, 4, 0.0f, p.ink);
    p.circle(0.5f, 0.64f, 0.08f, p.accent);
}

void drawOrb(Pen& p, int) {
    p.circle(0.5f, 0.44f, 0.26f, p.ink);
    p.circle(0.42f, 0.36f, 0.07f, p.base);
    p.poly({{0.3f, 0.84f}, {0.36f, 0.68f}, {0.64f, 0.68f}, {0.7f, 0.84f}}, darker(p.ink, 0.7f));
}

void drawKey(Pen& p, int) {
    p.ring(0.32f, 0.34f, 0.14f, 0.08f, p.ink);
    p.line(0.42f, 0.44f, 0.78f, 0.8f, 0.08f, p.ink);
    // Both teeth start on the shaft's centre line and leave it at a right angle; moving the shaft
    // means moving them too.
    p.line(0.62f, 0.64f, 0.72f, 0.54f, 0.07f, p.ink);
    p.line(0.72f, 0.74f, 0.8f, 0.66f, 0.07f, p.ink);
}

void drawScroll(Pen& p, int) {
    p.box(0.24f, 0.2f, 0.52f, 0.6f, 0.02f, p.ink);
    p.box(0.18f, 0.14f, 0.64f, 0.1f, 0.05f, darker(p.ink, 0.8f));
    p.box(0.18f, 0.76f, 0.64f, 0.1f, 0.05f, darker(p.ink, 0.8f));
    for (int i = 0; i < 3; ++i)
        p.line(0.33f, 0.36f + i * 0.13f, 0.67f, 0.36f + i * 0.13f, 0.03f, p.base);
}

void drawUrn(Pen& p, int) {
    p.poly({{0.36f, 0.16f},
            {0.64f, 0.16f},
            {0.6f, 0.3f},
            {0.76f, 0.5f},
            {0.62f, 0.84f},
            {0.38f, 0.84f},
            {0.24f, 0.5f},
            {0.4f, 0.3f}},
           p.ink);
    p.line(0.3f, 0.52f, 0.7f, 0.52f, 0.04f, p.accent);
}

void drawRing(Pen& p, int) {
    p.ring(0.5f, 0.58f, 0.24f, 0.08f, p.ink);
    p.ngon(0.5f, 0.28f, 0.13f, 6, 0.0f, p.accent);
}

void drawFeather(Pen& p, int) {
    p.poly({{0.76f, 0.12f}, {0.5f, 0.3f}, {0.3f, 0.6f}, {0.34f, 0.7f}, {0.6f, 0.56f}, {0.8f, 0.3f}},
           p.ink);
    p.line(0.2f, 0.86f, 0.62f, 0.34f, 0.03f, p.base);
}

void drawStar(Pen& p, int) {
    p.star(0.5f, 0.54f, 0.5f, 0.45f, 5, p.ink);
}

void drawSkull(Pen& p, int) {
    p.circle(0.5f, 0.42f, 0.28f, p.ink);
    p.box(0.36f, 0.56f, 0.28f, 0.24f, 0.05f, p.ink);
    p.circle(0.4f, 0.44f, 0.08f, p.base);
    p.circle(0.6f, 0.44f, 0.08f, p.base);
    p.line(0.46f, 0.7f, 0.46f, 0.78f, 0.03f, p.base);
    p.line(0.54f, 0.7f, 0.54f, 0.78f, 0.03f, p.base);
}

using Drawing = void (*)(Pen&, int);

// Built on the first call and ordered by name. std::less<> allows lookup by string_view without
// building a string. A new drawing needs a row here to be found.
const std::map<std::string, Drawing, std::less<>>& drawings() {
    static const std::map<std::string, Drawing, std::less<>> table = {
        {"gem", drawGem},
        {"coin", drawCoin},
        {"nut", drawNut},
        {"drop", drawDrop},
        {"rocket", drawRocket},
        {"shield", drawShield},
        {"bomb", drawBomb},
        {"crown", drawCrown},
        {"cube", drawCube},
        {"ticket", drawTicket},
        {"gear", drawGear},
        {"battery", drawBattery},
        {"chip", drawChip},
        {"ingot", drawIngot},
        {"heart", drawHeart},
        {"sword", drawSword},
        {"armor", drawArmor},
        {"target", drawTarget},
        {"checklist", drawChecklist},
        {"calendar", drawCalendar},
        {"trophy", drawTrophy},
        {"bubble", drawBubble},
        {"robot", drawRobot},
        {"pilot", drawPilot},
        {"team", drawTeam},
        {"portal", drawPortal},
        {"cart", drawCart},
        {"wrench", drawWrench},
        {"arrows", drawArrows},
        {"pause", drawPause},
        {"padlock", drawPadlock},
        {"cycle", drawCycle},
        {"hand", drawHand},
        {"amulet", drawAmulet},
        {"orb", drawOrb},
        {"key", drawKey},
        {"scroll", drawScroll},
        {"urn", drawUrn},
        {"ring", drawRing},
        {"feather", drawFeather},
        {"star", drawStar},
        {"skull", drawSkull},
    };
    return table;
}

// Splits at the first colon; the returned name is a view into the caller's text. Without a colon,
// or with a character that is not a digit after it, the number is 1. An empty number gives 0,
// which the drawings that use it raise to 1.
std::pair<std::string_view, int> split(std::string_view symbol) {
    const auto colon = symbol.find(':');
    if (colon == std::string_view::npos) return {symbol, 1};
    int n = 0;
    for (char c : symbol.substr(colon + 1)) {
        if (c < '0' || c > '9') return {symbol.substr(0, colon), 1};
        // Capping at every digit keeps long numbers from overflowing: "1234" goes 1, 12, 99, 99.
        n = std::min(n * 10 + (c - '0'), 99);
    }
    return {symbol.substr(0, colon), n};
}

}  // namespace

// Collected once from the table, so the names come out sorted and without any number suffix.
const std::vector<std::string>& pictogramNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, draw] : drawings()) out.push_back(name);
        return out;
    }();
    return names;
}

// Only the name counts, so "gear:x" is known as well.
bool knownPictogram(std::string_view symbol) {
    return drawings().count(split(symbol).first) > 0;
}

void drawPictogram(Canvas& canvas, std::string_view symbol, float x, float y, float size, Color ink,
                   Color base, Color accent) {
    // Testing for not at least 2, rather than less than 2, also rejects a NaN size.
    if (!(size >= 2.0f) || !std::isfinite(x) || !std::isfinite(y)) return;
    const auto [name, count] = split(symbol);
    const auto& table = drawings();
    const auto it = table.find(name);
    // Unknown names draw nothing; callers that need to know can ask knownPictogram first.
    if (it == table.end()) return;
    Pen pen(canvas, x, y, size, ink, base, accent);
    it->second(pen, count);
}

}  // namespace engine::render
