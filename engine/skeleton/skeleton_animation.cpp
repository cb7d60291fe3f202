/*
 * Plays skeleton animations on numbered tracks and reports start, event, complete and end to
 * listeners. Each frame stepAll passes the frame time to every active skeleton, whose
 * AnimationState advances its tracks one by one. A track holds one current entry and a linked
 * queue behind it; advance plays the current entry through playSpan and hands over when the next
 * one is due. Listeners may replace entries, clear tracks or destroy the owner, so after a
 * callback the stepping code checks isCurrent or ownerAlive before it goes on.
 */
#include "engine/skeleton/skeleton_animation.h"
#include "engine/systems/systems.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/skeleton/mesh_renderer.h"

namespace engine {

namespace {

// Loops one frame may run through; a guard against zero-length or huge steps.
constexpr int kMaxLoopsPerStep = 10000;
// Caps the handovers on one track in one step, since queued entries with a delay of 0 can follow
// each other without using any time.
constexpr int kMaxEntriesPerStep = 64;

// Plain pointers, not owned: constructors add to live and the destructor removes. The snapshot is
// the copy stepAll walks, so a skeleton created by a callback can grow live without upsetting that
// loop.
struct SkeletonRegistry {
    std::vector<SkeletonAnimation*> live;
    std::vector<SkeletonAnimation*> snapshot;
};

SkeletonRegistry& registry() {
    static SkeletonRegistry r;
    return r;
}

void ensureSystem() {
    installSystems();
}

// Negative, NaN and infinite values become 0, so a bad delta or scale stops time instead of
// running it backwards.
float sanitize(float v) {
    return std::isfinite(v) && v > 0 ? v : 0.0f;
}

// Shared materials per data name: every skeleton of one data draws with the same ones.
std::vector<MaterialRef> sharedMaterialsFor(const SkeletonData& data) {
    // Keyed by name, and the returned vector holds the same Material pointers for every caller, so
    // a change to one of these materials shows on all skeletons of that data.
    static std::map<std::string, std::vector<MaterialRef>> cache;
    static auto shader = std::make_shared<const Shader>(Shader{"Skeleton"});
    auto& slot = cache[data.name()];
    if (slot.empty()) slot.push_back(std::make_shared<Material>(data.name() + "_Material", shader));
    return slot;
}

}  // namespace

// ---- TrackEntry

float TrackEntry::animationTime() const {
    // With a duration of 2 and a track time of 5, a looping entry gives 1 and a non-looping one
    // stays at 2. A negative track time, a start delay still running, gives 0.
    const float d = animation_->duration;
    if (trackTime_ <= 0) return 0.0f;
    if (d <= 0) return 0.0f;
    if (loop) return std::fmod(trackTime_, d);
    return std::min(trackTime_, d);
}

// ---- AnimationState

TrackEntryRef AnimationState::makeEntry(int track, std::string_view name, bool loop) {
    // The track number sizes tracks_, so this limit keeps the vector to 1001 slots at most.
    if (track < 0 || track > 1000) {
        log("skeleton: track " + std::to_string(track) + " is out of range");
        return nullptr;
    }
    const SkeletonAnimationData* anim = data_ ? data_->findAnimation(name) : nullptr;
    if (!anim) {
        const std::string key(name);
        // A name is logged when first missed and then remembered, so a request repeated every
        // frame does not flood the log.
        if (std::find(reportedMissing_.begin(), reportedMissing_.end(), key) ==
            reportedMissing_.end()) {
            reportedMissing_.push_back(key);
            log("skeleton " + (data_ ? data_->name() : std::string("(no data)")) +
                ": no animation \"" + key + "\"");
        }
        return nullptr;
    }
    auto e = std::make_shared<TrackEntry>();
    e->trackIndex_ = track;
    e->data_ = data_;
    e->animation_ = anim;
    e->loop = loop;
    return e;
}

// An unknown name returns null before the track is touched, so the current animation plays on.
// Otherwise the new entry is in its slot before the old one's end is reported, and the old queue
// is dropped. Start is reported by the next update, not here.
TrackEntryRef AnimationState::setAnimation(int track, std::string_view name, bool loop) {
    TrackEntryRef e = makeEntry(track, name, loop);
    if (!e) return nullptr;
    if (static_cast<int>(tracks_.size()) <= track)
        tracks_.resize(static_cast<std::size_t>(track) + 1);
    TrackEntryRef old = std::move(tracks_[static_cast<std::size_t>(track)]);
    tracks_[static_cast<std::size_t>(track)] = e;
    if (old) {
        old->next_.reset();
        fireEnd(*old);
    }
    return e;
}

TrackEntryRef AnimationState::addAnimation(int track, std::string_view name, bool loop,
                                           float delay) {
    TrackEntryRef e = makeEntry(track, name, loop);
    if (!e) return nullptr;
    if (!std::isfinite(delay)) delay = 0;
    if (static_cast<int>(tracks_.size()) <= track)
        tracks_.resize(static_cast<std::size_t>(track) + 1);
    TrackEntryRef& slot = tracks_[static_cast<std::size_t>(track)];
    if (!slot) {
        // On an empty track the delay becomes negative track time: with a delay of 0.5 the entry
        // counts up from -0.5 and plays once it passes 0.
        e->trackTime_ = -std::max(delay, 0.0f);
        slot = e;
        return e;
    }
    TrackEntry* last = slot.get();
    while (last->next_) last = last->next_.get();
    // A delay of 0 or less counts from the end of the last entry. For a duration of 2 and a track
    // time of 5, a looping entry gives 2 * (1 + 2) = 6, the end of the loop in progress, and -0.5
    // would give 5.5. A non-looping entry already past its end gives its present time, so the
    // switch is due at once.
    if (delay <= 0) {
        const float d = last->animation_->duration;
        if (d > 0) {
            if (last->loop) {
                delay += d * (1.0f + std::floor(std::max(last->trackTime_, 0.0f) / d));
            } else {
                delay += std::max(d, last->trackTime_);
            }
        } else {
            delay = std::max(last->trackTime_, 0.0f);
        }
    }
    // Measured on the track time of the entry before it, which is what advance compares it with,
    // so that entry's time scale stretches the wait too.
    e->delay_ = std::max(delay, 0.0f);
    last->next_ = e;
    return e;
}

// The slot is emptied before the end is reported, so an animation that an end listener sets on
// this track stays.
void AnimationState::clearTrack(int track) {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return;
    TrackEntryRef old = std::move(tracks_[static_cast<std::size_t>(track)]);
    tracks_[static_cast<std::size_t>(track)].reset();
    if (old) {
        old->next_.reset();
        fireEnd(*old);
    }
}

void AnimationState::clearTracks() {
    // The size is read again on each pass because an end listener may add tracks. What a listener
    // puts on a track already passed is dropped by the final clear, with no end reported.
    for (int i = 0; i < static_cast<int>(tracks_.size()); ++i) clearTrack(i);
    tracks_.clear();
}

TrackEntry* AnimationState::getCurrent(int track) const {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return nullptr;
    return tracks_[static_cast<std::size_t>(track)].get();
}

// Also removes the state's listeners and sets the time scale back to 1, so callers must subscribe
// again afterwards.
void AnimationState::reset() {
    onStart.clear();
    onEnd.clear();
    onComplete.clear();
    onEvent.clear();
    // Ends are not reported: nobody listens any more.
    for (auto& t : tracks_) {
        if (t) t->next_.reset();
    }
    tracks_.clear();
    timeScale = 1.0f;
}

// Must run while the entry is still in its slot, before the callback. Only the first call takes a
// reference; later ones find held already set.
void AnimationState::holdCurrent(int track, TrackEntryRef& held) const {
    if (!held) held = tracks_[static_cast<std::size_t>(track)];
}

// False once the owner is gone, the tracks were cleared or another entry took the slot. The caller
// must then return without touching the track again.
bool AnimationState::isCurrent(int track, const TrackEntry* entry) const {
    return ownerAlive() && track < static_cast<int>(tracks_.size()) &&
           tracks_[static_cast<std::size_t>(track)].get() == entry;
}

void AnimationState::fireStart(TrackEntry& e) {
    e.started_ = true;
    e.onStart(e);
    onStart(e);
}

void AnimationState::fireEnd(TrackEntry& e) {
    // The flag is set before the callbacks, so an entry reports its end once even if a listener
    // clears the track again.
    if (e.ended_) return;
    e.ended_ = true;
    e.onEnd(e);
    onEnd(e);
}

void AnimationState::fireComplete(TrackEntry& e) {
    e.onComplete(e);
    onComplete(e);
}

void AnimationState::fireEvent(TrackEntry& e, const SkeletonEventKey& key) {
    SkeletonEvent ev;
    ev.data = e.data_ ? e.data_->findEvent(key.data.name) : nullptr;
    ev.name = key.data.name;
    ev.time = key.time;
    ev.intValue = key.data.intValue;
    ev.floatValue = key.data.floatValue;
    ev.stringValue = key.data.stringValue;
    e.onEvent(e, ev);
    onEvent(e, ev);
}

// A delta of 0 still visits the tracks, so a paused state reports the start of new entries. The
// loop goes by index and rereads the size because callbacks may resize tracks_.
void AnimationState::update(float delta) {
    delta = sanitize(delta) * sanitize(timeScale);
    for (int i = 0; i < static_cast<int>(tracks_.size()); ++i) {
        // advance holds the entry itself before any callback can replace it.
        if (const TrackEntryRef& e = tracks_[static_cast<std::size_t>(i)]) advance(i, e, delta);
        if (!ownerAlive()) return;
    }
}

// Fires the keys from `from` up to but not including `to`, so a key at 0.5 fires once across the
// steps 0 to 0.5 and 0.5 to 1. The end counts only when a loop or the animation finishes. The keys
// must be in time order, as the first one past the window ends the search.
bool AnimationState::fireEvents(int track, TrackEntry& cur, float from, float to, bool inclusiveEnd,
                                TrackEntryRef& held) {
    for (const auto& key : cur.animation_->events) {
        if (key.time < from) continue;
        if (inclusiveEnd ? key.time > to : key.time >= to) break;
        holdCurrent(track, held);
        fireEvent(cur, key);
        if (!isCurrent(track, &cur)) return false;
    }
    return true;
}

// Plays one entry from t0 to stop in its own track time. The time is stored after a span's events
// and before complete, so event listeners still read the earlier time. False means a callback took
// the entry off the track.
bool AnimationState::playSpan(int track, TrackEntry& cur, float t0, float stop,
                              TrackEntryRef& held) {
    const float d = cur.animation_->duration;
    if (stop <= 0) {
        cur.trackTime_ = stop;  // still waiting for a start delay
    } else if (d <= 0) {
        cur.trackTime_ = stop;
        // A zero-length animation completes once, or when looping once in every step that moves
        // time.
        if ((cur.loop && stop > t0) || cur.completed_ == 0) {
            if (!fireEvents(track, cur, 0.0f, 0.0f, true, held)) return false;
            ++cur.completed_;
            holdCurrent(track, held);
            fireComplete(cur);
            if (!isCurrent(track, &cur)) return false;
        }
    } else if (cur.loop) {
        // completed_ is also the index of the current loop. With a duration of 1, a step from 0.5
        // to 2.5 plays 0.5 to 1 and 0 to 1, each with a complete, then 0 to 0.5 of the third loop.
        float pos = std::max(t0, 0.0f);
        for (int guard = 0; guard < kMaxLoopsPerStep; ++guard) {
            const float loopStart = static_cast<float>(cur.completed_) * d;
            const float loopEnd = loopStart + d;
            const float la = std::max(pos - loopStart, 0.0f);
            if (stop >= loopEnd) {
                if (!fireEvents(track, cur, la, d, true, held)) return false;
                cur.trackTime_ = loopEnd;
                ++cur.completed_;
                holdCurrent(track, held);
                fireComplete(cur);
                if (!isCurrent(track, &cur)) return false;
                pos = loopEnd;
                // When the step ends exactly on the loop's end, keys at time 0 of the next loop
                // wait for the next step.
                if (pos >= stop) break;
            } else {
                if (!fireEvents(track, cur, la, stop - loopStart, false, held)) return false;
                cur.trackTime_ = stop;
                break;
            }
        }
        cur.trackTime_ = stop;
    } else {
        const float a = std::max(t0, 0.0f);
        // After completing, time still runs on without events, so that the delay of a queued entry
        // can come due.
        if (cur.completed_ > 0) {
            cur.trackTime_ = stop;
        } else if (stop >= d) {
            if (!fireEvents(track, cur, a, d, true, held)) return false;
            cur.trackTime_ = stop;
            cur.completed_ = 1;
            holdCurrent(track, held);
            fireComplete(cur);
            if (!isCurrent(track, &cur)) return false;
        } else {
            if (!fireEvents(track, cur, a, stop, false, held)) return false;
            cur.trackTime_ = stop;
        }
    }
    return true;
}

// `first` refers to the slot in tracks_, which a callback may resize, so it is read only once, at
// the top.
void AnimationState::advance(int track, const TrackEntryRef& first, float delta) {
    // The entry is held by count (a callback may replace it on the track) from just before
    // the first callback of the step; a step that runs none takes no hold.
    TrackEntry* cur = first.get();
    TrackEntryRef held;
    for (int hop = 0; cur && hop < kMaxEntriesPerStep; ++hop) {
        if (!cur->started_) {
            holdCurrent(track, held);
            fireStart(*cur);
            if (!isCurrent(track, cur)) return;
        }
        // Scale, time and queue are read after the start callbacks, since those may change them.
        const float scale = sanitize(cur->timeScale);
        const float scaled = delta * scale;
        const float t0 = cur->trackTime_;
        const float t1 = t0 + scaled;
        // The entry queued now, held only when it takes over in this step.
        const TrackEntry* queued = cur->next_.get();
        const bool switching = queued && t1 >= queued->delay_;
        TrackEntryRef next = switching ? cur->next_ : nullptr;
        // A delay already passed gives an empty span at t0, so time never steps back.
        const float stop = switching ? std::max(t0, next->delay_) : t1;

        if (!playSpan(track, *cur, t0, stop, held)) return;

        if (!switching) return;
        // The queued entry takes over with the time left of this frame.
        const float leftover = scale > 0 ? (scaled - (stop - t0)) / scale : 0.0f;
        // The order matters: the hold reads the slot, so it comes before the slot is overwritten,
        // and the new entry is in place before the old one reports its end. The old entry is
        // released only when held moves on.
        holdCurrent(track, held);
        tracks_[static_cast<std::size_t>(track)] = next;
        cur->next_.reset();
        fireEnd(*cur);
        if (!isCurrent(track, next.get())) return;
        held = std::move(next);
        cur = held.get();
        // Leftover time is free of the old entry's scale, so the next one applies its own. At
        // scale 2, a delta of 0.3 from 0.9 with a delay of 1 uses 0.1 of 0.6 and passes on 0.25.
        delta = std::max(leftover, 0.0f);
    }
}

// ---- SkeletonAnimation

SkeletonAnimation::SkeletonAnimation() : state_(this) {
    ensureSystem();
    registry().live.push_back(this);
}

SkeletonAnimation::SkeletonAnimation(std::string_view dataName) : SkeletonAnimation() {
    setSkeletonDataName(dataName);
}

// The copy starts what the other plays on track 0 as a fresh entry. Track time, queue, other
// tracks and state listeners are not carried over.
SkeletonAnimation::SkeletonAnimation(const SkeletonAnimation& other)
    : Behaviour(other),
      startingAnimation(other.animationName().empty() ? other.startingAnimation
                                                      : other.animationName()),
      loop(other.loop),
      timeScale(other.timeScale),
      useUnscaledTime(other.useUnscaledTime),
      data_(other.data_),
      state_(this),
      flipX_(other.flipX_),
      color_(other.color_) {
    ensureSystem();
    registry().live.push_back(this);
    state_.setData(data_);
    state_.timeScale = other.state_.timeScale;
    // Prepared here, so waking keeps the mirroring and tint.
    initialized_ = true;
    if (const TrackEntry* now = other.state_.getCurrent(0)) {
        state_.setAnimation(0, now->animationName(), now->loop);
    } else if (!startingAnimation.empty()) {
        state_.setAnimation(0, startingAnimation, loop);
    }
}

SkeletonAnimation::~SkeletonAnimation() {
    auto& live = registry().live;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void SkeletonAnimation::setSkeletonData(SkeletonDataRef data) {
    data_ = std::move(data);
    state_.setData(data_);
    // Before waking there is nothing to do here, as awake applies the materials itself.
    if (awoken()) applyMaterials();
}

void SkeletonAnimation::setSkeletonDataName(std::string_view name) {
    setSkeletonData(SkeletonData::find(name));
}

// The data must be set before the starting animation, whose name is looked up in it. Overwriting
// also drops state listeners, mirroring and tint.
void SkeletonAnimation::initialize(bool overwrite) {
    if (initialized_ && !overwrite) return;
    initialized_ = true;
    state_.reset();
    state_.setData(data_);
    flipX_ = false;
    color_ = Color::white();
    if (!startingAnimation.empty()) state_.setAnimation(0, startingAnimation, loop);
}

std::string SkeletonAnimation::animationName() const {
    const TrackEntry* e = state_.getCurrent(0);
    return e ? e->animationName() : std::string();
}

void SkeletonAnimation::setAnimationName(std::string_view name) {
    if (name.empty()) {
        state_.clearTrack(0);
        return;
    }
    const TrackEntry* e = state_.getCurrent(0);
    // Naming the animation already on the track leaves it alone, so this can be set every frame
    // without a restart; it does not replay a finished one either.
    if (e && e->animationName() == name) return;
    state_.setAnimation(0, name, loop);
}

MeshRenderer* SkeletonAnimation::meshRenderer() const {
    return getComponent<MeshRenderer>();
}

void SkeletonAnimation::applyMaterials() {
    MeshRenderer* r = meshRenderer();
    if (r && data_) r->setSharedMaterials(sharedMaterialsFor(*data_));
}

void SkeletonAnimation::awake() {
    // The renderer must exist before applyMaterials, which does nothing without one.
    if (!getComponent<MeshRenderer>()) gameObject().addComponent<MeshRenderer>();
    applyMaterials();
    initialize(false);
}

void SkeletonAnimation::onDestroy() {
    // If this runs inside a callback, the emptied tracks make isCurrent false and the step under
    // way stops.
    state_.reset();
}

void SkeletonAnimation::step(float delta) {
    // The component's, the state's and the entry's time scales multiply: 0.1 seconds at 2, 0.5 and
    // 3 moves the entry by 0.3.
    state_.update(delta * sanitize(timeScale));
}

// Must not be called from a listener, since a nested call would overwrite the shared snapshot.
// Skeletons created during the pass are first stepped in the next one.
void SkeletonAnimation::stepAll() {
    SkeletonRegistry& r = registry();
    r.snapshot = r.live;
    const float scaled = Time::deltaTime();
    const float unscaled = Time::unscaledDeltaTime();
    for (SkeletonAnimation* s : r.snapshot) {
        // Checked at each skeleton's turn, so one disabled by an earlier callback is skipped in
        // the same frame.
        if (!s->isAlive() || !s->isActiveAndEnabled()) continue;
        s->step(s->useUnscaledTime ? unscaled : scaled);
    }
    r.snapshot.clear();
}

// Counts every constructed skeleton, inactive ones included.
std::size_t SkeletonAnimation::liveCount() {
    return registry().live.size();
}

}  // namespace engine
