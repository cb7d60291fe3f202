#include "game/battle/unit_services.h"

#include "game/core/manager/game_manager.h"

void unitSound(std::string_view clipPath, float delay) {
    if (GameManager* gm = GameManager::_instance.get()) gm->Effect_sound(clipPath, delay);
}

std::string unitString(std::string_view ko) {
    if (GameManager* gm = GameManager::_instance.get()) return gm->getString(ko);
    return std::string(ko);
}
