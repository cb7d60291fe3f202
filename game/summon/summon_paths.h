#pragma once
// The names of the draw screen's nodes (game/summon/draw_layout.cpp builds them) and of the
// artefact screen's (game/summon/treasure_layout.cpp), for their builders, controllers, the
// hub's tutorial and the tests. Paths start at the screen's root
// ("drawPopup", under the hub's main panel).

#include <string>

#include "game/core/data/node_path.h"

namespace draw_paths {

// The panel of the screen and of each of its result panels.
inline constexpr NodePath kChild{"Child"};
inline constexpr NodePath kCloseBtn{"CloseBtn"};

// The summoning gate, the rubies held and the rates button.
inline constexpr NodePath kDoor{"door"};
inline constexpr NodePath kRuby{"ruby"};
inline constexpr NodePath kItem{"item"};
inline constexpr NodePath kNum{"num"};
inline constexpr NodePath kRateBtn{"rateBtn"};

// The guarantee gauge: its caption, its backdrop (with the tip) and the bar.
inline constexpr NodePath kGauge{"gauge"};
inline constexpr NodePath kText{"text"};
inline constexpr NodePath kBg{"bg"};
inline constexpr NodePath kGage{"gage"};
inline constexpr NodePath kFore{"Fore"};

// The tabs "tap1".."tap4" (with the screen's close button) and the pages "1".."4" under
// "btns", each with its draw groups "item1" and "item10".
inline constexpr NodePath kTabs{"tap"};
inline JoinedPath tabName(int i) {
    return JoinedPath{std::string(kTabs) + std::to_string(i)};
}
inline constexpr NodePath kPages{"btns"};
inline constexpr NodePath kItemGroup{"item"};
inline JoinedPath groupName(const std::string& group) {
    return JoinedPath{std::string(kItemGroup) + group};
}
// A draw group: the button with the currency it costs, the caption above it and, for the
// single draw of the first page, the time left to the free draw.
inline constexpr NodePath kBuyBtn{"buyBtn"};
inline constexpr NodePath kTicket{"ticket"};
inline constexpr NodePath kGrade{"grade"};
inline constexpr NodePath kLeftTime{"lefttime"};
inline constexpr auto kRubyNum = kBuyBtn / kRuby / kNum;
inline constexpr auto kTicketNum = kBuyBtn / kTicket / kNum;
// The single draw of the first page: the first step of the hub's tutorial.
inline constexpr auto kFirstDraw = kChild / kPages / "1" / "item1" / kBuyBtn;

// The week's pickup on the pickup page.
inline constexpr NodePath kPickup{"pickup"};
inline constexpr NodePath kFrame{"frame"};
inline constexpr NodePath kImage{"image"};
inline constexpr NodePath kJob{"job"};
inline constexpr NodePath kDate{"date"};

// The result panels and the rates panel, each a hidden popup with its own "Child" panel.
inline constexpr NodePath kRobotPanel{"getRobotPopup"};
inline constexpr NodePath kPilotPanel{"getPilotPopup"};
inline constexpr NodePath kTenPanel{"draw10Popup"};
inline constexpr NodePath kRatePanel{"RatePopup"};

// A drawn robot's or pilot's panel: the backdrop, the figure, its title, stars and text, the
// "new" mark, the value rows under "des" and the copies held.
inline constexpr NodePath kBackdrop{"BG1"};
inline constexpr NodePath kRobotFigure{"char"};
inline constexpr NodePath kPilotFigure{"pilot"};
inline constexpr NodePath kTitle{"title"};
inline constexpr NodePath kNew{"new"};
inline constexpr NodePath kDes{"des"};
inline constexpr NodePath kHave{"have"};
// The value rows.
inline constexpr NodePath kHp{"hp"};
inline constexpr NodePath kAtk{"atk"};
inline constexpr NodePath kDef{"def"};
inline constexpr NodePath kRange{"range"};
inline constexpr NodePath kSkillRange{"skillrange"};
inline constexpr NodePath kAspd{"aspd"};
inline constexpr NodePath kMspd{"mspd"};
inline constexpr NodePath kAvoid{"avoid"};
inline constexpr NodePath kCrt{"crt"};
inline constexpr NodePath kCrtPwr{"crtpwr"};
inline constexpr NodePath kPierce{"pierce"};
inline constexpr NodePath kSkillSpd{"skillspd"};
inline constexpr NodePath kSkillPwr{"skillpwr"};
inline constexpr NodePath kBuff{"buff"};
inline constexpr NodePath kBombPwr{"bombpwr"};
inline constexpr NodePath kBombNum{"bombnum"};
inline constexpr NodePath kBombSpd{"bombspd"};
inline constexpr NodePath kShieldDuration{"shieldduraiton"};
inline constexpr NodePath kShieldSpd{"shieldspd"};
inline constexpr NodePath kBoosterDuration{"boosterduraiton"};
inline constexpr NodePath kBoosterSpd{"boosterspd"};

// The ten-draw panel: the list of the ten, its hidden model entry, and the draw again button.
inline constexpr NodePath kScroll{"scroll"};
inline constexpr NodePath kGrid{"grid"};
inline constexpr NodePath kFg{"fg"};
inline constexpr NodePath kFiveStarEffect{"5starEffect"};
inline constexpr NodePath kFourStarEffect{"4starEffect"};
inline constexpr NodePath kItemTitle{"itemtitle"};
inline constexpr NodePath kSkeletonEffect{"skeletonEffect"};
inline constexpr NodePath kAgainBtn{"againBtn"};

// The rates panel: a column per kind ("robot", "pilot"), a line per star count and the
// five-star units' rows with their "rate".
inline constexpr NodePath kRobotColumn{"robot"};
inline constexpr NodePath kPilotColumn{"pilot"};
inline constexpr NodePath kRate{"rate"};

}  // namespace draw_paths

