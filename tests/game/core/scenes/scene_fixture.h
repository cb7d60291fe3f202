#pragma once
// A test world for the core scenes: the platform doubles, a backend store in memory that the
// manager uses (seeded like the shipped one, with a chosen published version), the core scenes
// registered, and helpers to tap, type and read what the screen shows.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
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
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/core/manager/game_manager.h"
#include "game/core/register.h"
#include "game/core/scenes/scenes.h"
#include "tests/game/core/account_store.h"

class SceneTest : public ::testing::Test {
  protected:
    // `version`: the published version in the title data, as JSON text; empty: no "version".
    explicit SceneTest(const std::string& version = "{\"android\": 1.14}")
        : doubles_({"badword"}),
          clock_(backend::fromTickSeconds(63'850'000'000)),
          seed_(makeSeed(version)),
          service_(makeService()),
          world_(std::make_unique<engine::testing::World>()) {
        GameManager::isShuttingDown = false;
        GameManager::useBackend(service_.get());
        registerCore();
        sceneListener_ = engine::Scenes::addSceneLoadedListener(
            [this](const std::string& name) { scenesLoaded.push_back(name); });
    }
    ~SceneTest() override {
        engine::Scenes::removeSceneLoadedListener(sceneListener_);
        world_.reset();
        GameManager::useBackend(nullptr);
        GameManager::isShuttingDown = false;
        std::error_code ec;
        std::filesystem::remove_all(seed_, ec);
    }

    // A copy of the shipped seed whose title data holds the given version.
    static std::string makeSeed(const std::string& version) {
        namespace fs = std::filesystem;
        static int counter = 0;
        fs::path dir = fs::temp_directory_path() / ("rb-scene-seed-" + std::to_string(::getpid()) +
                                                    "-" + std::to_string(counter++));
        fs::create_directories(dir);
        for (const auto& entry : fs::directory_iterator(engine::Resources::root() + "/backend"))
            fs::copy_file(entry.path(), dir / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        std::ofstream out(dir / "title_data.json", std::ios::trunc);
        out << "{" << (version.empty() ? "" : "\"version\": " + version + ", ")
            << "\"coupons\": {}}";
        return dir.string();
    }

    std::unique_ptr<backend::Service> makeService() {
        backend::ServiceOptions o;
        o.databasePath = ":memory:";
        o.seedDirectory = seed_;
        o.clock = clock_.clock();
        return std::make_unique<backend::Service>(o);
    }

    engine::testing::World& world() { return *world_; }
    backend::Service& service() { return *service_; }

    // A session ticket of the account with this custom identifier (created when missing).
    std::string ticketOf(const std::string& customId) {
        return account_store::ticketOf(service(), customId);
    }
    void store(const std::string& customId, const std::string& key, const std::string& value) {
        account_store::store(service(), customId, key, value);
    }
    std::string stored(const std::string& customId, const std::string& key) {
        return account_store::stored(service(), customId, key);
    }
    std::optional<std::string> displayName(const std::string& customId) {
        auto r = service().getAccountInfo(ticketOf(customId));
        return r.ok() ? r.value().titleDisplayName : std::nullopt;
    }

    // The preferences of a device that signed in before as "tester".
    void knownDevice(int language = 23) {
        engine::Prefs::setString("privateKey", "test-device-0001");
        engine::Prefs::setInt("Launguage", language);
        engine::Prefs::setString("playerId", "tester");
    }

    // Opens a scene as the game does at start-up and runs its first frame.
    void open(const char* scene) {
        engine::Scenes::load(scene);
        world().step();
    }

    bool stepUntil(const std::function<bool()>& done, float maxSeconds = 10.0f) {
        const int frames = static_cast<int>(maxSeconds * 40.0f);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            world().step();
        }
        return done();
    }

    GameManager* manager() { return engine::findObjectOfType<GameManager>(true); }

    // The title opened on a known device, stepped until the records are in and the version
    // check has answered.
    TitleScene& openTitleSignedIn(int language = 23) {
        knownDevice(language);
        open(kTitleSceneName);
        EXPECT_TRUE(stepUntil([&] {
            GameManager* gm = manager();
            return gm && gm->lobbyReady && gm->nameReady && title() &&
                   title()->server_version != 0.0f;
        }));
        world().step(2);
        return *title();
    }

    TitleScene* title() { return engine::findObjectOfType<TitleScene>(true); }
    IntroScene* intro() { return engine::findObjectOfType<IntroScene>(true); }

    engine::GameObject* at(const std::string& path) {
        return engine::findObject("UI Root/Camera/" + path, true);
    }
    bool isActive(const std::string& path) {
        engine::GameObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    // Taps the object through the input layer and runs the frame that delivers it.
    void tap(const std::string& path) {
        ASSERT_TRUE(engine::UIAutomation::tap("UI Root/Camera/" + path)) << path;
        world().step();
    }
    std::string text(const std::string& path) {
        engine::GameObject* o = at(path);
        if (!o) return "<missing>";
        auto* l = o->getComponent<engine::UILabel>();
        return l ? l->text() : "<no label>";
    }
    // The toast's text while one is shown, else "".
    std::string toast() { return isActive("toast") ? text("toast/Child/text") : ""; }
    std::string alert() { return isActive("AlertDialog") ? text("AlertDialog/Child/text") : ""; }

    engine::UIInput* nameInput() {
        engine::GameObject* o = at("InputDialog/Child/input");
        return o ? o->getComponent<engine::UIInput>() : nullptr;
    }
    void typeName(const std::string& name) {
        engine::UIInput* input = nameInput();
        ASSERT_NE(input, nullptr);
        input->setValue(name);
    }

    int sent(const std::string& request) {
        GameManager* gm = manager();
        if (!gm) return 0;
        int n = 0;
        for (const auto& r : gm->client().sentRequests()) n += r == request ? 1 : 0;
        return n;
    }

    const std::string& activeScene() const { return engine::Scenes::activeScene(); }

    engine::testing::PlatformDoubles doubles_;
    backend::ManualClock clock_;
    std::string seed_;
    std::unique_ptr<backend::Service> service_;
    std::unique_ptr<engine::testing::World> world_;
    std::vector<std::string> scenesLoaded;

  private:
    std::uint64_t sceneListener_ = 0;
};
