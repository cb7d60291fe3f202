#pragma once
// The names of the nodes of the hub's raid list, settings and shop screens (their templates are
// built in boss_popup.cpp, setting_popup.cpp and shop.cpp), for their builders, controllers and
// tests. Paths start at the screen's root.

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
