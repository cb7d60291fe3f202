/*
 * Turns the backend's requests, results and errors into JSON and back, and builds the table
 * through which a service method is called by name. Each to_json writes an object with fixed
 * member names, and its from_json first insists on an object and then pulls the members out one at
 * a time through field, which passes each value to readValue and so to the checked codec::read
 * overloads. Bad input surfaces as a DecodeError whose text names the path to the bad value. A
 * request by name goes through findEndpoint to an Endpoint, whose serve decodes the body, calls
 * the Service method and encodes its outcome. The only shared state is the endpoint table, built
 * once on first use and constant afterwards.
 */
#include "backend/codec.h"

#include <chrono>
#include <limits>

namespace backend {

namespace codec {

// The wire form of a time is one signed count of nanoseconds since the clock's epoch, whatever
// tick the clock itself uses. decodeTime reverses it.
Json encodeTime(TimePoint t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// Accepts integers only, so 1.5 or a quoted number is refused instead of being rounded or parsed.
TimePoint decodeTime(const Json& j) {
    if (!j.is_number_integer()) throw DecodeError("expected a time in whole nanoseconds");
    // The JSON library keeps large positive integers as unsigned 64-bit values. Without this check
    // 9223372036854775808, one above the signed maximum, would wrap to a negative count below and
    // decode as a time long before the epoch.
    if (j.is_number_unsigned() &&
        j.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        throw DecodeError("time out of range");
    // The cast truncates when the clock's tick is coarser than a nanosecond: with microsecond
    // ticks, 1999 ns becomes 1 tick, so such a time does not encode back to the same number.
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(
        std::chrono::nanoseconds(j.get<std::int64_t>())));
}

void read(const Json& j, std::string& out) {
    if (!j.is_string()) throw DecodeError("expected a text");
    out = j.get<std::string>();
}

// Only the JSON literals count: 0, 1 and "true" are refused.
void read(const Json& j, bool& out) {
    if (!j.is_boolean()) throw DecodeError("expected true or false");
    out = j.get<bool>();
}

// Reads a whole number that must fit 32 bits. Values outside the range throw instead of being cut
// down, and fractions are refused even when they are whole, such as 2.0.
void read(const Json& j, std::int32_t& out) {
    // Unsigned values must be handled first, because is_number_integer is also true for them. Read
    // as signed, 18446744073709551615 would become -1 and pass the range check below.
    if (j.is_number_unsigned()) {
        if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX))
            throw DecodeError("number out of range");
        out = static_cast<std::int32_t>(j.get<std::uint64_t>());
        return;
    }
    if (!j.is_number_integer()) throw DecodeError("expected a whole number");
    const std::int64_t v = j.get<std::int64_t>();
    // A value stored as signed can miss on either side: -2147483648 is accepted and -2147483649
    // throws.
    if (v < INT32_MIN || v > INT32_MAX) throw DecodeError("number out of range");
    out = static_cast<std::int32_t>(v);
}

void read(const Json& j, TimePoint& out) {
    out = decodeTime(j);
}

// Maps an error code to an HTTP status. Several codes share one status, so the status alone does
// not tell which error occurred; the exact code travels in the "code" member of the encoded Error.
int statusOf(int code) {
    switch (code) {
        case errc::InvalidParams:
        case errc::InvalidDisplayName:
            return 400;
        case errc::NotSignedIn:
            return 401;
        case errc::PermissionDenied:
            return 403;
        case errc::AccountNotFound:
        case errc::CouponNotFound:
        case errc::NotFriends:
        case errc::TagNotFound:
            return 404;
        case errc::UsernameNotAvailable:
        case errc::NameNotAvailable:
        case errc::UsersAlreadyFriends:
        case errc::DataChanged:
        case errc::CouponAlreadyRedeemed:
        case errc::FriendListFull:
            return 409;
        case errc::ValueTooLarge:
            return 413;
        case errc::InsufficientFunds:
        case errc::UnknownCurrency:
            return 422;
        case errc::StoreError:
            return 500;
        // A code not listed above also gets 422, so a new error code needs its own case if it
        // should answer with another status.
        default:
            return 422;
    }
}

}  // namespace codec

