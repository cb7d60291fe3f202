#pragma once
// What the shared widgets and the battle units need of the game: sounds, translated strings,
// toasts and dialogs. They reach it through gameServices() instead of GameManager::Instance(),
// so a test can drive a widget or a unit with stub services (game/core/testing) and without
// starting the whole game.
//
// The default services answer through the game manager:
// - sounds, strings and the language use the manager only when one already exists (a sound
//   without a manager is dropped, a string stays Korean, the language is Korean): playing a
//   click never creates the manager, its backend and its sign-in as a side effect;
// - toasts, alerts and dialogs are what the player must see, so they go through
//   GameManager::Instance(), which creates the manager when there is none.
// The game's own code (screens, scenes, the manager's callers) keeps GameManager::Instance().

#include <functional>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"

class GameServices {
  public:
    virtual ~GameServices() = default;

    // Plays a clip ("Sounds/button") on an idle effect source, after `delay` seconds when not 0.
    virtual void Effect_sound(std::string_view path, float delay = 0.0f) = 0;
    // The same with a clip already loaded (a widget's own click sound).
    virtual void Effect_sound(engine::AudioClipRef clip, float delay = 0.0f) = 0;
    // The click sound "Sounds/button".
    virtual void Btn_sound() = 0;
    // The text to show for a Korean text in the current language.
    virtual std::string getString(std::string_view ko) = 0;
    // The current language code (Translation::Korean, ::English, ...).
    virtual int language() = 0;
    // A toast (2.5 s).
    virtual void Toast(const std::string& text) = 0;
    // A one-button alert; `func` runs when it is confirmed; with stopbackkey it cannot be
    // closed by the back key or its close button.
    virtual void AlertDialog(const std::string& text, std::function<void()> func = nullptr,
                             bool stopbackkey = false) = 0;
    // A yes/no dialog; `onYes` runs on yes.
    virtual void Dialog(const std::string& top, const std::string& text,
                        std::function<void()> onYes = nullptr) = 0;
};

// The services in use: the ones installed by setGameServices, else the manager-backed default
// (made on first use).
GameServices& gameServices();
// Installs `services` (not owned; it must outlive its installation). Null puts the default back.
void setGameServices(GameServices* services);
