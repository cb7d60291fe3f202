#include "game/core/widgets/button_support.h"

#include "engine/core/engine.h"
#include "engine/core/tween.h"
#include "engine/core/value.h"
#include "game/core/services/game_services.h"

namespace widgets {

void sendToTarget(engine::GameObject* target, std::string_view message,
                  engine::GameObject& sender) {
    if (!target || !target->isAlive()) return;
    engine::sendMessage(*target, message, engine::Value(sender));
}

void playButtonSound() {
    gameServices().Btn_sound();
}

void ClickBlock::start(engine::Behaviour& owner, bool& stopClick) {
    stopClick = true;
    startedAt_ = engine::Time::realtimeSinceStartup();
    engine::Ref<engine::Behaviour> alive(&owner);
    bool* flag = &stopClick;
    // Not tied to the button's object, so killing the object's tweens does not leave the
    // button blocked; the Ref keeps the callback off a destroyed button.
    engine::tweens().delay(kClickBlockSeconds).setIgnoreTimeScale(true).onComplete([alive, flag] {
        if (alive) *flag = false;
    });
}

bool ClickBlock::blocked(bool& stopClick) const {
    if (stopClick && engine::Time::realtimeSinceStartup() - startedAt_ >= kClickBlockSeconds) {
        stopClick = false;
    }
    return stopClick;
}

float longPressNextDelay(float held) {
    if (held < 1.5f) return 0.2f;
    if (held < 2.5f) return 0.1f;
    return 0.05f;
}

}  // namespace widgets
