// The names of the backend's requests: the failure controls and request log of the client, and
// the paths of the hosted service ("/v1/<name>"), use them.
#pragma once

namespace backend {

// Request names, as used by the failure controls and the request log.
namespace request {
inline constexpr const char* LoginWithCustomId = "loginWithCustomId";
inline constexpr const char* GetTime = "getTime";
inline constexpr const char* GetAccountInfo = "getAccountInfo";
inline constexpr const char* UpdateDisplayName = "updateDisplayName";
inline constexpr const char* UpdateAvatarUrl = "updateAvatarUrl";
inline constexpr const char* GetUserData = "getUserData";
inline constexpr const char* UpdateUserData = "updateUserData";
inline constexpr const char* UpdateUserDataAndCurrencies = "updateUserDataAndCurrencies";
inline constexpr const char* GetInventory = "getInventory";
inline constexpr const char* AddVirtualCurrency = "addVirtualCurrency";
inline constexpr const char* SubtractVirtualCurrency = "subtractVirtualCurrency";
inline constexpr const char* UpdateStatistics = "updateStatistics";
inline constexpr const char* GetLeaderboard = "getLeaderboard";
inline constexpr const char* GetLeaderboardAroundPlayer = "getLeaderboardAroundPlayer";
inline constexpr const char* GetFriends = "getFriends";
inline constexpr const char* AddFriend = "addFriend";
inline constexpr const char* RemoveFriend = "removeFriend";
inline constexpr const char* GetTitleData = "getTitleData";
inline constexpr const char* GetTitleNews = "getTitleNews";
inline constexpr const char* RedeemCoupon = "redeemCoupon";
inline constexpr const char* RedeemCouponWithGrant = "redeemCouponWithGrant";
inline constexpr const char* GetPlayerTags = "getPlayerTags";
inline constexpr const char* AddPlayerTag = "addPlayerTag";
inline constexpr const char* RemovePlayerTag = "removePlayerTag";
inline constexpr const char* GetFriendsOf = "getFriendsOf";
inline constexpr const char* AddCallerToFriendsOf = "addCallerToFriendsOf";
inline constexpr const char* RemoveCallerFromFriendsOf = "removeCallerFromFriendsOf";
}  // namespace request

}  // namespace backend
