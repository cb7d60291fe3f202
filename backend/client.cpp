/*
 * Turns method calls into requests whose answers reach the callbacks some frames later, from a
 * service in the same process or from a remote one through a worker thread. Requests pass through
 * submit, which records them, settles at once whether they fail on the way, and builds a delivery
 * function that is posted or kept in the held list. When due, the delivery calls the embedded
 * service directly, or queues a job and polls frame by frame for its answer. Posted functions
 * refer to the shared state weakly, so they do not keep a destroyed client alive.
 */
#include "backend/client.h"

#include "backend/remote.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace backend {

namespace {

// The network transport's worker: runs the jobs handed to it one after another, in order, on
// its own connection. Only plain request data and the answer slots cross the threads; the
// game's callbacks stay on the main thread.
class Worker {
  public:
    // The timeout is declared before the service and so initialised first; it must read the
    // options before they are moved away. The thread starts in the body, when every member that
    // the loop uses exists.
    explicit Worker(RemoteOptions options)
        : timeout_(options.timeout > std::chrono::milliseconds::zero()
                       ? options.timeout
                       : RemoteOptions::kDefaultTimeout),
          service_(std::move(options)) {
        thread_ = std::thread([this] { loop(); });
    }
    // Setting the flag under the mutex means the thread cannot miss it between testing its
    // condition and going to sleep. A job in progress runs outside the lock and join waits for it,
    // hence the interrupt before the join. Jobs still in the queue are dropped.
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        service_.interrupt();
        thread_.join();
    }

    // Hands over a job; answers its sequence number.
    std::uint64_t enqueue(std::function<void(RemoteService&)> job) {
        std::uint64_t seq = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Numbering and queueing happen under one lock, so the numbers follow the order in
            // which jobs run. The first job is 1, which lets a finished count of 0 mean that none
            // is done.
            seq = ++queued_;
            jobs_.push_back(std::move(job));
        }
        wake_.notify_all();
        return seq;
    }
    // How long an answer may take.
    std::chrono::milliseconds timeout() const { return timeout_; }
    // Jobs run strictly in order, so one counter answers for each of them. The mutex also makes
    // the job's writes visible: the worker takes it after the job, so once this returns true the
    // caller may read the slot.
    bool finished(std::uint64_t seq) {
        std::lock_guard<std::mutex> lock(mutex_);
        return finished_ >= seq;
    }
    // Blocks the caller until the queue has been worked off or the limit has passed. The answers
    // are then in their slots, but they still reach the callbacks through posted functions.
    void settle(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait_for(lock, limit, [this] { return finished_ >= queued_; });
    }

  private:
    void loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            // Stopping is tested before the queue, so no further job starts once it is asked for.
            if (stop_) return;
            std::function<void(RemoteService&)> job = std::move(jobs_.front());
            jobs_.pop_front();
            // The lock is released while the job runs; otherwise a slow request would block the
            // main thread in enqueue and finished.
            lock.unlock();
            job(service_);
            // Destroys what the job captured while the lock is free and before the job counts as
            // finished.
            job = nullptr;
            lock.lock();
            ++finished_;
            idle_.notify_all();
        }
    }

    std::chrono::milliseconds timeout_;
    // Used by the worker thread alone, apart from the interrupt in the destructor.
    RemoteService service_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void(RemoteService&)>> jobs_;
    std::uint64_t queued_ = 0;
    std::uint64_t finished_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace

// Everything a client knows, kept behind a shared pointer so that posted functions can tell
// whether it still exists. Exactly one of service and worker is set, by the constructor chosen,
// and that decides the transport for good.
struct Client::State {
    // Not owned; it must outlive the requests that are still to be delivered.
    Service* service = nullptr;      // embedded
    std::unique_ptr<Worker> worker;  // network
    // A job that timed out counts here as well, or the ones behind it would never get their turn.
    std::uint64_t delivered = 0;     // network: the last answer handed to the game
    std::string remoteTitleId;
    Poster post;
    std::string ticket;
    std::string playerId;
    std::string customId;

    int latency = 1;
    bool offline = false;
    bool hold = false;
    // Keyed by request name; an entry fails each request of that name until it is cleared.
    std::map<std::string, Error> failures;
    struct Held {
        std::string name;
        std::function<void()> deliver;
    };
    std::vector<Held> held;
    // Goes up in submit and down when the answer is handed over, so held requests are included.
    std::size_t pending = 0;
    std::vector<std::string> sent;