namespace {

using codec::encode;

// Each from_json calls this before its first field. Looking up a member in an array or a number
// simply finds nothing, so without the check such input would decode as an object with every
// member missing, and no error.
void requireObject(const Json& j) {
    if (!j.is_object()) throw DecodeError("expected an object");
}

// Declared ahead of its definition so that the optional overload can call it for its inner value;
// for types such as std::string a later declaration would not be found.
template <typename T>
void readValue(const Json& j, T& out);

template <typename T>
void readValue(const Json& j, std::optional<T>& out) {
    // Reached for values inside a container, such as a map of optionals, where null keeps the key
    // with an empty value. A null object member is already dropped by field and never gets here.
    if (j.is_null()) {
        out.reset();
        return;
    }
    // Decoding into a fresh value leaves `out` as it was if the inner read throws.
    T v{};
    readValue(j, v);
    out = std::move(v);
}

// Replaces the whole map with the members of a JSON object. It fills `out` in place, so when a
// value fails to decode, the earlier entries are already in it and the old content is gone; a
// caller that catches the error must not use the map.
template <typename T>
void readValue(const Json& j, std::map<std::string, T>& out) {
    if (!j.is_object()) throw DecodeError("expected an object");
    out.clear();
    for (auto it = j.begin(); it != j.end(); ++it) {
        // A new value for each entry, so members missing from one entry take their defaults and
        // not what the previous entry held.
        T v{};
        try {
            readValue(it.value(), v);
        } catch (const DecodeError& e) {
            throw DecodeError("\"" + it.key() + "\": " + e.what());
        }
        out.emplace(it.key(), std::move(v));
    }
}

// The fallback for whatever is neither an optional nor a map; overload resolution prefers the two
// more specialised templates above.
template <typename T>
void readValue(const Json& j, T& out) {
    codec::read(j, out);
}

// Reads the member `name` into `out` when it is present and not null.
template <typename T>
void field(const Json& j, const char* name, T& out) {
    auto it = j.find(name);
    // Leaves `out` untouched, so a missing member keeps the default of a fresh object, but keeps
    // the old value if the object is reused. It also means that a member name spelt differently in
    // a to_json and its from_json loses the value without an error.
    if (it == j.end() || it->is_null()) return;
    try {
        readValue(*it, out);
    } catch (const DecodeError& e) {
        // Each level puts its own name in front as the error passes up, so a bad time inside an
        // inventory reads: "rechargeTimes": "<key>": "rechargeTime": expected a time in whole
        // nanoseconds.
        throw DecodeError(std::string("\"") + name + "\": " + e.what());
    }
}

// The counterpart of field for optionals: an empty one is left out of the object, and field then
// leaves the reader's optional empty.
template <typename T>
void put(Json& j, const char* name, const std::optional<T>& v) {
    if (v) j[name] = encode(*v);
}

Json encodeMapOfTimes(const std::map<std::string, RechargeInfo>& m) {
    // Starting from an object makes an empty map encode as {} and not as null.
    Json j = Json::object();
    for (const auto& [k, v] : m) j[k] = v;
    return j;
}

}  // namespace

// ---- errors and plain values ----

void to_json(Json& j, const Error& v) {
    j = Json{{"code", v.code}, {"message", v.message}};
}
void from_json(const Json& j, Error& v) {
    requireObject(j);
    field(j, "code", v.code);
    field(j, "message", v.message);
}

// A result without content is still sent as {}, since the reader insists on an object; members
// found in it are ignored.
void to_json(Json& j, const Unit&) {
    j = Json::object();
}
void from_json(const Json& j, Unit&) {
    requireObject(j);
}

void to_json(Json& j, const Permission& v) {
    // Whatever is not Public is written as "private".
    j = v == Permission::Public ? "public" : "private";
}
void from_json(const Json& j, Permission& v) {
    // The comparison is exact and false for values that are not strings, so "Public", 1 and true
    // all end in the DecodeError.
    if (j == "public") {
        v = Permission::Public;
    } else if (j == "private") {
        v = Permission::Private;
    } else {
        throw DecodeError("expected \"public\" or \"private\"");
    }
}

