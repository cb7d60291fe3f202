#pragma once
// A picture widget: a sprite of an atlas, drawn simple, sliced, tiled or filled. An unknown
// atlas or sprite name shows nothing (one log line per name).

#include <string>
#include <string_view>

#include "engine/ui/atlas.h"
#include "engine/ui/widget.h"

namespace engine {

class UISprite : public UIWidget {
  public:
    enum class Type { Simple, Sliced, Tiled, Filled, Advanced };
    enum class FillDirection { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    enum class Flip { Nothing, Horizontally, Vertically, Both };

    UISprite() = default;
    UISprite(std::string_view atlas, std::string_view sprite);

    // ---- picture ----------------------------------------------------------------------
    const AtlasRef& atlas() const { return atlas_; }
    void setAtlas(AtlasRef atlas);
    void setAtlasName(std::string_view name);
    const std::string& spriteName() const { return spriteName_; }
    void setSpriteName(std::string_view name);
    // Atlas and sprite at once (an empty atlas name keeps the current atlas).
    void setImage(const SpriteImage& image);
    SpriteImage image() const;
    // The sprite's entry, or null when the atlas lacks it.
    const SpriteInfo* spriteInfo() const;
    // Whether there is something to draw.
    bool isValid() const { return spriteInfo() != nullptr; }

    // The sprite's own size in pixels (0 when unknown).
    int spriteWidth() const;
    int spriteHeight() const;
    // Gives the widget the sprite's own pixel size.
    void makePixelPerfect();

    // ---- drawing ----------------------------------------------------------------------
    Type type() const { return type_; }
    void setType(Type t) { type_ = t; }
    FillDirection fillDirection() const { return fillDirection_; }
    void setFillDirection(FillDirection d) { fillDirection_ = d; }
    // Share of the picture shown for a filled sprite, 0..1 (clamped).
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount);
    bool invert() const { return invert_; }
    void setInvert(bool on) { invert_ = on; }
    Flip flip() const { return flip_; }
    void setFlip(Flip f) { flip_ = f; }

  private:
    void checkValid() const;

    AtlasRef atlas_;
    std::string atlasName_;
    std::string spriteName_;
    Type type_ = Type::Simple;
    FillDirection fillDirection_ = FillDirection::Radial360;
    float fillAmount_ = 1.0f;
    bool invert_ = false;
    Flip flip_ = Flip::Nothing;
};

}  // namespace engine
