/*
 * Runs the unit template, enemy template and game scene registrations, in that order.
 */
#include "game/battle/register.h"

#include "game/battle/enemy_templates.h"
#include "game/battle/game_scene_template.h"
#include "game/battle/unit_templates.h"

void registerBattle() {
    registerUnitTemplates();
    enemy_templates::registerAll();
    registerGameScene();
}
