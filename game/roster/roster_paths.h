#pragma once
// The names of the roster screens' nodes that the hub's tutorial, the controllers and the tests
// find (game/roster/register.cpp builds them). Paths start at the screen's root.

#include <string>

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

}  // namespace roster_paths
