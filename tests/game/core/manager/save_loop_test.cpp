// The save loop: merging, the five-second flush, the one-device key check and failures.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/client.h"
#include "game/core/data/record_json.h"
#include "manager_fixture.h"

namespace {

using backend::request::GetTime;
using backend::request::GetUserData;
using backend::request::UpdateUserData;

// Each test starts just after a save-loop period began and with an empty request log, so a single
// tick() crosses one flush and the request counts belong to the test alone.
class SaveLoop : public ManagerTest {
  protected:
    void SetUp() override {
        gm_ = &launchSignedIn();
        gm_->client().clearSentRequests();
        // Line the test up with the start of a save-loop period.
        stepUntil([&] { return sentCount(*gm_, GetTime) == 1; });
        world().step(5);
        gm_->client().clearSentRequests();
    }
    // Runs one save-loop period and lets its answers arrive.
    void tick() { world().stepSeconds(5.0f); }

    engine::Ref<GameManager> gm_;
};

// Texts are merged by key and the last one wins: three calls with two different keys leave two
// entries, and nothing is sent before the tick.
TEST_F(SaveLoop, ThreeWritesInOneTickBecomeOneUpdateWithTheLastText) {
    gm_->saveUserDataToServer({{"userData", R"({"gold":1})"}});
    gm_->saveUserDataToServer({{"userData", R"({"gold":2})"}});
    gm_->saveUserDataToServer({{"userData", R"({"gold":3})"}, {"lobbyData", R"({"agree":1})"}});
    EXPECT_EQ(gm_->AllSaveData.size(), 2u);
    EXPECT_EQ(sentCount(*gm_, UpdateUserData), 0);
    tick();
    EXPECT_EQ(sentCount(*gm_, UpdateUserData), 1);
    EXPECT_EQ(stored("tester", "userData"), R"({"gold":3})");
    EXPECT_EQ(stored("tester", "lobbyData"), R"({"agree":1})");
    EXPECT_TRUE(gm_->AllSaveData.empty());
}

TEST_F(SaveLoop, WritesArePublic) {
    gm_->saveUserDataToServer({{"userData", R"({"gold":9})"}});
    // Flushes directly instead of waiting for the period; the five frames that follow leave room
    // for the key check and then the write.
    gm_->saveAllUserDataToServer();
    world().step(5);
    // Another player may read the record.
    backend::GetUserDataRequest req;
    req.keys = {"userData"};
    req.playerId = gm_->BackendId;
    // Read with another account's ticket, which the helper creates when missing, because the owner
    // could read a private record as well and the test would prove nothing.
    auto r = service().getUserData(ticketOf("someone-else"), req);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value().data.count("userData"), 1u);
    EXPECT_EQ(r.value().data.at("userData").value, R"({"gold":9})");
}

TEST_F(SaveLoop, TextMergedDuringAWriteStaysPendingForTheNextTick) {
    // The longer latency opens a gap between sending the update and its answer, and the second
    // text is merged inside that gap.
    gm_->client().setLatencyFrames(4);
    gm_->saveUserDataToServer({{"userData", R"({"gold":1})"}});
    gm_->saveAllUserDataToServer();
    ASSERT_TRUE(stepUntil([&] { return sentCount(*gm_, UpdateUserData) == 1; }));
    gm_->saveUserDataToServer({{"userData", R"({"gold":2})"}});
    world().step(6);
    EXPECT_EQ(stored("tester", "userData"), R"({"gold":1})");
    // The answer may clear only the text that was sent. Clearing the key whatever it holds would
    // lose gold 2, which the backend has not seen yet.
    ASSERT_EQ(gm_->AllSaveData.count("userData"), 1u);
    EXPECT_EQ(gm_->AllSaveData.at("userData"), R"({"gold":2})");
    tick();
    world().step(10);
    EXPECT_EQ(stored("tester", "userData"), R"({"gold":2})");
    EXPECT_TRUE(gm_->AllSaveData.empty());
}

TEST_F(SaveLoop, EmptyPendingMapOnlyRefreshesTheTime) {
    // The exact match of serverTime below is possible only if the tick fetched the time after this
    // jump. With nothing pending the device key is not asked for either.
    clock_.advance(std::chrono::seconds(77));
    tick();
    EXPECT_EQ(sentCount(*gm_, GetTime), 1);
    EXPECT_EQ(sentCount(*gm_, GetUserData), 0);
    EXPECT_EQ(sentCount(*gm_, UpdateUserData), 0);
    EXPECT_EQ(gm_->serverTime, clock_.now());
}

// A missing key counts as a refusal, not as permission to write. The text stays pending through
// both ticks, so it is held back but not lost.
TEST_F(SaveLoop, NoStoredDeviceKeyWritesNothing) {
    backend::UpdateUserDataRequest remove;
    remove.keysToRemove = {"phonekey"};
    ASSERT_TRUE(service().updateUserData(ticketOf("tester"), remove).ok());
    gm_->saveUserDataToServer({{"userData", R"({"gold":5})"}});
    tick();
    tick();
    EXPECT_EQ(sentCount(*gm_, UpdateUserData), 0);
    EXPECT_EQ(stored("tester", "userData"), "");
    EXPECT_EQ(gm_->AllSaveData.size(), 1u);
}

