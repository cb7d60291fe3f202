#pragma once
// A signed-in game manager with a UI root, a stand-in hub that records what the screens ask of
// it, and helpers to open a screen from its template and press its buttons.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/templates.h"
#include "engine/ui/automation.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "game/core/data/record_json.h"
#include "game/lobby/register.h"
#include "game/lobby/screens/screens_hub.h"
#include "tests/game/core/manager/manager_fixture.h"

// The hub as the screens see it: counters, markers and calls are recorded.
class FakeHub : public engine::Behaviour, public StandInScreensHub {
  public:
    void UpdateRuby() override { ++rubyUpdates; }
    void setCounter(std::string_view kind, std::int64_t total) override {
        counters[std::string(kind)] = total;
    }
    void UpdateItems() override { ++itemUpdates; }
    void setMarker(std::string_view marker, bool shown) override {
        markers[std::string(marker)] = shown;
    }
    bool markerShown(std::string_view marker) const override {
        auto it = markers.find(std::string(marker));
        return it != markers.end() && it->second;
    }
    void refreshQuestNew() override { ++questRefreshes; }
    void openShopTab(int tab) override { shopTabs.push_back(tab); }
    void NotEnoughRuby() override { ++shortages; }
    std::int32_t statRank() const override { return rank; }

    std::map<std::string, std::int64_t> counters;
    std::map<std::string, bool> markers;
    std::vector<int> shopTabs;
    int rubyUpdates = 0;
    int itemUpdates = 0;
    int questRefreshes = 0;
    int shortages = 0;
    std::int32_t rank = 0;
};

class ScreensTest : public ManagerTest {
  protected:
    void SetUp() override {
        registerLobby();
        gm_ = &launchSignedIn();
        root_ = &engine::UIRoot::create();
        camera_ = root_->find("Camera");
        ASSERT_NE(camera_, nullptr);
        hub_ = &world().createWith<FakeHub>("LobbyScene");
        world().step();
    }

    // A screen made from its template under the UI camera, with the fake hub, after its start.
    template <class T>
    T& open(const char* path, const char* name) {
        engine::GameObject* obj = engine::instantiate(path, camera_);
        EXPECT_NE(obj, nullptr) << path;
        obj->setName(name);
        T* screen = obj->getComponent<T>();
        EXPECT_NE(screen, nullptr) << path;
        screen->lobbyScene = hub_;
        world().step(2);
        return *screen;
    }

    static engine::GameObject& at(engine::GameObject& root, std::string_view path) {
        engine::GameObject* obj = root.find(path);
        EXPECT_NE(obj, nullptr) << path;
        return obj ? *obj : root;
    }
    static std::string text(engine::GameObject& root, std::string_view path) {
        engine::GameObject* obj = path.empty() ? &root : root.find(path);
        auto* l = obj ? obj->getComponent<engine::UILabel>() : nullptr;
        return l ? l->text() : "<none>";
    }
    // Taps an object and lets the frame handle it (and the 0.2 s click guard pass).
    void tap(engine::GameObject& root, std::string_view path) {
        engine::GameObject* obj = root.find(path);
        ASSERT_NE(obj, nullptr) << path;
        ASSERT_TRUE(engine::UIAutomation::tapObject(*obj)) << path;
        world().step();
        world().stepSeconds(0.25f);
    }
    // The UI camera of the scene now: a scene load replaces the one SetUp made.
    static engine::GameObject* camera() { return engine::findObject("UI Root/Camera", true); }
    static engine::GameObject* cameraChild(std::string_view name) {
        engine::GameObject* camera = ScreensTest::camera();
        if (!camera) return nullptr;
        for (engine::GameObject* c : camera->children())
            if (c->name() == name && c->activeSelf()) return c;
        return nullptr;
    }
    static std::string toastText() {
        engine::GameObject* t = cameraChild("toast");
        return t ? text(*t, "Child/text") : "";
    }
    static std::string alertText() {
        engine::GameObject* a = cameraChild("AlertDialog");
        return a ? text(*a, "Child/text") : "";
    }
    // Lets every request answer and the save loop write.
    void settle(float seconds = 0.5f) { world().stepSeconds(seconds); }
    // The stored record of the signed-in player.
    template <class R>
    R storedRecord(const std::string& key) {
        auto r = RecordJson::read<R>(stored("tester", key));
        return r ? *r : R{};
    }

    engine::Ref<GameManager> gm_;
    engine::Ref<engine::GameObject> root_;
    engine::Ref<engine::GameObject> camera_;
    engine::Ref<FakeHub> hub_;
};
