#include "backend/client.h"

#include <algorithm>
#include <utility>

namespace backend {

struct Client::State {
    Service& service;
    Poster post;
    std::string ticket;
    std::string playerId;
    std::string customId;

    int latency = 1;
    bool offline = false;
    bool hold = false;
    std::map<std::string, Error> failures;
    struct Held {
        std::string name;
        std::function<void()> deliver;
    };
    std::vector<Held> held;
    std::size_t pending = 0;
    std::vector<std::string> sent;

    State(Service& s, Poster p) : service(s), post(std::move(p)) {}
};

namespace {

using StatePtr = std::shared_ptr<Client::State>;
using WeakState = std::weak_ptr<Client::State>;

// Posts `deliver` so that it runs after `frames` frames: each frame but the last re-posts it.
void schedule(const StatePtr& s, std::function<void()> deliver, int frames) {
    WeakState weak = s;
    s->post([weak, deliver = std::move(deliver), frames]() mutable {
        StatePtr st = weak.lock();
        if (!st) return;  // the client is gone; its answers are dropped
        if (frames > 1) {
            schedule(st, std::move(deliver), frames - 1);
            return;
        }
        --st->pending;
        deliver();
    });
}

template <typename T>
void submit(const StatePtr& s, const char* name, std::function<Outcome<T>(Client::State&)> call,
            ResultCallback<T> onResult, ErrorCallback onError) {
    s->sent.emplace_back(name);
    ++s->pending;
    // A request that fails on the way never reaches the service.
    std::optional<Error> failure;
    if (s->offline) {
        failure = Error{errc::ConnectionError, "offline"};
    } else if (auto it = s->failures.find(name); it != s->failures.end()) {
        failure = it->second;
    }
    WeakState weak = s;
    std::function<void()> deliver = [weak, failure, call = std::move(call),
                                     onResult = std::move(onResult), onError = std::move(onError)] {
        StatePtr st = weak.lock();
        if (!st) return;
        if (failure) {
            if (onError) onError(*failure);
            return;
        }
        Outcome<T> out = call(*st);
        if (out.ok()) {
            if (onResult) onResult(out.value());
        } else if (onError) {
            onError(out.error());
        }
    };
    if (s->hold) {
        s->held.push_back({name, std::move(deliver)});
    } else {
        schedule(s, std::move(deliver), s->latency);
    }
}

ResultCallback<Unit> done(DoneCallback onDone) {
    if (!onDone) return nullptr;
    return [onDone = std::move(onDone)](const Unit&) { onDone(); };
}

}  // namespace

Client::Client(Service& service, Poster post)
    : state_(std::make_shared<State>(service, std::move(post))) {}

Client::~Client() = default;

bool Client::isSignedIn() const {
    return !state_->ticket.empty();
}
const std::string& Client::playerId() const {
    return state_->playerId;
}
const std::string& Client::customId() const {
    return state_->customId;
}
const std::string& Client::titleId() const {
    return state_->service.titleId();
}
std::string Client::tagPrefix() const {
    return state_->service.tagPrefix();
}

void Client::loginWithCustomId(const std::string& customId, bool createAccount,
                               ResultCallback<LoginResult> onResult, ErrorCallback onError) {
    submit<LoginResult>(
        state_, request::LoginWithCustomId,
        [customId, createAccount](State& s) {
            Outcome<LoginResult> r = s.service.loginWithCustomId(customId, createAccount);
            if (r.ok()) {
                s.ticket = r->sessionTicket;
                s.playerId = r->playerId;
                s.customId = customId;
            }
            return r;
        },
        std::move(onResult), std::move(onError));
}

void Client::getTime(ResultCallback<TimePoint> onResult, ErrorCallback onError) {
    submit<TimePoint>(
        state_, request::GetTime, [](State& s) { return s.service.getTime(); }, std::move(onResult),
        std::move(onError));
}

void Client::getAccountInfo(ResultCallback<AccountInfo> onResult, ErrorCallback onError) {
    submit<AccountInfo>(
        state_, request::GetAccountInfo,
        [](State& s) { return s.service.getAccountInfo(s.ticket); }, std::move(onResult),
        std::move(onError));
}

void Client::updateDisplayName(const std::string& name, ResultCallback<std::string> onResult,
                               ErrorCallback onError) {
    submit<std::string>(
        state_, request::UpdateDisplayName,
        [name](State& s) { return s.service.updateDisplayName(s.ticket, name); },
        std::move(onResult), std::move(onError));
}

void Client::updateAvatarUrl(const std::string& url, DoneCallback onDone, ErrorCallback onError) {
    submit<Unit>(
        state_, request::UpdateAvatarUrl,
        [url](State& s) { return s.service.updateAvatarUrl(s.ticket, url); },
        done(std::move(onDone)), std::move(onError));
}

void Client::getUserData(const GetUserDataRequest& req, ResultCallback<UserDataResult> onResult,
                         ErrorCallback onError) {
    submit<UserDataResult>(
        state_, request::GetUserData,
        [req](State& s) { return s.service.getUserData(s.ticket, req); }, std::move(onResult),
        std::move(onError));
}

void Client::updateUserData(const UpdateUserDataRequest& req, DoneCallback onDone,
                            ErrorCallback onError) {
    submit<Unit>(
        state_, request::UpdateUserData,
        [req](State& s) { return s.service.updateUserData(s.ticket, req); },
        done(std::move(onDone)), std::move(onError));
}

void Client::updateUserDataAndCurrencies(const PaidUpdateRequest& req,
                                         ResultCallback<PaidUpdateResult> onResult,
                                         ErrorCallback onError) {
    submit<PaidUpdateResult>(
        state_, request::UpdateUserDataAndCurrencies,
        [req](State& s) { return s.service.updateUserDataAndCurrencies(s.ticket, req); },
        std::move(onResult), std::move(onError));
}

void Client::getInventory(ResultCallback<InventoryResult> onResult, ErrorCallback onError) {
    submit<InventoryResult>(
        state_, request::GetInventory, [](State& s) { return s.service.getInventory(s.ticket); },
        std::move(onResult), std::move(onError));
}

void Client::addVirtualCurrency(const std::string& currency, int amount,
                                ResultCallback<CurrencyResult> onResult, ErrorCallback onError) {
    submit<CurrencyResult>(
        state_, request::AddVirtualCurrency,
        [currency, amount](State& s) {
            return s.service.addVirtualCurrency(s.ticket, CurrencyChange{currency, amount, {}});
        },
        std::move(onResult), std::move(onError));
}

void Client::subtractVirtualCurrency(const std::string& currency, int amount,
                                     ResultCallback<CurrencyResult> onResult,
                                     ErrorCallback onError) {
    submit<CurrencyResult>(
        state_, request::SubtractVirtualCurrency,
        [currency, amount](State& s) {
            return s.service.subtractVirtualCurrency(s.ticket,
                                                     CurrencyChange{currency, amount, {}});
        },
        std::move(onResult), std::move(onError));
}

void Client::updateStatistics(const std::vector<StatisticUpdate>& updates, DoneCallback onDone,
                              ErrorCallback onError) {
    submit<Unit>(
        state_, request::UpdateStatistics,
        [updates](State& s) { return s.service.updateStatistics(s.ticket, updates); },
        done(std::move(onDone)), std::move(onError));
}

void Client::getLeaderboard(const LeaderboardRequest& req,
                            ResultCallback<LeaderboardResult> onResult, ErrorCallback onError) {
    submit<LeaderboardResult>(
        state_, request::GetLeaderboard,
        [req](State& s) { return s.service.getLeaderboard(s.ticket, req); }, std::move(onResult),
        std::move(onError));
}

void Client::getLeaderboardAroundPlayer(const LeaderboardAroundPlayerRequest& req,
                                        ResultCallback<LeaderboardResult> onResult,
                                        ErrorCallback onError) {
    submit<LeaderboardResult>(
        state_, request::GetLeaderboardAroundPlayer,
        [req](State& s) { return s.service.getLeaderboardAroundPlayer(s.ticket, req); },
        std::move(onResult), std::move(onError));
}

void Client::getFriends(const ProfileOptions& profile, ResultCallback<FriendsResult> onResult,
                        ErrorCallback onError) {
    submit<FriendsResult>(
        state_, request::GetFriends,
        [profile](State& s) { return s.service.getFriends(s.ticket, profile); },
        std::move(onResult), std::move(onError));
}

void Client::addFriend(const AddFriendRequest& req, DoneCallback onDone, ErrorCallback onError) {
    submit<Unit>(
        state_, request::AddFriend, [req](State& s) { return s.service.addFriend(s.ticket, req); },
        done(std::move(onDone)), std::move(onError));
}

void Client::removeFriend(const std::string& friendPlayerId, DoneCallback onDone,
                          ErrorCallback onError) {
    submit<Unit>(
        state_, request::RemoveFriend,
        [friendPlayerId](State& s) { return s.service.removeFriend(s.ticket, friendPlayerId); },
        done(std::move(onDone)), std::move(onError));
}

void Client::getTitleData(const std::vector<std::string>& keys,
                          ResultCallback<TitleDataResult> onResult, ErrorCallback onError) {
    submit<TitleDataResult>(
        state_, request::GetTitleData,
        [keys](State& s) { return s.service.getTitleData(s.ticket, keys); }, std::move(onResult),
        std::move(onError));
}

void Client::getTitleNews(int count, ResultCallback<TitleNewsResult> onResult,
                          ErrorCallback onError) {
    submit<TitleNewsResult>(
        state_, request::GetTitleNews,
        [count](State& s) { return s.service.getTitleNews(s.ticket, count); }, std::move(onResult),
        std::move(onError));
}

void Client::redeemCoupon(const std::string& code, ResultCallback<CouponResult> onResult,
                          ErrorCallback onError) {
    submit<CouponResult>(
        state_, request::RedeemCoupon,
        [code](State& s) { return s.service.redeemCoupon(s.ticket, code); }, std::move(onResult),
        std::move(onError));
}

void Client::getPlayerTags(ResultCallback<TagsResult> onResult, ErrorCallback onError) {
    submit<TagsResult>(
        state_, request::GetPlayerTags, [](State& s) { return s.service.getPlayerTags(s.ticket); },
        std::move(onResult), std::move(onError));
}

void Client::addPlayerTag(const std::string& tagName, DoneCallback onDone, ErrorCallback onError) {
    submit<Unit>(
        state_, request::AddPlayerTag,
        [tagName](State& s) { return s.service.addPlayerTag(s.ticket, tagName); },
        done(std::move(onDone)), std::move(onError));
}

void Client::removePlayerTag(const std::string& tagName, DoneCallback onDone,
                             ErrorCallback onError) {
    submit<Unit>(
        state_, request::RemovePlayerTag,
        [tagName](State& s) { return s.service.removePlayerTag(s.ticket, tagName); },
        done(std::move(onDone)), std::move(onError));
}

void Client::getFriendsOf(const std::string& ownerId, const ProfileOptions& profile,
                          ResultCallback<FriendsResult> onResult, ErrorCallback onError) {
    submit<FriendsResult>(
        state_, request::GetFriendsOf,
        [ownerId, profile](State& s) { return s.service.getFriendsOf(s.ticket, ownerId, profile); },
        std::move(onResult), std::move(onError));
}

void Client::addCallerToFriendsOf(const std::string& ownerId, DoneCallback onDone,
                                  ErrorCallback onError) {
    submit<Unit>(
        state_, request::AddCallerToFriendsOf,
        [ownerId](State& s) { return s.service.addCallerToFriendsOf(s.ticket, ownerId); },
        done(std::move(onDone)), std::move(onError));
}

void Client::removeCallerFromFriendsOf(const std::string& ownerId, DoneCallback onDone,
                                       ErrorCallback onError) {
    submit<Unit>(
        state_, request::RemoveCallerFromFriendsOf,
        [ownerId](State& s) { return s.service.removeCallerFromFriendsOf(s.ticket, ownerId); },
        done(std::move(onDone)), std::move(onError));
}

// ---- test controls ----------------------------------------------------------------------------

void Client::setLatencyFrames(int frames) {
    state_->latency = std::max(1, frames);
}
int Client::latencyFrames() const {
    return state_->latency;
}

void Client::failRequests(const std::string& name, Error error) {
    if (error.code == 0) error = Error{errc::ConnectionError, name + " failed"};
    state_->failures[name] = std::move(error);
}
void Client::clearFailure(const std::string& name) {
    state_->failures.erase(name);
}
void Client::clearFailures() {
    state_->failures.clear();
}

void Client::setOffline(bool offline) {
    state_->offline = offline;
}
bool Client::offline() const {
    return state_->offline;
}

void Client::holdAnswers(bool hold) {
    state_->hold = hold;
}

std::vector<std::string> Client::heldRequests() const {
    std::vector<std::string> names;
    for (const auto& h : state_->held) names.push_back(h.name);
    return names;
}

void Client::releaseHeld() {
    std::vector<State::Held> held = std::move(state_->held);
    state_->held.clear();
    for (auto& h : held) schedule(state_, std::move(h.deliver), state_->latency);
}

void Client::releaseHeldReversed() {
    std::vector<State::Held> held = std::move(state_->held);
    state_->held.clear();
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        schedule(state_, std::move(it->deliver), state_->latency);
    }
}

void Client::releaseHeld(const std::vector<std::size_t>& order) {
    std::vector<State::Held>& held = state_->held;
    std::vector<bool> taken(held.size(), false);
    std::vector<std::function<void()>> release;
    for (std::size_t i : order) {
        if (i < held.size() && !taken[i]) {
            taken[i] = true;
            release.push_back(std::move(held[i].deliver));
        }
    }
    std::vector<State::Held> rest;
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (!taken[i]) rest.push_back(std::move(held[i]));
    }
    held = std::move(rest);
    for (auto& d : release) schedule(state_, std::move(d), state_->latency);
}

const std::vector<std::string>& Client::sentRequests() const {
    return state_->sent;
}
void Client::clearSentRequests() {
    state_->sent.clear();
}
std::size_t Client::pendingCount() const {
    return state_->pending;
}

}  // namespace backend
