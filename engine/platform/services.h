#pragma once
// Platform services the game reaches through engine::Platform (platform.h): each an interface
// with a local (desktop) implementation and a test double (testing.h). Nothing here reaches
// the network. Events of asynchronous operations are delivered on the main thread during
// Platform::update, which runs in the input phase of a frame, never inside the call that
// started them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/callbacks.h"

namespace engine {

// The device: a stable identifier and the system language (numbers of language.h).
class DeviceService {
  public:
    virtual ~DeviceService() = default;
    virtual std::string deviceUniqueIdentifier() = 0;
    virtual int systemLanguage() = 0;
};

// The application: quitting, links and sharing.
class ApplicationService {
  public:
    virtual ~ApplicationService() = default;
    // Asks the application to quit; the main loop ends after the current frame.
    virtual void quit() = 0;
    virtual bool quitRequested() const = 0;
    // Opens a link (http, https, mailto or market) in the platform's viewer; others are refused.
    virtual void openUrl(std::string_view url) = 0;
    // Offers a text to the platform's sharing (subject may be empty).
    virtual void shareText(std::string_view subject, std::string_view text) = 0;

    // Called once when quit() is first asked.
    CallbackList<> onQuit;
};

// Local notifications: the application icon's badge number.
class NotificationService {
  public:
    virtual ~NotificationService() = default;
    virtual void initialize() = 0;
    virtual int badgeNumber() = 0;
    virtual void setBadgeNumber(int number) = 0;
};

// Platform game-services sign-in. The sign-in starts when the service is created (as on the
// phone) or on signIn(); one of the two events follows in a later frame.
class GameServicesService {
  public:
    virtual ~GameServicesService() = default;
    virtual void signIn() = 0;
    virtual bool isSignedIn() const = 0;
    // The signed-in account's identifier; empty while not signed in.
    virtual std::string accountId() const = 0;
    // Delivers due events (Platform::update calls it each frame).
    virtual void pump(float /*realDeltaSeconds*/) {}

    CallbackList<> onSignInSucceeded;
    CallbackList<const std::string&> onSignInFailed;  // reason
};

struct StoreProduct {
    std::string id;
    std::string title;
    std::string localizedPrice;  // as the store shows it, e.g. "₩1,200" or "$0.99"
    std::string currencyCode;    // "KRW", "USD", ...
    double price = 0;
};

// In-app purchases.
class StoreService {
  public:
    virtual ~StoreService() = default;
    // Registers the products the game sells (the catalogue gives ids and fallback texts the
    // local store shows as its own). onInitialized follows.
    virtual void initialize(const std::vector<StoreProduct>& catalogue) = 0;
    virtual bool isInitialized() const = 0;
    virtual std::vector<StoreProduct> products() const = 0;
    virtual std::optional<StoreProduct> product(std::string_view id) const = 0;
    // Starts a purchase; onPurchaseCompleted or onPurchaseFailed follows (later frame).
    virtual void purchase(std::string_view productId) = 0;
    virtual void pump(float /*realDeltaSeconds*/) {}

    // Stores that have no payment of their own (the desktop build) ask the player to confirm
    // a test purchase through this hook: it receives the product and a function to call with
    // the player's answer (true buys, false cancels). Without a hook such a store refuses
    // every purchase. Other stores ignore it.
    using Confirmation =
        std::function<void(const StoreProduct& product, std::function<void(bool)> answer)>;
    virtual void setPurchaseConfirmation(Confirmation /*confirm*/) {}

    CallbackList<> onInitialized;
    CallbackList<const std::string&> onPurchaseCompleted;                   // product id
    CallbackList<const std::string&, const std::string&> onPurchaseFailed;  // id, reason
};

// Rewarded video advertising.
class RewardedVideoService {
  public:
    virtual ~RewardedVideoService() = default;
    virtual void load() = 0;
    virtual bool isReady() const = 0;
    // Shows the loaded video; onCompleted(true) when it was watched to the end (the reward
    // is due), onCompleted(false) when it could not be shown or was cut short.
    virtual void show() = 0;
    // While a video plays (the renderer may show a stand-in over the screen).
    virtual bool isShowing() const = 0;
    virtual void pump(float /*realDeltaSeconds*/) {}

    CallbackList<> onLoaded;
    CallbackList<bool> onCompleted;
};

}  // namespace engine
