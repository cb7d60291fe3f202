/*
 * Sets up a signed-in player, a UI camera and a hub under it, so that summoning screens can be
 * opened and pressed as in the game. A case first arranges rubies, robots or hub values, then
 * opens a template, taps nodes by path and steps the world so the effects arrive. Results can be
 * read in three places: the labels on screen, the manager's copy of the player and the backend's
 * records. The hub does no lobby work of its own; it counts or keeps what the screens ask of it.
 */
#pragma once
// A signed-in game with a UI camera and the summoning templates, and a hub that records what
// the draw and artefact screens asked of it.

#include <string>
#include <vector>

#include "backend/time.h"
#include "engine/core/templates.h"
#include "engine/ui/automation.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "game/core/manager/game_manager.h"
#include "game/summon/register.h"
#include "game/summon/summon_hub.h"
#include "tests/game/core/manager/manager_fixture.h"

class RecordingSummonHub : public engine::Behaviour, public SummonHub {
  public:
    // A shopTab of -1 means that no shop tab has been asked for.
    int tutorials = 0, shopTab = -1, reviews = 0, rubyUpdates = 0, statRanks = 0;
    std::vector<std::string> shownMarkers, hiddenMarkers;
    bool drawMarker = false, treasureMarker = false;
    void ShowTutorial(float, float) override { ++tutorials; }
    void UpdateRuby() override { ++rubyUpdates; }
    void openShopTab(int tab) override { shopTab = tab; }
    void showReivewPopUp() override { ++reviews; }
    void updateStatRank() override { ++statRanks; }
    // Only the two summoning markers are kept, and any other name is ignored.
    void setMarker(std::string_view marker, bool shown) override {
        if (marker == "newDraw") drawMarker = shown;
        if (marker == "newTreasure") treasureMarker = shown;
    }
    // A name other than these two reads as not shown.
    bool markerShown(std::string_view marker) const override {
        return marker == "newDraw" ? drawMarker : marker == "newTreasure" && treasureMarker;
    }
    void refreshQuestNew() override {}
    std::int32_t freedraw() const override { return freedraw_; }
    void setFreedraw(std::int32_t n) override { freedraw_ = n; }
    std::int32_t freedraw_ = 0;
};

class SummonTest : public ManagerTest {
  protected:
    void SetUp() override {
        // Comes before any screen is opened, because the templates are looked up by path.
        registerSummon();
        gm_ = &launchSignedIn();
        root_ = &engine::UIRoot::create();
        camera_ = root_->find("Camera");
        ASSERT_NE(camera_, nullptr);
        auto& hubObj = engine::GameObject::create("LobbyScene", camera_);
        hub_ = &hubObj.addComponent<RecordingSummonHub>();
        world().step();
    }

    // Rubies on the backend and in the manager.
    void giveRubies(int n) {
        ASSERT_TRUE(service().addVirtualCurrency(ticketOf("tester"), {"RB", n, ""}).ok());
        // Read back from the backend, so both sides agree even if the player already had rubies.
        gm_->RB = balance("tester", "RB");
    }
    void ownRobots(int count) {
        for (int k = 1; k <= count; ++k) {
            RobotData r;
            // The key must have a row in the robot table, since the row is used without a check.
            r.rank = gm_->RobotExcels.get(std::to_string(k))->rank;
            gm_->robotList.insert_or_assign(std::to_string(k), r);
        }
    }

    // Opens a screen template under the camera with the hub set, and starts it.
    template <class Screen>
    Screen& open(const char* path, const char* name) {
        engine::GameObject* obj = engine::instantiate(path, camera_);
        EXPECT_NE(obj, nullptr);
        obj->setName(name);
        auto* s = obj->getComponent<Screen>();
        // The hub has to be in place before the first step, when the screen starts and may already
        // ask it for values.
        s->lobbyScene = hub_;
        world().step(3);
        return *s;
    }

    static std::string text(engine::GameObject& root, std::string_view path) {
        engine::GameObject* o = root.find(path);
        auto* l = o ? o->getComponent<engine::UILabel>() : nullptr;
        return l ? l->text() : "<none>";
    }
    static bool shown(engine::GameObject& root, std::string_view path) {
        engine::GameObject* o = root.find(path);
        return o && o->activeInHierarchy();
    }
    // An ASSERT in here ends only this helper. The calling case records the failure and carries
    // on.
    void tap(engine::GameObject& root, std::string_view path) {
        engine::GameObject* o = root.find(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(engine::UIAutomation::tapObject(*o)) << path;
        world().step();
    }
    // The toast's text, or "" without one.
    std::string toast() {
        engine::GameObject* t = camera_->find("toast/Child/text");
        auto* l = t ? t->getComponent<engine::UILabel>() : nullptr;
        // A toast that is still in the tree but switched off counts as no toast.
        return l && t->activeInHierarchy() ? l->text() : "";
    }

    engine::Ref<GameManager> gm_;
    engine::Ref<engine::GameObject> root_;
    engine::Ref<engine::GameObject> camera_;
    engine::Ref<RecordingSummonHub> hub_;
};
