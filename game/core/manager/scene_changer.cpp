/*
 * Fades the screen to black, loads a scene behind the cover and fades back in. change() builds a
 * cover object and stores it in g_loader, update() moves its alpha each frame, and atFullBlack()
 * does the switch in between. While g_loader is set, further change requests are ignored.
 */
#include "game/core/manager/scene_changer.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/tween.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/core/manager/game_manager.h"

namespace {
engine::Ref<SceneChanger> g_loader;
}

SceneChanger* SceneChanger::current() {
    return g_loader.get();
}

bool SceneChanger::busy() {
    return g_loader.get() != nullptr;
}

void SceneChanger::change(const std::string& sceneName, float fadeOut, float fadeIn) {
    if (busy()) return;
    auto& obj = engine::GameObject::create("SceneChanger");
    // The cover must outlive the scene load it hides.
    engine::dontDestroyOnLoad(obj);
    // The black cover, above everything.
    obj.addComponent<engine::UIPanel>().setDepth(kCoverDepth);
    auto& cover = obj.addComponent<engine::UISprite>("Common", "black");
    cover.setSize(4000, 4000);
    auto& loader = obj.addComponent<SceneChanger>();
    loader.sceneName_ = sceneName;
    loader.fadeOut_ = fadeOut;
    loader.fadeIn_ = fadeIn;
    loader.setCover(0.0f);
    g_loader = &loader;
}

void SceneChanger::update() {
    const float dt = engine::Time::deltaTime();
    if (!fadingIn_) {
        // A fade of 0.1 seconds at 0.02 per frame adds 0.2 each time; a duration of zero jumps
        // straight to black.
        const float next = fadeOut_ > 0.0f ? alpha_ + dt / fadeOut_ : 1.0f;
        setCover(std::min(next, 1.0f));
        if (alpha_ >= 1.0f) atFullBlack();
        return;
    }
    const float next = fadeIn_ > 0.0f ? alpha_ - dt / fadeIn_ : 0.0f;
    setCover(std::max(next, 0.0f));
    if (alpha_ <= 0.0f) {
        g_loader = nullptr;
        engine::destroy(gameObject());
    }
}

void SceneChanger::atFullBlack() {
    // Turns update() to the fade-in, so this runs once per change.
    fadingIn_ = true;
    // Loaded clips that no source holds any more are let go.
    engine::AudioClip::clearCache();
    // Running tweens end before the load, so none carries over into the new scene.
    engine::tweens().killAll();
    if (GameManager* gm = GameManager::_instance.get()) {
        for (auto& source : gm->EffectAudios)
            if (source) source->stop();
    }
    engine::Scenes::load(sceneName_);
}

void SceneChanger::setCover(float alpha) {
    alpha_ = alpha;
    if (auto* panel = getComponent<engine::UIPanel>()) panel->setAlpha(alpha);
}

void SceneChanger::onDestroy() {
    // The comparison keeps a newer loader from being cleared.
    if (g_loader.get() == this) g_loader = nullptr;
}
