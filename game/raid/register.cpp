#include "game/raid/register.h"

#include "game/raid/boss_scene_template.h"

void registerRaid() {
    registerBossScene();
}