// Failed ticks must neither drop nor duplicate entries: both keys survive two periods offline, and
// the first period online writes them.
TEST_F(SaveLoop, OfflineTicksKeepEverythingAndALaterTickWritesIt) {
    gm_->client().setOffline(true);
    gm_->saveUserDataToServer({{"userData", R"({"gold":5})"}});
    gm_->saveUserDataToServer({{"robotList", R"({})"}});
    tick();
    tick();
    EXPECT_EQ(gm_->AllSaveData.size(), 2u);
    gm_->client().setOffline(false);
    tick();
    EXPECT_EQ(stored("tester", "userData"), R"({"gold":5})");
    EXPECT_EQ(stored("tester", "robotList"), R"({})");
    EXPECT_TRUE(gm_->AllSaveData.empty());
}

// Here the key check passes and the write itself fails, so entries may be cleared only after a
// successful answer and not when the update is sent.
TEST_F(SaveLoop, FailedWriteKeepsEverythingPending) {
    gm_->client().failRequests(UpdateUserData);
    gm_->saveUserDataToServer({{"userData", R"({"gold":5})"}});
    tick();
    EXPECT_EQ(gm_->AllSaveData.size(), 1u);
    gm_->client().clearFailures();
    tick();
    EXPECT_EQ(stored("tester", "userData"), R"({"gold":5})");
}

TEST_F(SaveLoop, TickStandsStillWhileTheGameIsFrozen) {
    gm_->saveUserDataToServer({{"userData", R"({"gold":5})"}});
    // The loop waits in scaled game time, so at scale 0 its period never ends and not even the
    // time request goes out.
    engine::Time::setTimeScale(0.0f);
    tick();
    tick();
    EXPECT_EQ(sentCount(*gm_, GetTime), 0);
    // A direct flush still runs.
    gm_->saveAllUserDataToServer();
    world().step(5);
    EXPECT_EQ(stored("tester", "userData"), R"({"gold":5})");
    // The scale is static state, so it is put back for whatever runs next.
    engine::Time::setTimeScale(1.0f);
}

// ---- a payment and its records ----

class Payment : public SaveLoop {
  protected:
    void pay(std::vector<backend::CurrencyDelta> changes,
             std::map<std::string, std::string> records) {
        // Both results are reset first, so a test can pay several times and judge each payment
        // alone.
        done_ = 0;
        error_.reset();
        gm_->saveWithPayment(
            std::move(changes), std::move(records), [this] { ++done_; },
            [this](const backend::Error& e) { error_ = e.code; });
        // Enough frames at the fixture's latency for the key check and then the paid request to be
        // answered.
        world().step(5);
    }
    int done_ = 0;
    // Stays empty unless the failure callback ran, which keeps no error apart from any error code.
    std::optional<int> error_;
};

TEST_F(Payment, RubiesAndTheRecordTheyBuyAreStoredTogetherAndSupersedeAnOlderPendingText) {
    // Credited straight at the service, so the manager's own balance does not know of it. The 50
    // it shows afterwards therefore comes from the payment's answer, 150 - 100, and not from local
    // arithmetic.
    ASSERT_TRUE(service().addVirtualCurrency(ticketOf("tester"), {"RB", 150, {}}).ok());
    gm_->saveUserDataToServer({{"robotList", R"({"old":1})"}});
    pay({{"RB", -100}}, {{"robotList", R"({"new":1})"}});
    EXPECT_EQ(done_, 1);
    EXPECT_FALSE(error_);
    EXPECT_EQ(balance("tester", "RB"), 50);
    EXPECT_EQ(gm_->RB, 50);
    EXPECT_EQ(stored("tester", "robotList"), R"({"new":1})");
    // The older text must not come back over the paid one at the next tick.
    EXPECT_EQ(gm_->AllSaveData.count("robotList"), 0u);
    tick();
    EXPECT_EQ(stored("tester", "robotList"), R"({"new":1})");
}

// Payment and record stand or fall together: with 50 rubies against a price of 100 neither is
// stored. The older pending text stays, because only a successful payment replaces it.
TEST_F(Payment, ARefusedPaymentGivesNothingAndKeepsTheOlderPendingText) {
    ASSERT_TRUE(service().addVirtualCurrency(ticketOf("tester"), {"RB", 50, {}}).ok());
    gm_->saveUserDataToServer({{"robotList", R"({"old":1})"}});
    pay({{"RB", -100}}, {{"robotList", R"({"new":1})"}});
    EXPECT_EQ(done_, 0);
    EXPECT_EQ(error_, backend::errc::InsufficientFunds);
    EXPECT_EQ(balance("tester", "RB"), 50);
    // The game's own balance follows the store again.
    world().step(5);
    EXPECT_EQ(gm_->RB, 50);
    EXPECT_EQ(stored("tester", "robotList"), "");
    ASSERT_EQ(gm_->AllSaveData.count("robotList"), 1u);
    EXPECT_EQ(gm_->AllSaveData.at("robotList"), R"({"old":1})");
}

