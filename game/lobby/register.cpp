#include "game/lobby/register.h"

#include "game/lobby/screens/register_screens.h"

void registerLobby() {
    registerLobbyScreens();
}
