#include "game/battle/register.h"

#include "game/battle/enemy_templates.h"

void registerBattle() {
    enemy_templates::registerAll();
}