// ---- accounts ----

void to_json(Json& j, const LoginResult& v) {
    j = Json{{"playerId", v.playerId},
             {"newlyCreated", v.newlyCreated},
             {"sessionTicket", v.sessionTicket}};
}
void from_json(const Json& j, LoginResult& v) {
    requireObject(j);
    field(j, "playerId", v.playerId);
    field(j, "newlyCreated", v.newlyCreated);
    field(j, "sessionTicket", v.sessionTicket);
}

// The times go through encode because the JSON library has no conversion of its own for clock
// times. The name and avatar are added afterwards, so that they appear only when set.
void to_json(Json& j, const AccountInfo& v) {
    j = Json{{"playerId", v.playerId},
             {"customId", v.customId},
             {"created", encode(v.created)},
             {"lastLogin", encode(v.lastLogin)}};
    put(j, "titleDisplayName", v.titleDisplayName);
    put(j, "avatarUrl", v.avatarUrl);
}
void from_json(const Json& j, AccountInfo& v) {
    requireObject(j);
    field(j, "playerId", v.playerId);
    field(j, "customId", v.customId);
    field(j, "titleDisplayName", v.titleDisplayName);
    field(j, "avatarUrl", v.avatarUrl);
    field(j, "created", v.created);
    field(j, "lastLogin", v.lastLogin);
}

// ---- per-player data ----

void to_json(Json& j, const UserDataRecord& v) {
    j = Json{
        {"value", v.value}, {"permission", v.permission}, {"lastUpdated", encode(v.lastUpdated)}};
}
void from_json(const Json& j, UserDataRecord& v) {
    requireObject(j);
    field(j, "value", v.value);
    field(j, "permission", v.permission);
    field(j, "lastUpdated", v.lastUpdated);
}

void to_json(Json& j, const GetUserDataRequest& v) {
    j = Json{{"keys", v.keys}, {"playerId", v.playerId}};
}
void from_json(const Json& j, GetUserDataRequest& v) {
    requireObject(j);
    field(j, "keys", v.keys);
    field(j, "playerId", v.playerId);
}

void to_json(Json& j, const UserDataResult& v) {
    // "data" is created as an empty object first, so a result without records still carries
    // "data": {}.
    j = Json{{"playerId", v.playerId}, {"data", Json::object()}};
    for (const auto& [k, rec] : v.data) j["data"][k] = rec;
}
void from_json(const Json& j, UserDataResult& v) {
    requireObject(j);
    field(j, "playerId", v.playerId);
    field(j, "data", v.data);
}

void to_json(Json& j, const UpdateUserDataRequest& v) {
    j = Json{{"data", v.data}, {"keysToRemove", v.keysToRemove}, {"playerId", v.playerId}};
    // Left out when unset, so the reader can tell "no permission given" from an explicit
    // "private".
    put(j, "permission", v.permission);
}
void from_json(const Json& j, UpdateUserDataRequest& v) {
    requireObject(j);
    field(j, "data", v.data);
    field(j, "keysToRemove", v.keysToRemove);
    field(j, "permission", v.permission);
    field(j, "playerId", v.playerId);
}

// ---- currencies ----

void to_json(Json& j, const RechargeInfo& v) {
    j = Json{{"rechargeMax", v.rechargeMax},
             {"secondsToRecharge", v.secondsToRecharge},
             {"rechargeTime", encode(v.rechargeTime)}};
}
void from_json(const Json& j, RechargeInfo& v) {
    requireObject(j);
    field(j, "rechargeMax", v.rechargeMax);
    field(j, "secondsToRecharge", v.secondsToRecharge);
    field(j, "rechargeTime", v.rechargeTime);
}

// Balances and recharge details are two separate maps; nothing here requires that a currency found
// in one is also in the other.
void to_json(Json& j, const InventoryResult& v) {
    j = Json{{"virtualCurrency", v.virtualCurrency},
             {"rechargeTimes", encodeMapOfTimes(v.rechargeTimes)}};
}
void from_json(const Json& j, InventoryResult& v) {
    requireObject(j);
    field(j, "virtualCurrency", v.virtualCurrency);
    field(j, "rechargeTimes", v.rechargeTimes);
}

