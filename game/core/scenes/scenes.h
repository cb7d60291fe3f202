#pragma once
// The scenes of the game core, registered with the engine's scene manager by name:
//   "Title"   the title scene (TitleScene)
//   "Intro"   the opening story (IntroScene)
//   "Loading" a spinner that loads "Title" in the background (Loading)
//   "Lobby"   a stand-in for the hub until the hub scene exists: an object "LobbyScene" with a
//             label, which the hub scene's own registration replaces.

#include "game/core/scenes/intro_scene.h"
#include "game/core/scenes/loading.h"
#include "game/core/scenes/title_scene.h"

inline constexpr const char* kLobbySceneName = "Lobby";

// Registers the four scenes; "Lobby" only when no other scene of that name is registered.
// Safe to call more than once.
void registerCoreScenes();

// The scene builders, for tests that build a scene in place.
void buildTitleScene();
void buildIntroScene();
void buildLoadingScene();
void buildLobbyPlaceholderScene();
