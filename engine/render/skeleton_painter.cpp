#include "engine/render/skeleton_painter.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/render/shapes.h"
#include "engine/render/text.h"

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;

bool has(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

Color mix(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

Color shade(const Color& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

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

Motion motionOf(const SkeletonPose& pose) {
    Motion m;
    const float p = animationProgress(pose);
    const float wave = std::sin(2.0f * kPi * p);
    const float arc = std::sin(kPi * p);
    std::string lower = pose.animation;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (has(lower, "death") || has(lower, "die") || has(lower, "dead")) {
        m.fall = std::min(1.0f, p * 1.6f);
    } else if (has(lower, "attacked") || has(lower, "hit") || has(lower, "damage")) {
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
        ppu_ = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
        if (!(ppu_ > 0.0f) || !std::isfinite(ppu_)) ppu_ = 1.0f;
    }

    // A shape filling the box (x, y, w, h) of skeleton space (y up), turned by `angle`
    // degrees (counter-clockwise) about `pivot`; the whole figure is also turned by `lean`
    // about `leanPivot`.
    void part(ShapeKind kind, float x, float y, float w, float h, const Color& color,
              float angle = 0.0f, Vec2 pivot = {}, float radius = 0.0f) {
        if (!(w > 0.0f) || !(h > 0.0f) || !(color.a > 0.0f)) return;
        ShapeStyle style;
        style.kind = kind;
        style.radius = radius;
        const Affine2 box{1.0f, 0.0f, 0.0f, -1.0f, x, y + h};
        Affine2 placed = box;
        if (angle != 0.0f) {
            placed = Affine2::translate(pivot.x, pivot.y) * Affine2::rotate(angle) *
                     Affine2::translate(-pivot.x, -pivot.y) * box;
        }
        const Affine2 full = m_ * lean_ * placed;
        if (kind == ShapeKind::Rect && full.axisAligned()) {
            // A plain rectangle: a fill, edges at whole pixels.
            const Vec2 a = full.apply({0.0f, 0.0f});
            const Vec2 b = full.apply({w, h});
            const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
            const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
            if (std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)) {
                const auto lo = [](float v) {
                    return static_cast<int>(std::lround(std::clamp(v, -1e6f, 1e6f)));
                };
                canvas_.fillRect({lo(x0), lo(y0), lo(x1) - lo(x0), lo(y1) - lo(y0)},
                                 toRgba8(color));
            }
            return;
        }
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
        float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
        for (const Vec2& p : points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        const float k = ppu_;
        const Affine2 full = m_ * lean_;
        canvas_.fillShape(
            {minX - 1.0f, minY - 1.0f, maxX - minX + 2.0f, maxY - minY + 2.0f}, full,
            [pts = std::move(points), k](float u, float v) {
                return coverageAt(polygonDistance(pts, {u, v}) * k);
            },
            toRgba8(color));
    }

    void setLean(float degrees, Vec2 pivot) {
        lean_ = Affine2::translate(pivot.x, pivot.y) * Affine2::rotate(degrees) *
                Affine2::translate(-pivot.x, -pivot.y);
    }

  private:
    Canvas& canvas_;
    Affine2 m_;
    Affine2 lean_;
    float ppu_ = 1.0f;
};

void paintRobot(Painter& p, const SkeletonPose& s, const Motion& m, Color c) {
    const float W = s.boundsWidth, H = s.boundsHeight;
    const float cx = s.boundsX + W * 0.5f, y0 = s.boundsY;
    const float bob = m.bob * H;
    const float back = m.flash * 0.06f * W;  // pushed away from the facing side (+x)
    const Color limb = shade(c, 0.72f);
    const Color head = mix(c, Color::white(), 0.2f);
    if (m.glow > 0.0f) {
        const float r = (0.55f + 0.15f * m.glow) * H;
        p.part(ShapeKind::Ring, cx - r, y0 + 0.5f * H - r, 2 * r, 2 * r,
               withAlpha(mix(c, Color(1.0f, 0.95f, 0.4f), 0.7f), 0.8f * m.glow), 0, {}, 0.05f * H);
    }
    // Back leg, then body, then the front leg and the arm (art faces left: forwards is -x).
    const float legW = 0.18f * W, legH = 0.32f * H;
    const float hipY = y0 + legH;
    const float backLegX = cx + 0.04f * W + back;
    p.part(ShapeKind::RoundRect, backLegX, y0, legW, legH, shade(limb, 0.85f), -m.swing,
           {backLegX + legW * 0.5f, hipY}, legW * 0.3f);
    p.part(ShapeKind::RoundRect, cx - 0.3f * W + back, y0 + 0.3f * H + bob, 0.6f * W, 0.38f * H, c,
           0, {}, 0.08f * W);
    const float frontLegX = cx - 0.22f * W + back;
    p.part(ShapeKind::RoundRect, frontLegX, y0, legW, legH, limb, m.swing - 75.0f * m.kick,
           {frontLegX + legW * 0.5f, hipY}, legW * 0.3f);
    p.part(ShapeKind::RoundRect, cx - 0.22f * W + back, y0 + 0.69f * H + bob, 0.44f * W, 0.25f * H,
           head, 0, {}, 0.06f * W);
    p.part(ShapeKind::Circle, cx - 0.18f * W + back, y0 + 0.78f * H + bob, 0.11f * W, 0.11f * W,
           Color(0.08f, 0.1f, 0.14f, c.a));
    const float armW = 0.14f * W, armH = 0.3f * H;
    const float shoulderX = cx - 0.12f * W + back, shoulderY = y0 + 0.64f * H + bob;
    p.part(ShapeKind::RoundRect, shoulderX - armW * 0.5f, shoulderY - armH, armW, armH,
           shade(limb, 1.1f), -90.0f * m.reach + 8.0f * m.swing * 0.5f, {shoulderX, shoulderY},
           armW * 0.4f);
    if (m.reach > 0.6f) {
        // The fist as the blow lands.
        const float r = 0.09f * W;
        p.part(ShapeKind::Circle, shoulderX - armH - r, shoulderY - r, 2 * r, 2 * r,
               mix(c, Color::white(), 0.5f));
    }
}

void paintEnemy(Painter& p, const SkeletonPose& s, const Motion& m, Color c) {
    const float W = s.boundsWidth, H = s.boundsHeight;
    const float lunge = -0.15f * W * m.reach;
    const float cx = s.boundsX + W * 0.5f + lunge + m.flash * 0.06f * W, y0 = s.boundsY;
    const float bob = m.bob * H;
    const Color limb = shade(c, 0.65f);
    const float legW = 0.16f * W, legH = 0.22f * H;
    p.part(ShapeKind::RoundRect, cx + 0.06f * W, y0, legW, legH, limb, -m.swing,
           {cx + 0.06f * W + legW * 0.5f, y0 + legH}, legW * 0.3f);
    p.part(ShapeKind::RoundRect, cx - 0.22f * W, y0, legW, legH, limb, m.swing,
           {cx - 0.22f * W + legW * 0.5f, y0 + legH}, legW * 0.3f);
    const float r = std::min(0.45f * W, 0.38f * H) * (1.0f + 0.12f * m.reach);
    const Vec2 centre{cx, y0 + legH + r * 0.9f + bob};
    auto spikes = starPoints(r, r * 0.78f, 9);
    for (Vec2& q : spikes) q = {q.x + centre.x, centre.y - q.y};
    p.polygon(std::move(spikes), c);
    const float er = 0.22f * r;
    p.part(ShapeKind::Circle, centre.x - 0.55f * r - er, centre.y + 0.05f * r - er, 2 * er, 2 * er,
           Color(1.0f, 1.0f, 0.85f, c.a));
    p.part(ShapeKind::Circle, centre.x - 0.6f * r - er * 0.5f, centre.y + 0.05f * r - er * 0.5f, er,
           er, Color(0.05f, 0.05f, 0.05f, c.a));
    if (m.reach > 0.5f) {
        // Jaws.
        p.polygon({{centre.x - r * 1.25f, centre.y - 0.25f * r},
                   {centre.x - r * 0.7f, centre.y - 0.05f * r},
                   {centre.x - r * 0.7f, centre.y - 0.45f * r}},
                  mix(c, Color::white(), 0.6f));
    }
}

void paintPortrait(Painter& p, const SkeletonPose& s, const Motion& m, Color c) {
    const float W = s.boundsWidth, H = s.boundsHeight;
    const float cx = s.boundsX + W * 0.5f + m.flash * 0.05f * W - 0.08f * W * m.reach;
    const float y0 = s.boundsY + m.bob * H;
    p.part(ShapeKind::RoundRect, cx - 0.42f * W, y0, 0.84f * W, 0.42f * H, shade(c, 0.75f), 0, {},
           0.18f * W);
    const float r = 0.27f * std::min(W, H);
    p.part(ShapeKind::Circle, cx - r, y0 + 0.4f * H, 2 * r, 2 * r, mix(c, Color::white(), 0.15f));
    p.part(ShapeKind::Circle, cx - 0.55f * r - 0.08f * W, y0 + 0.4f * H + r, 0.12f * W, 0.12f * W,
           Color(0.1f, 0.1f, 0.1f, c.a));
}

void paintBurst(Painter& p, const SkeletonPose& s, Color c) {
    const float t = animationProgress(s);
    const float W = s.boundsWidth, H = s.boundsHeight;
    const Vec2 centre{s.boundsX + W * 0.5f, s.boundsY + H * 0.5f};
    const float full = 0.5f * std::min(W, H);
    const float r = full * (0.25f + 0.75f * t);
    const float fade = s.duration > 0.0f ? 1.0f - 0.8f * t : 1.0f;
    auto star = starPoints(r, r * 0.5f, 8);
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
    p.part(ShapeKind::Rect, s.boundsX + (s.boundsWidth - bandW) * t, s.boundsY, bandW,
           s.boundsHeight, withAlpha(mix(c, Color::white(), 0.35f), 0.6f));
    p.part(ShapeKind::Rect, s.boundsX, s.boundsY + s.boundsHeight * 0.3f, s.boundsWidth,
           s.boundsHeight * 0.02f, withAlpha(shade(c, 1.6f), 0.8f));
}

void paintBolt(Painter& p, const SkeletonPose& s, Color c) {
    std::string lower = s.animation;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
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
    const float t = boom ? animationProgress(s) : 0.0f;
    const float W = s.boundsWidth, H = s.boundsHeight * (1.0f - 0.6f * t);
    const float x = s.boundsX, y = s.boundsY;
    const Color body = withAlpha(c, c.a * (1.0f - 0.7f * t));
    const Color dark = withAlpha(shade(c, 0.45f), body.a);
    const Color light = withAlpha(mix(c, Color::white(), 0.3f), body.a);
    p.polygon({{x, y}, {x + W, y}, {x + W * 0.9f, y + H * 0.9f}, {x + W * 0.1f, y + H * 0.9f}},
              body);
    const float bw = W * 0.2f;
    for (int i = 0; i < 3; ++i)
        p.part(ShapeKind::Rect, x + W * 0.1f + i * (W * 0.8f - bw) * 0.5f, y + H * 0.9f, bw,
               H * 0.08f, light);
    p.part(ShapeKind::Rect, x + W * 0.08f, y + H * 0.86f, W * 0.84f, H * 0.04f, light);
    for (int i = 0; i < 3; ++i)
        p.part(ShapeKind::RoundRect, x + W * 0.38f, y + H * (0.28f + 0.2f * i), W * 0.24f, H * 0.1f,
               dark, 0, {}, W * 0.1f);
    p.part(ShapeKind::RoundRect, x + W * 0.3f, y, W * 0.4f, H * 0.16f, dark, 0, {}, W * 0.18f);
    if (boom && t < 1.0f) {
        SkeletonPose burst = s;
        burst.boundsX = x - W * 0.5f;
        burst.boundsWidth = W * 2.0f;
        burst.boundsY = y + H * 0.3f;
        burst.boundsHeight = W * 2.0f;
        paintBurst(p, burst, Color(1.0f, 0.55f, 0.15f));
    }
}

void paintMissing(Painter& p, const SkeletonPose& s) {
    const float W = s.boundsWidth, H = s.boundsHeight;
    const Color magenta(1.0f, 0.0f, 1.0f);
    const Color dark(0.13f, 0.0f, 0.13f);
    for (int i = 0; i < 4; ++i) {
        const float qx = s.boundsX + (i % 2) * W * 0.5f;
        const float qy = s.boundsY + (i / 2) * H * 0.5f;
        p.part(ShapeKind::Rect, qx, qy, W * 0.5f, H * 0.5f, (i == 0 || i == 3) ? magenta : dark);
    }
}

}  // namespace

float animationProgress(const SkeletonPose& pose) {
    if (!(pose.duration > 0.0f) || !std::isfinite(pose.time)) return 0.0f;
    return std::clamp(pose.time / pose.duration, 0.0f, 1.0f);
}

RectF figureReach(const SkeletonPose& pose) {
    const float w = pose.boundsWidth, h = pose.boundsHeight;
    const float cx = pose.boundsX + w * 0.5f;
    // Reaching arms, a ring of light and falling over all stay inside this.
    const float side = w * 0.5f + h;
    return {cx - side, pose.boundsY - 0.3f * h, 2.0f * side, 1.6f * h};
}

void paintSkeleton(Canvas& canvas, const SkeletonPose& pose, const Affine2& toCanvas,
                   TextRenderer* captions) {
    paintFigure(canvas, pose, toCanvas);
    if (captions) paintCaption(canvas, pose, toCanvas, *captions);
}

void paintFigure(Canvas& canvas, const SkeletonPose& pose, const Affine2& toCanvas) {
    Painter p(canvas, toCanvas);
    if (pose.missing) {
        paintMissing(p, pose);
    } else {
        const Motion m = motionOf(pose);
        Color c = mix(pose.color, Color::white(), 0.75f * m.flash);
        c.a = pose.color.a * (1.0f - 0.7f * m.fall);
        if (c.a <= 0.0f) return;
        if (m.fall > 0.0f) {
            p.setLean(80.0f * m.fall, {pose.boundsX + pose.boundsWidth * 0.5f, pose.boundsY});
        }
        const std::string& look = pose.look;
        if (look == "robot") {
            paintRobot(p, pose, m, c);
        } else if (look == "enemy") {
            paintEnemy(p, pose, m, c);
        } else if (look == "portrait" || look == "pilot") {
            paintPortrait(p, pose, m, c);
        } else if (look == "burst") {
            paintBurst(p, pose, c);
        } else if (look == "backdrop") {
            paintBackdrop(p, pose, c);
        } else if (look == "bolt") {
            paintBolt(p, pose, c);
        } else if (look == "tower") {
            paintTower(p, pose, c);
        } else {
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
    auto text = captions.render(TextRequest::plain(pose.animation, Color::white(), 13));
    const Image& img = text->image;
    if (img.empty()) return;
    const int x = static_cast<int>(std::lround(feet.x)) - img.width() / 2;
    const int y = static_cast<int>(std::lround(feet.y)) + 2;
    const auto alpha = static_cast<std::uint8_t>(std::clamp(pose.color.a, 0.0f, 1.0f) * 255.0f);
    canvas.blit(img, x + 1, y + 1, Rgba8{0, 0, 0, static_cast<std::uint8_t>(alpha * 0.7f)});
    canvas.blit(img, x, y, Rgba8{255, 255, 255, static_cast<std::uint8_t>(alpha * 0.9f)});
}

}  // namespace engine::render
