/*
 * Fires a message on press and then refuses further presses until a radial fill is full again. The
 * fill amount itself is the ready state: sendEvent empties it, a repeating tick advances
 * passedTime and refills it, and canClick reads it back. Btn_preessed remembers a held finger, so
 * OnFinished can fire again without a new touch. awake registers the handlers that the tick and
 * the delayed release call by name, so it must run before either is scheduled. While time is
 * stopped a press sends only the message and starts no cooldown.
 */
#include "game/core/widgets/cooling_btn.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/tween.h"
#include "engine/text/format.h"
#include "engine/ui/camera.h"
#include "game/core/services/game_services.h"
#include "game/core/widgets/button_support.h"

namespace {
constexpr const char* kTick = "updateCooltime";
constexpr float kFullEpsilon = 1e-5f;

engine::UISprite* coverChild(engine::GameObject& obj) {
    engine::GameObject* child = obj.find("cover");
    return child ? child->getComponent<engine::UISprite>() : nullptr;
}
}  // namespace

void CoolingBtn::awake() {
    if (!boxcollider) boxcollider = gameObject().getComponentInChildren<engine::BoxCollider2D>();
    if (!cover) cover = coverChild(gameObject());
    if (!soundfile.empty()) btn_sound = engine::AudioClip::load("Sounds/" + soundfile);
    if (cooltimeLabel) cooltimeLabel->setAlpha(0.0f);
    handle(kTick, &CoolingBtn::updateCooltime);
    handle("OnFinished", &CoolingBtn::OnFinished);
    handle("OnDragOut", &CoolingBtn::OnDragOut);
}

float CoolingBtn::fill() const {
    // A button without a fill sprite counts as full, so it is always ready and its tick stops on
    // the first call.
    return progress ? progress->fillAmount() : 1.0f;
}

void CoolingBtn::setFill(float f) {
    if (progress) progress->setFillAmount(std::clamp(f, 0.0f, 1.0f));
}

void CoolingBtn::startTick() {
    // Cancelling first keeps a restart from leaving two ticks running, which would double the
    // speed of the cooldown.
    cancelInvoke(kTick);
    invokeRepeating(kTick, updateTime, updateTime);
}

void CoolingBtn::stopTick() {
    cancelInvoke(kTick);
}

void CoolingBtn::playSound() {
    if (btn_sound) {
        gameServices().Effect_sound(btn_sound, 0.0f);
    } else {
        gameServices().Btn_sound();
    }
}

void CoolingBtn::sendMessageOnly() {
    if (!message.empty()) widgets::sendToTarget(target.get(), message, gameObject());
}

void CoolingBtn::setDisable(bool disble) {
    Disabled = disble;
    if (!boxcollider) boxcollider = gameObject().getComponentInChildren<engine::BoxCollider2D>();
    if (boxcollider) boxcollider->setEnabled(!disble);
    if (!cover) cover = coverChild(gameObject());
    if (cooltimeLabel) cooltimeLabel->setAlpha(0.0f);
    const float alpha = disble ? 0.0f : 1.0f;
    if (cover) cover->setAlpha(alpha);
    if (progress) progress->setAlpha(alpha);
}

void CoolingBtn::coolDown(float fillAmount) {
    if (cover) cover->setAlpha(0.5f);
    setFill(fillAmount);
    // Matches the elapsed time to the fill: 0.25 of a 10 s cooldown sets 2.5, leaving 7.5 s to
    // count at speed 1.
    passedTime = cooltime * fillAmount;
    if (cooltimeLabel) cooltimeLabel->setAlpha(1.0f);
    startTick();
}

bool CoolingBtn::canClick() const {
    return fill() >= 1.0f;
}

void CoolingBtn::ForceBtnClick() {
    if (!canClick() || !gameObject().activeInHierarchy() || Disabled) return;
    if (engine::Time::timeScale() > 0.0f) {
        sendEvent();
    } else {
        sendMessageOnly();
    }
    // The message's handler may have destroyed the button, hence the isAlive check.
    if (soundOn && isAlive()) playSound();
}

void CoolingBtn::clearCooldown() {
    if (cover) cover->setAlpha(1.0f);
    setFill(1.0f);
    if (ChangeProgressColor && progress) progress->setColor(changedColor);
    engine::tweens().kill(gameObject());
    if (cooltimeLabel) cooltimeLabel->setAlpha(0.0f);
    stopTick();
}

void CoolingBtn::SetSpeed(float s) {
    speed = s;
}

