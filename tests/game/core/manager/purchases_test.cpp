// Purchase grants as one table, the pass rule, the store's events and prices.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/testing.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/purchases.h"
#include "manager_fixture.h"

namespace {

// The amounts are changes, not totals: the test adds them to what the player had before the
// purchase. The last two flags tell which records must reach the backend, and products that give
// rubies alone need neither.
struct GrantCase {
    const char* pid;
    int rubies;
    std::int64_t gold, bolt, fuel;
    std::int32_t bomb;
    std::int64_t booster, shield;
    std::int32_t ticket4, ticket5;
    // A pointer to the LobbyData field the product extends, or null for none. It lets one loop
    // compare every pass field and catch a product that extends the wrong one.
    std::int64_t LobbyData::*pass;
    bool savesUser, savesLobby;
};

using L = LobbyData;

// The starter row is the only one that touches both records: gold and bolt in userData, a pass in
// lobbyData. The last two rows grant nothing, one for an unknown identifier and one because
// identifiers are matched with their case.
const GrantCase kGrants[] = {
    {"morvidan_ruby99", 100, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, false, false},
    {"morvidan_ruby399", 500, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, false, false},
    {"morvidan_ruby899", 1100, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, false, false},
    {"morvidan_ruby1699", 2400, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, false, false},
    {"morvidan_ruby4199", 6500, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, false, false},
    {"morvidan_ruby8499", 15000, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, false, false},
    {"morvidan_starter999", 1000, 200, 1000, 0, 0, 0, 0, 0, 0, &L::month_speed2, true, true},
    {"morvidan_gold1999", 0, 4000, 20000, 500, 0, 0, 0, 0, 0, nullptr, true, false},
    {"morvidan_special4999", 8000, 0, 0, 1000, 50, 150, 150, 0, 0, nullptr, true, false},
    {"morvidan_ticket9999", 5000, 0, 0, 0, 0, 0, 0, 3, 1, nullptr, true, false},
    {"morvidan_vip9999", 15000, 0, 0, 0, 0, 0, 0, 1, 1, nullptr, true, false},
    {"morvidan_vvip19999", 40000, 0, 0, 0, 0, 0, 0, 3, 3, nullptr, true, false},
    {"morvidan_ruby2", 0, 0, 0, 0, 0, 0, 0, 0, 0, &L::month_ruby2, false, true},
    {"morvidan_gold2", 0, 0, 0, 0, 0, 0, 0, 0, 0, &L::month_gold2, false, true},
    {"morvidan_bolt2", 0, 0, 0, 0, 0, 0, 0, 0, 0, &L::month_bolt2, false, true},
    {"morvidan_fuel2", 0, 0, 0, 0, 0, 0, 0, 0, 0, &L::month_fuel2, false, true},
    {"morvidan_speed3", 0, 0, 0, 0, 0, 0, 0, 0, 0, &L::month_speed3, false, true},
    {"morvidan_speed4", 0, 0, 0, 0, 0, 0, 0, 0, 0, &L::month_speed4, false, true},
    {"morvidan_unknown", 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, false, false},
    {"MORVIDAN_RUBY99", 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, false, false},
};

// Records the broadcasts a purchase sends, in order.
class Listener : public engine::Behaviour {
  public:
    void awake() override {
        handle("UpdateItems", [this] { heard.push_back("UpdateItems"); });
        // The product identifier is kept behind the event name, so one comparison of the list
        // checks the order of the events and what they carried.
        handle("doInAppSucess", [this](const engine::Value& v) {
            heard.push_back("doInAppSucess:" + v.asString());
        });
        handle("InAppTimeout", [this] { heard.push_back("InAppTimeout"); });
    }
    std::vector<std::string> heard;
};

class Grants : public ManagerTest, public ::testing::WithParamInterface<GrantCase> {};

// Each row buys one product on a fresh signed-in account and is checked twice: first the manager's
// own state while the backend's answers are held, then the stored balance and records after they
// are released.
TEST_P(Grants, GrantExactlyWhatTheProductHolds) {
    const GrantCase& c = GetParam();
    GameManager& gm = launchSignedIn();
    auto& listener = world().createWith<Listener>("Shop");
    // Copies, not references: ProductConsumed changes these records in place, so a reference would
    // compare the new values with themselves.
    const UserData before = gm.userData;
    const LobbyData lobbyBefore = gm.lobbyData;
    const int rubiesBefore = gm.RB;
    // Emptied so that a userData or lobbyData entry found later can only come from this purchase.
    gm.AllSaveData.clear();
    // Hold the flush's answers back so the handed records stay visible.
    gm.client().holdAnswers(true);

    gm.ProductConsumed(c.pid);

    EXPECT_EQ(gm.RB, rubiesBefore + c.rubies);
    EXPECT_EQ(gm.userData.gold, before.gold + c.gold);
    EXPECT_EQ(gm.userData.bolt, before.bolt + c.bolt);
    EXPECT_EQ(gm.userData.fuel, before.fuel + c.fuel);
    EXPECT_EQ(gm.userData.bomb, before.bomb + c.bomb);
    EXPECT_EQ(gm.userData.booster, before.booster + c.booster);
    EXPECT_EQ(gm.userData.shield, before.shield + c.shield);
    EXPECT_EQ(gm.userData.ticket4, before.ticket4 + c.ticket4);
    EXPECT_EQ(gm.userData.ticket5, before.ticket5 + c.ticket5);
    // The product's own pass must end one full period from now, since no pass is running on the
    // new account. The others must keep their old value, so for a row without a pass all seven are
    // compared with the copy.
    for (auto pass : {&L::month_ruby2, &L::month_gold2, &L::month_bolt2, &L::month_fuel2,
                      &L::month_speed2, &L::month_speed3, &L::month_speed4}) {
        if (pass == c.pass) {
            EXPECT_EQ(gm.lobbyData.*pass, gm.serverSeconds() + ProductGrant::kPassSeconds);
        } else {
            EXPECT_EQ(gm.lobbyData.*pass, lobbyBefore.*pass);
        }
    }
    // The records go with the rubies in one paid request (which asks the device key first),
    // not through the save loop's pending map; the hub hears of the grant.
    EXPECT_EQ(gm.AllSaveData.count("userData"), 0u);
    EXPECT_EQ(gm.AllSaveData.count("lobbyData"), 0u);
    const auto held = gm.client().heldRequests();
    // The device key question is the first step of a payment that carries records, and it is still
    // held here. A product that gives only rubies, or nothing, has no record to protect and so
    // does not ask.
    const bool asked = std::find(held.begin(), held.end(), "getUserData") != held.end();
    EXPECT_EQ(asked, c.savesUser || c.savesLobby);
    // The broadcast is expected for every row, including the two that grant nothing.
    EXPECT_EQ(listener.heard, std::vector<std::string>{"UpdateItems"});

    gm.client().holdAnswers(false);
    gm.client().releaseHeld();
    // Several frames are needed because the requests follow one another: the key answer must
    // arrive before the paid request goes out.
    world().step(6);
    // The account starts with no rubies, so the stored balance equals the grant itself. The helper
    // answers -1 when the currency is missing, so a 0 here also shows that the entry exists.
    EXPECT_EQ(balance("tester", "RB"), c.rubies);
    if (c.savesUser) {
        // The whole text is compared, so a record written before the grant was applied would fail
        // even if the manager's own fields are right.
        EXPECT_EQ(stored("tester", "userData"), RecordJson::write(gm.userData));
    }
    if (c.savesLobby) {
        EXPECT_EQ(stored("tester", "lobbyData"), RecordJson::write(gm.lobbyData));
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, so other characters are
// replaced. The row index keeps them unique; the first row becomes morvidan_ruby99_0.
INSTANTIATE_TEST_SUITE_P(Products, Grants, ::testing::ValuesIn(kGrants), [](const auto& info) {
    std::string n = info.param.pid;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n + "_" + std::to_string(info.index);
});

struct PassCase {
    const char* name;
    std::int64_t end;  // relative to now; 0 means none
    // Separates no pass at all from one that ends this very second. Both cases have end 0, but
    // with this flag set the rule receives a stored 0, and without it the current time.
    bool none;
    std::int64_t expected;  // relative to now
};

class PassRule : public ::testing::TestWithParam<PassCase> {};

// A pass that ends after now grows from its end, any other starts again from now. With one second
// left the result is 1 + 2,592,000 = 2,592,001 seconds from now; one ending exactly now counts as
// not running and gets 2,592,000.
TEST_P(PassRule, ExtendsARunningPassAndRestartsOneThatIsNotRunning) {
    const std::int64_t now = 63'850'000'000;
    const PassCase& c = GetParam();
    const std::int64_t end = c.none ? 0 : now + c.end;
    EXPECT_EQ(ProductGrant::extendPass(end, now), now + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PassRule,
    ::testing::Values(PassCase{"none", 0, true, 2'592'000},
                      PassCase{"running", 2'592'000, false, 5'184'000},
                      PassCase{"lastSecond", 1, false, 2'592'001},
                      PassCase{"endsNow", 0, false, 2'592'000},
                      // Ended ten days ago and not cleared by the hub yet: a full 30 days.
                      PassCase{"expired", -864'000, false, 2'592'000}),
    [](const auto& info) { return std::string(info.param.name); });

// The manual clock is not moved between the purchases, so the second finds the pass running with
// its full 2,592,000 seconds left and doubles that to 5,184,000.
TEST_F(ManagerTest, BuyingTheFuelPassTwiceAddsSixtyDays) {
    GameManager& gm = launchSignedIn();
    const std::int64_t t = gm.serverSeconds();
    gm.ProductConsumed("morvidan_fuel2");
    EXPECT_EQ(gm.lobbyData.month_fuel2, t + 2'592'000);
    gm.ProductConsumed("morvidan_fuel2");
    EXPECT_EQ(gm.lobbyData.month_fuel2, t + 5'184'000);
}

TEST_F(ManagerTest, CompletedPurchaseGrantsThenTellsTheShop) {
    GameManager& gm = launchSignedIn();
    auto& listener = world().createWith<Listener>("Shop");
    // The purchase enters as a store event here, not through ProductConsumed. The grant's
    // UpdateItems must be heard before the success message, so that the shop finds the new balance
    // when it reacts.
    doubles_.store.complete("morvidan_ruby99");
    world().step();
    EXPECT_EQ(gm.RB, 100);
    EXPECT_EQ(listener.heard,
              (std::vector<std::string>{"UpdateItems", "doInAppSucess:morvidan_ruby99"}));
}

TEST_F(ManagerTest, FailedPurchaseGrantsNothingAndTimesTheShopOut) {
    GameManager& gm = launchSignedIn();
    auto& listener = world().createWith<Listener>("Shop");
    // The capture has to exist before the failure is raised, or the logged error would be missed.
    engine::LogCapture log;
    doubles_.store.fail("morvidan_ruby99");
    world().step();
    EXPECT_EQ(gm.RB, 0);
    EXPECT_TRUE(log.contains("BILLING error"));
    EXPECT_EQ(listener.heard, std::vector<std::string>{"InAppTimeout"});
}

TEST_F(ManagerTest, PriceListComesFromTheStoreOnceItStarted) {
    GameManager& gm = launch();
    // The manager hands the store its catalogue; every product the grant routine knows is
    // on sale.
    ASSERT_FALSE(doubles_.store.catalogue.empty());
    // The check runs one way only: each product with a grant must be on sale, while the catalogue
    // may hold others.
    for (const auto& p : ProductGrant::all()) {
        EXPECT_TRUE(std::any_of(doubles_.store.catalogue.begin(), doubles_.store.catalogue.end(),
                                [&](const auto& s) { return s.id == p.id; }))
            << p.id;
    }
    // Its start-up event fills the prices as the store shows them.
    EXPECT_EQ(gm.priceList.size(), doubles_.store.catalogue.size());
    // The replaced catalogue and the repeated start-up event show that prices are read from the
    // store again. The text is kept as the store formats it, not built from the number 1200.
    doubles_.store.catalogue = {{"morvidan_ruby99", "Rubies", "₩1,200", "KRW", 1200}};
    doubles_.store.onInitialized();
    ASSERT_NE(gm.priceList.find("morvidan_ruby99"), gm.priceList.end());
    EXPECT_EQ(gm.priceList.find("morvidan_ruby99")->second, "₩1,200");
}

}  // namespace
