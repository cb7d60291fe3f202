/*
 * Runs the engine frame by frame: step() moves the clocks, then goes through the phases in enum
 * order, each doing the engine's own work before the systems registered for it. Named timers and
 * routines live in detail::state() and run in the timer phase. Both note the frame they were armed
 * in and wait for a later one, so nothing armed in a frame fires in that frame's pass. Callbacks
 * may add, stop or destroy almost anything, so loops count by index up to a size taken beforehand,
 * and removed entries stay in place until compaction is allowed.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

#include "engine/core/detail/access.h"
#include "engine/core/detail/state.h"
#include "engine/core/log.h"
#include "engine/core/main_queue.h"
#include "engine/core/prefs.h"
#include "engine/core/scene.h"
#include "engine/core/tween.h"

namespace engine {

using detail::state;

namespace {
// Slack in seconds for comparing a due time with the clock. Both are sums of rounded steps, and
// without it a wait could miss its moment by a rounding error and slip a whole frame.
constexpr double kEpsilon = 1e-9;
// A repeating timer fires at most this often in one frame; beyond that it skips ahead.
constexpr int kMaxCatchUp = 1000;

// Whether entry i of a per-frame call list is not called now. At the start of eight entries
// whose marks are all 0 (of the first `n`), i moves to the last of them.
bool waitingRun(const std::vector<std::uint8_t>& marks, std::size_t& i, std::size_t n) {
    if (marks[i] != 0) return false;
    // The caller's ++i then lands on the next eight. With n = 30 and i = 16 the marks 16 to 23 are
    // read at once and i becomes 23; at 24 fewer than eight are left, so they go one by one.
    if (i % 8 == 0 && i + 8 <= n) {
        std::uint64_t eight;
        std::memcpy(&eight, marks.data() + i, sizeof eight);
        if (eight == 0) i += 7;
    }
    return true;
}
}  // namespace

Engine& Engine::instance() {
    static Engine* e = new Engine();  // never freed: see detail::state()
    return *e;
}

Engine::Engine() = default;

void notifyDestroyed(Object& o) {
    auto& hooks = Engine::instance().destroyHooks_;
    for (std::size_t i = 0; i < hooks.size(); ++i) {
        // Copied before the call, because a listener may add or remove listeners, which moves or
        // frees the stored function while it runs.
        auto fn = hooks[i].fn;
        if (fn) fn(o);
    }
}

// Objects go first, then the routines and timers still left, then the clocks, and the reset hooks
// run last and see the cleared state. Systems, hooks and listeners themselves stay registered, and
// spare timer entries are kept for reuse.
void Engine::reset() {
    detail::destroyEverything();
    auto& s = state();
    // The entries hold bare coroutine handles, so clearing the vector alone would leak their
    // frames.
    for (auto& r : s.routines)
        if (r.handle) r.handle.destroy();
    s.routines.clear();
    s.deadRoutines = 0;
    for (detail::TimerEntry* t : s.timers) delete t;
    s.timers.clear();
    s.deadTimers = 0;
    tweens().reset();
    MainQueue::clear();
    Scenes::resetState();
    time_ = unscaledTime_ = realtime_ = 0.0;
    deltaTime_ = unscaledDeltaTime_ = 0.0f;
    frameCount_ = 0;
    timeScale_ = 1.0f;
    quitRequested_ = quitDelivered_ = paused_ = false;
    inFrame_ = false;
    // Zero tells stepRealtime that there is no earlier frame to measure from.
    lastRealtimeTick_ = 0;
    targetFrameRate_ = 40;
    for (std::size_t i = 0; i < resetHooks_.size(); ++i) {
        auto fn = resetHooks_[i].fn;
        if (fn) fn();
    }
}

void Engine::setTimeScale(float scale) {
    // The finite test is needed for NaN, which is not less than 0 and would pass the second test.
    // A scale of 0 is allowed: frames still run, but game time stands still.
    if (!std::isfinite(scale) || scale < 0.0f) {
        log("Time scale must be a finite value of 0 or more; kept at " +
            std::to_string(timeScale_));
        return;
    }
    timeScale_ = scale;
}

void Engine::step(float dt) {
    if (inFrame_) {
        log("A frame was asked to run inside a frame; ignored");
        return;
    }
    // A bad step counts as 0, so the frame still runs all its phases and only the clocks stand
    // still.
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    inFrame_ = true;
    ++frameCount_;
    unscaledDeltaTime_ = dt;
    // With dt = 0.02 and a scale of 0.5, game time grows by 0.01 and the unscaled clocks by 0.02.
    deltaTime_ = dt * timeScale_;
    time_ += static_cast<double>(deltaTime_);
    unscaledTime_ += static_cast<double>(dt);
    realtime_ += static_cast<double>(dt);
    for (int p = 0; p < static_cast<int>(Phase::Count); ++p) runPhase(static_cast<Phase>(p));
    // Frees what is still queued once the phases are over, when no phase loop holds a pointer to
    // it.
    detail::freeGraveyard();
    inFrame_ = false;
    if (Prefs::dirty()) Prefs::save();
}

void Engine::stepRealtime() {
    using Clock = std::chrono::steady_clock;
    auto toTick = [](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
    };
    // In microseconds: a target of 40 gives 25000. A target of 0 or less gives 0, which means no
    // waiting.
    std::int64_t interval = targetFrameRate_ > 0 ? 1000000 / targetFrameRate_ : 0;
    std::int64_t now = toTick(Clock::now());
    // On the first call the last frame is taken to be one interval ago, so there is no wait and dt
    // is one interval: 0.025 s at 40 frames a second, about 0.0167 s without a target.
    if (lastRealtimeTick_ == 0) lastRealtimeTick_ = now - (interval > 0 ? interval : 16667);
    std::int64_t wait = lastRealtimeTick_ + interval - now;
    if (wait > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(wait));
        // The clock is read again because a sleep may last longer than asked, and dt must cover
        // the time that really passed.
        now = toTick(Clock::now());
    }
    double dt = static_cast<double>(now - lastRealtimeTick_) / 1e6;
    // Stored before dt is capped, so time beyond the cap is dropped and not made up later: after a
    // stall of 2 s the game advances by a third of a second.
    lastRealtimeTick_ = now;
    if (dt > 1.0 / 3.0) dt = 1.0 / 3.0;
    step(static_cast<float>(dt));
}

void Engine::runPhase(Phase phase) {
    phase_ = phase;
    auto& s = state();
    switch (phase) {
        case Phase::Input:
            break;
        case Phase::MainQueue:
            MainQueue::runDue();
            break;
        case Phase::Start: {
            // Behaviours queued by a start() call land behind the first n and wait for the next
            // frame; the erase below removes just those n.
            std::size_t n = s.startQueue.size();
            for (std::size_t i = 0; i < n; ++i) {
                Behaviour* b = s.startQueue[i].get();
                if (!b) continue;
                if (EngineAccess::started(*b)) continue;
                if (!EngineAccess::enableNotified(*b)) {
                    // Disabled before it could start: clearing the flag lets syncEnable queue it
                    // again on the next enabling.
                    EngineAccess::clearStartQueued(*b);
                    continue;
                }
                // Set before start() runs, so a disable and enable inside start() does not queue
                // it a second time.
                EngineAccess::setStarted(*b);
                b->start();
            }
            s.startQueue.erase(s.startQueue.begin(),
                               s.startQueue.begin() + static_cast<std::ptrdiff_t>(n));
            break;
        }
        case Phase::Update: {
            // Behaviours attached during this phase are beyond n and wait for the next frame.
            // Those that leave become holes, so the indices stay good.
            std::size_t n = s.updaters.size();
            for (std::size_t i = 0; i < n; ++i) {
                if (waitingRun(s.updaterMarks, i, n)) continue;
                Behaviour* b = s.updaters[i];
                if (b && EngineAccess::started(*b) && EngineAccess::enableNotified(*b)) b->update();
            }
            break;
        }
        case Phase::Timers:
            // Timers go before routines, so a routine that resumes in this frame sees what the
            // timer handlers did.
            detail::runTimers();
            detail::runRoutines();
            break;
        case Phase::Tweens:
            tweens().advance(unscaledDeltaTime_);
            break;
        case Phase::LateUpdate: {
            std::size_t n = s.lateUpdaters.size();
            for (std::size_t i = 0; i < n; ++i) {
                if (waitingRun(s.lateUpdaterMarks, i, n)) continue;
                Behaviour* b = s.lateUpdaters[i];
                if (b && EngineAccess::started(*b) && EngineAccess::enableNotified(*b))
                    b->lateUpdate();
            }
            break;
        }
        case Phase::Destroy:
            detail::processDestroyPhase(time_);
            // Closing holes moves entries, which is possible here because neither update loop is
            // counting through the lists.
            detail::compactRegistrySometimes();
            break;
        case Phase::SceneLoad:
            Scenes::runLoadPhase();
            break;
        default:
            break;
    }
    runSystems(phase);
}

void Engine::runSystems(Phase phase) {
    // One bit for each phase that has a system: systems in phases 0 and 3 give 9, and the other
    // phases return without walking the list.
    if ((systemPhases_ & (std::uint32_t{1} << static_cast<int>(phase))) == 0) return;
    // The size is read each round, so a system added for this phase while it runs is still called
    // in the same frame.
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        if (systems_[i].phase != phase || !*systems_[i].fn) continue;
        const auto fn = systems_[i].fn;  // a system may remove itself while it runs
        (*fn)();
    }
}

void Engine::refreshSystemPhases() {
    // Built anew from the list, since several systems may share a phase and removing one must not
    // clear the bit for the others. Each change to systems_ has to be followed by this call.
    systemPhases_ = 0;
    for (const System& s : systems_) systemPhases_ |= std::uint32_t{1} << static_cast<int>(s.phase);
}

HookId Engine::addSystem(Phase phase, std::string name, std::function<void()> fn) {
    // Systems, reset hooks and destroy listeners draw from one counter, so a single id separates
    // older from newer in all three lists.
    HookId id = nextHook_++;
    systems_.push_back(
        {id, phase, std::move(name), std::make_shared<const std::function<void()>>(std::move(fn))});
    refreshSystemPhases();
    return id;
}

void Engine::removeSystem(HookId id) {
    std::erase_if(systems_, [id](const System& s) { return s.id == id; });
    refreshSystemPhases();
}

bool Engine::hasSystem(HookId id) const {
    return std::any_of(systems_.begin(), systems_.end(),
                       [id](const System& s) { return s.id == id; });
}

std::vector<std::string> Engine::systemNames(Phase phase) const {
    std::vector<std::string> out;
    for (const System& s : systems_)
        if (s.phase == phase) out.push_back(s.name);
    return out;
}

HookId Engine::addResetHook(std::function<void()> fn) {
    HookId id = nextHook_++;
    resetHooks_.push_back({id, std::move(fn)});
    return id;
}

void Engine::removeResetHook(HookId id) {
    std::erase_if(resetHooks_, [id](const Hook& h) { return h.id == id; });
}

HookId Engine::addDestroyListener(std::function<void(Object&)> fn) {
    HookId id = nextHook_++;
    destroyHooks_.push_back({id, std::move(fn)});
    return id;
}

void Engine::removeDestroyListener(HookId id) {
    std::erase_if(destroyHooks_, [id](const DestroyHook& h) { return h.id == id; });
}

namespace {
// Works on a snapshot of Refs, as the callbacks may create or destroy behaviours: new ones are not
// called, and ones that died on the way are passed over. Behaviours that have not been woken are
// left out.
template <class F>
void forEachBehaviour(F&& f) {
    auto& list = state().behaviours;
    std::vector<Ref<Behaviour>> snapshot;
    snapshot.reserve(list.size());
    for (Behaviour* b : list)
        if (b && b->awoken()) snapshot.emplace_back(b);
    for (auto& r : snapshot)
        if (Behaviour* b = r.get()) f(*b);
}
}  // namespace

void Engine::quit() {
    quitRequested_ = true;
    if (quitDelivered_) return;
    // Set before the callbacks, so a quit() made inside onApplicationQuit returns at once. Only
    // reset() allows a second delivery.
    quitDelivered_ = true;
    forEachBehaviour([](Behaviour& b) { b.onApplicationQuit(); });
    if (Prefs::dirty()) Prefs::save();
}

void Engine::setPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    forEachBehaviour([paused](Behaviour& b) { b.onApplicationPause(paused); });
    // Preferences are saved on pausing only, not on resuming.
    if (paused && Prefs::dirty()) Prefs::save();
}

// ---- named timers --------------------------------------------------------------------------

namespace {
bool checkTime(float v, const char* what, std::string_view name) {
    if (std::isfinite(v)) return true;
    log(std::string("invoke \"") + std::string(name) + "\": " + what +
        " is not a finite number; refused");
    return false;
}

void addTimer(Behaviour& b, std::string_view name, float first, float period, bool repeating) {
    if (!b.isAlive()) return;
    Engine& e = Engine::instance();
    auto& s = state();
    detail::TimerEntry* t = nullptr;
    // A spare entry still holds its old values, so each field is set again below.
    if (!s.spareTimers.empty()) {
        t = s.spareTimers.back();
        s.spareTimers.pop_back();
    } else {
        t = new detail::TimerEntry();
    }
    t->owner = &b;
    t->name.assign(name);  // a spare entry's text keeps its buffer
    // A negative first delay counts as 0. At game time 10 a delay of 0.5 gives 10.5.
    t->due = e.timeSeconds() + (first > 0.0f ? static_cast<double>(first) : 0.0);
    t->period = static_cast<double>(period);
    t->repeating = repeating;
    t->armedFrame = e.frameCount();
    t->alive = true;
    t->warned = false;
    // The entry sits in two lists: the state's, which owns it and sets the firing order, and the
    // behaviour's, which holds its live timers for quick cancelling.
    s.timers.push_back(t);
    EngineAccess::timers(b).push_back(t);
    ++EngineAccess::timerCount(b);
}

void compactTimers() {
    auto& s = state();
    // Nothing moves while timers fire: runTimers counts by index, and an entry turned spare could
    // be armed anew while the loop still uses it.
    if (s.deadTimers == 0 || s.firingTimers) return;
    std::erase_if(s.timers, [&s](detail::TimerEntry* t) {
        if (t->alive) return false;
        s.spareTimers.push_back(t);
        return true;
    });
    s.deadTimers = 0;
}

// Cancels of single timers compact only once the dead are many, so a hundred behaviours
// re-arming their timers stay linear.
void compactSometimes() {
    auto& s = state();
    // 65 dead out of 129 are compacted, 65 out of 130 are not yet, and 64 or fewer stay whatever
    // the total.
    if (s.deadTimers > 64 && s.deadTimers * 2 > s.timers.size()) compactTimers();
}

// Kills entry `i` of its owner's list `mine`; the last entry takes its place.
void killTimerAt(std::vector<detail::TimerEntry*>& mine, std::size_t i) {
    detail::TimerEntry& t = *mine[i];
    mine[i] = mine.back();
    mine.pop_back();
    if (!t.alive) return;
    // The entry stays in the state's list, marked dead, until compactTimers moves it to the
    // spares.
    t.alive = false;
    --EngineAccess::timerCount(*t.owner);
    ++state().deadTimers;
}

void killTimer(detail::TimerEntry& t) {
    if (!t.alive) return;
    auto& mine = EngineAccess::timers(*t.owner);
    auto at = std::find(mine.begin(), mine.end(), &t);
    if (at != mine.end()) {
        killTimerAt(mine, static_cast<std::size_t>(at - mine.begin()));
        return;
    }
    t.alive = false;
    --EngineAccess::timerCount(*t.owner);
    ++state().deadTimers;
}

// Timer names are short: compare them without a library call.
bool sameName(const std::string& a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    // Two reads of eight bytes cover the name and may overlap: for 10 characters they take bytes 0
    // to 7 and 2 to 9, for 16 they just meet.
    if (n >= 8 && n <= 16) {
        std::uint64_t x0, y0, x1, y1;
        std::memcpy(&x0, x, 8);
        std::memcpy(&y0, y, 8);
        std::memcpy(&x1, x + n - 8, 8);
        std::memcpy(&y1, y + n - 8, 8);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    }
    // Empty names are equal without memcmp, which must not be given the null pointer an empty view
    // may hold.
    return n == 0 || std::memcmp(x, y, n) == 0;
}

std::vector<detail::TimerEntry*>& timersOf(const Behaviour& b) {
    return EngineAccess::timers(const_cast<Behaviour&>(b));
}
}  // namespace

void Behaviour::invoke(std::string_view name, float delay) {
    if (!checkTime(delay, "the delay", name)) return;
    addTimer(*this, name, delay, 0.0f, false);
}

// A period of 0 is accepted and means one call each frame; a negative one is refused.
void Behaviour::invokeRepeating(std::string_view name, float first, float period) {
    if (!checkTime(first, "the first delay", name) || !checkTime(period, "the period", name))
        return;
    if (period < 0.0f) {
        log("invokeRepeating \"" + std::string(name) + "\": a negative period is refused");
        return;
    }
    addTimer(*this, name, first, period, true);
}

void Behaviour::cancelInvoke(std::string_view name) {
    if (timerCount_ == 0) return;
    std::vector<detail::TimerEntry*>& mine = timersOf(*this);
    // Backwards: a cancel moves the last of the list into the cancelled one's place.
    for (std::size_t i = mine.size(); i-- > 0;)
        if (sameName(mine[i]->name, name)) killTimerAt(mine, i);
    compactSometimes();
}

void Behaviour::cancelInvoke() {
    if (timerCount_ == 0) return;
    std::vector<detail::TimerEntry*>& mine = timersOf(*this);
    while (!mine.empty()) killTimerAt(mine, mine.size() - 1);
    compactSometimes();
}

bool Behaviour::isInvoking(std::string_view name) const {
    if (timerCount_ == 0) return false;
    for (const detail::TimerEntry* t : timersOf(*this))
        if (sameName(t->name, name)) return true;
    return false;
}

bool Behaviour::isInvoking() const {
    return timerCount_ > 0;
}

namespace detail {

void runTimers() {
    auto& s = state();
    Engine& e = Engine::instance();
    const double now = e.timeSeconds();
    const float frameDelta = e.deltaTime();
    const std::int64_t frame = e.frameCount();
    s.firingTimers = true;
    // Timers armed by the handlers are added behind the first n and are first looked at in the
    // next frame.
    std::size_t n = s.timers.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Entries stay in place while timers fire (no compaction), even when cancelled.
        TimerEntry* t = s.timers[i];
        if (!t->alive || t->armedFrame >= frame) continue;
        if (t->due > now + kEpsilon) continue;
        int fired = 0;
        // Catches up on missed firings. Due at 1.0 with a period of 0.25 and the clock at 1.6, it
        // fires for 1.0, 1.25 and 1.5 and leaves the timer due at 1.75.
        while (t->alive && t->due <= now + kEpsilon) {
            Behaviour* owner = t->owner;
            // A repeating call reads the time of its own firing and its period as the frame
            // time, so several firings caught up in one frame each step what they stand for.
            const bool stepped = t->repeating && t->period > 0.0;
            const double firedAt = t->due;
            if (!t->repeating) {
                // Killed before the handler runs, so isInvoking() no longer counts it there and
                // the handler may arm the same name again.
                killTimer(*t);
            } else if (t->period <= 0.0) {
                t->due = now;  // every frame, once
                t->armedFrame = frame;
            } else {
                // Counted from the old due time and not from now, so late frames do not make the
                // timer drift.
                t->due += t->period;
            }
            if (stepped) EngineAccess::setClock(e, firedAt, static_cast<float>(t->period));
            const bool called = owner->callHandler(t->name);
            // Puts the frame's own clock back before the next timer or phase reads it.
            if (stepped) EngineAccess::setClock(e, now, frameDelta);
            if (!called && !t->warned) {
                log("invoke: \"" + t->name + "\" has no handler on \"" + owner->name() + "\"");
                t->warned = true;
            }
            // Leaves when the handler cancelled this timer or its owner died, and after the single
            // call of a zero-period timer, which was armed for this frame above.
            if (!t->alive || t->armedFrame >= frame) break;
            if (++fired >= kMaxCatchUp) {
                log("invokeRepeating \"" + t->name +
                    "\": period too short for the frame; skipped ahead");
                // The firings still missing are dropped; the next one is a full period from now.
                t->due = now + t->period;
                break;
            }
        }
    }
    s.firingTimers = false;
    compactTimers();
}

}  // namespace detail

// ---- routines ------------------------------------------------------------------------------

void Routine::promise_type::unhandled_exception() {
    // Thrown again only to learn its type. The exception stops here, so a failing routine ends
    // alone and does not break the frame that resumed it.
    try {
        throw;
    } catch (const std::exception& ex) {
        log(std::string("A routine ended with an error: ") + ex.what());
    } catch (...) {
        log("A routine ended with an unknown error");
    }
}

namespace {

void armWait(detail::RoutineEntry& r) {
    Engine& e = Engine::instance();
    const RoutineWait& w = r.handle.promise().wait;
    // A routine that has just suspended is not looked at again before the next frame, even after a
    // wait of 0 seconds.
    r.armedFrame = e.frameCount();
    switch (w.kind) {
        case RoutineWait::Kind::GameSeconds:
            r.wakeAt = e.timeSeconds() + w.seconds;
            break;
        case RoutineWait::Kind::RealSeconds:
            r.wakeAt = e.realtimeSeconds() + w.seconds;
            break;
        default:
            r.wakeAt = 0.0;
            break;
    }
}

// Frees the coroutine's frame, so it must not be used on a routine that is running. Clearing the
// handle prevents a second destroy.
void finishRoutine(detail::RoutineEntry& r) {
    if (r.handle) {
        r.handle.destroy();
        r.handle = {};
    }
    if (r.alive) {
        r.alive = false;
        --EngineAccess::routineCount(*r.owner);
        ++state().deadRoutines;
    }
}

// Resumes the routine at index i; handles its end and a stop requested while it ran.
void resumeAt(std::size_t i) {
    auto& s = state();
    s.routines[i].running = true;
    // Holds back compaction, so index i still means this routine after it has run.
    ++s.routineDepth;
    // The handle is copied and the entry looked up again afterwards, because the routine may start
    // others and so move the vector's storage.
    Routine::Handle h = s.routines[i].handle;
    h.resume();
    --s.routineDepth;
    detail::RoutineEntry& r = s.routines[i];
    r.running = false;
    // If the routine was stopped while it ran, the counts were already adjusted by the stop, and
    // only its frame is left to free.
    if (!r.alive || h.done()) {
        if (r.alive) {
            finishRoutine(r);
        } else if (r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
        return;
    }
    armWait(r);
}

void compactRoutines() {
    auto& s = state();
    // Callers up the stack still count by index while a routine runs; the dead entries wait for a
    // later call.
    if (s.deadRoutines == 0 || s.routineDepth > 0) return;
    std::erase_if(s.routines, [](const detail::RoutineEntry& r) { return !r.alive && !r.running; });
    s.deadRoutines = 0;
}

}  // namespace

RoutineId Behaviour::startRoutine(Routine routine) {
    if (!routine.valid()) return 0;
    if (!isAlive() || !gameObject().activeInHierarchy()) {
        log("startRoutine: \"" + name() +
            "\" is inactive or destroyed; the routine is not started");
        return 0;
    }
    auto& s = state();
    detail::RoutineEntry r;
    r.id = s.nextRoutine++;
    r.owner = this;
    r.handle = routine.release();
    RoutineId id = r.id;
    s.routines.push_back(std::move(r));
    ++routineCount_;
    // The routine runs at once up to its first wait, before the caller gets the id. If it ends
    // there, the id returned belongs to a finished routine, and stopping it does nothing.
    resumeAt(s.routines.size() - 1);
    return id;
}

void Behaviour::stopRoutine(RoutineId id) {
    if (routineCount_ == 0 || id == 0) return;
    for (auto& r : state().routines) {
        if (r.id != id || !r.alive || r.owner != this) continue;
        // A coroutine cannot be destroyed while it executes, so a routine that stops itself is
        // only marked and runs on to its next wait or its end.
        if (r.running) {
            r.alive = false;  // destroyed when it suspends
            --routineCount_;
            ++state().deadRoutines;
        } else {
            finishRoutine(r);
        }
        break;
    }
    compactRoutines();
}

void Behaviour::stopAllRoutines() {
    if (routineCount_ == 0) return;
    // Called from inside one of its own routines, this frees the others now and leaves the running
    // one to resumeAt.
    for (auto& r : state().routines) {
        if (!r.alive || r.owner != this) continue;
        if (r.running) {
            r.alive = false;
            --routineCount_;
            ++state().deadRoutines;
        } else {
            finishRoutine(r);
        }
    }
    compactRoutines();
}

namespace detail {

void runRoutines() {
    auto& s = state();
    Engine& e = Engine::instance();
    const std::int64_t frame = e.frameCount();
    std::size_t n = s.routines.size();
    ++s.routineDepth;  // no compaction while indices are in use
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry& r = s.routines[i];
        if (!r.alive || r.running || r.armedFrame >= frame) continue;
        const RoutineWait& w = r.handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case RoutineWait::Kind::NextFrame:
                ready = true;
                break;
            case RoutineWait::Kind::GameSeconds:
                ready = e.timeSeconds() + kEpsilon >= r.wakeAt;
                break;
            case RoutineWait::Kind::RealSeconds:
                ready = e.realtimeSeconds() + kEpsilon >= r.wakeAt;
                break;
            case RoutineWait::Kind::Condition: {
                // Copied because the condition may stop its own routine, which frees the frame the
                // original lives in. An empty condition counts as met.
                auto cond = w.condition;
                ready = !cond || cond();
                break;
            }
        }
        // The entry is read anew: the condition may have started routines, which leaves `r`
        // dangling, or stopped this one.
        if (ready && s.routines[i].alive) resumeAt(i);
    }
    --s.routineDepth;
    compactRoutines();
}

}  // namespace detail
}  // namespace engine
