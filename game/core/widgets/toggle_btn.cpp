/*
 * Turns pointer input into messages, tints and tooltips for template objects. ToggleBtn,
 * TouchEvent, UiSwipe and ShowTip react to UI event callbacks, whereas TouchPanel polls the
 * pointer itself each frame and does its own hit test. Messages go out through
 * widgets::sendToTarget with the sending object as argument. ShowTip builds its tooltip from a
 * template, which has to be registered before the first press.
 */
#include "game/core/widgets/toggle_btn.h"

#include <cmath>

#include "engine/core/prefs.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/physics/collider.h"
#include "engine/ui/camera.h"
#include "engine/ui/input.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "game/core/widgets/button_support.h"
#include "game/core/widgets/local_text.h"

// ---- the tooltip template ------------------------------------------------------------------

namespace {

// The tooltip of ShowTip: the text at "Child/text" on a light plate that moves with it.
void buildShowTip(engine::GameObject& root) {
    auto& child = engine::GameObject::create("Child", &root);
    auto& textObj = engine::GameObject::create("text", &child);
    auto& text = textObj.addComponent<engine::UILabel>();
    // One above the plate's depth of 200, so that the text is drawn over it.
    text.setDepth(201);
    text.setSize(300, 80);
    text.setFontSize(22);
    text.setColor(engine::Color(0.16f, 0.16f, 0.16f, 1.0f));
    text.setOverflow(engine::UILabel::Overflow::ResizeHeight);
    text.setAlignment(engine::UILabel::Alignment::Center);
    auto& plateObj = engine::GameObject::create("bg", &textObj);
    auto& plate = plateObj.addComponent<engine::UISprite>("Common", "tip_bg");
    plate.setType(engine::UISprite::Type::Sliced);
    plate.setDepth(200);
    plate.setSize(320, 96);
}

}  // namespace

void ShowTip::registerTemplate() {
    engine::Templates::add(kTemplate, buildShowTip);
}

// ---- ToggleBtn ------------------------------------------------------------------------------

void ToggleBtn::fetchParts() {
    // Only empty references are filled, so parts set beforehand stay. The collider may sit on a
    // child, but the sprite is looked up on this object alone.
    if (!boxcollider) boxcollider = gameObject().getComponentInChildren<engine::BoxCollider2D>();
    if (!uiSprite) uiSprite = getComponent<engine::UISprite>();
}

void ToggleBtn::start() {
    if (toggleCount == 0) toggleCount = static_cast<std::int32_t>(Images.size());
    setImage();
}

void ToggleBtn::onEnable() {
    setImage();
}

void ToggleBtn::setImage() {
    fetchParts();
    // An index outside Images leaves the picture as it was, so toggleIdx and the image shown can
    // differ.
    if (!uiSprite || toggleIdx < 0 || toggleIdx >= static_cast<std::int32_t>(Images.size())) return;
    uiSprite->setImage(Images[static_cast<std::size_t>(toggleIdx)]);
}

void ToggleBtn::setChecked(int idx) {
    toggleIdx = idx;
    setImage();
}

void ToggleBtn::setDisable(bool disble) {
    // The flag silences the message and callback in onClick, and the collider is switched off as
    // well. A click that still arrives advances the state and plays the sound.
    Disabled = disble;
    fetchParts();
    if (boxcollider) boxcollider->setEnabled(!disble);
}

void ToggleBtn::onClick() {
    if (CheckChangedForClick) {
        toggleIdx = toggleIdx + 1;
        // With three states, a click in state 2 gives 3 and wraps to 0. The new state is set and
        // shown before the message goes out, so the receiver already sees it.
        if (toggleIdx >= toggleCount) toggleIdx = 0;
    }
    setImage();
    if (!Disabled) {
        // The receiver may destroy this button, so the callback runs only while the reference
        // still holds.
        engine::Ref<engine::Behaviour> self(this);
        widgets::sendToTarget(target.get(), message, gameObject());
        if (OnToggleCallback && self) OnToggleCallback(gameObject());
    }
    if (soundOn) widgets::playButtonSound();
}

// ---- TouchEvent -----------------------------------------------------------------------------

void TouchEvent::setEnable(bool enable) {
    if (!boxcollider) boxcollider = getComponent<engine::BoxCollider2D>();
    if (boxcollider) boxcollider->setEnabled(enable);
    if (btn) btn->setAlpha(enable ? 1.0f : 0.5f);
}

void TouchEvent::onPress(bool isDown) {
    // In message mode Press and the tint are left alone, and a release does nothing.
    if (touchEvent) {
        if (isDown) widgets::sendToTarget(target.get(), message, gameObject());
        return;
    }
    Press = isDown;
    if (btn) btn->setColor(isDown ? pressedColor : engine::Color::white());
}

