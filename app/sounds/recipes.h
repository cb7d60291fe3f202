#pragma once
// The recipe of every sound the game plays, by clip name ("button", "bgm_lobby").

#include <string_view>

#include "app/sounds/synth.h"

namespace sounds {

// Renders the clip `name` into `out` (already as long as the clip list says); false when no
// recipe has that name.
bool render(std::string_view name, Buffer& out);

// True for the looping music clips, whose tails ring into their beginnings.
bool isMusic(std::string_view name);

}  // namespace sounds
