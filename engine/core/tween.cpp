#include "engine/core/tween.h"

#include <cmath>
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;
// Loops one tween may complete within one frame; beyond that it skips ahead.
constexpr int kMaxLoopsPerFrame = 1000;
// Rounding slack when comparing played time with a duration.
constexpr double kSlack = 1e-6;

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

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)};
}

// Stateless hash to a float in [-1, 1] for the shake's way points.
float hashSigned(std::uint32_t seed, std::uint32_t k) {
    std::uint64_t x = (static_cast<std::uint64_t>(seed) << 32) ^ k;
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return static_cast<float>(static_cast<double>(x >> 11) / 4503599627370496.0 - 1.0);
}
}  // namespace

float evaluateEase(Ease ease, float t) {
    if (t <= 0.0f) return ease == Ease::Linear ? t : 0.0f;
    if (t >= 1.0f) return ease == Ease::Linear ? t : 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0f) / 2.0f;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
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
        case Ease::InOutQuint:
            return t < 0.5f ? 16.0f * t * t * t * t * t
                            : 1.0f - std::pow(-2.0f * t + 2.0f, 5.0f) / 2.0f;
        case Ease::InExpo:
            return std::pow(2.0f, 10.0f * t - 10.0f);
        case Ease::OutExpo:
            return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                            : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                            : (std::sqrt(1.0f - std::pow(-2.0f * t + 2.0f, 2.0f)) + 1.0f) / 2.0f;
        case Ease::InBack:
            return (kBack + 1.0f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            float u = t - 1.0f;
            return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            const float c2 = kBack * 1.525f;
            return t < 0.5f
                       ? (std::pow(2.0f * t, 2.0f) * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                       : (std::pow(2.0f * t - 2.0f, 2.0f) * ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) +
                          2.0f) /
                             2.0f;
        }
        case Ease::InElastic: {
            const float c4 = (2.0f * kPi) / 3.0f;
            return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * c4);
        }
        case Ease::OutElastic: {
            const float c4 = (2.0f * kPi) / 3.0f;
            return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c4) + 1.0f;
        }
        case Ease::InOutElastic: {
            const float c5 = (2.0f * kPi) / 4.5f;
            return t < 0.5f ? -(std::pow(2.0f, 20.0f * t - 10.0f) *
                                std::sin((20.0f * t - 11.125f) * c5)) /
                                  2.0f
                            : (std::pow(2.0f, -20.0f * t + 10.0f) *
                               std::sin((20.0f * t - 11.125f) * c5)) /
                                      2.0f +
                                  1.0f;
        }
        case Ease::InBounce:
            return 1.0f - bounceOut(1.0f - t);
        case Ease::OutBounce:
            return bounceOut(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.0f - bounceOut(1.0f - 2.0f * t)) / 2.0f
                            : (1.0f + bounceOut(2.0f * t - 1.0f)) / 2.0f;
    }
    return t;
}

Tweens& tweens() {
    static Tweens* t = [] {
        auto* s = new Tweens();  // never freed, like the engine itself
        s->setCapacity(300, 50);
        return s;
    }();
    return *t;
}

// ---- Tween handle --------------------------------------------------------------------------

bool Tween::isActive() const {
    return service_ && service_->resolve(*this) != nullptr;
}

Tween& Tween::setDelay(float seconds) {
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
        s->hasTarget = target != nullptr;
    }
    return *this;
}

Tween& Tween::setIgnoreTimeScale(bool ignore) {
    if (auto* s = service_ ? service_->resolve(*this) : nullptr) s->ignoreTimeScale = ignore;
    return *this;
}

void Tween::kill(bool complete) {
    if (!service_) return;
    auto* s = service_->resolve(*this);
    if (!s) return;
    std::uint32_t index = slot_;
    if (complete && s->loops >= 0) {
        service_->finish(index, true);
    } else {
        service_->release(index);
    }
}

float Tween::duration() const {
    auto* s = service_ ? service_->resolve(*this) : nullptr;
    return s ? s->duration : 0.0f;
}

float Tween::elapsed() const {
    auto* s = service_ ? service_->resolve(*this) : nullptr;
    return s ? static_cast<float>(s->elapsed) : 0.0f;
}

// ---- service -------------------------------------------------------------------------------

Tweens::Slot* Tweens::resolve(const Tween& h) {
    if (h.slot_ >= slots_.size()) return nullptr;
    Slot& s = slots_[h.slot_];
    return (s.used && s.generation == h.generation_) ? &s : nullptr;
}

const Tweens::Slot* Tweens::resolve(const Tween& h) const {
    return const_cast<Tweens*>(this)->resolve(h);
}

