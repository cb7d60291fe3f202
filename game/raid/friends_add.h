#pragma once
// The raid-friend screen (class FriendsAdd, declared in game/core/manager/friends_add.h so the
// sign-in can read its limit): its template "Prefabs/FriendsAdd" and the row template.

#include "game/core/manager/friends_add.h"

namespace friends_add {

// The row template the screen copies once per friend: "idx", "detail" (robot picture), "name",
// the view button "view" (rankClick) and the removal button "remove" (unregisterBtn).
inline constexpr const char* kRowTemplate = "Prefabs/raid/friendRow";

// What the screen shows as a friend's name: the backend's display name, a stored two-letter
// name ("ab.") without its dot.
std::string shownName(const backend::FriendInfo& f);

// Registers "Prefabs/FriendsAdd" and the row template.
void registerTemplates();

}  // namespace friends_add