    State(Service& s, Poster p) : service(&s), post(std::move(p)) {}
    State(RemoteOptions r, std::string titleId, Poster p)
        : worker(std::make_unique<Worker>(std::move(r))),
          remoteTitleId(std::move(titleId)),
          post(std::move(p)) {}
};

namespace {

using StatePtr = std::shared_ptr<Client::State>;
using WeakState = std::weak_ptr<Client::State>;

// Posts `deliver` so that it runs after `frames` frames: each frame but the last re-posts it.
void schedule(const StatePtr& s, std::function<void()> deliver, int frames) {
    // The posted function holds a weak pointer, so a queue full of waiting answers does not keep
    // the client alive. With frames = 3 the function posts itself twice more and delivers on its
    // third run.
    WeakState weak = s;
    s->post([weak, deliver = std::move(deliver), frames]() mutable {
        StatePtr st = weak.lock();
        if (!st) return;  // the client is gone; its answers are dropped
        if (frames > 1) {
            schedule(st, std::move(deliver), frames - 1);
            return;
        }
        deliver();
    });
}

// Either callback may be empty; the outcome is then dropped without a word.
template <typename T>
void answer(const Outcome<T>& out, const ResultCallback<T>& onResult,
            const ErrorCallback& onError) {
    if (out.ok()) {
        if (onResult) onResult(out.value());
    } else if (onError) {
        onError(out.error());
    }
}

// Network: where the worker leaves an answer for the main thread.
template <typename T>
struct Slot {
    // Written by the worker and read by the main thread without a lock of its own; the reader must
    // first see the job reported as finished.
    std::optional<Outcome<T>> out;
    // Goes the other way, from the main thread to the worker, possibly while the job is about to
    // start, so it is atomic.
    std::atomic<bool> abandoned{false};
};

// Network: waits frame by frame for the answer of job `seq`, then hands it over, in the order
// the jobs were sent; a job without an answer in time fails.
template <typename T>
void awaitAnswer(const StatePtr& s, std::uint64_t seq, std::shared_ptr<Slot<T>> slot,
                 std::chrono::steady_clock::time_point deadline,
                 std::function<void(Client::State&, const Outcome<T>&)> finish) {
    WeakState weak = s;
    s->post([weak, seq, slot = std::move(slot), deadline, finish = std::move(finish)]() mutable {
        StatePtr st = weak.lock();
        if (!st) {
            slot->abandoned = true;
            return;
        }
        // Answers go out one number at a time. With delivered at 3, job 5 keeps waiting even if it
        // is finished, until job 4 has been answered or has timed out.
        const bool inTurn = st->delivered + 1 == seq;
        if (inTurn && st->worker->finished(seq)) {
            // The turn passes on before the callbacks run, so the next job does not depend on what
            // they do.
            st->delivered = seq;
            // The slot is filled here: a job leaves it empty only if it was abandoned, and
            // abandoning ends this polling.
            finish(*st, *slot->out);
            return;
        }
        // The answer is looked for first, so one that arrived after the deadline but before this
        // check still counts. Giving up tells the worker to skip the job if it has not started.
        // One already running goes on, so a timeout does not prove that the server did nothing.
        if (inTurn && std::chrono::steady_clock::now() >= deadline) {
            slot->abandoned = true;
            st->delivered = seq;
            finish(*st,
                   Outcome<T>(Error{errc::ConnectionError, "no answer from the server in time"}));
            return;
        }
        // Not its turn or no answer yet: it posts itself again, with the deadline unchanged.
        awaitAnswer<T>(st, seq, std::move(slot), deadline, std::move(finish));
    });
}

// Sends a request: `call(service, ticket)` runs on the embedded service when the answer is due,
// or on the worker's connection; `applied` updates the client's own state on success before
// the callbacks run.
template <typename T, typename Call>
void submit(const StatePtr& s, const char* name, Call call, ResultCallback<T> onResult,
            ErrorCallback onError,
            std::function<void(Client::State&, const T&)> applied = nullptr) {
    // Recorded before any failure is considered, so requests that fail on the way are listed too.
    s->sent.emplace_back(name);
    ++s->pending;
    // A request that fails on the way never reaches the service.
    std::optional<Error> failure;
    // Failure is decided at the moment of sending. Going offline or back online later does not
    // change requests already on their way, and being offline wins over a failure set for the
    // name.
    if (s->offline) {
        failure = Error{errc::ConnectionError, "offline"};
    } else if (auto it = s->failures.find(name); it != s->failures.end()) {
        failure = it->second;
    }
    // The count drops before the callbacks run, so one that asks for the pending count no longer
    // finds its own request in it.
    auto finish = [onResult = std::move(onResult), onError = std::move(onError),
                   applied = std::move(applied)](Client::State& st, const Outcome<T>& out) {
        --st.pending;
        if (out.ok() && applied) applied(st, out.value());
        answer(out, onResult, onError);
    };
    WeakState weak = s;
    std::function<void()> deliver;
    if (failure) {
        // A forced failure takes the same route as a real answer, with the same latency and
        // holding, so callers never get it inside their own call on that account.
        deliver = [weak, failure, finish = std::move(finish)] {
            if (StatePtr st = weak.lock()) finish(*st, Outcome<T>(*failure));
        };
    } else if (s->worker) {
        // The job is queued when the delivery runs, not when the request is made. Sequence numbers
        // therefore follow the order of release, and neither the latency nor the time spent held
        // counts against the timeout.
        deliver = [weak, call = std::move(call), finish = std::move(finish)]() mutable {
            StatePtr st = weak.lock();
            if (!st) return;
            auto slot = std::make_shared<Slot<T>>();
            // The job captures the slot and the call but not the client's state, because it runs
            // on the worker's thread.
            const std::uint64_t seq = st->worker->enqueue([slot, call](RemoteService& r) {
                if (!slot->abandoned) slot->out.emplace(call(r, std::string()));
            });
            awaitAnswer<T>(st, seq, std::move(slot),
                           std::chrono::steady_clock::now() + st->worker->timeout(),
                           std::move(finish));
        };
    } else {
        // The service is called and the ticket read only now. A request sent right behind a
        // sign-in can thus use the new ticket, provided the sign-in is delivered first.
        deliver = [weak, call = std::move(call), finish = std::move(finish)] {
            StatePtr st = weak.lock();
            if (!st) return;
            finish(*st, call(*st->service, st->ticket));
        };
    }
    // The name is stored beside the delivery so that tests can see what is waiting and choose the
    // order of release.
    if (s->hold) {
        s->held.push_back({name, std::move(deliver)});
    } else {
        schedule(s, std::move(deliver), s->latency);
    }
}

// An empty callback must stay empty: wrapped in a lambda it would look callable to answer, and
// calling it would throw.
ResultCallback<Unit> done(DoneCallback onDone) {
    if (!onDone) return nullptr;
    return [onDone = std::move(onDone)](const Unit&) { onDone(); };
}

}  // namespace

