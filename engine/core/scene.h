#pragma once
// Scenes: registered by name with a builder (from the library's explicit registration
// function, like templates); a load happens in the scene-load phase at the end
// of the frame: every root object not marked to survive is destroyed, then the builder runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

using SceneBuilder = std::function<void()>;

// A background load. Progress runs from 0 to 0.9 while loading; with activation held back it
// waits at 0.9 until allowSceneActivation is set, then the scene replaces the current one at
// the end of that frame and the load is done (progress 1).
class SceneLoad {
  public:
    explicit SceneLoad(std::string name) : name_(std::move(name)) {}
    const std::string& sceneName() const { return name_; }
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation() const { return allow_; }
    void setAllowSceneActivation(bool allow) { allow_ = allow; }

  private:
    friend class Scenes;
    std::string name_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool allow_ = true;
    bool cancelled_ = false;
};

class Scenes {
  public:
    // Registrations stay across engine resets.
    static void registerScene(std::string name, SceneBuilder builder);
    static bool hasScene(std::string_view name);

    // Loads `name` at the end of the current frame (a later request in the same frame wins).
    // An unknown name is logged and changes nothing.
    static void load(std::string_view name);
    // Starts a background load; activation waits while allowSceneActivation is false. Null for
    // an unknown name (logged).
    static std::shared_ptr<SceneLoad> loadAsync(std::string_view name,
                                                bool allowSceneActivation = true);

    // The name of the scene loaded last ("" before the first load).
    static const std::string& activeScene();

    // Called after each scene is built, with its name.
    static std::uint64_t addSceneLoadedListener(std::function<void(const std::string&)> fn);
    static void removeSceneLoadedListener(std::uint64_t id);

    // Engine internals: the scene-load phase and reset.
    static void runLoadPhase();
    static void resetState();
};

}  // namespace engine
