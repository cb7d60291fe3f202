/*
 * Keeps a sprite's atlas, atlas name and sprite name in step, and looks the picture up by name
 * whenever it is asked for. The setters end in checkValid, which logs a name the atlas lacks but
 * leaves it in place, so such a sprite simply has no picture.
 */
#include "engine/ui/sprite.h"

#include <algorithm>
#include <set>

#include "engine/core/log.h"

namespace engine {

namespace {

// Unknown sprites already told, "atlas/sprite".
std::set<std::string>& reported() {
    // Shared by all sprites for the whole run, so a name used by many widgets is logged once.
    static std::set<std::string> s;
    return s;
}

}  // namespace

UISprite::UISprite(std::string_view atlas, std::string_view sprite) {
    setAtlasName(atlas);
    setSpriteName(sprite);
}

void UISprite::setAtlas(AtlasRef atlas) {
    atlas_ = std::move(atlas);
    atlasName_ = atlas_ ? atlas_->name() : std::string();
    checkValid();
}

void UISprite::setAtlasName(std::string_view name) {
    atlasName_ = std::string(name);
    // The requested name is kept even when loading yields no atlas, so image() still reports it.
    atlas_ = name.empty() ? nullptr : Atlas::load(name);
    checkValid();
}

void UISprite::setSpriteName(std::string_view name) {
    spriteName_ = std::string(name);
    checkValid();
}

void UISprite::setImage(const SpriteImage& image) {
    if (!image.atlas.empty() && image.atlas != atlasName_) {
        // Not checked yet: the old sprite name may be absent from the new atlas and would be
        // logged wrongly. setSpriteName checks the final pair.
        atlasName_ = image.atlas;
        atlas_ = Atlas::load(image.atlas);
    }
    setSpriteName(image.sprite);
}

SpriteImage UISprite::image() const {
    return {atlasName_, spriteName_};
}

const SpriteInfo* UISprite::spriteInfo() const {
    return atlas_ && !spriteName_.empty() ? atlas_->find(spriteName_) : nullptr;
}

void UISprite::checkValid() const {
    if (!atlas_ || spriteName_.empty() || atlas_->find(spriteName_)) return;
    const std::string key = atlas_->name() + "/" + spriteName_;
    // insert reports true only for a key that was not there before.
    if (reported().insert(key).second)
        log("sprite: atlas " + atlas_->name() + " has no sprite \"" + spriteName_ + "\"");
}

int UISprite::spriteWidth() const {
    const SpriteInfo* s = spriteInfo();
    return s ? s->width : 0;
}

int UISprite::spriteHeight() const {
    const SpriteInfo* s = spriteInfo();
    return s ? s->height : 0;
}

void UISprite::makePixelPerfect() {
    const SpriteInfo* s = spriteInfo();
    // An unknown sprite leaves the widget's size as it was.
    if (!s) return;
    setSize(s->width, s->height);
}

void UISprite::setFillAmount(float amount) {
    // Written as a negation so that NaN, which fails every comparison, also becomes 0.
    if (!(amount >= 0.0f)) amount = 0.0f;
    fillAmount_ = std::min(amount, 1.0f);
}

}  // namespace engine
