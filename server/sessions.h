// The hosted service's session tickets: one per sign-in, 256 random bits from the system's
// CSPRNG written as 64 hex digits, valid until a day passes without a request carrying it. Each
// ticket also carries its own request budget (a token bucket), so one client cannot crowd out
// the others.
//
// Tickets are secrets: nothing here writes them anywhere.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "backend/time.h"

namespace server {

struct SessionLimits {
    // A ticket unused this long is gone.
    std::chrono::seconds idleExpiry{24 * 60 * 60};
    // Requests a second a ticket may send on average, and how many at once beyond that.
    double ratePerSecond = 50;
    double burst = 300;
};

struct Caller {
    std::string playerId;
    std::string customId;
};

class Sessions {
  public:
    explicit Sessions(SessionLimits limits) : limits_(limits) {}

    // A new ticket for the player.
    std::string open(const Caller& caller, backend::TimePoint now);

    enum class Check { Ok, Unknown, Expired, Limited };
    // Takes one request of the ticket's budget: Ok (with the caller), Unknown, Expired (it is
    // then forgotten) or Limited (the budget is spent; the ticket stays valid).
    Check use(const std::string& ticket, backend::TimePoint now,
              std::chrono::steady_clock::time_point realNow, Caller* caller);

    std::size_t size() const;

  private:
    struct Entry {
        Caller caller;
        backend::TimePoint lastUsed;
        double tokens = 0;
        std::chrono::steady_clock::time_point refilled;
    };
    void sweep(backend::TimePoint now);

    SessionLimits limits_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::size_t opensSinceSweep_ = 0;
};

// `bytes` random bytes from the system's CSPRNG as lower-case hex. Throws when it cannot draw.
std::string randomHex(std::size_t bytes);

}  // namespace server
