/*
 * Ties each screen's template name to its builder, so the screens can later be instantiated by
 * name.
 */
#include "game/summon/register.h"

#include "engine/core/templates.h"
#include "game/summon/draw_popup.h"
#include "game/summon/summon_layout.h"
#include "game/summon/treasure_popup.h"

void registerSummon() {
    engine::Templates::add(DrawPopup::kTemplate, buildDrawScreen);
    engine::Templates::add(TreasurePopup::kTemplate, buildArtefactScreen);
}