// A foreign key and a missing key end in the same DataChanged error. The 150 rubies must survive
// both rounds, since the second round starts from what the first one left.
TEST_F(Payment, AnotherDevicesKeyOrNoKeyWritesNothing) {
    ASSERT_TRUE(service().addVirtualCurrency(ticketOf("tester"), {"RB", 150, {}}).ok());
    const struct {
        const char* what;
        bool removeKey;
    } cases[] = {{"another device", false}, {"no device key", true}};
    for (const auto& c : cases) {
        backend::UpdateUserDataRequest req;
        if (c.removeKey) {
            req.keysToRemove = {"phonekey"};
        } else {
            req.data["phonekey"] = RecordJson::writeString("ZZ");
        }
        ASSERT_TRUE(service().updateUserData(ticketOf("tester"), req).ok());
        pay({{"RB", -100}}, {{"robotList", R"({"new":1})"}});
        EXPECT_EQ(done_, 0) << c.what;
        EXPECT_EQ(error_, backend::errc::DataChanged) << c.what;
        EXPECT_EQ(balance("tester", "RB"), 150) << c.what;
        EXPECT_EQ(stored("tester", "robotList"), "") << c.what;
    }
}

TEST_F(Payment, ACreditWithoutRecordsIsOneRequest) {
    gm_->client().clearSentRequests();
    pay({{"RB", 30}}, {});
    EXPECT_EQ(done_, 1);
    EXPECT_EQ(gm_->RB, 30);
    // Even without records a credit uses the combined request, and no separate record update
    // follows it.
    EXPECT_EQ(sentCount(*gm_, backend::request::UpdateUserDataAndCurrencies), 1);
    EXPECT_EQ(sentCount(*gm_, UpdateUserData), 0);
}

// With gold G and bolt B, the payment carries G + 100 and B, while the queued save carries G and B
// + 7. Writing that queued text unchanged would take back the paid gold, so the stored record must
// end with G + 100 and B + 7.
TEST_F(Payment, ASaveQueuedWhileThePaymentIsOnItsWayKeepsWhatThePaymentBought) {
    gm_->client().setLatencyFrames(3);
    UserData bought = gm_->userData;
    bought.gold += 100;
    gm_->saveWithPayment(
        {{"FD", 1}}, {{"userData", RecordJson::write(bought)}},
        [this] {
            ++done_;
            // The live record gets the gold only once the payment has succeeded, so a refused
            // payment would leave nothing to undo.
            gm_->userData.gold += 100;
        },
        nullptr);
    // Another screen saves the records before the answer: its text lacks the gold.
    gm_->userData.bolt += 7;
    gm_->saveUserDataToServer({{"userData", RecordJson::write(gm_->userData)}});
    world().step(12);
    ASSERT_EQ(done_, 1);
    tick();
    world().step(12);
    const std::string now = stored("tester", "userData");
    EXPECT_NE(now.find("\"gold\":" + std::to_string(bought.gold)), std::string::npos) << now;
    EXPECT_NE(now.find("\"bolt\":" + std::to_string(gm_->userData.bolt)), std::string::npos) << now;
}

// While a payment waits, the loop leaves out the keys it carries and still writes the others, so
// userData goes through and the stale robotList does not.
TEST_F(Payment, TheSaveLoopHoldsTheKeysOfAPaymentOnItsWay) {
    gm_->client().holdAnswers(true);
    gm_->saveWithPayment(
        {{"FD", 1}}, {{"robotList", R"({"paid":1})"}}, [this] { ++done_; }, nullptr);
    gm_->saveUserDataToServer({{"robotList", R"({"stale":1})"}, {"userData", R"({"gold":4})"}});
    gm_->saveAllUserDataToServer();
    // The save loop's device check is answered while the payment waits for its own.
    gm_->client().releaseHeld({1});
    world().step(3);
    // The payment's own question still sits at index 0, so the loop's next request, the write, is
    // again at index 1.
    gm_->client().releaseHeld({1});
    world().step(3);
    EXPECT_EQ(stored("tester", "userData"), R"({"gold":4})");
    EXPECT_EQ(stored("tester", "robotList"), "");
    // Holding is switched off before the release, so the paid request that follows the key answer
    // is not caught as well.
    gm_->client().holdAnswers(false);
    gm_->client().releaseHeld();
    ASSERT_TRUE(stepUntil([&] { return done_ == 1; }));
    EXPECT_EQ(stored("tester", "robotList"), R"({"paid":1})");
}

}  // namespace