void to_json(Json& j, const CurrencyChange& v) {
    j = Json{{"currency", v.currency}, {"amount", v.amount}, {"playerId", v.playerId}};
}
void from_json(const Json& j, CurrencyChange& v) {
    requireObject(j);
    field(j, "currency", v.currency);
    field(j, "amount", v.amount);
    field(j, "playerId", v.playerId);
}

void to_json(Json& j, const CurrencyResult& v) {
    j = Json{{"currency", v.currency}, {"balance", v.balance}, {"balanceChange", v.balanceChange}};
}
void from_json(const Json& j, CurrencyResult& v) {
    requireObject(j);
    field(j, "currency", v.currency);
    field(j, "balance", v.balance);
    field(j, "balanceChange", v.balanceChange);
}

void to_json(Json& j, const CurrencyDelta& v) {
    j = Json{{"currency", v.currency}, {"amount", v.amount}};
}
void from_json(const Json& j, CurrencyDelta& v) {
    requireObject(j);
    field(j, "currency", v.currency);
    field(j, "amount", v.amount);
}

// Only carries the values: neither direction checks that the currencies, the data and the expected
// data fit together. A request without "expectData" decodes without an error and leaves that
// member at its default.
void to_json(Json& j, const PaidUpdateRequest& v) {
    j = Json{{"currencies", v.currencies}, {"data", v.data}, {"expectData", v.expectData}};
}
void from_json(const Json& j, PaidUpdateRequest& v) {
    requireObject(j);
    field(j, "currencies", v.currencies);
    field(j, "data", v.data);
    field(j, "expectData", v.expectData);
}

void to_json(Json& j, const PaidUpdateResult& v) {
    // Both pairs of braces matter. A list holding one name and value pair becomes an object, while
    // Json{"currencies", v.currencies} would become an array of two elements, which from_json
    // refuses.
    j = Json{{"currencies", v.currencies}};
}
void from_json(const Json& j, PaidUpdateResult& v) {
    requireObject(j);
    field(j, "currencies", v.currencies);
}

// ---- statistics and leaderboards ----

void to_json(Json& j, const StatisticUpdate& v) {
    j = Json{{"name", v.name}, {"value", v.value}};
}
void from_json(const Json& j, StatisticUpdate& v) {
    requireObject(j);
    field(j, "name", v.name);
    field(j, "value", v.value);
}

void to_json(Json& j, const ProfileOptions& v) {
    j = Json{{"showDisplayName", v.showDisplayName},
             {"showAvatarUrl", v.showAvatarUrl},
             {"showTags", v.showTags}};
}
void from_json(const Json& j, ProfileOptions& v) {
    requireObject(j);
    field(j, "showDisplayName", v.showDisplayName);
    field(j, "showAvatarUrl", v.showAvatarUrl);
    field(j, "showTags", v.showTags);
}

void to_json(Json& j, const PlayerProfile& v) {
    j = Json{{"playerId", v.playerId}, {"tags", v.tags}};
    put(j, "displayName", v.displayName);
    put(j, "avatarUrl", v.avatarUrl);
}
void from_json(const Json& j, PlayerProfile& v) {
    requireObject(j);
    field(j, "playerId", v.playerId);
    field(j, "displayName", v.displayName);
    field(j, "avatarUrl", v.avatarUrl);
    field(j, "tags", v.tags);
}

// The entry's own displayName and the one inside the profile are encoded independently; neither is
// filled from the other, and either may be absent.
void to_json(Json& j, const LeaderboardEntry& v) {
    j = Json{{"playerId", v.playerId},
             {"position", v.position},
             {"statValue", v.statValue},
             {"profile", v.profile}};
    put(j, "displayName", v.displayName);
}
void from_json(const Json& j, LeaderboardEntry& v) {
    requireObject(j);
    field(j, "playerId", v.playerId);
    field(j, "displayName", v.displayName);
    field(j, "position", v.position);
    field(j, "statValue", v.statValue);
    field(j, "profile", v.profile);
}

