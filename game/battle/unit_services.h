#pragma once
// Sound and translation for the battle units, in one place so the units never reach the game
// manager themselves.

#include <string>
#include <string_view>

// Plays an effect clip ("Sounds/punch"), after `delay` seconds when not 0.
void unitSound(std::string_view clipPath, float delay = 0.0f);
// The shown text of a Korean literal in the player's language.
std::string unitString(std::string_view ko);
