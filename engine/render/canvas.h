#pragma once
// Software drawing surface of the renderer. Pixels are 32-bit ARGB (0xAARRGGBB); images hold
// premultiplied alpha, the canvas holds the composed frame (opaque once cleared). Everything
// is drawn inside the clip rectangle, which scroll views narrow.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.h"

namespace engine::render {

// An 8-bit colour, straight (not premultiplied) alpha.
struct Rgba8 {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;

    constexpr bool operator==(const Rgba8&) const = default;
    bool opaqueWhite() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

// Clamps each channel of a float colour to 0..1 and rounds it to 8 bits.
Rgba8 toRgba8(const Color& c);
// 0xAARRGGBB, straight alpha.
constexpr std::uint32_t packArgb(Rgba8 c) {
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) |
           std::uint32_t{c.b};
}
constexpr Rgba8 unpackArgb(std::uint32_t p) {
    return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
            static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)};
}
// The premultiplied pixel of a colour with an extra coverage (0..255).
std::uint32_t premultiplied(Rgba8 c, unsigned coverage = 255);

struct IRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    IRect intersect(const IRect& o) const;
    constexpr bool operator==(const IRect&) const = default;
};

struct RectF {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

// An upright box by its edges.
struct Extent {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
};

// Maps a point (u, v) to (a*u + c*v + tx, b*u + d*v + ty).
struct Affine2 {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The inverse map; false when the map is degenerate (zero area).
    bool inverse(Affine2& out) const;
    // This map applied after `inner`.
    Affine2 operator*(const Affine2& inner) const;
    static Affine2 translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine2 scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Counter-clockwise by `degrees` in a y-up space.
    static Affine2 rotate(float degrees);
    bool axisAligned() const { return b == 0.0f && c == 0.0f; }
    // The upright box around the four mapped corners of `box` (its edges may be not numbers).
    Extent mapBox(const RectF& box) const;
};

// A picture with premultiplied alpha.
class Image {
  public:
    Image() = default;
    Image(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    // Writing through data() forgets what uniform() and runs() knew.
    std::uint32_t* data() {
        forget();
        return pixels_.data();
    }
    const std::uint32_t* data() const { return pixels_.data(); }
    std::uint32_t at(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * width_ + x];
    }
    void set(int x, int y, std::uint32_t p) {
        forget();
        pixels_[static_cast<std::size_t>(y) * width_ + x] = p;
    }
    std::size_t bytes() const { return pixels_.size() * sizeof(std::uint32_t); }

    // Fills the whole image with one pixel and remembers that it is uniform, so drawing it is
    // a plain fill.
    void fill(std::uint32_t p);
    // Whether every pixel is the same (as set by fill; any set() forgets it).
    bool uniform() const { return uniform_; }

    // The runs of visible pixels of each row, for pictures drawn many times: transparent
    // stretches are skipped and opaque ones copied. Made by buildRuns(); any change to the
    // pixels drops them.
    struct Run {
        std::uint16_t x;
        std::uint16_t length;
        bool opaque;
    };
    void buildRuns();
    bool hasRuns() const { return !rowStart_.empty(); }
    // The longest stretch of rows [top, bottom) opaque from edge to edge (known with the runs;
    // empty without them).
    int opaqueTop() const { return opaqueTop_; }
    int opaqueBottom() const { return opaqueBottom_; }
    // The runs of row y: [first, first + count).
    const Run* rowRuns(int y, int& count) const {
        const std::uint32_t a = rowStart_[static_cast<std::size_t>(y)];
        count = static_cast<int>(rowStart_[static_cast<std::size_t>(y) + 1] - a);
        return runs_.data() + a;
    }

  private:
    void forget() {
        uniform_ = false;
        opaqueTop_ = opaqueBottom_ = 0;
        if (!rowStart_.empty()) {
            rowStart_.clear();
            runs_.clear();
        }
    }

    int width_ = 0;
    int height_ = 0;
    bool uniform_ = false;
    int opaqueTop_ = 0;
    int opaqueBottom_ = 0;
    std::vector<std::uint32_t> pixels_;
    std::vector<std::uint32_t> rowStart_;
    std::vector<Run> runs_;
};

// Coverage (0..1) of a shape at a local point; the point is the centre of a pixel in the
// shape's local space.
using CoverageFn = std::function<float(float u, float v)>;

class Canvas {
  public:
    Canvas() = default;
    Canvas(int width, int height);

    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    const std::uint32_t* pixels() const { return pixels_.data(); }
    std::uint32_t* pixels() { return pixels_.data(); }
    // The pixel at (x, y) as 0xAARRGGBB; 0 outside the canvas.
    std::uint32_t pixel(int x, int y) const;

    void clear(Rgba8 color);
    // Every pixel transparent (for drawing a picture to keep rather than a frame).
    void clearTransparent();

    // Drawing stays inside the clip (always within the canvas).
    void setClip(const IRect& clip);
    void resetClip();
    const IRect& clip() const { return clip_; }
    // Pixels that something opaque drawn afterwards covers: fills and upright blits leave them
    // alone (the other draws may still touch them). Empty by default.
    void setHidden(const IRect& hidden) { hidden_ = hidden; }
    const IRect& hidden() const { return hidden_; }

    // A rectangle of one colour (straight alpha), blended over.
    void fillRect(const IRect& rect, Rgba8 color);
    // An image at its own size with its top left at (x, y), tinted (colour x alpha).
    void blit(const Image& image, int x, int y, Rgba8 tint = {});
    // Part of an image (src, in image pixels) stretched over dst (canvas pixels), nearest
    // sampling.
    void blitScaled(const Image& image, const IRect& src, const RectF& dst, Rgba8 tint = {});
    // An image through a map from image pixels to canvas pixels (rotation, mirror, scale).
    void blitTransformed(const Image& image, const Affine2& imageToCanvas, Rgba8 tint = {});
    // A shape given by its coverage over the local box `local`, mapped by `localToCanvas`.
    void fillShape(const RectF& local, const Affine2& localToCanvas, const CoverageFn& coverage,
                   Rgba8 color);

  private:
    int width_ = 0;
    int height_ = 0;
    IRect clip_;
    IRect hidden_;
    std::vector<std::uint32_t> pixels_;
};

// Blends a premultiplied source pixel over a destination pixel.
inline std::uint32_t blendOver(std::uint32_t dst, std::uint32_t src) {
    const std::uint32_t a = src >> 24;
    if (a == 0) return dst;
    if (a == 255) return src;
    const std::uint32_t inv = 255 - a;
    std::uint32_t rb = (dst & 0x00FF00FFu) * inv + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((dst >> 8) & 0x00FF00FFu) * inv + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return (rb | ag) + src;
}

// Multiplies a premultiplied pixel by a tint (colour and alpha).
inline std::uint32_t tintPixel(std::uint32_t p, std::uint32_t kr, std::uint32_t kg,
                               std::uint32_t kb, std::uint32_t ka) {
    auto mul = [](std::uint32_t x, std::uint32_t k) {
        std::uint32_t t = x * k + 128;
        return (t + (t >> 8)) >> 8;
    };
    return (mul(p >> 24, ka) << 24) | (mul((p >> 16) & 0xFF, kr) << 16) |
           (mul((p >> 8) & 0xFF, kg) << 8) | mul(p & 0xFF, kb);
}

}  // namespace engine::render
