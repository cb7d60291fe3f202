#pragma once
// The duel: the scene "PvP" and its templates.

void registerPvp();