void Tweens::setCapacity(int tweenCount, int sequences) {
    // Slots made up front; more are made on demand.
    if (tweenCount > 0 && static_cast<std::size_t>(tweenCount) > slots_.size()) {
        const std::size_t old = slots_.size();
        slots_.resize(static_cast<std::size_t>(tweenCount));
        free_.reserve(slots_.size());
        deferred_.reserve(slots_.size());
        // Lowest indices first out.
        std::vector<std::uint32_t> fresh;
        for (std::size_t i = slots_.size(); i-- > old;)
            fresh.push_back(static_cast<std::uint32_t>(i));
        free_.insert(free_.begin(), fresh.begin(), fresh.end());
    }
    sequenceCapacity_ = sequences;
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
    std::uint32_t gen = s.generation;
    s = Slot();
    s.generation = gen;
    s.used = true;
    s.kind = kind;
    s.ease = defaultEase_;
    s.duration = std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
    s.createdFrame = Engine::instance().frameCount();
    s.transform = t;
    if (t) s.holder = Ref<Object>(&t->gameObject());
    if (target) {
        s.target = Ref<Object>(target);
        s.hasTarget = true;
    }
    ++active_;
    return Tween(this, index, gen);
}

Tween Tweens::transformTween(Kind kind, Transform& t, Vec3 to, float duration) {
    Tween h = create(kind, duration, &t, &t.gameObject());
    resolve(h)->to = to;
    return h;
}

Tween Tweens::transformTween(Kind kind, Transform& t, float to, float duration) {
    Tween h = create(kind, duration, &t, &t.gameObject());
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
    s->getter = std::move(getter);
    s->to.x = to;
    s->setter = std::move(setter);
    return h;
}

Tween Tweens::shakePosition(Transform& t, float duration, Vec3 strength, int vibrato,
                            float randomness, bool fadeOut) {
    Tween h = create(Kind::Shake, duration, &t, &t.gameObject());
    Slot* s = resolve(h);
    s->to = strength;
    s->vibrato = vibrato > 0 ? vibrato : 1;
    s->randomness =
        std::isfinite(randomness) ? std::fmin(std::fmax(randomness, 0.0f), 180.0f) : 0.0f;
    s->fadeOut = fadeOut;
    s->shakeSeed = ++shakeCounter_;
    s->ease = Ease::Linear;
    return h;
}

Tween Tweens::delay(float duration, Object* target) {
    return create(Kind::Delay, duration, nullptr, target);
}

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
            break;
    }
}

void Tweens::applyShake(Slot& s, float p) {
    // Way points: 0 at both ends, random offsets between; the position runs linearly between.
    int count = static_cast<int>(std::lround(static_cast<float>(s.vibrato) * s.duration));
    if (count < 2) count = 2;
    float pos = p * static_cast<float>(count);
    int k = static_cast<int>(pos);
    if (k >= count) k = count - 1;
    float f = pos - static_cast<float>(k);
    auto waypoint = [&](int i) -> Vec3 {
        if (i <= 0 || i >= count) return Vec3::zero();
        float angle = 180.0f * static_cast<float>(i) + hashSigned(s.shakeSeed, 0) * 180.0f +
                      hashSigned(s.shakeSeed, static_cast<std::uint32_t>(i)) * s.randomness;
        float strength =
            s.fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(count) : 1.0f;
        float r = angle * kPi / 180.0f;
        return {std::cos(r) * s.to.x * strength, std::sin(r) * s.to.y * strength,
                std::sin(r) * s.to.z * strength};
    };
    Vec3 off = lerp(waypoint(k), waypoint(k + 1), f);
    s.transform->setLocalPosition(s.from + off);
}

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
    ++s.generation;
    s.target.reset();
    s.holder.reset();
    s.id.clear();
    s.transform = nullptr;
    --active_;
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
    if ((s.hasTarget && !s.target) || (s.transform && !s.holder)) {
        release(index);
        return;
    }
    if (!s.started) {
        guarded([&] { startValues(s); });
        s.started = true;
    }
    float end = 1.0f;
    if (s.loopType == LoopType::Yoyo && s.loops > 0 && s.loops % 2 == 0) end = 0.0f;
    std::uint32_t gen = s.generation;
    apply(s, end);
    if (!slots_[index].used || slots_[index].generation != gen) return;
    auto fn = std::move(slots_[index].onComplete);
    release(index);
    if (runComplete && fn) fn();
}

