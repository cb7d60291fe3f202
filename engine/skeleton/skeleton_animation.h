#pragma once
// The skeleton component: plays the animations of a skeleton data file on tracks.
//
// Each frame, in the skeletons phase (after tweens), every active skeleton advances by the
// frame's game time (or real time with useUnscaledTime) times its own time scale, the state's
// time scale and each track's time scale, and fires, in time order:
//   - event callbacks for the timed events passed (an event at time t fires in the frame whose
//     window [last, now) holds t; the events at the very end of a loop fire before the
//     completion of that loop);
//   - a completion callback each time a looping track finishes a loop, and once when a
//     non-looping track reaches its end (it then holds its last pose);
//   - start and end callbacks when an entry begins playing and when it is replaced, cleared
//     or followed by a queued entry.
// Callbacks may change the skeleton (set, add, clear, initialise) or destroy its object: the
// step stops at once for entries that are no longer current.
//
// Mirroring (flipX) and tint (color) are read by the renderer; initialize(true) sets them back
// to unmirrored white and drops every subscription, as a fresh skeleton.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/platform/callbacks.h"
#include "engine/skeleton/skeleton_data.h"

namespace engine {

class AnimationState;
class MeshRenderer;

// One event as it fires.
struct SkeletonEvent {
    const SkeletonEventData* data = nullptr;  // the definition in the skeleton data
    std::string name;
    float time = 0.0f;  // in the animation
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

class TrackEntry {
  public:
    int trackIndex() const { return trackIndex_; }
    const std::string& animationName() const { return animation_->name; }
    const SkeletonAnimationData& animation() const { return *animation_; }
    // The animation's duration.
    float animationEnd() const { return animation_->duration; }

    bool loop = false;
    float timeScale = 1.0f;

    // Seconds played (scaled), counting every loop.
    float trackTime() const { return trackTime_; }
    // The time within the animation: trackTime wrapped for loops, held at the end otherwise.
    float animationTime() const;
    // Track time at which a queued entry starts (0 for an entry set directly).
    float delay() const { return delay_; }
    bool isComplete() const { return completed_ > 0; }
    int completedLoops() const { return completed_; }

    CallbackList<TrackEntry&> onStart;
    CallbackList<TrackEntry&> onEnd;
    CallbackList<TrackEntry&> onComplete;
    CallbackList<TrackEntry&, const SkeletonEvent&> onEvent;

  private:
    friend class AnimationState;
    int trackIndex_ = 0;
    SkeletonDataRef data_;  // keeps the animation alive
    const SkeletonAnimationData* animation_ = nullptr;
    float trackTime_ = 0.0f;
    float delay_ = 0.0f;
    int completed_ = 0;
    bool started_ = false;
    bool ended_ = false;
    std::shared_ptr<TrackEntry> next_;
};

using TrackEntryRef = std::shared_ptr<TrackEntry>;

class AnimationState {
  public:
    explicit AnimationState(const Object* owner = nullptr) : owner_(owner) {}
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void setData(SkeletonDataRef data) { data_ = std::move(data); }
    const SkeletonDataRef& data() const { return data_; }

    // Plays `name` on `track` at once, replacing what the track played (its end fires). An
    // unknown name changes nothing and gives null (and one log line per name).
    TrackEntryRef setAnimation(int track, std::string_view name, bool loop);
    // Queues `name` after the last entry of the track: with delay <= 0 it starts when that
    // entry ends (at the end of its current loop for a looping one) plus delay; with delay > 0
    // that many seconds after the last entry started. An empty track starts it after delay.
    TrackEntryRef addAnimation(int track, std::string_view name, bool loop, float delay);
    void clearTrack(int track);
    void clearTracks();
    // The entry playing on a track, or null.
    TrackEntry* getCurrent(int track) const;
    int trackCount() const { return static_cast<int>(tracks_.size()); }

    float timeScale = 1.0f;

    CallbackList<TrackEntry&> onStart;
    CallbackList<TrackEntry&> onEnd;
    CallbackList<TrackEntry&> onComplete;
    CallbackList<TrackEntry&, const SkeletonEvent&> onEvent;

    // Advances every track by `delta` seconds (before the state's and tracks' time scales).
    void update(float delta);
    // Clears the tracks and drops every subscription.
    void reset();

