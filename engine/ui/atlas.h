#pragma once
// Sprite atlases: resources/Atlases/<name>.json lists the sprites of one atlas with their pixel
// sizes and, until real art exists, the colour and shape a renderer draws for each:
//
//   {"sprites": [
//     {"name": "btn_blue", "width": 200, "height": 80, "color": "#3a7bd5",
//      "shape": "roundrect", "border": [12, 12, 12, 12]},
//     ...]}
//
// Shapes a renderer knows: "rect", "roundrect", "circle", "ring", "star", "diamond",
// "triangle", "icon" (a rounded square with the sprite's initial), "frame" (an outline).
// Optional marks over the shape: "symbol" (a pictogram by name, "gear", "arrows:2"), "glyph"
// (a text; beside a symbol it shows as a small badge in the corner), "figure" (a skeleton's
// figure, as robot and pilot icons show their bodies), "rim" (a frame colour, "#RRGGBB") and
// "stars" (a row of 1 to 7 stars along the bottom, the rarity).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/string_hash.h"

namespace engine {

struct SpriteInfo {
    std::string name;
    int width = 0;
    int height = 0;
    Color color = Color::white();
    std::string shape = "rect";
    // A mark drawn in the middle of the placeholder shape ("✕" on a close button); none when
    // empty. An "icon" shape shows the name's initials instead.
    std::string glyph;
    std::string symbol;  // a pictogram name ("gear"); none when empty
    std::string figure;  // a skeleton drawn as the picture ("char7"); none when empty
    std::optional<Color> rim;
    int stars = 0;
    // Border widths for sliced drawing: left, bottom, right, top.
    int borderLeft = 0;
    int borderBottom = 0;
    int borderRight = 0;
    int borderTop = 0;
};

class Atlas;
using AtlasRef = std::shared_ptr<const Atlas>;

class Atlas {
  public:
    // The atlas "Common" (or "Atlases/Common"), loaded once; null (and one log line) when it
    // is missing or malformed.
    static AtlasRef load(std::string_view name);
    static AtlasRef parse(std::string_view name, std::string_view text, std::string* error);
    static void clearCache();

    const std::string& name() const { return name_; }
    const std::vector<SpriteInfo>& sprites() const { return sprites_; }
    const SpriteInfo* find(std::string_view spriteName) const;

  private:
    std::string name_;
    std::vector<SpriteInfo> sprites_;
    // Where each name is in sprites_, for find().
    std::unordered_map<std::string, std::uint32_t, StringHash, std::equal_to<>> byName_;
};

// A picture by atlas and sprite name, as screen templates set them on buttons and toggles.
struct SpriteImage {
    std::string atlas;
    std::string sprite;

    bool empty() const { return sprite.empty(); }
    bool operator==(const SpriteImage&) const = default;
};

}  // namespace engine
