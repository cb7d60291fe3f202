/*
 * Draws in software onto a frame of 32-bit premultiplied ARGB pixels. Each draw first cuts its
 * area down to clip_, then hands rows to the kernels or visits single pixels. Rectangles and
 * upright blits go through eachVisibleSpan, which leaves out the part covered by hidden_, and end
 * in fillRow or blendRow. Transformed images and shapes walk the canvas pixels and map each centre
 * back through the inverse matrix. Image::buildRuns prepares an index of visible stretches that
 * lets drawImageRow skip transparent pixels and copy opaque ones.
 */
#include "engine/render/canvas.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Only the functions marked with a target attribute use AVX2, so the rest of the file still runs
// on processors without it.
#define RB_CANVAS_AVX2 1
#endif

namespace engine::render {

namespace {

std::uint8_t unit8(float v) {
    // Written as a negation so that NaN also gives 0. In range, the result is rounded: 0.5 becomes
    // 127.5 and then 128.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

// Divides by 255 with rounding and without a division, for products of two bytes. For 100 * 128 =
// 12800, x becomes 12928, adding 12928 >> 8 = 50 gives 12978, and the last shift gives 50, as
// 12800 / 255 = 50.2 does.
std::uint32_t div255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// The per-channel factors of a tint applied to premultiplied pixels.
struct TintFactors {
    std::uint32_t r, g, b, a;
    bool identity;

    // The colour factors are multiplied by the tint's alpha because fading a premultiplied pixel
    // must scale its colours along with its alpha. A red tint of 255 with alpha 128 gives r = 128
    // and a = 128.
    explicit TintFactors(Rgba8 t)
        : r(div255(std::uint32_t{t.r} * t.a)),
          g(div255(std::uint32_t{t.g} * t.a)),
          b(div255(std::uint32_t{t.b} * t.a)),
          a(t.a),
          identity(t.opaqueWhite()) {}

    std::uint32_t apply(std::uint32_t p) const { return identity ? p : tintPixel(p, r, g, b, a); }
};

// ---- row kernels: a run of premultiplied source pixels over a run of the frame ----------

#if defined(__SSE2__)
inline __m128i div255x16(__m128i t) {
    // The same steps as div255 on eight 16-bit lanes. They cannot overflow: the largest product,
    // 65025, becomes 65153, and adding its high byte 254 gives 65407.
    t = _mm_add_epi16(t, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Four pixels of source over four of destination.
inline __m128i blend4(__m128i d, __m128i s) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
    // Spreads each pixel's alpha, the highest of its four lanes, over all four, so that every
    // channel is multiplied by the same 255 - alpha.
    __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF);
    __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF);
    dlo = div255x16(_mm_mullo_epi16(dlo, _mm_sub_epi16(full, alo)));
    dhi = div255x16(_mm_mullo_epi16(dhi, _mm_sub_epi16(full, ahi)));
    // Source colours are premultiplied already, so they are added unscaled. A source channel of
    // 128 with alpha 128 over 200 gives 200 * 127 / 255 = 100, plus 128 = 228. Packing narrows
    // back to bytes and saturates at 255.
    return _mm_packus_epi16(_mm_add_epi16(dlo, slo), _mm_add_epi16(dhi, shi));
}

// Four source pixels times a tint (16-bit factors b, g, r, a per pixel).
inline __m128i tint4(__m128i s, __m128i k) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = div255x16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), k));
    __m128i hi = div255x16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), k));
    return _mm_packus_epi16(lo, hi);
}

inline void store4(std::uint32_t* dst, __m128i s) {
    // Shifting leaves only the alpha in each pixel, so all 16 bytes compare equal to zero exactly
    // when all four alphas are 0. A premultiplied pixel with alpha 0 has no colour either, so the
    // destination would not change.
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_srli_epi32(s, 24), _mm_setzero_si128()));
    if (mask == 0xFFFF) return;  // four transparent pixels
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    const __m128i alpha = _mm_and_si128(s, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    // With alpha 255 nothing of the destination remains, so the four pixels can be stored without
    // blending. One translucent pixel among them sends the whole group through blend4.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(static_cast<int>(0xFF000000u)))) ==
        0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), s);  // four opaque pixels
        return;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), blend4(d, s));
}
#endif

