#include "game/roster/register.h"

void registerRoster() {}
