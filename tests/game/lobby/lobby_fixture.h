#pragma once
// A test world for the hub: platform doubles, a backend store in memory on a controlled clock,
// the core scenes and the hub registered, an account whose records the test chooses, and
// helpers to open the hub signed in, tap, press the back key and read what is shown.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "backend/client.h"
#include "backend/service.h"
#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/testing/world.h"
#include "engine/platform/testing.h"
#include "engine/ui/automation.h"
#include "engine/ui/input.h"
#include "engine/ui/label.h"
#include "game/core/data/record_json.h"
#include "game/core/data/translation.h"
#include "game/core/manager/game_manager.h"
#include "game/core/register.h"
#include "game/core/scenes/scenes.h"
#include "game/core/testing/game_test_world.h"
#include "game/lobby/lobby_link.h"
#include "game/lobby/lobby_scene.h"
#include "game/lobby/register.h"
#include "tests/game/core/account_store.h"

class LobbyTest : public ::testing::Test {
  protected:
    // 2024-06-15 12:00:00 UTC on the tick scale.
    static constexpr std::int64_t kNow = 63'854'049'600;

    LobbyTest()
        : clock_(backend::fromTickSeconds(kNow)),
          service_(inMemoryService(clock_)),
          world_(std::make_unique<engine::testing::World>()) {
        GameManager::isShuttingDown = false;
        GameManager::useBackend(service_.get());
        registerLobby();
        registerCore();
    }
    ~LobbyTest() override {
        world_.reset();
        GameManager::useBackend(nullptr);
        GameManager::isShuttingDown = false;
    }

    // A battle scene that only marks that it was loaded.
    static void standInScene(const std::string& name) {
        engine::Scenes::registerScene(name,
                                      [name] { engine::GameObject::create(name + "Marker"); });
    }

    engine::testing::World& world() { return *world_; }
    backend::Service& service() { return *service_; }
    std::string ticket() { return account_store::ticketOf(service(), "tester"); }

    // The hub's records of an account that saw the packaged news.
    static LobbyData seenLobby() {
        LobbyData l;
        l.agree = 1;
        l.hideNewslist = {"grand-opening", "raid-update", "maintenance-notice", "old-event"};
        return l;
    }
    // Records of the account before the game signs in: these, the hub records of seenLobby()
    // and no fuel waiting on the backend (storeLobby and setBalance change them afterwards).
    void storeUser(const UserData& u) {
        account_store::store(service(), "tester", "userData", RecordJson::write(u));
        storeLobby(seenLobby());
        setBalance("FU", 0);
    }
    void storeLobby(const LobbyData& l) {
        account_store::store(service(), "tester", "lobbyData", RecordJson::write(l));
    }
    void storeRobots(const RobotMap& robots) {
        account_store::store(service(), "tester", "robotList", RecordJson::writeMap(robots));
    }
    // A team of one robot "1" with pilot 2, the tutorial done.
    UserData teamUser() {
        UserData u;
        u.teamlist = {"1"};
        u.t1 = 1;
        RobotMap robots;
        RobotData r;
        r.pilot = 2;
        robots.insert_or_assign("1", r);
        storeRobots(robots);
        return u;
    }
    int balance(const std::string& code) {
        auto r = service().getInventory(ticket());
        if (!r.ok()) return -1;
        auto it = r.value().virtualCurrency.find(code);
        return it == r.value().virtualCurrency.end() ? -1 : it->second;
    }
    void setBalance(const std::string& code, int value) {
        const int now = balance(code);
        if (value > now) {
            ASSERT_TRUE(service().addVirtualCurrency(ticket(), {code, value - now, ""}).ok());
        } else if (value < now) {
            ASSERT_TRUE(service().subtractVirtualCurrency(ticket(), {code, now - value, ""}).ok());
        }
    }

    // Signs in on a known device, then opens the hub and runs until its balances are read.
    LobbyScene& openHub(int language = Translation::Korean) {
        engine::Prefs::setString("privateKey", "test-device-0001");
        engine::Prefs::setInt("Launguage", language);
        engine::Prefs::setString("playerId", "tester");
        account_store::ticketOf(service(), "tester");
        GameManager* gm = GameManager::Instance();
        EXPECT_NE(gm, nullptr);
        world().step();
        EXPECT_TRUE(stepUntil([&] { return gm->lobbyReady && gm->nameReady; }));
        world().step(3);
        engine::Scenes::load(kLobbyScene);
        world().step();
        EXPECT_NE(hub(), nullptr);
        world().step(10);
        return *hub();
    }

    GameManager& gm() { return *GameManager::Instance(); }
    LobbyScene* hub() { return LobbyScene::current(); }

    bool stepUntil(const std::function<bool()>& done, float maxSeconds = 10.0f) {
        const int frames = static_cast<int>(maxSeconds * 40.0f);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            world().step();
        }
        return done();
    }
    void seconds(float s) { world().step(static_cast<int>(s * 40.0f)); }

    engine::GameObject* at(const std::string& path) {
        return engine::findObject("UI Root/" + path, true);
    }
    bool isActive(const std::string& path) {
        engine::GameObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    void tap(const std::string& path) {
        ASSERT_TRUE(engine::UIAutomation::tap("UI Root/" + path)) << path;
        world().step();
    }
    void back() {
        engine::Input::backKey();
        world().step();
    }
    std::string text(const std::string& path) {
        engine::GameObject* o = at(path);
        if (!o) return "<missing>";
        auto* l = o->getComponent<engine::UILabel>();
        return l ? l->text() : "<no label>";
    }
    std::string alert() {
        return isActive("Camera/AlertDialog") ? text("Camera/AlertDialog/Child/text") : "";
    }
    // The open yes/no dialog on top (the last one opened), or null.
    engine::GameObject* topDialog() {
        engine::GameObject* camera = at("Camera");
        if (!camera) return nullptr;
        const auto& kids = camera->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if ((*it)->name() == "Dialog" && (*it)->activeSelf()) return *it;
        return nullptr;
    }
    std::string dialog() {
        engine::GameObject* d = topDialog();
        engine::GameObject* t = d ? d->find("Child/text") : nullptr;
        auto* l = t ? t->getComponent<engine::UILabel>() : nullptr;
        return l ? l->text() : "";
    }
    // Presses yes on the dialog on top.
    void yes() {
        engine::GameObject* d = topDialog();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(engine::UIAutomation::tapObject(*d->find("Child/yesButton")));
        world().step();
    }
    std::string toast() { return isActive("Camera/toast") ? text("Camera/toast/Child/text") : ""; }
    int sent(const std::string& request) {
        int n = 0;
        for (const auto& r : gm().client().sentRequests()) n += r == request ? 1 : 0;
        return n;
    }
    // The hub's menu button handler, as a button of that name would call it.
    void press(const std::string& name) {
        engine::GameObject& b = engine::GameObject::create(name);
        hub()->BtnClick(b);
        engine::destroy(b);
        world().step();
    }

    engine::testing::PlatformDoubles doubles_;
    backend::ManualClock clock_;
    std::unique_ptr<backend::Service> service_;
    std::unique_ptr<engine::testing::World> world_;
};
