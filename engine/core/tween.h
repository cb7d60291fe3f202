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
// Chains: `a.then(b)` holds b, unmoving, until a completes; b then plays on from the moment a
// ended (the time a frame ran past a's end counts for b), so a chain lasts exactly the sum of
// its parts at any frame rate, and b takes its start values from where a left them. A sequence
// strings steps together: `append` starts a new step after everything before it, `join` plays
// with the last appended step, intervals wait, callbacks run between steps. A chain breaks as
// one: a tween killed without completing (or dying with its object) takes the tweens waiting
// for it along, silently; killing a sequence kills every tween in it. Killed with complete,
// tweens jump to their ends in chain order and run their completions.
//
// Pausing: a paused tween keeps its place and neither plays nor counts its start delay until
// resumed; a paused sequence holds every tween in it. `pause(target)` / `resume(target)` reach
// every tween and sequence tied to the object.
//
//   // A 20 s timer whose completion is the action:
//   engine::tweens().delay(20.0f, &gameObject()).onComplete([this] { onTimeout(); });
//   // Fade a value:
//   engine::tweens().value(1.0f, 0.0f, 0.5f, [w](float a) { w->setAlpha(a); }, w).setDelay(1.5f);
//   // A booster: grow, hold for its duration, shrink, then end the item.
//   engine::tweens().sequence(&fx)
//       .append(engine::tweens().scale(fx.transform(), 1.2f, 0.3f))
//       .appendInterval(duration)
//       .append(engine::tweens().scale(fx.transform(), 0.0f, 0.2f))
//       .onComplete([this] { endBooster(); });

#include <cstdint>
#include <functional>
#include <memory>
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

    // Holds `next` (a tween that has not started moving and is in no sequence) until this one
    // completes; answers `next`, so calls chain: a.then(b).then(c). A tween may wait for
    // several, and several may wait for one. Refused with a log line when it would make a
    // loop. When this tween has already ended, `next` simply plays.
    Tween then(Tween next);
    // A paused tween stands still (its start delay too) until play() resumes it.
    Tween& pause();
    Tween& play();
    bool isPaused() const;

    // Ends the tween; with complete, it first jumps to its end value and runs onComplete (the
    // tweens waiting for it then play). Without complete the tweens waiting for it end too.
    void kill(bool complete = false);
    float duration() const;
    // Seconds played of the current loop.
    float elapsed() const;

  private:
    friend class Tweens;
    friend class Sequence;
    Tween(Tweens* service, std::uint32_t slot, std::uint32_t generation)
        : service_(service), slot_(slot), generation_(generation) {}
    Tweens* service_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

// A sequence under construction and, through tween(), the handle of the whole. Build it in
// the frame it is made: it starts playing in the next frame like any tween. Only tweens that
// have not started moving and wait for nothing can be added; each belongs to one sequence and
// is controlled through it (kill, pause, complete). On the sequence's handle, setDelay,
// setEase and setLoops do nothing.
class Sequence {
  public:
    Sequence() = default;

    // A new step, started when every tween of the steps before has completed.
    Sequence& append(Tween tween);
    // Adds to the last step: plays with what was appended last.
    Sequence& join(Tween tween);
    Sequence& appendInterval(float seconds);
    Sequence& appendCallback(std::function<void()> fn);
    // Runs once the last step has completed.
    Sequence& onComplete(std::function<void()> fn);
    Sequence& setId(std::string id);
    // Ties the sequence to an object: kill(target) and pause(target) reach it and it dies
    // with the object.
    Sequence& setTarget(Object* target);

    bool isActive() const { return tween_.isActive(); }
    void kill(bool complete = false) { tween_.kill(complete); }
    Tween tween() const { return tween_; }

  private:
    friend class Tweens;
    explicit Sequence(Tween handle) : tween_(handle) {}
    Sequence& add(Tween tween, bool newStep);
    Tween tween_;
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
    // An empty sequence (completes at once when nothing is added); tied to `target` if given.
    Sequence sequence(Object* target = nullptr);

    // ---- control ----------------------------------------------------------------------
    // Kills every tween tied to `target` (or with this id); answers how many.
    int kill(const Object& target, bool complete = false);
    // An empty id names no tween (kills nothing).
    int kill(std::string_view id, bool complete = false);
    int killAll(bool complete = false);
    bool isTweening(const Object& target) const;
    // Pauses or resumes every tween and sequence tied to `target`; answers how many.
    int pause(const Object& target);
    int resume(const Object& target);
    int activeCount() const { return active_; }

