/*
 * Polls a held-back scene load from a routine until it is done, while update turns the spinner by
 * frame time.
 */
#include "game/core/scenes/loading.h"

#include "engine/core/engine.h"

void Loading::onEnable() {
    if (NextScene.empty()) return;
    startRoutine(LoadScene());
}

void Loading::update() {
    if (engine::GameObject* spinner = image.get())
        spinner->transform().rotateZ(kSpinSpeed * static_cast<float>(direction) *
                                     engine::Time::deltaTime());
}

engine::Routine Loading::LoadScene() {
    async = engine::Scenes::loadAsync(NextScene, false);
    if (!async) co_return;  // unknown scene: only the spinner stays
    // Allowing activation doesn't end the loop; only isDone does. Until then a load still at 0.9
    // or more is allowed again on each pass.
    for (;;) {
        if (async->isDone()) co_return;
        if (async->progress() >= kActivationProgress) {
            co_await engine::waitSeconds(kCheckSeconds);
            async->setAllowSceneActivation(true);
            co_await engine::waitSeconds(kCheckSeconds);
        } else {
            co_await engine::waitSeconds(kCheckSeconds);
        }
    }
}
