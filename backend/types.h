// Requests and answers of the backend service.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/time.h"

namespace backend {

// ---- accounts ---------------------------------------------------------------------------------

struct LoginResult {
    std::string playerId;  // the service's own account identifier (16 hex digits)
    bool newlyCreated = false;
    std::string sessionTicket;  // authorises the player's requests to this service
};

struct AccountInfo {
    std::string playerId;
    std::string customId;
    std::optional<std::string> titleDisplayName;  // absent until the player sets one
    std::optional<std::string> avatarUrl;
    TimePoint created{};
    TimePoint lastLogin{};
};

// ---- per-player data --------------------------------------------------------------------------

enum class Permission { Private, Public };

struct UserDataRecord {
    std::string value;
    Permission permission = Permission::Private;
    TimePoint lastUpdated{};
};

struct GetUserDataRequest {
    std::vector<std::string> keys;  // empty: every key the caller may read
    std::string playerId;           // empty: the signed-in player
};

struct UserDataResult {
    std::string playerId;
    std::map<std::string, UserDataRecord> data;  // only keys that exist; unknown keys are absent
};

struct UpdateUserDataRequest {
    std::map<std::string, std::string> data;  // key -> value to write
    std::vector<std::string> keysToRemove;
    // Read permission of the written keys; absent: private (other players cannot read them).
    std::optional<Permission> permission;
    std::string playerId;  // empty: the signed-in player; anyone else is refused
};

// ---- virtual currencies -----------------------------------------------------------------------

struct CurrencySettings {
    std::string code;
    std::int32_t initial = 0;          // balance of a new account
    std::int32_t rechargeMax = 0;      // recharge stops at this balance
    std::int32_t rechargeSeconds = 0;  // one unit per period; 0 = never recharges
};

struct RechargeInfo {
    std::int32_t rechargeMax = 0;
    std::int32_t secondsToRecharge = 0;  // until the next unit; 0 when at or above the cap
    TimePoint rechargeTime{};            // instant of the next unit
};

struct InventoryResult {
    std::map<std::string, std::int32_t> virtualCurrency;  // every currency of the title
    std::map<std::string, RechargeInfo> rechargeTimes;    // only currencies that recharge
};

struct CurrencyChange {
    std::string currency;
    std::int32_t amount = 0;  // positive
    std::string playerId;     // empty: the signed-in player; anyone else is refused
};

struct CurrencyResult {
    std::string currency;
    std::int32_t balance = 0;        // after the change
    std::int32_t balanceChange = 0;  // signed
};

// ---- a payment and the records it buys, together -----------------------------------------------

// A signed change of one currency: positive adds, negative subtracts. Zero is refused.
struct CurrencyDelta {
    std::string currency;
    std::int32_t amount = 0;
};

// Currency changes and a data update applied in one transaction: either all of them become
// durable or none does (a subtraction below zero refuses the whole request).
struct PaidUpdateRequest {
    std::vector<CurrencyDelta> currencies;
    UpdateUserDataRequest data;
    // Keys whose stored values must equal these texts for the request to apply (a key given
    // with an empty text must be absent); a difference refuses it with errc::DataChanged.
    std::map<std::string, std::string> expectData;
};

struct PaidUpdateResult {
    std::vector<CurrencyResult> currencies;  // in the order of the request
};

// ---- statistics and leaderboards --------------------------------------------------------------

struct StatisticUpdate {
    std::string name;
    std::int32_t value = 0;
};

struct ProfileOptions {
    bool showDisplayName = true;
    bool showAvatarUrl = false;
    bool showTags = false;
};

struct PlayerProfile {
    std::string playerId;
    std::optional<std::string> displayName;
    std::optional<std::string> avatarUrl;
    std::vector<std::string> tags;  // each prefixed "title.<title id>."
};

struct LeaderboardEntry {
    std::string playerId;
    std::optional<std::string> displayName;
    std::int32_t position = 0;  // 0-based
    std::int32_t statValue = 0;
    PlayerProfile profile;
};

struct LeaderboardRequest {
    std::string statisticName;
    std::int32_t startPosition = 0;
    std::int32_t maxResultsCount = 10;    // 1..100
    std::optional<std::int32_t> version;  // absent: the current version
    ProfileOptions profile;
};

struct LeaderboardAroundPlayerRequest {
    std::string statisticName;
    std::int32_t maxResultsCount = 10;  // 1..100
    std::string playerId;               // empty: the signed-in player
    std::optional<std::int32_t> version;
    ProfileOptions profile;
};

struct LeaderboardResult {
    std::vector<LeaderboardEntry> entries;
    std::int32_t version = 0;            // the version the entries belong to
    std::optional<TimePoint> nextReset;  // for statistics that reset
};

struct StatisticSettings {
    std::string name;
    bool weekly = false;  // a new version begins every Monday 00:00 UTC
};

// ---- friends ----------------------------------------------------------------------------------

struct FriendInfo {
    std::string friendPlayerId;
    std::optional<std::string> titleDisplayName;
    PlayerProfile profile;
};

struct FriendsResult {
    std::vector<FriendInfo> friends;  // in the order they were added
};

// Exactly one of the two identifies the friend.
struct AddFriendRequest {
    std::string friendTitleDisplayName;
    std::string friendPlayerId;
};

// ---- title content ----------------------------------------------------------------------------

struct TitleDataResult {
    std::map<std::string, std::string> data;  // only keys that exist
};

struct TitleNewsItem {
    std::string newsId;
    TimePoint timestamp{};
    std::string title;
    std::string body;
};

struct TitleNewsResult {
    std::vector<TitleNewsItem> news;  // newest first
};

struct GrantedItem {
    std::string itemId;
};

// A coupon redeemed together with what it grants, in one transaction: the coupon's first item
// picks its grant from `grants` (by item identifier; "" for an item not listed, or none), and
// that grant's currency changes and records are applied with the redemption or not at all.
struct CouponRedeemRequest {
    std::string code;
    std::map<std::string, PaidUpdateRequest> grants;
    // As PaidUpdateRequest::expectData, for whichever grant applies.
    std::map<std::string, std::string> expectData;
};

struct CouponResult {
    std::vector<GrantedItem> grantedItems;
    // The balances after the grant's currency changes, in its order (none without a grant).
    std::vector<CurrencyResult> currencies;
};

// ---- tags (server functions) ------------------------------------------------------------------

struct TagsResult {
    std::string playerId;
    std::vector<std::string> tags;  // each prefixed "title.<title id>.", in the order added
};

// ---- local administration ---------------------------------------------------------------------

// A player made in one go by the admin command (and benchmarks).
struct NewPlayer {
    std::string customId;
    std::string displayName;  // empty: none
    std::string avatarUrl;    // empty: none
    std::map<std::string, std::string> publicData;
    std::vector<StatisticUpdate> statistics;
};

struct AccountSummary {
    std::string playerId;
    std::string customId;
    std::optional<std::string> displayName;
};

}  // namespace backend
