/*
 * Animates transforms and plain numbers over time, and chains or groups these tweens. Each tween
 * lives in a reusable slot, and a handle is a slot index with a generation, so a handle to an
 * ended tween resolves to nothing. advance goes through the used slots, step plays one through
 * delay, start values, loops and callbacks, and completed passes leftover time to whatever waits
 * for it. drop ends a tween silently, while complete jumps to its end. Callbacks may kill or
 * create tweens, so state is checked again after they run, and slots released meanwhile are parked
 * until flushDeferred.
 */
#include "engine/core/tween.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;
// Weight of the pull beyond the range in the back eases: with this value OutBack peaks at about
// 1.1, near t = 0.58, before it settles at 1.
constexpr float kBack = 1.70158f;
// Loops one tween may complete within one frame; beyond that it skips ahead.
constexpr int kMaxLoopsPerFrame = 1000;
// Rounding slack when comparing played time with a duration.
constexpr double kSlack = 1e-6;

// Four parabolas that meet at height 1, the floor of the bounce. The offsets 0.75, 0.9375 and
// 0.984375 are the turning points between the hits; at t = 1 / 2.75 the first piece gives 1 and
// the second gives 0.25 + 0.75, so there is no jump.
float bounceOut(float t) {
    const float n1 = 7.5625f;
    const float d1 = 2.75f;
    if (t < 1.0f / d1) return n1 * t * t;
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

// t is not clamped, and the back and elastic eases rely on that to run past either end.
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)};
}

// Stateless hash to a float in [-1, 1] for the shake's way points.
float hashSigned(std::uint32_t seed, std::uint32_t k) {
    // Seed and index fill separate halves of the 64 bits, so no two pairs start from the same
    // value.
    std::uint64_t x = (static_cast<std::uint64_t>(seed) << 32) ^ k;
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    x ^= x >> 31;
    // The shift leaves 53 bits, which a double holds exactly; dividing by 2^52 gives 0 up to 2,
    // and subtracting 1 centres that on zero.
    return static_cast<float>(static_cast<double>(x >> 11) / 4503599627370496.0 - 1.0);
}
}  // namespace

namespace {

// In this and the other family functions the default branch is the in-out form. evaluateEase picks
// the family and answers both ends itself, so t lies strictly between 0 and 1 here.
float sineEase(Ease ease, float t) {
    switch (ease) {
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0f);
        default:
            return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    }
}

// The quadratic to quintic eases.
float powerEase(Ease ease, float t) {
    switch (ease) {
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            // The in-out forms squeeze the in curve into the first half and its mirror image into
            // the second: t = 0.25 gives 0.125 and t = 0.75 gives 0.875, and the halves meet at
            // 0.5.
            return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1.0f - std::pow(1.0f - t, 4.0f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 4.0f) / 2.0f;
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            return 1.0f - std::pow(1.0f - t, 5.0f);
        default:
            return t < 0.5f ? 16.0f * t * t * t * t * t
                            : 1.0f - std::pow(-2.0f * t + 2.0f, 5.0f) / 2.0f;
    }
}

// These curves do not quite touch their ends: InExpo nears 2^-10, about 0.001, as t goes to 0. The
// exact 0 and 1 come from evaluateEase.
float expoEase(Ease ease, float t) {
    switch (ease) {
        case Ease::InExpo:
            return std::pow(2.0f, 10.0f * t - 10.0f);
        case Ease::OutExpo:
            return 1.0f - std::pow(2.0f, -10.0f * t);
        default:
            return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                            : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    }
}

// Quarter circles. The square roots need t within 0 to 1; beyond that their arguments turn
// negative and the result is NaN.
float circEase(Ease ease, float t) {
    switch (ease) {
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        default:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                            : (std::sqrt(1.0f - std::pow(-2.0f * t + 2.0f, 2.0f)) + 1.0f) / 2.0f;
    }
}

float backEase(Ease ease, float t) {
    switch (ease) {
        case Ease::InBack:
            return (kBack + 1.0f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            float u = t - 1.0f;
            return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
        }
        default: {
            // Each half of the in-out form is scaled down by two, so it takes a larger weight,
            // about 2.595, to keep a visible swing.
            const float c2 = kBack * 1.525f;
            return t < 0.5f
                       ? (std::pow(2.0f * t, 2.0f) * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                       : (std::pow(2.0f * t - 2.0f, 2.0f) * ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) +
                          2.0f) /
                             2.0f;
        }
    }
}

// A sine inside an exponential envelope, so results leave 0 to 1 on the way. In the in and out
// forms the sine repeats every 0.3 of t, in the in-out form every 0.225. The phase offsets make
// the ends fit: for OutElastic at t = 0 the sine is -1, which cancels the added 1.
float elasticEase(Ease ease, float t) {
    switch (ease) {
        case Ease::InElastic: {
            const float c4 = (2.0f * kPi) / 3.0f;
            return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * c4);
        }
        case Ease::OutElastic: {
            const float c4 = (2.0f * kPi) / 3.0f;
            return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c4) + 1.0f;
        }
        default: {
            const float c5 = (2.0f * kPi) / 4.5f;
            return t < 0.5f ? -(std::pow(2.0f, 20.0f * t - 10.0f) *
                                std::sin((20.0f * t - 11.125f) * c5)) /
                                  2.0f
                            : (std::pow(2.0f, -20.0f * t + 10.0f) *
                               std::sin((20.0f * t - 11.125f) * c5)) /
                                      2.0f +
                                  1.0f;
        }
    }
}

// The in form is the out form played backwards and upside down; the in-out form joins the two at
// 0.5.
float bounceEase(Ease ease, float t) {
    switch (ease) {
        case Ease::InBounce:
            return 1.0f - bounceOut(1.0f - t);
        case Ease::OutBounce:
            return bounceOut(t);
        default:
            return t < 0.5f ? (1.0f - bounceOut(1.0f - 2.0f * t)) / 2.0f
                            : (1.0f + bounceOut(2.0f * t - 1.0f)) / 2.0f;
    }
}

}  // namespace

