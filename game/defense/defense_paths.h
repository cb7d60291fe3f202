#pragma once
// The names of the defense scene's own nodes (game/defense/defense_scene_template.cpp builds
// them) and of the tower screen's (game/defense/tower_popup_layout.cpp), for the builders, the
// controller, the wave manager, the tower, the screen and the tests; the nodes every battle
// scene shares are in game/battle/battle_paths.h. Paths start at the UI root unless they say
// otherwise.

#include "game/battle/battle_paths.h"
#include "game/core/data/node_path.h"

namespace defense_paths {

using namespace battle_paths;

// ---- the controller and the wave manager under the camera
inline constexpr NodePath kDefenseScene{"DefenseScene"};
inline constexpr NodePath kDefenseManager{"DefenseManager"};

// ---- the field "Field" (not zoomed): the backdrop "bg", the lane strips "lane1" to "lane3"
// under "lanes", and "Game" with the tower and the unit and shot layers
inline constexpr NodePath kFieldRoot{"Field"};
inline constexpr NodePath kLanes{"lanes"};
inline constexpr NodePath kLanePrefix{"lane"};
inline constexpr auto kDefenseField = kFieldRoot / kGame;
// The tower: its "skeleton", its bar "hp" (battle_paths::kHp).
inline constexpr NodePath kTower{"Tower"};
inline constexpr NodePath kSkeleton{"skeleton"};

// ---- the HUD's top bar, beside the counters of battle_paths.h: its bar, the wave's word
// and the ruby counter
inline constexpr NodePath kWaveBar{"waveBar"};
inline constexpr NodePath kWaveWord{"waveWord"};
inline constexpr NodePath kRuby{"ruby"};
inline constexpr auto kHudRubyNum = kCameraHud / kRuby / kNum;

// ---- the tower screen ("Prefabs/towerPopup", opened as "towerPopup" under the camera): a row
// per stat ("0_hp", "1_attack", "2_defense", "3_aspd") in "upgrade", each with its "caption",
// "level", value "des", chance "rate", gauge "hp" and the button "up" showing the currency
// "item" and the price "num"
inline constexpr NodePath kTowerPopupTemplate{"Prefabs/towerPopup"};
inline constexpr NodePath kTowerPopup{"towerPopup"};
inline constexpr NodePath kTitleBg{"titleBg"};
inline constexpr NodePath kUpgrade{"upgrade"};
inline constexpr NodePath kHpRow{"0_hp"};
inline constexpr NodePath kAttackRow{"1_attack"};
inline constexpr NodePath kDefenseRow{"2_defense"};
inline constexpr NodePath kSpeedRow{"3_aspd"};
inline constexpr NodePath kCaption{"caption"};
inline constexpr NodePath kLevel{"level"};
inline constexpr NodePath kRate{"rate"};
inline constexpr NodePath kUp{"up"};
inline constexpr NodePath kFore{"Fore"};
inline constexpr auto kUpItem = kUp / kItem;
inline constexpr auto kUpNum = kUp / kNum;
inline constexpr auto kCameraTowerPopup = kCamera / kTowerPopup;

}  // namespace defense_paths
