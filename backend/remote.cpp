/*
 * Turns each backend request into one HTTP exchange and the reply back into a typed Outcome. The
 * public wrappers name a Service method and pass their arguments to call(), which encodes them
 * through codec, picks the bearer ticket and goes through Impl::exchange() to the HTTP client;
 * answerOf() then decodes the reply. The client comes from a module opened with dlopen at run
 * time, so construction can fail. Such a failure is stored and handed out by later requests as a
 * connection error instead of being thrown. Impl holds the state the requests share: the client,
 * the ticket and the time of the last exchange.
 */
#include "backend/remote.h"

#include <dlfcn.h>

#include <mutex>
#include <utility>

#include "backend/codec.h"
#include "backend/http_client.h"

namespace backend {

namespace {

constexpr auto kIdleReconnect = std::chrono::milliseconds(500);

struct ParsedUrl {
    std::string schemeHostPort;
    // Decides which prefix length is kept in schemeHostPort and whether the CA file is passed to
    // the client.
    bool tls = false;
};

// Answers nullopt and, if `why` is not null, a reason to show. Only the shape is checked: a host
// that does not exist or a port that is no number still passes here and fails at the first
// request.
std::optional<ParsedUrl> parseUrl(std::string_view url, std::string* why) {
    ParsedUrl p;
    std::string_view rest;
    if (url.rfind("http://", 0) == 0) {
        rest = url.substr(7);
    } else if (url.rfind("https://", 0) == 0) {
        rest = url.substr(8);
        p.tls = true;
    } else {
        if (why) *why = "the server URL must start with http:// or https://";
        return std::nullopt;
    }
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (rest.empty() || rest.find_first_of("/?#@ ") != std::string_view::npos) {
        if (why) *why = "the server URL must be http(s)://HOST[:PORT]";
        return std::nullopt;
    }
    p.schemeHostPort = std::string(url.substr(0, p.tls ? 8 : 7)) + std::string(rest);
    return p;
}

// The HTTP module's entry point, opened once for the process (null, with the reason, when it
// cannot be).
http::OpenClient openClientFunction(std::string* why) {
    static http::OpenClient open = nullptr;
    static std::string problem;
    static std::once_flag once;
    // A failed attempt counts as done too: later calls get the same null and the same stored
    // reason, with no second dlopen. The statics are written only in here, so reading them after
    // call_once needs no lock.
    std::call_once(once, [] {
        // The handle is neither kept nor closed: the module has to stay loaded for as long as
        // `open` and the clients made by it are in use.
        void* lib = dlopen(RB_HTTP_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            // dlerror() clears its message when read, so it is called once and the result kept.
            const char* e = dlerror();
            problem = std::string("the HTTP module cannot be opened: ") + (e ? e : RB_HTTP_MODULE);
            return;
        }
        open = reinterpret_cast<http::OpenClient>(dlsym(lib, http::kOpenClientSymbol));
        if (open == nullptr) problem = "the HTTP module has no client";
    });
    if (open == nullptr && why) *why = problem;
    return open;
}

}  // namespace

// The outcome a reply carries; a reply that never came or cannot be read is a connection error.
template <typename T>
Outcome<T> answerOf(const RemoteService::Reply& reply) {
    // Status 0 means no answer came, and the body then holds the reason instead of JSON. Any other
    // status, an HTTP error included, goes on to decoding, since the Outcome is read from the
    // body.
    if (reply.status == 0) return Error{errc::ConnectionError, reply.body};
    // With exceptions off, bad JSON comes back as a discarded value; the throw below sends it down
    // the same path as JSON of the wrong shape.
    Json answer = Json::parse(reply.body, nullptr, false);
    try {
        if (answer.is_discarded()) throw DecodeError("the answer is no JSON");
        return codec::decodeOutcome<T>(answer);
    } catch (const DecodeError& e) {
        return Error{errc::ConnectionError, "the server answered " + std::to_string(reply.status) +
                                                " with something unreadable: " + e.what()};
    }
}

// Uses the same parser as the constructor of Impl, so a URL accepted here is not refused there.
// Nothing is opened or contacted.
bool validServerUrl(std::string_view url, std::string* why) {
    return parseUrl(url, why).has_value();
}

struct RemoteService::Impl {
    RemoteOptions options;
    // Null when the URL was refused or the module gave no client function; exchange() checks for
    // this. Set only during construction.
    std::unique_ptr<http::Client> http;
    std::string ticket;
    // Why `http` is null: the URL's fault or the HTTP module's, whichever stopped the constructor.
    std::string urlProblem;
    // Starts at the clock's epoch, so the first exchange normally counts as idle and calls stop()
    // before anything was sent.
    std::chrono::steady_clock::time_point lastAnswer{};

