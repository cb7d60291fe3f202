/*
 * Passes the duel's registration on to the scene template's own function.
 */
#include "game/pvp/register.h"

#include "game/pvp/pvp_scene_template.h"

void registerPvp() {
    registerPvpScene();
}