void CoolingBtn::sendEvent() {
    // The cooldown is set up before the message is sent, so a handler that calls clearCooldown or
    // coolDown has the last word.
    if (cover) cover->setAlpha(0.5f);
    setFill(0.0f);
    // Only a button that counts its seconds refills by itself; one without a label stays
    // empty until its owner calls coolDown or clearCooldown.
    if (cooltimeLabel) {
        cooltimeLabel->setAlpha(1.0f);
        passedTime = 0.0f;
        startTick();
    }
    if (target && !Disabled) sendMessageOnly();
}

void CoolingBtn::updateCooltime() {
    if (passedTime <= cooltime) {
        passedTime += updateTime * speed;
        // With cooltime 10, speed 2 and 0.1 s ticks, 3.0 becomes 3.2, the fill 0.32 and the label
        // 6.8; the label thus counts cooldown time, not real seconds. A cooltime of 0 finishes on
        // the first tick.
        float f = cooltime > 0.0f ? passedTime / cooltime : 1.0f;
        // The sum of the ticks drifts in single precision (fifty steps of 0.2 make 9.999995):
        // a cooldown that is full but for that drift counts as full, so it takes exactly
        // cooltime / (updateTime × speed) ticks.
        if (f > 1.0f - kFullEpsilon) f = 1.0f;
        setFill(f);
    }
    if (fill() >= 1.0f) {
        if (cooltimeLabel) cooltimeLabel->setAlpha(0.0f);
        stopTick();
    }
    if (cooltimeLabel) showSecondsLeft(cooltime - cooltime * fill());
}

void CoolingBtn::showSecondsLeft(float seconds) {
    // Away from a rounding edge the text is a function of the nearest tenth: written only when
    // that changes, and for the seconds a cooldown counts (0 to 100) spelled from the tenth
    // itself. At an edge, and for other values, the formatter writes it every time.
    const double tenths = static_cast<double>(seconds) * 10.0;
    // For example 6.83 gives 68.3 tenths, nearest 68, written "6.8"; 6.85 lies on an edge and goes
    // to the formatter. The finite and range tests also keep llround off values it cannot
    // represent.
    const bool clear = std::isfinite(tenths) && tenths >= 0.0 && tenths < 1000.0 &&
                       std::fabs(tenths - std::floor(tenths) - 0.5) > 1e-3;
    const std::int64_t nearest = clear ? std::llround(tenths) : -1;
    // The label's own text is compared too, so a text written by someone else in between is
    // replaced.
    if (clear && nearest == shownTenths_ && cooltimeLabel->text() == shownText_) return;
    std::string text;
    if (clear) {
        text = std::to_string(nearest / 10);
        text.push_back('.');
        text.push_back(static_cast<char>('0' + nearest % 10));
    } else {
        text = engine::format("{0:F1}", seconds);
    }
    cooltimeLabel->setText(text);
    shownTenths_ = nearest;
    shownText_ = std::move(text);
}

void CoolingBtn::OnFinished() {
    if (cooltimeLabel) cooltimeLabel->setAlpha(0.0f);
    stopTick();
    if (ChangeProgressColor && progress) progress->setColor(changedColor);
    if (progress) progress->setAlpha(Disabled ? 0.0f : 1.0f);
    if (cover) cover->setAlpha(Disabled ? 0.3f : 1.0f);
    if (target && !Disabled && !coolDone.empty())
        widgets::sendToTarget(target.get(), coolDone, gameObject());
    // A finger still down fires the button again, provided the fill is full and the coolDone
    // handler left the button alive.
    if (Btn_preessed && isAlive()) onPress(true);
}

void CoolingBtn::onPress(bool isDown) {
    if (!Disabled && canClick()) {
        const bool running = engine::Time::timeScale() > 0.0f;
        if (isDown) {
            if (running && gameObject().activeInHierarchy()) {
                sendEvent();
            } else {
                sendMessageOnly();
            }
            if (soundOn && isAlive()) playSound();
        } else if (running) {
            invoke("OnDragOut", duration - 0.1f);
        } else {
            Btn_preessed = false;
        }
    }
    // Recorded even while disabled or cooling down, which is how OnFinished learns of a press made
    // too early.
    Btn_preessed = isDown;
}

void CoolingBtn::onDrag(engine::Vec2) {
    if (engine::UICamera::hoveredObject() == &gameObject()) {
        // Each drag event over the button counts as a press, so a moving finger fires it as soon
        // as it is ready.
        onPress(true);
    } else {
        Btn_preessed = false;
    }
}

void CoolingBtn::onDragOut(engine::GameObject&) {
    OnDragOut();
}

void CoolingBtn::OnDragOut() {
    Btn_preessed = false;
}