// Embedded: no thread is started, and requests run inside the posted functions.
Client::Client(Service& service, Poster post)
    : state_(std::make_shared<State>(service, std::move(post))) {}

// Network: creating the state starts the worker thread at once.
Client::Client(const RemoteOptions& remote, std::string titleId, Poster post)
    : state_(std::make_shared<State>(remote, std::move(titleId), std::move(post))) {}

// Releasing the last reference to the state stops and joins the worker. If a callback destroys the
// client, the function that runs it still holds a reference, so the state lasts until that
// function returns.
Client::~Client() = default;

// Follows from the ticket alone, which is set when a successful sign-in is delivered, not when it
// is sent.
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
    return state_->service ? state_->service->titleId() : state_->remoteTitleId;
}
// The remote form is built here from the title identifier: "ABC" gives "title.ABC.".
std::string Client::tagPrefix() const {
    return state_->service ? state_->service->tagPrefix() : "title." + state_->remoteTitleId + ".";
}

bool Client::remote() const {
    return state_->worker != nullptr;
}

// Does nothing when embedded, where no work happens between frames.
void Client::settle(std::chrono::milliseconds limit) {
    if (state_->worker) state_->worker->settle(limit);
}

void Client::loginWithCustomId(const std::string& customId, bool createAccount,
                               ResultCallback<LoginResult> onResult, ErrorCallback onError) {
    // The service parameter is generic because submit uses the same lambda with both Service and
    // RemoteService. The arguments are captured by value, since the call runs after this method
    // has returned.
    submit<LoginResult>(
        state_, request::LoginWithCustomId,
        [customId, createAccount](auto& svc, const std::string&) {
            return svc.loginWithCustomId(customId, createAccount);
        },
        std::move(onResult), std::move(onError),
        [customId](State& s, const LoginResult& r) {
            // Runs on success only, so a failed sign-in leaves the earlier ticket and player in
            // place.
            s.ticket = r.sessionTicket;
            s.playerId = r.playerId;
            s.customId = customId;
        });
}

