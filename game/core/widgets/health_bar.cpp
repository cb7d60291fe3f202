#include "game/core/widgets/health_bar.h"

#include "engine/core/tween.h"

std::string HealthBar::tweenId() const {
    return "HealthBar#" + std::to_string(instanceId());
}

void HealthBar::Init() {
    // A bar made full again (a unit reused or restarted) must not drift back to an old value
    // when a move started before finishes.
    engine::tweens().kill(tweenId());
    if (Fore) Fore->setFillAmount(1.0f);
    if (Middle) Middle->setFillAmount(1.0f);
}

float HealthBar::fillAmount() const {
    return Fore ? Fore->fillAmount() : 0.0f;
}

void HealthBar::fillAmount(float v) {
    auto fillTween = [&](engine::UISprite* layer, float seconds, engine::Ease ease) {
        engine::Ref<engine::UISprite> ref(layer);
        engine::tweens()
            .value([ref] { return ref ? ref->fillAmount() : 0.0f; },
                   [ref](float f) {
                       if (ref) ref->setFillAmount(f);
                   },
                   v, seconds, layer)
            .setEase(ease)
            .setId(tweenId());
    };
    if (Middle) fillTween(Middle.get(), middleTime, engine::Ease::Linear);
    if (Fore) fillTween(Fore.get(), foreTime, engine::Ease::OutQuart);
}

void HealthBar::setText(std::string_view text) {
    if (hpText) hpText->setText(text);
}