namespace treasure_paths {

inline constexpr NodePath kChild{"Child"};
inline constexpr NodePath kCloseBtn{"CloseBtn"};
inline constexpr NodePath kTitle{"title"};
// The artefacts needed for the next upgrade, and the tickets held.
inline constexpr NodePath kDes{"des"};
inline constexpr NodePath kDrawNum{"drawnum"};
// The list of artefacts, each an entry named by its key (the hidden one is "item"): its
// backdrop, picture, title, level "lv", success rate "rate", value "des" and the upgrade
// button with its text and the copies held "have".
inline constexpr NodePath kList{"list"};
inline constexpr NodePath kGrid{"grid"};
inline constexpr auto kGridPath = kChild / kList / kGrid;
inline constexpr NodePath kItem{"item"};
inline constexpr NodePath kBg{"bg"};
inline constexpr NodePath kImage{"image"};
inline constexpr NodePath kLv{"lv"};
inline constexpr NodePath kRate{"rate"};
inline constexpr NodePath kUpgradeBtn{"upgradeBtn"};
inline constexpr NodePath kText{"text"};
inline constexpr NodePath kHave{"have"};
// The single and ten-draw buttons: the single one shows "free" with tickets, else its price
// look "image" (the ruby picture and its number "num"), as the ten-draw always does.
inline constexpr NodePath kDrawBtn{"drawBtn"};
inline constexpr NodePath kDraw10Btn{"draw10Btn"};
inline constexpr NodePath kFree{"free"};
inline constexpr NodePath kNum{"num"};
inline constexpr auto kPriceNum = kImage / kNum;
// The panel of one drawn artefact (its ray, picture, title, value and the button that draws
// again with the tickets held) and the ten-draw's (a scrolling grid of cells "0".."9", each
// with its picture, title and effect, and the button that draws ten again).
inline constexpr NodePath kDrawPopup{"drawPopup"};
inline constexpr NodePath kRay{"ray"};
inline constexpr NodePath kItemTitle{"itemtitle"};
inline constexpr NodePath kDraw10Popup{"draw10Popup"};
inline constexpr NodePath kScroll{"scroll"};
inline constexpr NodePath kSkeletonEffect{"skeletonEffect"};
inline constexpr NodePath kAgainBtn{"againBtn"};

}  // namespace treasure_paths
