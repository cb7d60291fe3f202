#include "backend/time.h"

namespace backend {

namespace {
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
}  // namespace

std::int64_t toTicks(TimePoint t) {
    auto sinceUnix = std::chrono::floor<Ticks>(t.time_since_epoch());
    return kUnixEpochTicks + sinceUnix.count();
}

TimePoint fromTicks(std::int64_t ticks) {
    Ticks sinceUnix(ticks - kUnixEpochTicks);
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(sinceUnix));
}

std::int64_t toTickSeconds(TimePoint t) {
    return floorDiv(toTicks(t), kTicksPerSecond);
}

TimePoint fromTickSeconds(std::int64_t seconds) {
    return fromTicks(seconds * kTicksPerSecond);
}

TimePoint systemNow() {
    return std::chrono::system_clock::now();
}

}  // namespace backend