void to_json(Json& j, const LeaderboardRequest& v) {
    j = Json{{"statisticName", v.statisticName},
             {"startPosition", v.startPosition},
             {"maxResultsCount", v.maxResultsCount},
             {"profile", v.profile}};
    // An unset version is omitted, so the service receives an empty optional and not some number.
    put(j, "version", v.version);
}
void from_json(const Json& j, LeaderboardRequest& v) {
    requireObject(j);
    field(j, "statisticName", v.statisticName);
    field(j, "startPosition", v.startPosition);
    field(j, "maxResultsCount", v.maxResultsCount);
    field(j, "version", v.version);
    field(j, "profile", v.profile);
}

void to_json(Json& j, const LeaderboardAroundPlayerRequest& v) {
    j = Json{{"statisticName", v.statisticName},
             {"maxResultsCount", v.maxResultsCount},
             {"playerId", v.playerId},
             {"profile", v.profile}};
    put(j, "version", v.version);
}
void from_json(const Json& j, LeaderboardAroundPlayerRequest& v) {
    requireObject(j);
    field(j, "statisticName", v.statisticName);
    field(j, "maxResultsCount", v.maxResultsCount);
    field(j, "playerId", v.playerId);
    field(j, "version", v.version);
    field(j, "profile", v.profile);
}

// Unlike in the requests, the version is always written here; only nextReset may be missing.
void to_json(Json& j, const LeaderboardResult& v) {
    j = Json{{"entries", v.entries}, {"version", v.version}};
    put(j, "nextReset", v.nextReset);
}
void from_json(const Json& j, LeaderboardResult& v) {
    requireObject(j);
    field(j, "entries", v.entries);
    field(j, "version", v.version);
    field(j, "nextReset", v.nextReset);
}

// ---- friends ----

void to_json(Json& j, const FriendInfo& v) {
    j = Json{{"friendPlayerId", v.friendPlayerId}, {"profile", v.profile}};
    put(j, "titleDisplayName", v.titleDisplayName);
}
// The nested profile is decoded by its own from_json, and a friend sent without "profile" keeps a
// default one.
void from_json(const Json& j, FriendInfo& v) {
    requireObject(j);
    field(j, "friendPlayerId", v.friendPlayerId);
    field(j, "titleDisplayName", v.titleDisplayName);
    field(j, "profile", v.profile);
}

void to_json(Json& j, const FriendsResult& v) {
    j = Json{{"friends", v.friends}};
}
void from_json(const Json& j, FriendsResult& v) {
    requireObject(j);
    field(j, "friends", v.friends);
}

void to_json(Json& j, const AddFriendRequest& v) {
    j = Json{{"friendTitleDisplayName", v.friendTitleDisplayName},
             {"friendPlayerId", v.friendPlayerId}};
}
void from_json(const Json& j, AddFriendRequest& v) {
    requireObject(j);
    field(j, "friendTitleDisplayName", v.friendTitleDisplayName);
    field(j, "friendPlayerId", v.friendPlayerId);
}

// ---- title content ----

void to_json(Json& j, const TitleDataResult& v) {
    j = Json{{"data", v.data}};
}
void from_json(const Json& j, TitleDataResult& v) {
    requireObject(j);
    field(j, "data", v.data);
}

void to_json(Json& j, const TitleNewsItem& v) {
    j = Json{{"newsId", v.newsId},
             {"timestamp", encode(v.timestamp)},
             {"title", v.title},
             {"body", v.body}};
}
void from_json(const Json& j, TitleNewsItem& v) {
    requireObject(j);
    field(j, "newsId", v.newsId);
    field(j, "timestamp", v.timestamp);
    field(j, "title", v.title);
    field(j, "body", v.body);
}

void to_json(Json& j, const TitleNewsResult& v) {
    j = Json{{"news", v.news}};
}
void from_json(const Json& j, TitleNewsResult& v) {
    requireObject(j);
    field(j, "news", v.news);
}

void to_json(Json& j, const GrantedItem& v) {
    j = Json{{"itemId", v.itemId}};
}
void from_json(const Json& j, GrantedItem& v) {
    requireObject(j);
    field(j, "itemId", v.itemId);
}

