#pragma once
// The names of the nodes every battle scene shares (game/battle/battle_scene_parts.cpp builds
// them): the battlefield, the HUD's buttons, the effects over the field, the dark cover, the
// game-over panel, the video offer and the skill slot. The scenes' builders, controllers, the
// campaign's tutorial and the tests use them; each scene's own nodes are in its own table
// (campaign_paths.h, pvp_paths.h, raid_paths.h, defense_paths.h). Paths start at the UI root
// ("GameChild/...", "Camera/HUD/...") unless they say otherwise.

#include "game/core/data/node_path.h"

namespace battle_paths {

// ---- the roots
inline constexpr NodePath kUiRoot{"UI Root"};
inline constexpr NodePath kCamera{"Camera"};

// ---- the battlefield "GameChild", which the dark effects zoom
inline constexpr NodePath kGameChild{"GameChild"};
inline constexpr NodePath kBg{"bg"};
inline constexpr NodePath kGame{"Game"};
// The unit layers (the campaign's enemies, the robots of either side) and the shot layers.
inline constexpr NodePath kEnemyLayer{"EnemyLayer"};
inline constexpr NodePath kRobotLayer{"RobotLayer"};
inline constexpr NodePath kOtherRobotLayer{"Other_RobotLayer"};
inline constexpr NodePath kArrowLayer{"ArrowLayer"};
inline constexpr NodePath kDamageLayer{"DamageLayer"};
// One of the damage layer's hidden floating numbers.
inline constexpr NodePath kDamageNum{"damageNum"};
// The bomber above the screen.
inline constexpr NodePath kPlane{"plane"};
// A robot's object under its layer is "char{key}"; its skill slot "skill{key}".
inline constexpr NodePath kRobotPrefix{"char"};
inline constexpr NodePath kSlotPrefix{"skill"};
inline constexpr auto kField = kGameChild / kGame;
inline constexpr auto kFieldRobots = kField / kRobotLayer;

// ---- the HUD
inline constexpr NodePath kHud{"HUD"};
inline constexpr auto kCameraHud = kCamera / kHud;
// The item buttons: each with its "fill", "cover" ring, seconds "time" and count "num".
inline constexpr NodePath kShieldBtn{"shielddBtn"};
inline constexpr NodePath kBoosterBtn{"boosterBtn"};
inline constexpr NodePath kBombBtn{"bombBtn"};
inline constexpr NodePath kFill{"fill"};
inline constexpr NodePath kCover{"cover"};
inline constexpr NodePath kTime{"time"};
inline constexpr NodePath kBadge{"badge"};
inline constexpr NodePath kNum{"num"};
// The toggles and the pause button, each with its caption "text".
inline constexpr NodePath kAutoBtn{"autoBtn"};
inline constexpr NodePath kTimeBtn{"timeBtn"};
inline constexpr NodePath kPauseBtn{"pauseBtn"};
inline constexpr NodePath kText{"text"};
// The robots' skill bar, with the hidden slot "Skill" copied as "skill{key}" per robot.
inline constexpr NodePath kSkillLayer{"SkillLayer"};
inline constexpr NodePath kSkill{"Skill"};
inline constexpr auto kHudSkillLayer = kCameraHud / kSkillLayer;

// The counters of the campaign's and the defense's top row: the stage or wave, the clock, the
// enemies left, and the bolt and fuel counters (each an icon with its "num") on their bar.
inline constexpr NodePath kCounterBar{"counterBar"};
inline constexpr NodePath kDayNum{"dayNum"};
inline constexpr NodePath kPlayTime{"playTime"};
inline constexpr NodePath kEnemyNum{"enemyNum"};
inline constexpr NodePath kBolt{"bolt"};
inline constexpr NodePath kFuel{"fuel"};
inline constexpr auto kHudDayNum = kCameraHud / kDayNum;
inline constexpr auto kHudEnemyNum = kCameraHud / kEnemyNum;
inline constexpr auto kHudBoltNum = kCameraHud / kBolt / kNum;
inline constexpr auto kHudFuelNum = kCameraHud / kFuel / kNum;
// The boss bar of the campaign and the raid, and the count-in of the duel and the raid.
inline constexpr NodePath kBossHealthBar{"BossHealthBar"};
inline constexpr NodePath kReadyCount{"ReadyCount"};

// ---- a skill slot (the template kSkillSlotTemplate): its frame, the dimmed portrait "bg",
// the portrait button "SkillBtn" (with "cover" and "time"), the health bar "hp" and the pilot's
// buff icon "buff".
inline constexpr NodePath kFrame{"frame"};
inline constexpr NodePath kSkillBtn{"SkillBtn"};
inline constexpr NodePath kHp{"hp"};
inline constexpr NodePath kBuff{"buff"};

// ---- the effects over the field
inline constexpr NodePath kEffects{"Effects"};
inline constexpr NodePath kRedEffect{"RedEffect"};
// The skill cut-in with its dark tip "bg" and the skill's "name".
inline constexpr NodePath kSkillName{"SkillName"};
inline constexpr NodePath kName{"name"};
inline constexpr NodePath kBombPilot{"BombPilot"};
inline constexpr NodePath kBossWarning{"BossWarning"};

// ---- the dark cover and its title card (with its "text")
inline constexpr NodePath kDarkEffect{"DarkEffect"};
inline constexpr NodePath kShade{"shade"};
inline constexpr NodePath kDarkImage{"DarkImage"};
inline constexpr auto kCameraDarkEffect = kCamera / kDarkEffect;
inline constexpr auto kCardText = kCameraDarkEffect / kDarkImage / kText;

// ---- the game-over panel: retry and the way back to the hub
inline constexpr NodePath kGameOver{"Game_Over"};
inline constexpr NodePath kDim{"dim"};
inline constexpr NodePath kTitle{"title"};
inline constexpr NodePath kRetryButton{"retryButton"};
inline constexpr NodePath kLobbyButton{"lobbyButton"};
inline constexpr auto kCameraGameOver = kCamera / kGameOver;

// A result's text lies in "Child/des/text" (the duel's result, the raid's lost panel); the
// campaign's clear panel and the raid's won panel list their items in "Child/list/scroll/grid",
// each row with its "image" and its "num".
inline constexpr NodePath kDes{"des"};
inline constexpr NodePath kList{"list"};
inline constexpr NodePath kScroll{"scroll"};
inline constexpr NodePath kScrollDrag{"scrollDrag"};
inline constexpr NodePath kGrid{"grid"};
inline constexpr NodePath kImage{"image"};

// ---- the video offer for the top speed
inline constexpr NodePath kRewardDialog{"RewardDialog"};
inline constexpr NodePath kChild{"Child"};
inline constexpr NodePath kVideoButton{"videoButton"};
inline constexpr NodePath kCloseButton{"closeButton"};
inline constexpr auto kCameraRewardDialog = kCamera / kRewardDialog;

// ---- the no-fuel popup over a battle ("Prefabs/NoFuelPopUP", built with the campaign's
// templates): its text, yes and close buttons, and the shop button "fuel" a battle hides.
inline constexpr NodePath kNoFuelTemplate{"Prefabs/NoFuelPopUP"};
inline constexpr NodePath kNoFuelPopup{"NoFuelPopUP"};
inline constexpr NodePath kYesButton{"yesButton"};
inline constexpr NodePath kShopButton{"fuel"};
inline constexpr NodePath kCloseBtn{"CloseBtn"};
inline constexpr NodePath kItem{"item"};
inline constexpr auto kChildText = kChild / kText;
inline constexpr auto kChildYes = kChild / kYesButton;
inline constexpr auto kChildShop = kChild / kShopButton;

}  // namespace battle_paths