float evaluateEase(Ease ease, float t) {
    // Linear passes values outside 0 to 1 through unchanged, while the other eases hold at 0 or 1.
    // Answering the ends here also makes a finished tween land on its exact end factor, whatever
    // rounding the curves have.
    if (t <= 0.0f) return ease == Ease::Linear ? t : 0.0f;
    if (t >= 1.0f) return ease == Ease::Linear ? t : 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
        case Ease::OutSine:
        case Ease::InOutSine:
            return sineEase(ease, t);
        case Ease::InQuad:
        case Ease::OutQuad:
        case Ease::InOutQuad:
        case Ease::InCubic:
        case Ease::OutCubic:
        case Ease::InOutCubic:
        case Ease::InQuart:
        case Ease::OutQuart:
        case Ease::InOutQuart:
        case Ease::InQuint:
        case Ease::OutQuint:
        case Ease::InOutQuint:
            return powerEase(ease, t);
        case Ease::InExpo:
        case Ease::OutExpo:
        case Ease::InOutExpo:
            return expoEase(ease, t);
        case Ease::InCirc:
        case Ease::OutCirc:
        case Ease::InOutCirc:
            return circEase(ease, t);
        case Ease::InBack:
        case Ease::OutBack:
        case Ease::InOutBack:
            return backEase(ease, t);
        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic:
            return elasticEase(ease, t);
        case Ease::InBounce:
        case Ease::OutBounce:
        case Ease::InOutBounce:
            return bounceEase(ease, t);
    }
    // Reached only by a value that is not one of the enumerators above.
    return t;
}

Tweens& tweens() {
    // The initialiser runs once, on the first call, and makes 350 shared slots up front.
    static Tweens* t = [] {
        auto* s = new Tweens();  // never freed, like the engine itself
        s->setCapacity(300, 50);
        return s;
    }();
    return *t;
}

// ---- Tween handle --------------------------------------------------------------------------

bool Tween::isActive() const {
    // A handle without a service, or one whose slot has been released or reused, is inactive. The
    // setters below use the same test and do nothing on such a handle, so a call chain on an ended
    // tween has no effect on the slot's new owner.
    return service_ && service_->resolve(*this) != nullptr;
}

Tween& Tween::setDelay(float seconds) {
    // NaN, infinity and negative values all become no delay.
    if (auto* s = service_ ? service_->resolve(*this) : nullptr)
        s->delay = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    return *this;
}

Tween& Tween::setEase(Ease ease) {
    if (auto* s = service_ ? service_->resolve(*this) : nullptr) s->ease = ease;
    return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
    if (auto* s = service_ ? service_->resolve(*this) : nullptr) {
        // Any negative count means endless and is stored as -1; 0 is raised to 1, so a tween plays
        // at least once.
        s->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        s->loopType = type;
    }
    return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
    if (auto* s = service_ ? service_->resolve(*this) : nullptr) s->onComplete = std::move(fn);
    return *this;
}

Tween& Tween::onStepComplete(std::function<void()> fn) {
    if (auto* s = service_ ? service_->resolve(*this) : nullptr) s->onStep = std::move(fn);
    return *this;
}

Tween& Tween::onUpdate(std::function<void()> fn) {
    if (auto* s = service_ ? service_->resolve(*this) : nullptr) s->onUpdate = std::move(fn);
    return *this;
}

Tween& Tween::setId(std::string id) {
    if (auto* s = service_ ? service_->resolve(*this) : nullptr) s->id = std::move(id);
    return *this;
}

Tween& Tween::setTarget(Object* target) {
    if (auto* s = service_ ? service_->resolve(*this) : nullptr) {
        s->target = Ref<Object>(target);
        // Kept apart from the Ref, so that never having had a target can be told from having one
        // that is gone. The holder set in create stays as it is: a new target changes which object
        // kill and pause go by, not which object is moved.
        s->hasTarget = target != nullptr;
        service_->indexTarget(slot_, target);
    }
    return *this;
}

Tween& Tween::setIgnoreTimeScale(bool ignore) {
    if (auto* s = service_ ? service_->resolve(*this) : nullptr) s->ignoreTimeScale = ignore;
    return *this;
}

Tween Tween::then(Tween next) {
    // Both handles must belong to the same service, since links are bare slot indices. The result
    // is next, even if the link is refused, so a.then(b).then(c) puts c after b.
    if (service_ && next.service_ == service_)
        service_->link({slot_, generation_}, {next.slot_, next.generation_});
    return next;
}

Tween& Tween::pause() {
    if (auto* s = service_ ? service_->resolve(*this) : nullptr) s->paused = true;
    return *this;
}

Tween& Tween::play() {
    if (auto* s = service_ ? service_->resolve(*this) : nullptr) s->paused = false;
    return *this;
}

bool Tween::isPaused() const {
    auto* s = service_ ? service_->resolve(*this) : nullptr;
    // Looks at the tween's own flag only; one held still by its paused sequence reports false.
    return s && s->paused;
}

void Tween::kill(bool complete) {
    if (!service_ || !service_->resolve(*this)) return;
    if (complete)
        service_->complete(slot_);
    else
        service_->drop(slot_);
}

// ---- Sequence ------------------------------------------------------------------------------

Sequence& Sequence::append(Tween tween) {
    // Opens a new step, which waits for all tweens of the step before it.
    return add(tween, true);
}

Sequence& Sequence::join(Tween tween) {
    // Puts the tween beside those of the latest step, to start together with them.
    return add(tween, false);
}

Sequence& Sequence::appendInterval(float seconds) {
    // Checked first, because a delay made for an ended sequence would be refused by add and play
    // on its own.
    if (!isActive()) return *this;
    return append(tween_.service_->delay(seconds));
}

Sequence& Sequence::appendCallback(std::function<void()> fn) {
    if (!isActive()) return *this;
    // The callback rides on a delay of no length. arrive runs such a tween at once when its turn
    // comes, so it costs no extra frame between steps.
    return append(tween_.service_->delay(0.0f).onComplete(std::move(fn)));
}

Sequence& Sequence::onComplete(std::function<void()> fn) {
    tween_.onComplete(std::move(fn));
    return *this;
}

Sequence& Sequence::setId(std::string id) {
    tween_.setId(std::move(id));
    return *this;
}

Sequence& Sequence::setTarget(Object* target) {
    tween_.setTarget(target);
    return *this;
}