// Ignores the ticket, so the embedded service can answer it before any sign-in.
void Client::getTime(ResultCallback<TimePoint> onResult, ErrorCallback onError) {
    submit<TimePoint>(
        state_, request::GetTime, [](auto& svc, const std::string&) { return svc.getTime(); },
        std::move(onResult), std::move(onError));
}

void Client::getAccountInfo(ResultCallback<AccountInfo> onResult, ErrorCallback onError) {
    submit<AccountInfo>(
        state_, request::GetAccountInfo,
        [](auto& svc, const std::string& ticket) { return svc.getAccountInfo(ticket); },
        std::move(onResult), std::move(onError));
}

void Client::updateDisplayName(const std::string& name, ResultCallback<std::string> onResult,
                               ErrorCallback onError) {
    submit<std::string>(
        state_, request::UpdateDisplayName,
        [name](auto& svc, const std::string& ticket) {
            return svc.updateDisplayName(ticket, name);
        },
        std::move(onResult), std::move(onError));
}

void Client::updateAvatarUrl(const std::string& url, DoneCallback onDone, ErrorCallback onError) {
    // The service answers a Unit, which the wrapper drops so that the caller's callback takes no
    // argument.
    submit<Unit>(
        state_, request::UpdateAvatarUrl,
        [url](auto& svc, const std::string& ticket) { return svc.updateAvatarUrl(ticket, url); },
        done(std::move(onDone)), std::move(onError));
}

void Client::getUserData(const GetUserDataRequest& req, ResultCallback<UserDataResult> onResult,
                         ErrorCallback onError) {
    submit<UserDataResult>(
        state_, request::GetUserData,
        [req](auto& svc, const std::string& ticket) { return svc.getUserData(ticket, req); },
        std::move(onResult), std::move(onError));
}

void Client::updateUserData(const UpdateUserDataRequest& req, DoneCallback onDone,
                            ErrorCallback onError) {
    submit<Unit>(
        state_, request::UpdateUserData,
        [req](auto& svc, const std::string& ticket) { return svc.updateUserData(ticket, req); },
        done(std::move(onDone)), std::move(onError));
}

void Client::updateUserDataAndCurrencies(const PaidUpdateRequest& req,
                                         ResultCallback<PaidUpdateResult> onResult,
                                         ErrorCallback onError) {
    // Fields and currencies travel in one request, so there is a single answer for both and no
    // second call that could fail alone.
    submit<PaidUpdateResult>(
        state_, request::UpdateUserDataAndCurrencies,
        [req](auto& svc, const std::string& ticket) {
            return svc.updateUserDataAndCurrencies(ticket, req);
        },
        std::move(onResult), std::move(onError));
}

void Client::getInventory(ResultCallback<InventoryResult> onResult, ErrorCallback onError) {
    submit<InventoryResult>(
        state_, request::GetInventory,
        [](auto& svc, const std::string& ticket) { return svc.getInventory(ticket); },
        std::move(onResult), std::move(onError));
}

void Client::addVirtualCurrency(const std::string& currency, int amount,
                                ResultCallback<CurrencyResult> onResult, ErrorCallback onError) {
    // The amount is passed on as it is, with no check of its sign here; the last member of the
    // change is left at its default.
    submit<CurrencyResult>(
        state_, request::AddVirtualCurrency,
        [currency, amount](auto& svc, const std::string& ticket) {
            return svc.addVirtualCurrency(ticket, CurrencyChange{currency, amount, {}});
        },
        std::move(onResult), std::move(onError));
}

void Client::subtractVirtualCurrency(const std::string& currency, int amount,
                                     ResultCallback<CurrencyResult> onResult,
                                     ErrorCallback onError) {
    submit<CurrencyResult>(
        state_, request::SubtractVirtualCurrency,
        [currency, amount](auto& svc, const std::string& ticket) {
            return svc.subtractVirtualCurrency(ticket, CurrencyChange{currency, amount, {}});
        },
        std::move(onResult), std::move(onError));
}

void Client::updateStatistics(const std::vector<StatisticUpdate>& updates, DoneCallback onDone,
                              ErrorCallback onError) {
    // The whole list is copied, so the caller may change or free its own before the request runs.
    submit<Unit>(
        state_, request::UpdateStatistics,
        [updates](auto& svc, const std::string& ticket) {
            return svc.updateStatistics(ticket, updates);
        },
        done(std::move(onDone)), std::move(onError));
}

