#pragma once
// Registers the scene "PvP" and the opponent robot's bar "Prefabs/enemyhp". Called by
// registerPvp().

void registerPvpScene();
