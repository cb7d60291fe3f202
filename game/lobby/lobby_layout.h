#pragma once
// The hub scene "Lobby" and the templates the hub owns.

// Builds the hub scene: the main panel "Lobby" (under the UI root) with its controller, the
// menu, the counters and the battle buttons, and its popups under the UI camera.
void buildLobbyScene();

// The no-fuel popup "Prefabs/NoFuelPopUP" and stand-in robot and pilot models
// ("Prefabs/char/char{0}", "Prefabs/pilot/pilot{0}") for keys that have none.
void registerLobbyTemplates();
