#include "game/defense/register.h"

#include "game/defense/defense_scene_template.h"
#include "game/defense/defense_units.h"
#include "game/defense/tower_popup.h"

void registerDefense() {
    // The tower upgrade screen, which the scene opens by path.
    tower_popup::registerTemplates();
    // The hub enters the defense once the scene is registered: only with its units.
    if (defense_units::available()) registerDefenseScene();
}
