#pragma once
// The names of the campaign scene's own nodes (game/battle/game_scene_template.cpp builds them)
// and of its templates (the clear panel, its item row, the no-fuel popup, the flying pickup),
// for the builder, the controller, the wave manager's clear, the tutorial and the tests. The
// nodes every battle scene shares are in battle_paths.h. Paths start at the UI root unless they
// say otherwise.

#include "game/battle/battle_paths.h"
#include "game/core/data/node_path.h"

namespace campaign_paths {

using namespace battle_paths;

// ---- the controller and the wave manager beside it, under the camera
inline constexpr NodePath kGameScene{"GameScene"};
inline constexpr NodePath kWaveManager{"WaveManager"};

// ---- the HUD's top row, beside the counters and the boss bar of battle_paths.h
inline constexpr NodePath kStageBar{"stageBar"};

// ---- the cut-ins of its own: the skill's pilot and the wind
inline constexpr NodePath kSkillPilot{"skillpilot"};
inline constexpr NodePath kWind{"wind"};

// ---- the title card's place name (beside its "text")
inline constexpr NodePath kLocation{"location"};

// ---- the battle tutorial's overlay: the tip, its "text", the finger and the skip button
inline constexpr NodePath kTutorialPopup{"TutorialPopup"};
inline constexpr NodePath kTip{"tip"};
inline constexpr NodePath kFinger{"finger"};
inline constexpr NodePath kSkip{"skip"};
inline constexpr auto kCameraTutorialPopup = kCamera / kTutorialPopup;
// The tutorial's targets in step order; "_num" stands for the leader's key.
inline constexpr NodePath kLeaderPlaceholder{"_num"};
inline constexpr auto kTutorialRobot = kFieldRobots / "char_num";
inline constexpr auto kTutorialAuto = kCameraHud / kAutoBtn;
inline constexpr auto kTutorialShield = kCameraHud / kShieldBtn;
inline constexpr auto kTutorialBooster = kCameraHud / kBoosterBtn;
inline constexpr auto kTutorialBomb = kCameraHud / kBombBtn;
inline constexpr auto kTutorialSkill = kHudSkillLayer / "skill_num";
inline constexpr auto kTutorialSpeed = kCameraHud / kTimeBtn;

// ---- the clear panel "Prefabs/Day_clear", opened as "Day_clear" under the dark cover: the
// grade's "comment" and "stamp" and the clock "playtime" in "Child/Score", the items gathered
// in "Child/list/scroll/grid" copied from the hidden row "item", and the buttons
inline constexpr NodePath kDayClearTemplate{"Prefabs/Day_clear"};
inline constexpr NodePath kDayClear{"Day_clear"};
inline constexpr NodePath kScore{"Score"};
inline constexpr NodePath kComment{"comment"};
inline constexpr NodePath kStampBg{"stampBg"};
inline constexpr NodePath kStamp{"stamp"};
inline constexpr NodePath kPlaytime{"playtime"};
inline constexpr NodePath kNextButton{"nextButton"};
inline constexpr auto kScoreComment = kChild / kScore / kComment;
inline constexpr auto kScoreStamp = kChild / kScore / kStamp;
inline constexpr auto kScorePlaytime = kChild / kScore / kPlaytime;
inline constexpr auto kListScroll = kChild / kList / kScroll;
inline constexpr auto kListGrid = kListScroll / kGrid;
inline constexpr auto kListItem = kListScroll / kItem;
inline constexpr auto kCameraDayClear = kCameraDarkEffect / kDayClear;

// ---- a row of the items gathered ("Prefabs/battle/clearItem"): its picture and count
inline constexpr NodePath kClearItemTemplate{"Prefabs/battle/clearItem"};

}  // namespace campaign_paths
