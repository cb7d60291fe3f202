#include "game/summon/register.h"

void registerSummon() {}
