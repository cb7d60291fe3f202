#pragma once
// The raid's rules that need no scene: the time bar, the loot credit with the monthly passes,
// and the credit of a won raid (the boss row's reward, five drop rolls, the part box, the stage
// unlock and the bolt bonus of artefact "25"). Random draws come from the given source, in the
// order the rules roll them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/data/excel_rows.h"
#include "game/core/data/ordered_map.h"
#include "game/core/data/records.h"

namespace raid_rules {

// Seconds a raid lasts; the first step of its clock falls 4 s after the start, then one a
// second, so the last (0 left, the raid lost) falls at 63 s.
inline constexpr std::int32_t kTimeout = 60;
inline constexpr float kFirstTimeStep = 4.0f;
// The watchdog over the friends' records: 16 steps a second apart, the first 1.5 s after the
// start, so its last falls at 16.5 s.
inline constexpr std::int32_t kWatchSteps = 16;
inline constexpr float kFirstWatchStep = 1.5f;
// At most this many friends fight along.
inline constexpr std::size_t kMaxFriends = 5;
// No part box is rolled while this many wait unopened.
inline constexpr std::size_t kBoxLimit = 80;

// The time bar's text, "{left}/{timeout}".
std::string timerText(std::int32_t left, std::int32_t timeout = kTimeout);

// A display name as shown: a three-character name ending in "." shows its first two.
std::string shownName(std::string_view name);

// The random draws of the win (the engine's generator by default).
struct Draws {
    // Uniform in [0, 1).
    std::function<float()> value;
    // Uniform integer in [from, to).
    std::function<int(int, int)> range;
    static Draws engine();
};

// Where loot goes: the player's records, the passes, the server time and the ruby credit.
struct LootTarget {
    UserData* userData = nullptr;
    const LobbyData* lobbyData = nullptr;
    std::int64_t nowSeconds = 0;
    // Credits rubies (GameManager::addRuby); none: rubies are listed only.
    std::function<void(std::int32_t)> addRuby;
};

// Credits one loot item (boxes "box_1".."box_4", "i_ruby", "i_gold", "i_bolt", "i_oopats",
// "i_fuel", "i_shield", "i_booster", "i_bomb"; any other key credits nothing), doubling rubies,
// gold and bolts while their 30-day pass runs, and adds the amount (doubled where doubled)
// under the key to `rootList`. Answers that amount.
std::int32_t addLoot(const std::string& key, std::int32_t amount, LootTarget& target,
                     OrderedMap<std::string, std::int32_t>& rootList);

// The boss row's reward "key:amount" as its two parts; false when it has no ":" or the amount
// is not a whole number (such a reward credits and lists nothing).
bool parseReward(const std::vector<std::string>& rewards, std::string& key, std::int32_t& amount);
// The reward text split at ":".
std::vector<std::string> splitReward(std::string_view reward);

// The chance of one drop roll: 0.2 - 0.008 × stage (none from stage 25 on).
bool dropFalls(float r, std::int64_t stage);
// The part box of a win: its chance 0.1 + 0.02 × ((stage - 1) mod 5), its number
// stage / 5 + 1, at most 4.
float boxChance(std::int64_t stage);
std::int32_t boxNumber(std::int64_t stage);
// The bolt bonus of artefact "25": floor(value × (lv × bolts) × 0.01).
std::int32_t boltBonus(float value, std::int32_t lv, std::int32_t bolts);

// Everything a won raid credits, in order: the reward, five drop rolls, the part box (while
// fewer than kBoxLimit boxes wait), the unlock of the next stage when the highest one was won,
// and the bolt bonus of artefact "25" (owned: `TreasureList` holds "25"), which adds to
// `bolt` and `bolts` and, when at least 1, to the listed bolts.
void creditWin(const std::vector<std::string>& rewards, std::int64_t stage,
               const TreasureMap& TreasureList,
               const OrderedMap<std::string, TreasureExcel>& TreasureExcels, LootTarget& target,
               OrderedMap<std::string, std::int32_t>& rootList, const Draws& draws);

}  // namespace raid_rules
