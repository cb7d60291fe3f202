/*
 * Registers the boss scene, then the friend screen's templates.
 */
#include "game/raid/register.h"

#include "game/raid/boss_scene_template.h"
#include "game/raid/friends_add.h"

void registerRaid() {
    registerBossScene();
    friends_add::registerTemplates();
}
