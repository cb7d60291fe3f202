#include "game/defense/register.h"

#include "game/defense/defense_scene_template.h"
#include "game/defense/defense_units.h"

void registerDefense() {
    // The hub enters the defense once the scene is registered: only with its units.
    if (defense_units::available()) registerDefenseScene();
}
