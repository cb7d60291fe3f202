// The save loop: merging, the five-second flush, the one-device key check and failures.

#include <gtest/gtest.h>

#include "backend/client.h"
#include "game/core/data/record_json.h"
#include "manager_fixture.h"

namespace {

using backend::request::GetTime;
using backend::request::GetUserData;
using backend::request::UpdateUserData;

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

    GameManager* gm_ = nullptr;
};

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
    gm_->saveAllUserDataToServer();
    world().step(5);
    // Another player may read the record.
    backend::GetUserDataRequest req;
    req.keys = {"userData"};
    req.playerId = gm_->BackendId;
    auto r = service().getUserData(ticketOf("someone-else"), req);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value().data.count("userData"), 1u);
    EXPECT_EQ(r.value().data.at("userData").value, R"({"gold":9})");
}

TEST_F(SaveLoop, TextMergedDuringAWriteStaysPendingForTheNextTick) {
    gm_->client().setLatencyFrames(4);
    gm_->saveUserDataToServer({{"userData", R"({"gold":1})"}});
    gm_->saveAllUserDataToServer();
    ASSERT_TRUE(stepUntil([&] { return sentCount(*gm_, UpdateUserData) == 1; }));
    gm_->saveUserDataToServer({{"userData", R"({"gold":2})"}});
    world().step(6);
    EXPECT_EQ(stored("tester", "userData"), R"({"gold":1})");
    ASSERT_EQ(gm_->AllSaveData.count("userData"), 1u);
    EXPECT_EQ(gm_->AllSaveData.at("userData"), R"({"gold":2})");
    tick();
    world().step(10);
    EXPECT_EQ(stored("tester", "userData"), R"({"gold":2})");
    EXPECT_TRUE(gm_->AllSaveData.empty());
}

TEST_F(SaveLoop, EmptyPendingMapOnlyRefreshesTheTime) {
    clock_.advance(std::chrono::seconds(77));
    tick();
    EXPECT_EQ(sentCount(*gm_, GetTime), 1);
    EXPECT_EQ(sentCount(*gm_, GetUserData), 0);
    EXPECT_EQ(sentCount(*gm_, UpdateUserData), 0);
    EXPECT_EQ(gm_->serverTime, clock_.now());
}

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
    engine::Time::setTimeScale(0.0f);
    tick();
    tick();
    EXPECT_EQ(sentCount(*gm_, GetTime), 0);
    // A direct flush still runs.
    gm_->saveAllUserDataToServer();
    world().step(5);
    EXPECT_EQ(stored("tester", "userData"), R"({"gold":5})");
    engine::Time::setTimeScale(1.0f);
}

}  // namespace
