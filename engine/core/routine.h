#pragma once
// Step routines: C++20 coroutines that wait for game time, real time, the next frame or a
// condition between their steps.
//
//   engine::Routine blink(Lamp& lamp) {
//       for (;;) {
//           lamp.toggle();
//           co_await engine::waitSeconds(0.5f);
//       }
//   }
//   behaviour.startRoutine(blink(lamp));
//
// A routine belongs to the behaviour that started it; it is stopped (its frame destroyed, so
// locals are released) when that behaviour's object is deactivated or destroyed, or by
// stopRoutine / stopAllRoutines. startRoutine runs the body at once up to its first wait.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { NextFrame, GameSeconds, RealSeconds, Condition };
    Kind kind = Kind::NextFrame;
    double seconds = 0.0;
    std::function<bool()> condition;
};

class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    bool valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine over (used by the scheduler).
    Handle release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_;
};

// Identifies a started routine; 0 is none.
using RoutineId = std::uint64_t;

namespace detail {
struct RoutineAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes once `seconds` of scaled game time have passed (never in the same frame). Stands
// still while the time scale is 0.
inline detail::RoutineAwaiter waitSeconds(float seconds) {
    return {{RoutineWait::Kind::GameSeconds, static_cast<double>(seconds), {}}};
}
// Resumes once `seconds` of real time have passed, whatever the time scale.
inline detail::RoutineAwaiter waitRealtime(float seconds) {
    return {{RoutineWait::Kind::RealSeconds, static_cast<double>(seconds), {}}};
}
// Resumes in the next frame.
inline detail::RoutineAwaiter nextFrame() {
    return {{RoutineWait::Kind::NextFrame, 0.0, {}}};
}
// Resumes in the first later frame in which `condition` answers true (checked once a frame).
inline detail::RoutineAwaiter waitUntil(std::function<bool()> condition) {
    return {{RoutineWait::Kind::Condition, 0.0, std::move(condition)}};
}

}  // namespace engine
