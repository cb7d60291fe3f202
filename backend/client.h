// The game's asynchronous client of the backend service.
//
// Every request returns at once; its answer (result or error callback) is delivered through the
// poster the game gives, which runs posted work in a later frame, never inside the call. The
// service handles a request when its answer is delivered, so the order of delivery is the order
// in which the service sees the requests.
//
// Two transports: the embedded one calls a Service in this process on the main thread; the
// network one sends each request to the hosted service over one connection from a worker thread
// of the client and delivers its answer in the first frame after it came. A request without an
// answer in 10 s fails with errc::ConnectionError, and the service may or may not have done it
// (each request is one transaction: whole or not at all).
//
// Test controls: latency in frames (the answer is re-posted N-1 more times before delivery),
// failure of chosen requests by name or of everything (offline), holding answers back and
// releasing them in call order, reversed or in a chosen order.
//
// The client holds no secret: privileged work goes through the service's server functions,
// which act only for the signed-in player.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/error.h"
#include "backend/requests.h"
#include "backend/service.h"
#include "backend/types.h"

namespace backend {

struct RemoteOptions;  // backend/remote.h

template <typename T>
using ResultCallback = std::function<void(const T&)>;
using DoneCallback = std::function<void()>;
using ErrorCallback = std::function<void(const Error&)>;
// Runs the given work in a later frame on the main thread.
using Poster = std::function<void(std::function<void()>)>;

class Client {
  public:
    // The service must outlive the client. Answers still pending when the client is destroyed
    // are dropped.
    Client(Service& service, Poster post);
    // The network transport to the hosted service, which serves the title `titleId` (the
    // game's setting).
    Client(const RemoteOptions& remote, std::string titleId, Poster post);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // ---- who is signed in ----
    bool isSignedIn() const;
    const std::string& playerId() const;  // the service's account identifier; "" before sign-in
    const std::string& customId() const;
    const std::string& titleId() const;
    std::string tagPrefix() const;  // "title.<title id>."

    // ---- requests ----
    void loginWithCustomId(const std::string& customId, bool createAccount,
                           ResultCallback<LoginResult> onResult, ErrorCallback onError = nullptr);
    void getTime(ResultCallback<TimePoint> onResult, ErrorCallback onError = nullptr);
    void getAccountInfo(ResultCallback<AccountInfo> onResult, ErrorCallback onError = nullptr);
    // Answers the name as stored.
    void updateDisplayName(const std::string& name, ResultCallback<std::string> onResult,
                           ErrorCallback onError = nullptr);
    void updateAvatarUrl(const std::string& url, DoneCallback onDone = nullptr,
                         ErrorCallback onError = nullptr);

    void getUserData(const GetUserDataRequest& req, ResultCallback<UserDataResult> onResult,
                     ErrorCallback onError = nullptr);
    void updateUserData(const UpdateUserDataRequest& req, DoneCallback onDone = nullptr,
                        ErrorCallback onError = nullptr);

    // A payment (or credit) and the records it buys, in one request: all or nothing.
    void updateUserDataAndCurrencies(const PaidUpdateRequest& req,
                                     ResultCallback<PaidUpdateResult> onResult,
                                     ErrorCallback onError = nullptr);
    void getInventory(ResultCallback<InventoryResult> onResult, ErrorCallback onError = nullptr);
    void addVirtualCurrency(const std::string& currency, int amount,
                            ResultCallback<CurrencyResult> onResult = nullptr,
                            ErrorCallback onError = nullptr);
    void subtractVirtualCurrency(const std::string& currency, int amount,
                                 ResultCallback<CurrencyResult> onResult = nullptr,
                                 ErrorCallback onError = nullptr);

    void updateStatistics(const std::vector<StatisticUpdate>& updates,
                          DoneCallback onDone = nullptr, ErrorCallback onError = nullptr);
    void getLeaderboard(const LeaderboardRequest& req, ResultCallback<LeaderboardResult> onResult,
                        ErrorCallback onError = nullptr);
    void getLeaderboardAroundPlayer(const LeaderboardAroundPlayerRequest& req,
                                    ResultCallback<LeaderboardResult> onResult,
                                    ErrorCallback onError = nullptr);

    void getFriends(const ProfileOptions& profile, ResultCallback<FriendsResult> onResult,
                    ErrorCallback onError = nullptr);
    void addFriend(const AddFriendRequest& req, DoneCallback onDone = nullptr,
                   ErrorCallback onError = nullptr);
    void removeFriend(const std::string& friendPlayerId, DoneCallback onDone = nullptr,
                      ErrorCallback onError = nullptr);

    void getTitleData(const std::vector<std::string>& keys,
                      ResultCallback<TitleDataResult> onResult, ErrorCallback onError = nullptr);
    void getTitleNews(int count, ResultCallback<TitleNewsResult> onResult,
                      ErrorCallback onError = nullptr);
    void redeemCoupon(const std::string& code, ResultCallback<CouponResult> onResult,
                      ErrorCallback onError = nullptr);
    void redeemCouponWithGrant(const CouponRedeemRequest& req,
                               ResultCallback<CouponResult> onResult,
                               ErrorCallback onError = nullptr);

    // Server functions (see Service).
    void getPlayerTags(ResultCallback<TagsResult> onResult, ErrorCallback onError = nullptr);
    void addPlayerTag(const std::string& tagName, DoneCallback onDone = nullptr,
                      ErrorCallback onError = nullptr);
    void removePlayerTag(const std::string& tagName, DoneCallback onDone = nullptr,
                         ErrorCallback onError = nullptr);
    void getFriendsOf(const std::string& ownerId, const ProfileOptions& profile,
                      ResultCallback<FriendsResult> onResult, ErrorCallback onError = nullptr);
    void addCallerToFriendsOf(const std::string& ownerId, DoneCallback onDone = nullptr,
                              ErrorCallback onError = nullptr);
    void removeCallerFromFriendsOf(const std::string& ownerId, DoneCallback onDone = nullptr,
                                   ErrorCallback onError = nullptr);

    // Whether requests go over the network.
    bool remote() const;
    // Network transport: waits, at most `limit`, until every request handed to the worker has
    // its answer in (headless runs call it before each frame, so a run plays the same on a
    // loaded machine). Embedded: does nothing.
    void settle(std::chrono::milliseconds limit);

    // ---- test controls ----
    // Frames until an answer is delivered (at least 1).
    void setLatencyFrames(int frames);
    int latencyFrames() const;
    // Every later request of this name fails with the error (default: a connection error).
    void failRequests(const std::string& name, Error error = {});
    void clearFailure(const std::string& name);
    void clearFailures();
    // Offline: every later request fails with a connection error, delivered in a later frame.
    void setOffline(bool offline);
    bool offline() const;
    // While held, requests wait in the client; nothing is posted until they are released.
    void holdAnswers(bool hold);
    std::vector<std::string> heldRequests() const;  // names, in call order
    // Releases held requests in call order, reversed, or in the given order of indices into
    // heldRequests() (indices not named stay held). Delivery then follows the latency.
    void releaseHeld();
    void releaseHeldReversed();
    void releaseHeld(const std::vector<std::size_t>& order);
    // Names of the requests sent so far, in call order.
    const std::vector<std::string>& sentRequests() const;
    void clearSentRequests();
    // Requests sent whose answers have not been delivered yet (held ones included).
    std::size_t pendingCount() const;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace backend
