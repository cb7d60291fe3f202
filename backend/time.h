// Server clock and the date-time tick scale the game stores times on.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace backend {

using TimePoint = std::chrono::system_clock::time_point;
// Source of "now" for the service; tests inject a controlled clock.
using Clock = std::function<TimePoint()>;

// Ticks are 100-nanosecond units since 0001-01-01 00:00 UTC (proleptic Gregorian calendar).
inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// UTC time point -> ticks (truncated to whole ticks).
std::int64_t toTicks(TimePoint t);
// Ticks -> UTC time point.
TimePoint fromTicks(std::int64_t ticks);
// Whole seconds on the tick scale (ticks / 10,000,000), the unit stored times use.
std::int64_t toTickSeconds(TimePoint t);
// A time point from whole seconds on the tick scale.
TimePoint fromTickSeconds(std::int64_t seconds);

// "YYYY-MM-DDTHH:MM:SS" with an optional "Z", always UTC, as seconds since 1970; none when the
// text is no such time.
std::optional<std::int64_t> parseUtcSeconds(std::string_view text);

// The wall clock (UTC).
TimePoint systemNow();

// A clock for tests: starts at a given instant and moves only when told.
class ManualClock {
  public:
    explicit ManualClock(TimePoint start) : now_(start) {}
    TimePoint now() const { return now_; }
    void set(TimePoint t) { now_ = t; }
    void advance(std::chrono::seconds s) { now_ += s; }
    // A Clock bound to this object (which must outlive it).
    Clock clock() {
        return [this] { return now_; };
    }

  private:
    TimePoint now_;
};

}  // namespace backend