Sequence& Sequence::add(Tween tween, bool newStep) {
    Tweens* service = tween_.service_;
    if (!service || tween.service_ != service) return *this;
    Tweens::Slot* seq = service->resolve(tween_);
    Tweens::Slot* m = service->resolve(tween);
    if (!seq || !m) return *this;
    // A member must be untouched: its wait count, followers and owner are about to be set by the
    // sequence, and time already played would break the order of steps. Sequences are refused as
    // members, which is why completeSequence has no owner to notify.
    if (m->kind == Tweens::Kind::Sequence || m->advancedFrame >= 0 || m->started ||
        m->delayElapsed > 0.0 || m->waiting > 0 || !m->next.empty() ||
        (m->hasSequence && service->resolve(m->sequence))) {
        log("Only a tween that has not started, waits for nothing and is in no sequence can be "
            "added to a sequence; it plays on its own");
        return *this;
    }
    const Tweens::Link member{tween.slot_, tween.generation_};
    // For append(a), join(b), append(c): a and b share the first step and wait for nothing; c
    // moves both into stepBefore and starts with a wait count of 2. A join on an empty sequence
    // acts as an append.
    if (newStep || seq->lastStep.empty()) {
        seq->stepBefore = std::move(seq->lastStep);
        seq->lastStep.clear();
    }
    for (Tweens::Link before : seq->stepBefore) {
        // Tweens of the earlier step that have already ended are skipped, so the new member does
        // not wait for something that can no longer arrive.
        if (Tweens::Slot* b = service->resolve(before)) {
            b->next.push_back(member);
            ++m->waiting;
        }
    }
    seq->lastStep.push_back(member);
    seq->members.push_back(member);
    // Counts members that have not finished yet; completed lowers it, and the sequence ends when
    // it reaches zero.
    ++seq->pending;
    m->sequence = {tween_.slot_, tween_.generation_};
    m->hasSequence = true;
    return *this;
}

float Tween::duration() const {
    // The length of one loop, without delay or repeats. It is 0 for an ended tween and also for a
    // sequence, which keeps no total of its own.
    auto* s = service_ ? service_->resolve(*this) : nullptr;
    return s ? s->duration : 0.0f;
}

float Tween::elapsed() const {
    // Time within the current loop, not since the start: step sets it back to the leftover after
    // every loop.
    auto* s = service_ ? service_->resolve(*this) : nullptr;
    return s ? static_cast<float>(s->elapsed) : 0.0f;
}

// ---- service -------------------------------------------------------------------------------

Tweens::Slot* Tweens::resolve(const Tween& h) {
    // release raises the generation, so an old handle fails the comparison below even when the
    // slot is in use again.
    if (h.slot_ >= slots_.size()) return nullptr;
    Slot& s = slots_[h.slot_];
    return (s.used && s.generation == h.generation_) ? &s : nullptr;
}

const Tweens::Slot* Tweens::resolve(const Tween& h) const {
    // The cast only shares the lookup, which changes nothing.
    return const_cast<Tweens*>(this)->resolve(h);
}

Tweens::Slot* Tweens::resolve(Link l) {
    if (l.index >= slots_.size()) return nullptr;
    Slot& s = slots_[l.index];
    return (s.used && s.generation == l.generation) ? &s : nullptr;
}

void Tweens::setCapacity(int tweenCount, int sequences) {
    // Slots made up front (tweens and sequences share them); more are made on demand.
    const long long wanted =
        static_cast<long long>(tweenCount > 0 ? tweenCount : 0) + (sequences > 0 ? sequences : 0);
    // Only ever grows; a request at or below the present size is ignored.
    if (wanted > 0 && static_cast<std::size_t>(wanted) > slots_.size()) {
        const std::size_t old = slots_.size();
        slots_.grow(static_cast<std::size_t>(wanted));
        free_.reserve(slots_.size());
        deferred_.reserve(slots_.size());
        // Lowest indices first out.
        std::vector<std::uint32_t> fresh;
        // Filled from high to low because create takes from the back: growing from 2 to 4 slots
        // gives 3, 2, so slot 2 is used before slot 3.
        for (std::size_t i = slots_.size(); i-- > old;)
            fresh.push_back(static_cast<std::uint32_t>(i));
        // Put at the front, so slots that were already free are used up before the new ones.
        free_.insert(free_.begin(), fresh.begin(), fresh.end());
    }
}

Tween Tweens::create(Kind kind, float duration, Transform* t, Object* target) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    // Saved across the rebuild below. Starting again from the default would let handles of earlier
    // tweens in this slot match once more.
    std::uint32_t gen = s.generation;
    // A fresh slot made where the old one was: cheaper than assigning one over it. A slot on
    // the free list has no callback left that could be running.
    s.~Slot();
    ::new (static_cast<void*>(&s)) Slot();
    s.generation = gen;
    s.used = true;
    markUsed(index, true);
    s.kind = kind;
    s.ease = defaultEase_;
    // A length that is NaN, infinite or not positive becomes 0, and the tween then completes as
    // soon as it plays.
    s.duration = std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
    // advance skips slots made in the current frame, so a new tween first moves in the next one.
    s.createdFrame = Engine::instance().frameCount();
    s.transform = t;
    // transform is a raw pointer; the holder Ref tracks the object it belongs to.
    if (t) s.holder = Ref<Object>(&t->gameObject());
    if (target) {
        s.target = Ref<Object>(target);
        s.hasTarget = true;
        indexTarget(index, target);
    }
    ++active_;
    return Tween(this, index, gen);
}

// Shared by the transform tweens. Only the end value is stored here; the start is read in
// startValues once the tween begins. The transform's object becomes the target, so kill and pause
// by object find it.
Tween Tweens::transformTween(Kind kind, Transform& t, Vec3 to, float duration) {
    Tween h = create(kind, duration, &t, &t.gameObject());
    resolve(h)->to = to;
    return h;
}

Tween Tweens::transformTween(Kind kind, Transform& t, float to, float duration) {
    Tween h = create(kind, duration, &t, &t.gameObject());
    // Single-number tweens use the x field whatever their axis; startValues and apply read it back
    // from there.
    resolve(h)->to.x = to;
    return h;
}

Tween Tweens::moveLocal(Transform& t, Vec3 to, float duration) {
    return transformTween(Kind::LocalPosition, t, to, duration);
}

Tween Tweens::moveLocalX(Transform& t, float to, float duration) {
    return transformTween(Kind::LocalX, t, to, duration);
}

Tween Tweens::moveLocalY(Transform& t, float to, float duration) {
    return transformTween(Kind::LocalY, t, to, duration);
}

Tween Tweens::moveLocalZ(Transform& t, float to, float duration) {
    return transformTween(Kind::LocalZ, t, to, duration);
}

