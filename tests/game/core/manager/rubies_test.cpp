// Ruby changes through the backend currency and the account reset.

#include <gtest/gtest.h>

#include "backend/client.h"
#include "engine/core/prefs.h"
#include "manager_fixture.h"

namespace {

using backend::request::AddVirtualCurrency;
using backend::request::SubtractVirtualCurrency;

// The backend's balance and the device's mirror are set separately, so a case can start with the
// two apart and show which one wins.
struct RubyCase {
    const char* name;
    int backendBefore;  // the backend's balance when the change is sent
    int mirrorBefore;   // what this device shows
    int change;
    int mirrorAtOnce;
    int mirrorAfterAnswer;
    int adds;
    int subtracts;
};

class AddRuby : public ManagerTest, public ::testing::WithParamInterface<RubyCase> {};

TEST_P(AddRuby, ChangesTheMirrorAtOnceAndTheBackend) {
    const RubyCase& c = GetParam();
    GameManager& gm = launchSignedIn();
    if (c.backendBefore > 0) {
        ASSERT_TRUE(
            service().addVirtualCurrency(ticketOf("tester"), {"RB", c.backendBefore, ""}).ok());
    }
    // Set by hand to create that gap. In the credit case the mirror goes from 70 to 570 at once,
    // then the answer replaces it with the backend's 90 + 500 = 590. A zero change sends no
    // request.
    gm.RB = c.mirrorBefore;
    gm.client().clearSentRequests();
    gm.addRuby(c.change);
    EXPECT_EQ(gm.RB, c.mirrorAtOnce);
    world().step(3);
    EXPECT_EQ(gm.RB, c.mirrorAfterAnswer);
    EXPECT_EQ(sentCount(gm, AddVirtualCurrency), c.adds);
    EXPECT_EQ(sentCount(gm, SubtractVirtualCurrency), c.subtracts);
    EXPECT_EQ(balance("tester", "RB"), c.backendBefore + c.change);
}

INSTANTIATE_TEST_SUITE_P(Changes, AddRuby,
                         ::testing::Values(RubyCase{"zero", 50, 50, 0, 50, 50, 0, 0},
                                           RubyCase{"debit", 100, 100, -30, 70, 70, 0, 1},
                                           RubyCase{"credit", 90, 70, 500, 570, 590, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The balances are arranged first so that each currency shows its own rule: after the reset FD is
// still 2, CI has gone from 0 to 1 and FU has grown by 500.
TEST_F(ManagerTest, ResetDeletesEverythingAndQuits) {
    GameManager& gm = launchSignedIn();
    const std::string me = ticketOf("tester");
    // 0 rubies, "FD" 2, "CI" 0.
    ASSERT_TRUE(service().addVirtualCurrency(me, {"FD", 1, ""}).ok());
    const int ci = balance("tester", "CI");
    // The guard also covers the helper's -1 for a missing currency, which must not be sent as an
    // amount.
    if (ci > 0) {
        ASSERT_TRUE(service().subtractVirtualCurrency(me, {"CI", ci, ""}).ok());
    }
    const int fuel = balance("tester", "FU");
    store("tester", "userData", R"({"gold":1})");
    store("tester", "invenList", R"({})");
    engine::Prefs::setInt("music", 0);
    gm.RB = 0;
    gm.client().clearSentRequests();

    gm.resetServerData();
    // The local keys are gone before any frame is stepped, so clearing them does not wait for the
    // backend.
    EXPECT_FALSE(engine::Prefs::hasKey("playerId"));
    EXPECT_FALSE(engine::Prefs::hasKey("privateKey"));
    EXPECT_FALSE(engine::Prefs::hasKey("music"));
    world().step(6);
    // With a ruby balance of 0 there is nothing to take away, so no subtraction is sent.
    EXPECT_EQ(sentCount(gm, SubtractVirtualCurrency), 0);
    EXPECT_EQ(balance("tester", "FD"), 2);
    EXPECT_EQ(balance("tester", "CI"), 1);
    EXPECT_EQ(balance("tester", "FU"), fuel + 500);
    EXPECT_EQ(stored("tester", "userData"), "");
    EXPECT_EQ(stored("tester", "invenList"), "");
    EXPECT_EQ(doubles_.application.quitCount, 1);
}

TEST_F(ManagerTest, ResetSubtractsTheWholeRubyBalance) {
    GameManager& gm = launchSignedIn();
    ASSERT_TRUE(service().addVirtualCurrency(ticketOf("tester"), {"RB", 250, ""}).ok());
    gm.RB = 250;
    gm.resetServerData();
    // The mirror drops to 0 at once, while the backend's 250 are only checked after the answers.
    EXPECT_EQ(gm.RB, 0);
    world().step(6);
    EXPECT_EQ(balance("tester", "RB"), 0);
}

TEST_F(ManagerTest, ResetWhoseKeyRemovalFailsDoesNotQuit) {
    GameManager& gm = launchSignedIn();
    // The stored records are removed through this request, and quitting depends on its success;
    // otherwise the app would close with the old data still in the account.
    gm.client().failRequests(backend::request::UpdateUserData);
    gm.resetServerData();
    world().step(6);
    EXPECT_EQ(doubles_.application.quitCount, 0);
}

}  // namespace
