#pragma once
// A scene component that loads another scene in the background while a spinner turns, and
// lets the new scene take over once it is ready.
//
// When enabled with a scene name in NextScene it starts the load with activation held back,
// checks it every 0.1 s, and once the load waits at 0.9 allows the activation 0.1 s later
// (checking again 0.1 s after that). The spinner `image` turns about z at 400 degrees per
// second times `direction`.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"

class Loading : public engine::Behaviour {
  public:
    // ---- fields, in declaration order -----------------------------------------------------
    // The scene to load, set in the scene's data.
    std::string NextScene;
    // The running background load.
    std::shared_ptr<engine::SceneLoad> async;
    // The spinner picture.
    engine::Ref<engine::GameObject> image;
    // Spin direction, +1 or -1.
    std::int32_t direction = 1;

    Loading() = default;
    explicit Loading(std::string nextScene) : NextScene(std::move(nextScene)) {}

    void onEnable() override;
    void update() override;

    // Degrees per second of the spinner.
    static constexpr float kSpinSpeed = 400.0f;
    // Progress at which a held-back load waits for its activation.
    static constexpr float kActivationProgress = 0.9f;
    // Seconds between two checks of the load.
    static constexpr float kCheckSeconds = 0.1f;

  private:
    engine::Routine LoadScene();
};

// The loading scene: a spinner over a dark screen that loads "Title".
inline constexpr const char* kLoadingSceneName = "Loading";
