/*
 * Prepares the world for the roster tests and gives them helpers to build records, open screens,
 * tap objects and read back what was stored. The templates are registered first, then the game is
 * launched and a recording hub is put under the UI camera; open() needs both the camera and the
 * hub. Tests fill the records through gm_ before opening a screen. tap() steps the world once,
 * while avatar() and statValue() step it four times so that requests on their way can arrive
 * before the backend is read.
 */
#pragma once
// A signed-in game with a UI camera and the roster, summoning and parts templates, on a small
// set of records the tests build themselves.

#include <string>
#include <vector>

#include "engine/core/templates.h"
#include "engine/text/format.h"
#include "engine/ui/automation.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "game/core/manager/game_manager.h"
#include "game/equipment/register.h"
#include "game/roster/register.h"
#include "game/roster/robot_upgrade_popup.h"
#include "game/roster/roster_hub.h"
#include "game/roster/team_popup.h"
#include "game/summon/register.h"
#include "tests/game/core/manager/manager_fixture.h"

// A hub that records what the screens asked of it.
class RecordingHub : public engine::Behaviour, public RosterHub {
  public:
    // The tab starts at -1 so that a request for tab 0 can be told from no request.
    int robots = 0, tutorials = 0, shopTab = -1, reviews = 0;
    void getRobots() override { ++robots; }
    void ShowTutorial(float, float) override { ++tutorials; }
    void openShopTab(int tab) override { shopTab = tab; }
    void showReivewPopUp() override { ++reviews; }
    std::int32_t statRank() const override { return 3; }
    void UpdateRuby() override {}
    void setGoldNum(std::int64_t) override {}
    void setBoltNum(std::int64_t) override {}
    void refreshQuestNew() override {}
    void setMarker(std::string_view, bool) override {}
};

class RosterTest : public ManagerTest {
  protected:
    void SetUp() override {
        registerSummon();
        registerEquipment();
        registerRoster();
        gm_ = &launchSignedIn();
        root_ = &engine::UIRoot::create();
        camera_ = root_->find("Camera");
        // A failed ASSERT leaves only this function, so a derived SetUp has to check
        // HasFatalFailure() before using the members.
        ASSERT_NE(camera_, nullptr);
        auto& hubObj = engine::GameObject::create("LobbyScene", camera_);
        hub_ = &hubObj.addComponent<RecordingHub>();
        world().step();
    }

    // Owns robot `key` with grade `rank` and transcendence `over`.
    RobotData& own(const std::string& key, int rank = 4, int over = 0) {
        RobotData r;
        r.rank = rank;
        r.over = over;
        gm_->robotList.insert_or_assign(key, r);
        // Refers to the record inside the map and not to the local r, so own("11").have = 1
        // changes what the screens read. An existing robot with this key is replaced.
        return *gm_->robotList.get(key);
    }
    // Writes the list directly, with no request and no ownership check, so tests can also put in
    // keys without a robot.
    void team(std::vector<std::string> keys) { gm_->userData.teamlist = std::move(keys); }

    // Opens a screen template under the camera with the hub set, and starts it.
    template <class Screen>
    Screen& open(const char* path, const char* name, TeamPopup* formation = nullptr,
                 const std::optional<std::string>* focus = nullptr) {
        engine::GameObject* obj = engine::instantiate(path, camera_);
        // EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns a reference.
        EXPECT_NE(obj, nullptr);
        // child() finds screens by this name.
        obj->setName(name);
        auto* s = obj->getComponent<Screen>();
        // Sets the hub only on screens that have such a field, so one helper serves them all.
        if constexpr (requires { s->lobbyScene; }) s->lobbyScene = hub_;
        if constexpr (std::is_same_v<Screen, RobotUpgradePopup>) {
            // Formation and focus are set before the step below, so they are in place when the
            // screen starts. Other screen types ignore both arguments.
            if (formation) s->teamPopup = formation;
            if (focus) s->setFocus(*focus);
        }
        world().step();
        return *s;
    }

    // Looks at direct children and skips inactive ones, so a hidden screen counts as closed. With
    // several of the same name, the first is returned.
    engine::GameObject* child(std::string_view name) const {
        for (engine::GameObject* c : camera_->children())
            if (c->name() == name && c->activeSelf()) return c;
        return nullptr;
    }
    static std::string text(engine::GameObject& root, std::string_view path) {
        engine::GameObject* o = root.find(path);
        auto* l = o ? o->getComponent<engine::UILabel>() : nullptr;
        return l ? l->text() : "<none>";
    }
    void tap(engine::GameObject& root, std::string_view path) {
        engine::GameObject* o = root.find(path);
        ASSERT_NE(o, nullptr) << path;
        // Fails when the tap cannot be delivered; handlers of covered objects have to be called
        // directly.
        ASSERT_TRUE(engine::UIAutomation::tapObject(*o)) << path;
        world().step();
    }
    // The avatar URL the store holds for the signed-in player.
    std::string avatar() {
        world().step(4);
        auto info = service().getAccountInfo(ticketOf("tester"));
        return info.ok() && info->avatarUrl ? *info->avatarUrl : "";
    }
    // The player's stored "stat" value (0 when none).
    int statValue() {
        world().step(4);
        backend::LeaderboardAroundPlayerRequest req;
        req.statisticName = "stat";
        // One entry around the player is the player's own.
        req.maxResultsCount = 1;
        auto r = service().getLeaderboardAroundPlayer(ticketOf("tester"), req);
        if (!r.ok() || r->entries.empty()) return 0;
        return r->entries.front().statValue;
    }

    engine::Ref<GameManager> gm_;
    engine::Ref<engine::GameObject> root_;
    engine::Ref<engine::GameObject> camera_;
    engine::Ref<RecordingHub> hub_;
};
