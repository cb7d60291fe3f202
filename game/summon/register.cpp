#include "game/summon/register.h"

#include "engine/core/templates.h"
#include "game/summon/draw_popup.h"
#include "game/summon/summon_layout.h"

void registerSummon() {
    engine::Templates::add(DrawPopup::kTemplate, buildDrawScreen);
}