Tween Tweens::move(Transform& t, Vec3 to, float duration) {
    return transformTween(Kind::WorldPosition, t, to, duration);
}

Tween Tweens::scale(Transform& t, Vec3 to, float duration) {
    return transformTween(Kind::Scale, t, to, duration);
}

Tween Tweens::rotateZ(Transform& t, float toDegrees, float duration) {
    return transformTween(Kind::RotateZ, t, toDegrees, duration);
}

Tween Tweens::value(float from, float to, float duration, std::function<void(float)> setter,
                    Object* target) {
    Tween h = create(Kind::Value, duration, nullptr, target);
    // With the start given as a number and no getter, startValues leaves from.x alone.
    Slot* s = resolve(h);
    s->from.x = from;
    s->to.x = to;
    s->setter = std::move(setter);
    return h;
}

Tween Tweens::value(std::function<float()> getter, std::function<void(float)> setter, float to,
                    float duration, Object* target) {
    Tween h = create(Kind::Value, duration, nullptr, target);
    Slot* s = resolve(h);
    // The getter is called when the tween starts, not now, so a delayed or chained tween picks up
    // the value of that moment.
    s->getter = std::move(getter);
    s->to.x = to;
    s->setter = std::move(setter);
    return h;
}

Tween Tweens::shakePosition(Transform& t, float duration, Vec3 strength, int vibrato,
                            float randomness, bool fadeOut) {
    Tween h = create(Kind::Shake, duration, &t, &t.gameObject());
    Slot* s = resolve(h);
    // For a shake, to holds the strength per axis instead of an end position.
    s->to = strength;
    s->vibrato = vibrato > 0 ? vibrato : 1;
    s->randomness =
        std::isfinite(randomness) ? std::fmin(std::fmax(randomness, 0.0f), 180.0f) : 0.0f;
    s->fadeOut = fadeOut;
    // A fresh seed per shake gives each its own path, and as the counter restarts in reset the
    // paths can be repeated.
    s->shakeSeed = ++shakeCounter_;
    // Has no influence on the path: apply hands a shake its plain progress before it evaluates any
    // ease, so a later setEase changes nothing either.
    s->ease = Ease::Linear;
    return h;
}

Tween Tweens::delay(float duration, Object* target) {
    return create(Kind::Delay, duration, nullptr, target);
}

Sequence Tweens::sequence(Object* target) {
    // Has no length of its own; it ends when its members have finished.
    return Sequence(create(Kind::Sequence, 0.0f, nullptr, target));
}

// Called once per tween, after its delay, by step or finish. A chained move thus starts where the
// one before it ended, and later loops reuse the same start instead of reading it again.
void Tweens::startValues(Slot& s) {
    switch (s.kind) {
        case Kind::LocalPosition:
        case Kind::Shake:
            s.from = s.transform->localPosition();
            break;
        case Kind::LocalX:
            s.from.x = s.transform->localPosition().x;
            break;
        case Kind::LocalY:
            s.from.x = s.transform->localPosition().y;
            break;
        case Kind::LocalZ:
            s.from.x = s.transform->localPosition().z;
            break;
        case Kind::WorldPosition:
            s.from = s.transform->position();
            break;
        case Kind::Scale:
            s.from = s.transform->localScale();
            break;
        case Kind::RotateZ:
            s.from.x = s.transform->localRotationZ();
            break;
        case Kind::Value:
            if (s.getter) s.from.x = s.getter();
            break;
        case Kind::Delay:
        case Kind::Sequence:
            break;
    }
}

void Tweens::applyShake(Slot& s, float p) {
    // Way points: 0 at both ends, random offsets between; the position runs linearly between.
    int count = static_cast<int>(std::lround(static_cast<float>(s.vibrato) * s.duration));
    // At least two segments, so there is at least one way point away from rest. With vibrato 10
    // over 0.5 s there are 5; at p = 0.5 the position is 2.5, halfway between points 2 and 3.
    if (count < 2) count = 2;
    float pos = p * static_cast<float>(count);
    int k = static_cast<int>(pos);
    // At p = 1 the index would be one past the last segment. Staying on that segment with f = 1
    // lands on the final way point, which is zero, so the object returns to its start position.
    if (k >= count) k = count - 1;
    float f = pos - static_cast<float>(k);
    auto waypoint = [&](int i) -> Vec3 {
        if (i <= 0 || i >= count) return Vec3::zero();
        // The 180 degrees per point throw the object to the opposite side each time, the first
        // hash turns the whole shake to one direction, and the second bends each point by up to
        // randomness degrees either way. Index 0 never gets here, so its hash is free for the
        // shared direction.
        float angle = 180.0f * static_cast<float>(i) + hashSigned(s.shakeSeed, 0) * 180.0f +
                      hashSigned(s.shakeSeed, static_cast<std::uint32_t>(i)) * s.randomness;
        // Fades by way point: with 5 segments the strengths are 0.8, 0.6, 0.4 and 0.2.
        float strength =
            s.fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(count) : 1.0f;
        float r = angle * kPi / 180.0f;
        return {std::cos(r) * s.to.x * strength, std::sin(r) * s.to.y * strength,
                std::sin(r) * s.to.z * strength};
    };
    Vec3 off = lerp(waypoint(k), waypoint(k + 1), f);
    s.transform->setLocalPosition(s.from + off);
}

// Writes the value for progress p, from 0 to 1, already reversed by the caller for a loop that
// runs backwards. For Value tweens this runs the user's setter, which may kill this or other
// tweens, so callers must check the slot again afterwards.
void Tweens::apply(Slot& s, float p) {
    if (s.kind == Kind::Delay) return;
    if (s.kind == Kind::Shake) {
        applyShake(s, p);
        return;
    }
    float e = evaluateEase(s.ease, p);
    switch (s.kind) {
        case Kind::LocalPosition:
            s.transform->setLocalPosition(lerp(s.from, s.to, e));
            break;
        case Kind::LocalX:
            s.transform->setLocalX(lerp(s.from.x, s.to.x, e));
            break;
        case Kind::LocalY:
            s.transform->setLocalY(lerp(s.from.x, s.to.x, e));
            break;
        case Kind::LocalZ:
            s.transform->setLocalZ(lerp(s.from.x, s.to.x, e));
            break;
        case Kind::WorldPosition:
            s.transform->setPosition(lerp(s.from, s.to, e));
            break;
        case Kind::Scale:
            s.transform->setLocalScale(lerp(s.from, s.to, e));
            break;
        case Kind::RotateZ:
            s.transform->setLocalRotationZ(lerp(s.from.x, s.to.x, e));
            break;
        case Kind::Value:
            if (s.setter) {
                const float v = lerp(s.from.x, s.to.x, e);
                // v is worked out first, so the call needs nothing from the slot but the setter
                // itself.
                guarded([&] { s.setter(v); });
            }
            break;
        default:
            break;
    }
}

