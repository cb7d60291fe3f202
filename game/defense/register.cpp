#include "game/defense/register.h"

#include "game/defense/defense_scene_template.h"
#include "game/defense/tower_popup.h"

void registerDefense() {
    // The tower upgrade screen, which the scene opens by path.
    tower_popup::registerTemplates();
    registerDefenseScene();
}
