// The hosted backend service reached over HTTP: the same requests as Service, each a blocking
// round trip on one kept-alive connection (see backend/codec.h for the wire form).
//
// A RemoteService is used from one thread at a time. It keeps the session ticket of its last
// successful sign-in: a request given an empty ticket carries that one.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/error.h"
#include "backend/http_client.h"
#include "backend/service.h"
#include "backend/types.h"

namespace backend {

struct RemoteOptions {
    static constexpr std::chrono::milliseconds kDefaultTimeout{10'000};

    RemoteOptions() = default;
    explicit RemoteOptions(std::string serverUrl, std::string caCert = {},
                           std::chrono::milliseconds answerTimeout = kDefaultTimeout)
        : url(std::move(serverUrl)), caCertFile(std::move(caCert)), timeout(answerTimeout) {}

    // "http://HOST:PORT" or "https://HOST:PORT".
    std::string url;
    // HTTPS: a file of the certificates to trust (a self-signed server's own); empty: the
    // system's.
    std::string caCertFile;
    // A request without an answer by then fails with errc::ConnectionError (zero or less: the
    // default).
    std::chrono::milliseconds timeout{kDefaultTimeout};
};

// Whether `url` is one RemoteService can use; false with the reason otherwise.
bool validServerUrl(std::string_view url, std::string* why);

class RemoteService {
  public:
    explicit RemoteService(RemoteOptions options);
    ~RemoteService();
    RemoteService(const RemoteService&) = delete;
    RemoteService& operator=(const RemoteService&) = delete;

    // Breaks off the request in flight (it fails with errc::ConnectionError); the one call that
    // may come from another thread.
    void interrupt();

    // The ticket of the last successful sign-in ("" before).
    const std::string& ticket() const;

    Outcome<LoginResult> loginWithCustomId(const std::string& customId, bool createAccount);
    Outcome<TimePoint> getTime();
    Outcome<AccountInfo> getAccountInfo(const std::string& ticket);
    Outcome<std::string> updateDisplayName(const std::string& ticket, const std::string& name);
    Outcome<Unit> updateAvatarUrl(const std::string& ticket, const std::string& url);
    Outcome<UserDataResult> getUserData(const std::string& ticket, const GetUserDataRequest& req);
    Outcome<Unit> updateUserData(const std::string& ticket, const UpdateUserDataRequest& req);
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
    Outcome<CouponResult> redeemCouponWithGrant(const std::string& ticket,
                                                const CouponRedeemRequest& req);
    Outcome<TagsResult> getPlayerTags(const std::string& ticket);
    Outcome<Unit> addPlayerTag(const std::string& ticket, const std::string& tagName);
    Outcome<Unit> removePlayerTag(const std::string& ticket, const std::string& tagName);
    Outcome<FriendsResult> getFriendsOf(const std::string& ticket, const std::string& ownerId,
                                        const ProfileOptions& profile);
    Outcome<Unit> addCallerToFriendsOf(const std::string& ticket, const std::string& ownerId);
    Outcome<Unit> removeCallerFromFriendsOf(const std::string& ticket, const std::string& ownerId);

    // The test clock of a server started with --clock: moved on by `seconds`, or set to
    // `setTo` seconds since 1970. Answers the server's time after the move.
    Outcome<TimePoint> moveClock(double seconds, std::optional<std::int64_t> setTo);

    // One request as written, for tests of the server's refusals: the status (0 when no
    // answer came) and the body of the reply.
    using Reply = http::Reply;
    Reply post(const std::string& path, const std::string& body, const std::string& ticket,
               const std::string& contentType = "application/json");
    Reply get(const std::string& path);

    struct Impl;

  private:
    template <auto Method, typename... A>
    auto call(const std::string& ticket, const A&... args);

    std::unique_ptr<Impl> impl_;
};

}  // namespace backend