void Tweens::release(std::uint32_t index) {
    Slot& s = slots_[index];
    if (!s.used) return;
    s.used = false;
    markUsed(index, false);
    // Every handle and link to this tween goes stale at this point, before any later step can look
    // it up.
    ++s.generation;
    // Must come before the slot can be reused, or the object's list would still run through it.
    indexTarget(index, nullptr);
    s.target.reset();
    s.holder.reset();
    s.id.clear();
    s.transform = nullptr;
    --active_;
    // Destroying a std::function while it runs is undefined, so the callbacks stay in place and
    // the slot stays off the free list until flushDeferred. The links to followers and members are
    // not cleared here; callers that need them move them out first.
    if (callbackDepth_ > 0) {
        deferred_.push_back(index);  // one of its callbacks may be running
        return;
    }
    clearCallbacks(s);
    free_.push_back(index);
}

void Tweens::clearCallbacks(Slot& s) {
    s.setter = nullptr;
    s.getter = nullptr;
    s.onComplete = nullptr;
    s.onStep = nullptr;
    s.onUpdate = nullptr;
}

void Tweens::flushDeferred() {
    // Parked slots return to the free list only here, so create cannot rebuild one while its old
    // callback is still on the stack.
    for (std::uint32_t index : deferred_) {
        Slot& s = slots_[index];
        if (s.used) continue;
        clearCallbacks(s);
        free_.push_back(index);
    }
    deferred_.clear();
}

void Tweens::finish(std::uint32_t index, bool runComplete) {
    Slot& s = slots_[index];
    if (!s.used) return;
    if (targetGone(s)) {
        drop(index);
        return;
    }
    // A tween ended before it began still needs its start values: a shake ends on them, and so
    // does a yoyo with an even number of loops.
    if (!s.started) {
        guarded([&] { startValues(s); });
        s.started = true;
    }
    float end = 1.0f;
    // A yoyo of 2 loops goes there and back and so ends at its start value; with 3 it ends at the
    // target.
    if (s.loopType == LoopType::Yoyo && s.loops > 0 && s.loops % 2 == 0) end = 0.0f;
    std::uint32_t gen = s.generation;
    apply(s, end);
    // The setter may have killed this tween, and the slot may even belong to another by now.
    if (!slots_[index].used || slots_[index].generation != gen) return;
    // Taken out before release, which clears the slot. From here on only locals are used, so the
    // completion callback may freely create tweens that reuse it.
    auto fn = std::move(slots_[index].onComplete);
    auto next = std::move(slots_[index].next);
    const Link seq = slots_[index].sequence;
    const bool hasSeq = slots_[index].hasSequence;
    release(index);
    if (runComplete && fn) fn();
    completed(next, seq, hasSeq, 0.0, Engine::instance().frameCount());
}

// True while a tween must not advance: by its own pause or wait, or by those of the sequence it is
// in. Pausing a sequence therefore stops its members without touching their flags.
bool Tweens::held(const Slot& s) {
    if (s.paused || s.waiting > 0) return true;
    if (!s.hasSequence) return false;
    const Slot* seq = resolve(s.sequence);
    return seq && (seq->paused || seq->waiting > 0);
}

void Tweens::markUsed(std::uint32_t index, bool used) {
    // One bit per slot: index 70 is bit 6 of word 1.
    const std::size_t word = index / 64;
    if (word >= usedBits_.size()) usedBits_.resize(word + 1, 0);
    const std::uint64_t bit = std::uint64_t{1} << (index % 64);
    if (used)
        usedBits_[word] |= bit;
    else
        usedBits_[word] &= ~bit;
}

// Finds the first used slot at or after from, or returns end. Empty words are passed 64 slots at a
// time, so a pass costs little when few slots are in use.
std::size_t Tweens::nextUsed(std::size_t from, std::size_t end) const {
    std::size_t word = from / 64;
    if (word >= usedBits_.size()) return end;
    // Drops the bits below from in its first word; for 70 that clears the lowest 6 bits of word 1.
    std::uint64_t bits = usedBits_[word] & (~std::uint64_t{0} << (from % 64));
    for (;;) {
        if (bits != 0) {
            const std::size_t i = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            return i < end ? i : end;
        }
        if (++word >= usedBits_.size() || word * 64 >= end) return end;
        bits = usedBits_[word];
    }
}

void Tweens::advance(float realDelta) {
    const std::int64_t frame = Engine::instance().frameCount();
    // Taken once, so slots added by callbacks during the pass are not visited in it.
    const std::size_t n = slots_.size();
    // The used slots in index order; a slot freed or taken by a callback meanwhile is seen as
    // it is when its turn comes (one taken this frame waits for the next).
    for (std::size_t i = nextUsed(0, n); i < n; i = nextUsed(i + 1, n)) {
        Slot* s = &slots_[i];
        // The last test skips a tween already played this frame with time carried over from the
        // one before it; without it, that tween would move twice.
        if (!s->used || s->createdFrame >= frame || s->advancedFrame == frame) continue;
        const auto index = static_cast<std::uint32_t>(i);
        if (targetGone(*s)) {
            drop(index);  // its object is gone: end silently
            continue;
        }
        if (held(*s)) continue;
        const double dt =
            static_cast<double>(s->ignoreTimeScale ? realDelta : realDelta * timeScale_);
        if (movesOnly(*s, dt, frame)) continue;
        if (s->kind == Kind::Sequence) {
            // Its tweens play on their own; only an empty one has anything to do.
            s->advancedFrame = frame;
            // A sequence with members is closed by completed when the last one ends. With the time
            // scale at 0 an empty one waits as well.
            if (s->pending <= 0 && dt > 0.0) completeSequence(index, dt, frame);
            continue;
        }
        step(index, dt, frame);
    }
}