// ---- TouchPanel -----------------------------------------------------------------------------

void TouchPanel::start() {
    engine::Input::setMultiTouchEnabled(true);
}

void TouchPanel::setEnable(bool enable) {
    if (!boxcollider) boxcollider = getComponent<engine::BoxCollider2D>();
    if (boxcollider) boxcollider->setEnabled(enable);
    if (btn) btn->setAlpha(enable ? 1.0f : 0.5f);
}

engine::Vec3 TouchPanel::Convert3DPos(float px, float py) const {
    return {px, py, transform().position().z};
}

void TouchPanel::setPress(bool press) {
    Press = press;
    if (btn) btn->setColor(press ? pressedColor : engine::Color::white());
}

void TouchPanel::lateUpdate() {
    // Something in front of the panel (a 3D collider behind it along the view) takes the touch.
    if (engine::Physics::raycast(transform().position(), engine::Vec3(0.0f, 0.0f, -1.0f))) return;
    if (engine::Input::getMouseButton(0)) {
        const engine::Vec3 world = engine::UICamera::toWorld(engine::Input::mousePosition());
        // The ray has no direction, so it tests just the point under the pointer.
        const engine::RaycastHit2D hit =
            engine::Physics2D::raycast(engine::Vec2(world.x, world.y), engine::Vec2(0.0f, 0.0f));
        if (hit) {
            // The panel counts as pressed only while its own object is the one hit. A pointer
            // already held down presses it by sliding on and releases it by sliding off.
            const bool pressed = &hit.collider->gameObject() == &gameObject();
            // Acting on changes only keeps the tint from being set again every frame.
            if (pressed != Press) setPress(pressed);
        } else if (Press) {
            setPress(false);
        }
    } else if (Press) {
        setPress(false);
    }
}

// ---- UiSwipe --------------------------------------------------------------------------------

void UiSwipe::onPress(bool isDown) {
    swipeOk = isDown;
}

void UiSwipe::onDrag(engine::Vec2 delta) {
    // Steps are not added up: (20, 4) is a swipe to the right, (20, 12) is too steep, and two
    // steps of (10, 0) report nothing.
    if (!swipeOk || !(std::fabs(delta.y) < 10.0f)) return;
    const std::string* name = nullptr;
    if (delta.x > 16.0f) {
        name = &OnSwipRight;
    } else if (delta.x < -16.0f) {
        name = &OnSwipeLeft;
    }
    // A name of one character or none switches that direction off, and the press stays armed for
    // the other.
    if (!name || name->size() <= 1 || !target) return;
    // The name is copied and the press disarmed before sending, because the receiver may change or
    // destroy this component. Disarming also limits a press to one message.
    const std::string message = *name;
    swipeOk = false;
    widgets::sendToTarget(target.get(), message, gameObject());
}

// ---- ShowTip --------------------------------------------------------------------------------

void ShowTip::onPress(bool isDown) {
    // Tooltips appear only while the stored "tip" setting is above 0. Lifting the finger also
    // comes through here and removes the one shown.
    if (!isDown || engine::Prefs::getInt("tip") <= 0) {
        OnDragOut();
        return;
    }
    // A second finger-down without a lift in between replaces the tooltip shown.
    OnDragOut();
    engine::GameObject* tipObj = engine::instantiate(kTemplate, &gameObject());
    if (!tipObj) return;
    tipObj->setName("showTip");
    // The tooltip is a child of the pressed object; resetting scale and position puts it at that
    // object's origin.
    tipObj->transform().setLocalScale(1.0f);
    tipObj->transform().setLocalPosition(engine::Vec3());
    showTip = tipObj;
    engine::GameObject* textObj = tipObj->find("Child/text");
    auto* text = textObj ? textObj->getComponent<engine::UILabel>() : nullptr;
    if (!text) return;
    if (usesLocalFont(currentLaunguage())) text->setFont(kLocalFont);
    text->setText(translate(tip));
    // With the pivot at the top, a text of several lines grows downwards from its position.
    if (!downpivot) text->setPivot(engine::Pivot::Top);
    // Only the text is moved; the plate is its child and follows.
    engine::tweens().moveLocalX(text->transform(), static_cast<float>(x), 0.1f);
    engine::tweens().moveLocalY(text->transform(), static_cast<float>(y), 0.1f);
}

void ShowTip::onDrag(engine::Vec2) {
    // A drag that stays over this object keeps the tooltip.
    if (engine::UICamera::hoveredObject() != &gameObject()) OnDragOut();
}

void ShowTip::onDragOut(engine::GameObject&) {
    OnDragOut();
}

void ShowTip::OnDragOut() {
    if (showTip) engine::destroy(*showTip);
    // Clearing the reference makes repeated calls harmless, which the press and drag handlers rely
    // on.
    showTip = nullptr;
}
