// The wire form of requests and answers: every type written as the table says and read back to
// the same text, and strict reading of what does not fit.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "backend/codec.h"

namespace backend {
namespace {

// The same number is what the wire form holds, so at(5) is written as 5. The cast is needed where
// the clock's own duration is coarser than nanoseconds, as that conversion is not implicit.
TimePoint at(std::int64_t nanos) {
    return TimePoint(
        std::chrono::duration_cast<TimePoint::duration>(std::chrono::nanoseconds(nanos)));
}

// One table line with its type hidden behind std::function, so that rows for different types fit
// in one vector. encodeValue writes the held value, and reencode starts from JSON instead.
struct RoundTrip {
    const char* name;
    std::function<Json()> encodeValue;
    // Decodes the JSON and encodes the result again.
    std::function<Json(const Json&)> reencode;
    const char* json;
};

// T comes from the value passed in, and the same T is then used to decode, so a row cannot write
// one type and read another. The value is captured by copy and outlives the locals of table().
template <typename T>
RoundTrip row(const char* name, T value, const char* json) {
    return RoundTrip{name, [value] { return codec::encode(value); },
                     [](const Json& j) { return codec::encode(codec::decode<T>(j)); }, json};
}

// Shared by the board and friends rows, so its JSON appears inside both and has to change there
// too if a field here changes.
PlayerProfile profile() {
    PlayerProfile p;
    p.playerId = "00000000000000AA";
    p.displayName = "Rival";
    p.avatarUrl = "7";
    p.tags = {"title.B7E41.1◇hi"};
    return p;
}

// Pairs values with their JSON. The rows also fix what happens to absent values: an optional
// without a value is left out, as in the account without name and the around request without a
// version, while an empty text is still written, as playerId is in the update row.
std::vector<RoundTrip> table() {
    // The stored value is itself JSON text, and on the wire it stays a string with its quotes
    // escaped and does not become a nested object.
    UpdateUserDataRequest update{{{"userData", "{\"gold\":1}"}}, {"old"}, Permission::Public, ""};
    // Holds update whole, so the JSON of the update row appears again under data in the paid row.
    PaidUpdateRequest paid{{{"RB", -30}, {"BO", 1}}, update, {{"lobbyData", ""}}};
    LeaderboardEntry entry{"00000000000000AA", "Rival", 3, 1200, profile()};
    AccountInfo account{"P1", "device-1", "Name", "url", at(5), at(6)};
    // Filled by position: 5 is rechargeMax, 300 is secondsToRecharge and at(9) is rechargeTime,
    // while the JSON names them in another order.
    InventoryResult inventory{{{"RB", 10}, {"PV", 4}}, {{"PV", RechargeInfo{5, 300, at(9)}}}};
    return {
        row("error", Error{1302, "not enough"}, R"({"code":1302,"message":"not enough"})"),
        row("unit", Unit{}, "{}"),
        row("time", at(1799020800123456789), "1799020800123456789"),
        row("login", LoginResult{"P1", true, "t"},
            R"({"newlyCreated":true,"playerId":"P1","sessionTicket":"t"})"),
        row("account", account,
            R"({"avatarUrl":"url","created":5,"customId":"device-1","lastLogin":6,"playerId":"P1","titleDisplayName":"Name"})"),
        row("account without name", AccountInfo{"P1", "d", {}, {}, at(1), at(2)},
            R"({"created":1,"customId":"d","lastLogin":2,"playerId":"P1"})"),
        row("get data", GetUserDataRequest{{"a", "b"}, "P2"},
            R"({"keys":["a","b"],"playerId":"P2"})"),
        row("data", UserDataResult{"P2", {{"a", UserDataRecord{"x", Permission::Public, at(7)}}}},
            R"({"data":{"a":{"lastUpdated":7,"permission":"public","value":"x"}},"playerId":"P2"})"),
        row("update", update,
            R"({"data":{"userData":"{\"gold\":1}"},"keysToRemove":["old"],"permission":"public","playerId":""})"),
        row("paid update", paid,
            R"({"currencies":[{"amount":-30,"currency":"RB"},{"amount":1,"currency":"BO"}],"data":{"data":{"userData":"{\"gold\":1}"},"keysToRemove":["old"],"permission":"public","playerId":""},"expectData":{"lobbyData":""}})"),
        row("paid result", PaidUpdateResult{{CurrencyResult{"RB", 70, -30}}},
            R"({"currencies":[{"balance":70,"balanceChange":-30,"currency":"RB"}]})"),
        row("inventory", inventory,
            R"({"rechargeTimes":{"PV":{"rechargeMax":5,"rechargeTime":9,"secondsToRecharge":300}},"virtualCurrency":{"PV":4,"RB":10}})"),
        row("currency change", CurrencyChange{"RB", 5, ""},
            R"({"amount":5,"currency":"RB","playerId":""})"),
        row("statistics", std::vector<StatisticUpdate>{{"day", -2}, {"pvp", 2147483647}},
            R"([{"name":"day","value":-2},{"name":"pvp","value":2147483647}])"),
        row("board request",
            LeaderboardRequest{"pvp", 10, 30, 4, ProfileOptions{true, true, false}},
            R"({"maxResultsCount":30,"profile":{"showAvatarUrl":true,"showDisplayName":true,"showTags":false},"startPosition":10,"statisticName":"pvp","version":4})"),
        row("around request", LeaderboardAroundPlayerRequest{"stat", 1, "P3", {}, ProfileOptions{}},
            R"({"maxResultsCount":1,"playerId":"P3","profile":{"showAvatarUrl":false,"showDisplayName":true,"showTags":false},"statisticName":"stat"})"),
        row("board", LeaderboardResult{{entry}, 2, at(11)},
            R"({"entries":[{"displayName":"Rival","playerId":"00000000000000AA","position":3,"profile":{"avatarUrl":"7","displayName":"Rival","playerId":"00000000000000AA","tags":["title.B7E41.1◇hi"]},"statValue":1200}],"nextReset":11,"version":2})"),
        row("friends", FriendsResult{{FriendInfo{"P4", "Pal", profile()}}},
            R"({"friends":[{"friendPlayerId":"P4","profile":{"avatarUrl":"7","displayName":"Rival","playerId":"00000000000000AA","tags":["title.B7E41.1◇hi"]},"titleDisplayName":"Pal"}]})"),
        row("add friend", AddFriendRequest{"Pal", ""},
            R"({"friendPlayerId":"","friendTitleDisplayName":"Pal"})"),
        row("title data", TitleDataResult{{{"version", "{\"android\":1.2}"}}},
            R"({"data":{"version":"{\"android\":1.2}"}})"),
        row("news", TitleNewsResult{{TitleNewsItem{"n1", at(12), "제목", "본문"}}},
            R"({"news":[{"body":"본문","newsId":"n1","timestamp":12,"title":"제목"}]})"),
        row("coupon",
            CouponResult{{GrantedItem{"morvidan_ruby99"}}, {CurrencyResult{"RB", 100, 100}}},
            R"({"currencies":[{"balance":100,"balanceChange":100,"currency":"RB"}],"grantedItems":[{"itemId":"morvidan_ruby99"}]})"),
        row("coupon with grant",
            CouponRedeemRequest{
                "RUBYGIFT99", {{"", PaidUpdateRequest{}}}, {{"phonekey", "\"AB\""}}},
            R"({"code":"RUBYGIFT99","expectData":{"phonekey":"\"AB\""},"grants":{"":{"currencies":[],"data":{"data":{},"keysToRemove":[],"playerId":""},"expectData":{}}}})"),
        row("tags", TagsResult{"P1", {"title.B7E41.a"}},
            R"({"playerId":"P1","tags":["title.B7E41.a"]})"),
    };
}