bool Tweens::movesOnly(Slot& s, double dt, std::int64_t frame) {
    // A started tween past its delay and short of its end, whose advance runs no callback (a
    // transform's setter runs none): the step below but for its checks after callbacks.
    if (s.kind == Kind::Value || s.kind == Kind::Sequence || !s.started || s.onUpdate ||
        !(dt > 0.0) || s.delayElapsed < s.delay)
        return false;
    // Nothing has been written up to the next check, so returning false leaves the slot as it was
    // for step to handle in full.
    const double elapsed = s.elapsed + dt;
    if (!(s.duration > 0.0f && elapsed < s.duration - kSlack)) return false;
    s.advancedFrame = frame;
    s.elapsed = elapsed;
    const float p = static_cast<float>(elapsed / s.duration);
    apply(s, s.forward ? p : 1.0f - p);
    return true;
}

void Tweens::step(std::uint32_t index, double dt, std::int64_t frame, bool instant) {
    // This pointer is held across callbacks that may create tweens, so slots_ must not move its
    // elements when it grows.
    Slot* s = &slots_[index];
    s->advancedFrame = frame;
    // Without instant, a step of no time only marks the frame as played.
    if (!(dt > 0.0) && !instant) return;
    if (s->delayElapsed < s->delay) {
        s->delayElapsed += dt;
        // Delay time adds up over frames, and the slack accepts a sum that rounding left just
        // short. With a delay of 0.1 and frames of 0.04 the sums are 0.04, 0.08 and 0.12; the
        // third frame plays the remaining 0.02.
        if (s->delayElapsed < s->delay - kSlack) return;
        dt = s->delayElapsed - s->delay;
        if (dt < 0.0) dt = 0.0;
        // Pinned to the exact delay so that this block is skipped from now on.
        s->delayElapsed = s->delay;
    }
    const std::uint32_t gen = s->generation;
    // Asked after each call that may run user code. Slot and generation are compared first, since
    // the slot may already belong to another tween whose target says nothing about this one.
    auto alive = [&] {
        if (!slots_[index].used || slots_[index].generation != gen) return false;
        if (targetGone(*s)) {
            drop(index);  // a callback destroyed the object
            return false;
        }
        return true;
    };
    if (!s->started) {
        guarded([&] { startValues(*s); });
        s->started = true;
        if (!alive()) return;
    }
    s->elapsed += dt;
    int loopsThisFrame = 0;
    // Each turn either shows a position inside the loop and returns, or completes one loop and
    // goes on with the rest. With endless loops of 0.1 s and a frame of 0.25 s, two loops complete
    // and the third is shown at half way.
    for (;;) {
        if (s->duration > 0.0f && s->elapsed < s->duration - kSlack) {
            float p = static_cast<float>(s->elapsed / s->duration);
            apply(*s, s->forward ? p : 1.0f - p);
            if (!alive()) return;
            if (s->onUpdate) guarded([&] { s->onUpdate(); });
            return;
        }
        // One loop completes.
        apply(*s, s->forward ? 1.0f : 0.0f);
        if (!alive()) return;
        if (s->onUpdate) {
            guarded([&] { s->onUpdate(); });
            if (!alive()) return;
        }
        ++s->completedLoops;
        // Settled before onStep runs, so a setLoops made in that callback counts only from the
        // next loop on.
        bool last = s->loops >= 0 && s->completedLoops >= s->loops;
        double leftover = s->duration > 0.0f ? s->elapsed - s->duration : 0.0;
        if (leftover < 0.0) leftover = 0.0;
        if (s->onStep) {
            guarded([&] { s->onStep(); });
            if (!alive()) return;
        }
        if (last) {
            // The time played past the end goes on to what waits for this tween.
            double carry = s->elapsed - static_cast<double>(s->duration);
            // Slightly negative when the slack ended the tween early. A length of 0.1 with 0.11
            // played passes on 0.01; a tween of no length passes on all the time it was given.
            if (carry < 0.0) carry = 0.0;
            // Moved into locals because release empties the slot, and the callback may start
            // tweens that take it over.
            auto fn = std::move(s->onComplete);
            auto next = std::move(s->next);
            const Link seq = s->sequence;
            const bool hasSeq = s->hasSequence;
            release(index);
            if (fn) fn();
            completed(next, seq, hasSeq, carry, frame);
            return;
        }
        // Other loop types keep the direction and so jump back to the start value.
        if (s->loopType == LoopType::Yoyo) s->forward = !s->forward;
        s->elapsed = leftover;
        if (s->duration <= 0.0f) return;  // an empty loop completes once a frame
        // Also ends the loop for a duration below kSlack: the limit at the top is then negative,
        // and elapsed can never be under it. The time left over is discarded.
        if (++loopsThisFrame >= kMaxLoopsPerFrame) {
            s->elapsed = 0.0;
            return;
        }
    }
}

// Lets followers go before the owning sequence is told. A follower may finish within this call and
// lower pending as well; whichever decrement comes last closes the sequence. Links that callbacks
// have made stale are passed over by resolve.
void Tweens::completed(const std::vector<Link>& next, Link sequence, bool hasSequence, double carry,
                       std::int64_t frame) {
    for (Link l : next) arrive(l, carry, frame);
    if (!hasSequence) return;
    if (Slot* seq = resolve(sequence)) {
        if (--seq->pending <= 0) completeSequence(sequence.index, carry, frame);
    }
}

// Called once for each tween that l waited for; only the last arrival sets it going. If it is
// paused at that moment the carried time is lost, and advance takes it up after it is resumed.
void Tweens::arrive(Link l, double carry, std::int64_t frame) {
    Slot* s = resolve(l);
    if (!s) return;
    if (s->waiting > 0) --s->waiting;
    if (s->waiting > 0 || held(*s)) return;
    if (targetGone(*s)) {
        drop(l.index);
        return;
    }
    if (s->kind == Kind::Sequence) {
        s->advancedFrame = frame;
        if (s->pending <= 0) {
            completeSequence(l.index, carry, frame);
            return;
        }
        // Its first step plays on from here.
        const std::vector<Link> members = s->members;
        // Works on a copy, as a member's callbacks may add to or end the sequence. Members of
        // later steps still wait and are therefore held, so only the first step receives the
        // carried time.
        for (Link m : members) {
            Slot* ms = resolve(m);
            if (ms && !held(*ms) && ms->advancedFrame != frame) step(m.index, carry, frame);
        }
        return;
    }
    if (carry > 0.0) {
        // Marks the frame as played, so advance does not give this tween a full frame on top of
        // the carried time.
        step(l.index, carry, frame);
        return;
    }
    // A callback between steps (no time, no delay) runs at once; anything else plays from
    // the next frame.
    step(l.index, 0.0, frame, s->duration <= 0.0f && s->delay <= 0.0f);
}

