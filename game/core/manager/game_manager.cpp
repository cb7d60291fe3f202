#include "game/core/manager/game_manager.h"

bool GameManager::isShuttingDown = false;

struct GameManager::Online {};

GameManager::GameManager() = default;
GameManager::~GameManager() = default;

GameManager* GameManager::Instance() { return nullptr; }
void GameManager::setDataDirectory(std::string) {}
void GameManager::useBackend(backend::Service*) {}
GameSettings GameSettings::load() { return {}; }
void GameManager::getInitValue(int) {}
void GameManager::lanuageInit() {}
std::string GameManager::getString(std::string_view ko) const { return std::string(ko); }
void GameManager::readExels() {}
void GameManager::LogIn() {}
void GameManager::OnUserLoginSucceeded() {}
void GameManager::OnUserLoginFailed() {}
void GameManager::saveUserDataToServer(const std::map<std::string, std::string>&) {}
void GameManager::saveAllUserDataToServer() {}
void GameManager::saveTotalTime() {}
void GameManager::OnApiCallError(const backend::Error&) {}
backend::ErrorCallback GameManager::apiErrorCallback() { return nullptr; }
std::int64_t GameManager::serverSeconds() const { return 0; }
void GameManager::addRuby(std::int32_t) {}
void GameManager::resetServerData() {}
void GameManager::AlertDialog(const std::string&, Func, bool) {}
void GameManager::Dialog(const std::string&, const std::string&, Func) {}
void GameManager::Toast(const std::string&) {}
void GameManager::Effect_sound(const engine::AudioClip*, float) {}
void GameManager::Effect_sound(std::string_view, float) {}
void GameManager::Bg_sound(const engine::AudioClip*) {}
void GameManager::Bg_sound(std::string_view) {}
void GameManager::Btn_sound() {}
void GameManager::gotoReview() {}
void GameManager::ProductConsumed(const std::string&) {}
void GameManager::OnProductConsumed(const engine::StoreProduct&) {}
void GameManager::OnPurchaseFailed(const engine::StoreProduct&) {}
void GameManager::getPriceList() {}
void GameManager::sendChat(const std::string&) {}
void GameManager::changeScene(const std::string&, float, float) {}
void GameManager::LoadScene(const std::string&, float, float) {}
void GameManager::awake() {}
void GameManager::start() {}
void GameManager::onApplicationPause(bool) {}
void GameManager::onApplicationQuit() {}
void GameManager::onDestroy() {}
