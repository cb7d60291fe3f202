/*
 * Draws and hashes session tickets and keeps, under one mutex, a per-process table from ticket
 * hash to player, store mark and request budget. A request goes through use(); on AskStore the
 * caller consults the store, then calls remember() or forget() and tries again. New entries start
 * with a full budget and now and then trigger a sweep of idle ones. Marks are compared in backend
 * time, while budgets and sweeps run on the steady clock.
 */
#include "server/sessions.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

namespace server {

std::string randomHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so each round
    // continues from `got`.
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

std::string ticketHash(std::string_view ticket) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(ticket.data(), ticket.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("cannot hash a session ticket");
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        hex.push_back(kDigits[digest[i] >> 4]);
        hex.push_back(kDigits[digest[i] & 15]);
    }
    return hex;
}

bool Sessions::remember(const std::string& hash, const std::string& playerId,
                        backend::TimePoint marked) {
    const auto realNow = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    auto [it, added] = entries_.try_emplace(hash);
    Entry& e = it->second;
    e.playerId = playerId;
    // A mark only moves forward, so an older answer arriving late cannot undo a newer one.
    e.marked = std::max(e.marked, marked);
    // A known ticket keeps its budget; otherwise every confirmation by the store would refill it.
    if (!added) return false;
    e.tokens = limits_.burst;
    e.refilled = realNow;
    // Tickets this process has not seen for a while are let go now and then, so it holds
    // about the players of the last minutes; the store keeps them.
    if (++remembersSinceSweep_ < 1024) return false;
    sweep(realNow);
    return true;
}

void Sessions::forget(const std::string& hash) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(hash);
}

Sessions::Check Sessions::use(const std::string& hash, backend::TimePoint now,
                              std::chrono::steady_clock::time_point realNow,
                              std::string* playerId) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(hash);
    if (it == entries_.end()) return Check::AskStore;
    Entry& e = it->second;
    if (now - e.marked >= limits_.markEvery) return Check::AskStore;
    const double elapsed = std::chrono::duration<double>(realNow - e.refilled).count();
    // realNow is taken before the lock, so another thread may have stored a later time; moving
    // `refilled` back would credit the same span twice.
    if (elapsed > 0) {
        // With the defaults, 10 tokens and 0.1 s elapsed give 10 + 0.1 * 50 = 15, and the sum
        // stops at 300.
        e.tokens = std::min(limits_.burst, e.tokens + elapsed * limits_.ratePerSecond);
        e.refilled = realNow;
    }
    if (e.tokens < 1) return Check::Limited;
    e.tokens -= 1;
    *playerId = e.playerId;
    return Check::Ok;
}

std::size_t Sessions::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

void Sessions::sweep(std::chrono::steady_clock::time_point realNow) {
    remembersSinceSweep_ = 0;
    // An entry left alone this long has its budget full again and its mark due: forgetting
    // it changes nothing but the memory it takes.
    const auto refill = std::chrono::duration<double>(limits_.burst / limits_.ratePerSecond);
    // The defaults give max(300 / 50 = 6 s, 60 s) = 60 s.
    const auto idle = std::max<std::chrono::duration<double>>(refill, limits_.markEvery);
    std::erase_if(entries_, [&](const auto& kv) { return realNow - kv.second.refilled > idle; });
}

}  // namespace server
