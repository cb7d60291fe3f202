// The game-backend service: accounts, per-player data, currencies, statistics, friends, tags,
// title content and the server clock, kept in one SQLite store.
//
// Every request runs in one transaction: it either commits whole or leaves the store as it was.
// Requests that act for a player take the session ticket of a sign-in and act only for that
// player. Several Service instances (in one or several processes) may share one database file.
//
// A Service is used from one thread; it is not safe to call one instance from several threads.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "backend/error.h"
#include "backend/time.h"
#include "backend/types.h"

namespace backend {

// Limits the service enforces on what players send.
namespace limits {
inline constexpr std::size_t kMaxCustomIdBytes = 100;
inline constexpr std::size_t kMaxKeyBytes = 64;
inline constexpr std::size_t kMaxValueBytes = 256 * 1024;
inline constexpr std::size_t kMaxKeysPerUpdate = 32;
inline constexpr std::size_t kMaxKeysPerPlayer = 64;
inline constexpr int kMinDisplayNameUnits = 3;   // UTF-16 units
inline constexpr int kMaxDisplayNameUnits = 25;  // UTF-16 units
inline constexpr std::size_t kMaxAvatarUrlBytes = 256;
inline constexpr std::size_t kMaxTagBytes = 1024;
inline constexpr std::size_t kMaxTagsPerPlayer = 32;
// Friends are mutual and capped on both sides: a list takes a new entry, by the owner's own add
// or through the server function, only while it holds fewer than this.
inline constexpr std::size_t kMaxMutualFriends = 5;
inline constexpr int kMaxLeaderboardResults = 100;
inline constexpr int kMaxNewsItems = 100;
// Statistic values lie within plus or minus this, so a client adding one to any stored value
// stays inside int32.
inline constexpr std::int32_t kMaxStatisticValue = 1'000'000'000;
// The most statistics (leaderboards) one player holds values of.
inline constexpr std::size_t kMaxStatisticsPerPlayer = 32;
}  // namespace limits

// The store's file inside the game's data directory.
std::string databasePathIn(const std::string& dataDirectory);

// Whether this build can keep a store in PostgreSQL (ServiceOptions::postgresUri).
bool postgresStoreAvailable();

// Why a store could not be opened. Whatever the reason, the file was left as it was: nothing
// was written to it, so a later attempt (or a person) finds it as it stood.
class StoreOpenError : public std::runtime_error {
  public:
    enum class Reason {
        Busy,      // another process held the store's lock longer than the busy timeout
        Damaged,   // the file is not a store, or fails the store's quick check
        Unusable,  // cannot be opened at all (a directory in its place, no access, a newer
                   // version's store, the disk full ...)
        BadSeed,   // a new store's seed content is missing or broken
    };
    StoreOpenError(Reason reason, const std::string& what)
        : std::runtime_error(what), reason_(reason) {}
    Reason reason() const { return reason_; }

  private:
    Reason reason_;
};

struct ServiceOptions {
    // SQLite database file; ":memory:" for a private in-memory store.
    std::string databasePath = ":memory:";
    // A PostgreSQL connection URI; when set the store lives there and databasePath is unused.
    std::string postgresUri;
    // Folder with the seed content (title.json, title_data.json, news.json, coupons.json,
    // currencies.json, statistics.json) loaded into a new store; empty: none.
    std::string seedDirectory;
    // Title identifier used in tag prefixes; empty: the one of the seed ("title.json").
    std::string titleId;
    // Source of "now"; empty: the system clock.
    Clock clock;
    // How long a request waits for another process holding the store, in milliseconds.
    int busyTimeoutMs = 5000;
    // The shape of the boards' rank trees: the most entries of a leaf and the most nodes under
    // an upper node (tests make them small, so a small board is many levels deep).
    int rankLeafEntries = 2048;
    int rankFanout = 64;
    // A store file not closed cleanly gets SQLite's quick check on a thread of its own after
    // opening instead of before (the game shows its title meanwhile); every request waits for
    // the check, so nothing is read from or written to a damaged store. A store that needs
    // migrating is still checked first.
    bool checkInBackground = false;
};

// The quick check of a store checked in the background.
enum class StoreCheck { Running, Sound, Damaged };

class Service {
  public:
    // Opens (creating or migrating when needed) the store, after SQLite's quick check of an
    // existing file. Throws StoreOpenError when the store cannot be opened or the seed content
    // of a new store cannot be read.
    explicit Service(ServiceOptions options);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    const std::string& titleId() const;
    // "title.<title id>.", the prefix every tag name carries when it is read back.
    std::string tagPrefix() const;
    TimePoint now() const;

    // ---- accounts (ticket-free) ----
    // Finds the account with this custom identifier, creating it when allowed. The session
    // ticket of the result authorises the player's later requests.
    Outcome<LoginResult> loginWithCustomId(const std::string& customId, bool createAccount);
    Outcome<TimePoint> getTime();

    // ---- requests of a signed-in player ----
    Outcome<AccountInfo> getAccountInfo(const std::string& ticket);
    Outcome<std::string> updateDisplayName(const std::string& ticket, const std::string& name);
    Outcome<Unit> updateAvatarUrl(const std::string& ticket, const std::string& url);

    Outcome<UserDataResult> getUserData(const std::string& ticket, const GetUserDataRequest& req);
    Outcome<Unit> updateUserData(const std::string& ticket, const UpdateUserDataRequest& req);
    // A payment (or credit) and the records it pays for, all or nothing.
    Outcome<PaidUpdateResult> updateUserDataAndCurrencies(const std::string& ticket,
                                                          const PaidUpdateRequest& req);