void Client::getLeaderboard(const LeaderboardRequest& req,
                            ResultCallback<LeaderboardResult> onResult, ErrorCallback onError) {
    submit<LeaderboardResult>(
        state_, request::GetLeaderboard,
        [req](auto& svc, const std::string& ticket) { return svc.getLeaderboard(ticket, req); },
        std::move(onResult), std::move(onError));
}

void Client::getLeaderboardAroundPlayer(const LeaderboardAroundPlayerRequest& req,
                                        ResultCallback<LeaderboardResult> onResult,
                                        ErrorCallback onError) {
    submit<LeaderboardResult>(
        state_, request::GetLeaderboardAroundPlayer,
        [req](auto& svc, const std::string& ticket) {
            return svc.getLeaderboardAroundPlayer(ticket, req);
        },
        std::move(onResult), std::move(onError));
}

void Client::getFriends(const ProfileOptions& profile, ResultCallback<FriendsResult> onResult,
                        ErrorCallback onError) {
    submit<FriendsResult>(
        state_, request::GetFriends,
        [profile](auto& svc, const std::string& ticket) { return svc.getFriends(ticket, profile); },
        std::move(onResult), std::move(onError));
}

void Client::addFriend(const AddFriendRequest& req, DoneCallback onDone, ErrorCallback onError) {
    submit<Unit>(
        state_, request::AddFriend,
        [req](auto& svc, const std::string& ticket) { return svc.addFriend(ticket, req); },
        done(std::move(onDone)), std::move(onError));
}

void Client::removeFriend(const std::string& friendPlayerId, DoneCallback onDone,
                          ErrorCallback onError) {
    submit<Unit>(
        state_, request::RemoveFriend,
        [friendPlayerId](auto& svc, const std::string& ticket) {
            return svc.removeFriend(ticket, friendPlayerId);
        },
        done(std::move(onDone)), std::move(onError));
}

void Client::getTitleData(const std::vector<std::string>& keys,
                          ResultCallback<TitleDataResult> onResult, ErrorCallback onError) {
    submit<TitleDataResult>(
        state_, request::GetTitleData,
        [keys](auto& svc, const std::string& ticket) { return svc.getTitleData(ticket, keys); },
        std::move(onResult), std::move(onError));
}

void Client::getTitleNews(int count, ResultCallback<TitleNewsResult> onResult,
                          ErrorCallback onError) {
    submit<TitleNewsResult>(
        state_, request::GetTitleNews,
        [count](auto& svc, const std::string& ticket) { return svc.getTitleNews(ticket, count); },
        std::move(onResult), std::move(onError));
}

void Client::redeemCoupon(const std::string& code, ResultCallback<CouponResult> onResult,
                          ErrorCallback onError) {
    submit<CouponResult>(
        state_, request::RedeemCoupon,
        [code](auto& svc, const std::string& ticket) { return svc.redeemCoupon(ticket, code); },
        std::move(onResult), std::move(onError));
}

void Client::redeemCouponWithGrant(const CouponRedeemRequest& req,
                                   ResultCallback<CouponResult> onResult, ErrorCallback onError) {
    submit<CouponResult>(
        state_, request::RedeemCouponWithGrant,
        [req](auto& svc, const std::string& ticket) {
            return svc.redeemCouponWithGrant(ticket, req);
        },
        std::move(onResult), std::move(onError));
}

void Client::getPlayerTags(ResultCallback<TagsResult> onResult, ErrorCallback onError) {
    submit<TagsResult>(
        state_, request::GetPlayerTags,
        [](auto& svc, const std::string& ticket) { return svc.getPlayerTags(ticket); },
        std::move(onResult), std::move(onError));
}

void Client::addPlayerTag(const std::string& tagName, DoneCallback onDone, ErrorCallback onError) {
    submit<Unit>(
        state_, request::AddPlayerTag,
        [tagName](auto& svc, const std::string& ticket) {
            return svc.addPlayerTag(ticket, tagName);
        },
        done(std::move(onDone)), std::move(onError));
}

void Client::removePlayerTag(const std::string& tagName, DoneCallback onDone,
                             ErrorCallback onError) {
    submit<Unit>(
        state_, request::RemovePlayerTag,
        [tagName](auto& svc, const std::string& ticket) {
            return svc.removePlayerTag(ticket, tagName);
        },
        done(std::move(onDone)), std::move(onError));
}