// The grants and expected data travel in the same object as the code, so one request carries
// everything the redemption needs to be handled as a unit.
void to_json(Json& j, const CouponRedeemRequest& v) {
    j = Json{{"code", v.code}, {"grants", v.grants}, {"expectData", v.expectData}};
}
void from_json(const Json& j, CouponRedeemRequest& v) {
    requireObject(j);
    field(j, "code", v.code);
    field(j, "grants", v.grants);
    field(j, "expectData", v.expectData);
}

void to_json(Json& j, const CouponResult& v) {
    j = Json{{"grantedItems", v.grantedItems}, {"currencies", v.currencies}};
}
void from_json(const Json& j, CouponResult& v) {
    requireObject(j);
    field(j, "grantedItems", v.grantedItems);
    field(j, "currencies", v.currencies);
}

void to_json(Json& j, const TagsResult& v) {
    j = Json{{"playerId", v.playerId}, {"tags", v.tags}};
}
void from_json(const Json& j, TagsResult& v) {
    requireObject(j);
    field(j, "playerId", v.playerId);
    field(j, "tags", v.tags);
}

// ---- the endpoints ----

namespace codec {

namespace {

// Builds the table entry for one Service method, given as a template argument. Binding supplies
// the name and whether the method takes a session ticket. The lambda captures nothing, since the
// method is fixed at compile time; the service, ticket and body arrive with each call.
template <auto Method>
Endpoint bind() {
    using B = Binding<Method>;
    Endpoint e;
    e.name = B::name;
    e.ticket = B::ticket;
    e.serve = [](Service& service, const std::string& ticket, const Json& body) -> Json {
        // All parameters are decoded before the service is touched, so a DecodeError thrown here
        // leaves serve without the method having run. The tuple must stay a local variable,
        // because the call below uses references into it.
        auto params = decodeParams<Method>(body);
        return std::apply(
            [&](auto&... p) {
                // Chosen at compile time, because the two calls pass different numbers of
                // arguments and only one of them fits the method's signature. The ticket comes
                // separately from the body and goes first.
                if constexpr (B::ticket) {
                    return encodeOutcome((service.*Method)(ticket, p...));
                } else {
                    (void)ticket;
                    return encodeOutcome((service.*Method)(p...));
                }
            },
            params);
    };
    return e;
}

}  // namespace

// A Service method can be found by name only if it is listed here, so a new one needs both a
// Binding and a line in this list. The table is built on the first call, which C++ makes safe
// across threads, and it never changes afterwards.
const std::vector<Endpoint>& endpoints() {
    static const std::vector<Endpoint> all = {
        bind<&Service::loginWithCustomId>(),
        bind<&Service::getTime>(),
        bind<&Service::getAccountInfo>(),
        bind<&Service::updateDisplayName>(),
        bind<&Service::updateAvatarUrl>(),
        bind<&Service::getUserData>(),
        bind<&Service::updateUserData>(),
        bind<&Service::updateUserDataAndCurrencies>(),
        bind<&Service::getInventory>(),
        bind<&Service::addVirtualCurrency>(),
        bind<&Service::subtractVirtualCurrency>(),
        bind<&Service::updateStatistics>(),
        bind<&Service::getLeaderboard>(),
        bind<&Service::getLeaderboardAroundPlayer>(),
        bind<&Service::getFriends>(),
        bind<&Service::addFriend>(),
        bind<&Service::removeFriend>(),
        bind<&Service::getTitleData>(),
        bind<&Service::getTitleNews>(),
        bind<&Service::redeemCoupon>(),
        bind<&Service::redeemCouponWithGrant>(),
        bind<&Service::getPlayerTags>(),
        bind<&Service::addPlayerTag>(),
        bind<&Service::removePlayerTag>(),
        bind<&Service::getFriendsOf>(),
        bind<&Service::addCallerToFriendsOf>(),
        bind<&Service::removeCallerFromFriendsOf>(),
    };
    return all;
}

// Compares names exactly, in table order, and returns null for an unknown name, which the caller
// must check before using the result. The pointer stays valid because the static table is neither
// changed nor resized.
const Endpoint* findEndpoint(std::string_view name) {
    for (const Endpoint& e : endpoints()) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

}  // namespace codec
}  // namespace backend
