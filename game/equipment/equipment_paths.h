#pragma once
// The names of the equipment screen's nodes that its controllers and tests find (its template
// is built in game/equipment/register.cpp). Paths start at the screen's root; a panel's paths
// start at the panel.

#include <string>

#include "game/core/data/node_path.h"

namespace equipment_paths {

inline constexpr NodePath kChild{"Child"};
// The parts held against the capacity, and the button that opens the expansion panel.
inline constexpr NodePath kInvenText{"invenText"};
inline constexpr NodePath kPlusBtn{"plusBtn"};

// A panel over the screen: its dim, and its "Child" with the backdrop, title and close button.
inline constexpr NodePath kDim{"dim"};
inline constexpr NodePath kBg{"bg"};
inline constexpr NodePath kTitleText{"titleText"};
inline constexpr NodePath kCloseBtn{"CloseBtn"};

// The expansion panel: the capacity line "up" and the price (the ruby picture and its "num")
// under "des", and the button that pays for five more places.
inline constexpr NodePath kInvenSizePopup{"invenSizePopup"};
inline constexpr NodePath kDes{"des"};
inline constexpr NodePath kUp{"up"};
inline constexpr NodePath kRuby{"ruby"};
inline constexpr NodePath kNum{"num"};
inline constexpr NodePath kInvenUpBtn{"invenUpBtn"};
inline constexpr auto kExpansionLine = kChild / kDes / kUp;
inline constexpr auto kExpansionPrice = kChild / kDes / kRuby;
inline constexpr auto kExpansionPriceNum = kExpansionPrice / kNum;

// The sell-all panel, opened by its button on the screen: its note "des" and its buttons, one
// per grade named by the grade ("3", "4", "5": every part up to it) and "total".
inline constexpr NodePath kTotalSaleBtn{"totalsaleBtn"};
inline constexpr NodePath kTotalSalePopup{"totalsalePopup"};
inline constexpr NodePath kSellAll{"total"};
inline JoinedPath sellUpToGrade(int grade) {
    return JoinedPath{std::to_string(grade)};
}

}  // namespace equipment_paths