    // Global time scale of the tween clock (0 stops every tween but those ignoring it). A
    // negative or non-finite scale is refused with a log line.
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale);
    Ease defaultEase() const { return defaultEase_; }
    void setDefaultEase(Ease ease) { defaultEase_ = ease; }
    // Room reserved up front (sequences take their room from the same store as tweens); more
    // is taken when needed.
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
        Shake,
        Sequence
    };

  private:
    friend class Tween;
    friend class Sequence;
    static constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};
    // A slot as it was when linked: stale once the slot is recycled.
    struct Link {
        std::uint32_t index = 0;
        std::uint32_t generation = 0;
    };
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
        const Object* indexedTarget = nullptr;  // its key in byTarget_, while it has one
        // The slots filed under the same target before and after this one (kNoSlot: none).
        std::uint32_t tiedPrev = kNoSlot;
        std::uint32_t tiedNext = kNoSlot;
        std::string id;
        std::function<void(float)> setter;
        std::function<float()> getter;
        std::function<void()> onComplete;
        std::function<void()> onStep;
        std::function<void()> onUpdate;
        // Chains.
        bool paused = false;
        int waiting = 0;                  // tweens this one still waits for
        std::int64_t advancedFrame = -1;  // last frame it played in
        std::vector<Link> next;           // tweens waiting for this one
        Link sequence;                    // the sequence it belongs to (hasSequence)
        bool hasSequence = false;
        // Sequences only.
        std::vector<Link> members;
        std::vector<Link> lastStep;
        std::vector<Link> stepBefore;
        int pending = 0;  // members not yet completed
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
    Slot* resolve(Link l);
    Link linkOf(std::uint32_t index) const { return {index, slots_[index].generation}; }
    // Plays one tween for dt seconds (its own clock) in `frame`; `instant` lets a tween of no
    // length complete without time passing.
    void step(std::uint32_t index, double dt, std::int64_t frame, bool instant = false);
    // Plays one frame of a tween that only moves its value this frame (no callback, no end,
    // nothing waiting); false, with nothing done, for any other.
    bool movesOnly(Slot& s, double dt, std::int64_t frame);
    // After a tween or sequence completed: the tweens waiting for it move on, its sequence
    // counts it, each with `carry` seconds already past the end.
    void completed(const std::vector<Link>& next, Link sequence, bool hasSequence, double carry,
                   std::int64_t frame);
    void arrive(Link l, double carry, std::int64_t frame);
    void completeSequence(std::uint32_t index, double carry, std::int64_t frame);
    // Ends a tween and everything waiting for it or belonging to it, without callbacks.
    void drop(std::uint32_t index);
    // Ends a tween as kill(complete = true) does (endless loops and their chains are dropped).
    void complete(std::uint32_t index);
    void completeAllOf(std::uint32_t sequenceIndex);
    // A tween held back by what it waits for or by its sequence.
    bool held(const Slot& s);
    bool targetGone(const Slot& s) const {
        return (s.hasTarget && !s.target) || (s.transform && !s.holder);
    }
    bool reaches(Link from, Link to);
    void link(Link from, Link to);
    template <class Match>
    int killMatching(Match match, bool completeThem);
    // Ends the tweens named by `hit` (killed, or completed in chain order).
    int killLinks(const std::vector<Link>& hit, bool completeThem);
    // The live tweens tied to `target`, lowest slot first.
    std::vector<Link> tiedTo(const Object& target) const;
    // Files the slot under its target (`target` may be null: filed under nothing).
    void indexTarget(std::uint32_t index, const Object* target);
    int setPaused(const Object& target, bool paused);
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
    // Marks a slot used or free in `usedBits_`.
    void markUsed(std::uint32_t index, bool used);
    // The lowest used slot at or after `from`, or `end` when there is none before `end`.
    std::size_t nextUsed(std::size_t from, std::size_t end) const;

    // Slots in blocks that never move: every slot stays in place when more are added, also
    // during callbacks, and finding one by index is a shift and a mask.
    class SlotStore {
      public:
        Slot& operator[](std::size_t i) { return blocks_[i >> kShift][i & kMask]; }
        const Slot& operator[](std::size_t i) const { return blocks_[i >> kShift][i & kMask]; }
        std::size_t size() const { return size_; }
        Slot& emplace_back() {
            if (size_ == blocks_.size() << kShift)
                blocks_.push_back(std::make_unique<Slot[]>(std::size_t{1} << kShift));
            return (*this)[size_++];
        }
        // Grows to `n` fresh slots (never shrinks).
        void grow(std::size_t n) {
            while (size_ < n) emplace_back();
        }

      private:
        static constexpr unsigned kShift = 5;
        static constexpr std::size_t kMask = (std::size_t{1} << kShift) - 1;
        std::vector<std::unique_ptr<Slot[]>> blocks_;
        std::size_t size_ = 0;
    };
    SlotStore slots_;
    // One bit per slot, set while it is used: a frame visits only the used slots, lowest
    // first, however many the store has room for.
    std::vector<std::uint64_t> usedBits_;
    // The slots tied to each target, so kill, pause and isTweening by target skip every other
    // slot: a list through the slots (tiedPrev, tiedNext) per target, whose first slot is found
    // by the target's address in an open-addressed table. Filing and unfiling a slot allocate
    // nothing once the table has room. A dead target's slots stay filed under its address until
    // released; a lookup checks the slot's own reference, so a new object at that address never
    // matches them.
    class TargetTable {
      public:
        // The first slot filed under `target`, or kNoSlot.
        std::uint32_t head(const Object* target) const {
            const std::size_t i = find(target);
            return i == kMissing ? kNoSlot : entries_[i].head;
        }
        // Files `slot` as the first under `target` (there may be none yet).
        void setHead(const Object* target, std::uint32_t slot);
        // Drops `target` from the table.
        void erase(const Object* target);

      private:
        struct Entry {
            const Object* key = nullptr;
            std::uint32_t head = kNoSlot;
        };
        static constexpr std::size_t kMissing = ~std::size_t{0};
        std::size_t home(const Object* key) const;
        std::size_t find(const Object* key) const;
        std::vector<Entry> entries_;  // a power of two long, at most half full
        std::size_t count_ = 0;
    };
    TargetTable byTarget_;
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> deferred_;
    int callbackDepth_ = 0;
    int active_ = 0;
    float timeScale_ = 1.0f;
    Ease defaultEase_ = Ease::OutQuad;
    std::uint32_t shakeCounter_ = 0;
};

// The one tween service of the process.
Tweens& tweens();

}  // namespace engine
