/*
 * Turns touches into a named message to a target object, with press feedback, a short click block
 * and an optional repeat while held; two button classes share the sending and repeating code.
 * onPress stamps pressTime, starts the repeat chain and applies the pressed look. OnDragOut
 * restores the resting look and zeroes pressTime, which is also the chain's signal to stop.
 * onClick sends the message for an ordinary tap. awake has to run before the first press, because
 * it records the resting colours and scale that a release restores.
 */
#include "game/core/widgets/brelko_btn.h"

#include "engine/core/engine.h"
#include "engine/core/tween.h"
#include "engine/ui/camera.h"

namespace {

// Both press buttons: the click sound (when soundOn), then the message to the target unless
// Disabled.
template <class Button>
void sendPressEvent(Button& btn) {
    if (btn.soundOn) widgets::playButtonSound();
    if (btn.target && !btn.Disabled) {
        widgets::sendToTarget(btn.target.get(), btn.message, btn.gameObject());
    }
}

// Both press buttons' long-press chain: waits `delayTime` seconds, then repeats the button's
// message while it is held, ever faster the longer the hold.
template <class Button>
engine::Routine longPressChain(Button& btn, float delayTime) {
    float wait = delayTime;
    for (;;) {
        co_await engine::waitSeconds(wait);
        // OnDragOut and onClick set pressTime to 0, so a chain whose press is over ends at its
        // next wake without sending.
        if (!(btn.pressTime > 0.0f)) co_return;
        btn.longPressTriggered = true;
        btn.sendEvent();
        // The message's handler may have destroyed the button, so this comes before btn is read
        // again.
        if (!btn.isAlive()) co_return;
        // The hold is measured on the real clock, like pressTime: 0.5 s held gives a next wait of
        // 0.2 s, 1.6 s held gives 0.1 s.
        wait = widgets::longPressNextDelay(engine::Time::realtimeSinceStartup() - btn.pressTime);
    }
}

}  // namespace

// ---- BrelkoBtn ------------------------------------------------------------------------------

void BrelkoBtn::fetchParts() {
    // References already set are kept. setEnabled and setDisable come through here too, so they do
    // not depend on awake having run.
    if (!boxcollider) boxcollider = getComponent<engine::BoxCollider2D>();
    if (!uiSprite) uiSprite = getComponent<engine::UISprite>();
}

void BrelkoBtn::awake() {
    fetchParts();
    if (!label) label = gameObject().getComponentInChildren<engine::UILabel>();
    if (label) originalColor = label->color();
    if (uiSprite) originColor = uiSprite->color();
    if (IsButton) {
        if (!pressed.empty() && uiSprite) normal = uiSprite->image();
        scale = transform().localScale();
    }
}

void BrelkoBtn::onDestroy() {
    if (keep) keep->clear();
}

engine::Transform& BrelkoBtn::bounceTransform() {
    return uiSprite ? uiSprite->transform() : transform();
}

void BrelkoBtn::setEnabled(bool enable) {
    fetchParts();
    // Set before the alpha below, because disabledAlpha reads it: 0.5 when disabled, but 1 if
    // alphaOndisable is off.
    Disabled = !enable;
    if (boxcollider) boxcollider->setEnabled(enable);
    if (uiSprite) uiSprite->setAlpha(disabledAlpha());
}

void BrelkoBtn::setDisable(bool disble) {
    fetchParts();
    Disabled = disble;
    if (boxcollider) boxcollider->setEnabled(!disble);
    if (uiSprite) uiSprite->setAlpha(disabledAlpha());
}

void BrelkoBtn::SetFocus(bool f) {
    focus = f;
    if (uiSprite) uiSprite->setColor(focus ? focusedColor : originColor);
}

void BrelkoBtn::sendEvent() {
    sendPressEvent(*this);
}

engine::Routine BrelkoBtn::LongPressUpdate(float delayTime) {
    return longPressChain(*this, delayTime);
}

void BrelkoBtn::onPress(bool isDown) {
    if (!isDown) {
        if (!IsButton) return;
        longPressTriggered = false;
        OnDragOut();
        return;
    }
    longPressTriggered = false;
    if (!IsButton) return;
    pressTime = engine::Time::realtimeSinceStartup();
    if (longPressEnable) {
        // One chain per press: a chain left waiting by an earlier press would repeat too.
        stopRoutine(longPress_);
        longPress_ = startRoutine(LongPressUpdate(0.5f));
    }
    if (label && ChangeTextColor) label->setColor(changedColor);
    if (pressed.empty()) {
        if (uiSprite && ChangeImageColor) uiSprite->setColor(pressedColor);
        // The target size is computed from the recorded resting scale, not the current one, so
        // quick repeated presses do not add up: 1.0 goes to 1.04 each time.
        if (ButtonSize) {
            engine::tweens()
                .scale(bounceTransform(),
                       engine::Vec3(scale.x * scalerate, scale.y * scalerate, 1.0f), duration)
                .setEase(engine::Ease::OutBounce);
        }
    } else if (uiSprite) {
        uiSprite->setImage(pressed);
    }
}

void BrelkoBtn::onDrag(engine::Vec2) {
    if (!IsButton) return;
    if (engine::UICamera::hoveredObject() != &gameObject()) OnDragOut();
}

void BrelkoBtn::onDragOut(engine::GameObject&) {
    if (IsButton) OnDragOut();
}

