/*
 * Exercises virtual currency on a service driven by a manual clock: starting balances, adds and
 * subtractions, refusals, recharge over time, and payments written together with user data. Each
 * test signs in a new player on its own service, and time passes only when the test advances the
 * clock, so recharge can be checked to the second. Expected recharge periods and caps come from
 * the settings the service reports, so most cases are worked out relative to them. Refusal tests
 * compare the state before and after, since a request that fails must change nothing.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/backend/support.h"

namespace backend {
namespace {

using std::chrono::seconds;
using testing::signIn;

class Currency : public ::testing::Test {
  protected:
    Currency() : clock(testing::testStart()), s(testing::memoryOptions(&clock)) {
        t = signIn(s, "player", &id);
        auto all = s.currencySettings();
        // If the settings cannot be read the map stays empty, and the later settings.at() calls
        // throw and fail the test that needs them.
        if (all.ok()) {
            for (const CurrencySettings& c : all.value()) settings[c.code] = c;
        }
    }

    // A failed read is recorded without stopping, because a fatal assertion cannot be used in a
    // function that returns a value; the caller then gets an empty result.
    InventoryResult inventory() {
        auto r = s.getInventory(t);
        EXPECT_TRUE(r.ok()) << r.error().message;
        return r.ok() ? r.value() : InventoryResult{};
    }
    // at() throws for a missing currency, where operator[] would pass it off as a balance of 0.
    int balance(const std::string& code) { return inventory().virtualCurrency.at(code); }

    // The empty last field names no player, so the change applies to the owner of the ticket.
    Outcome<CurrencyResult> add(const std::string& code, int n) {
        return s.addVirtualCurrency(t, CurrencyChange{code, n, {}});
    }
    Outcome<CurrencyResult> sub(const std::string& code, int n) {
        return s.subtractVirtualCurrency(t, CurrencyChange{code, n, {}});
    }

    // Declared before the service, which is given its address: the clock is built first and
    // destroyed last.
    ManualClock clock;
    Service s;
    std::string t, id;
    std::map<std::string, CurrencySettings> settings;
};

TEST_F(Currency, ANewAccountHoldsTheTitlesCurrenciesAtTheirStartingBalances) {
    InventoryResult inv = inventory();
    for (const char* code : {"RB", "FD", "FU", "CI", "PV", "BO"}) {
        // Checked before the lookup below, as operator[] would insert a missing code with a zero
        // balance.
        ASSERT_EQ(inv.virtualCurrency.count(code), 1u) << code;
        EXPECT_EQ(inv.virtualCurrency[code], settings.at(code).initial) << code;
    }
    // Every currency but rubies recharges.
    EXPECT_EQ(inv.rechargeTimes.count("RB"), 0u);
    for (const char* code : {"FD", "FU", "CI", "PV", "BO"}) {
        EXPECT_EQ(inv.rechargeTimes.count(code), 1u) << code;
    }
}

TEST_F(Currency, AddAndSubtractReportTheNewBalance) {
    auto r = add("RB", 500);
    ASSERT_TRUE(r.ok());
    // Equal to the amount added, so this also relies on rubies starting at 0.
    EXPECT_EQ(r->balance, 500);
    EXPECT_EQ(r->balanceChange, 500);
    r = sub("RB", 30);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->balance, 470);
    // The change is signed: a subtraction of 30 is reported as -30.
    EXPECT_EQ(r->balanceChange, -30);
    EXPECT_EQ(balance("RB"), 470);
}

struct RefusedChange {
    const char* what;
    CurrencyChange change;
    bool subtract;
    int error;
};

TEST_F(Currency, RefusedChangesLeaveEveryBalanceAsItWas) {
    // The 100 rubies give two cases their meaning: subtracting 101 misses by one, and adding
    // INT32_MAX passes the 32-bit limit, which it would not do from a balance of 0.
    ASSERT_TRUE(add("RB", 100).ok());
    const RefusedChange cases[] = {
        {"below zero", {"RB", 101, {}}, true, errc::InsufficientFunds},
        {"unknown currency add", {"XX", 5, {}}, false, errc::UnknownCurrency},
        {"unknown currency subtract", {"rb", 5, {}}, true, errc::UnknownCurrency},
        {"zero amount", {"RB", 0, {}}, false, errc::InvalidParams},
        {"negative amount", {"RB", -5, {}}, false, errc::InvalidParams},
        {"negative subtraction", {"RB", -5, {}}, true, errc::InvalidParams},
        {"overflow", {"RB", INT32_MAX, {}}, false, errc::InvalidParams},
        {"someone else", {"RB", 5, "0123456789ABCDEF"}, false, errc::PermissionDenied},
        {"someone else subtract", {"RB", 5, "0123456789ABCDEF"}, true, errc::PermissionDenied},
    };
    InventoryResult before = inventory();
    for (const RefusedChange& c : cases) {
        auto r =
            c.subtract ? s.subtractVirtualCurrency(t, c.change) : s.addVirtualCurrency(t, c.change);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error().code, c.error) << c.what;
        // Comparing the whole map catches a change to any currency; the clock stands still, so no
        // recharge can alter it.
        EXPECT_EQ(inventory().virtualCurrency, before.virtualCurrency) << c.what;
    }
}

TEST_F(Currency, ACurrencyChangeForAnotherPlayerDoesNotTouchThatPlayer) {
    std::string otherId;
    std::string other = signIn(s, "other", &otherId);
    // The other player can afford the 10 asked for below, so the refusal comes from whose wallet
    // it is and not from a lack of funds.
    ASSERT_TRUE(s.addVirtualCurrency(other, CurrencyChange{"RB", 10, {}}).ok());
    auto r = s.subtractVirtualCurrency(t, CurrencyChange{"RB", 10, otherId});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, errc::PermissionDenied);
    EXPECT_EQ(s.getInventory(other)->virtualCurrency.at("RB"), 10);
}

TEST_F(Currency, SpentTicketRechargesOnePerPeriodUpToTheCap) {
    const CurrencySettings& pv = settings.at("PV");
    ASSERT_GT(pv.rechargeSeconds, 0);
    ASSERT_GE(pv.rechargeMax, 2);
    // Spend everything: the period starts at the spend.
    ASSERT_TRUE(sub("PV", pv.initial).ok());
    InventoryResult inv = inventory();
    EXPECT_EQ(inv.virtualCurrency["PV"], 0);
    EXPECT_EQ(inv.rechargeTimes["PV"].secondsToRecharge, pv.rechargeSeconds);
    EXPECT_EQ(inv.rechargeTimes["PV"].rechargeMax, pv.rechargeMax);

    struct Step {
        int advance;  // seconds from the previous step
        int balance;
        int secondsToRecharge;
    };
    // With a period of 100 seconds the reads fall 1, 99, 100, 205 and 10205 seconds after the
    // spend. The balances are 0, 0, 1, 2 and the cap, with 99, 1, 100, 95 and 0 seconds left.
    const Step steps[] = {
        {1, 0, pv.rechargeSeconds - 1},
        {pv.rechargeSeconds - 2, 0, 1},
        {1, 1, pv.rechargeSeconds},  // the first unit arrives on the second
        {pv.rechargeSeconds + 5, 2, pv.rechargeSeconds - 5},  // periods carry over
        {pv.rechargeSeconds * 100, pv.rechargeMax, 0},        // never beyond the cap
    };
    for (const Step& st : steps) {
        clock.advance(seconds(st.advance));
        // Reading the inventory must not restart the period, or the later steps would come out
        // late.
        inv = inventory();
        EXPECT_EQ(inv.virtualCurrency["PV"], st.balance) << "after +" << st.advance;
        EXPECT_EQ(inv.rechargeTimes["PV"].secondsToRecharge, st.secondsToRecharge)
            << "after +" << st.advance;
    }
}

TEST_F(Currency, RechargeTimeRestartsWhenTheBalanceDropsBelowTheCap) {
    const CurrencySettings& ci = settings.at("CI");
    ASSERT_EQ(ci.rechargeMax, 1);
    // A long wait at the cap banks nothing.
    clock.advance(seconds(ci.rechargeSeconds * 3));
    // Had the three periods at the cap been banked, a unit would remain after this spend or arrive
    // before a full period has passed.
    ASSERT_TRUE(sub("CI", 1).ok());
    EXPECT_EQ(balance("CI"), 0);
    clock.advance(seconds(ci.rechargeSeconds - 1));
    EXPECT_EQ(balance("CI"), 0);
    clock.advance(seconds(1));
    EXPECT_EQ(balance("CI"), 1);
    auto again = sub("CI", 1);
    ASSERT_TRUE(again.ok());
    // The cap of 1 leaves nothing for a second spend at the same moment.
    auto twice = sub("CI", 1);
    ASSERT_FALSE(twice.ok());
    EXPECT_EQ(twice.error().code, errc::InsufficientFunds);
}

TEST_F(Currency, AddsMayGoAboveTheCapAndThenNothingRecharges) {
    // The account reset adds 500 fuel to a cap of far less.
    const CurrencySettings& fu = settings.at("FU");
    // Emptied first, so that the balance afterwards is exactly the 500 added.
    ASSERT_TRUE(sub("FU", fu.initial).ok());
    ASSERT_TRUE(add("FU", 500).ok());
    clock.advance(seconds(fu.rechargeSeconds * 10));
    InventoryResult inv = inventory();
    EXPECT_EQ(inv.virtualCurrency["FU"], 500);
    // Above the cap the time to recharge reads 0, as it does at the cap.
    EXPECT_EQ(inv.rechargeTimes["FU"].secondsToRecharge, 0);
}

TEST_F(Currency, RechargedUnitsCanBeSpent) {
    const CurrencySettings& bo = settings.at("BO");
    ASSERT_TRUE(sub("BO", bo.initial).ok());
    // Shows the balance is really empty, so the later spend can only draw on the recharged unit.
    auto none = sub("BO", 1);
    ASSERT_FALSE(none.ok());
    clock.advance(seconds(bo.rechargeSeconds));
    // No inventory read comes between, so the subtraction itself must count the time that has
    // passed.
    auto r = sub("BO", 1);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r->balance, 0);
    // The spend of a recharged unit starts a fresh period at once.
    EXPECT_EQ(inventory().rechargeTimes["BO"].secondsToRecharge, bo.rechargeSeconds);
}

// ---- a payment and its records in one request ----

class PaidUpdate : public Currency {
  protected:
    // An absent key gives nullopt, distinct from a stored empty value; a failed read also gives
    // nullopt but fails the test.
    std::optional<std::string> stored(const std::string& key) {
        GetUserDataRequest req;
        req.keys.push_back(key);
        auto r = s.getUserData(t, req);
        EXPECT_TRUE(r.ok());
        if (!r.ok() || r->data.count(key) == 0) return std::nullopt;
        return r->data.at(key).value;
    }
    // Sets no expected data, so the request is unconditional unless the test fills in expectData.
    PaidUpdateRequest buy(std::vector<CurrencyDelta> deltas, std::string robots) {
        PaidUpdateRequest req;
        req.currencies = std::move(deltas);
        req.data.data["robotList"] = std::move(robots);
        return req;
    }
};

TEST_F(PaidUpdate, ThePaymentAndTheRecordsItBuysAreWrittenTogether) {
    ASSERT_TRUE(add("RB", 300).ok());
    auto r = s.updateUserDataAndCurrencies(t, buy({{"RB", -100}, {"FD", 1}}, "{\"7\":{}}"));
    ASSERT_TRUE(r.ok()) << r.error().message;
    // The results come back in the order of the requested changes.
    ASSERT_EQ(r->currencies.size(), 2u);
    EXPECT_EQ(r->currencies[0].currency, "RB");
    EXPECT_EQ(r->currencies[0].balance, 200);
    EXPECT_EQ(r->currencies[0].balanceChange, -100);
    EXPECT_EQ(r->currencies[1].currency, "FD");
    EXPECT_EQ(balance("RB"), 200);
    EXPECT_EQ(stored("robotList"), "{\"7\":{}}");
}

struct RefusedPaidUpdate {
    const char* what;
    std::vector<CurrencyDelta> deltas;
    // Stored values the request depends on; a mismatch refuses it with DataChanged.
    std::map<std::string, std::string> expect;
    const char* key;
    int error;
};

TEST_F(PaidUpdate, ARefusedPartRefusesTheWholeRequest) {
    ASSERT_TRUE(add("RB", 100).ok());
    PaidUpdateRequest before = buy({}, "old");
    before.data.data["phonekey"] = "\"AB\"";
    ASSERT_TRUE(s.updateUserDataAndCurrencies(t, before).ok());
    // Kept because the first case credits FD before its ruby change fails (100 - 101 is below
    // zero), and that credit must not remain.
    const int fd = balance("FD");
    const RefusedPaidUpdate cases[] = {
        {"not enough rubies after a credit",
         {{"FD", 1}, {"RB", -101}},
         {},
         "robotList",
         errc::InsufficientFunds},
        {"unknown currency", {{"RB", -10}, {"XX", 1}}, {}, "robotList", errc::UnknownCurrency},
        {"zero change", {{"RB", 0}}, {}, "robotList", errc::InvalidParams},
        {"bad data key", {{"RB", -10}}, {}, "bad key", errc::InvalidParams},
        {"another device's key",
         {{"RB", -10}},
         {{"phonekey", "\"CD\""}},
         "robotList",
         errc::DataChanged},
        {"a key expected absent",
         {{"RB", -10}},
         {{"phonekey", ""}},
         "robotList",
         errc::DataChanged},
    };
    // The cases share one player without a reset: each refusal leaves 100 rubies and the old list
    // for the next.
    for (const auto& c : cases) {
        PaidUpdateRequest req;
        req.currencies = c.deltas;
        req.expectData = c.expect;
        req.data.data[c.key] = "new";
        auto r = s.updateUserDataAndCurrencies(t, req);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error().code, c.error) << c.what;
        EXPECT_EQ(balance("RB"), 100) << c.what;
        EXPECT_EQ(balance("FD"), fd) << c.what;
        EXPECT_EQ(stored("robotList"), "old") << c.what;
    }
    // The matching device key lets it through.
    PaidUpdateRequest ok = buy({{"RB", -10}}, "new");
    // The same payment as in the mismatched case, now with the stored value, quotes included, so
    // only the expectation decides between refusal and success.
    ok.expectData["phonekey"] = "\"AB\"";
    ASSERT_TRUE(s.updateUserDataAndCurrencies(t, ok).ok());
    EXPECT_EQ(stored("robotList"), "new");
}

TEST_F(PaidUpdate, AnotherPlayersDataIsRefused) {
    std::string otherId;
    signIn(s, "other", &otherId);
    PaidUpdateRequest req = buy({{"FD", 1}}, "x");
    // Only the data part names the other player; the credit is for the ticket's owner and would be
    // acceptable alone.
    req.data.playerId = otherId;
    auto r = s.updateUserDataAndCurrencies(t, req);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, errc::PermissionDenied);
}

}  // namespace
}  // namespace backend
