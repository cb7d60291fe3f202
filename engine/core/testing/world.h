#pragma once
// A deterministic test world: resets the engine, seeds the random generator, points the
// preferences at a fresh temporary folder, and steps frames of a fixed 1/40 s. It takes back
// what was registered during its lifetime (templates, scenes, systems, hooks and listeners:
// registrations.h) when it ends, so the next case starts from what was there before it.

#include <cstdint>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/registrations.h"

namespace engine::testing {

class World {
  public:
    explicit World(int seed = 1234, float dt = 1.0f / 40.0f);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    float dt() const { return dt_; }
    void setDt(float dt) { dt_ = dt; }

    // Runs `frames` frames.
    void step(int frames = 1);
    // Runs as many frames as `seconds` spans (rounded to the nearest frame count).
    void stepSeconds(float seconds);

    GameObject& create(std::string name = "GameObject", GameObject* parent = nullptr) {
        return GameObject::create(std::move(name), parent);
    }
    // An object with one component of type T.
    template <class T, class... Args>
    T& createWith(std::string name, Args&&... args) {
        return create(std::move(name)).addComponent<T>(std::forward<Args>(args)...);
    }

    const std::string& prefsDir() const { return prefsDir_; }
    // A restart as far as preferences go: the values in memory are dropped and re-read.
    void restartPrefs();

  private:
    // First member: it closes last, after the destructor's reset.
    RegistrationScope registrations_;
    std::string prefsDir_;
    float dt_;
};

}  // namespace engine::testing