void Tweens::completeSequence(std::uint32_t index, double carry, std::int64_t frame) {
    Slot& s = slots_[index];
    if (!s.used) return;
    auto fn = std::move(s.onComplete);
    auto next = std::move(s.next);
    release(index);
    if (fn) fn();
    // Passes no owner, because add refuses sequences as members. Tweens chained after the sequence
    // receive the carried time.
    completed(next, Link{}, false, carry, frame);
}

// Ends a tween without running callbacks and takes along all that depends on it: the tweens
// waiting for it, a sequence's members, and the sequence it belongs to. Ending one member this way
// thus ends its whole sequence.
void Tweens::drop(std::uint32_t index) {
    Slot& s = slots_[index];
    if (!s.used) return;
    auto next = std::move(s.next);
    auto members = std::move(s.members);
    const Link seq = s.sequence;
    const bool hasSeq = s.hasSequence;
    // Must come before the recursion. A member leads to its sequence and the sequence back to its
    // members, and only the stale links stop that circle.
    release(index);
    for (Link l : next)
        if (resolve(l)) drop(l.index);
    for (Link l : members)
        if (resolve(l)) drop(l.index);
    if (hasSeq && resolve(seq)) drop(seq.index);
}

void Tweens::complete(std::uint32_t index) {
    Slot& s = slots_[index];
    if (!s.used) return;
    if (s.kind == Kind::Sequence) {
        completeAllOf(index);
    } else if (s.loops < 0) {
        // As drop goes on to followers and owner, an endless member takes its sequence with it.
        drop(index);  // an endless tween has no end to jump to
    } else {
        finish(index, true);
    }
}

void Tweens::completeAllOf(std::uint32_t sequenceIndex) {
    // A link instead of a pointer, since callbacks run by complete may end the sequence and let
    // its slot be reused.
    const Link self = linkOf(sequenceIndex);
    for (;;) {
        Slot* seq = resolve(self);
        // The usual way out: finishing the last member makes completed close the sequence.
        if (!seq) return;
        // The first tween free to go is of the earliest step left; else any left.
        bool found = false;
        std::uint32_t pick = 0;
        for (Link m : seq->members) {
            const Slot* ms = resolve(m);
            if (!ms) continue;
            // Members stand in the order they were added, so the first one with nothing to wait
            // for belongs to the earliest open step. Finishing it lowers the wait of the next
            // step, and the search starts again.
            if (ms->waiting == 0) {
                pick = m.index;
                found = true;
                break;
            }
            if (!found) pick = m.index;
            found = true;
        }
        if (!found) {
            // Reached when no live member is left to close the sequence, as with one that was
            // never given a tween.
            completeSequence(sequenceIndex, 0.0, Engine::instance().frameCount());
            return;
        }
        complete(pick);
    }
}

// Searches forward along the follower lists. It ends because link refuses any chain that would
// close a circle.
bool Tweens::reaches(Link from, Link to) {
    std::vector<Link> open{from};
    while (!open.empty()) {
        const Link l = open.back();
        open.pop_back();
        if (l.index == to.index && l.generation == to.generation) return true;
        if (const Slot* s = resolve(l)) open.insert(open.end(), s->next.begin(), s->next.end());
    }
    return false;
}

void Tweens::link(Link from, Link to) {
    Slot* a = resolve(from);
    Slot* b = resolve(to);
    if (!a || !b) return;  // ended already: `to` simply plays
    // advancedFrame counts as well, so a tween whose delay is running, or a sequence already under
    // way, is refused.
    if (b->advancedFrame >= 0 || b->started || b->delayElapsed > 0.0) {
        log("A tween that has started cannot wait for another; it plays on as it is");
        return;
    }
    if ((a->hasSequence && resolve(a->sequence)) || (b->hasSequence && resolve(b->sequence))) {
        log("A tween in a sequence moves with its sequence; chain the sequence instead");
        return;
    }
    // Also catches a tween chained to itself, as the search begins with to.
    if (reaches(to, from)) {
        log("Chaining these tweens would make a loop; the chain is refused");
        return;
    }
    // The follower entry and the wait count go together: arrive lowers the count once per entry,
    // so one without the other would start the tween early or leave it waiting for good.
    a->next.push_back(to);
    ++b->waiting;
}

std::size_t Tweens::TargetTable::home(const Object* key) const {
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(key);
    // The multiplication gathers the mixing in the high bits, hence the shift below. The mask
    // stands in for a remainder and needs a table size that is a power of two, which setHead
    // keeps.
    h = (h ^ (h >> 29)) * 0x9e3779b97f4a7c15ULL;
    return static_cast<std::size_t>(h >> 32) & (entries_.size() - 1);
}

std::size_t Tweens::TargetTable::find(const Object* key) const {
    if (entries_.empty()) return kMissing;
    const std::size_t mask = entries_.size() - 1;
    // Ends at the key or at a free entry. setHead keeps the table at most half full, so a free
    // entry exists.
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
        if (entries_[i].key == key) return i;
        if (!entries_[i].key) return kMissing;
    }
}

void Tweens::TargetTable::setHead(const Object* target, std::uint32_t slot) {
    if (const std::size_t i = find(target); i != kMissing) {
        entries_[i].head = slot;
        return;
    }
    // Grows before the table would be more than half full: 64 entries take 32 keys, and the 33rd
    // doubles them to 128.
    if ((count_ + 1) * 2 > entries_.size()) {
        std::vector<Entry> old = std::move(entries_);
        entries_.assign(old.empty() ? 64 : old.size() * 2, Entry{});
        // The inserts below count the keys again; the doubled table has room for them, so they do
        // not trigger another growth.
        count_ = 0;
        for (const Entry& e : old)
            if (e.key) setHead(e.key, e.head);
    }
    const std::size_t mask = entries_.size() - 1;
    std::size_t i = home(target);
    while (entries_[i].key) i = (i + 1) & mask;
    entries_[i] = {target, slot};
    ++count_;
}

