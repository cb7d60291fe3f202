#pragma once
// A test world with the platform doubles and a backend store in memory that the manager uses,
// plus direct access to that store as the player's account.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/client.h"
#include "backend/service.h"
#include "backend/time.h"
#include "engine/core/prefs.h"
#include "engine/core/resources.h"
#include "engine/core/testing/world.h"
#include "engine/platform/testing.h"
#include "game/core/manager/game_manager.h"
#include "game/core/register.h"
#include "game/core/testing/game_test_world.h"
#include "tests/game/core/account_store.h"

class ManagerTest : public ::testing::Test {
  protected:
    ManagerTest()
        : clock_(backend::fromTickSeconds(63'850'000'000)),
          service_(inMemoryService(clock_)),
          world_(std::make_unique<engine::testing::World>()) {
        GameManager::isShuttingDown = false;
        GameManager::useBackend(service_.get());
        registerCore();
    }
    ~ManagerTest() override {
        world_.reset();
        GameManager::useBackend(nullptr);
        GameManager::isShuttingDown = false;
    }

    engine::testing::World& world() { return *world_; }
    backend::Service& service() { return *service_; }

    // Starts the manager as the app would and runs its first frame.
    GameManager& launch() {
        GameManager* gm = GameManager::Instance();
        EXPECT_NE(gm, nullptr);
        world().step();
        return *gm;
    }

    // A launch with a stored player identifier, stepped until the records are in.
    GameManager& launchSignedIn(const std::string& id = "tester") {
        engine::Prefs::setString("privateKey", "test-device-0001");
        engine::Prefs::setInt("Launguage", 23);
        engine::Prefs::setString("playerId", id);
        GameManager& gm = launch();
        stepUntil([&] { return gm.lobbyReady && gm.nameReady; });
        world().step(3);  // the inventory and friend answers
        return gm;
    }

    // Steps frames until `done` holds (at most `maxFrames`); answers whether it did.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 400) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            world().step();
        }
        return done();
    }

    // A session ticket of the account with this custom identifier (created when missing).
    std::string ticketOf(const std::string& customId) {
        return account_store::ticketOf(service(), customId);
    }
    std::string backendIdOf(const std::string& customId) {
        auto r = service().loginWithCustomId(customId, true);
        return r.ok() ? r.value().playerId : std::string();
    }

    // The stored value of a data key of the account, or "" when absent.
    std::string stored(const std::string& customId, const std::string& key) {
        return account_store::stored(service(), customId, key);
    }
    void store(const std::string& customId, const std::string& key, const std::string& value) {
        account_store::store(service(), customId, key, value);
    }
    int balance(const std::string& customId, const std::string& code) {
        auto r = service().getInventory(ticketOf(customId));
        if (!r.ok()) return -1;
        auto it = r.value().virtualCurrency.find(code);
        return it == r.value().virtualCurrency.end() ? -1 : it->second;
    }

    // How many requests of this name the manager's client sent.
    static int sentCount(GameManager& gm, const std::string& name) {
        const auto& sent = gm.client().sentRequests();
        return static_cast<int>(std::count(sent.begin(), sent.end(), name));
    }

    engine::testing::PlatformDoubles doubles_;
    backend::ManualClock clock_;
    std::unique_ptr<backend::Service> service_;
    std::unique_ptr<engine::testing::World> world_;
};