    Outcome<InventoryResult> getInventory(const std::string& ticket);
    Outcome<CurrencyResult> addVirtualCurrency(const std::string& ticket,
                                               const CurrencyChange& change);
    Outcome<CurrencyResult> subtractVirtualCurrency(const std::string& ticket,
                                                    const CurrencyChange& change);

    Outcome<Unit> updateStatistics(const std::string& ticket,
                                   const std::vector<StatisticUpdate>& updates);
    Outcome<LeaderboardResult> getLeaderboard(const std::string& ticket,
                                              const LeaderboardRequest& req);
    Outcome<LeaderboardResult> getLeaderboardAroundPlayer(
        const std::string& ticket, const LeaderboardAroundPlayerRequest& req);

    Outcome<FriendsResult> getFriends(const std::string& ticket, const ProfileOptions& profile);
    Outcome<Unit> addFriend(const std::string& ticket, const AddFriendRequest& req);
    Outcome<Unit> removeFriend(const std::string& ticket, const std::string& friendPlayerId);

    Outcome<TitleDataResult> getTitleData(const std::string& ticket,
                                          const std::vector<std::string>& keys);
    Outcome<TitleNewsResult> getTitleNews(const std::string& ticket, int count);
    Outcome<CouponResult> redeemCoupon(const std::string& ticket, const std::string& code);
    // Redeems the coupon and applies the grant its first item picks, in one transaction.
    Outcome<CouponResult> redeemCouponWithGrant(const std::string& ticket,
                                                const CouponRedeemRequest& req);

    // ---- server functions: privileged work done for the caller under the service's rules ----
    // The caller's own tags.
    Outcome<TagsResult> getPlayerTags(const std::string& ticket);
    Outcome<Unit> addPlayerTag(const std::string& ticket, const std::string& tagName);
    // The name may carry the "title.<id>." prefix or not.
    Outcome<Unit> removePlayerTag(const std::string& ticket, const std::string& tagName);
    // Another player's friend list (identifiers, names, avatar URLs).
    Outcome<FriendsResult> getFriendsOf(const std::string& ticket, const std::string& ownerId,
                                        const ProfileOptions& profile);
    // Adds the caller to the owner's list: only when the caller already lists the owner and
    // the owner's list holds fewer than limits::kMaxMutualFriends entries.
    Outcome<Unit> addCallerToFriendsOf(const std::string& ticket, const std::string& ownerId);
    // Removes the caller's own entry from the owner's list (nothing else).
    Outcome<Unit> removeCallerFromFriendsOf(const std::string& ticket, const std::string& ownerId);

    // ---- hosting (robot-battle-server) ----
    // The hosted server issues session tickets of its own and keeps them in the store by their
    // hash only (`ticketHash`), so every server process on the store accepts a ticket any of
    // them issued.
    Outcome<Unit> putHostedSession(const std::string& ticketHash, const std::string& playerId);
    struct HostedSession {
        enum class State { Unknown, Expired, Valid };
        State state = State::Unknown;
        std::string playerId;
        // The last use the store holds (after the mark below).
        TimePoint lastUsed;
    };
    // The session of a ticket hash. One unused for longer than `expiry` is Expired and
    // removed; a valid one has its last use marked now when the stored mark is older than
    // `refresh` (a mark on every request would make every read a write).
    Outcome<HostedSession> useHostedSession(const std::string& ticketHash,
                                            std::chrono::seconds expiry,
                                            std::chrono::seconds refresh);
    // Removes the sessions unused for longer than `expiry`; answers how many.
    Outcome<std::int64_t> dropHostedSessions(std::chrono::seconds expiry);
    // The ticket of this service's one session for a player the hosting server has already
    // authenticated, acting for `playerId` until the next call. Touches no store.
    const std::string& hostedTicketFor(const std::string& playerId);
    // Statistic writes of players the hosting server has already authenticated, in one
    // transaction with one commit. Each write is all-or-nothing on its own: one refused or
    // failed leaves none of its values and is answered with its own error, and the others go
    // in. Every answer comes after the commit; one outcome a write, in their order.
    struct StatisticWrite {
        std::string playerId;
        std::vector<StatisticUpdate> updates;
    };
    std::vector<Outcome<Unit>> updateStatisticsTogether(const std::vector<StatisticWrite>& writes);

    // ---- local administration (admin command, benchmarks); no session ----
    // Creates the players in one transaction; fails whole when one cannot be made.
    Outcome<std::vector<std::string>> createPlayers(const std::vector<NewPlayer>& players);
    Outcome<std::vector<AccountSummary>> listAccounts(int limit);
    Outcome<std::vector<CurrencySettings>> currencySettings();
    Outcome<std::vector<StatisticSettings>> statisticSettings();
    // The operator's title content. A news item gets the next identifier and the time now.
    Outcome<std::string> publishNews(const std::string& title, const std::string& body);
    // Adds or replaces a coupon; no `uses`: any number of players may redeem it.
    Outcome<Unit> putCoupon(const std::string& code, const std::vector<std::string>& items,
                            std::optional<std::int64_t> uses);
    Outcome<Unit> setTitleData(const std::string& key, const std::string& value);

    // How long later requests wait for another process holding the store, in milliseconds.
    void setBusyTimeout(int milliseconds);

    // Sound unless a check in the background is still running or found damage. After damage
    // every request fails (errc::StoreError) and the file is left exactly as it was.
    StoreCheck storeCheck() const;
    // The check's outcome once it has ended (waits for a running one).
    StoreCheck awaitStoreCheck();

    // Test hook: called inside every write transaction just before it commits; a throw from it
    // fails the request (the transaction is rolled back).
    void setBeforeCommitHook(std::function<void(std::string_view request)> hook);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace backend
