#pragma once
// The names of the nodes of the hub's raid list, settings, shop, quest, check-in,
// rankings and chat screens (their templates are built in boss_popup.cpp, setting_popup.cpp,
// shop.cpp, quest_popup.cpp, check_in_popup.cpp, rank_page.cpp and chat_popup.cpp), for
// their builders, controllers and tests. Paths start at the screen's root.

#include <string>

#include "game/core/data/node_path.h"

namespace raid_list_paths {

inline constexpr NodePath kChild{"Child"};
inline constexpr NodePath kTitleBg{"titleBg"};
inline constexpr NodePath kTitle{"title"};
// The list of stages: each entry is named by its stage number.
inline constexpr NodePath kList{"list"};
inline constexpr NodePath kScroll{"scroll"};
inline constexpr NodePath kGrid{"grid"};
inline constexpr auto kGridPath = kChild / kList / kScroll / kGrid;
// The tickets (or the time to the next one) and the raid friends' button.
inline constexpr NodePath kFront{"front"};
inline constexpr NodePath kLeftTime{"lefttime"};
inline constexpr auto kTicketsPath = kChild / kFront / kLeftTime;
inline constexpr NodePath kFriendBtn{"FriendBtn"};
// A stage: its button with the boss's name (and, unlocked, its boss), or the lock over it.
inline constexpr NodePath kBg{"bg"};
inline constexpr NodePath kNum{"num"};
inline constexpr NodePath kLock{"lock"};
inline constexpr NodePath kIcon{"icon"};
// The boss's preview: its figure and the health gauge it hides.
inline constexpr NodePath kSkeleton{"skeleton"};
inline constexpr NodePath kHp{"hp"};

}  // namespace raid_list_paths

namespace settings_paths {

inline constexpr NodePath kChild{"Child"};
inline constexpr NodePath kTitleBg{"titleBg"};
inline constexpr NodePath kTitle{"title"};
inline constexpr NodePath kText{"text"};
// The toggles: their names tell SettingPopup::soundClick which one was pressed.
inline constexpr NodePath kMusic{"Music"};
inline constexpr NodePath kEffect{"Effect"};
inline constexpr NodePath kTip{"tip"};
inline constexpr NodePath kLanguageBtn{"languageBtn"};
inline constexpr NodePath kUserId{"userID"};
inline constexpr NodePath kUserName{"userName"};
inline constexpr NodePath kNameBtn{"nameBtn"};
// The buttons of SettingPopup::settingclick, which reads their names.
inline constexpr NodePath kCouponBtn{"couponBtn"};
inline constexpr NodePath kDogamBtn{"dogamBtn"};
inline constexpr NodePath kIntroBtn{"introBtn"};
inline constexpr NodePath kShareBtn{"shareBtn"};
inline constexpr NodePath kEmailBtn{"emailBtn"};
inline constexpr NodePath kDonateBtn{"donateBtn"};
inline constexpr NodePath kResetBtn{"resetBtn"};
inline constexpr NodePath kSnsGrid{"snsGrid"};
inline constexpr NodePath kCafeBtn{"cafeBtn"};
inline constexpr NodePath kTalkBtn{"talkBtn"};
// The dialogs over the settings, each with its "Child" panel: the language list, the name
// entry (with its price) and the coupon entry.
inline constexpr NodePath kLanguagePopup{"languagePopup"};
inline constexpr NodePath kGrid{"grid"};
inline constexpr NodePath kInputDialog{"InputDialog"};
inline constexpr NodePath kCouponDialog{"cuponDialog"};
inline constexpr NodePath kInput{"input"};
inline constexpr NodePath kHint{"hint"};
inline constexpr NodePath kImage{"image"};
inline constexpr NodePath kNum{"num"};
inline constexpr NodePath kOk{"ok"};
inline constexpr auto kChildInput = kChild / kInput;
inline constexpr auto kChildTip = kChild / kTip;
inline constexpr auto kChildOk = kChild / kOk;
inline constexpr auto kChildPrice = kChild / kImage / kNum;

}  // namespace settings_paths

namespace shop_paths {

inline constexpr NodePath kChild{"Child"};
inline constexpr NodePath kTitle{"title"};
inline constexpr NodePath kText{"text"};
// The tabs "TabBtn1".."TabBtn4" and their pages "page1".."page4", each a scrolling grid of
// cells named by what they sell (a store product, or "bolt", "freeruby", ...).
inline constexpr NodePath kTabBtn{"TabBtn"};
inline constexpr NodePath kPage{"page"};
inline JoinedPath tabName(int k) {
    return JoinedPath{std::string(kTabBtn) + std::to_string(k)};
}
inline JoinedPath pageName(int k) {
    return JoinedPath{std::string(kPage) + std::to_string(k)};
}
inline constexpr NodePath kScroll{"scroll"};
inline constexpr NodePath kGrid{"grid"};
// A cell: its backdrop, title and icon, the amount it gives, its buy button with the price (a
// ruby picture beside a price in rubies) or its video button, and a pass's days in use.
inline constexpr NodePath kBg{"bg"};
inline constexpr NodePath kIcon{"icon"};
inline constexpr NodePath kNum{"num"};
inline constexpr NodePath kBuy{"buy"};
inline constexpr NodePath kRuby{"ruby"};
inline constexpr NodePath kPrice{"price"};
inline constexpr NodePath kVideo{"video"};
inline constexpr NodePath kUse{"use"};
inline constexpr auto kBuyPrice = kBuy / kPrice;
// The cover while a store purchase is under way.
inline constexpr NodePath kWaiting{"Waiting"};
inline constexpr NodePath kCover{"cover"};
// The test store's purchase confirmation.
inline constexpr NodePath kConfirm{"purchaseConfirm"};
inline constexpr NodePath kDim{"dim"};
inline constexpr NodePath kYesButton{"yesButton"};
inline constexpr NodePath kNoButton{"noButton"};

}  // namespace shop_paths

