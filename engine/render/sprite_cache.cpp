/*
 * Draws and keeps the placeholder pictures of sprites, and reads and writes image files. A request
 * for a shape is clamped and rounded into a key first. On a miss the shape is rasterized, its
 * marks are laid over it on a temporary canvas, and the result is stored with a reference to its
 * atlas. Pictures from files take a separate path: they are kept by name, outside the budgeted
 * cache, and an absent file is remembered too. The two free functions at the end do the SDL_image
 * work and hold no state.
 */
#include "engine/render/sprite_cache.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/platform/sdl_library.h"
#include "engine/render/pictograms.h"
#include "engine/render/skeleton_painter.h"
#include "engine/render/text.h"
#include "engine/skeleton/skeleton_data.h"

namespace engine::render {

namespace {

// Upper limit for either side of a drawn picture. Sizes are clamped before the key is made, so
// requests beyond it share one entry and the picture can be smaller than asked for.
constexpr int kMaxSide = 2048;

// Names that may be used as one file name inside the atlas folder.
bool safeFileName(std::string_view name) {
    // Refusing a leading dot also rules out "." and "..", which would name a folder instead of a
    // file.
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    for (char c : name) {
        // With separators and colons refused, a name stays a single path component. A zero byte
        // would end the path early once it is passed on as a C string.
        if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
    }
    return true;
}

}  // namespace

SpriteCache::SpriteCache(TextRenderer& text) : text_(text) {}

SpriteCache::~SpriteCache() = default;

// Pictures already handed out live on with their holders. Dropping files_ also forgets which files
// were absent, so they are looked for again; renders_ keeps counting.
void SpriteCache::clear() {
    cache_.clear();
    files_.clear();
}

std::shared_ptr<const Image> SpriteCache::lookup(const Key& key) {
    const Entry* hit = cache_.find(key);
    return hit ? hit->image : nullptr;
}

std::shared_ptr<const Image> SpriteCache::remember(const Key& key, AtlasRef atlas,
                                                   std::shared_ptr<const Image> image) {
    // Counted here, so only drawn pictures count and those from files do not.
    ++renders_;
    // The picture and the cache's record of it (with its place in the order of use).
    const std::size_t bytes = image->bytes() + sizeof(Entry) + sizeof(std::list<Key>::iterator);
    // The key holds the address of a sprite entry, so the atlas reference must be stored with it.
    // Without it the entry could be freed and its address reused by another sprite, which would
    // then hit the wrong picture.
    cache_.add(key, Entry{image, std::move(atlas)}, bytes);
    return image;
}

// "icon_gem12" loses its prefix, gives the letter G and the digits 12, and so becomes "G12".
std::string SpriteCache::iconInitials(std::string_view name) {
    std::string_view s = name;
    for (std::string_view prefix : {std::string_view("icon_"), std::string_view("i_")}) {
        // The strict comparison leaves a name that is nothing but a prefix as it is: "i_" still
        // yields "I".
        if (s.size() > prefix.size() && s.substr(0, prefix.size()) == prefix) {
            s.remove_prefix(prefix.size());
            break;
        }
    }
    std::string out;
    for (char c : s) {
        // The cast matters, because isalpha and its relatives are undefined for negative char
        // values, which bytes of non-ASCII names can be.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
            break;
        }
    }
    std::size_t digits = 0;
    while (digits < s.size() &&
           std::isdigit(static_cast<unsigned char>(s[s.size() - 1 - digits]))) {
        ++digits;
    }
    // Only the last three digits are kept, so "item_12345" shows "I345".
    digits = std::min<std::size_t>(digits, 3);
    out.append(s.substr(s.size() - digits));
    // A name with neither a letter nor a closing digit, such as "__", still gets a mark; an empty
    // name gives an empty string and no text is drawn.
    if (out.empty() && !s.empty()) out.push_back('?');
    return out;
}