// Works in both directions from one literal. Encoding must give the expected JSON, which catches a
// member left unwritten or misnamed; decoding that JSON and encoding again must give it once more,
// which catches a member lost in reading. Both sides are compared as parsed JSON, so spacing in
// the literals does not count.
TEST(Codec, EveryTypeIsWrittenAsTheTableSaysAndReadBackWhole) {
    for (const RoundTrip& r : table()) {
        SCOPED_TRACE(r.name);
        const Json expected = Json::parse(r.json);
        EXPECT_EQ(r.encodeValue(), expected);
        EXPECT_EQ(r.reencode(expected), expected);
    }
}

// Bodies are built from a Service method given as a template argument: encodeParams takes the
// arguments in the method's order and writes them under their names, and decodeParams gives them
// back for structured bindings in that same order.
TEST(Codec, RequestBodiesNameTheirParametersAndReadBackWhole) {
    struct Case {
        const char* name;
        Json body;
        std::function<Json(const Json&)> reencode;
        const char* json;
    };
    // A struct beside other parameters is nested under its own name, like profile in the friends
    // row, while the struct that is getUserData's only parameter is the body itself, as the
    // whole-body row shows.
    const std::vector<Case> cases = {
        {"login", codec::encodeParams<&Service::loginWithCustomId>(std::string("d-1"), true),
         [](const Json& j) {
             // Bound by position, not by JSON name: the id comes first here although createAccount
             // comes first in the text.
             auto [id, create] = codec::decodeParams<&Service::loginWithCustomId>(j);
             return codec::encodeParams<&Service::loginWithCustomId>(id, create);
         },
         R"({"createAccount":true,"customId":"d-1"})"},
        {"friends of",
         codec::encodeParams<&Service::getFriendsOf>(std::string("P9"), ProfileOptions{}),
         [](const Json& j) {
             auto [owner, profile] = codec::decodeParams<&Service::getFriendsOf>(j);
             return codec::encodeParams<&Service::getFriendsOf>(owner, profile);
         },
         R"({"ownerId":"P9","profile":{"showAvatarUrl":false,"showDisplayName":true,"showTags":false}})"},
        {"news", codec::encodeParams<&Service::getTitleNews>(5),
         [](const Json& j) {
             auto [count] = codec::decodeParams<&Service::getTitleNews>(j);
             return codec::encodeParams<&Service::getTitleNews>(count);
         },
         R"({"count":5})"},
        {"whole-body struct",
         codec::encodeParams<&Service::getUserData>(GetUserDataRequest{{"k"}, ""}),
         [](const Json& j) {
             auto [req] = codec::decodeParams<&Service::getUserData>(j);
             return codec::encodeParams<&Service::getUserData>(req);
         },
         R"({"keys":["k"],"playerId":""})"},
        {"no parameters", codec::encodeParams<&Service::getInventory>(),
         [](const Json& j) {
             // Nothing to bind; the call is there to show that an empty object is accepted.
             codec::decodeParams<&Service::getInventory>(j);
             return codec::encodeParams<&Service::getInventory>();
         },
         "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json expected = Json::parse(c.json);
        EXPECT_EQ(c.body, expected);
        EXPECT_EQ(c.reencode(expected), expected);
    }
}

TEST(Codec, MembersOfTheWrongTypeOrRangeAreRefused) {
    struct Case {
        const char* name;
        std::function<void()> decode;
    };
    // Returns a function instead of decoding at once, so that the exception is thrown inside
    // EXPECT_THROW below and not while the table is built.
    auto updates = [](const char* json) {
        return [json] { codec::decode<std::vector<StatisticUpdate>>(Json::parse(json)); };
    };
    auto news = [](const char* json) {
        return [json] { codec::decodeParams<&Service::getTitleNews>(Json::parse(json)); };
    };
    // Nothing is converted to fit: 1.5 is not cut to 1, true is not read as 1, nor 1 as true. The
    // range is that of int32, so 2147483648 is one past the highest and -2147483649 one below the
    // lowest, while the round trip table has 2147483647 accepted.
    const std::vector<Case> cases = {
        {"text for a number", news(R"({"count":"5"})")},
        {"fraction", news(R"({"count":1.5})")},
        {"past int32", news(R"({"count":2147483648})")},
        {"below int32", news(R"({"count":-2147483649})")},
        {"body not an object", news(R"([5])")},
        {"number for a text", updates(R"([{"name":7,"value":1}])")},
        {"object for a list", updates(R"({"name":"day"})")},
        {"boolean for a number", updates(R"([{"name":"day","value":true}])")},
        {"number for a boolean",
         [] {
             codec::decodeParams<&Service::loginWithCustomId>(
                 Json::parse(R"({"customId":"a","createAccount":1})"));
         }},
        {"unknown permission",
         [] { codec::decode<UpdateUserDataRequest>(Json::parse(R"({"permission":"everyone"})")); }},
        {"text in a text map",
         [] { codec::decode<UpdateUserDataRequest>(Json::parse(R"({"data":{"a":1}})")); }},
        {"time with a fraction", [] { codec::decode<TimePoint>(Json::parse("1.5")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.decode(), DecodeError);
    }
}

TEST(Codec, OnlyPlayerRequestsAreServedAndOnlySignInAndTimeGoWithoutATicket) {
    // Walks whatever endpoints() lists, so a new endpoint that is served without a ticket fails
    // here until it is added to the exception below.
    for (const auto& e : codec::endpoints()) {
        SCOPED_TRACE(std::string(e.name));
        const bool ticketFree = e.name == request::LoginWithCustomId || e.name == request::GetTime;
        EXPECT_EQ(e.ticket, !ticketFree);
    }
    // The local administration requests act for no session and are never served.
    for (const char* admin :
         {"createPlayers", "listAccounts", "currencySettings", "statisticSettings"})
        EXPECT_EQ(codec::findEndpoint(admin), nullptr) << admin;
}

}  // namespace
}  // namespace backend
