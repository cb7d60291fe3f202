#pragma once
// Texts the hub shows in more than one place.

namespace lobby_text {

// A screen or battle mode that is not part of the game yet.
inline constexpr const char* kNotReady = "아직 준비 중입니다.";
// The backend answers have not arrived yet.
inline constexpr const char* kConnecting = "서버에 접속중입니다!.";

}  // namespace lobby_text
