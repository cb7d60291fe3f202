// The hosted service's session tickets: one per sign-in, 256 random bits from the system's
// CSPRNG written as 64 hex digits, valid until a day passes without a request carrying it.
//
// Tickets are secrets: nothing keeps or writes a ticket itself. The store holds each one by its
// hash (Service::putHostedSession), so every server process on the store accepts a ticket any
// of them issued; each process remembers the tickets it has seen, by hash too, with the store's
// mark of their last use, and asks the store again once that mark is due. Each ticket also
// carries a request budget in each process (a token bucket), so one client cannot crowd out
// the others.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backend/time.h"

namespace server {

struct SessionLimits {
    // A ticket unused this long is gone.
    std::chrono::seconds idleExpiry{24 * 60 * 60};
    // The store's mark of a ticket's last use is renewed by a request coming this long after
    // it, not by every request; a ticket lives at least idleExpiry after its last use and at
    // most this much longer.
    std::chrono::seconds markEvery{60};
    // Requests a second a ticket may send on average, and how many at once beyond that.
    double ratePerSecond = 50;
    double burst = 300;
};

// The hash by which the store and the server know a ticket: SHA-256, as lower-case hex.
std::string ticketHash(std::string_view ticket);

class Sessions {
  public:
    explicit Sessions(SessionLimits limits) : limits_(limits) {}

    const SessionLimits& limits() const { return limits_; }
    // How stale a store mark may be before the store judges the ticket expired: no ticket
    // expires before idleExpiry has passed since its last use.
    std::chrono::seconds storeExpiry() const { return limits_.idleExpiry + limits_.markEvery; }

    // A ticket just issued or just confirmed by the store, whose mark of its last use is
    // `marked`. Answers true now and then, when the store's expired tickets are due to go.
    bool remember(const std::string& hash, const std::string& playerId, backend::TimePoint marked);
    void forget(const std::string& hash);

    enum class Check { Ok, AskStore, Limited };
    // Takes one request of the ticket's budget: Ok (with the player), Limited (the budget is
    // spent; the ticket stays valid), or AskStore: this process does not know the ticket, or
    // its mark is due; the caller asks the store, then remembers or forgets it and asks again.
    Check use(const std::string& hash, backend::TimePoint now,
              std::chrono::steady_clock::time_point realNow, std::string* playerId);

    std::size_t size() const;

  private:
    struct Entry {
        std::string playerId;
        backend::TimePoint marked;
        double tokens = 0;
        std::chrono::steady_clock::time_point refilled;
    };
    void sweep(std::chrono::steady_clock::time_point realNow);

    SessionLimits limits_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::size_t remembersSinceSweep_ = 0;
};

// `bytes` random bytes from the system's CSPRNG as lower-case hex. Throws when it cannot draw.
std::string randomHex(std::size_t bytes);

}  // namespace server
