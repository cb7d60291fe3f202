/*
 * Paints a skeleton pose as a figure made of simple shapes, placed in skeleton space with y up.
 * paintFigure turns the animation's name and progress into a Motion, derives the colour and lean
 * from it, and picks a paint function by the pose's look. Those functions read their options from
 * the style text through Style and size parts as shares of the bounds. Painter maps each part to
 * the canvas at once, so the order of calls is the order of depth: later parts cover earlier ones.
 * Figures keep no state between calls.
 */
#include "engine/render/skeleton_painter.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/shapes.h"
#include "engine/render/text.h"
#include "engine/skeleton/skeleton_data.h"

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;

bool has(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// The alpha is taken from a alone, so blending a fading colour towards opaque white does not make
// it opaque again.
Color mix(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

// Scales the channels without clamping: k above 1 brightens and may carry a channel past 1. Alpha
// is left as it is.
Color shade(const Color& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// Multiplies the alpha the colour already has rather than replacing it: 0.5 with a = 0.8 gives
// 0.4.
Color withAlpha(Color c, float a) {
    c.a = std::clamp(c.a * a, 0.0f, 1.0f);
    return c;
}

// How an animation name moves the figure.
struct Motion {
    float bob = 0.0f;    // up and down, share of the height
    float swing = 0.0f;  // legs, degrees
    float reach = 0.0f;  // 0..1: arm (or body) thrust forwards
    float kick = 0.0f;   // 0..1: front leg thrust forwards
    float flash = 0.0f;  // 0..1: towards white, pushed back
    float fall = 0.0f;   // 0..1: falling over and fading
    float glow = 0.0f;   // 0..1: a ring of light (skills)
};

// Turns the animation's name into movement by looking for words anywhere in it, ignoring case. The
// first match wins, so the order of the tests matters: "attacked" also contains "attack" and must
// be caught by the earlier branch, or a struck figure would thrust its arm out. A name with none
// of the words gets a gentle idle bob, and an empty name stands still.
Motion motionOf(const SkeletonPose& pose) {
    Motion m;
    const float p = animationProgress(pose);
    // wave runs through a full cycle and suits strides; arc rises from 0 to 1 at half time and
    // returns to 0, so a blow starts and ends at rest.
    const float wave = std::sin(2.0f * kPi * p);
    const float arc = std::sin(kPi * p);
    std::string lower = pose.animation;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (has(lower, "death") || has(lower, "die") || has(lower, "dead")) {
        // Reaches 1 at p = 0.625 and stays there, so the figure lies on the ground for the rest of
        // the animation.
        m.fall = std::min(1.0f, p * 1.6f);
    } else if (has(lower, "attacked") || has(lower, "hit") || has(lower, "damage")) {
        // Brightest at the start and gone at the end. A pose without a duration has p = 0 and
        // therefore stays fully flashed.
        m.flash = 1.0f - p;
    } else if (has(lower, "kick")) {
        m.kick = arc;
    } else if (has(lower, "skill")) {
        m.reach = arc;
        m.glow = arc;
    } else if (has(lower, "punch") || has(lower, "attack") || has(lower, "shoot") ||
               has(lower, "range") || has(lower, "battle") || has(lower, "bomb")) {
        m.reach = arc;
    } else if (has(lower, "run")) {
        // The legs swing 28 degrees either way. The bob uses the absolute value, so the body rises
        // twice per cycle, once for each step.
        m.swing = 28.0f * wave;
        m.bob = 0.03f * std::fabs(wave);
    } else if (has(lower, "walk") || has(lower, "move")) {
        m.swing = 16.0f * wave;
        m.bob = 0.015f * std::fabs(wave);
    } else if (!lower.empty()) {
        m.bob = 0.012f * wave;
    }
    return m;
}

class Painter {
  public:
    Painter(Canvas& canvas, const Affine2& m) : canvas_(canvas), m_(m) {
        // The root of the determinant's size gives canvas pixels per skeleton unit: a uniform
        // scale of 2 has determinant 4 and gives 2, mirrored or not. With unequal scales it is
        // their geometric mean, 2 for 4 by 1.
        ppu_ = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
        // A flat or broken matrix falls back to 1; the negated comparison also catches NaN.
        if (!(ppu_ > 0.0f) || !std::isfinite(ppu_)) ppu_ = 1.0f;
    }

    // A shape filling the box (x, y, w, h) of skeleton space (y up), turned by `angle`
    // degrees (counter-clockwise) about `pivot`; the whole figure is also turned by `lean`
    // about `leanPivot`.
    void part(ShapeKind kind, float x, float y, float w, float h, const Color& color,
              float angle = 0.0f, Vec2 pivot = {}, float radius = 0.0f) {
        // Written as negated comparisons so that a NaN size or alpha is refused along with zero
        // and negative ones. Callers rely on this to drop parts that shrink to nothing, such as
        // the leaves of an open gate.
        if (!(w > 0.0f) || !(h > 0.0f) || !(color.a > 0.0f)) return;
        ShapeStyle style;
        style.kind = kind;
        style.radius = radius;
        // Shape coordinates start at the top left with y down, so the box maps (0, 0) to (x, y +
        // h) and flips y. Without the flip a triangle or star would stand on its head.
        const Affine2 box{1.0f, 0.0f, 0.0f, -1.0f, x, y + h};
        Affine2 placed = box;
        if (angle != 0.0f) {
            placed = Affine2::translate(pivot.x, pivot.y) * Affine2::rotate(angle) *
                     Affine2::translate(-pivot.x, -pivot.y) * box;
        }
        // Read from right to left: the part is placed and turned about its own pivot, then leaned
        // with the whole figure, then taken to the canvas. Leaning first would move the joints
        // away from their pivots.
        const Affine2 full = m_ * lean_ * placed;
        if (kind == ShapeKind::Rect && full.axisAligned()) {
            // A plain rectangle: a fill, edges at whole pixels.
            const Vec2 a = full.apply({0.0f, 0.0f});
            const Vec2 b = full.apply({w, h});
            const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
            const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
            if (std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)) {
                // Clamped before rounding, since a float beyond the range of int has no defined
                // conversion; a million either way also keeps the subtraction below from
                // overflowing.
                const auto lo = [](float v) {
                    return static_cast<int>(std::lround(std::clamp(v, -1e6f, 1e6f)));
                };
                // Both edges are rounded and the size is taken from the rounded values, so
                // neighbours sharing an edge meet without a gap. Edges at 10.4 and 20.6 become 10
                // and 21, a width of 11.
                canvas_.fillRect({lo(x0), lo(y0), lo(x1) - lo(x0), lo(y1) - lo(y0)},
                                 toRgba8(color));
            }
            return;
        }
        // Distances come out in skeleton units; multiplying by pixels per unit keeps the soft edge
        // about one pixel wide at whatever scale the figure is drawn.
        const float k = ppu_;
        canvas_.fillShape(
            {0.0f, 0.0f, w, h}, full,
            [style, w, h, k](float u, float v) {
                return coverageAt(shapeDistance(style, w, h, u, v) * k);
            },
            toRgba8(color));
    }

    // A polygon in skeleton space.
    void polygon(std::vector<Vec2> points, const Color& color) {
        if (points.size() < 3 || !(color.a > 0.0f)) return;
        // The bounds are taken before the lambda below moves the points away.
        auto [minX, minY, maxX, maxY] = pointBounds(points);
        const float k = ppu_;
        const Affine2 full = m_ * lean_;
        // The area is one skeleton unit larger on each side to leave room for the soft edge, which
        // reaches half a pixel outwards; that is enough while k is 0.5 or more.
        canvas_.fillShape(
            {minX - 1.0f, minY - 1.0f, maxX - minX + 2.0f, maxY - minY + 2.0f}, full,
            [pts = std::move(points), k](float u, float v) {
                return coverageAt(polygonDistance(pts, {u, v}) * k);
            },
            toRgba8(color));
    }

    // A polygon in skeleton space cut to the rounded box (x, y, w, h): nothing of it is drawn
    // outside the box.
    void polygonWithin(std::vector<Vec2> points, const Color& color, float x, float y, float w,
                       float h, float radius) {
        if (points.size() < 3 || !(color.a > 0.0f) || !(w > 0.0f) || !(h > 0.0f)) return;
        auto [minX, minY, maxX, maxY] = pointBounds(points);
        // The bounds shrink to the overlap with the box, so a long ray does not make the canvas
        // visit pixels that would come out empty. No overlap means nothing to draw.
        minX = std::max(minX, x);
        maxX = std::min(maxX, x + w);
        minY = std::max(minY, y);
        maxY = std::min(maxY, y + h);
        if (!(minX < maxX) || !(minY < maxY)) return;
        const float k = ppu_;
        const Vec2 centre{x + w * 0.5f, y + h * 0.5f}, half{w * 0.5f, h * 0.5f};
        canvas_.fillShape(
            {minX - 1.0f, minY - 1.0f, maxX - minX + 2.0f, maxY - minY + 2.0f}, m_ * lean_,
            [pts = std::move(points), k, centre, half, radius](float u, float v) {
                const float inBox =
                    coverageAt(roundBoxDistance({u - centre.x, v - centre.y}, half, radius) * k);
                // The smaller of the two coverages is the intersection, with a soft edge both
                // along the polygon and along the rounded box.
                return std::min(inBox, coverageAt(polygonDistance(pts, {u, v}) * k));
            },
            toRgba8(color));
    }

    // Replaces the previous lean rather than adding to it and affects only parts drawn afterwards,
    // so it has to be set before the figure's first part.
    void setLean(float degrees, Vec2 pivot) {
        lean_ = Affine2::translate(pivot.x, pivot.y) * Affine2::rotate(degrees) *
                Affine2::translate(-pivot.x, -pivot.y);
    }

  private:
    struct Bounds {
        float minX, minY, maxX, maxY;
    };
    // Reads points[0] unasked, so the list must not be empty; both callers have already turned
    // away fewer than three points.
    static Bounds pointBounds(const std::vector<Vec2>& points) {
        Bounds b{points[0].x, points[0].y, points[0].x, points[0].y};
        for (const Vec2& p : points) {
            b.minX = std::min(b.minX, p.x);
            b.maxX = std::max(b.maxX, p.x);
            b.minY = std::min(b.minY, p.y);
            b.maxY = std::max(b.maxY, p.y);
        }
        return b;
    }

    Canvas& canvas_;
    Affine2 m_;
    Affine2 lean_;
    float ppu_ = 1.0f;
};

// The look's other fields ("job=1;head=3;trim=#ffd166").
class Style {
  public:
    // Splits at semicolons and then at the first equals sign. Items without one are dropped, and
    // spaces are kept as part of the key or value. If a key appears twice, the lookups below
    // return the first.
    explicit Style(std::string_view text) {
        while (!text.empty()) {
            const auto end = std::min(text.find(';'), text.size());
            const std::string_view item = text.substr(0, end);
            const auto eq = item.find('=');
            if (eq != std::string_view::npos)
                kv_.emplace_back(std::string(item.substr(0, eq)), std::string(item.substr(eq + 1)));
            // The last item usually has no semicolon after it; the limit keeps remove_prefix from
            // going past the end, and the loop then stops.
            text.remove_prefix(std::min(end + 1, text.size()));
        }
    }
    // Accepts digits alone: a sign, a space or an empty value gives the fallback, so a result is
    // negative only if the fallback is.
    int num(std::string_view key, int fallback) const {
        for (const auto& [k, v] : kv_) {
            if (k != key) continue;
            int n = 0;
            bool any = false;
            for (char c : v) {
                if (c < '0' || c > '9') return fallback;
                // Capped at every digit, so a long number cannot overflow: "5000" goes 5, 50, 500,
                // 1000.
                n = std::min(n * 10 + (c - '0'), 1000);
                any = true;
            }
            return any ? n : fallback;
        }
        return fallback;
    }
    std::string str(std::string_view key) const {
        for (const auto& [k, v] : kv_)
            if (k == key) return v;
        return {};
    }
    Color color(std::string_view key, const Color& fallback) const {
        const auto c = parseHexColor(str(key));
        return c ? *c : fallback;
    }

  private:
    std::vector<std::pair<std::string, std::string>> kv_;
};

// The head of a robot: six kinds, the visor and crest in the trim colour. (x, y) is the
// bottom left of the head box, w x h its size.
void paintRobotHead(Painter& p, int kind, float x, float y, float w, float h, Color c, Color trim,
                    Color eye) {
    const Color light = mix(c, Color::white(), 0.25f);
    // Higher numbers wrap round, so head 7 draws as head 1. The caller's number is never negative,
    // which keeps the remainder in 0..5.
    switch (kind % 6) {
        case 0:  // a box with a slit visor
            p.part(ShapeKind::RoundRect, x, y, w, h, light, 0, {}, 0.12f * w);
            p.part(ShapeKind::RoundRect, x + 0.08f * w, y + 0.45f * h, 0.6f * w, 0.2f * h, trim, 0,
                   {}, 0.08f * h);
            break;
        case 1:  // a dome with one round eye
            p.part(ShapeKind::Circle, x, y - 0.1f * h, w, 1.25f * h, light);
            // A darker band across the lower part of the circle gives the dome a flat-looking
            // base.
            p.part(ShapeKind::Rect, x, y - 0.1f * h, w, 0.3f * h, shade(c, 0.8f));
            p.part(ShapeKind::Circle, x + 0.12f * w, y + 0.4f * h, 0.32f * w, 0.32f * w, trim);
            p.part(ShapeKind::Circle, x + 0.2f * w, y + 0.48f * h, 0.14f * w, 0.14f * w, eye);
            break;
        case 2:  // a box with two antennas
            p.part(ShapeKind::RoundRect, x, y, w, h, light, 0, {}, 0.1f * w);
            p.part(ShapeKind::Rect, x + 0.2f * w, y + h, 0.07f * w, 0.45f * h, shade(c, 0.7f));
            p.part(ShapeKind::Rect, x + 0.7f * w, y + h, 0.07f * w, 0.45f * h, shade(c, 0.7f));
            p.part(ShapeKind::Circle, x + 0.15f * w, y + 1.4f * h, 0.17f * w, 0.17f * w, trim);
            p.part(ShapeKind::Circle, x + 0.65f * w, y + 1.4f * h, 0.17f * w, 0.17f * w, trim);
            p.part(ShapeKind::Circle, x + 0.1f * w, y + 0.4f * h, 0.22f * w, 0.22f * w, eye);
            p.part(ShapeKind::Circle, x + 0.45f * w, y + 0.4f * h, 0.22f * w, 0.22f * w, eye);
            break;
        case 3:  // a crest running back over the head
            // The crest goes down before the head, which then hides its root; the horns of the
            // next kind do the same.
            p.polygon({{x + 0.2f * w, y + h}, {x + 1.1f * w, y + 1.6f * h}, {x + 0.9f * w, y + h}},
                      trim);
            p.part(ShapeKind::RoundRect, x, y, w, h, light, 0, {}, 0.3f * w);
            p.part(ShapeKind::Rect, x, y + 0.42f * h, 0.55f * w, 0.16f * h, eye);
            break;
        case 4:  // two horns
            p.polygon({{x + 0.05f * w, y + 0.8f * h},
                       {x - 0.2f * w, y + 1.6f * h},
                       {x + 0.3f * w, y + h}},
                      trim);
            p.polygon({{x + 0.95f * w, y + 0.8f * h},
                       {x + 1.2f * w, y + 1.6f * h},
                       {x + 0.7f * w, y + h}},
                      trim);
            p.part(ShapeKind::RoundRect, x, y, w, h, light, 0, {}, 0.2f * w);
            p.part(ShapeKind::Circle, x + 0.12f * w, y + 0.4f * h, 0.25f * w, 0.25f * w, eye);
            break;
        default:  // a wide visor across the face
            p.part(ShapeKind::RoundRect, x - 0.08f * w, y, 1.16f * w, h, light, 0, {}, 0.45f * h);
            p.part(ShapeKind::RoundRect, x - 0.08f * w, y + 0.35f * h, 0.9f * w, 0.34f * h, trim, 0,
                   {}, 0.17f * h);
            p.part(ShapeKind::Rect, x + 0.1f * w, y + 0.46f * h, 0.5f * w, 0.1f * h, eye);
            break;
    }
}

// A robot from its look: the job gives its build and weapon (0 a broad guard with a shield,
// 1 a slim fighter with a blade, 2 a robed caster with a staff, 3 a round mechanic with a
// wrench and a tank, 4 a gunner with a long barrel), "head" one of six heads, "trim" the
// colour of its visor and weapon, and the rank its marks (4: a chest gem, 5: a gold crown).
// What a robot's parts are drawn from.
struct RobotFrame {
    // Held by reference, so a frame must not outlive the paint call whose Motion it names.
    const Motion& m;
    Color c, trim, limb, dark;
    float W, H, cx, y0, back;
    int job, rank;
};

void paintRobotBody(Painter& p, const RobotFrame& f, float bx, float by, float bw, float bh) {
    // The names are bound by position: reordering the fields of RobotFrame without changing this
    // line, and the one in paintRobotArm, would silently swap values of the same type.
    const auto& [m, c, trim, limb, dark, W, H, cx, y0, back, job, rank] = f;
    (void)m, (void)limb, (void)cx;
    const float topY = by + bh;
    // Undoes the caller's by = hipY - 0.04 * H + bob to get back the hip line, which does not move
    // with the bob.
    const float hipY = by + 0.04f * H - m.bob * H;
    // Body.
    if (job == 2) {
        // The robe widens towards the ground and stops 6% of the height above it, covering most of
        // the back leg; paintRobot leaves out the front leg for this job.
        p.polygon({{bx + bw * 0.15f, topY},
                   {bx + bw * 0.85f, topY},
                   {bx + bw * 1.1f, y0 + 0.06f * H},
                   {bx - bw * 0.1f, y0 + 0.06f * H}},
                  c);
        // The stripe runs from the hem to the shoulders at rest. With H = 100, y0 = 0 and hips at
        // 20 the body is 46 tall, so it starts at 6, is 56 long and ends at 62, the top of the
        // body.
        p.part(ShapeKind::Rect, bx + bw * 0.45f, y0 + 0.06f * H, bw * 0.1f,
               bh + hipY - y0 - 0.1f * H, trim);
    } else if (job == 1) {
        p.polygon({{bx - bw * 0.1f, topY},
                   {bx + bw * 1.1f, topY},
                   {bx + bw * 0.75f, by},
                   {bx + bw * 0.25f, by}},
                  c);
        p.part(ShapeKind::Rect, bx + bw * 0.2f, by + bh * 0.55f, bw * 0.6f, bh * 0.1f, trim);
    } else if (job == 3) {
        p.part(ShapeKind::Circle, bx, by, bw, bh * 1.05f, c);
    } else {
        p.part(ShapeKind::RoundRect, bx, by, bw, bh, c, 0, {}, 0.08f * W);
        p.part(ShapeKind::Rect, bx, by + bh * 0.12f, bw, bh * 0.08f, dark);
    }
    if (job == 0) {
        // Shoulder plates.
        p.part(ShapeKind::Circle, bx - 0.08f * W, topY - 0.1f * H, 0.26f * W, 0.18f * H, trim);
        p.part(ShapeKind::Circle, bx + bw - 0.18f * W, topY - 0.1f * H, 0.26f * W, 0.18f * H,
               shade(trim, 0.8f));
    }
    // A chest plate in the trim colour.
    p.part(ShapeKind::RoundRect, bx + bw * 0.22f, by + bh * 0.38f, bw * 0.46f, bh * 0.34f,
           withAlpha(shade(trim, 0.9f), c.a), 0, {}, 0.03f * W);
    // Ranks add up here: a rank of 5 gets this gem as well as the crown drawn in paintRobot.
    if (rank >= 4) {
        const float r = 0.07f * W;
        p.part(ShapeKind::Diamond, cx - r + back - 0.04f * W, by + bh * 0.5f - r, 2 * r, 2 * r,
               Color(0.9f, 0.2f, 0.9f, c.a));
    }
}

void paintRobotArm(Painter& p, const RobotFrame& f, float topY) {
    const auto& [m, c, trim, limb, dark, W, H, cx, y0, back, job, rank] = f;
    (void)c, (void)rank;
    // The arm and the job's weapon, turned forwards by a blow.
    const float armW = 0.13f * W, armH = 0.28f * H;
    const float shoulderX = cx - 0.14f * W + back, shoulderY = topY - 0.06f * H;
    // A hanging arm turned by -90 degrees points to -x, the way the figure faces, so a full reach
    // is a level punch. Walking adds up to 64 degrees either way.
    const float turn = -90.0f * m.reach + 4.0f * m.swing;
    const Vec2 sh{shoulderX, shoulderY};
    p.part(ShapeKind::RoundRect, shoulderX - armW * 0.5f, shoulderY - armH, armW, armH,
           shade(limb, 1.15f), turn, sh, armW * 0.4f);
    const float handY = shoulderY - armH;
    // The wrench takes the arm's turn and pivot and so stays in the hand; the shield is not turned
    // but slides forwards with the reach.
    switch (job) {
        case 0:  // a tall shield before the body
            p.part(ShapeKind::RoundRect, shoulderX - 0.2f * W - 0.1f * W * m.reach, y0 + 0.12f * H,
                   0.14f * W, 0.5f * H, trim, 0, {}, 0.05f * W);
            break;
        case 1:  // a blade from the fist
            p.polygon({{shoulderX - 0.04f * W, handY},
                       {shoulderX + 0.04f * W, handY},
                       {shoulderX, handY - 0.34f * H}},
                      trim);
            break;
        case 2:  // a staff with a glowing orb
            p.part(ShapeKind::Rect, shoulderX - 0.2f * W, y0, 0.04f * W, 0.8f * H, dark);
            p.part(ShapeKind::Circle, shoulderX - 0.25f * W, y0 + 0.78f * H, 0.14f * W, 0.14f * W,
                   trim);
            break;
        case 3:  // a wrench
            p.part(ShapeKind::Rect, shoulderX - 0.03f * W, handY - 0.18f * H, 0.06f * W, 0.2f * H,
                   trim, turn, sh);
            p.part(ShapeKind::Ring, shoulderX - 0.08f * W, handY - 0.26f * H, 0.16f * W, 0.12f * H,
                   trim, turn, sh, 0.04f * W);
            break;
        default:  // a long barrel held forwards
            p.part(ShapeKind::RoundRect, shoulderX - 0.62f * W, shoulderY - 0.14f * H, 0.62f * W,
                   0.08f * H, dark, 0, {}, 0.02f * W);
            p.part(ShapeKind::Rect, shoulderX - 0.3f * W, shoulderY - 0.08f * H, 0.14f * W,
                   0.06f * H, trim);
            break;
    }
    // A spark near the height of the blow: the reach is above 0.6 from about 20% to 80% of the
    // animation. It sits where the fist of a level arm ends, or near the barrel's tip for job 4.
    if (m.reach > 0.6f) {
        const float r = 0.09f * W;
        const float fx = job == 4 ? shoulderX - 0.66f * W : shoulderX - armH - r;
        const float fy = job == 4 ? shoulderY - 0.1f * H - r : shoulderY - r;
        p.part(ShapeKind::Circle, fx, fy, 2 * r, 2 * r, mix(trim, Color::white(), 0.5f));
    }
}

// Works from back to front: light ring, tank, back leg, body, front leg, head, crown and finally
// the near arm with its weapon. Lengths are shares of the bounds, measured from the middle of the
// width and from the feet.
void paintRobot(Painter& p, const SkeletonPose& s, const Motion& m, Color c) {
    const Style st(s.style);
    // The clamp also guards the index into kBuilds: job 9 is drawn as job 4.
    const int job = std::clamp(st.num("job", 1), 0, 4);
    const int rank = st.num("rank", 3);
    const Color trim = withAlpha(st.color("trim", mix(c, Color::white(), 0.6f)), c.a);
    const Color eye(0.08f, 0.1f, 0.14f, c.a);
    const float W = s.boundsWidth, H = s.boundsHeight;
    const float cx = s.boundsX + W * 0.5f, y0 = s.boundsY;
    const float bob = m.bob * H;
    const float back = m.flash * 0.06f * W;  // pushed away from the facing side (+x)
    const Color limb = shade(c, 0.7f);
    const Color dark = shade(c, 0.5f);
    if (m.glow > 0.0f) {
        // The ring grows with the glow from 0.55 to 0.7 of the height in radius; its size must
        // stay within what figureReach allows.
        const float r = (0.55f + 0.15f * m.glow) * H;
        p.part(ShapeKind::Ring, cx - r, y0 + 0.5f * H - r, 2 * r, 2 * r,
               withAlpha(mix(trim, Color(1.0f, 0.95f, 0.4f), 0.5f), 0.8f * m.glow), 0, {},
               0.05f * H);
    }
    // Build: legs, body box and head placement per job (art faces left: forwards is -x).
    struct Build {
        float legW, legH, bodyW, bodyH, headW, headH;
    };
    static constexpr Build kBuilds[5] = {
        {0.22f, 0.26f, 0.78f, 0.42f, 0.36f, 0.22f},  // guard
        {0.13f, 0.36f, 0.46f, 0.32f, 0.32f, 0.22f},  // fighter
        {0.14f, 0.2f, 0.5f, 0.46f, 0.34f, 0.22f},    // caster (robe)
        {0.16f, 0.22f, 0.62f, 0.44f, 0.36f, 0.22f},  // mechanic
        {0.15f, 0.3f, 0.54f, 0.36f, 0.34f, 0.22f},   // gunner
    };
    // For the guard in bounds 100 wide and 200 high, the legs are 52 tall and the body 78 x 84.
    // The hips lie at 52, the body spans 44 to 128, and the head starts at 124.
    const Build& b = kBuilds[job];
    const float legW = b.legW * W, legH = b.legH * H;
    const float hipY = y0 + legH;
    const float bx = cx - b.bodyW * W * 0.5f + back;
    // The body begins 4% of the height below the hips, so it covers the joint where the legs turn.
    // The bob lifts the body while the feet stay on the ground.
    const float by = hipY - 0.04f * H + bob;
    const float bw = b.bodyW * W, bh = b.bodyH * H;
    const float topY = by + bh;
    // The back: a tank (mechanic) or a backpack.
    if (job == 3) {
        p.part(ShapeKind::RoundRect, bx + bw * 0.78f, by + bh * 0.2f, 0.2f * W, bh * 0.75f, trim, 0,
               {}, 0.08f * W);
    }
    // Back leg.
    const float backLegX = cx + 0.05f * W + back;
    // The back leg swings against the front one, both about the hip, which makes a stride. The
    // kick turns only the front leg, by up to 75 degrees towards -x.
    p.part(ShapeKind::RoundRect, backLegX, y0, legW, legH, shade(limb, 0.8f), -m.swing,
           {backLegX + legW * 0.5f, hipY}, legW * 0.3f);
    const RobotFrame frame{m, c, trim, limb, dark, W, H, cx, y0, back, job, rank};
    paintRobotBody(p, frame, bx, by, bw, bh);
    // Front leg.
    const float frontLegX = cx - 0.2f * W + back;
    if (job != 2)
        p.part(ShapeKind::RoundRect, frontLegX, y0, legW, legH, limb, m.swing - 75.0f * m.kick,
               {frontLegX + legW * 0.5f, hipY}, legW * 0.3f);
    // Head, to the front of the top, leaving the back free for the pilot's seat.
    const float hw = b.headW * W, hh = b.headH * H;
    const float hx = cx - 0.42f * W + back, hy = topY - 0.02f * H;
    paintRobotHead(p, st.num("head", 0), hx, hy, hw, hh, c, trim, eye);
    if (rank >= 5) {
        // A gold crown over the head.
        p.polygon({{hx + 0.1f * hw, hy + hh * 1.05f},
                   {hx + 0.05f * hw, hy + hh * 1.5f},
                   {hx + 0.3f * hw, hy + hh * 1.25f},
                   {hx + 0.5f * hw, hy + hh * 1.6f},
                   {hx + 0.7f * hw, hy + hh * 1.25f},
                   {hx + 0.95f * hw, hy + hh * 1.5f},
                   {hx + 0.9f * hw, hy + hh * 1.05f}},
                  Color(1.0f, 0.82f, 0.15f, c.a));
    }
    // Comes last because the near arm and its weapon pass in front of the body and the head.
    paintRobotArm(p, frame, topY);
}

// What every enemy body is drawn from, and the face (eyes, horns, gun) it leaves a place for.
struct EnemyFrame {
    // The pose and the motion are references into the caller's data, while colours and measures
    // are copies. cx already includes the lunge and the push of a hit, so the body functions need
    // not add them.
    const SkeletonPose& s;
    const Motion& m;
    Color c, limb, light;
    float W, H, cx, y0, bob;
};
// Each body function returns where its face belongs, and paintEnemy sizes eyes, horns, gun and
// jaws from r. A new body therefore needs just a fitting centre and radius to get them.
struct Face {
    Vec2 centre;
    float r;
};

Face crawlerBody(Painter& p, const EnemyFrame& f) {
    const auto& [s, m, c, limb, light, W, H, cx, y0, bob] = f;
    (void)s, (void)m, (void)c, (void)limb, (void)light;
    // Low and long on six legs.
    for (int i = 0; i < 3; ++i) {
        // The three near legs stand at -0.35, -0.05 and 0.25 of the width from the middle.
        // Neighbours lean opposite ways, 20 degrees at rest, and the swing opens and closes them.
        const float lx = cx - 0.35f * W + i * 0.3f * W;
        p.part(ShapeKind::RoundRect, lx, y0, 0.08f * W, 0.26f * H, limb,
               (i % 2 ? 1.0f : -1.0f) * (20.0f + m.swing), {lx + 0.04f * W, y0 + 0.24f * H});
    }
    p.part(ShapeKind::Circle, cx - 0.48f * W, y0 + 0.14f * H + bob, 0.96f * W, 0.34f * H, c);
    for (int i = 0; i < 4; ++i)
        p.part(ShapeKind::Circle, cx - 0.3f * W + i * 0.16f * W, y0 + 0.36f * H + bob, 0.14f * W,
               0.1f * H, light);
    return {{cx - 0.3f * W, y0 + 0.32f * H + bob}, 0.26f * W};
}

Face walkerBody(Painter& p, const EnemyFrame& f) {
    const auto& [s, m, c, limb, light, W, H, cx, y0, bob] = f;
    (void)s, (void)m, (void)c, (void)limb, (void)light;
    // Tall, on two long legs, a narrow head on top.
    p.part(ShapeKind::RoundRect, cx + 0.05f * W, y0, 0.12f * W, 0.45f * H, limb, -m.swing,
           {cx + 0.11f * W, y0 + 0.45f * H});
    p.part(ShapeKind::RoundRect, cx - 0.17f * W, y0, 0.12f * W, 0.45f * H, limb, m.swing,
           {cx - 0.11f * W, y0 + 0.45f * H});
    // Starts at 40% of the height, below the hip pivots at 45%, and is drawn after the legs, so it
    // hides their upper ends.
    p.part(ShapeKind::RoundRect, cx - 0.3f * W, y0 + 0.4f * H + bob, 0.6f * W, 0.5f * H, c, 0, {},
           0.2f * W);
    return {{cx - 0.05f * W, y0 + 0.72f * H + bob}, 0.28f * W};
}

Face flyerBody(Painter& p, const EnemyFrame& f) {
    const auto& [s, m, c, limb, light, W, H, cx, y0, bob] = f;
    (void)s, (void)m, (void)c, (void)limb, (void)light;
    // Hovering on two wings.
    const float flap = 18.0f * std::sin(animationProgress(s) * 2.0f * kPi * 2.0f);
    const Vec2 at{cx, y0 + 0.58f * H + bob};
    p.polygon({{at.x, at.y},
               {at.x + 0.55f * W, at.y + (0.3f + flap * 0.01f) * H},
               {at.x + 0.35f * W, at.y - 0.08f * H}},
              withAlpha(light, 0.85f));
    p.polygon({{at.x, at.y},
               {at.x - 0.5f * W, at.y + (0.34f - flap * 0.01f) * H},
               {at.x - 0.3f * W, at.y - 0.06f * H}},
              withAlpha(light, 0.85f));
    const Vec2 centre{cx, y0 + 0.52f * H + bob};
    const float r = 0.3f * std::min(W, H);
    p.part(ShapeKind::Circle, centre.x - r, centre.y - r, 2 * r, 2 * r, c);
    p.polygon({{cx - 0.06f * W, y0 + 0.3f * H + bob},
               {cx + 0.06f * W, y0 + 0.3f * H + bob},
               {cx, y0 + 0.12f * H + bob}},
              limb);
    return {centre, r};
}

Face bruteBody(Painter& p, const EnemyFrame& f) {
    const auto& [s, m, c, limb, light, W, H, cx, y0, bob] = f;
    (void)s, (void)m, (void)c, (void)limb, (void)light;
    // Heavy: thick legs, broad shoulders, big fists.
    p.part(ShapeKind::RoundRect, cx + 0.04f * W, y0, 0.22f * W, 0.3f * H, limb, -m.swing,
           {cx + 0.15f * W, y0 + 0.3f * H}, 0.05f * W);
    p.part(ShapeKind::RoundRect, cx - 0.26f * W, y0, 0.22f * W, 0.3f * H, limb, m.swing,
           {cx - 0.15f * W, y0 + 0.3f * H}, 0.05f * W);
    p.polygon({{cx - 0.5f * W, y0 + 0.85f * H + bob},
               {cx + 0.5f * W, y0 + 0.85f * H + bob},
               {cx + 0.3f * W, y0 + 0.26f * H + bob},
               {cx - 0.3f * W, y0 + 0.26f * H + bob}},
              c);
    // One fist at the front, pushed out by up to a fifth of the width in a blow, on top of the
    // lunge that moves the whole figure.
    p.part(ShapeKind::Circle, cx - 0.62f * W - 0.2f * W * m.reach, y0 + 0.3f * H + bob, 0.26f * W,
           0.26f * W, limb);
    return {{cx - 0.12f * W, y0 + 0.78f * H + bob}, 0.2f * W};
}

Face droneBody(Painter& p, const EnemyFrame& f) {
    const auto& [s, m, c, limb, light, W, H, cx, y0, bob] = f;
    (void)s, (void)m, (void)c, (void)limb, (void)light;
    // A machine on a stalk: a box body, a rotor.
    p.part(ShapeKind::Rect, cx - 0.03f * W, y0, 0.06f * W, 0.3f * H, limb);
    p.part(ShapeKind::RoundRect, cx - 0.4f * W, y0 + 0.28f * H + bob, 0.8f * W, 0.42f * H, c, 0, {},
           0.06f * W);
    // The rotor is seen from the side, so spinning shows as a bar that widens and narrows, six
    // times per animation. The extra unit of width keeps it visible when the sine is 0.
    const float spin = std::fabs(std::sin(animationProgress(s) * 6.0f * kPi));
    p.part(ShapeKind::Rect, cx - 0.45f * W * spin, y0 + 0.78f * H + bob, 0.9f * W * spin + 1.0f,
           0.04f * H, light);
    p.part(ShapeKind::Rect, cx - 0.02f * W, y0 + 0.7f * H + bob, 0.04f * W, 0.08f * H, limb);
    return {{cx - 0.05f * W, y0 + 0.5f * H + bob}, 0.2f * W};
}

Face blobBody(Painter& p, const EnemyFrame& f) {
    const auto& [s, m, c, limb, light, W, H, cx, y0, bob] = f;
    (void)s, (void)light;
    // Limited by both sides of the bounds so that the blob stays round; a blow swells it by up to
    // 10%.
    const float r = std::min(0.42f * W, 0.36f * H) * (1.0f + 0.1f * m.reach);
    const Vec2 centre{cx, y0 + 0.22f * H + r * 0.9f + bob};
    // A spiky blob on two stubby legs.
    const float legW = 0.16f * W, legH = 0.22f * H;
    p.part(ShapeKind::RoundRect, cx + 0.06f * W, y0, legW, legH, limb, -m.swing,
           {cx + 0.06f * W + legW * 0.5f, y0 + legH}, legW * 0.3f);
    p.part(ShapeKind::RoundRect, cx - 0.22f * W, y0, legW, legH, limb, m.swing,
           {cx - 0.22f * W + legW * 0.5f, y0 + legH}, legW * 0.3f);
    auto spikes = starPoints(r, r * 0.78f, 9);
    // starPoints counts y downwards, so y is flipped here as the star is moved to its centre. That
    // keeps the first of the nine spikes pointing up.
    for (Vec2& q : spikes) q = {q.x + centre.x, centre.y - q.y};
    p.polygon(std::move(spikes), c);
    return {centre, r};
}

// An enemy from its look: "body" one of six kinds (blob, crawler, walker, flyer, brute,
// drone), "eyes" 1 to 3, "horns" 0 to 2 and "gun" 1 for those that shoot.
void paintEnemy(Painter& p, const SkeletonPose& s, const Motion& m, Color c) {
    const Style st(s.style);
    const std::string body = st.str("body");
    // Limits what the style text can ask for; the eye layout below is made for one to three.
    const int eyes = std::clamp(st.num("eyes", 1), 1, 3);
    const int horns = std::clamp(st.num("horns", 0), 0, 2);
    const bool gun = st.num("gun", 0) > 0;
    const float W = s.boundsWidth, H = s.boundsHeight;
    // The whole body moves forwards by up to 15% of its width in an attack, and returns as the
    // reach goes back to 0.
    const float lunge = -0.15f * W * m.reach;
    const EnemyFrame f{s,
                       m,
                       c,
                       shade(c, 0.6f),
                       mix(c, Color::white(), 0.35f),
                       W,
                       H,
                       s.boundsX + W * 0.5f + lunge + m.flash * 0.06f * W,
                       s.boundsY,
                       m.bob * H};
    using Body = Face (*)(Painter&, const EnemyFrame&);
    static const std::pair<std::string_view, Body> kBodies[] = {
        {"crawler", crawlerBody}, {"walker", walkerBody}, {"flyer", flyerBody},
        {"brute", bruteBody},     {"drone", droneBody},
    };
    // A body that is absent or not in the table is drawn as a blob, which is why the table has no
    // entry for it.
    Body draw = blobBody;
    for (const auto& [name, fn] : kBodies)
        if (body == name) draw = fn;
    const auto [centre, r] = draw(p, f);
    // Horns.
    for (int i = 0; i < horns; ++i) {
        // A single horn sits on the front side, -x; the second goes to the back. The tip leans
        // outwards on its own side.
        const float side = i == 0 ? -1.0f : 1.0f;
        const float hx = centre.x + side * 0.5f * r;
        p.polygon({{hx - 0.15f * r, centre.y + 0.6f * r},
                   {hx + 0.15f * r, centre.y + 0.7f * r},
                   {hx + side * 0.35f * r, centre.y + 1.35f * r}},
                  Color(0.95f, 0.92f, 0.8f, c.a));
    }
    // Eyes, looking forwards (-x).
    const float er = 0.2f * r * (eyes == 3 ? 0.8f : 1.0f);
    // The row is centred half a radius in front of the face. With r = 100, two eyes have er = 20
    // and lie 41.4 apart, just clear of each other; three shrink to er = 16, 33.1 apart, with the
    // middle one raised by 30.
    for (int i = 0; i < eyes; ++i) {
        const float ex = centre.x - 0.5f * r + (i - (eyes - 1) * 0.5f) * 2.3f * er * 0.9f;
        const float ey = centre.y + 0.12f * r + (i == 1 && eyes == 3 ? 0.3f * r : 0.0f);
        p.part(ShapeKind::Circle, ex - er, ey - er, 2 * er, 2 * er, Color(1.0f, 1.0f, 0.85f, c.a));
        // The pupil's centre lies 0.4 of the eye's radius in front of the eye's own, which gives
        // the look its direction.
        p.part(ShapeKind::Circle, ex - er * 0.9f, ey - er * 0.5f, er, er,
               Color(0.05f, 0.05f, 0.05f, c.a));
    }
    if (gun) {
        // A barrel under the eyes.
        p.part(ShapeKind::RoundRect, centre.x - 1.3f * r, centre.y - 0.45f * r, 0.9f * r, 0.24f * r,
               Color(0.2f, 0.22f, 0.26f, c.a), 0, {}, 0.05f * r);
    }
    // Shown while the reach is above one half, from a sixth to five sixths of the animation. Those
    // with a gun keep their mouths shut.
    if (m.reach > 0.5f && !gun) {
        // Jaws.
        p.polygon({{centre.x - r * 1.25f, centre.y - 0.25f * r},
                   {centre.x - r * 0.7f, centre.y - 0.05f * r},
                   {centre.x - r * 0.7f, centre.y - 0.45f * r}},
                  mix(c, Color::white(), 0.6f));
    }
}

// A pilot: a helmeted head over the shoulders of a flight suit in its colour; "hair" the
// colour of the hair under the helmet ("boy" 0 has a long tail of it), "rank" 5 a gold wing
// on the helmet.
void paintPortrait(Painter& p, const SkeletonPose& s, const Motion& m, Color c) {
    const Style st(s.style);
    const bool boy = st.num("boy", 1) != 0;
    const int rank = st.num("rank", 3);
    const Color hair = withAlpha(st.color("hair", Color(0.25f, 0.18f, 0.12f)), c.a);
    const Color skin(1.0f, 0.86f, 0.72f, c.a);
    const float W = s.boundsWidth, H = s.boundsHeight;
    // A hit pushes the portrait back by up to 5% of the width and a blow moves it forwards by up
    // to 8%. Swing, kick and glow are not used, as there are no limbs to move.
    const float cx = s.boundsX + W * 0.5f + m.flash * 0.05f * W - 0.08f * W * m.reach;
    const float y0 = s.boundsY + m.bob * H;
    // Shoulders in the suit, a collar in white.
    p.part(ShapeKind::RoundRect, cx - 0.42f * W, y0, 0.84f * W, 0.42f * H, shade(c, 0.85f), 0, {},
           0.18f * W);
    p.part(ShapeKind::Rect, cx - 0.1f * W, y0 + 0.3f * H, 0.2f * W, 0.1f * H,
           Color(0.95f, 0.95f, 0.95f, c.a));
    // Taken from the shorter side so the head stays round in a wide or a tall box; the features of
    // the face and helmet are all measured in it.
    const float r = 0.27f * std::min(W, H);
    const float hy = y0 + 0.38f * H;
    if (!boy) {
        // A tail of hair down the back.
        p.part(ShapeKind::RoundRect, cx + 0.3f * r, hy - 0.4f * r, 0.7f * r, 1.6f * r, hair, 0, {},
               0.3f * r);
    }
    // The face covers the front part of the tail, then the helmet covers the top of the face, and
    // the hair band and eyes go over both. Changing this order would hide the eyes.
    p.part(ShapeKind::Circle, cx - r, hy, 2 * r, 2 * r, skin);
    // The helmet over the top of the head, the hair showing under it.
    p.part(ShapeKind::Circle, cx - 1.08f * r, hy + 0.55f * r, 2.16f * r, 1.6f * r, c);
    p.part(ShapeKind::Rect, cx - 0.9f * r, hy + 1.0f * r, 1.8f * r, 0.22f * r, hair);
    p.part(ShapeKind::Circle, cx - 0.62f * r, hy + 0.55f * r, 0.22f * r, 0.22f * r,
           Color(0.1f, 0.1f, 0.1f, c.a));
    p.part(ShapeKind::Circle, cx - 0.12f * r, hy + 0.55f * r, 0.22f * r, 0.22f * r,
           Color(0.1f, 0.1f, 0.1f, c.a));
    // Here the marks exclude each other, unlike the robot's: 5 and above get the wing alone,
    // exactly 4 a pale stripe on the helmet.
    if (rank >= 5) {
        p.polygon({{cx + 0.3f * r, hy + 1.9f * r},
                   {cx + 1.3f * r, hy + 2.3f * r},
                   {cx + 0.9f * r, hy + 1.6f * r}},
                  Color(1.0f, 0.82f, 0.15f, c.a));
    } else if (rank == 4) {
        p.part(ShapeKind::Rect, cx - 0.1f * r, hy + 1.5f * r, 0.2f * r, 0.6f * r,
               Color(0.75f, 0.8f, 0.9f, c.a));
    }
}

void paintBurst(Painter& p, const SkeletonPose& s, Color c) {
    const float t = animationProgress(s);
    const float W = s.boundsWidth, H = s.boundsHeight;
    const Vec2 centre{s.boundsX + W * 0.5f, s.boundsY + H * 0.5f};
    const float full = 0.5f * std::min(W, H);
    // Grows from a quarter of the full radius to all of it.
    const float r = full * (0.25f + 0.75f * t);
    // Fades to 20% by the end. Without a duration the progress is 0, so the burst stands still at
    // a quarter of its size and unfaded.
    const float fade = s.duration > 0.0f ? 1.0f - 0.8f * t : 1.0f;
    auto star = starPoints(r, r * 0.5f, 8);
    // No flip of y is needed: an eight-pointed star looks the same upside down.
    for (Vec2& q : star) q = q + centre;
    p.polygon(std::move(star), withAlpha(c, fade));
    p.part(ShapeKind::Circle, centre.x - r * 0.35f, centre.y - r * 0.35f, r * 0.7f, r * 0.7f,
           withAlpha(mix(c, Color::white(), 0.6f), fade));
}

void paintBackdrop(Painter& p, const SkeletonPose& s, Color c) {
    const float t = animationProgress(s);
    p.part(ShapeKind::Rect, s.boundsX, s.boundsY, s.boundsWidth, s.boundsHeight, c);
    // A band that crosses the picture as the animation plays.
    const float bandW = s.boundsWidth * 0.08f;
    // Travels over the width less its own, so it never leaves the picture: in a box 100 wide the
    // band is 8 wide and moves from 0 to 92.
    p.part(ShapeKind::Rect, s.boundsX + (s.boundsWidth - bandW) * t, s.boundsY, bandW,
           s.boundsHeight, withAlpha(mix(c, Color::white(), 0.35f), 0.6f));
    p.part(ShapeKind::Rect, s.boundsX, s.boundsY + s.boundsHeight * 0.3f, s.boundsWidth,
           s.boundsHeight * 0.02f, withAlpha(shade(c, 1.6f), 0.8f));
}

void paintBolt(Painter& p, const SkeletonPose& s, Color c) {
    std::string lower = s.animation;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    // An animation whose name contains "explo" replaces the bolt with a burst tinted towards
    // orange.
    if (has(lower, "explo")) {
        paintBurst(p, s, mix(c, Color(1.0f, 0.6f, 0.2f), 0.6f));
        return;
    }
    const float W = s.boundsWidth, H = s.boundsHeight;
    const float x = s.boundsX, y = s.boundsY;
    // Flies left (the art's forwards): a head and a fading tail.
    p.polygon(
        {{x + W * 0.45f, y + H * 0.22f}, {x + W, y + H * 0.5f}, {x + W * 0.45f, y + H * 0.78f}},
        withAlpha(mix(c, Color(1.0f, 0.8f, 0.3f), 0.5f), 0.6f));
    p.part(ShapeKind::Diamond, x, y, W * 0.6f, H, c);
}

// A stone tower standing on its feet: a body narrowing upwards, battlements, windows and a
// door; "boom" sinks and fades it under a burst.
void paintTower(Painter& p, const SkeletonPose& s, Color c) {
    std::string lower = s.animation;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    const bool boom = has(lower, "boom") || has(lower, "explo");
    // Other animations leave t at 0, so the tower stands still and whole unless it is blown up.
    const float t = boom ? animationProgress(s) : 0.0f;
    // The height shrinks to 40% while the base stays put, so the tower appears to sink. The parts
    // below use this H and come down together.
    const float W = s.boundsWidth, H = s.boundsHeight * (1.0f - 0.6f * t);
    const float x = s.boundsX, y = s.boundsY;
    const Color body = withAlpha(c, c.a * (1.0f - 0.7f * t));
    const Color dark = withAlpha(shade(c, 0.45f), body.a);
    const Color light = withAlpha(mix(c, Color::white(), 0.3f), body.a);
    p.polygon({{x, y}, {x + W, y}, {x + W * 0.9f, y + H * 0.9f}, {x + W * 0.1f, y + H * 0.9f}},
              body);
    const float bw = W * 0.2f;
    // With W = 100 each battlement is 20 wide and the step is (80 - 20) / 2 = 30, so they stand at
    // 10, 40 and 70 and the last ends flush with the top at 90.
    for (int i = 0; i < 3; ++i)
        p.part(ShapeKind::Rect, x + W * 0.1f + i * (W * 0.8f - bw) * 0.5f, y + H * 0.9f, bw,
               H * 0.08f, light);
    p.part(ShapeKind::Rect, x + W * 0.08f, y + H * 0.86f, W * 0.84f, H * 0.04f, light);
    for (int i = 0; i < 3; ++i)
        p.part(ShapeKind::RoundRect, x + W * 0.38f, y + H * (0.28f + 0.2f * i), W * 0.24f, H * 0.1f,
               dark, 0, {}, W * 0.1f);
    p.part(ShapeKind::RoundRect, x + W * 0.3f, y, W * 0.4f, H * 0.16f, dark, 0, {}, W * 0.18f);
    if (boom && t < 1.0f) {
        // The burst gets a copy of the pose with a square box twice the tower's width, centred on
        // it. It keeps the animation and time, so it runs in step with the sinking, and it is gone
        // at t = 1 when just the ruin is left.
        SkeletonPose burst = s;
        burst.boundsX = x - W * 0.5f;
        burst.boundsWidth = W * 2.0f;
        burst.boundsY = y + H * 0.3f;
        burst.boundsHeight = W * 2.0f;
        paintBurst(p, burst, Color(1.0f, 0.55f, 0.15f));
    }
}

// The title's banner: rays in the look's colour behind a dark plate with a bright edge; the
// renderer writes the game's name over it.
void paintLogo(Painter& p, const SkeletonPose& s, Color c) {
    const float W = s.boundsWidth, H = s.boundsHeight;
    const Vec2 centre{s.boundsX + W * 0.5f, s.boundsY + H * 0.5f};
    const float t = animationProgress(s);
    for (int i = 0; i < 12; ++i) {
        // The twelve rays are 30 degrees apart and turn by exactly one gap during the animation.
        // At the end each has reached its neighbour's starting place, so a repeat shows no jump.
        const float a = (static_cast<float>(i) + t) * kPi / 6.0f;
        const float b = a + 0.12f;
        p.polygon({centre,
                   {centre.x + std::cos(a) * W * 0.55f, centre.y + std::sin(a) * H * 0.75f},
                   {centre.x + std::cos(b) * W * 0.55f, centre.y + std::sin(b) * H * 0.75f}},
                  withAlpha(c, 0.18f));
    }
    p.part(ShapeKind::RoundRect, s.boundsX, s.boundsY + H * 0.18f, W, H * 0.64f,
           mix(c, Color::white(), 0.4f), 0, {}, H * 0.16f);
    // Inset by 3% of the height on each side of the plate before it, which leaves that plate
    // showing as the bright edge. It also covers the middle of the rays.
    p.part(ShapeKind::RoundRect, s.boundsX + H * 0.03f, s.boundsY + H * 0.21f, W - H * 0.06f,
           H * 0.58f, Color(0.1f, 0.13f, 0.24f, c.a), 0, {}, H * 0.14f);
    for (int i = 0; i < 3; ++i) {
        auto star = starPoints(H * (i == 1 ? 0.09f : 0.065f), H * 0.03f, 5);
        const Vec2 at{centre.x + (static_cast<float>(i) - 1.0f) * H * 0.22f,
                      s.boundsY + H * (i == 1 ? 0.86f : 0.83f)};
        // Flips y while moving the star, as starPoints has y down and a five-pointed star would
        // otherwise point downwards.
        for (Vec2& q : star) q = {q.x + at.x, at.y - q.y};
        p.polygon(std::move(star), c);
    }
}

// The backdrop of a reveal: rays turning out from the middle in the look's colour (a drawn
// unit's rarity tints it) over a dark ground, a bright core at the centre. The rays end at the
// edge of the ground.
void paintRevealBurst(Painter& p, const SkeletonPose& s, Color c) {
    const float W = s.boundsWidth, H = s.boundsHeight;
    const Vec2 centre{s.boundsX + W * 0.5f, s.boundsY + H * 0.55f};
    const float corner = 0.04f * std::min(W, H);
    p.part(ShapeKind::RoundRect, s.boundsX, s.boundsY, W, H,
           mix(shade(c, 0.25f), Color(0.05f, 0.06f, 0.1f, c.a), 0.5f), 0, {}, corner);
    const float t = animationProgress(s);
    // Long enough for the farthest corner whatever the proportions. In a square of 100 the centre
    // is at (50, 55), the far corner is 74.3 away and the rays are 75 long; polygonWithin then
    // cuts them at the ground's edge.
    const float reach = 0.75f * std::max(W, H);
    for (int i = 0; i < 16; ++i) {
        // The rays turn by two gaps of 22.5 degrees, not one, because bright and dim ones
        // alternate: after two gaps each lands on a ray of its own brightness, and a repeat is
        // seamless.
        const float a = (static_cast<float>(i) + t * 2.0f) * kPi / 8.0f;
        const float b = a + 0.09f;
        p.polygonWithin({centre,
                         {centre.x + std::cos(a) * reach, centre.y + std::sin(a) * reach},
                         {centre.x + std::cos(b) * reach, centre.y + std::sin(b) * reach}},
                        withAlpha(c, i % 2 ? 0.28f : 0.45f), s.boundsX, s.boundsY, W, H, corner);
    }
    // From the largest and faintest ring to the smallest and strongest, with alpha 0.12, 0.24 and
    // 0.36. They lie over each other, so the light builds up towards the centre.
    for (int ring = 3; ring >= 1; --ring) {
        const float r = 0.09f * std::min(W, H) * static_cast<float>(ring);
        p.part(ShapeKind::Circle, centre.x - r, centre.y - r, 2 * r, 2 * r,
               withAlpha(mix(c, Color::white(), 0.5f), 0.12f * static_cast<float>(4 - ring)));
    }
}

// The summoning gate: a stone arch with two leaves; a draw swings them open on a burst of
// golden light.
void paintGate(Painter& p, const SkeletonPose& s, Color c) {
    const float W = s.boundsWidth, H = s.boundsHeight;
    const float x = s.boundsX, y = s.boundsY;
    // Any named animation other than exactly "idle" opens the gate, so another idle name or
    // spelling would open it too.
    const bool drawing = !s.animation.empty() && s.animation != "idle";
    // Fully open at half time, which leaves the second half for the light. Without a duration the
    // progress is 0 and the gate stays shut.
    const float open = drawing ? std::min(1.0f, animationProgress(s) * 2.0f) : 0.0f;
    p.part(ShapeKind::RoundRect, x, y, W, H, shade(c, 0.6f), 0, {}, 0.45f * W);
    p.part(ShapeKind::RoundRect, x + 0.08f * W, y, 0.84f * W, 0.92f * H,
           Color(0.04f, 0.03f, 0.08f, c.a), 0, {}, 0.4f * W);
    if (open > 0.0f) {
        // The light spreads past the arch on all sides and fades in with the opening. It is
        // painted after the dark doorway and before the leaves, so they still stand in front of
        // it.
        SkeletonPose light = s;
        light.boundsX = x - 0.3f * W;
        light.boundsWidth = 1.6f * W;
        light.boundsY = y - 0.1f * H;
        light.boundsHeight = 1.2f * H;
        paintRevealBurst(p, light, withAlpha(Color(1.0f, 0.82f, 0.3f, c.a), open));
    }
    // Each leaf keeps its outer edge and gets narrower. Closed, they span 0.08 to 0.5 and 0.5 to
    // 0.92 of the width and meet in the middle; open, their width is 0 and part skips them.
    const float leaf = 0.42f * W * (1.0f - open);
    const Color wood = mix(c, Color(0.5f, 0.4f, 0.3f), 0.3f);
    p.part(ShapeKind::Rect, x + 0.08f * W, y, leaf, 0.7f * H, wood);
    p.part(ShapeKind::Rect, x + 0.92f * W - leaf, y, leaf, 0.7f * H, shade(wood, 0.85f));
    // Runes over the arch.
    for (int i = 0; i < 5; ++i) {
        // Five runes spread evenly from 27 to 153 degrees, so the row is symmetrical about the top
        // of the arch; they turn white as the gate opens.
        const float a = kPi * (0.15f + 0.175f * static_cast<float>(i));
        const float rx = x + W * 0.5f + std::cos(a) * 0.4f * W;
        const float ry = y + 0.62f * H + std::sin(a) * 0.3f * H;
        p.part(ShapeKind::Diamond, rx - 0.03f * W, ry - 0.03f * W, 0.06f * W, 0.06f * W,
               mix(Color(0.6f, 0.9f, 1.0f, c.a), Color::white(), open));
    }
}

// The looks that move only with their animation's progress, by name; null for others.
using StillPaint = void (*)(Painter&, const SkeletonPose&, Color);
// These functions receive no Motion, yet a name such as "hit" or "death" still affects them:
// paintFigure has already worked the flash and fade into the colour and set the lean.
StillPaint stillLook(std::string_view look) {
    static constexpr std::pair<std::string_view, StillPaint> kLooks[] = {
        {"burst", paintBurst}, {"backdrop", paintBackdrop}, {"bolt", paintBolt},
        {"tower", paintTower}, {"logo", paintLogo},         {"panel", paintRevealBurst},
        {"door", paintGate},
    };
    for (const auto& [name, paint] : kLooks)
        if (name == look) return paint;
    return nullptr;
}

void paintMissing(Painter& p, const SkeletonPose& s) {
    const float W = s.boundsWidth, H = s.boundsHeight;
    const Color magenta(1.0f, 0.0f, 1.0f);
    const Color dark(0.13f, 0.0f, 0.13f);
    for (int i = 0; i < 4; ++i) {
        const float qx = s.boundsX + (i % 2) * W * 0.5f;
        const float qy = s.boundsY + (i / 2) * H * 0.5f;
        // Entries 0 and 3 lie diagonally opposite each other, which makes the check. The colours
        // are opaque and ignore the pose's own, so a faded figure still shows as missing.
        p.part(ShapeKind::Rect, qx, qy, W * 0.5f, H * 0.5f, (i == 0 || i == 3) ? magenta : dark);
    }
}

}  // namespace

// A style entry named after the current animation takes precedence over "text": with
// "text=A;win=B", the animation "win" gives B and others give A. Looks other than the logo have no
// words.
std::string figureText(const SkeletonPose& pose) {
    if (pose.look != "logo") return {};
    const Style st(pose.style);
    std::string text = pose.animation.empty() ? std::string() : st.str(pose.animation);
    return text.empty() ? st.str("text") : text;
}

// Holds at 1 once the time is past the duration and never wraps, so a looping animation needs its
// time wrapped before it gets here. A missing duration or a time that is not finite counts as the
// start.
float animationProgress(const SkeletonPose& pose) {
    if (!(pose.duration > 0.0f) || !std::isfinite(pose.time)) return 0.0f;
    return std::clamp(pose.time / pose.duration, 0.0f, 1.0f);
}

// Given in skeleton space, so y is the lower edge. Bounds 100 wide and 200 high at the origin give
// x from -200 to 300 and y from -60 to 260. The full height is added on each side because a
// falling figure lies down sideways; a painter that draws farther out needs this widened.
RectF figureReach(const SkeletonPose& pose) {
    const float w = pose.boundsWidth, h = pose.boundsHeight;
    const float cx = pose.boundsX + w * 0.5f;
    // Reaching arms, a ring of light and falling over all stay inside this.
    const float side = w * 0.5f + h;
    return {cx - side, pose.boundsY - 0.3f * h, 2.0f * side, 1.6f * h};
}

void paintSkeleton(Canvas& canvas, const SkeletonPose& pose, const Affine2& toCanvas,
                   TextRenderer* captions) {
    // The figure comes first so that the caption lies over it; a null renderer means no caption.
    paintFigure(canvas, pose, toCanvas);
    if (captions) paintCaption(canvas, pose, toCanvas, *captions);
}

void paintFigure(Canvas& canvas, const SkeletonPose& pose, const Affine2& toCanvas) {
    Painter p(canvas, toCanvas);
    if (pose.missing) {
        paintMissing(p, pose);
    } else {
        const Motion m = motionOf(pose);
        // A hit whitens the figure by up to 75%, so some of its own colour remains visible.
        Color c = mix(pose.color, Color::white(), 0.75f * m.flash);
        // A fallen figure keeps 30% of its alpha instead of vanishing. The early return below
        // covers a pose that was already transparent.
        c.a = pose.color.a * (1.0f - 0.7f * m.fall);
        if (c.a <= 0.0f) return;
        if (m.fall > 0.0f) {
            // Tips the figure about the middle of its feet, up to 80 degrees. It has to come
            // before the paint functions, as parts already drawn would stay upright.
            p.setLean(80.0f * m.fall, {pose.boundsX + pose.boundsWidth * 0.5f, pose.boundsY});
        }
        const std::string& look = pose.look;
        if (look == "robot") {
            paintRobot(p, pose, m, c);
        } else if (look == "enemy") {
            paintEnemy(p, pose, m, c);
        } else if (look == "portrait" || look == "pilot") {
            paintPortrait(p, pose, m, c);
        } else if (const auto paint = stillLook(look)) {
            paint(p, pose, c);
        } else {
            // A look that nothing above recognises still shows up, as a rounded box filling its
            // bounds.
            p.part(ShapeKind::RoundRect, pose.boundsX, pose.boundsY, pose.boundsWidth,
                   pose.boundsHeight, c, 0, {},
                   0.1f * std::min(pose.boundsWidth, pose.boundsHeight));
        }
    }
}

void paintCaption(Canvas& canvas, const SkeletonPose& pose, const Affine2& toCanvas,
                  TextRenderer& captions) {
    if (pose.animation.empty() || pose.color.a <= 0.0f) return;
    // The caption under the feet, upright whatever the model's mirroring.
    const Vec2 feet = toCanvas.apply({pose.boundsX + pose.boundsWidth * 0.5f, pose.boundsY});
    if (!std::isfinite(feet.x) || !std::isfinite(feet.y)) return;
    // Keep this result until the last blit: img below is a reference into it.
    auto text = captions.render(TextRequest::plain(pose.animation, Color::white(), 13));
    const Image& img = text->image;
    if (img.empty()) return;
    const int x = static_cast<int>(std::lround(feet.x)) - img.width() / 2;
    const int y = static_cast<int>(std::lround(feet.y)) + 2;
    const auto alpha = static_cast<std::uint8_t>(std::clamp(pose.color.a, 0.0f, 1.0f) * 255.0f);
    // The shadow goes first, one pixel down and right, so the white text stays readable on a light
    // ground. For an opaque pose its alpha is 178 and the text's 229.
    canvas.blit(img, x + 1, y + 1, Rgba8{0, 0, 0, static_cast<std::uint8_t>(alpha * 0.7f)});
    canvas.blit(img, x, y, Rgba8{255, 255, 255, static_cast<std::uint8_t>(alpha * 0.9f)});
}

}  // namespace engine::render
