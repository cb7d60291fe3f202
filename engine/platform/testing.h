#pragma once
// Test doubles of the platform services. PlatformDoubles installs one of each in the registry
// for its lifetime (and puts the local services back afterwards); tests drive the events
// through the doubles' methods, which fire at once, on the calling (main) thread.

#include <string>
#include <vector>

#include "engine/platform/platform.h"

namespace engine::testing {

class FakeDevice : public DeviceService {
  public:
    std::string deviceUniqueIdentifier() override { return id; }
    int systemLanguage() override { return language; }

    std::string id = "test-device-0001";
    int language = 23;  // Korean
};

class FakeApplication : public ApplicationService {
  public:
    void quit() override;
    bool quitRequested() const override { return quitCount > 0; }
    void openUrl(std::string_view url) override { openedUrls.emplace_back(url); }
    void shareText(std::string_view subject, std::string_view text) override {
        shared.push_back({std::string(subject), std::string(text)});
    }

    struct Share {
        std::string subject;
        std::string text;
    };
    int quitCount = 0;
    std::vector<std::string> openedUrls;
    std::vector<Share> shared;
};

class FakeNotifications : public NotificationService {
  public:
    void initialize() override { ++initializeCount; }
    int badgeNumber() override { return badge; }
    void setBadgeNumber(int number) override { badge = number; }

    int initializeCount = 0;
    int badge = 0;
};

// Sign-in stays pending until the test calls succeed() or fail().
class FakeGameServices : public GameServicesService {
  public:
    void signIn() override { ++signInCount; }
    bool isSignedIn() const override { return signedIn; }
    std::string accountId() const override { return signedIn ? account : std::string(); }

    void succeed(std::string accountIdentifier);
    void fail(const std::string& reason = "test failure");

    int signInCount = 0;
    bool signedIn = false;
    std::string account;
};

// Products as set by initialize() or by the test; purchases are recorded until the test
// completes or fails them.
class FakeStore : public StoreService {
  public:
    void initialize(const std::vector<StoreProduct>& catalogue) override;
    bool isInitialized() const override { return initialized; }
    std::vector<StoreProduct> products() const override { return catalogue; }
    std::optional<StoreProduct> product(std::string_view id) const override;
    void purchase(std::string_view productId) override { purchases.emplace_back(productId); }
    void setPurchaseConfirmation(Confirmation confirm) override {
        confirmation = std::move(confirm);
    }

    void complete(const std::string& productId) { onPurchaseCompleted(productId); }
    void fail(const std::string& productId, const std::string& reason = "test failure") {
        onPurchaseFailed(productId, reason);
    }

    bool initialized = false;
    std::vector<StoreProduct> catalogue;
    std::vector<std::string> purchases;
    Confirmation confirmation;
};

class FakeRewardedVideo : public RewardedVideoService {
  public:
    void load() override { ++loadCount; }
    bool isReady() const override { return ready; }
    void show() override;
    bool isShowing() const override { return showing; }

    void makeReady();                  // loads: ready and onLoaded
    void finish(bool watched = true);  // ends the showing video with onCompleted(watched)

    int loadCount = 0;
    int showCount = 0;
    bool ready = false;
    bool showing = false;
};

class PlatformDoubles {
  public:
    // Installs the doubles; the profanity filter holds the given words (none by default, so
    // no text is refused unless a test says so).
    explicit PlatformDoubles(const std::vector<std::string>& profaneWords = {});
    ~PlatformDoubles();
    PlatformDoubles(const PlatformDoubles&) = delete;
    PlatformDoubles& operator=(const PlatformDoubles&) = delete;

    FakeDevice& device;
    FakeApplication& application;
    FakeNotifications& notifications;
    FakeGameServices& gameServices;
    FakeStore& store;
    FakeRewardedVideo& rewardedVideo;
    ProfanityFilter& profanity;
};

}  // namespace engine::testing
