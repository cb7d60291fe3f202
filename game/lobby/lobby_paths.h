#pragma once
// The names of the hub scene's nodes (game/lobby/lobby_layout.cpp builds them), for its builder,
// its controller, its tutorial and its tests. Paths of the main panel start at the UI root
// ("Lobby/..."); the popups' at the UI camera ("Camera/GamePopup/...").

#include "game/core/data/node_path.h"

namespace lobby_paths {

// ---- under the UI root
inline constexpr NodePath kUiRoot{"UI Root"};
inline constexpr NodePath kCamera{"Camera"};
// The hub's main panel, with the controller.
inline constexpr NodePath kLobby{"Lobby"};

// ---- the main panel
inline constexpr NodePath kBackground{"bg"};
inline constexpr auto kRobotLayer = kLobby / "RobotLayer";

// The top bar: the player, the currencies and the settings.
inline constexpr auto kTopPanel = kLobby / "TopPanel";
inline constexpr NodePath kCharacterInfo{"characterInfo"};
inline constexpr NodePath kPlayerName{"playerName"};
inline constexpr auto kPlayerNamePath = kTopPanel / kCharacterInfo / kPlayerName;
// A currency of the top bar: "ruby", "gold", "bolt", "fuel", each with its icon and number;
// the ruby's and the gold's "+" button into the shop takes the currency's name.
inline constexpr NodePath kRuby{"ruby"};
inline constexpr NodePath kGold{"gold"};
inline constexpr NodePath kBolt{"bolt"};
inline constexpr NodePath kFuel{"fuel"};
inline constexpr NodePath kItem{"item"};
inline constexpr NodePath kNum{"num"};
inline constexpr NodePath kSettings{"settings"};

// The episode panel and the battle items under the top bar.
inline constexpr auto kStageInfo = kLobby / "stageInfo";
inline constexpr NodePath kEpisode{"episode"};
inline constexpr NodePath kDes1{"des1"};
inline constexpr NodePath kDes2{"des2"};
inline constexpr auto kItems = kLobby / "items";
inline constexpr NodePath kBooster{"booster"};
inline constexpr NodePath kShield{"shield"};
inline constexpr NodePath kBomb{"bomb"};

// The menu buttons are named for what they open (LobbyScene::BtnClick reads the name); each
// has its "icon", its caption "text" and, where it has one, its "new" marker.
inline constexpr NodePath kIcon{"icon"};
inline constexpr NodePath kText{"text"};
inline constexpr NodePath kNew{"new"};
inline constexpr auto kLeftPanel = kLobby / "leftPanel";
inline constexpr NodePath kQuest{"quest"};
inline constexpr NodePath kCheckIn{"checkIn"};
inline constexpr NodePath kRanking{"ranking"};
inline constexpr NodePath kChat{"chat"};

// The battle entries.
inline constexpr auto kRightPanel = kLobby / "rightPanel";
inline constexpr NodePath kBattle{"battle"};
inline constexpr NodePath kPvp{"pvp"};
inline constexpr NodePath kLeftPvpNum{"LeftPvpNum"};
inline constexpr NodePath kBoss{"boss"};
inline constexpr NodePath kDefense{"defense"};
inline constexpr auto kBattlePath = kRightPanel / kBattle;

// The bottom row.
inline constexpr auto kDownPanel = kLobby / "DownPanel";
inline constexpr NodePath kRobotUpgrade{"robotupgrade"};
inline constexpr NodePath kPilot{"pilot"};
inline constexpr NodePath kTeam{"team"};
inline constexpr NodePath kDraw{"draw"};
inline constexpr NodePath kArtefacts{"oopats"};
inline constexpr NodePath kShop{"shop"};

// ---- the popups under the UI camera
// The campaign's and the defense's start popups.
inline constexpr NodePath kGamePopup{"GamePopup"};
inline constexpr NodePath kWavePopup{"WavePopup"};
inline constexpr NodePath kChild{"Child"};
inline constexpr NodePath kTitle{"title"};
inline constexpr NodePath kTopText{"top_txt"};
inline constexpr NodePath kMin{"min"};
inline constexpr NodePath kMax{"max"};
inline constexpr NodePath kSlider{"slider"};
inline constexpr NodePath kRepeat{"repeat"};
inline constexpr NodePath kOk{"ok"};
inline constexpr NodePath kCloseBtn{"CloseBtn"};
inline constexpr auto kChildTopText = kChild / kTopText;
inline constexpr auto kChildMin = kChild / kMin;
inline constexpr auto kChildMax = kChild / kMax;
inline constexpr auto kChildSlider = kChild / kSlider;
inline constexpr auto kChildRepeat = kChild / kRepeat;
inline constexpr auto kChildOk = kChild / kOk;

// The reward offer of the ringing phone.
inline constexpr NodePath kRewardDialog{"RewardDialog"};
inline constexpr NodePath kImage{"image"};
inline constexpr NodePath kWatch{"watch"};
inline constexpr auto kRewardImage = kChild / kItem / kImage;
inline constexpr auto kRewardNum = kChild / kItem / kNum;
inline constexpr NodePath kPhone{"Phone"};

// The tutorial overlay: its text and its pointing finger.
inline constexpr NodePath kTutorialPopup{"TutorialPopup"};
inline constexpr NodePath kFinger{"finger"};

// The no-fuel popup and the review request.
inline constexpr NodePath kNoFuelTemplate{"Prefabs/NoFuelPopUP"};
inline constexpr NodePath kNoFuelPopup{"NoFuelPopUP"};
inline constexpr NodePath kReviewDialog{"ReviewDialog"};

// A robot model walking on the hub's ground, named by its robot key: its level label.
inline constexpr NodePath kLevel{"lv"};

}  // namespace lobby_paths
