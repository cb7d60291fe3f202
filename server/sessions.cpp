#include "server/sessions.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

namespace server {

std::string randomHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    std::size_t got = 0;
    while (got < bytes) {
        const ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("the system's random source failed");
        }
        got += static_cast<std::size_t>(n);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes * 2);
    for (unsigned char c : raw) {
        hex.push_back(kDigits[c >> 4]);
        hex.push_back(kDigits[c & 15]);
    }
    return hex;
}

std::string Sessions::open(const Caller& caller, backend::TimePoint now) {
    std::string ticket = randomHex(32);
    std::lock_guard<std::mutex> lock(mutex_);
    // Expired tickets are dropped now and then, so the table holds about the players of a day.
    if (++opensSinceSweep_ >= 1024) sweep(now);
    Entry e;
    e.caller = caller;
    e.lastUsed = now;
    e.tokens = limits_.burst;
    e.refilled = std::chrono::steady_clock::now();
    entries_[ticket] = std::move(e);
    return ticket;
}

Sessions::Check Sessions::use(const std::string& ticket, backend::TimePoint now,
                              std::chrono::steady_clock::time_point realNow, Caller* caller) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(ticket);
    if (it == entries_.end()) return Check::Unknown;
    Entry& e = it->second;
    if (now - e.lastUsed > limits_.idleExpiry) {
        entries_.erase(it);
        return Check::Expired;
    }
    const double elapsed = std::chrono::duration<double>(realNow - e.refilled).count();
    if (elapsed > 0) {
        e.tokens = std::min(limits_.burst, e.tokens + elapsed * limits_.ratePerSecond);
        e.refilled = realNow;
    }
    if (e.tokens < 1) return Check::Limited;
    e.tokens -= 1;
    e.lastUsed = std::max(e.lastUsed, now);
    *caller = e.caller;
    return Check::Ok;
}

std::size_t Sessions::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

void Sessions::sweep(backend::TimePoint now) {
    opensSinceSweep_ = 0;
    std::erase_if(entries_,
                  [&](const auto& kv) { return now - kv.second.lastUsed > limits_.idleExpiry; });
}

}  // namespace server