// Blends whole groups of four first and leaves the remaining zero to three pixels to the scalar
// loop, which continues at the same i. A run of 10 is two groups and two single pixels. Without
// SSE2 the scalar loop does the whole run.
void blendRow(std::uint32_t* dst, const std::uint32_t* src, int n, const TintFactors& t) {
    int i = 0;
#if defined(__SSE2__)
    if (t.identity) {
        for (; i + 4 <= n; i += 4) {
            store4(dst + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
        }
    } else {
        // _mm_set_epi16 takes the highest lane first, so a, r, g, b here lies in memory as b, g,
        // r, a, the byte order of the pixels once tint4 has widened them.
        const __m128i k =
            _mm_set_epi16(static_cast<short>(t.a), static_cast<short>(t.r), static_cast<short>(t.g),
                          static_cast<short>(t.b), static_cast<short>(t.a), static_cast<short>(t.r),
                          static_cast<short>(t.g), static_cast<short>(t.b));
        for (; i + 4 <= n; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            store4(dst + i, tint4(s, k));
        }
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t p = src[i];
        if (p != 0) dst[i] = blendOver(dst[i], t.apply(p));
    }
}

#if defined(RB_CANVAS_AVX2)
// The processors that have them blend eight pixels at a time (the same sums as four at a time
// and one at a time, so a frame is the same on every processor).
bool hasAvx2() {
    // The processor is asked on the first call only; later calls read the stored answer.
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

// The attribute allows AVX2 instructions in this function alone. Code using it must be reached
// only after hasAvx2() has answered true.
__attribute__((target("avx2"))) inline __m256i div255x16(__m256i t) {
    t = _mm256_add_epi16(t, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// One premultiplied colour over dst[0, n - n % 8); answers how many pixels it did.
__attribute__((target("avx2"))) int fillRowAvx2(std::uint32_t* dst, int n, std::uint32_t src) {
    const __m256i zero = _mm256_setzero_si256();
    // One widened colour serves both halves below, since all the source pixels are the same.
    const __m256i s = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(src)), zero);
    const __m256i inv = _mm256_set1_epi16(static_cast<short>(255 - (src >> 24)));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        auto* p = reinterpret_cast<__m256i*>(dst + i);
        const __m256i d = _mm256_loadu_si256(p);
        // Unpacking and packing both work within each 128-bit half of the register, so the pixels
        // come back in their original order without a permute.
        const __m256i lo = div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inv));
        const __m256i hi = div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inv));
        _mm256_storeu_si256(p,
                            _mm256_packus_epi16(_mm256_add_epi16(lo, s), _mm256_add_epi16(hi, s)));
    }
    return i;
}
#endif

// Alpha 0 changes nothing and alpha 255 overwrites; anything between is blended in shrinking steps
// that share i, so no pixel is blended twice. With AVX2, a run of 15 is done as 8, then 4, then 3
// pixels.
void fillRow(std::uint32_t* dst, int n, std::uint32_t src) {
    const std::uint32_t a = src >> 24;
    if (a == 0) return;
    if (a == 255) {
        std::fill(dst, dst + n, src);
        return;
    }
    int i = 0;
#if defined(RB_CANVAS_AVX2)
    if (n >= 8 && hasAvx2()) i = fillRowAvx2(dst, n, src);
#endif
#if defined(__SSE2__)
    const __m128i s = _mm_set1_epi32(static_cast<int>(src));
    for (; i + 4 <= n; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), blend4(d, s));
    }
#endif
    for (; i < n; ++i) dst[i] = blendOver(dst[i], src);
}

// Row y of an image, its pixels [sx0, sx1), onto dst (dst[0] takes pixel sx0).
void drawImageRow(std::uint32_t* dst, const Image& image, int y, int sx0, int sx1,
                  const TintFactors& t) {
    // The caller must have cut y, sx0 and sx1 to the image already; nothing here checks them.
    const std::uint32_t* src = image.data() + static_cast<std::size_t>(y) * image.width();
    if (!image.hasRuns()) {
        blendRow(dst, src + sx0, sx1 - sx0, t);
        return;
    }
    int count = 0;
    const Image::Run* run = image.rowRuns(y, count);
    for (int i = 0; i < count; ++i, ++run) {
        // Cuts the run to the wanted columns. A run at x = 10 of length 20, asked for [15, 25),
        // gives a = 15 and b = 25 and lands on dst[0] to dst[9]. Runs wholly outside end up with b
        // <= a.
        const int a = std::max<int>(run->x, sx0);
        const int b = std::min<int>(run->x + run->length, sx1);
        if (b <= a) continue;
        // Copying is right only without a tint, as a tint can make opaque pixels translucent or
        // change their colour.
        if (run->opaque && t.identity) {
            std::copy(src + a, src + b, dst + (a - sx0));
        } else {
            blendRow(dst + (a - sx0), src + a, b - a, t);
        }
    }
}

