#pragma once
// The tween service: moves, scales, rotations, float values through a setter, position shakes
// and pure delays, with start delay, ease, loops and callbacks.
//
// Clock: every tween advances by the frame's real time multiplied by the service's own global
// time scale; the engine's time scale does not apply. A tween marked setIgnoreTimeScale(true)
// advances on real time alone. A tween created during a frame starts advancing in the next
// frame, so a 2.5 s tween completes 2.5 s after the call. Start values are taken when the tween
// starts moving (after its start delay).
//
// A tween tied to a target object (every transform tween is tied to its object) dies silently,
// without callbacks, when that object is destroyed. Capacity grows on demand; no tween is ever
// refused.
//
//   // A 20 s timer whose completion is the action:
//   engine::tweens().delay(20.0f, &gameObject()).onComplete([this] { onTimeout(); });
//   // Fade a value:
//   engine::tweens().value(1.0f, 0.0f, 0.5f, [w](float a) { w->setAlpha(a); }, w).setDelay(1.5f);

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class GameObject;
class Transform;
class Tweens;

enum class Ease : std::uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The eased fraction of `t` in 0..1 (back eases use the standard overshoot 1.70158).
float evaluateEase(Ease ease, float t);

enum class LoopType : std::uint8_t { Restart, Yoyo };

// Handle to a running tween. Cheap to copy; all calls are ignored once the tween has ended or
// was killed (handles are checked by generation, so a recycled slot is never confused).
class Tween {
  public:
    Tween() = default;

    bool isActive() const;
    Tween& setDelay(float seconds);
    Tween& setEase(Ease ease);
    // loops: 1 plays once, -1 loops without end.
    Tween& setLoops(int loops, LoopType type = LoopType::Restart);
    Tween& onComplete(std::function<void()> fn);
    // Runs each time one loop completes (also the last one, before onComplete).
    Tween& onStepComplete(std::function<void()> fn);
    // Runs after each advance of the value.
    Tween& onUpdate(std::function<void()> fn);
    Tween& setId(std::string id);
    // Ties the tween to an object: kill(target) reaches it and it dies with the object.
    Tween& setTarget(Object* target);
    Tween& setIgnoreTimeScale(bool ignore = true);

    // Ends the tween; with complete, it first jumps to its end value and runs onComplete.
    void kill(bool complete = false);
    float duration() const;
    // Seconds played of the current loop.
    float elapsed() const;

  private:
    friend class Tweens;
    Tween(Tweens* service, std::uint32_t slot, std::uint32_t generation)
        : service_(service), slot_(slot), generation_(generation) {}
    Tweens* service_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

class Tweens {
  public:
    // ---- creation ---------------------------------------------------------------------
    Tween moveLocal(Transform& t, Vec3 to, float duration);
    Tween moveLocalX(Transform& t, float to, float duration);
    Tween moveLocalY(Transform& t, float to, float duration);
    Tween moveLocalZ(Transform& t, float to, float duration);
    // World position.
    Tween move(Transform& t, Vec3 to, float duration);
    Tween scale(Transform& t, Vec3 to, float duration);
    Tween scale(Transform& t, float to, float duration) {
        return scale(t, Vec3{to, to, to}, duration);
    }
    // Local rotation about z, in degrees.
    Tween rotateZ(Transform& t, float toDegrees, float duration);
    // A float from `from` to `to` handed to `setter` each advance; tied to `target` if given.
    Tween value(float from, float to, float duration, std::function<void(float)> setter,
                Object* target = nullptr);
    // A float read through `getter` when the tween starts, moved to `to`.
    Tween value(std::function<float()> getter, std::function<void(float)> setter, float to,
                float duration, Object* target = nullptr);
    // Shakes the local position around where it was when the shake started, and puts it back
    // at the end. vibrato: direction changes per second; randomness: 0..180 degrees of change
    // between directions; fadeOut: the strength falls to 0 over the duration.
    Tween shakePosition(Transform& t, float duration, Vec3 strength, int vibrato = 10,
                        float randomness = 90.0f, bool fadeOut = true);
    Tween shakePosition(Transform& t, float duration, float strength, int vibrato = 10,
                        float randomness = 90.0f, bool fadeOut = true) {
        return shakePosition(t, duration, Vec3{strength, strength, 0.0f}, vibrato, randomness,
                             fadeOut);
    }
    // Nothing moves: only the delay, loops and callbacks. Tied to `target` if given.
    Tween delay(float duration, Object* target = nullptr);

