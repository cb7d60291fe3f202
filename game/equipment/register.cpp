#include "game/equipment/register.h"

void registerEquipment() {}
