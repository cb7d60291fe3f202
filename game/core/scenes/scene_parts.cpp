/*
 * Assembles the small widget objects that scene layouts are made of. The builders create a child
 * object under a given parent, place it and attach the widget; a button is a sprite that also gets
 * a collider and a click callback. A click travels as a handler name sent to a target object, so
 * layout code needs no knowledge of the class that handles it. Popups and ripples are handed back
 * switched off, and switching a ripple on is what plays it.
 */
#include "game/core/scenes/scene_parts.h"

#include "engine/core/tween.h"
#include "engine/physics/collider.h"
#include "engine/ui/camera.h"
#include "engine/ui/events.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/widgets/local_text.h"

namespace scene_parts {

engine::UISprite& sprite(engine::GameObject& parent, const std::string& name,
                         const std::string& spriteName, int width, int height, int depth,
                         engine::Vec3 position, engine::Color color) {
    auto& obj = engine::GameObject::create(name, &parent);
    obj.transform().setLocalPosition(position);
    auto& s = obj.addComponent<engine::UISprite>("Common", spriteName);
    s.setSize(width, height);
    s.setDepth(depth);
    s.setColor(color);
    return s;
}

engine::UILabel& label(engine::GameObject& parent, const std::string& name,
                       const std::string& korean, int fontSize, int depth, engine::Vec3 position,
                       bool translate) {
    auto& obj = engine::GameObject::create(name, &parent);
    obj.transform().setLocalPosition(position);
    auto& l = obj.addComponent<engine::UILabel>(korean);
    l.setFontSize(fontSize);
    l.setDepth(depth);
    // The height leaves 8 above the font size, so size 36 gives 44. The width of 1000 is only a
    // starting value, since the overflow mode set next lets the label resize to its text.
    l.setSize(1000, fontSize + 8);
    l.setOverflow(engine::UILabel::Overflow::ResizeFreely);
    // Text that is filled in at run time, already translated, is created with translate off and so
    // carries no LocalText.
    if (translate) obj.addComponent<LocalText>();
    return l;
}

engine::UISprite& picture(engine::GameObject& parent, const std::string& name,
                          std::string_view atlas, std::string_view spriteName, int width,
                          int height, int depth, engine::Vec3 at) {
    auto& obj = engine::GameObject::create(name, &parent);
    obj.transform().setLocalPosition(at);
    auto& s = obj.addComponent<engine::UISprite>(atlas, spriteName);
    s.setSize(width, height);
    s.setDepth(depth);
    return s;
}

void clickTo(engine::GameObject& obj, int width, int height, engine::GameObject& target,
             const std::string& handler) {
    obj.addComponent<engine::BoxCollider2D>(
        engine::Vec2{static_cast<float>(width), static_cast<float>(height)});
    // The callback holds a Ref and its own copy of the name, and resolves the target at click
    // time; once the target is gone, a click does nothing.
    engine::Ref<engine::GameObject> to(&target);
    engine::UIEventListener::get(obj).onClicked = [to, handler](engine::GameObject& self) {
        if (engine::GameObject* t = to.get()) engine::sendMessage(*t, handler, engine::Value(self));
    };
}

engine::GameObject& button(engine::GameObject& parent, const std::string& name,
                           const std::string& spriteName, int width, int height, int depth,
                           engine::Vec3 position, engine::GameObject& target,
                           const std::string& handler) {
    engine::UISprite& s = sprite(parent, name, spriteName, width, height, depth, position);
    clickTo(s.gameObject(), width, height, target, handler);
    return s.gameObject();
}

engine::GameObject& popup(engine::GameObject& parent, const std::string& name, int depth) {
    auto& obj = engine::GameObject::create(name, &parent);
    obj.addComponent<engine::UIPanel>().setDepth(depth);
    // The backdrop takes every touch behind the popup.
    engine::UISprite& dim =
        sprite(obj, "dim", "dim", engine::UIRoot::kDesignWidth, engine::UIRoot::kDesignHeight, 0);
    dim.gameObject().addComponent<engine::BoxCollider2D>(
        engine::Vec2{static_cast<float>(engine::UIRoot::kDesignWidth),
                     static_cast<float>(engine::UIRoot::kDesignHeight)});
    obj.addComponent<UIPopup>();
    obj.setActive(false);
    return obj;
}

engine::GameObject& ripple(engine::GameObject& parent) {
    engine::UISprite& s = sprite(parent, "ripple", "ripple", 96, 96, 100);
    s.gameObject().addComponent<TapRipple>();
    s.gameObject().setActive(false);
    return s.gameObject();
}

}  // namespace scene_parts

void TapRipple::onEnable() {
    auto* s = getComponent<engine::UISprite>();
    if (!s) return;
    // Tweens of an earlier run go first, or they would keep writing scale and alpha over the new
    // one. Both tweens below name this object as their target, which ties them to this call.
    engine::tweens().kill(gameObject());
    transform().setLocalScale(0.4f);
    s->setAlpha(1.0f);
    engine::tweens().scale(transform(), 1.3f, kSeconds).setTarget(&gameObject());
    engine::Ref<engine::UISprite> sprite(s);
    engine::tweens().value(
        1.0f, 0.0f, kSeconds,
        [sprite](float a) {
            if (engine::UISprite* p = sprite.get()) p->setAlpha(a);
        },
        &gameObject());
}