void Tweens::TargetTable::erase(const Object* target) {
    std::size_t i = find(target);
    if (i == kMissing) return;
    // Linear probing: the entries after the gap that would no longer be found move into it.
    const std::size_t mask = entries_.size() - 1;
    for (std::size_t j = (i + 1) & mask; entries_[j].key; j = (j + 1) & mask) {
        const std::size_t k = home(entries_[j].key);
        // An entry may stay if its home lies after the gap and no later than its own place, going
        // round the end of the table. With the gap at 5, an entry at 7 whose home is 6 stays; one
        // whose home is 4 moves to 5, and the gap becomes 7.
        const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (stays) continue;
        entries_[i] = entries_[j];
        i = j;
    }
    entries_[i] = Entry{};
    --count_;
}

// Keeps the tweens of one object in a doubly linked list threaded through the slots, with the
// first slot held in byTarget_. A null target only takes the slot out of its list.
void Tweens::indexTarget(std::uint32_t index, const Object* target) {
    Slot& s = slots_[index];
    if (s.indexedTarget == target) return;
    if (s.indexedTarget) {
        // Three cases: a slot with one before it is bridged, the first slot hands the head to the
        // next, and the last one left removes the object's entry.
        if (s.tiedPrev != kNoSlot)
            slots_[s.tiedPrev].tiedNext = s.tiedNext;
        else if (s.tiedNext != kNoSlot)
            byTarget_.setHead(s.indexedTarget, s.tiedNext);
        else
            byTarget_.erase(s.indexedTarget);
        if (s.tiedNext != kNoSlot) slots_[s.tiedNext].tiedPrev = s.tiedPrev;
        s.tiedPrev = s.tiedNext = kNoSlot;
    }
    s.indexedTarget = target;
    if (!target) return;
    const std::uint32_t first = byTarget_.head(target);
    s.tiedNext = first;
    if (first != kNoSlot) slots_[first].tiedPrev = index;
    // New tweens go to the front, so the list runs from newest to oldest and tiedTo has to sort
    // it.
    byTarget_.setHead(target, index);
}

std::vector<Tweens::Link> Tweens::tiedTo(const Object& target) const {
    std::vector<Link> out;
    std::vector<std::uint32_t> indices;
    for (std::uint32_t i = byTarget_.head(&target); i != kNoSlot; i = slots_[i].tiedNext)
        indices.push_back(i);
    // Slot order makes the result independent of the order in which tweens were tied to the
    // object.
    std::sort(indices.begin(), indices.end());
    for (std::uint32_t i : indices) {
        const Slot& s = slots_[i];
        // The list is keyed by bare address, so each entry is checked once more through its Ref.
        if (s.used && s.hasTarget && s.target.get() == &target) out.push_back(linkOf(i));
    }
    return out;
}

// Collects links first and acts afterwards, because ending tweens changes the used slots and may
// run callbacks in the middle of the search.
template <class Match>
int Tweens::killMatching(Match match, bool completeThem) {
    std::vector<Link> hit;
    const std::size_t n = slots_.size();
    for (std::size_t i = nextUsed(0, n); i < n; i = nextUsed(i + 1, n))
        if (match(slots_[i])) hit.push_back(linkOf(static_cast<std::uint32_t>(i)));
    return killLinks(hit, completeThem);
}

int Tweens::killLinks(const std::vector<Link>& hit, bool completeThem) {
    if (!completeThem) {
        // Dropping one tween can take others of the list with it, so each is looked up again. The
        // result still counts all that were matched.
        for (Link l : hit)
            if (resolve(l)) drop(l.index);
        return static_cast<int>(hit.size());
    }
    // Chain order: a tween still waiting for another goes after it.
    for (;;) {
        bool left = false;
        bool progress = false;
        for (Link l : hit) {
            const Slot* s = resolve(l);
            if (!s) continue;
            left = true;
            // If b waits for a and stands before it, the first pass skips b and completes a, which
            // frees b for the second pass. Completion callbacks therefore run in chain order.
            if (s->waiting > 0) continue;
            complete(l.index);
            progress = true;
        }
        if (!left) break;
        if (!progress) {
            // The rest wait for tweens not named here.
            for (Link l : hit)
                if (resolve(l)) complete(l.index);
            break;
        }
    }
    return static_cast<int>(hit.size());
}

int Tweens::kill(const Object& target, bool complete) {
    return killLinks(tiedTo(target), complete);
}

int Tweens::kill(std::string_view id, bool complete) {
    if (id.empty()) return 0;  // "no id" names no tween; it must not reach every unnamed one
    return killMatching([&](const Slot& s) { return s.id == id; }, complete);
}

int Tweens::killAll(bool complete) {
    return killMatching([](const Slot&) { return true; }, complete);
}

int Tweens::setPaused(const Object& target, bool paused) {
    const std::vector<Link> tied = tiedTo(target);
    // Setting the flag runs no callback, so the links cannot go stale within this loop.
    for (Link l : tied) slots_[l.index].paused = paused;
    return static_cast<int>(tied.size());
}

int Tweens::pause(const Object& target) {
    return setPaused(target, true);
}

int Tweens::resume(const Object& target) {
    return setPaused(target, false);
}

bool Tweens::isTweening(const Object& target) const {
    // Delayed, paused and waiting tweens count too, since they hold their slot until they end.
    return !tiedTo(target).empty();
}

void Tweens::setTimeScale(float scale) {
    // 0 is allowed and stops all tweens but those that ignore the time scale.
    if (!std::isfinite(scale) || scale < 0.0f) {
        log("Tween time scale must be a finite value of 0 or more; kept at " +
            std::to_string(timeScale_));
        return;
    }
    timeScale_ = scale;
}

void Tweens::reset() {
    // Ends everything without callbacks; slots not in use are left alone by release.
    for (std::size_t i = 0; i < slots_.size(); ++i) release(static_cast<std::uint32_t>(i));
    // Every reset hands out slots in the same order again (lowest first) and restarts the
    // shake seeds, so a run after a reset repeats a run after start-up frame for frame.
    if (callbackDepth_ == 0) {
        // Skipped while a callback runs, since the released slots are then parked in deferred_ and
        // must not be handed out yet.
        free_.clear();
        for (std::size_t i = slots_.size(); i-- > 0;)
            free_.push_back(static_cast<std::uint32_t>(i));
    }
    shakeCounter_ = 0;
    timeScale_ = 1.0f;
    defaultEase_ = Ease::OutQuad;
}

}  // namespace engine
