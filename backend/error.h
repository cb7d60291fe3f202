// Errors of the backend service and the outcome type its requests return.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace backend {

// Error numbers. The game checks a few of them by value (names taken, friend add refused);
// every other refusal of the service has its own number so callers can tell them apart.
namespace errc {
inline constexpr int InvalidParams = 1000;         // malformed or out-of-range input
inline constexpr int AccountNotFound = 1001;       // no player with that identifier or name
inline constexpr int UsernameNotAvailable = 1009;  // a name held by another account
inline constexpr int NameNotAvailable = 1058;      // display name taken by another player
inline constexpr int UsersAlreadyFriends = 1183;   // the friend is already on the list

inline constexpr int NotSignedIn = 1300;            // no valid session for the request
inline constexpr int PermissionDenied = 1301;       // another player's data or private key
inline constexpr int InsufficientFunds = 1302;      // a subtraction below zero
inline constexpr int UnknownCurrency = 1303;        // currency code the title does not define
inline constexpr int ValueTooLarge = 1304;          // a data value, tag or list beyond its limit
inline constexpr int InvalidDisplayName = 1305;     // length or characters of a display name
inline constexpr int CouponNotFound = 1306;         // no such coupon, or no uses left
inline constexpr int CouponAlreadyRedeemed = 1307;  // the player redeemed it before
inline constexpr int FriendListFull = 1308;         // the list holds its maximum
inline constexpr int NotFriends = 1309;             // no such entry on the list
inline constexpr int TagNotFound = 1310;            // the player carries no such tag
inline constexpr int DataChanged = 1311;            // a stored value differs from the expected one
inline constexpr int StoreError = 1320;             // the store failed; nothing was changed
inline constexpr int ConnectionError = 1330;        // the request never reached the service
}  // namespace errc

struct Error {
    int code = 0;
    std::string message;
};

// Empty value for requests that answer nothing beyond success.
struct Unit {};

// The result of a service request: a value or an error.
template <typename T>
class Outcome {
  public:
    Outcome(T value) : v_(std::move(value)) {}
    Outcome(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(v_); }
    T& value() & { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<1>(v_); }

  private:
    std::variant<T, Error> v_;
};

}  // namespace backend
