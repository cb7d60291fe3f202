#include "game/lobby/register.h"

void registerLobby() {}