namespace quest_paths {

inline constexpr NodePath kChild{"Child"};
inline constexpr NodePath kTitleBg{"titleBg"};
inline constexpr NodePath kTitle{"title"};
inline constexpr NodePath kCloseBtn{"CloseBtn"};
// The list of quests: each row is named by its quest's key.
inline constexpr NodePath kList{"list"};
inline constexpr NodePath kScroll{"scroll"};
inline constexpr NodePath kGrid{"grid"};
inline constexpr auto kScrollPath = kChild / kList / kScroll;
inline constexpr auto kGridPath = kScrollPath / kGrid;
// The button that claims every reward that is due.
inline constexpr NodePath kAllBtn{"allBtn"};
// A row: its title and description, the reward's icon with its amount, the claim button and
// the time attack's start button with its text and the time left.
inline constexpr NodePath kBg{"bg"};
inline constexpr NodePath kDes{"des"};
inline constexpr NodePath kAddItem{"addItem"};
inline constexpr NodePath kNum{"num"};
inline constexpr NodePath kBtn{"btn"};
inline constexpr NodePath kStart{"start"};
inline constexpr NodePath kText{"text"};
inline constexpr NodePath kLeftTime{"LeftTime"};
inline constexpr auto kRewardNum = kAddItem / kNum;
inline constexpr auto kStartLeftTime = kStart / kLeftTime;

}  // namespace quest_paths

namespace check_in_paths {

inline constexpr NodePath kChild{"Child"};
inline constexpr NodePath kTitleBg{"titleBg"};
inline constexpr NodePath kTitle{"title"};
// The days' cells, named "1".."14", and the time to the next claim.
inline constexpr NodePath kDes{"des"};
inline constexpr NodePath kGrid{"grid"};
inline constexpr auto kGridPath = kChild / kDes / kGrid;
inline constexpr NodePath kLeftCheckInNum{"LeftCheckInNum"};
// A day: its number, the reward's picture and amount, the mark of a claimed day and the frame
// around the day to claim.
inline constexpr NodePath kDay{"day"};
inline constexpr NodePath kImage{"image"};
inline constexpr NodePath kNum{"num"};
inline constexpr NodePath kCheck{"check"};
inline constexpr NodePath kFocus{"focus"};

}  // namespace check_in_paths

namespace rank_paths {

inline constexpr NodePath kChild{"Child"};
// The tabs "tap0".."tap3" and their scrolling lists "list0".."list3", each with a grid of rows
// named by the players' ids.
inline constexpr NodePath kTab{"tap"};
inline constexpr NodePath kList{"list"};
inline JoinedPath tabName(int k) {
    return JoinedPath{std::string(kTab) + std::to_string(k)};
}
inline JoinedPath listName(int k) {
    return JoinedPath{std::string(kList) + std::to_string(k)};
}
inline constexpr NodePath kGrid{"grid"};
// The player's own rank and best.
inline constexpr NodePath kMyInfo{"myInfo"};
inline constexpr NodePath kBg{"bg"};
inline constexpr NodePath kRank{"rank"};
inline constexpr NodePath kText{"text"};
inline constexpr auto kMyRank = kChild / kMyInfo / kRank;
inline constexpr auto kMyText = kChild / kMyInfo / kText;
// The side panel: the season's end, the rewards by rank and the claim of the duels' reward
// with its rubies.
inline constexpr NodePath kReward{"reward"};
inline constexpr NodePath kTitle{"title"};
inline constexpr NodePath kDetails{"details"};
inline constexpr NodePath kRewardBtn{"rewardBtn"};
inline constexpr NodePath kRuby{"ruby"};
inline constexpr NodePath kNum{"num"};
inline constexpr auto kRubyNum = kRuby / kNum;
// A row: the button that opens the player's view, the medal or the rank, the name and the
// points.
inline constexpr NodePath kDetail{"detail"};
inline constexpr NodePath kIcon{"icon"};
inline constexpr NodePath kRibbon{"ribbon"};
inline constexpr NodePath kName{"name"};
inline constexpr NodePath kPoint{"point"};
inline constexpr auto kIconRibbon = kIcon / kRibbon;
inline constexpr auto kIconRank = kIcon / kRank;

}  // namespace rank_paths

namespace chat_paths {

inline constexpr NodePath kChild{"Child"};
inline constexpr NodePath kTitleBg{"titleBg"};
inline constexpr NodePath kTitle{"title"};
// The scrolling list of lines, each a row named by its line's key.
inline constexpr NodePath kScroll{"scroll"};
inline constexpr NodePath kGrid{"grid"};
inline constexpr auto kGridPath = kChild / kScroll / kGrid;
// The entry with its typed text and hint, and the button that sends it.
inline constexpr NodePath kInput{"input"};
inline constexpr NodePath kText{"text"};
inline constexpr NodePath kHint{"hint"};
inline constexpr NodePath kSendBtn{"sendBtn"};
// The cover while the lines load.
inline constexpr NodePath kWaiting{"Waiting"};

}  // namespace chat_paths