void Tweens::advance(float realDelta) {
    const std::int64_t frame = Engine::instance().frameCount();
    const std::size_t n = slots_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!slots_[i].used) continue;
        const auto index = static_cast<std::uint32_t>(i);
        Slot* s = &slots_[i];
        if (s->createdFrame >= frame) continue;
        if ((s->hasTarget && !s->target) || (s->transform && !s->holder)) {
            release(index);  // its object is gone: end silently
            continue;
        }
        double dt = static_cast<double>(s->ignoreTimeScale ? realDelta : realDelta * timeScale_);
        if (!(dt > 0.0)) continue;
        if (s->delayElapsed < s->delay) {
            s->delayElapsed += dt;
            if (s->delayElapsed < s->delay - kSlack) continue;
            dt = s->delayElapsed - s->delay;
            if (dt < 0.0) dt = 0.0;
            s->delayElapsed = s->delay;
        }
        const std::uint32_t gen = s->generation;
        auto alive = [&] {
            if (!slots_[i].used || slots_[i].generation != gen) return false;
            if ((s->hasTarget && !s->target) || (s->transform && !s->holder)) {
                release(index);  // a callback destroyed the object
                return false;
            }
            return true;
        };
        if (!s->started) {
            guarded([&] { startValues(*s); });
            s->started = true;
            if (!alive()) continue;
        }
        s->elapsed += dt;
        int loopsThisFrame = 0;
        for (;;) {
            if (s->duration > 0.0f && s->elapsed < s->duration - kSlack) {
                float p = static_cast<float>(s->elapsed / s->duration);
                apply(*s, s->forward ? p : 1.0f - p);
                if (!alive()) break;
                if (s->onUpdate) guarded([&] { s->onUpdate(); });
                break;
            }
            // One loop completes.
            apply(*s, s->forward ? 1.0f : 0.0f);
            if (!alive()) break;
            if (s->onUpdate) {
                guarded([&] { s->onUpdate(); });
                if (!alive()) break;
            }
            ++s->completedLoops;
            bool last = s->loops >= 0 && s->completedLoops >= s->loops;
            double leftover = s->duration > 0.0f ? s->elapsed - s->duration : 0.0;
            if (leftover < 0.0) leftover = 0.0;
            if (s->onStep) {
                guarded([&] { s->onStep(); });
                if (!alive()) break;
            }
            if (last) {
                auto fn = std::move(s->onComplete);
                release(index);
                if (fn) fn();
                break;
            }
            if (s->loopType == LoopType::Yoyo) s->forward = !s->forward;
            s->elapsed = leftover;
            if (s->duration <= 0.0f) break;  // an empty loop completes once a frame
            if (++loopsThisFrame >= kMaxLoopsPerFrame) {
                s->elapsed = 0.0;
                break;
            }
        }
    }
}

int Tweens::kill(const Object& target, bool complete) {
    int count = 0;
    const std::size_t n = slots_.size();
    for (std::size_t i = 0; i < n && i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (!s.used || !s.hasTarget || s.target.get() != &target) continue;
        ++count;
        if (complete && s.loops >= 0)
            finish(static_cast<std::uint32_t>(i), true);
        else
            release(static_cast<std::uint32_t>(i));
    }
    return count;
}

int Tweens::kill(std::string_view id, bool complete) {
    int count = 0;
    if (id.empty()) return 0;  // "no id" names no tween; it must not reach every unnamed one
    const std::size_t n = slots_.size();
    for (std::size_t i = 0; i < n && i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (!s.used || s.id != id) continue;
        ++count;
        if (complete && s.loops >= 0)
            finish(static_cast<std::uint32_t>(i), true);
        else
            release(static_cast<std::uint32_t>(i));
    }
    return count;
}

int Tweens::killAll(bool complete) {
    int count = 0;
    const std::size_t n = slots_.size();
    for (std::size_t i = 0; i < n && i < slots_.size(); ++i) {
        if (!slots_[i].used) continue;
        ++count;
        if (complete && slots_[i].loops >= 0)
            finish(static_cast<std::uint32_t>(i), true);
        else
            release(static_cast<std::uint32_t>(i));
    }
    return count;
}

bool Tweens::isTweening(const Object& target) const {
    for (const Slot& s : slots_)
        if (s.used && s.hasTarget && s.target.get() == &target) return true;
    return false;
}

void Tweens::setTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0.0f) {
        log("Tween time scale must be a finite value of 0 or more; kept at " +
            std::to_string(timeScale_));
        return;
    }
    timeScale_ = scale;
}

void Tweens::reset() {
    for (std::size_t i = 0; i < slots_.size(); ++i) release(static_cast<std::uint32_t>(i));
    // Every reset hands out slots in the same order again (lowest first) and restarts the
    // shake seeds, so a run after a reset repeats a run after start-up frame for frame.
    if (callbackDepth_ == 0) {
        free_.clear();
        for (std::size_t i = slots_.size(); i-- > 0;)
            free_.push_back(static_cast<std::uint32_t>(i));
    }
    shakeCounter_ = 0;
    timeScale_ = 1.0f;
    defaultEase_ = Ease::OutQuad;
}

}  // namespace engine