void BrelkoBtn::OnDragOut() {
    longPressTriggered = false;
    pressTime = 0.0f;
    if (label && ChangeTextColor) label->setColor(originalColor);
    if (pressed.empty()) {
        if (uiSprite && ChangeImageColor) {
            uiSprite->setColor(focus ? focusedColor : originColor);
            // Follows setColor so that a disabled button keeps its half alpha after the colour is
            // restored.
            uiSprite->setAlpha(disabledAlpha());
        }
        if (ButtonSize) {
            engine::tweens()
                .scale(bounceTransform(), scale, duration)
                .setEase(engine::Ease::Linear);
        }
    } else if (uiSprite) {
        uiSprite->setImage(normal);
        uiSprite->setAlpha(disabledAlpha());
    }
}

void BrelkoBtn::onClick() {
    // Cleared ahead of the checks, so even a refused click ends the long-press chain.
    pressTime = 0.0f;
    if (longPressTriggered || Disabled || !IsButton || clickBlock_.blocked(stopClick)) return;
    // The block starts before the message goes out: the handler may destroy this button, and a
    // click arriving during the handler is already refused.
    clickBlock_.start(*this, stopClick);
    if (engine::Time::timeScale() > 0.0f && pressed.empty()) {
        sendEvent();
    } else {
        widgets::sendToTarget(target.get(), message, gameObject());
    }
}

// ---- UiBtn ----------------------------------------------------------------------------------

void UiBtn::awake() {
    if (!boxcollider) boxcollider = gameObject().getComponentInChildren<engine::BoxCollider2D>();
    if (!label) label = gameObject().getComponentInChildren<engine::UILabel>();
    if (!uiSprite) uiSprite = getComponent<engine::UISprite>();
    if (uiSprite) originalImageColor = uiSprite->color();
    if (label) originalColor = label->color();
    // Recorded only if ButtonSize is already on; switching it on later bounces around whatever
    // `scale` then holds, by default one.
    if (ButtonSize) scale = transform().localScale();
    handle("OnDragOut", &UiBtn::OnDragOut);
}

engine::Transform& UiBtn::bounceTransform() {
    return uiSprite ? uiSprite->transform() : transform();
}

void UiBtn::applyDisabledLook(bool disble) {
    const float alpha = disble ? 0.5f : 1.0f;
    if (label) {
        // Puts back the resting colour first, in case a press had tinted the label, then applies
        // the alpha on top.
        label->setColor(originalColor);
        label->setAlpha(alpha);
    }
    if (uiSprite) uiSprite->setAlpha(alpha);
}

void UiBtn::setDisable(bool disble) {
    if (!boxcollider) boxcollider = gameObject().getComponentInChildren<engine::BoxCollider2D>();
    Disabled = disble;
    if (boxcollider) boxcollider->setEnabled(!disble);
    applyDisabledLook(disble);
}

void UiBtn::setColorDisable(bool disble) {
    applyDisabledLook(disble);
}

void UiBtn::sendEvent() {
    sendPressEvent(*this);
}

engine::Routine UiBtn::LongPressUpdate(float delayTime) {
    return longPressChain(*this, delayTime);
}

void UiBtn::onPress(bool isDown) {
    longPressTriggered = false;
    if (Disabled) return;
    if (!isDown) {
        pressTime = 0.0f;
        // The reset is delayed by duration - 0.1 s, so 0.3 keeps the pressed look 0.2 s longer.
        // With time stopped it runs directly instead of waiting for a clock that stands still.
        if (engine::Time::timeScale() > 0.0f) {
            invoke("OnDragOut", duration - 0.1f);
        } else {
            OnDragOut();
        }
        return;
    }
    pressTime = engine::Time::realtimeSinceStartup();
    if (longPressEnable) {
        stopRoutine(longPress_);
        longPress_ = startRoutine(LongPressUpdate(0.5f));
    }
    if (label && ChangeTextColor) label->setColor(changedColor);
    if (uiSprite && ChangePressImageColor) uiSprite->setColor(pressedImageColor);
    if (ButtonSize) {
        engine::tweens()
            .scale(bounceTransform(), engine::Vec3(scale.x * scalerate, scale.y * scalerate, 1.0f),
                   duration)
            .setEase(engine::Ease::OutBounce);
    }
    if (!pressed.empty() && uiSprite) uiSprite->setImage(pressed);
}

void UiBtn::onDrag(engine::Vec2) {
    if (engine::UICamera::hoveredObject() != &gameObject()) OnDragOut();
}

void UiBtn::OnDragOut() {
    longPressTriggered = false;
    pressTime = 0.0f;
    // The press state above is cleared even when disabled, so a chain still stops; the look is
    // left alone, as restoring colours would undo the dimming.
    if (Disabled) return;
    if (label && ChangeTextColor) label->setColor(originalColor);
    if (uiSprite && ChangePressImageColor) uiSprite->setColor(originalImageColor);
    if (ButtonSize) {
        engine::tweens().scale(bounceTransform(), scale, duration).setEase(engine::Ease::Linear);
    }
    // awake does not read `normal` from the sprite here, so whoever sets `pressed` must set
    // `normal` as well.
    if (!pressed.empty() && uiSprite) uiSprite->setImage(normal);
}

void UiBtn::onClick() {
    pressTime = 0.0f;
    if (longPressTriggered || Disabled || clickBlock_.blocked(stopClick)) return;
    clickBlock_.start(*this, stopClick);
    if (engine::Time::timeScale() > 0.0f) {
        if (ButtonSize) {
            sendEvent();
        } else {
            widgets::sendToTarget(target.get(), message, gameObject());
        }
    } else if (target && !Disabled) {
        widgets::sendToTarget(target.get(), message, gameObject());
    }
}
