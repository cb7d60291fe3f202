// The JSON form of the backend's requests and answers, shared by the hosted service and the
// game's network transport.
//
// A request is "POST /v1/<request name>" with the session ticket in "Authorization: Bearer
// <ticket>" (sign-in and the server time need none) and a JSON object of its parameters as its
// body. The answer is {"result": ...} with status 200, or {"error": {"code": N, "message": ...}}
// with a status that says what kind of refusal it is (statusOf).
//
// Decoding is strict: a member of the wrong type, a number with a fraction or out of range for
// its field, or a body that is no object refuses the request (DecodeError); members that are
// absent take their defaults, members nobody reads are ignored. Times travel as whole
// nanoseconds since 1970 UTC.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/error.h"
#include "backend/requests.h"
#include "backend/service.h"
#include "backend/types.h"

namespace backend {

using Json = nlohmann::json;

// A body or answer that does not have the shape its request needs.
struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- the JSON form of every request and answer type (found by nlohmann through ADL) ----------
#define RB_CODEC_TYPE(T)               \
    void to_json(Json& j, const T& v); \
    void from_json(const Json& j, T& v);
RB_CODEC_TYPE(Error)
RB_CODEC_TYPE(Unit)
RB_CODEC_TYPE(Permission)
RB_CODEC_TYPE(LoginResult)
RB_CODEC_TYPE(AccountInfo)
RB_CODEC_TYPE(UserDataRecord)
RB_CODEC_TYPE(GetUserDataRequest)
RB_CODEC_TYPE(UserDataResult)
RB_CODEC_TYPE(UpdateUserDataRequest)
RB_CODEC_TYPE(RechargeInfo)
RB_CODEC_TYPE(InventoryResult)
RB_CODEC_TYPE(CurrencyChange)
RB_CODEC_TYPE(CurrencyResult)
RB_CODEC_TYPE(CurrencyDelta)
RB_CODEC_TYPE(PaidUpdateRequest)
RB_CODEC_TYPE(PaidUpdateResult)
RB_CODEC_TYPE(StatisticUpdate)
RB_CODEC_TYPE(ProfileOptions)
RB_CODEC_TYPE(PlayerProfile)
RB_CODEC_TYPE(LeaderboardEntry)
RB_CODEC_TYPE(LeaderboardRequest)
RB_CODEC_TYPE(LeaderboardAroundPlayerRequest)
RB_CODEC_TYPE(LeaderboardResult)
RB_CODEC_TYPE(FriendInfo)
RB_CODEC_TYPE(FriendsResult)
RB_CODEC_TYPE(AddFriendRequest)
RB_CODEC_TYPE(TitleDataResult)
RB_CODEC_TYPE(TitleNewsItem)
RB_CODEC_TYPE(TitleNewsResult)
RB_CODEC_TYPE(GrantedItem)
RB_CODEC_TYPE(CouponRedeemRequest)
RB_CODEC_TYPE(CouponResult)
RB_CODEC_TYPE(TagsResult)
#undef RB_CODEC_TYPE

namespace codec {

// Times: whole nanoseconds since 1970 UTC.
Json encodeTime(TimePoint t);
TimePoint decodeTime(const Json& j);

template <typename T>
Json encode(const T& value) {
    if constexpr (std::is_same_v<T, TimePoint>) {
        return encodeTime(value);
    } else {
        return Json(value);
    }
}

// Strict reads: DecodeError on a wrong type or range.
void read(const Json& j, std::string& out);
void read(const Json& j, bool& out);
void read(const Json& j, std::int32_t& out);
void read(const Json& j, TimePoint& out);
template <typename T>
void read(const Json& j, T& out) {
    try {
        from_json(j, out);
    } catch (const Json::exception& e) {
        throw DecodeError(e.what());
    }
}
template <typename T>
void read(const Json& j, std::vector<T>& out) {
    if (!j.is_array()) throw DecodeError("expected a list");
    out.clear();
    out.reserve(j.size());
    for (const Json& item : j) {
        T v{};
        read(item, v);
        out.push_back(std::move(v));
    }
}

template <typename T>
T decode(const Json& j) {
    T v{};
    read(j, v);
    return v;
}

// An answer of the service as the body of the reply, and back.
template <typename T>
Json encodeOutcome(const Outcome<T>& out) {
    if (out.ok()) return Json{{"result", encode(out.value())}};
    return Json{{"error", out.error()}};
}
template <typename T>
Outcome<T> decodeOutcome(const Json& body) {
    if (!body.is_object()) throw DecodeError("the answer is no object");
    if (auto e = body.find("error"); e != body.end()) return decode<Error>(*e);
    auto r = body.find("result");
    if (r == body.end()) throw DecodeError("the answer holds neither a result nor an error");
    return decode<T>(*r);
}

// The HTTP status of a refusal with this error number.
int statusOf(int errorCode);

// ---- the requests: name, whether a ticket is needed, the names of the parameters -------------

// Binding<&Service::method> names a request and its parameters (after the ticket). A single
// parameter named "" is the whole body.
template <auto Method>
struct Binding;

#define RB_BIND(method, reqName, needsTicket, ...)                              \
    template <>                                                                 \
    struct Binding<&Service::method> {                                          \
        static constexpr const char* name = reqName;                            \
        static constexpr bool ticket = needsTicket;                             \
        static constexpr auto params = std::to_array<const char*>(__VA_ARGS__); \
    };
RB_BIND(loginWithCustomId, request::LoginWithCustomId, false, {"customId", "createAccount"})
RB_BIND(getAccountInfo, request::GetAccountInfo, true, {""})
RB_BIND(updateDisplayName, request::UpdateDisplayName, true, {"name"})
RB_BIND(updateAvatarUrl, request::UpdateAvatarUrl, true, {"url"})
RB_BIND(getUserData, request::GetUserData, true, {""})
RB_BIND(updateUserData, request::UpdateUserData, true, {""})
RB_BIND(updateUserDataAndCurrencies, request::UpdateUserDataAndCurrencies, true, {""})
RB_BIND(getInventory, request::GetInventory, true, {""})
RB_BIND(addVirtualCurrency, request::AddVirtualCurrency, true, {""})
RB_BIND(subtractVirtualCurrency, request::SubtractVirtualCurrency, true, {""})
RB_BIND(updateStatistics, request::UpdateStatistics, true, {"statistics"})
RB_BIND(getLeaderboard, request::GetLeaderboard, true, {""})
RB_BIND(getLeaderboardAroundPlayer, request::GetLeaderboardAroundPlayer, true, {""})
RB_BIND(getFriends, request::GetFriends, true, {""})
RB_BIND(addFriend, request::AddFriend, true, {""})
RB_BIND(removeFriend, request::RemoveFriend, true, {"friendPlayerId"})
RB_BIND(getTitleData, request::GetTitleData, true, {"keys"})
RB_BIND(getTitleNews, request::GetTitleNews, true, {"count"})
RB_BIND(redeemCoupon, request::RedeemCoupon, true, {"code"})
RB_BIND(redeemCouponWithGrant, request::RedeemCouponWithGrant, true, {""})
RB_BIND(getPlayerTags, request::GetPlayerTags, true, {""})
RB_BIND(addPlayerTag, request::AddPlayerTag, true, {"tagName"})
RB_BIND(removePlayerTag, request::RemovePlayerTag, true, {"tagName"})
RB_BIND(getFriendsOf, request::GetFriendsOf, true, {"ownerId", "profile"})
RB_BIND(addCallerToFriendsOf, request::AddCallerToFriendsOf, true, {"ownerId"})
RB_BIND(removeCallerFromFriendsOf, request::RemoveCallerFromFriendsOf, true, {"ownerId"})
#undef RB_BIND
// The server time takes no ticket and no parameter.
template <>
struct Binding<&Service::getTime> {
    static constexpr const char* name = request::GetTime;
    static constexpr bool ticket = false;
    static constexpr std::array<const char*, 1> params{""};
};

template <typename M>
struct MethodOf;
template <typename R, typename... A>
struct MethodOf<Outcome<R> (Service::*)(A...)> {
    using Result = R;
    using Args = std::tuple<std::remove_cvref_t<A>...>;
};

namespace detail {

template <typename Tuple, std::size_t Drop, std::size_t... I>
auto dropFront(std::index_sequence<I...>) -> std::tuple<std::tuple_element_t<I + Drop, Tuple>...>;

// The parameters of a request after its ticket.
template <auto Method>
using Params = decltype(dropFront < typename MethodOf<decltype(Method)>::Args,
                        Binding<Method>::ticket
                            ? 1
                            : 0 > (std::make_index_sequence<
                                      std::tuple_size_v<typename MethodOf<decltype(Method)>::Args> -
                                      (Binding<Method>::ticket ? 1 : 0)>()));

}  // namespace detail

// The body of a request from its parameters.
template <auto Method, typename... A>
Json encodeParams(const A&... args) {
    constexpr auto names = Binding<Method>::params;
    static_assert(sizeof...(A) == std::tuple_size_v<detail::Params<Method>>);
    if constexpr (sizeof...(A) == 0) {
        return Json::object();
    } else if constexpr (sizeof...(A) == 1 && names.size() == 1) {
        if (names[0][0] == '\0') return encode(args...);
        return Json{{names[0], encode(args...)}};
    } else {
        Json body = Json::object();
        std::size_t i = 0;
        ((body[names[i++]] = encode(args)), ...);
        return body;
    }
}

// The parameters of a request from its body.
template <auto Method>
detail::Params<Method> decodeParams(const Json& body) {
    if (!body.is_object()) throw DecodeError("the body must be a JSON object");
    constexpr auto names = Binding<Method>::params;
    detail::Params<Method> params{};
    std::apply(
        [&](auto&... p) {
            std::size_t i = 0;
            auto one = [&](auto& value) {
                const char* name = names[i++];
                if (name[0] == '\0') {
                    read(body, value);
                    return;
                }
                auto it = body.find(name);
                if (it == body.end() || it->is_null()) return;
                try {
                    read(*it, value);
                } catch (const DecodeError& e) {
                    throw DecodeError(std::string("\"") + name + "\": " + e.what());
                }
            };
            (one(p), ...);
            (void)one;
            (void)i;
        },
        params);
    return params;
}

// One request as the server serves it: decodes the body, calls the service (with the service's
// own ticket for the caller, when the request needs one) and encodes its answer.
struct Endpoint {
    std::string_view name;
    bool ticket = true;
    std::function<Json(Service& service, const std::string& ticket, const Json& body)> serve;
};

// Every request of the service, in the order of its declaration.
const std::vector<Endpoint>& endpoints();
// The endpoint of a request name; null when there is none.
const Endpoint* findEndpoint(std::string_view name);

}  // namespace codec
}  // namespace backend