    // ---- control ----------------------------------------------------------------------
    // Kills every tween tied to `target` (or with this id); answers how many.
    int kill(const Object& target, bool complete = false);
    // An empty id names no tween (kills nothing).
    int kill(std::string_view id, bool complete = false);
    int killAll(bool complete = false);
    bool isTweening(const Object& target) const;
    int activeCount() const { return active_; }

    // Global time scale of the tween clock (0 stops every tween but those ignoring it). A
    // negative or non-finite scale is refused with a log line.
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale);
    Ease defaultEase() const { return defaultEase_; }
    void setDefaultEase(Ease ease) { defaultEase_ = ease; }
    // Room reserved up front; more is taken when needed.
    void setCapacity(int tweens, int sequences);
    int capacity() const { return static_cast<int>(slots_.size()); }

    // Advances every tween by one frame (called by the engine in the tween phase).
    void advance(float realDelta);
    // Drops every tween without callbacks and restores the defaults.
    void reset();

    enum class Kind : std::uint8_t {
        Delay,
        LocalPosition,
        LocalX,
        LocalY,
        LocalZ,
        WorldPosition,
        Scale,
        RotateZ,
        Value,
        Shake
    };

  private:
    friend class Tween;
    struct Slot {
        std::uint32_t generation = 0;
        bool used = false;
        bool started = false;
        bool ignoreTimeScale = false;
        bool forward = true;
        Kind kind = Kind::Delay;
        Ease ease = Ease::Linear;
        LoopType loopType = LoopType::Restart;
        std::int64_t createdFrame = 0;
        int loops = 1;
        int completedLoops = 0;
        float duration = 0.0f;
        float delay = 0.0f;
        double delayElapsed = 0.0;
        double elapsed = 0.0;
        Vec3 from{};
        Vec3 to{};
        // Shake settings.
        int vibrato = 10;
        float randomness = 90.0f;
        bool fadeOut = true;
        std::uint32_t shakeSeed = 0;
        Transform* transform = nullptr;
        Ref<Object> holder;  // the object of `transform`
        Ref<Object> target;
        bool hasTarget = false;
        std::string id;
        std::function<void(float)> setter;
        std::function<float()> getter;
        std::function<void()> onComplete;
        std::function<void()> onStep;
        std::function<void()> onUpdate;
    };

    Tween create(Kind kind, float duration, Transform* t, Object* target);
    // A tween of `t` towards `to` (a single value goes in to.x).
    Tween transformTween(Kind kind, Transform& t, Vec3 to, float duration);
    Tween transformTween(Kind kind, Transform& t, float to, float duration);
    Slot* resolve(const Tween& h);
    const Slot* resolve(const Tween& h) const;
    void startValues(Slot& s);
    void apply(Slot& s, float fraction);
    void applyShake(Slot& s, float fraction);
    void finish(std::uint32_t index, bool runComplete);
    void release(std::uint32_t index);
    void clearCallbacks(Slot& s);
    // Runs a callback stored in a slot; slots released meanwhile are recycled afterwards, so a
    // running callback is never overwritten.
    template <class F>
    void guarded(F&& f) {
        ++callbackDepth_;
        f();
        if (--callbackDepth_ == 0) flushDeferred();
    }
    void flushDeferred();

    // A deque keeps every slot in place when more are added, also during callbacks.
    std::deque<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> deferred_;
    int callbackDepth_ = 0;
    int active_ = 0;
    float timeScale_ = 1.0f;
    Ease defaultEase_ = Ease::OutQuad;
    int sequenceCapacity_ = 0;
    std::uint32_t shakeCounter_ = 0;
};

// The one tween service of the process.
Tweens& tweens();

}  // namespace engine
