#include "game/core/manager/game_manager.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

#include "backend/remote.h"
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
#include "game/core/manager/dialogs.h"
#include "game/core/manager/scene_changer.h"
#include "game/core/manager/ui_popup.h"

engine::Ref<GameManager> GameManager::_instance;
bool GameManager::isShuttingDown = false;

namespace {

std::string g_dataDirectory;
backend::Service* g_externalService = nullptr;
backend::RemoteOptions g_server;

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
    take("privacyUrlKorean", s.privacyUrlKorean);
    take("termsUrl", s.termsUrl);
    return s;
}

// ---- instance ---------------------------------------------------------------------------------

GameManager::GameManager() : online_(std::make_unique<Online>()) {}

GameManager::~GameManager() = default;

GameManager* GameManager::Instance() {
    if (isShuttingDown) return nullptr;
    if (GameManager* held = _instance.get()) return held;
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

void GameManager::useServer(const backend::RemoteOptions& remote) {
    g_server = remote;
}

backend::Client& GameManager::client() {
    return *online_->client;
}

backend::Service& GameManager::service() {
    return *online_->service;
}

namespace {

// The first attempt waits this long for another process holding the store; later attempts,
// one a second while the alert is up, only briefly, so the frames go on. Once open, requests
// wait as long as the service's default.
constexpr int kStoreFirstWaitMs = 1000;
constexpr int kStoreRetryWaitMs = 100;
constexpr float kStoreRetrySeconds = 1.0f;

}  // namespace

void GameManager::openBackend() {
    if (!g_server.url.empty() && !g_externalService) {
        // The hosted service keeps the store; nothing is kept in the data folder.
        online_->store = Online::Store::Open;
        online_->client = std::make_unique<backend::Client>(
            g_server, settings_.titleId,
            [](std::function<void()> work) { engine::MainQueue::post(std::move(work)); });
        return;
    }
    if (g_externalService) {
        online_->service = g_externalService;
        online_->store = Online::Store::Open;
    } else if (!openStore(kStoreFirstWaitMs)) {
        // No account is played in place of the stored one: the client stays offline over an
        // empty stand-in, which no request reaches, until the store opens.
        online_->standIn = std::make_unique<backend::Service>(backend::ServiceOptions{});
        online_->service = online_->standIn.get();
        online_->client = std::make_unique<backend::Client>(
            *online_->service,
            [](std::function<void()> work) { engine::MainQueue::post(std::move(work)); });
        online_->client->setOffline(true);
        return;
    }
    online_->client = std::make_unique<backend::Client>(
        *online_->service,
        [](std::function<void()> work) { engine::MainQueue::post(std::move(work)); });
}

bool GameManager::openStore(int busyTimeoutMs) {
    backend::ServiceOptions options;
    options.databasePath =
        g_dataDirectory.empty() ? ":memory:" : g_dataDirectory + "/backend.sqlite";
    options.seedDirectory = engine::Resources::root() + "/backend";
    options.titleId = settings_.titleId;
    options.busyTimeoutMs = busyTimeoutMs;
    options.checkInBackground = true;
    try {
        online_->ownedService = std::make_unique<backend::Service>(options);
        online_->ownedService->setBusyTimeout(backend::ServiceOptions{}.busyTimeoutMs);
        online_->service = online_->ownedService.get();
        // A check that already found damage (it can finish before this line runs) is
        // followed like one still running, so the store is never taken as open.
        online_->store = online_->ownedService->storeCheck() == backend::StoreCheck::Sound
                             ? Online::Store::Open
                             : Online::Store::Checking;
        return true;
    } catch (const backend::StoreOpenError& e) {
        const bool busy = e.reason() == backend::StoreOpenError::Reason::Busy;
        if (online_->store != Online::Store::Waiting || !busy) {
            engine::log(std::string("backend: the store cannot be opened (") + e.what() +
                        (busy ? "); trying again every second" : "); the file is left as it is"));
        }
        online_->store = busy ? Online::Store::Waiting : Online::Store::Failed;
        online_->storeProblem = e.reason();
        return false;
    }
}

bool GameManager::storeOpen() const {
    return online_->store == Online::Store::Open;
}

std::string GameManager::storeAlertText() const {
    switch (online_->storeProblem) {
        case backend::StoreOpenError::Reason::Busy:
            return getString(
                "다른 곳에서 실행 중인 게임이 저장 데이터를 사용하고 있어 기다리는 중입니다.\n"
                "확인을 누르면 게임을 종료합니다.");
        case backend::StoreOpenError::Reason::BadSeed:
            return getString(
                "게임 설치 파일이 손상되어 시작할 수 없습니다. 게임을 다시 설치해 주세요.\n"
                "확인을 누르면 게임을 종료합니다.");
        case backend::StoreOpenError::Reason::Damaged:
        case backend::StoreOpenError::Reason::Unusable:
            break;
    }
    return getString(
        "저장된 게임 데이터를 열 수 없습니다. 파일은 바꾸지 않고 그대로 두었습니다.\n"
        "확인을 누르면 게임을 종료합니다.");
}

void GameManager::showStoreAlert() {
    // The store alert of an earlier attempt gives way to the present one; it is the only way
    // another alert replaces one that cannot be closed.
    if (engine::GameObject* shown = online_->storeAlertObject.get()) engine::destroy(*shown);
    AlertDialog(
        storeAlertText(), [] { manager_detail::quitApplication(); }, true);
    online_->storeAlertObject = manager_detail::openAlert();
}

void GameManager::retryStore() {
    if (online_->store != Online::Store::Waiting) return;
    if (!openStore(kStoreRetryWaitMs)) {
        if (online_->store == Online::Store::Failed) {
            cancelInvoke("retryStore");
            showStoreAlert();
        }
        return;
    }
    cancelInvoke("retryStore");
    online_->client = std::make_unique<backend::Client>(
        *online_->service,
        [](std::function<void()> work) { engine::MainQueue::post(std::move(work)); });
    online_->standIn.reset();
    if (engine::GameObject* shown = online_->storeAlertObject.get()) engine::destroy(*shown);
    engine::log("backend: the store is open");
    // The sign-in that waited for the store goes on.
    if (!playerId.empty()) LogIn();
}

void GameManager::followStoreCheck() {
    // A run without a window waits for it, so the run plays the same however busy the
    // machine is; the window's title plays on meanwhile.
    backend::Service& service = *online_->service;
    switch (engine::Platform::headless() ? service.awaitStoreCheck() : service.storeCheck()) {
        case backend::StoreCheck::Running:
            return;
        case backend::StoreCheck::Sound:
            online_->store = Online::Store::Open;
            // The sign-in that waited for the check goes on.
            if (!playerId.empty()) LogIn();
            return;
        case backend::StoreCheck::Damaged:
            engine::log("backend: the store fails its check; the file is left as it is");
            online_->client->setOffline(true);
            online_->store = Online::Store::Failed;
            online_->storeProblem = backend::StoreOpenError::Reason::Damaged;
            return;
    }
}

void GameManager::update() {
    if (online_->store == Online::Store::Checking) followStoreCheck();
    // The store alert stays up while the store is not open, whatever scene is shown.
    if (online_->store == Online::Store::Open || online_->store == Online::Store::Checking ||
        online_->storeAlertObject) {
        return;
    }
    if (engine::Templates::has(DialogTemplates::Alert)) showStoreAlert();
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

    if (online_->store == Online::Store::Waiting || online_->store == Online::Store::Failed) {
        showStoreAlert();
        if (online_->store == Online::Store::Waiting) {
            handle("retryStore", [this] { retryStore(); });
            invokeRepeating("retryStore", kStoreRetrySeconds, kStoreRetrySeconds);
        }
    }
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
    // A later reading (the preferences read again) starts from empty tables: rows already
    // there would read as repeated keys and fail the table.
    RobotExcels.clear();
    QuestExcels.clear();
    EquipmentExcels.clear();
    TreasureExcels.clear();
    DrawExcels.clear();
    PilotExcels.clear();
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
