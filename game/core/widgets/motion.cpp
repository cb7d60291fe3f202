/*
 * Drives small self-contained animations from component callbacks. The slide and pop motions set a
 * displaced start state on enabling and leave the way back to a tween, while the shake is computed
 * frame by frame in update.
 */
#include "game/core/widgets/motion.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/tween.h"
#include "game/core/services/game_services.h"

void MoveLeft::onEnable() {
    engine::Transform& t = transform();
    // The position at the time of showing is the slide's destination, so it is read before the
    // jump.
    const float x = t.localPosition().x;
    t.setLocalX(moveleft ? x + 1440.0f : x - 1440.0f);
    engine::tweens().moveLocalX(t, x, sec).setEase(engine::Ease::InQuad);
}

void MovePopUp::onEnable() {
    engine::Transform& t = transform();
    const float y = t.localPosition().y;
    t.setLocalY(movedown ? y + 800.0f : y - 800.0f);
    engine::tweens().moveLocalY(t, y, sec).setEase(engine::Ease::InQuad);
}

void ScaleObject::onEnable() {
    engine::Transform& t = transform();
    t.setLocalScale(engine::Vec3(xscale, yscale, 1.0f));
    engine::tweens().scale(t, engine::Vec3::one(), seconds).setEase(engine::Ease::OutBack);
}

void Rotator::start() {
    engine::Transform& t = transform();
    engine::GameObject* self = &gameObject();
    engine::tweens()
        .moveLocalX(t, t.localPosition().x, 0.003f)
        .setEase(engine::Ease::Linear)
        .setLoops(-1)
        .onStepComplete([this, self] {
            if (!self->isAlive()) return;
            transform().rotateZ(-0.01f * static_cast<float>(speed) * static_cast<float>(direction));
        });
}

void Destory::onEnable() {
    engine::destroy(gameObject(), time);
}

void SoundPlayOnce::onEnable() {
    gameServices().Effect_sound("Sounds/" + soundfile);
}

void CameraShake::awake() {
    if (!camTransform) camTransform = &gameObject();
}

void CameraShake::onEnable() {
    if (camTransform) originalPos = camTransform->transform().localPosition();
}

void CameraShake::update() {
    if (!camTransform) return;
    engine::Transform& t = camTransform->transform();
    if (shake > 0.0f) {
        // Each offset starts from originalPos, not from the last shaken position, so the object
        // does not drift.
        t.setLocalPosition(originalPos + engine::Random::insideUnitSphere() * shakeAmount);
        // With decreaseFactor 2, a shake of 1 lasts half a second.
        shake -= engine::Time::deltaTime() * decreaseFactor;
    } else {
        shake = 0.0f;
        t.setLocalPosition(originalPos);
    }
}
