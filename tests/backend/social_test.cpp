/*
 * Exercises the social side of the backend service: friend lists, links placed on another player's
 * list, player tags, title data, news and coupons. GoogleTest builds a new fixture for each test,
 * so a test starts with its own service and makes the players it needs. Making a player signs it
 * in and gives it a display name; its ticket then identifies the caller in later requests. Friend
 * links run one way, so tests add each direction separately and read the lists back to see whose
 * changed. Refusals are checked by error code, often followed by a read showing that the stored
 * state did not move.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/backend/support.h"

namespace backend {
namespace {

using testing::signIn;

class Social : public ::testing::Test {
  protected:
    Social() : s(testing::memoryOptions()) {}

    // A signed-in player with a display name.
    struct Player {
        // The ticket goes with requests as the caller, the id is what friend lists report, and the
        // name is what befriend looks up.
        std::string ticket, id, name;
    };
    // The custom id is built from the name, so players within one test need different names. The
    // check is an EXPECT because GoogleTest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    Player make(const std::string& name) {
        Player p;
        p.name = name;
        p.ticket = signIn(s, "custom-" + name, &p.id);
        EXPECT_TRUE(s.updateDisplayName(p.ticket, name).ok());
        return p;
    }
    // Keeps the order of the service's reply, so callers can check an entry's place as well as its
    // presence.
    std::vector<std::string> friendIds(const Player& p) {
        std::vector<std::string> out;
        auto r = s.getFriends(p.ticket, ProfileOptions{});
        EXPECT_TRUE(r.ok());
        for (const auto& f : r->friends) out.push_back(f.friendPlayerId);
        return out;
    }
    // Adds by display name, leaving the identifier empty, and touches p's list alone. The outcome
    // is returned unchecked because some tests expect a refusal.
    Outcome<Unit> befriend(const Player& p, const Player& f) {
        return s.addFriend(p.ticket, AddFriendRequest{f.name, {}});
    }

    Service s;
};

TEST_F(Social, FriendsAreListedInTheOrderAddedWithNamesAndAvatars) {
    Player me = make("Mecha"), a = make("Alpha"), b = make("Bravo");
    ASSERT_TRUE(s.updateAvatarUrl(b.ticket, "7").ok());
    // Bravo is added first although Alpha was made first and sorts first, so the expected order
    // can come from neither creation nor the alphabet.
    ASSERT_TRUE(befriend(me, b).ok());
    ASSERT_TRUE(s.addFriend(me.ticket, AddFriendRequest{{}, a.id}).ok());  // by identifier

    auto r = s.getFriends(me.ticket, ProfileOptions{true, true, false});
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->friends.size(), 2u);
    EXPECT_EQ(r->friends[0].friendPlayerId, b.id);
    EXPECT_EQ(r->friends[0].titleDisplayName.value_or(""), "Bravo");
    EXPECT_EQ(r->friends[0].profile.avatarUrl.value_or(""), "7");
    EXPECT_EQ(r->friends[1].friendPlayerId, a.id);
    // An avatar that was never set comes back as absent, not as an empty text.
    EXPECT_FALSE(r->friends[1].profile.avatarUrl.has_value());
    // Adding is one-sided: the friend's own list is untouched.
    EXPECT_TRUE(friendIds(b).empty());
}

TEST_F(Social, FriendAddsAreRefusedWithTheirErrorNumbers) {
    Player me = make("Mecha"), a = make("Alpha");
    ASSERT_TRUE(befriend(me, a).ok());
    struct Case {
        const char* what;
        AddFriendRequest req;
        int error;
    };
    // Exactly one of name and identifier must be given: "both given" is refused although the two
    // agree on Alpha, and as invalid rather than as an existing friend. "alpha" reports an
    // existing friend instead of an unknown account, which shows that the name lookup ignores
    // case.
    const Case cases[] = {
        {"no such name", {"Nobody", {}}, errc::AccountNotFound},
        {"no such identifier", {{}, "FFFFFFFFFFFFFFFF"}, errc::AccountNotFound},
        {"already a friend", {"Alpha", {}}, errc::UsersAlreadyFriends},
        {"already, other case", {"alpha", {}}, errc::UsersAlreadyFriends},
        {"oneself", {"Mecha", {}}, errc::InvalidParams},
        {"neither given", {{}, {}}, errc::InvalidParams},
        {"both given", {"Alpha", a.id}, errc::InvalidParams},
    };
    for (const Case& c : cases) {
        auto r = s.addFriend(me.ticket, c.req);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error().code, c.error) << c.what;
    }
    EXPECT_EQ(friendIds(me).size(), 1u);
}

TEST_F(Social, TwoLetterNamesAreFoundWithTheirDot) {
    Player me = make("Mecha"), jo = make("Jo.");
    ASSERT_TRUE(s.addFriend(me.ticket, AddFriendRequest{"Jo.", {}}).ok());
    // Comparing the whole vector checks the count and the player found at once.
    EXPECT_EQ(friendIds(me), std::vector<std::string>{jo.id});
}

TEST_F(Social, RemoveFriendDropsOnlyTheOwnLink) {
    Player me = make("Mecha"), a = make("Alpha");
    ASSERT_TRUE(befriend(me, a).ok());
    ASSERT_TRUE(befriend(a, me).ok());
    ASSERT_TRUE(s.removeFriend(me.ticket, a.id).ok());
    EXPECT_TRUE(friendIds(me).empty());
    EXPECT_EQ(friendIds(a), std::vector<std::string>{me.id});
    // Removing a link that is already gone is an error, unlike repeating addCallerToFriendsOf,
    // which succeeds.
    auto again = s.removeFriend(me.ticket, a.id);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().code, errc::NotFriends);
}

TEST_F(Social, MutualLinkIsAddedOnlyWhileTheFriendsListHoldsFewerThanFive) {
    Player me = make("Mecha"), host = make("Hosty");
    // The host already lists four others.
    for (int i = 0; i < 4; ++i) {
        Player other = make(testing::numbered("Other", i));
        ASSERT_TRUE(befriend(host, other).ok());
    }
    // This must come before addCallerToFriendsOf, which refuses a caller who does not list the
    // owner. It leaves the host at four entries, as the next read confirms.
    ASSERT_TRUE(befriend(me, host).ok());
    auto list = s.getFriendsOf(me.ticket, host.id, ProfileOptions{});
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list->friends.size(), 4u);
    ASSERT_TRUE(s.addCallerToFriendsOf(me.ticket, host.id).ok());
    EXPECT_EQ(friendIds(host).back(), me.id);
    // Asking again changes nothing.
    ASSERT_TRUE(s.addCallerToFriendsOf(me.ticket, host.id).ok());
    // The list was already at its limit of five when the call was repeated, so a caller already on
    // it is accepted and not turned away as full.
    EXPECT_EQ(friendIds(host).size(), 5u);

    // A sixth player is turned away: the host's list is full.
    Player late = make("Latecomer");
    // The host's full list does not hinder this add, because it writes to the latecomer's own
    // list.
    ASSERT_TRUE(befriend(late, host).ok());
    auto full = s.addCallerToFriendsOf(late.ticket, host.id);
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.error().code, errc::FriendListFull);
    EXPECT_EQ(friendIds(host).size(), 5u);
}

TEST_F(Social, MutualLinkNeedsTheCallerToListTheOwnerAndToHaveRoom) {
    Player me = make("Mecha"), host = make("Hosty");
    // Without listing the host first, the caller cannot push itself onto the host's list.
    auto r = s.addCallerToFriendsOf(me.ticket, host.id);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, errc::NotFriends);
    EXPECT_TRUE(friendIds(host).empty());

    // A caller whose own list is full cannot list the host, so it gets no mutual link either.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(befriend(me, make(testing::numbered("Pal", i))).ok());
    auto own = befriend(me, host);
    ASSERT_FALSE(own.ok());
    EXPECT_EQ(own.error().code, errc::FriendListFull);
    r = s.addCallerToFriendsOf(me.ticket, host.id);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(friendIds(host).empty());

    // The caller does not list this identifier either, yet the answer is AccountNotFound and not
    // NotFriends: an unknown owner is told apart from an unlisted one.
    auto missing = s.addCallerToFriendsOf(me.ticket, "FFFFFFFFFFFFFFFF");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, errc::AccountNotFound);
}

TEST_F(Social, TheFiveFriendCapHoldsWhenTheOwnersOwnAddFollowsAJoin) {
    Player host = make("Hosty"), joiner = make("Joiner"), late = make("Latecomer");
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(befriend(host, make(testing::numbered("Pal", i))).ok());
    // The host's screen still sees four and sends its own add, but a join lands first.
    ASSERT_TRUE(befriend(joiner, host).ok());
    ASSERT_TRUE(s.addCallerToFriendsOf(joiner.ticket, host.id).ok());
    // Four own adds and one join make five, so this would be the sixth entry. Entries placed by
    // others count towards the cap just like the owner's own.
    auto r = befriend(host, late);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, errc::FriendListFull);
    EXPECT_EQ(friendIds(host).size(), 5u);
}

TEST_F(Social, RemovingTheMutualLinkTakesOnlyTheCallersEntry) {
    Player me = make("Mecha"), host = make("Hosty"), other = make("Other");
    ASSERT_TRUE(befriend(host, other).ok());
    ASSERT_TRUE(befriend(me, host).ok());
    ASSERT_TRUE(s.addCallerToFriendsOf(me.ticket, host.id).ok());
    ASSERT_TRUE(s.removeCallerFromFriendsOf(me.ticket, host.id).ok());
    EXPECT_EQ(friendIds(host), std::vector<std::string>{other.id});
    // The caller cannot take anyone else off the list.
    auto r = s.removeCallerFromFriendsOf(me.ticket, host.id);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, errc::NotFriends);
    EXPECT_EQ(friendIds(host), std::vector<std::string>{other.id});
}

TEST_F(Social, TagsBelongToTheCallerAndComeBackWithTheTitlePrefix) {
    Player me = make("Mecha"), other = make("Other");
    const std::string prefix = s.tagPrefix();
    EXPECT_EQ(prefix, "title." + s.titleId() + ".");
    ASSERT_TRUE(s.addPlayerTag(me.ticket, "100◇first").ok());
    ASSERT_TRUE(s.addPlayerTag(me.ticket, "200◇second").ok());
    // Adding a carried tag again succeeds without storing a second copy, so the list below still
    // has two entries.
    ASSERT_TRUE(s.addPlayerTag(me.ticket, "100◇first").ok());  // already carried
    auto tags = s.getPlayerTags(me.ticket);
    ASSERT_TRUE(tags.ok());
    // The parentheses around the vector keep the commas in its braces from splitting the macro's
    // arguments.
    EXPECT_EQ(tags->tags, (std::vector<std::string>{prefix + "100◇first", prefix + "200◇second"}));
    EXPECT_TRUE(s.getPlayerTags(other.ticket)->tags.empty());

    // Removal takes the name with or without the prefix; another player's tag is not theirs.
    auto notTheirs = s.removePlayerTag(other.ticket, "100◇first");
    ASSERT_FALSE(notTheirs.ok());
    EXPECT_EQ(notTheirs.error().code, errc::TagNotFound);
    ASSERT_TRUE(s.removePlayerTag(me.ticket, prefix + "100◇first").ok());
    ASSERT_TRUE(s.removePlayerTag(me.ticket, "200◇second").ok());
    EXPECT_TRUE(s.getPlayerTags(me.ticket)->tags.empty());
}

TEST_F(Social, TagLimits) {
    Player me = make("Mecha");
    struct Case {
        std::string tag;
        int error;
    };
    // The last case is one byte over the limit, the shortest tag that is too long.
    const Case cases[] = {
        {"", errc::InvalidParams},
        {"line\nbreak", errc::InvalidParams},
        {std::string(limits::kMaxTagBytes + 1, 'x'), errc::ValueTooLarge},
    };
    for (const Case& c : cases) {
        auto r = s.addPlayerTag(me.ticket, c.tag);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().code, c.error);
    }
    // The refused tags above take up no room, so the full allowance still fits.
    for (std::size_t i = 0; i < limits::kMaxTagsPerPlayer; ++i) {
        // The number makes each tag different; a repeated tag would be accepted without adding to
        // the count, and the limit would not be reached.
        ASSERT_TRUE(s.addPlayerTag(me.ticket, std::to_string(i) + "◇x").ok());
    }
    auto r = s.addPlayerTag(me.ticket, "one-more◇x");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, errc::ValueTooLarge);
    EXPECT_EQ(s.getPlayerTags(me.ticket)->tags.size(), limits::kMaxTagsPerPlayer);
}

TEST_F(Social, SeededTitleDataHoldsTheVersionAndTheCoupons) {
    Player me = make("Mecha");
    auto r = s.getTitleData(me.ticket, {"version", "coupons", "absent"});
    ASSERT_TRUE(r.ok());
    // Three keys were asked for and two come back: an unknown key is left out of the reply and
    // does not fail the request.
    EXPECT_EQ(r->data.size(), 2u);
    auto version = nlohmann::json::parse(r->data.at("version"));
    ASSERT_TRUE(version.at("android").is_number());
    // A fresh install publishes the game's own version: no forced update.
    EXPECT_EQ(version.at("android").get<float>(), 1.14f);
    auto coupons = nlohmann::json::parse(r->data.at("coupons"));
    ASSERT_TRUE(coupons.is_object());
    for (auto& [code, rubies] : coupons.items()) {
        EXPECT_GE(code.size(), 3u);
        EXPECT_TRUE(rubies.is_number_integer()) << code;
    }
}

TEST_F(Social, NewsComeNewestFirstWithReadableBodies) {
    Player me = make("Mecha");
    auto r = s.getTitleNews(me.ticket, 10);
    ASSERT_TRUE(r.ok());
    // With fewer than two items the order check below would compare nothing and pass.
    ASSERT_GE(r->news.size(), 2u);
    for (std::size_t i = 1; i < r->news.size(); ++i) {
        // Equal timestamps are allowed, so items of the same time may stand in either order.
        EXPECT_GE(r->news[i - 1].timestamp, r->news[i].timestamp);
    }
    for (const TitleNewsItem& item : r->news) {
        // The body is itself a JSON text; parse throws on malformed input, which fails the test.
        auto body = nlohmann::json::parse(item.body);
        EXPECT_TRUE(body.contains("hide")) << item.title;
        for (const char* country : {"ko", "en", "ja", "zh_cn", "zh_tw"}) {
            EXPECT_TRUE(body.at("title").contains(country)) << item.title << " " << country;
            EXPECT_TRUE(body.at("text").contains(country)) << item.title << " " << country;
        }
    }
    EXPECT_EQ(s.getTitleNews(me.ticket, 1)->news.size(), 1u);
    // A count of zero is refused, not answered with an empty list.
    EXPECT_FALSE(s.getTitleNews(me.ticket, 0).ok());
}

TEST_F(Social, ACouponIsRedeemedOncePerPlayer) {
    Player me = make("Mecha"), other = make("Other");
    auto r = s.redeemCoupon(me.ticket, "RUBYGIFT99");
    ASSERT_TRUE(r.ok()) << r.error().message;
    ASSERT_EQ(r->grantedItems.size(), 1u);
    EXPECT_EQ(r->grantedItems[0].itemId, "morvidan_ruby99");

    auto again = s.redeemCoupon(me.ticket, "RUBYGIFT99");
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().code, errc::CouponAlreadyRedeemed);
    EXPECT_TRUE(s.redeemCoupon(other.ticket, "RUBYGIFT99").ok());

    // Coupon codes are matched with their case, unlike friends' display names: "rubygift99" is
    // unknown even though this player has already redeemed the upper-case code.
    for (const char* bad : {"NOSUCHCODE", "rubygift99", ""}) {
        auto no = s.redeemCoupon(me.ticket, bad);
        ASSERT_FALSE(no.ok()) << bad;
        EXPECT_EQ(no.error().code, errc::CouponNotFound) << bad;
    }
}

TEST_F(Social, ACouponIsRedeemedTogetherWithTheGrantItsItemPicks) {
    Player me = make("Mecha");
    auto rubies = [&] { return s.getInventory(me.ticket)->virtualCurrency.at("RB"); };
    // Answers an empty text for a key that is not stored, so a write that was held back can be
    // compared with "".
    auto stored = [&](const std::string& key) {
        GetUserDataRequest read;
        read.keys = {key};
        auto r = s.getUserData(me.ticket, read);
        return r.ok() && r->data.count(key) ? r->data.at(key).value : std::string();
    };
    // Builds a grant that changes the RB balance by rb and writes record under userData. With rb
    // at 0 no currency entry is added, so the reply lists no balances.
    auto grant = [](int rb, const std::string& record) {
        PaidUpdateRequest g;
        if (rb != 0) g.currencies.push_back({"RB", rb});
        g.data.data = {{"userData", record}};
        return g;
    };
    // A grant that cannot apply (a payment beyond the balance, or another device's key) leaves
    // the coupon unused and nothing granted.
    CouponRedeemRequest refused;
    refused.code = "RUBYGIFT99";
    // The new player holds 0 RB, so taking 5 cannot be paid.
    refused.grants = {{"morvidan_ruby99", grant(-5, "{\"bolt\":1}")}};
    auto r = s.redeemCouponWithGrant(me.ticket, refused);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, errc::InsufficientFunds);
    refused.grants = {{"morvidan_ruby99", grant(100, "{\"bolt\":1}")}};
    // No phonekey has been stored for this player, so the expected value does not match and the
    // whole grant is refused. The inner quotes belong to the value, which is JSON text.
    refused.expectData = {{"phonekey", "\"AB\""}};
    r = s.redeemCouponWithGrant(me.ticket, refused);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, errc::DataChanged);
    EXPECT_EQ(rubies(), 0);
    EXPECT_EQ(stored("userData"), "");

    // The item's own grant applies with the redemption; "" is for any other item.
    CouponRedeemRequest req;
    req.code = "RUBYGIFT99";
    // RUBYGIFT99 yields morvidan_ruby99, so its own entry is used: 0 + 100 = 100 RB and bolt 2.
    // That the code still redeems shows that both refusals left it unused.
    req.grants = {{"morvidan_ruby99", grant(100, "{\"bolt\":2}")}, {"", grant(0, "{\"bolt\":3}")}};
    r = s.redeemCouponWithGrant(me.ticket, req);
    ASSERT_TRUE(r.ok()) << r.error().message;
    ASSERT_EQ(r->currencies.size(), 1u);
    EXPECT_EQ(r->currencies[0].balance, 100);
    EXPECT_EQ(rubies(), 100);
    EXPECT_EQ(stored("userData"), "{\"bolt\":2}");
    // This coupon's item has no entry of its own, so the "" grant applies: bolt becomes 3 and the
    // balance stays at 100.
    req.code = "GOLDRUSH";
    r = s.redeemCouponWithGrant(me.ticket, req);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_TRUE(r->currencies.empty());
    EXPECT_EQ(stored("userData"), "{\"bolt\":3}");
    EXPECT_EQ(rubies(), 100);
}

}  // namespace
}  // namespace backend
