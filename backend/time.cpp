/*
 * Converts between system clock time points and ticks counted from year 1, and reads UTC
 * timestamps. Conversions pass through the Unix epoch offset, and those towards the tick scale
 * round down. The parser's result counts from 1970 instead, so it must not be passed to
 * fromTickSeconds as it is.
 */
#include "backend/time.h"

namespace backend {

namespace {
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;

// Division that rounds down for negative values too: -1 / 10 gives 0 in C++, here -1. `b` must not
// be 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
}  // namespace

std::int64_t toTicks(TimePoint t) {
    // Floor, not a cast, so instants before 1970 also round to the earlier tick.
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

std::optional<std::int64_t> parseUtcSeconds(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS with an optional Z, always UTC.
    if (!text.empty() && text.back() == 'Z') text.remove_suffix(1);
    // The length test comes first, which keeps the fixed indexes here and in `field` within the
    // text.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    auto field = [&](std::size_t at, std::size_t n, int* out) {
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            v = v * 10 + (text[i] - '0');
        }
        *out = v;
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!field(0, 4, &y) || !field(5, 2, &mo) || !field(8, 2, &d) || !field(11, 2, &h) ||
        !field(14, 2, &mi) || !field(17, 2, &s))
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(mo),
                                           std::chrono::day(d)};
    // Digits alone admit dates such as February 30; ok() refuses them. A leap second written as 60
    // is refused as well.
    if (!date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    const auto days = std::chrono::sys_days(date).time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(days).count() + h * 3600 + mi * 60 + s;
}

}  // namespace backend