// Calls f(a, b) for the stretches of [x0, x1) on row y outside `hidden`.
template <class F>
void eachVisibleSpan(const IRect& hidden, int y, int x0, int x1, F&& f) {
    if (hidden.empty() || y < hidden.y || y >= hidden.bottom() || x1 <= hidden.x ||
        x0 >= hidden.right()) {
        f(x0, x1);
        return;
    }
    // A span of [5, 30) over a hidden [10, 20) yields [5, 10) and [20, 30). A span wholly inside
    // the hidden part yields no call at all.
    if (x0 < hidden.x) f(x0, hidden.x);
    if (x1 > hidden.right()) f(hidden.right(), x1);
}

}  // namespace

Rgba8 toRgba8(const Color& c) {
    return {unit8(c.r), unit8(c.g), unit8(c.b), unit8(c.a)};
}

std::uint32_t premultiplied(Rgba8 c, unsigned coverage) {
    // Coverage scales the alpha first, and the colours are then multiplied by that reduced alpha,
    // which keeps the result premultiplied. Opaque red at coverage 128 gives 0x80800000. Coverage
    // above 255 counts as 255.
    const std::uint32_t a = div255(std::uint32_t{c.a} * std::min(coverage, 255u));
    return (a << 24) | (div255(std::uint32_t{c.r} * a) << 16) |
           (div255(std::uint32_t{c.g} * a) << 8) | div255(std::uint32_t{c.b} * a);
}

