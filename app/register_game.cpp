/*
 * Calls the registration functions of the game's libraries in one fixed order, with registerCore
 * last so that the entries of the other libraries are already in place.
 */
#include "app/register_game.h"

#include "game/battle/register.h"
#include "game/core/register.h"
#include "game/defense/register.h"
#include "game/equipment/register.h"
#include "game/lobby/register.h"
#include "game/pvp/register.h"
#include "game/raid/register.h"
#include "game/roster/register.h"
#include "game/summon/register.h"

namespace app {

void registerGame() {
    registerLobby();
    registerRoster();
    registerSummon();
    registerEquipment();
    registerDefense();
    registerRaid();
    registerBattle();
    registerPvp();
    registerCore();
}

}  // namespace app
