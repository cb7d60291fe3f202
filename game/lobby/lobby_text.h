#pragma once
// Texts the hub shows in more than one place.

namespace lobby_text {

// The backend answers have not arrived yet.
inline constexpr const char* kConnecting = "서버에 접속중입니다!.";

}  // namespace lobby_text