void Client::getFriendsOf(const std::string& ownerId, const ProfileOptions& profile,
                          ResultCallback<FriendsResult> onResult, ErrorCallback onError) {
    // The ticket still names the caller; the owner identifier says whose list is read.
    submit<FriendsResult>(
        state_, request::GetFriendsOf,
        [ownerId, profile](auto& svc, const std::string& ticket) {
            return svc.getFriendsOf(ticket, ownerId, profile);
        },
        std::move(onResult), std::move(onError));
}

void Client::addCallerToFriendsOf(const std::string& ownerId, DoneCallback onDone,
                                  ErrorCallback onError) {
    submit<Unit>(
        state_, request::AddCallerToFriendsOf,
        [ownerId](auto& svc, const std::string& ticket) {
            return svc.addCallerToFriendsOf(ticket, ownerId);
        },
        done(std::move(onDone)), std::move(onError));
}

void Client::removeCallerFromFriendsOf(const std::string& ownerId, DoneCallback onDone,
                                       ErrorCallback onError) {
    // The mirror of addCallerToFriendsOf: the entry removed is the caller's own, in the list of
    // the owner given.
    submit<Unit>(
        state_, request::RemoveCallerFromFriendsOf,
        [ownerId](auto& svc, const std::string& ticket) {
            return svc.removeCallerFromFriendsOf(ticket, ownerId);
        },
        done(std::move(onDone)), std::move(onError));
}

// ---- test controls ----------------------------------------------------------------------------

void Client::setLatencyFrames(int frames) {
    // Applies to requests scheduled from now on; those already posted keep their count. At least
    // one frame remains, so an answer always goes through the poster.
    state_->latency = std::max(1, frames);
}
int Client::latencyFrames() const {
    return state_->latency;
}

void Client::failRequests(const std::string& name, Error error) {
    // An error with code 0 counts as none given and becomes a connection error with the request's
    // name in its message.
    if (error.code == 0) error = Error{errc::ConnectionError, name + " failed"};
    state_->failures[name] = std::move(error);
}
// Requests sent before this keep the failure they were given.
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

// Turning holding off does not release what is already held; that takes one of the release calls.
void Client::holdAnswers(bool hold) {
    state_->hold = hold;
}

// A name's position here is the index that releaseHeld with an order expects.
std::vector<std::string> Client::heldRequests() const {
    std::vector<std::string> names;
    for (const auto& h : state_->held) names.push_back(h.name);
    return names;
}

void Client::releaseHeld() {
    // The list is emptied before anything is scheduled, so requests held from then on start a
    // fresh list and do not disturb the loop.
    std::vector<State::Held> held = std::move(state_->held);
    state_->held.clear();
    for (auto& h : held) schedule(state_, std::move(h.deliver), state_->latency);
}

void Client::releaseHeldReversed() {
    std::vector<State::Held> held = std::move(state_->held);
    state_->held.clear();
    // With A, B and C held, C is posted first. On the network that also gives C the lowest
    // sequence number.
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        schedule(state_, std::move(it->deliver), state_->latency);
    }
}

// Releases the chosen entries in the given order and keeps the others. With A, B, C, D held, the
// order 2, 0, 2, 9 releases C and then A; the repeat and the index past the end are ignored, and B
// and D move to positions 0 and 1.
void Client::releaseHeld(const std::vector<std::size_t>& order) {
    std::vector<State::Held>& held = state_->held;
    std::vector<bool> taken(held.size(), false);
    std::vector<std::function<void()>> release;
    for (std::size_t i : order) {
        if (i < held.size() && !taken[i]) {
            taken[i] = true;
            // The entry keeps its place while its function is moved out, so later indices still
            // refer to the original list.
            release.push_back(std::move(held[i].deliver));
        }
    }
    std::vector<State::Held> rest;
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (!taken[i]) rest.push_back(std::move(held[i]));
    }
    // The remainder is stored before the scheduling starts, for the same reason as in the other
    // releases.
    held = std::move(rest);
    for (auto& d : release) schedule(state_, std::move(d), state_->latency);
}

// A reference to the live list: it grows with later requests, so copy it to compare before and
// after.
const std::vector<std::string>& Client::sentRequests() const {
    return state_->sent;
}
// Clears the record only; requests on their way are still answered and stay in the pending count.
void Client::clearSentRequests() {
    state_->sent.clear();
}
std::size_t Client::pendingCount() const {
    return state_->pending;
}

}  // namespace backend