IRect IRect::intersect(const IRect& o) const {
    const int x0 = std::max(x, o.x);
    const int y0 = std::max(y, o.y);
    const int x1 = std::min(right(), o.right());
    const int y1 = std::min(bottom(), o.bottom());
    // Separate rectangles would give a negative size, and touching ones a zero size; both come
    // back with width and height 0.
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Affine2::inverse(Affine2& out) const {
    const float det = a * d - b * c;
    // The negated comparison also refuses NaN. On false, out is left as it was, so callers must
    // not use it.
    if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return false;
    const float id = 1.0f / det;
    out.a = d * id;
    out.b = -b * id;
    out.c = -c * id;
    out.d = a * id;
    // The inverse translation is the old one negated and passed through the new linear part, so
    // out.a to out.d must be set first. With a scale of 2 and tx = 10, out.a is 0.5 and out.tx is
    // -5, which takes 10 back to 0.
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

// The product applies m first and this matrix second: a move by 10 times a scale of 2 takes x = 3
// to 6 and then 16. Swapping the operands would give 26.
Affine2 Affine2::operator*(const Affine2& m) const {
    Affine2 r;
    r.a = a * m.a + c * m.b;
    r.b = b * m.a + d * m.b;
    r.c = a * m.c + c * m.d;
    r.d = b * m.c + d * m.d;
    r.tx = a * m.tx + c * m.ty + tx;
    r.ty = b * m.tx + d * m.ty + ty;
    return r;
}

Affine2 Affine2::rotate(float degrees) {
    const float rad = degrees * 3.14159265358979f / 180.0f;
    const float cs = std::cos(rad);
    const float sn = std::sin(rad);
    return {cs, sn, -sn, cs, 0.0f, 0.0f};
}

Extent Affine2::mapBox(const RectF& box) const {
    const Vec2 corners[4] = {apply({box.x, box.y}), apply({box.x + box.w, box.y}),
                             apply({box.x, box.y + box.h}), apply({box.x + box.w, box.y + box.h})};
    // All four corners are needed because under a rotation or skew any of them can be the
    // outermost. Starting from the first corner avoids an artificial starting extent.
    Extent e{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Vec2& p : corners) {
        e.x0 = std::min(e.x0, p.x);
        e.x1 = std::max(e.x1, p.x);
        e.y0 = std::min(e.y0, p.y);
        e.y1 = std::max(e.y1, p.y);
    }
    return e;
}

// Negative sizes become 0. The pixels start at 0, fully transparent.
Image::Image(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, 0u) {}

// Splits each row into stretches of opaque and of translucent pixels, leaving out the transparent
// ones, and finds the tallest band of fully opaque rows. The index describes the pixels as they
// are now, so it has to be built again after they change.
void Image::buildRuns() {
    rowStart_.clear();
    runs_.clear();
    opaqueTop_ = opaqueBottom_ = 0;
    // A run stores its start and length in 16 bits, so a wider image gets no index.
    if (empty() || width_ > 65535) return;
    rowStart_.reserve(static_cast<std::size_t>(height_) + 1);
    int streak = 0;
    for (int y = 0; y < height_; ++y) {
        const std::size_t first = runs_.size();
        rowStart_.push_back(static_cast<std::uint32_t>(first));
        const std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
        int x = 0;
        while (x < width_) {
            const std::uint32_t a = row[x] >> 24;
            if (a == 0) {
                ++x;
                continue;
            }
            const bool opaque = a == 255;
            const int start = x;
            while (x < width_ && (row[x] >> 24) != 0 && ((row[x] >> 24) == 255) == opaque) ++x;
            // Alphas of 0, 255, 255, 128 give an opaque run at 1 of length 2 and a translucent run
            // at 3 of length 1.
            runs_.push_back(
                {static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(x - start), opaque});
        }
        // A row counts as full only when a single opaque run covers its whole width.
        const bool full = runs_.size() == first + 1 && runs_[first].opaque && runs_[first].x == 0 &&
                          runs_[first].length == width_;
        streak = full ? streak + 1 : 0;
        // The strict comparison keeps the upper of two equally tall bands. When rows 2 to 4 are
        // full, the streak is 3 at y = 4, so the band becomes [2, 5).
        if (streak > opaqueBottom_ - opaqueTop_) {
            opaqueTop_ = y + 1 - streak;
            opaqueBottom_ = y + 1;
        }
    }
    // One entry past the last row, so that the runs of row y end where those of row y + 1 start,
    // even for the last row.
    rowStart_.push_back(static_cast<std::uint32_t>(runs_.size()));
}

void Image::fill(std::uint32_t p) {
    forget();
    std::fill(pixels_.begin(), pixels_.end(), p);
    // The drawing code reads pixel 0 of a uniform image as its single colour, so an image without
    // pixels must not be marked.
    uniform_ = !pixels_.empty();
}

Canvas::Canvas(int width, int height) {
    resize(width, height);
}

// Drops the old picture and starts with opaque black. The clip is reset too, since the old one
// could reach beyond the new pixels.
void Canvas::resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.assign(static_cast<std::size_t>(width_) * height_, 0xFF000000u);
    resetClip();
}

std::uint32_t Canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Canvas::clear(Rgba8 color) {
    // Alpha is forced to 255, so the colour needs no premultiplying. The whole frame is filled,
    // whatever the clip.
    Rgba8 opaque = color;
    opaque.a = 255;
    std::fill(pixels_.begin(), pixels_.end(), packArgb(opaque));
}

void Canvas::clearTransparent() {
    std::fill(pixels_.begin(), pixels_.end(), 0u);
}

void Canvas::setClip(const IRect& clip) {
    // The draw calls index rows without further bounds checks, so the clip must stay inside the
    // canvas.
    clip_ = clip.intersect({0, 0, width_, height_});
}

void Canvas::resetClip() {
    clip_ = {0, 0, width_, height_};
}

void Canvas::fillRect(const IRect& rect, Rgba8 color) {
    const IRect r = rect.intersect(clip_);
    if (r.empty() || color.a == 0) return;
    const std::uint32_t src = premultiplied(color);
    for (int y = r.y; y < r.bottom(); ++y) {
        std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
        eachVisibleSpan(hidden_, y, r.x, r.right(),
                        [&](int a, int b) { fillRow(row + a, b - a, src); });
    }
}

void Canvas::blit(const Image& image, int x, int y, Rgba8 tint) {
    if (image.empty() || tint.a == 0) return;
    const IRect r = IRect{x, y, image.width(), image.height()}.intersect(clip_);
    if (r.empty()) return;
    const TintFactors t(tint);
    // With a single colour throughout, the tint is applied once and the blit becomes a plain fill.
    if (image.uniform()) {
        const std::uint32_t p = t.apply(image.data()[0]);
        for (int py = r.y; py < r.bottom(); ++py) {
            std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(py) * width_;
            eachVisibleSpan(hidden_, py, r.x, r.right(),
                            [&](int a, int b) { fillRow(row + a, b - a, p); });
        }
        return;
    }
    for (int py = r.y; py < r.bottom(); ++py) {
        std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(py) * width_;
        eachVisibleSpan(hidden_, py, r.x, r.right(), [&](int a, int b) {
            // Subtracting the image's position turns canvas columns into image columns. With x =
            // -5 and a clip starting at 0, a = 0 reads column 5.
            drawImageRow(row + a, image, py - y, a - x, b - x, t);
        });
    }
}

void Canvas::blitScaled(const Image& image, const IRect& srcRect, const RectF& dst, Rgba8 tint) {
    const IRect src = srcRect.intersect({0, 0, image.width(), image.height()});
    if (src.empty() || tint.a == 0 || !(dst.w > 0.0f) || !(dst.h > 0.0f)) return;
    // Far outside any canvas (or not numbers at all): nothing to draw.
    constexpr float kFar = 1e7f;
    // NaN fails each of these comparisons, and the limit keeps the conversions to int below in
    // range.
    if (!(std::fabs(dst.x) < kFar) || !(std::fabs(dst.y) < kFar) || !(dst.w < kFar) ||
        !(dst.h < kFar)) {
        return;
    }
    // Pixel centres inside dst are drawn.
    const int x0 = static_cast<int>(std::ceil(dst.x - 0.5f));
    // Finds the first pixel whose centre is not before the edge: 10.4 gives ceil(9.9) = 10, and
    // 10.6 gives ceil(10.1) = 11. The far edges use the same rule, so rectangles sharing an edge
    // neither overlap nor leave a gap.
    const int y0 = static_cast<int>(std::ceil(dst.y - 0.5f));
    const int x1 = static_cast<int>(std::ceil(dst.x + dst.w - 0.5f));
    const int y1 = static_cast<int>(std::ceil(dst.y + dst.h - 0.5f));
    const IRect r = IRect{x0, y0, x1 - x0, y1 - y0}.intersect(clip_);
    if (r.empty()) return;
    if (image.uniform()) {
        const std::uint32_t p = TintFactors(tint).apply(image.data()[0]);
        for (int py = r.y; py < r.bottom(); ++py) {
            std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(py) * width_;
            eachVisibleSpan(hidden_, py, r.x, r.right(),
                            [&](int a, int b) { fillRow(row + a, b - a, p); });
        }
        return;
    }
    // Compared with the size before clipping, because r may be only a part of the target. The copy
    // counts from x0 and y0 for the same reason.
    if (src.w == x1 - x0 && src.h == y1 - y0) {
        // Same size: a straight copy of the part.
        const TintFactors t(tint);
        for (int py = r.y; py < r.bottom(); ++py) {
            std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(py) * width_;
            eachVisibleSpan(hidden_, py, r.x, r.right(), [&](int a, int b) {
                drawImageRow(row + a, image, src.y + py - y0, src.x + a - x0, src.x + b - x0, t);
            });
        }
        return;
    }
    const TintFactors t(tint);
    const float sx = static_cast<float>(src.w) / dst.w;
    const float sy = static_cast<float>(src.h) / dst.h;
    // The source column depends only on px, so it is worked out once and reused for every row.
    std::vector<int> columns(static_cast<std::size_t>(r.w));
    for (int px = r.x; px < r.right(); ++px) {
        // Takes the nearest source pixel under the canvas pixel's centre. With 4 source columns
        // over a width of 8 from 0, sx is 0.5 and px = 5 gives 5.5 * 0.5 = 2.75, so column 2. The
        // clamp catches rounding at the edges.
        int u = static_cast<int>((static_cast<float>(px) + 0.5f - dst.x) * sx);
        columns[static_cast<std::size_t>(px - r.x)] = src.x + std::clamp(u, 0, src.w - 1);
    }
    // Holds one stretched row in consecutive order, as blendRow needs its source pixels side by
    // side.
    std::vector<std::uint32_t> gathered(static_cast<std::size_t>(r.w));
    for (int py = r.y; py < r.bottom(); ++py) {
        int v = static_cast<int>((static_cast<float>(py) + 0.5f - dst.y) * sy);
        v = src.y + std::clamp(v, 0, src.h - 1);
        std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(py) * width_;
        const std::uint32_t* s = image.data() + static_cast<std::size_t>(v) * image.width();
        for (int i = 0; i < r.w; ++i)
            gathered[static_cast<std::size_t>(i)] = s[columns[static_cast<std::size_t>(i)]];
        eachVisibleSpan(hidden_, py, r.x, r.right(), [&](int a, int b) {
            blendRow(row + a, gathered.data() + (a - r.x), b - a, t);
        });
    }
}

namespace {

// The canvas pixels that a mapped box can touch.
IRect mappedBounds(const RectF& box, const Affine2& m, const IRect& clip) {
    const Extent e = m.mapBox(box);
    float minX = e.x0, maxX = e.x1, minY = e.y0, maxY = e.y1;
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) ||
        !std::isfinite(maxY)) {
        return {};
    }
    const float lo = -1e6f, hi = 1e6f;
    // Clamping before the conversion keeps huge coordinates within int and the width and height
    // below from overflowing.
    minX = std::clamp(minX, lo, hi);
    maxX = std::clamp(maxX, lo, hi);
    minY = std::clamp(minY, lo, hi);
    maxY = std::clamp(maxY, lo, hi);
    // Rounding outwards keeps pixels that are only partly touched: 2.3 to 5.1 becomes [2, 6).
    const int x0 = static_cast<int>(std::floor(minX));
    const int y0 = static_cast<int>(std::floor(minY));
    const int x1 = static_cast<int>(std::ceil(maxX));
    const int y1 = static_cast<int>(std::ceil(maxY));
    return IRect{x0, y0, x1 - x0, y1 - y0}.intersect(clip);
}