namespace {

float luminance(const Color& c) {
    // The Rec. 601 luma weights. They add up to 1, so white gives 1 and black 0.
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// A skeleton's figure standing in the middle of a w x h picture, filling most of it.
void paintFigureInto(Canvas& canvas, const std::string& name, int w, int h) {
    SkeletonDataRef data = SkeletonData::find(name);
    // An unknown skeleton draws nothing, and the sprite keeps its shape and other marks.
    if (!data) return;
    // The animation fields keep their defaults, so the figure is drawn with no animation playing.
    SkeletonPose pose;
    pose.look = data->shape();
    pose.style = data->style();
    pose.color = data->color();
    const SkeletonBounds& b = data->bounds();
    pose.boundsX = b.x;
    pose.boundsY = b.y;
    // Both sides are divisors in the scale below, so an empty bound is replaced by the default
    // size of a pose.
    pose.boundsWidth = b.width > 0.0f ? b.width : 100.0f;
    pose.boundsHeight = b.height > 0.0f ? b.height : 100.0f;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // Robots show from the hips up, so their heads and weapons are large enough to tell
    // apart; other figures show whole. The bottom is left to the stars of the rarity.
    const bool bust = pose.look == "robot";
    const float shown = pose.boundsHeight * (bust ? 0.8f : 1.0f);
    const float bottom = pose.boundsY + pose.boundsHeight - shown;
    // The smaller scale wins, so the figure fits both ways. For a robot 100 wide and 200 high with
    // its feet at 0, in a 100 x 100 picture: shown is 160, bottom is 40, and k = min(0.95, 74 /
    // 160) = 0.4625.
    const float k = std::min(fw * (bust ? 0.95f : 0.8f) / pose.boundsWidth, fh * 0.74f / shown);
    const float cx = pose.boundsX + pose.boundsWidth * 0.5f;
    // The negative k turns y up into y down. In the example above, y = 40 lands on row 84 and the
    // top, y = 200, on row 10.
    const Affine2 m{k, 0.0f, 0.0f, -k, fw * 0.5f - k * cx, fh * 0.84f + k * bottom};
    // A robot's legs are still part of the figure and would reach row 102 in that example; the
    // clip cuts them just below the hip line.
    canvas.setClip({0, 0, w, static_cast<int>(fh * 0.86f)});
    paintFigure(canvas, pose, m);
    // The later marks use the same canvas and need all of it, the bottom strip included.
    canvas.resetClip();
}

// The rarity: a row of n stars along the bottom of the picture, each with a dark edge.
void drawStars(Canvas& canvas, int n) {
    const float fw = static_cast<float>(canvas.width()), fh = static_cast<float>(canvas.height());
    const float side = std::min(fw, fh);

    // Stars stand 2.1 radii apart, so the second limit holds the row to 90% of the width. At 100 x
    // 100, five stars keep the radius 8.5 while six shrink to about 7.1. The divisor requires n
    // above 0, which addMarks checks.
    const float r = std::min(side * 0.085f, fw * 0.9f / (2.1f * static_cast<float>(n)));
    const float y = fh - r * 1.35f;
    for (int i = 0; i < n; ++i) {
        // Centres are spread evenly about the middle: three stars sit at -1, 0 and 1 steps.
        const float x = fw * 0.5f + (static_cast<float>(i) - (n - 1) * 0.5f) * r * 2.1f;
        // The dark star is a fifth larger and goes first, so that its rim stays visible around the
        // gold one.
        drawPictogram(canvas, "star", x - r * 1.2f, y - r * 1.2f, r * 2.4f,
                      Color(0.15f, 0.1f, 0.02f), Color(1, 1, 1), Color(1, 1, 1));
        drawPictogram(canvas, "star", x - r, y - r, r * 2.0f, Color(1.0f, 0.82f, 0.15f),
                      Color(1, 1, 1), Color(1, 1, 1));
    }
}

}  // namespace

void SpriteCache::drawMarkText(Canvas& canvas, const SpriteInfo& sprite, bool icon,
                               const Color& ink) {
    const int w = canvas.width(), h = canvas.height();
    const float side = static_cast<float>(std::min(w, h));
    // A glyph that shares the sprite with a symbol or figure moves to the corner so it does not
    // cover the picture.
    const bool badge = !sprite.glyph.empty() && (!sprite.symbol.empty() || !sprite.figure.empty());
    const std::string text =
        !sprite.glyph.empty()
            ? sprite.glyph
            : (icon && sprite.symbol.empty() && sprite.figure.empty() ? iconInitials(sprite.name)
                                                                      : std::string());
    // Initials stand in only for an icon that has no glyph, symbol or figure; in the other cases
    // without a glyph the text is empty and nothing is drawn.
    if (!text.empty()) {
        // The mark: in the middle, or beside a picture as a small dark badge in the corner.
        const int size =
            badge ? std::max(6, static_cast<int>(side * 0.3f))
                  : std::max(6, static_cast<int>(side * (text.size() > 2 && icon ? 0.34f : 0.46f)));
        TextRequest req = TextRequest::plain(text, badge ? Color(1, 1, 1) : ink, size);
        req.bold = true;
        auto label = text_.render(req);
        const int room = badge ? w / 2 : w * 9 / 10;
        // The type shrinks in proportion to the overflow: size 12 with 30 pixels of text in a room
        // of 20 becomes 8. This is done once, without measuring again, and 6 is the floor.
        if (label->image.width() > room && size > 6) {
            // A longer text than the shape holds ("NEW" on a small badge): smaller type.
            req.pixelSize = std::max(6, size * room / label->image.width());
            label = text_.render(req);
        }
        const Image& li = label->image;
        // Without a rendered label the badge's pill is left out as well.
        if (!li.empty()) {
            int ox = (w - li.width()) / 2;
            int oy = (h - li.height()) / 2;
            if (badge) {
                // Half the type size is added to the width, a quarter on each side, and the height
                // is at least the type size, so flat text still gets a full pill.
                const int bw = li.width() + size / 2, bh = std::max(li.height(), size);
                const int bx = w - bw - 1, by = h - bh - 1;
                ShapeStyle pill;
                pill.kind = ShapeKind::RoundRect;
                pill.radius = static_cast<float>(bh) * 0.5f;
                canvas.blit(rasterizeShape(pill, bw, bh, Rgba8{20, 24, 32, 235}), bx, by);
                // The label is centred in the pill, no longer in the sprite.
                ox = bx + (bw - li.width()) / 2;
                oy = by + (bh - li.height()) / 2;
            }
            for (int y = 0; y < li.height(); ++y) {
                for (int x = 0; x < li.width(); ++x) {
                    const int tx = ox + x, ty = oy + y;
                    // The offsets go negative when the label is larger than the picture, so each
                    // pixel is checked before it is addressed.
                    if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
                    std::uint32_t& px = canvas.pixels()[static_cast<std::size_t>(ty) * w + tx];
                    // The pill is already on the canvas here, so badge letters show on it even
                    // where the corner lies outside the shape.
                    if ((px >> 24) == 0) continue;  // keep the letters inside the shape
                    px = blendOver(px, li.at(x, y));
                }
            }
        }
    }
}

void SpriteCache::addMarks(Image& image, const SpriteInfo& sprite, ShapeKind kind) {
    const int w = image.width(), h = image.height();
    const bool icon = kind == ShapeKind::Icon;
    const bool hasMark = !sprite.symbol.empty() || !sprite.figure.empty() || sprite.rim ||
                         sprite.stars > 0 || !sprite.glyph.empty() || icon;
    // An icon counts as marked because it falls back to its initials. Pictures under 8 pixels on
    // either side stay plain.
    if (!hasMark || w < 8 || h < 8) return;
    Canvas canvas(w, h);
    // The figure and pictogram painters work on a Canvas, so the pixels are copied there and back
    // again at the end.
    std::copy(image.data(), image.data() + static_cast<std::size_t>(w) * h, canvas.pixels());
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float side = std::min(fw, fh);
    // Ink that stands out on the sprite's colour; the accent for flames and sparks.
    const bool light = luminance(sprite.color) > 0.6f;
    const Color ink = light ? Color(0.12f, 0.12f, 0.16f) : Color(1.0f, 1.0f, 1.0f);
    // The warm yellow accent would be lost on a yellow or white sprite, so those get red: (1, 0.9,
    // 0.2) passes both tests.
    const Color accent = sprite.color.r > 0.75f && sprite.color.g > 0.55f
                             ? Color(0.85f, 0.15f, 0.1f)
                             : Color(1.0f, 0.8f, 0.2f);
    Color base = sprite.color;
    // Cut-outs are painted in this colour, so it must be opaque even when the sprite is
    // translucent.
    base.a = 1.0f;

    // The order decides what covers what: the figure lies lowest, then symbol, rim, stars and
    // text.
    if (!sprite.figure.empty()) paintFigureInto(canvas, sprite.figure, w, h);
    if (!sprite.symbol.empty()) {
        // Round and pointed shapes leave less room inside than squares.
        const bool round = kind == ShapeKind::Circle || kind == ShapeKind::Diamond ||
                           kind == ShapeKind::Ring || kind == ShapeKind::Star;
        // On a 100 pixel square the symbol is 84 wide with margins of 8; in a circle it is 72 with
        // margins of 14.
        const float s = side * (round ? 0.72f : 0.84f);
        drawPictogram(canvas, sprite.symbol, (fw - s) * 0.5f, (fh - s) * 0.5f, s, ink, base,
                      accent);
    }
    if (sprite.rim) {
        ShapeStyle frame;
        frame.kind = ShapeKind::Frame;
        frame.lineWidth = std::max(2.0f, side * 0.07f);
        frame.radius = std::max(2.0f, side * 0.12f);
        const Image rim = rasterizeShape(frame, w, h, toRgba8(*sprite.rim));
        canvas.blit(rim, 0, 0);
    }
    if (sprite.stars > 0) drawStars(canvas, sprite.stars);
    drawMarkText(canvas, sprite, icon, ink);
    std::copy(canvas.pixels(), canvas.pixels() + static_cast<std::size_t>(w) * h, image.data());
}

std::shared_ptr<const Image> SpriteCache::shape(const AtlasRef& atlas, const SpriteInfo& sprite,
                                                int w, int h, float cornerScale) {
    w = std::clamp(w, 1, kMaxSide);
    h = std::clamp(h, 1, kMaxSide);
    const float border =
        static_cast<float>(std::max(std::max(sprite.borderLeft, sprite.borderRight),
                                    std::max(sprite.borderTop, sprite.borderBottom)));
    // A scale that is infinite or not a number counts as no radius, since it could not be rounded
    // to an integer below.
    float radius = std::isfinite(cornerScale) ? border * std::max(cornerScale, 0.0f) : 0.0f;
    radius = std::min(radius, static_cast<float>(kMaxSide));
    // Corners to a quarter pixel are alike.
    const int corner = static_cast<int>(std::lround(radius * 4.0f));
    // The drawing uses the rounded radius as well, so a picture depends on its key alone and not
    // on which request came first. Border 10 at scale 1.33 gives 13.3, corner 53 and radius 13.25.
    radius = static_cast<float>(corner) / 4.0f;
    const Key key{&sprite, w, h, corner};
    if (auto hit = lookup(key)) return hit;
    const Rgba8 color = toRgba8(sprite.color);

    ShapeStyle style;
    style.kind = shapeFromName(sprite.shape);
    // A radius or line width of 0 lets the shape choose a size from its box.
    if (style.kind == ShapeKind::RoundRect || style.kind == ShapeKind::Icon) style.radius = radius;
    if (style.kind == ShapeKind::Frame || style.kind == ShapeKind::Ring) style.lineWidth = radius;
    auto image = std::make_shared<Image>(rasterizeShape(style, w, h, color));
    addMarks(*image, sprite, style.kind);
    // Comes after the last pixel is written; from here on the picture is shared as const.
    image->buildRuns();
    return remember(key, atlas, std::move(image));
}

std::shared_ptr<const Image> SpriteCache::missing(int w, int h) {
    w = std::clamp(w, 1, kMaxSide);
    h = std::clamp(h, 1, kMaxSide);
    // The null sprite keeps these entries apart from those of shape, whose keys hold the address
    // of a real entry.
    const Key key{nullptr, w, h, 0};
    if (auto hit = lookup(key)) return hit;
    ShapeStyle style;
    style.kind = ShapeKind::Missing;
    auto image = std::make_shared<Image>(rasterizeShape(style, w, h, {}));
    image->buildRuns();
    return remember(key, nullptr, std::move(image));
}

std::shared_ptr<const Image> SpriteCache::imageFile(std::string_view atlas,
                                                    std::string_view sprite) {
    std::string key;
    key.append(atlas).append("/").append(sprite);
    // A null found here is an answer too: the file was absent or unreadable, and the disk is not
    // asked again until clear.
    if (auto it = files_.find(key); it != files_.end()) return it->second;
    std::shared_ptr<const Image> image;
    if (safeFileName(atlas) && safeFileName(sprite)) {
        const std::string path = Resources::root() + "/Atlases/" + std::string(atlas) + "/" +
                                 std::string(sprite) + ".png";
        std::error_code ec;
        // Checking first keeps sprites without a file, the ordinary case, from each logging a
        // failed load. The error_code form returns false instead of throwing.
        if (std::filesystem::is_regular_file(path, ec)) image = loadImageFile(path);
    }
    files_.emplace(std::move(key), image);
    return image;
}

std::shared_ptr<Image> loadImageFile(const std::string& path) {
    // The SDL_image calls below are made only after this has succeeded.
    if (std::string why; !sdl::load(sdl::Library::Image, &why)) {
        log("image " + path + " cannot be read: " + why);
        return nullptr;
    }
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        log("image " + path + " cannot be read: " + IMG_GetError());
        return nullptr;
    }
    // One fixed layout lets the loop read every pixel as 0xAARRGGBB, whatever the file held. The
    // result is a separate surface, so the loaded one can go at once.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) {
        log("image " + path + " cannot be converted: " + SDL_GetError());
        return nullptr;
    }
    // A larger picture is cropped at the right and bottom, not scaled.
    auto image = std::make_shared<Image>(std::min(argb->w, 8192), std::min(argb->h, 8192));
    SDL_LockSurface(argb);
    for (int y = 0; y < image->height(); ++y) {
        // Rows are stepped by pitch, in bytes, because a surface may pad its rows beyond four
        // bytes a pixel.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < image->width(); ++x) {
            const std::uint32_t p = row[x];
            // The colour is unpacked as opaque and the true alpha passed separately, so alpha
            // scales it just once: 0x80FF0000 becomes red at about half strength.
            image->set(x, y, premultiplied(unpackArgb(p | 0xFF000000u), p >> 24));
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    image->buildRuns();
    return image;
}

bool savePng(const std::uint32_t* pixels, int width, int height, const std::string& path) {
    if (!pixels || width <= 0 || height <= 0 || path.empty()) {
        log("screenshot: nothing to write to \"" + path + "\"");
        return false;
    }
    if (std::string why; !sdl::load(sdl::Library::Image, &why)) {
        log("screenshot: " + why);
        return false;
    }
    // The surface borrows the caller's pixels without copying them, so they must stay valid until
    // it is freed; saving only reads them, which is why the const can be cast away.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(pixels), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        log(std::string("screenshot: ") + SDL_GetError());
        return false;
    }
    // Placed beside the target so that the rename stays within one file system.
    const std::string temp = path + ".part";
    const bool written = IMG_SavePNG(surface, temp.c_str()) == 0;
    SDL_FreeSurface(surface);
    std::error_code ec;
    if (!written) {
        log("screenshot: cannot write " + path + ": " + IMG_GetError());
        std::filesystem::remove(temp, ec);
        return false;
    }
    // Replaces an existing file in one step; a failure before this point leaves the old picture
    // untouched.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // Logged before the removal, which overwrites ec with its own result.
        log("screenshot: cannot write " + path + ": " + ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace engine::render
