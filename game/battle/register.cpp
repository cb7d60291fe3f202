#include "game/battle/register.h"

void registerBattle() {}
