/*
 * Forwards both helpers unchanged to gameServices(), which is asked afresh on each call.
 */
#include "game/battle/unit_services.h"

#include "game/core/services/game_services.h"

void unitSound(std::string_view clipPath, float delay) {
    gameServices().Effect_sound(clipPath, delay);
}

std::string unitString(std::string_view ko) {
    return gameServices().getString(ko);
}
