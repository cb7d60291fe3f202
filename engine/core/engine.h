#pragma once
// The world and its frame driver: one per process. Tests reset it between cases.
//
// One frame runs these phases in order:
//   Input -> MainQueue (backend answers) -> Start (new behaviours) -> Update -> Timers (named
//   timers and routines) -> Tweens -> Skeletons -> Triggers -> LateUpdate -> Destroy (end of
//   frame destruction) -> SceneLoad -> Draw
// The engine does its own work of a phase first, then runs the systems registered for it in
// registration order. The kit's systems (input, audio, platform services, skeletons, triggers,
// UI order) are added together from one fixed list: engine/systems/systems.h.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Object;

enum class Phase : std::uint8_t {
    Input,
    MainQueue,
    Start,
    Update,
    Timers,
    Tweens,
    Skeletons,
    Triggers,
    LateUpdate,
    Destroy,
    SceneLoad,
    Draw,
    Count
};

using HookId = std::uint64_t;

class Engine {
  public:
    static Engine& instance();

    // Destroys every object (delivering onDisable/onDestroy), drops timers, routines, tweens,
    // queued main-thread work and pending scene loads, and sets time back to zero, the time
    // scale to 1 and the frame count to 0. Registered systems, scenes and templates stay (a
    // RegistrationScope takes back those made inside it: registrations.h); reset hooks run last.
    void reset();

    // Runs one frame of `dt` real seconds.
    void step(float dt);
    // Runs one frame of the fixed step (1/40 s unless changed).
    void step() { step(fixedDeltaTime_); }
    // Window mode: waits until the frame interval of the target frame rate has passed since the
    // previous frame, then runs one frame of the wall time that passed (at most 1/3 s).
    void stepRealtime();

    float fixedDeltaTime() const { return fixedDeltaTime_; }
    void setFixedDeltaTime(float dt) { fixedDeltaTime_ = dt; }
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // ---- extension points -----------------------------------------------------------
    HookId addSystem(Phase phase, std::string name, std::function<void()> fn);
    void removeSystem(HookId id);
    bool hasSystem(HookId id) const;
    // The names of the systems of a phase, in the order they run.
    std::vector<std::string> systemNames(Phase phase) const;
    // Runs at the end of every reset (for registries of later layers).
    HookId addResetHook(std::function<void()> fn);
    void removeResetHook(HookId id);
    // Runs when an object or component is destroyed, as its Refs become null.
    HookId addDestroyListener(std::function<void(Object&)> fn);
    void removeDestroyListener(HookId id);

    // ---- application ----------------------------------------------------------------
    // Asks the process to end; the runner stops after the current frame. Delivers
    // onApplicationQuit to every behaviour once.
    void quit();
    bool quitRequested() const { return quitRequested_; }
    // Delivers onApplicationPause(paused) to every behaviour.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    // True while a frame is running; phase() names the running phase.
    bool inFrame() const { return inFrame_; }
    Phase phase() const { return phase_; }

    // ---- time (read through Time) ----------------------------------------------------
    double timeSeconds() const { return time_; }
    double unscaledTimeSeconds() const { return unscaledTime_; }
    double realtimeSeconds() const { return realtime_; }
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    std::int64_t frameCount() const { return frameCount_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale);

  private:
    Engine();
    void runPhase(Phase phase);
    void runSystems(Phase phase);

    struct System {
        HookId id;
        Phase phase;
        std::string name;
        // Shared, so a running system is held by a count while it may remove itself.
        std::shared_ptr<const std::function<void()>> fn;
    };
    // Bit p: some system runs in phase p (most phases have none).
    void refreshSystemPhases();
    std::uint32_t systemPhases_ = 0;
    struct Hook {
        HookId id;
        std::function<void()> fn;
    };
    struct DestroyHook {
        HookId id;
        std::function<void(Object&)> fn;
    };

    std::vector<System> systems_;
    std::vector<Hook> resetHooks_;
    std::vector<DestroyHook> destroyHooks_;
    HookId nextHook_ = 1;

    float fixedDeltaTime_ = 1.0f / 40.0f;
    int targetFrameRate_ = 40;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    double realtime_ = 0.0;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    std::int64_t frameCount_ = 0;
    float timeScale_ = 1.0f;
    bool quitRequested_ = false;
    bool quitDelivered_ = false;
    bool paused_ = false;
    bool inFrame_ = false;
    Phase phase_ = Phase::Input;
    std::int64_t lastRealtimeTick_ = 0;

    friend struct EngineAccess;
    friend void notifyDestroyed(Object&);
};

// Time values of the current frame.
struct Time {
    // Scaled frame time (real frame time x time scale).
    static float deltaTime() { return Engine::instance().deltaTime(); }
    static float unscaledDeltaTime() { return Engine::instance().unscaledDeltaTime(); }
    // Scaled seconds since the start (or the last reset).
    static float time() { return static_cast<float>(Engine::instance().timeSeconds()); }
    static float unscaledTime() {
        return static_cast<float>(Engine::instance().unscaledTimeSeconds());
    }
    // Real seconds since the start: the sum of frame times when stepping at a fixed rate, so
    // tests stay reproducible.
    static float realtimeSinceStartup() {
        return static_cast<float>(Engine::instance().realtimeSeconds());
    }
    static std::int64_t frameCount() { return Engine::instance().frameCount(); }
    static float timeScale() { return Engine::instance().timeScale(); }
    static void setTimeScale(float scale) { Engine::instance().setTimeScale(scale); }
};

}  // namespace engine
