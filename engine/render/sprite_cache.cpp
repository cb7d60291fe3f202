#include "engine/render/sprite_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/render/text.h"

namespace engine::render {

namespace {

constexpr int kMaxSide = 2048;

// Names that may be used as one file name inside the atlas folder.
bool safeFileName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
    }
    return true;
}

}  // namespace

SpriteCache::SpriteCache(TextRenderer& text) : text_(text) {}

SpriteCache::~SpriteCache() = default;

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
    ++renders_;
    // The picture and the cache's record of it (with its place in the order of use).
    const std::size_t bytes = image->bytes() + sizeof(Entry) + sizeof(std::list<Key>::iterator);
    cache_.add(key, Entry{image, std::move(atlas)}, bytes);
    return image;
}

std::string SpriteCache::iconInitials(std::string_view name) {
    std::string_view s = name;
    for (std::string_view prefix : {std::string_view("icon_"), std::string_view("i_")}) {
        if (s.size() > prefix.size() && s.substr(0, prefix.size()) == prefix) {
            s.remove_prefix(prefix.size());
            break;
        }
    }
    std::string out;
    for (char c : s) {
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
    digits = std::min<std::size_t>(digits, 3);
    out.append(s.substr(s.size() - digits));
    if (out.empty() && !s.empty()) out.push_back('?');
    return out;
}

std::shared_ptr<const Image> SpriteCache::shape(const AtlasRef& atlas, const SpriteInfo& sprite,
                                                int w, int h, float cornerScale) {
    w = std::clamp(w, 1, kMaxSide);
    h = std::clamp(h, 1, kMaxSide);
    const float border =
        static_cast<float>(std::max(std::max(sprite.borderLeft, sprite.borderRight),
                                    std::max(sprite.borderTop, sprite.borderBottom)));
    float radius = std::isfinite(cornerScale) ? border * std::max(cornerScale, 0.0f) : 0.0f;
    radius = std::min(radius, static_cast<float>(kMaxSide));
    // Corners to a quarter pixel are alike.
    const int corner = static_cast<int>(std::lround(radius * 4.0f));
    radius = static_cast<float>(corner) / 4.0f;
    const Key key{&sprite, w, h, corner};
    if (auto hit = lookup(key)) return hit;
    const Rgba8 color = toRgba8(sprite.color);

    ShapeStyle style;
    style.kind = shapeFromName(sprite.shape);
    if (style.kind == ShapeKind::RoundRect || style.kind == ShapeKind::Icon) style.radius = radius;
    if (style.kind == ShapeKind::Frame || style.kind == ShapeKind::Ring) style.lineWidth = radius;
    auto image = std::make_shared<Image>(rasterizeShape(style, w, h, color));
    const bool icon = style.kind == ShapeKind::Icon;
    if ((icon || !sprite.glyph.empty()) && w >= 8 && h >= 8) {
        // The initials (or the sprite's mark) in a light or dark colour, whichever stands out
        // on the sprite's colour.
        const float lum =
            0.299f * sprite.color.r + 0.587f * sprite.color.g + 0.114f * sprite.color.b;
        const Color ink = lum > 0.6f ? Color(0.1f, 0.1f, 0.12f) : Color(1.0f, 1.0f, 1.0f);
        const std::string initials = icon ? iconInitials(sprite.name) : sprite.glyph;
        const int size =
            std::max(6, static_cast<int>(static_cast<float>(std::min(w, h)) *
                                         (initials.size() > 2 && icon ? 0.34f : 0.46f)));
        TextRequest req = TextRequest::plain(initials, ink, size);
        req.bold = true;
        auto label = text_.render(req);
        const Image& li = label->image;
        if (!li.empty()) {
            const int ox = (w - li.width()) / 2;
            const int oy = (h - li.height()) / 2;
            for (int y = 0; y < li.height(); ++y) {
                for (int x = 0; x < li.width(); ++x) {
                    const int tx = ox + x, ty = oy + y;
                    if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
                    const std::uint32_t base = image->at(tx, ty);
                    if ((base >> 24) == 0) continue;  // keep the letters inside the shape
                    image->set(tx, ty, blendOver(base, li.at(x, y)));
                }
            }
        }
    }
    image->buildRuns();
    return remember(key, atlas, std::move(image));
}

std::shared_ptr<const Image> SpriteCache::missing(int w, int h) {
    w = std::clamp(w, 1, kMaxSide);
    h = std::clamp(h, 1, kMaxSide);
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
    if (auto it = files_.find(key); it != files_.end()) return it->second;
    std::shared_ptr<const Image> image;
    if (safeFileName(atlas) && safeFileName(sprite)) {
        const std::string path = Resources::root() + "/Atlases/" + std::string(atlas) + "/" +
                                 std::string(sprite) + ".png";
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) image = loadImageFile(path);
    }
    files_.emplace(std::move(key), image);
    return image;
}

std::shared_ptr<Image> loadImageFile(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        log("image " + path + " cannot be read: " + IMG_GetError());
        return nullptr;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) {
        log("image " + path + " cannot be converted: " + SDL_GetError());
        return nullptr;
    }
    auto image = std::make_shared<Image>(std::min(argb->w, 8192), std::min(argb->h, 8192));
    SDL_LockSurface(argb);
    for (int y = 0; y < image->height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < image->width(); ++x) {
            const std::uint32_t p = row[x];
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
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(pixels), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        log(std::string("screenshot: ") + SDL_GetError());
        return false;
    }
    const std::string temp = path + ".part";
    const bool written = IMG_SavePNG(surface, temp.c_str()) == 0;
    SDL_FreeSurface(surface);
    std::error_code ec;
    if (!written) {
        log("screenshot: cannot write " + path + ": " + IMG_GetError());
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        log("screenshot: cannot write " + path + ": " + ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace engine::render
