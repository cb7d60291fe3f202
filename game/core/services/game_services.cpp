/*
 * Sends each call from widgets and battle units to the installed service object, or to a default
 * that forwards it to the game manager. The default stores no manager pointer: every call looks
 * the manager up again, so it follows one that is created or destroyed between calls. A single
 * global pointer picks the implementation, and setGameServices() only swaps that pointer.
 */
#include "game/core/services/game_services.h"

#include <memory>

#include "engine/core/object.h"
#include "game/core/data/translation.h"
#include "game/core/manager/game_manager.h"

namespace {

// The manager in the scene, if any; never creates one.
GameManager* existingManager() {
    // The shutdown test sits between the two lookups: a manager already held is still returned
    // during shutdown, but the scene is no longer searched.
    if (GameManager* held = GameManager::_instance.get()) return held;
    if (GameManager::isShuttingDown) return nullptr;
    return engine::findObjectOfType<GameManager>(true);
}

class ManagerServices final : public GameServices {
  public:
    void Effect_sound(std::string_view path, float delay) override {
        if (GameManager* gm = existingManager()) gm->Effect_sound(path, delay);
    }
    void Effect_sound(engine::AudioClipRef clip, float delay) override {
        if (GameManager* gm = existingManager()) gm->Effect_sound(std::move(clip), delay);
    }
    void Btn_sound() override {
        if (GameManager* gm = existingManager()) gm->Btn_sound();
    }
    std::string getString(std::string_view ko) override {
        GameManager* gm = existingManager();
        return gm ? gm->getString(ko) : std::string(ko);
    }
    int language() override {
        GameManager* gm = existingManager();
        return gm ? gm->Launguage : Translation::Korean;
    }
    void Toast(const std::string& text) override {
        if (GameManager* gm = GameManager::Instance()) gm->Toast(text);
    }
    void AlertDialog(const std::string& text, std::function<void()> func,
                     bool stopbackkey) override {
        if (GameManager* gm = GameManager::Instance())
            gm->AlertDialog(text, std::move(func), stopbackkey);
    }
    void Dialog(const std::string& top, const std::string& text,
                std::function<void()> onYes) override {
        if (GameManager* gm = GameManager::Instance()) gm->Dialog(top, text, std::move(onYes));
    }
};

GameServices* g_installed = nullptr;

GameServices& defaultServices() {
    static auto* services = new ManagerServices();  // never freed: used until the process ends
    return *services;
}

}  // namespace

// The choice is made on each call, so a reference kept across setGameServices() goes on pointing
// at the earlier services.
GameServices& gameServices() {
    return g_installed ? *g_installed : defaultServices();
}

void setGameServices(GameServices* services) {
    g_installed = services;
}
