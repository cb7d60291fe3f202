#include "game/core/manager/game_manager.h"
#include "game/core/manager/detail/manager_state.h"

void GameManager::AlertDialog(const std::string&, Func, bool) {}
void GameManager::Dialog(const std::string&, const std::string&, Func) {}
void GameManager::Toast(const std::string&) {}
void GameManager::Effect_sound(const engine::AudioClip*, float) {}
void GameManager::Effect_sound(std::string_view, float) {}
void GameManager::Bg_sound(const engine::AudioClip*) {}
void GameManager::Bg_sound(std::string_view) {}
void GameManager::Btn_sound() {}
void GameManager::gotoReview() {}
void GameManager::createAudioSources() {}
void GameManager::applySoundPreferences() {}
void GameManager::onApplicationPause(bool) {}
