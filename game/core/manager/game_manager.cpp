#include "game/core/manager/game_manager.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_queue.h"
#include "engine/core/prefs.h"
#include "engine/core/resources.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/platform/language.h"
#include "engine/platform/platform.h"
#include "game/core/data/rules_tables.h"
#include "game/core/manager/detail/manager_state.h"
#include "game/core/manager/scene_changer.h"

engine::Ref<GameManager> GameManager::_instance;
bool GameManager::isShuttingDown = false;

namespace {

std::string g_dataDirectory;
backend::Service* g_externalService = nullptr;

}  // namespace

namespace manager_detail {

void quitApplication() {
    engine::Platform::application().quit();
}

float loginRetryDelay(int failures) {
    float delay = 1.0f;
    for (int i = 1; i < failures && delay < 30.0f; ++i) delay *= 2.0f;
    return std::min(delay, 30.0f);
}

}  // namespace manager_detail

// ---- settings ---------------------------------------------------------------------------------

GameSettings GameSettings::load() {
    GameSettings s;
    auto text = engine::Resources::readText("settings/settings", ".json");
    if (!text) {
        engine::log("settings: settings/settings.json is missing; using defaults");
        return s;
    }
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        engine::log("settings: settings/settings.json is not a JSON object; using defaults");
        return s;
    }
    auto take = [&](const char* key, std::string& into) {
        auto it = json.find(key);
        if (it != json.end() && it->is_string()) into = it->get<std::string>();
    };
    take("titleId", s.titleId);
    take("storePageUrl", s.storePageUrl);
    take("privacyUrl", s.privacyUrl);
    take("termsUrl", s.termsUrl);
    return s;
}

// ---- instance ---------------------------------------------------------------------------------

GameManager::GameManager() : online_(std::make_unique<Online>()) {}

GameManager::~GameManager() = default;

GameManager* GameManager::Instance() {
    if (GameManager* held = _instance.get()) return held;
    if (isShuttingDown) return nullptr;
    if (auto* present = engine::findObjectOfType<GameManager>(true)) {
        _instance = present;
        return present;
    }
    auto& obj = engine::GameObject::create("GameManager");
    obj.transform().setLocalScale(1.0f);
    engine::dontDestroyOnLoad(obj);
    // Adding the component wakes it, which runs the start-up at once.
    auto& manager = obj.addComponent<GameManager>();
    _instance = &manager;
    return &manager;
}

void GameManager::setDataDirectory(std::string dir) {
    g_dataDirectory = std::move(dir);
}

void GameManager::useBackend(backend::Service* service) {
    g_externalService = service;
}

backend::Client& GameManager::client() {
    return *online_->client;
}

backend::Service& GameManager::service() {
    return *online_->service;
}

void GameManager::openBackend() {
    if (g_externalService) {
        online_->service = g_externalService;
    } else {
        backend::ServiceOptions options;
        options.databasePath =
            g_dataDirectory.empty() ? ":memory:" : g_dataDirectory + "/backend.sqlite";
        options.seedDirectory = engine::Resources::root() + "/backend";
        options.titleId = settings_.titleId;
        try {
            online_->ownedService = std::make_unique<backend::Service>(options);
        } catch (const std::exception& e) {
            engine::log(std::string("backend: cannot open the store (") + e.what() +
                        "); using a store in memory");
            options.databasePath = ":memory:";
            online_->ownedService = std::make_unique<backend::Service>(options);
        }
        online_->service = online_->ownedService.get();
    }
    online_->client = std::make_unique<backend::Client>(
        *online_->service,
        [](std::function<void()> work) { engine::MainQueue::post(std::move(work)); });
}

// ---- start-up ---------------------------------------------------------------------------------

void GameManager::awake() {
    if (!_instance) _instance = this;

    // The screen stays on and the frame rate is capped at 40.
    engine::Engine::instance().setTargetFrameRate(40);

    // Tweens: linear by default, on real time (the tween service's own scale still applies).
    engine::tweens().setDefaultEase(engine::Ease::Linear);
    engine::tweens().setCapacity(300, 50);

    // The backend client: the title identifier is a deployment setting. Privileged work is
    // done by the service's server functions, so the client holds no secret key.
    settings_ = GameSettings::load();
    openBackend();

    getInitValue(1);
    // Taken whatever the reading of the tables did, so the sign-in never falls back to another
    // identifier because a table was broken.
    playerId = engine::Prefs::getString("playerId");
}

