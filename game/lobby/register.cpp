/*
 * Registers the hub's screens and templates, then the builder of its scene under kLobbyScene.
 */
#include "game/lobby/register.h"

#include "engine/core/scene.h"
#include "game/lobby/lobby_layout.h"
#include "game/lobby/lobby_scene.h"
#include "game/lobby/screens/register_screens.h"

void registerLobby() {
    registerLobbyScreens();
    registerLobbyTemplates();
    engine::Scenes::registerScene(kLobbyScene, buildLobbyScene);
}
