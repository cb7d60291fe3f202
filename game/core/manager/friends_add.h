#pragma once
// What the sign-in needs of the raid-friend screen: the most raid friends a player keeps.

#include <cstdint>

class FriendsAdd {
  public:
    // The most raid friends a player keeps; the sign-in trims the backend list to it.
    static inline std::int32_t maxFriendsNum = 5;
};