    explicit Impl(RemoteOptions o) : options(std::move(o)) {
        if (options.timeout <= std::chrono::milliseconds::zero())
            options.timeout = RemoteOptions::kDefaultTimeout;
        std::string why;
        auto parsed = parseUrl(options.url, &why);
        if (!parsed) {
            urlProblem = why;
            return;
        }
        const http::OpenClient open = openClientFunction(&urlProblem);
        if (open == nullptr) return;
        http::ClientOptions client;
        client.schemeHostPort = parsed->schemeHostPort;
        // The client counts in microseconds: the default of 10,000 ms becomes 10,000,000.
        client.timeoutMicros =
            std::chrono::duration_cast<std::chrono::microseconds>(options.timeout).count();
        if (parsed->tls) client.caCertFile = options.caCertFile;
        http.reset(open(client));
    }

    // The one way out to the server for every request. A null `body` marks a request without one,
    // as get() sends; an empty string is still a body.
    Reply exchange(const std::string& path, const std::string* body, const std::string& bearer,
                   const std::string& contentType) {
        // Shaped like a reply that never came, so answerOf() turns it into a ConnectionError with
        // the stored reason.
        if (!http) return Reply{0, urlProblem};
        // The server lets a kept-alive connection go after a second without a request; one idle
        // for half that is closed here first, so a request never races the server's close and
        // fails on a connection that is going away.
        if (std::chrono::steady_clock::now() - lastAnswer > kIdleReconnect) http->stop();
        Reply r = http->exchange(path, body, bearer, contentType);
        // Taken after the reply, so the time a request itself took does not count as idle: after a
        // 5 s request, one sent 100 ms later reuses the connection. Failed exchanges move it too.
        lastAnswer = std::chrono::steady_clock::now();
        return r;
    }
};

RemoteService::RemoteService(RemoteOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares that type.
RemoteService::~RemoteService() = default;

// Touches only the client pointer, which does not change after construction, and leaves lastAnswer
// and the ticket to the requesting thread. Without a client it does nothing.
void RemoteService::interrupt() {
    if (impl_->http) impl_->http->stop();
}

// The reference shows the next successful sign-in's ticket too; copy it to keep the current one.
const std::string& RemoteService::ticket() const {
    return impl_->ticket;
}

// The ticket goes out as given: an empty one is not replaced by the stored one, unlike in call(),
// and the reply comes back undecoded.
RemoteService::Reply RemoteService::post(const std::string& path, const std::string& body,
                                         const std::string& ticket,
                                         const std::string& contentType) {
    return impl_->exchange(path, &body, ticket, contentType);
}

RemoteService::Reply RemoteService::get(const std::string& path) {
    return impl_->exchange(path, nullptr, "", "");
}

// The return type is deduced, so this definition has to stand before the wrappers that use it.
template <auto Method, typename... A>
auto RemoteService::call(const std::string& ticket, const A&... args) {
    using Result = typename codec::MethodOf<decltype(Method)>::Result;
    using B = codec::Binding<Method>;
    // A method whose binding takes no ticket sends none, even if the caller gave one. Otherwise an
    // empty argument falls back to the stored ticket. The conditional yields a temporary string,
    // which the reference keeps alive to the end of the function.
    const std::string& bearer = !B::ticket       ? std::string()
                                : ticket.empty() ? impl_->ticket
                                                 : ticket;
    const std::string body = codec::encodeParams<Method>(args...).dump();
    return answerOf<Result>(
        impl_->exchange(std::string("/v1/") + B::name, &body, bearer, "application/json"));
}

Outcome<LoginResult> RemoteService::loginWithCustomId(const std::string& customId,
                                                      bool createAccount) {
    Outcome<LoginResult> r = call<&Service::loginWithCustomId>("", customId, createAccount);
    // A failed sign-in leaves the earlier ticket in place, so requests with an empty ticket go on
    // as the previous player.
    if (r.ok()) impl_->ticket = r->sessionTicket;
    return r;
}
Outcome<TimePoint> RemoteService::getTime() {
    return call<&Service::getTime>("");
}
// This and the wrappers below differ only in the Service method, which fixes the path, the
// encoding and the result type. Arguments after the ticket follow that method's order.
Outcome<AccountInfo> RemoteService::getAccountInfo(const std::string& t) {
    return call<&Service::getAccountInfo>(t);
}
Outcome<std::string> RemoteService::updateDisplayName(const std::string& t,
                                                      const std::string& name) {
    return call<&Service::updateDisplayName>(t, name);
}
Outcome<Unit> RemoteService::updateAvatarUrl(const std::string& t, const std::string& url) {
    return call<&Service::updateAvatarUrl>(t, url);
}
Outcome<UserDataResult> RemoteService::getUserData(const std::string& t,
                                                   const GetUserDataRequest& req) {
    return call<&Service::getUserData>(t, req);
}
Outcome<Unit> RemoteService::updateUserData(const std::string& t,
                                            const UpdateUserDataRequest& req) {
    return call<&Service::updateUserData>(t, req);
}
Outcome<PaidUpdateResult> RemoteService::updateUserDataAndCurrencies(const std::string& t,
                                                                     const PaidUpdateRequest& req) {
    return call<&Service::updateUserDataAndCurrencies>(t, req);
}
Outcome<InventoryResult> RemoteService::getInventory(const std::string& t) {
    return call<&Service::getInventory>(t);
}
Outcome<CurrencyResult> RemoteService::addVirtualCurrency(const std::string& t,
                                                          const CurrencyChange& change) {
    return call<&Service::addVirtualCurrency>(t, change);
}
Outcome<CurrencyResult> RemoteService::subtractVirtualCurrency(const std::string& t,
                                                               const CurrencyChange& change) {
    return call<&Service::subtractVirtualCurrency>(t, change);
}
Outcome<Unit> RemoteService::updateStatistics(const std::string& t,
                                              const std::vector<StatisticUpdate>& updates) {
    return call<&Service::updateStatistics>(t, updates);
}
Outcome<LeaderboardResult> RemoteService::getLeaderboard(const std::string& t,
                                                         const LeaderboardRequest& req) {
    return call<&Service::getLeaderboard>(t, req);
}
Outcome<LeaderboardResult> RemoteService::getLeaderboardAroundPlayer(
    const std::string& t, const LeaderboardAroundPlayerRequest& req) {
    return call<&Service::getLeaderboardAroundPlayer>(t, req);
}
Outcome<FriendsResult> RemoteService::getFriends(const std::string& t,
                                                 const ProfileOptions& profile) {
    return call<&Service::getFriends>(t, profile);
}
Outcome<Unit> RemoteService::addFriend(const std::string& t, const AddFriendRequest& req) {
    return call<&Service::addFriend>(t, req);
}
Outcome<Unit> RemoteService::removeFriend(const std::string& t, const std::string& friendPlayerId) {
    return call<&Service::removeFriend>(t, friendPlayerId);
}
Outcome<TitleDataResult> RemoteService::getTitleData(const std::string& t,
                                                     const std::vector<std::string>& keys) {
    return call<&Service::getTitleData>(t, keys);
}
Outcome<TitleNewsResult> RemoteService::getTitleNews(const std::string& t, int count) {
    return call<&Service::getTitleNews>(t, count);
}
Outcome<CouponResult> RemoteService::redeemCoupon(const std::string& t, const std::string& code) {
    return call<&Service::redeemCoupon>(t, code);
}
Outcome<CouponResult> RemoteService::redeemCouponWithGrant(const std::string& t,
                                                           const CouponRedeemRequest& req) {
    return call<&Service::redeemCouponWithGrant>(t, req);
}
Outcome<TagsResult> RemoteService::getPlayerTags(const std::string& t) {
    return call<&Service::getPlayerTags>(t);
}
Outcome<Unit> RemoteService::addPlayerTag(const std::string& t, const std::string& tagName) {
    return call<&Service::addPlayerTag>(t, tagName);
}
Outcome<Unit> RemoteService::removePlayerTag(const std::string& t, const std::string& tagName) {
    return call<&Service::removePlayerTag>(t, tagName);
}
Outcome<FriendsResult> RemoteService::getFriendsOf(const std::string& t, const std::string& ownerId,
                                                   const ProfileOptions& profile) {
    return call<&Service::getFriendsOf>(t, ownerId, profile);
}
Outcome<Unit> RemoteService::addCallerToFriendsOf(const std::string& t,
                                                  const std::string& ownerId) {
    return call<&Service::addCallerToFriendsOf>(t, ownerId);
}
Outcome<Unit> RemoteService::removeCallerFromFriendsOf(const std::string& t,
                                                       const std::string& ownerId) {
    return call<&Service::removeCallerFromFriendsOf>(t, ownerId);
}

// Bypasses call() because the path lies outside "/v1/", and sends no ticket. `setTo` wins over
// `seconds`: moveClock(60, 1000) sends {"set":1000}, while moveClock(60, nullopt) sends "advance"
// with 60.
Outcome<TimePoint> RemoteService::moveClock(double seconds, std::optional<std::int64_t> setTo) {
    const std::string body = (setTo ? Json{{"set", *setTo}} : Json{{"advance", seconds}}).dump();
    return answerOf<TimePoint>(impl_->exchange("/test/clock", &body, "", "application/json"));
}

}  // namespace backend
