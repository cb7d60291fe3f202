// The manager's sound: one looping music source and 16 effect sources.

#include "engine/audio/audio_source.h"
#include "engine/core/prefs.h"
#include "engine/platform/platform.h"
#include "game/core/manager/detail/manager_state.h"
#include "game/core/manager/game_manager.h"

// Each effect source gets a child object of its own under the manager, while the music source sits
// on the manager's object itself.
void GameManager::createAudioSources() {
    auto& music = gameObject().addComponent<engine::AudioSource>();
    music.loop = true;
    BgAudio = &music;
    EffectAudios.clear();
    for (int i = 0; i < 16; ++i) {
        auto& obj = engine::GameObject::create("EffectAudio", &gameObject());
        EffectAudios.emplace_back(&obj.addComponent<engine::AudioSource>());
    }
}

// A preference counts as on from 1 upwards. Only the mute flag changes here; nothing is stopped or
// started, so this can be applied while sounds are playing.
void GameManager::applySoundPreferences() {
    if (BgAudio) BgAudio->mute = engine::Prefs::getInt("music") < 1;
    const bool effectsOn = engine::Prefs::getInt("effect") > 0;
    for (auto& source : EffectAudios)
        if (source) source->mute = !effectsOn;
}

// The first source that isn't playing takes the clip. When all of them are busy the new sound is
// dropped, and no running sound is cut off for it.
void GameManager::Effect_sound(engine::AudioClipRef clip, float delay) {
    if (!clip) return;
    for (auto& source : EffectAudios) {
        if (!source || source->isPlaying()) continue;
        // Moving the clip out inside the loop is sound only because the return below ends the loop
        // at the first free source.
        source->setClip(std::move(clip));
        if (delay != 0.0f) {
            source->playDelayed(delay);
        } else {
            source->play();
        }
        return;
    }
}

void GameManager::Effect_sound(std::string_view clipPath, float delay) {
    Effect_sound(engine::AudioClip::load(clipPath), delay);
}

void GameManager::Bg_sound(engine::AudioClipRef clip) {
    if (!BgAudio) return;
    BgAudio->stop();
    BgAudio->setClip(std::move(clip));
    BgAudio->loop = true;
    BgAudio->play();
}

void GameManager::Bg_sound(std::string_view clipPath) {
    Bg_sound(engine::AudioClip::load(clipPath));
}

void GameManager::Btn_sound() {
    Effect_sound("Sounds/button");
}

void GameManager::gotoReview() {
    engine::Platform::application().openUrl(settings_.storePageUrl);
}

// Only sources playing at the moment of the pause are held, so the resume doesn't start one that
// was silent before.
void GameManager::onApplicationPause(bool paused) {
    auto& held = online_->pausedSources;
    if (paused) {
        auto hold = [&](engine::AudioSource* s) {
            if (s && s->isPlaying()) {
                s->pause();
                held.emplace_back(s);
            }
        };
        hold(BgAudio.get());
        for (auto& s : EffectAudios) hold(s.get());
        return;
    }
    // A source may have been removed or given something else to play since the pause, so only
    // those still paused are resumed.
    for (auto& s : held)
        if (s && s->isPaused()) s->unPause();
    held.clear();
}
