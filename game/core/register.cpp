/*
 * Sets up the core by calling the registration of the manager templates, the tooltip and the
 * scenes in turn.
 */
#include "game/core/register.h"

#include "game/core/manager/dialogs.h"
#include "game/core/scenes/scenes.h"
#include "game/core/widgets/toggle_btn.h"

void registerCore() {
    registerManagerTemplates();
    ShowTip::registerTemplate();
    registerCoreScenes();
}