  private:
    TrackEntryRef makeEntry(int track, std::string_view name, bool loop);
    void advance(int track, const TrackEntryRef& entry, float delta);
    // Plays [t0, stop) of the entry on `track`: its events, loops and completion. False once
    // the entry is no longer the track's current one (a handler changed the track).
    // `held` takes the entry (holdCurrent) before any of its callbacks runs.
    bool playSpan(int track, TrackEntry& cur, float t0, float stop, TrackEntryRef& held);
    // Fires the entry's events timed from `from` to `to` (`to` itself when inclusiveEnd);
    // false once the entry is no longer current.
    bool fireEvents(int track, TrackEntry& cur, float from, float to, bool inclusiveEnd,
                    TrackEntryRef& held);
    // Holds the track's current entry in `held` unless it holds it already.
    void holdCurrent(int track, TrackEntryRef& held) const;
    bool isCurrent(int track, const TrackEntry* entry) const;
    bool ownerAlive() const { return !owner_ || owner_->isAlive(); }
    void fireStart(TrackEntry& e);
    void fireEnd(TrackEntry& e);
    void fireComplete(TrackEntry& e);
    void fireEvent(TrackEntry& e, const SkeletonEventKey& key);

    const Object* owner_;
    SkeletonDataRef data_;
    std::vector<TrackEntryRef> tracks_;
    std::vector<std::string> reportedMissing_;
};

class SkeletonAnimation : public Behaviour {
  public:
    SkeletonAnimation();
    // A skeleton of the named data ("robot", "Skeletons/robot").
    explicit SkeletonAnimation(std::string_view dataName);
    // A copy for a copied object: data, time scales, mirroring and tint, starting on the
    // animation the original plays on track 0 (or its starting animation); the original's
    // tracks and subscriptions stay with it.
    SkeletonAnimation(const SkeletonAnimation& other);
    ~SkeletonAnimation() override;

    // ---- data ------------------------------------------------------------------------
    // Swaps the data; the tracks stay until initialize(true) (entries keep their own data).
    void setSkeletonData(SkeletonDataRef data);
    // Loads and swaps by name; an unknown name leaves the skeleton without data (logged).
    void setSkeletonDataName(std::string_view name);
    const SkeletonDataRef& skeletonData() const { return data_; }
    bool valid() const { return data_ != nullptr; }

    // Prepares the skeleton afresh: with overwrite (or when never initialised) the state is
    // emptied and loses its subscriptions, mirroring and tint are reset, and the starting
    // animation, if any, is set.
    void initialize(bool overwrite = true);

    AnimationState& state() { return state_; }
    const AnimationState& state() const { return state_; }

    // ---- conveniences of track 0 ------------------------------------------------------
    // The name of the animation on track 0 ("" when none).
    std::string animationName() const;
    // Sets track 0 to `name` with the `loop` flag below; "" clears track 0; the same name as
    // now playing changes nothing.
    void setAnimationName(std::string_view name);

    // Played on track 0 by initialize (as a template sets it).
    std::string startingAnimation;
    bool loop = false;

    // ---- time ------------------------------------------------------------------------
    float timeScale = 1.0f;
    // Advance on real frame time, unaffected by the engine's time scale.
    bool useUnscaledTime = false;

    // ---- look ------------------------------------------------------------------------
    bool flipX() const { return flipX_; }
    void setFlipX(bool mirrored) { flipX_ = mirrored; }
    const Color& color() const { return color_; }
    void setColor(const Color& c) { color_ = c; }
    void setAlpha(float a) { color_.a = a; }

    // The model's renderer on the same object (added when the skeleton wakes).
    MeshRenderer* meshRenderer() const;

    // Advances this skeleton by one frame's worth of `delta` seconds (the skeletons phase
    // calls it with the frame's game or real time).
    void step(float delta);

    void awake() override;
    void onDestroy() override;

    // The frame step of every active skeleton (registered in the skeletons phase).
    static void stepAll();
    // Number of live skeleton components.
    static std::size_t liveCount();

  private:
    void applyMaterials();

    SkeletonDataRef data_;
    AnimationState state_;
    bool initialized_ = false;
    bool flipX_ = false;
    Color color_ = Color::white();
};

}  // namespace engine
