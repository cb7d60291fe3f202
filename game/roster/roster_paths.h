#pragma once
// The names of the roster screens' nodes that the hub's tutorial, the controllers and the tests
// find (game/roster/register.cpp builds them). Paths start at the screen's root.

#include <string>
#include <string_view>

#include "game/core/data/node_path.h"

namespace roster_paths {

// The panel of a screen and its close button.
inline constexpr NodePath kChild{"Child"};
inline constexpr NodePath kCloseBtn{"CloseBtn"};
inline constexpr NodePath kText{"text"};

// The team screen: the five places "char1".."char5" under "charlist", each with its figure.
inline constexpr NodePath kCharList{"charlist"};
inline constexpr NodePath kTeamPlace{"char"};
inline constexpr NodePath kSkeleton{"skeleton"};
inline JoinedPath teamPlace(int i) {
    return JoinedPath{std::string(kTeamPlace) + std::to_string(i)};
}
inline JoinedPath teamPlacePath(int i) {
    return kChild / kCharList / teamPlace(i);
}

// The robot screen: the team button and the robot choice's list (also the pilot screen's).
inline constexpr NodePath kTeamBtn{"teamBtn"};
inline constexpr auto kTeamBtnPath = kChild / kTeamBtn;
inline constexpr NodePath kScroll{"scroll"};
inline constexpr NodePath kGrid{"grid"};
inline constexpr auto kChoiceGrid = kChild / kCharList / kScroll / kGrid;

// The pieces the robot and pilot screens share: a picture with its backdrop, the slot of the
// partner (its picture, the "empty" picture of none and a caption), the spare copies (their
// picture, the gauge "hp" with its backdrop and text, the transcendence line) and the
// level-upgrade rows under "upgrade" (value "des", "level", "rate", gauge "hp" and the button
// "up" with the currency's "item" and its price "num").
inline constexpr NodePath kBg{"bg"};
inline constexpr NodePath kImage{"image"};
inline constexpr NodePath kEmpty{"empty"};
inline constexpr NodePath kCaption{"caption"};
inline constexpr NodePath kHave{"have"};
inline constexpr NodePath kHp{"hp"};
inline constexpr NodePath kOverText{"overtext"};
inline constexpr NodePath kUpgrade{"upgrade"};
inline constexpr NodePath kHpRow{"0_hp"};
inline constexpr NodePath kAttackRow{"1_attack"};
inline constexpr NodePath kDefenseRow{"2_defense"};
inline constexpr std::string_view kUpgradeRows[3] = {kHpRow, kAttackRow, kDefenseRow};
inline constexpr NodePath kDes{"des"};
inline constexpr NodePath kLevel{"level"};
inline constexpr NodePath kRate{"rate"};
inline constexpr NodePath kUp{"up"};
inline constexpr NodePath kItem{"item"};
inline constexpr NodePath kNum{"num"};
inline constexpr NodePath kOverBtn{"overBtn"};
inline constexpr NodePath kSaleBtn{"saleBtn"};

// The pilot screen: the owned pilots' list "list/pilotgrid", whose entries are "pilot" and the
// pilot's key (the hidden entry is "pilot"), each with its picture, riding mark "r" and frame
// "select"; the shown pilot "pilot" (its "title/name", figure and spare copies), the robot it
// rides "robot", the team buff and battle items under "des", the level rows and the buttons.
inline constexpr NodePath kList{"list"};
inline constexpr NodePath kPilotGrid{"pilotgrid"};
inline constexpr NodePath kPilot{"pilot"};
inline constexpr NodePath kRide{"r"};
inline constexpr NodePath kSelect{"select"};
inline JoinedPath pilotEntry(std::string_view key) {
    return JoinedPath{std::string(kPilot) + std::string(key)};
}
inline constexpr NodePath kTitle{"title"};
inline constexpr NodePath kName{"name"};
inline constexpr NodePath kRobot{"robot"};
inline constexpr NodePath kBuff{"buff"};
inline constexpr NodePath kRideBtn{"rideBtn"};
// A pilot's battle items under "des" (here and in the other player's view), each a row with
// its caption and value "num".
inline constexpr NodePath kBombPwr{"bombpwr"};
inline constexpr NodePath kBombNum{"bombnum"};
inline constexpr NodePath kBombSpd{"bombspd"};
inline constexpr NodePath kShieldDuration{"shieldduraiton"};
inline constexpr NodePath kShieldSpd{"shieldspd"};
inline constexpr NodePath kBoosterDuration{"boosterduraiton"};
inline constexpr NodePath kBoosterSpd{"boosterspd"};
// The robot choice over the pilot screen: its entries under kChoiceGrid are "hero" and the
// robot's key, each with its picture, job and the mark "p" of a robot with a pilot.
inline constexpr NodePath kRobotSelect{"robotselect"};
inline constexpr NodePath kHero{"hero"};
inline constexpr NodePath kJob{"job"};
inline constexpr NodePath kPilotMark{"p"};
inline JoinedPath heroEntry(std::string_view key) {
    return JoinedPath{std::string(kHero) + std::string(key)};
}

// A robot's derived stats under "des" (on the robot screen and in the other player's view),
// each a row with its caption and value "num".
inline constexpr NodePath kMoveSpeed{"mspd"};
inline constexpr NodePath kCritical{"crt"};
inline constexpr NodePath kAttackSpeed{"aspd"};
inline constexpr NodePath kCriticalPower{"crtpwr"};
inline constexpr NodePath kPierce{"pierce"};
inline constexpr NodePath kRange{"range"};
inline constexpr NodePath kSkillRange{"skillrange"};
inline constexpr NodePath kSkillSpeed{"skillspd"};
inline constexpr NodePath kSkillDes{"skilldes"};
// A robot's part slots under "wears", each with its picture, grade frame "fg" and "level".
inline constexpr NodePath kWears{"wears"};
inline constexpr NodePath kFg{"fg"};

// The other player's view: the name, the last visit "time" and the team's strength, the team's
// robots "robots/robotgrid" (entries "robot_" and the robot's key) and the pilots
// "pilots/pilotgrid" (entries as on the pilot screen); a tap opens the robot's panel
// "robotDetail" or the pilot's "pilotDetail", each with its "Child" and close button.
inline constexpr NodePath kTime{"time"};
inline constexpr NodePath kTotalStat{"totalstat"};
inline constexpr NodePath kRobotTitle{"robotTitle"};
inline constexpr NodePath kPilotTitle{"pilotTitle"};
inline constexpr NodePath kRobots{"robots"};
inline constexpr NodePath kRobotGrid{"robotgrid"};
inline constexpr NodePath kPilots{"pilots"};
inline constexpr NodePath kTeamRobot{"robot_"};
inline JoinedPath teamRobotEntry(std::string_view key) {
    return JoinedPath{std::string(kTeamRobot) + std::string(key)};
}
inline constexpr auto kRobotGridPath = kChild / kRobots / kRobotGrid;
inline constexpr auto kPilotGridPath = kChild / kPilots / kPilotGrid;
inline constexpr NodePath kRobotDetail{"robotDetail"};
inline constexpr NodePath kPilotDetail{"pilotDetail"};

// The collection book: every robot of the table in "robots/robotSelectgrid" (entries "robot_"
// and its key) and every pilot in "pilots/pilotSelectgrid" (entries "pilot_" and its key),
// each with its picture, name "des" and the "lock" (with its "icon") over one not owned.
inline constexpr NodePath kRobotSelectGrid{"robotSelectgrid"};
inline constexpr NodePath kPilotSelectGrid{"pilotSelectgrid"};
inline constexpr auto kBookRobotsPath = kChild / kRobots / kRobotSelectGrid;
inline constexpr auto kBookPilotsPath = kChild / kPilots / kPilotSelectGrid;
inline constexpr NodePath kBookRobot{"robot_"};
inline constexpr NodePath kBookPilot{"pilot_"};
inline JoinedPath bookRobotEntry(std::string_view key) {
    return JoinedPath{std::string(kBookRobot) + std::string(key)};
}
inline JoinedPath bookPilotEntry(std::string_view key) {
    return JoinedPath{std::string(kBookPilot) + std::string(key)};
}
inline constexpr NodePath kLock{"lock"};
inline constexpr NodePath kIcon{"icon"};

}  // namespace roster_paths
