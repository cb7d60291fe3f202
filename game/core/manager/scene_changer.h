#pragma once
// The fading scene change every scene goes through.
//
// One loader object, created on first use and kept across the load: it covers the screen with
// black whose opacity rises by scaled frame time / fade-out each frame; at full black it frees
// what nothing refers to, kills every running tween (so no tween timer of the old scene fires
// in the new one), stops the manager's effect sources (music goes on) and loads the scene;
// then the opacity falls by frame time / fade-in each frame and the loader removes itself.
// A request while a change is running is dropped. The fade runs on the engine's scaled time,
// so it stands still while the game is frozen.

#include <string>

#include "engine/core/object.h"

class SceneChanger : public engine::Behaviour {
  public:
    // Panel depth of the black cover.
    static constexpr int kCoverDepth = 10000;

    // Starts a change to `sceneName` unless one is running.
    static void change(const std::string& sceneName, float fadeOut = 0.1f, float fadeIn = 0.5f);
    // A change is running.
    static bool busy();
    // The running loader, or null.
    static SceneChanger* current();

    const std::string& sceneName() const { return sceneName_; }
    // Opacity of the black cover, 0 to 1.
    float alpha() const { return alpha_; }
    bool fadingIn() const { return fadingIn_; }

    void update() override;
    void onDestroy() override;

  private:
    void atFullBlack();
    void setCover(float alpha);

    std::string sceneName_;
    float fadeOut_ = 0.1f;
    float fadeIn_ = 0.5f;
    float alpha_ = 0.0f;
    bool fadingIn_ = false;
};