// Calls visit(pixel, u, v) for each canvas pixel of `r`, (u, v) being the pixel's centre
// mapped by `inv`.
template <class Visit>
void forEachMapped(std::uint32_t* pixels, int width, const IRect& r, const Affine2& inv,
                   Visit&& visit) {
    // r must lie inside the frame, as rows are indexed unchecked.
    for (int py = r.y; py < r.bottom(); ++py) {
        std::uint32_t* row = pixels + static_cast<std::size_t>(py) * width;
        const float cy = static_cast<float>(py) + 0.5f;
        for (int px = r.x; px < r.right(); ++px) {
            const float cx = static_cast<float>(px) + 0.5f;
            // Each position is computed afresh instead of by adding a step, so rounding errors do
            // not build up along a row.
            const float u = inv.a * cx + inv.c * cy + inv.tx;
            const float v = inv.b * cx + inv.d * cy + inv.ty;
            visit(row[px], u, v);
        }
    }
}

}  // namespace

void Canvas::blitTransformed(const Image& image, const Affine2& m, Rgba8 tint) {
    if (image.empty() || tint.a == 0) return;
    Affine2 inv;
    // A matrix that flattens the image has no inverse, and nothing is drawn.
    if (!m.inverse(inv)) return;
    const IRect r = mappedBounds(
        {0.0f, 0.0f, static_cast<float>(image.width()), static_cast<float>(image.height())}, m,
        clip_);
    if (r.empty()) return;
    const TintFactors t(tint);
    const float w = static_cast<float>(image.width());
    const float h = static_cast<float>(image.height());
    forEachMapped(pixels_.data(), width_, r, inv, [&](std::uint32_t& px, float u, float v) {
        // The bounding box of a turned image also holds pixels outside it. The test rejects those,
        // and NaN, before the conversion to image indices.
        if (!(u >= 0.0f && v >= 0.0f && u < w && v < h)) return;
        const std::uint32_t p = image.at(static_cast<int>(u), static_cast<int>(v));
        if (p != 0) px = blendOver(px, t.apply(p));
    });
}

void Canvas::fillShape(const RectF& local, const Affine2& m, const CoverageFn& coverage,
                       Rgba8 color) {
    if (color.a == 0 || !coverage) return;
    Affine2 inv;
    if (!m.inverse(inv)) return;
    const IRect r = mappedBounds(local, m, clip_);
    if (r.empty()) return;
    // Coverage is measured in local units; scale it to canvas pixels for the edge blur.
    forEachMapped(pixels_.data(), width_, r, inv, [&](std::uint32_t& px, float u, float v) {
        // Nothing outside the local box is drawn, so it must have room for the shape's soft edge.
        if (u < local.x || v < local.y || u > local.x + local.w || v > local.y + local.h) return;
        const float cov = coverage(u, v);
        if (!(cov > 0.0f)) return;
        // Rounds coverage to 0 to 255, so 0.5 gives 128. It then weakens the colour's alpha in
        // premultiplied(), which is what softens the edge.
        const unsigned c = cov >= 1.0f ? 255u : static_cast<unsigned>(cov * 255.0f + 0.5f);
        px = blendOver(px, premultiplied(color, c));
    });
}

}  // namespace engine::render