void GameManager::getInitValue(int realInit) {
    using engine::Prefs;
    if (Prefs::getString("privateKey").empty()) {
        Prefs::setString("privateKey", engine::Platform::device().deviceUniqueIdentifier());
        const int system = engine::Platform::device().systemLanguage();
        const std::string_view name = engine::languageName(system);
        int chosen = Translation::English;
        if (std::find(supportlaunguage.begin(), supportlaunguage.end(), name) !=
            supportlaunguage.end()) {
            chosen = system;
        } else if (system == static_cast<int>(engine::SystemLanguage::Chinese)) {
            chosen = Translation::ChineseSimplified;
        }
        Prefs::setInt("Launguage", chosen);
        Prefs::setInt("music", 1);
        Prefs::setInt("effect", 1);
        Prefs::setInt("tip", 1);
    }
    Launguage = Prefs::getInt("Launguage");
    // Only the real start-up makes the sources and the filter; a later call applies the stored
    // settings to the sources already there and rebuilds the translation and the tables.
    if (realInit == 1) {
        createAudioSources();
        if (engine::Templates::has("Prefabs/ChatFilter")) {
            if (auto* filter = engine::instantiate("Prefabs/ChatFilter", &gameObject())) {
                filter->setName("ChatFilter");
                filter->transform().setLocalScale(1.0f);
            }
        }
    }
    applySoundPreferences();

    lanuageInit();
    readExels();
}

void GameManager::lanuageInit() {
    if (!online_->translation.lanuageInit(Launguage)) {
        engine::log("translation: the localization table failed to read");
    }
    launguageList = online_->translation.launguageList();
    launguage.clear();
    const auto& texts = online_->translation.launguage();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        launguage.emplace(static_cast<std::int32_t>(i), texts[i]);
    }
}

std::string GameManager::getString(std::string_view ko) const {
    if (ko.empty() || Launguage == Translation::Korean) return std::string(ko);
    return online_->translation.getString(ko);
}

void GameManager::readExels() {
    const bool ok = RulesTables::readExels(RobotExcels, QuestExcels, EquipmentExcels,
                                           TreasureExcels, DrawExcels, PilotExcels,
                                           [this](const std::string& text) { AlertDialog(text); });
    if (!ok) engine::log("tables: reading the rules tables failed");
}

void GameManager::start() {
    auto& notifications = engine::Platform::notifications();
    notifications.initialize();
    notifications.setBadgeNumber(notifications.badgeNumber() + 1);

    subscribePlatform();

    if (playerId.empty() && engine::Platform::gameServices().isSignedIn()) {
        // The platform signed in before the manager listened.
        OnUserLoginSucceeded();
    } else if (playerId.empty()) {
        engine::tweens()
            .moveLocalZ(transform(), 0.0f, 20.0f)
            .onComplete([self = engine::Ref<GameManager>(this)] {
                if (self) self->OnUserLoginFailed();
            });
    } else {
        LogIn();
    }

    const int lang = Launguage;
    const bool spaceless = lang == Translation::Korean || lang == Translation::Japanese ||
                           lang == static_cast<int>(engine::SystemLanguage::Chinese) ||
                           lang == static_cast<int>(engine::SystemLanguage::Thai);
    engine::Platform::profanityFilter().setMode(spaceless ? engine::ProfanityFilter::Mode::Simple
                                                          : engine::ProfanityFilter::Mode::Full);
}

void GameManager::subscribePlatform() {
    const engine::Ref<GameManager> self(this);
    auto& games = engine::Platform::gameServices();
    games.onSignInSucceeded.add([self] {
        if (self) self->OnUserLoginSucceeded();
    });
    games.onSignInFailed.add([self](const std::string&) {
        if (self) self->OnUserLoginFailed();
    });
    auto& store = engine::Platform::store();
    store.onInitialized.add([self] {
        if (self) self->getPriceList();
    });
    store.onPurchaseCompleted.add([self](const std::string& id) {
        if (self) self->OnProductConsumed(id);
    });
    store.onPurchaseFailed.add([self](const std::string& id, const std::string&) {
        if (self) self->OnPurchaseFailed(id);
    });
    if (!store.isInitialized())
        store.initialize(manager_detail::storeCatalogue());
    else
        getPriceList();
}

void GameManager::onApplicationQuit() {
    isShuttingDown = true;
}

void GameManager::onDestroy() {
    if (_instance.get() == this) _instance = nullptr;
}

// ---- scene change -----------------------------------------------------------------------------

void GameManager::changeScene(const std::string& sceneName, float fadeOut, float fadeIn) {
    SceneChanger::change(sceneName, fadeOut, fadeIn);
}

void GameManager::LoadScene(const std::string& sceneName, float fadeOut, float fadeIn) {
    SceneChanger::change(sceneName, fadeOut, fadeIn);
}
