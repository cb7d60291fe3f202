#pragma once
// The names of the duel scene's own nodes (game/pvp/pvp_scene_template.cpp builds them), for the
// builder, the controller and the tests; the nodes every battle scene shares are in
// game/battle/battle_paths.h. Paths start at the UI root unless they say otherwise.

#include "game/battle/battle_paths.h"
#include "game/core/data/node_path.h"

namespace pvp_paths {

using namespace battle_paths;

// ---- the controller under the camera
inline constexpr NodePath kPvpScene{"PvpScene"};

// ---- the HUD's top row: both players' bars and names, and the count-in
inline constexpr NodePath kUserBar{"userBar"};
inline constexpr NodePath kOtherBar{"otherBar"};
inline constexpr NodePath kUserName{"UserName"};
inline constexpr NodePath kVs{"vs"};
inline constexpr NodePath kOtherName{"OtherName"};

// ---- the result "Game_Over" (a popup of its own): its text in "Child/des/text", the way back
// to the hub and the OK button
inline constexpr NodePath kOkButton{"okButton"};
inline constexpr auto kResultText = kChild / kDes / kText;
inline constexpr auto kCameraResult = kCamera / kGameOver / kChild;

// ---- the opponent robot's bar ("Prefabs/enemyhp"), copied under it as "hp"
inline constexpr NodePath kEnemyHpTemplate{"Prefabs/enemyhp"};

}  // namespace pvp_paths
