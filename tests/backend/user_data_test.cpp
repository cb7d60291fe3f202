/*
 * Drives a service's user-data reads and writes with two signed-in players, checking who sees
 * which key, the size and count limits, and that a refused request leaves the stored data as it
 * was. Plain updates go through write() and values come back through read(), while a test that
 * expects an error calls the service itself to see the code. Access across players is tested by
 * sending b's ticket together with aId. Each test gets a new fixture and with it a store of its
 * own, so no test depends on another.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/backend/support.h"

namespace backend {
namespace {

using testing::memoryOptions;
using testing::signIn;

class UserData : public ::testing::Test {
  protected:
    // The members are built before this body runs, so signIn() can use the service and fill the
    // two ids.
    UserData() : s(memoryOptions()) {
        a = signIn(s, "player-a", &aId);
        b = signIn(s, "player-b", &bId);
    }

    // An empty perm sends no permission and leaves the choice to the service. ASSERT_TRUE returns
    // from this helper only, so after a failed write the calling test goes on.
    void write(const std::string& ticket, std::map<std::string, std::string> data,
               std::optional<Permission> perm) {
        UpdateUserDataRequest req;
        req.data = std::move(data);
        req.permission = perm;
        auto r = s.updateUserData(ticket, req);
        ASSERT_TRUE(r.ok()) << r.error().message;
    }

    // An empty key list asks for every key, and an empty player means the ticket's owner. A
    // refused read is recorded as a failure and gives an empty map; EXPECT is used because ASSERT
    // needs a function returning void.
    std::map<std::string, std::string> read(const std::string& ticket,
                                            std::vector<std::string> keys,
                                            const std::string& player = {}) {
        auto r = s.getUserData(ticket, GetUserDataRequest{std::move(keys), player});
        EXPECT_TRUE(r.ok()) << r.error().message;
        std::map<std::string, std::string> out;
        if (r.ok()) {
            for (auto& [k, v] : r->data) out[k] = v.value;
        }
        return out;
    }

    Service s;
    std::string a, b, aId, bId;
};

TEST_F(UserData, OwnKeysReadBackAndUnknownKeysAreAbsent) {
    write(a, {{"userData", R"({"stage":7})"}, {"robotList", "{}"}}, Permission::Public);
    auto got = read(a, {"userData", "robotList", "researchData", "no such key!"});
    // The count shows that two of the four keys are missing without an error, even one with spaces
    // and "!" that could not be written. It comes before the lookups, since operator[] adds a key
    // that is absent.
    EXPECT_EQ(got.size(), 2u);
    EXPECT_EQ(got["userData"], R"({"stage":7})");
    EXPECT_EQ(got["robotList"], "{}");
}

TEST_F(UserData, AnotherPlayerReadsPublicKeysOnly) {
    write(a, {{"userData", "{\"gold\":5}"}}, Permission::Public);
    write(a, {{"phonekey", "\"QX\""}}, std::nullopt);  // default permission: private

    // Public keys of another player are readable; an absent key stays absent.
    auto pub = read(b, {"userData", "invenList"}, aId);
    EXPECT_EQ(pub.size(), 1u);
    EXPECT_EQ(pub["userData"], "{\"gold\":5}");

    // Naming a private key of another player is refused, the owner reads it.
    auto priv = s.getUserData(b, GetUserDataRequest{{"userData", "phonekey"}, aId});
    ASSERT_FALSE(priv.ok());
    EXPECT_EQ(priv.error().code, errc::PermissionDenied);
    EXPECT_EQ(read(a, {"phonekey"})["phonekey"], "\"QX\"");

    // Asking for every key of another player lists the public ones only.
    auto all = s.getUserData(b, GetUserDataRequest{{}, aId});
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all->data.size(), 1u);
    EXPECT_EQ(all->data.count("phonekey"), 0u);
}

TEST_F(UserData, ReadingAnUnknownPlayerFails) {
    auto r = s.getUserData(b, GetUserDataRequest{{"userData"}, "0000000000000000"});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, errc::AccountNotFound);
}

TEST_F(UserData, WritingAnotherPlayersDataIsRefused) {
    write(a, {{"userData", "mine"}}, Permission::Public);
    UpdateUserDataRequest req;
    req.data = {{"userData", "overwritten"}};
    // The ticket says who is asking and playerId whose data is meant; here they differ.
    req.playerId = aId;
    auto r = s.updateUserData(b, req);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, errc::PermissionDenied);
    // Read by the owner, to show that the refused request wrote nothing.
    EXPECT_EQ(read(a, {"userData"})["userData"], "mine");
    // Naming oneself is the same as naming no one.
    req.playerId = bId;
    // The request still holds the data refused above, so the same update now succeeds on b's own
    // record.
    EXPECT_TRUE(s.updateUserData(b, req).ok());
    EXPECT_EQ(read(b, {"userData"})["userData"], "overwritten");
}

TEST_F(UserData, PermissionChangesWithTheLastWrite) {
    write(a, {{"userData", "1"}}, Permission::Public);
    // The second write replaces the permission along with the value, so b loses access to a key
    // that was public before.
    write(a, {{"userData", "2"}}, Permission::Private);
    auto r = s.getUserData(b, GetUserDataRequest{{"userData"}, aId});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, errc::PermissionDenied);
}

TEST_F(UserData, RemovedKeysReadAsAbsent) {
    write(a, {{"userData", "1"}, {"lobbyData", "2"}, {"towerList", "3"}}, Permission::Public);
    UpdateUserDataRequest req;
    // Removing a key that does not exist is no error, and the other two removals still take
    // effect.
    req.keysToRemove = {"userData", "lobbyData", "researchData"};  // one never written
    req.permission = Permission::Public;
    ASSERT_TRUE(s.updateUserData(a, req).ok());
    auto got = read(a, {"userData", "lobbyData", "towerList"});
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(got.count("towerList"), 1u);
}

struct BadUpdate {
    const char* what;
    // The braces in the cases fill data, keysToRemove and permission in that order.
    UpdateUserDataRequest req;
    int error;
};

TEST_F(UserData, BadUpdatesFailAndChangeNothing) {
    write(a, {{"userData", "before"}}, Permission::Public);
    std::map<std::string, std::string> tooMany;
    // 33 keys are one more than a single request may write; KeysPerPlayerAreBounded sends 32 at
    // once and succeeds.
    for (int i = 0; i < 33; ++i) tooMany.emplace(testing::numbered("k", i), "v");
    // Every case but the last pairs a valid change of userData with the fault, so an update
    // applied in part would show as "after".
    const BadUpdate cases[] = {
        {"oversized value",
         {{{"userData", "after"}, {"robotList", std::string(limits::kMaxValueBytes + 1, 'x')}},
          {},
          Permission::Public,
          {}},
         errc::ValueTooLarge},
        {"bad key", {{{"userData", "after"}, {"bad key", "x"}}, {}, {}, {}}, errc::InvalidParams},
        {"empty key", {{{"userData", "after"}, {"", "x"}}, {}, {}, {}}, errc::InvalidParams},
        {"write and remove one key",
         {{{"userData", "after"}}, {"userData"}, {}, {}},
         errc::InvalidParams},
        {"too many keys", {tooMany, {}, {}, {}}, errc::InvalidParams},
    };
    for (const BadUpdate& c : cases) {
        auto r = s.updateUserData(a, c.req);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error().code, c.error) << c.what;
        // Reads every key, so a stray robotList or k0 would raise the count above 1.
        auto got = read(a, {});
        EXPECT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(got["userData"], "before") << c.what;
    }
}

TEST_F(UserData, ValueAtTheSizeLimitIsStored) {
    // Exactly the limit is accepted; one byte more is the "oversized value" case of
    // BadUpdatesFailAndChangeNothing.
    std::string big(limits::kMaxValueBytes, 'x');
    write(a, {{"robotList", big}}, Permission::Public);
    EXPECT_EQ(read(a, {"robotList"})["robotList"].size(), big.size());
}

TEST_F(UserData, KeysPerPlayerAreBounded) {
    for (int round = 0; round < 2; ++round) {
        std::map<std::string, std::string> data;
        // Round 0 writes k0 to k31 and round 1 writes k32 to k63. Two requests are needed to reach
        // 64 keys, as one takes at most 32.
        for (int i = 0; i < 32; ++i) data.emplace(testing::numbered("k", round * 32 + i), "v");
        write(a, data, std::nullopt);
    }
    UpdateUserDataRequest req;
    req.data = {{"one-more", "v"}};
    auto r = s.updateUserData(a, req);
    ASSERT_FALSE(r.ok());
    // Passing the total per player gives ValueTooLarge, whereas too many keys in one request gives
    // InvalidParams.
    EXPECT_EQ(r.error().code, errc::ValueTooLarge);
    EXPECT_EQ(read(a, {"one-more"}).size(), 0u);
    // Replacing an existing key still works at the limit.
    write(a, {{"k0", "w"}}, std::nullopt);
}

// The cases run in order on one store: new-a, added by the second, counts as held in the fourth.
// Reordering them changes the expected results.
TEST_F(UserData, AnUpdateAtTheLimitCountsOnlyTheKeysItAdds) {
    // 63 keys held; each update writes some of them again and adds some.
    struct Case {
        std::vector<std::string> keys;
        bool fits;
    } cases[] = {
        {{"k0", "k1", "k2"}, true},     // all held: still 63
        {{"k0", "k1", "new-a"}, true},  // one added: 64
        {{"k3", "new-b"}, false},       // 64 held, one more: 65
        {{"new-a", "k4", "k5"}, true},  // all held: 64
    };
    std::map<std::string, std::string> held;
    for (int i = 0; i < 63; ++i) held.emplace(testing::numbered("k", i), "v");
    // 63 keys exceed what one request takes, so they go in as 32 and 31. The map sorts them as
    // text (k10 before k2), which does not matter here as all of them are written.
    std::map<std::string, std::string> first(held.begin(), std::next(held.begin(), 32));
    std::map<std::string, std::string> rest(std::next(held.begin(), 32), held.end());
    write(a, first, std::nullopt);
    write(a, rest, std::nullopt);
    for (const Case& c : cases) {
        UpdateUserDataRequest req;
        for (const std::string& k : c.keys) req.data[k] = "w";
        auto r = s.updateUserData(a, req);
        EXPECT_EQ(r.ok(), c.fits) << c.keys.back();
        if (!r.ok()) {
            EXPECT_EQ(r.error().code, errc::ValueTooLarge);
        }
        // A refused update leaves its new key absent and the held ones readable: for k3 and new-b
        // that is 2 - 1 = 1. A case that should not fit must therefore add exactly one new key.
        EXPECT_EQ(read(a, c.keys).size(), c.fits ? c.keys.size() : c.keys.size() - 1)
            << c.keys.back();
    }
    auto all = s.getUserData(a, GetUserDataRequest{});
    ASSERT_TRUE(all.ok());
    // The 63 keys and new-a; new-b left nothing behind.
    EXPECT_EQ(all->data.size(), 64u);
}

// Covers quotes, backslashes, braces, commas and the word NULL, which could be misread if keys or
// values were joined into one list text. The value of 70000 backslashes would double in length if
// each were escaped.
TEST_F(UserData, TextsThatLookLikeListSyntaxComeBackAsWritten) {
    // Written together and read together, each key and value stays one text.
    const std::map<std::string, std::string> data = {
        {"quote", "\""},          {"backslash", "\\"},    {"escaped", "\\\"\\"},
        {"braces", "{a,b},{c}"},  {"null", "NULL"},       {"blank", ""},
        {"spaces", "  padded  "}, {"newline", "a\nb\tc"}, {"long", std::string(70000, '\\')},
    };
    write(a, data, Permission::Public);
    std::vector<std::string> keys;
    for (const auto& [k, v] : data) keys.push_back(k);
    // Asked keys that look like list syntax find nothing and break nothing.
    keys.insert(keys.end(), {"a\"b", "x,y", "{}", "NULL", "\\"});
    // Comparing whole maps also shows that the blank value is a present key, and that asking for
    // the key "NULL" does not find the value "NULL".
    EXPECT_EQ(read(a, keys), data);
    EXPECT_EQ(read(b, keys, aId), data);
}

TEST_F(UserData, AFailureBeforeCommitRollsTheWholeRequestBack) {
    write(a, {{"userData", "before"}}, Permission::Public);
    // The hook gets the request's name and throws for this one alone, so other requests can still
    // commit.
    s.setBeforeCommitHook([](std::string_view request) {
        if (request == "updateUserData") throw std::runtime_error("disk full");
    });
    UpdateUserDataRequest req;
    req.data = {{"userData", "after"}, {"robotList", "{}"}};
    req.keysToRemove = {"lobbyData"};
    auto r = s.updateUserData(a, req);
    // The exception does not reach the caller; it comes back as a StoreError result.
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, errc::StoreError);
    s.setBeforeCommitHook(nullptr);
    auto got = read(a, {});
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(got["userData"], "before");
}

TEST_F(UserData, KeysAndValuesWithQuotesAreStoredAsGiven) {
    // Values are bound as parameters, never built into SQL.
    std::string tricky = "'); DROP TABLE user_data; --\" \xEB\xA1\x9C\xEB\xB4\x87";
    write(a, {{"userData", tricky}}, Permission::Public);
    // Read by the owner and then by another player, so the text is compared on both ways of
    // reading.
    EXPECT_EQ(read(a, {"userData"})["userData"], tricky);
    EXPECT_EQ(read(b, {"userData"}, aId)["userData"], tricky);
}

}  // namespace
}  // namespace backend
