#include "game/battle/register.h"

#include "game/battle/enemy_templates.h"
#include "game/battle/game_scene_template.h"

void registerBattle() {
    enemy_templates::registerAll();
    registerGameScene();
}
