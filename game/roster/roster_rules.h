#pragma once
// Prices, chances and refunds of transcendence and sale, shared by the robot and pilot screens,
// and the answer to a refused paid request.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "backend/error.h"
#include "backend/types.h"
#include "game/core/data/brelko_utils.h"

namespace roster_rules {

// Spare copies needed for the next transcendence: 1, 2, then 3 from transcendence 2 on.
inline std::int32_t neededCopies(std::int32_t over, std::int32_t minOver = 1) {
    return std::min(minOver + over, 3);
}

inline std::int32_t clampToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::int32_t>::max()));
}

// Rubies a transcendence costs: grade² × (transcendence + 3).
inline std::int32_t overPrice(std::int32_t rank, std::int32_t over) {
    return clampToInt32(static_cast<std::int64_t>(rank) * rank *
                        (static_cast<std::int64_t>(over) + 3));
}

// The chance of the next transcendence: falls by 10 % a step.
inline float overChance(std::int32_t over) {
    return BrelkoUtils::PercentValue(-10.0f, over);
}

// Rubies a sale pays: grade² × (spare copies + 1) × (transcendence² + 1); past int32 (the
// currency's own range) it stays at the int32 maximum.
inline std::int32_t saleRefund(std::int32_t rank, std::int32_t have, std::int32_t over) {
    const long double r = rank, h = std::max(have, 0), o = over;
    const long double v = r * r * (h + 1) * (o * o + 1);
    if (v >= static_cast<long double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return clampToInt32(static_cast<std::int64_t>(v));
}

// Whether robot `key` is in the player's robot team.
bool inTeam(const std::string& key);

// Whether a paid request of a roster screen is on its way. Every roster screen waits for its
// answer before it pays again: a screen closed and opened anew meanwhile still holds the records
// of before the payment.
bool paymentPending();

// GameManager::saveWithPayment, marked pending until its answer.
void pay(std::vector<backend::CurrencyDelta> changes, std::map<std::string, std::string> records,
         std::function<void()> onDone, std::function<void(const backend::Error&)> onError);

// What a screen does when a paid request was refused: a shortage of funds runs `shortage`; a
// refusal because another device took over is already on screen; anything else is the
// manager's connection report. Nothing was paid or given in every case.
void onPaidRefused(const backend::Error& e, const std::function<void()>& shortage);

}  // namespace roster_rules

namespace roster_rules {

// ---- level upgrades --------------------------------------------------------------------------

// One paid level-upgrade roll of a robot or pilot: the price in the currency shown on the row
// ("i_ruby", "i_gold", "i_bolt"), the roll's outcome, and on success the changed record map
// ("robotList" or "pilotList") as JSON, built on a copy.
struct UpgradeOrder {
    std::string currency;
    std::int64_t price = 0;
    bool success = false;
    std::string listKey;
    std::string listJson;
    // The quest counter of upgrades rises with a success while its quest runs.
    bool questCounts = false;
};

// Sends the payment and the records of one upgrade in one request ("userData" always, the
// record map on success). Once it is stored, the manager's gold, bolts and quest counter follow
// and `applyRecord` raises the level in memory (both whether or not the screen is still open),
// then `onDone` runs; on a refusal nothing changed and `onError` runs.
void sendUpgrade(const UpgradeOrder& order, std::function<void()> applyRecord,
                 std::function<void()> onDone, std::function<void(const backend::Error&)> onError);

// Whether the quest of upgrades ("3") counts one now: running and not yet completed.
bool upgradeQuestRuns();

}  // namespace roster_rules
