#pragma once
// The names of the raid scene's own nodes (game/raid/boss_scene_template.cpp builds them) and of
// the raid robots' name tag, for the builder, the controller, its result steps and the tests;
// the nodes every battle scene shares are in game/battle/battle_paths.h, the loot row's in
// game/battle/campaign_paths.h. Paths start at the UI root unless they say otherwise.

#include "game/battle/battle_paths.h"
#include "game/battle/campaign_paths.h"
#include "game/core/data/node_path.h"

namespace raid_paths {

using namespace battle_paths;

// ---- the controller under the camera
inline constexpr NodePath kBossScene{"BossScene"};

// ---- the HUD's top rows: the time limit, the boss bar and the count-in
inline constexpr NodePath kTimeIcon{"timeIcon"};
inline constexpr NodePath kTimeTitle{"timeTitle"};
inline constexpr NodePath kTimerHp{"TimerHP"};
inline constexpr NodePath kBossTitle{"bossTitle"};
inline constexpr auto kHudTimerText = kCameraHud / kTimerHp / kText;

// ---- the results, popups of their own: the lost panel "Game_Over" with its text in
// "Child/des/text", the won panel "Game_clear" with its row of loot in
// "Child/list/scroll/grid" copied from the hidden row "item"; each with the way back to the hub
inline constexpr NodePath kGameClear{"Game_clear"};
inline constexpr auto kLostText = kChild / kDes / kText;
inline constexpr auto kLootGrid = kChild / kList / kScroll / kGrid;
inline constexpr auto kCameraLostText = kCamera / kGameOver / kLostText;
inline constexpr auto kCameraGameClear = kCamera / kGameClear;
inline constexpr auto kCameraLootGrid = kCameraGameClear / kLootGrid;
inline constexpr auto kLootRowTemplate = campaign_paths::kClearItemTemplate;

// ---- the name tag over a raid robot ("Prefabs/UserName", copied under it as "UserName"): the
// display name "name"
inline constexpr NodePath kUserNameTemplate{"Prefabs/UserName"};
inline constexpr NodePath kUserName{"UserName"};

}  // namespace raid_paths
