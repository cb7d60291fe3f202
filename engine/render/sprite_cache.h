#pragma once
// Pictures of atlas sprites. A sprite whose image file exists
// (resources/Atlases/<atlas>/<sprite>.png) shows that file; any other sprite shows its
// placeholder shape in its colour, drawn once for each size it is shown at and kept while in
// use. A sprite that cannot be found shows a magenta check.

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/canvas.h"
#include "engine/render/lru_cache.h"
#include "engine/render/shapes.h"
#include "engine/ui/atlas.h"

namespace engine::render {

class TextRenderer;

class SpriteCache {
  public:
    explicit SpriteCache(TextRenderer& text);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The placeholder picture of `sprite` at w x h pixels; `cornerScale` scales the sprite's
    // border (its corner radius) from sprite pixels to output pixels.
    std::shared_ptr<const Image> shape(const AtlasRef& atlas, const SpriteInfo& sprite, int w,
                                       int h, float cornerScale);
    // The check that marks a missing sprite or skeleton.
    std::shared_ptr<const Image> missing(int w, int h);
    // The image file of a sprite, or null when there is none (looked up once per name).
    std::shared_ptr<const Image> imageFile(std::string_view atlas, std::string_view sprite);

    // The characters an icon shows: the name's first letter (after an "i_" or "icon_"
    // prefix), upper case, followed by the digits the name ends with.
    static std::string iconInitials(std::string_view spriteName);

    void setBudget(std::size_t maxBytes) { cache_.setBudget(maxBytes); }
    std::size_t cachedBytes() const { return cache_.bytes(); }
    std::size_t cachedEntries() const { return cache_.size(); }
    // Pictures drawn (cache misses) since construction.
    std::size_t renders() const { return renders_; }
    void clear();

  private:
    // Lays the sprite's marks (figure, symbol, rim, stars, glyph or initials) over its shape.
    void addMarks(Image& image, const SpriteInfo& sprite, ShapeKind kind);
    // The sprite's glyph (in the middle, or as a corner badge beside a picture) or an icon's
    // initials.
    void drawMarkText(Canvas& canvas, const SpriteInfo& sprite, bool icon, const Color& ink);
    // A picture of one sprite entry (or the check, without one) at one size and corner.
    struct Key {
        const SpriteInfo* sprite;
        int w, h, corner;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::size_t h = std::hash<const void*>()(k.sprite);
            h = h * 1000003u ^ static_cast<std::size_t>(k.w);
            h = h * 1000003u ^ static_cast<std::size_t>(k.h);
            return h * 1000003u ^ static_cast<std::size_t>(k.corner);
        }
    };
    std::shared_ptr<const Image> remember(const Key& key, AtlasRef atlas,
                                          std::shared_ptr<const Image> image);
    std::shared_ptr<const Image> lookup(const Key& key);

    struct Entry {
        std::shared_ptr<const Image> image;
        AtlasRef atlas;  // keeps the sprite entry the key points at alive
    };
    TextRenderer& text_;
    LruCache<Key, Entry, KeyHash> cache_{kSpriteBudget};
    std::unordered_map<std::string, std::shared_ptr<const Image>> files_;
    std::size_t renders_ = 0;
};

// Loads a picture file (PNG and the other formats SDL_image reads) as premultiplied pixels;
// null (and one log line) when it cannot be read.
std::shared_ptr<Image> loadImageFile(const std::string& path);

// Writes pixels (0xAARRGGBB, straight alpha) as a PNG: to a temporary file first, renamed
// over `path` once complete. False (and one log line) on failure.
bool savePng(const std::uint32_t* pixels, int width, int height, const std::string& path);

}  // namespace engine::render
