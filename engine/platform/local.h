#pragma once
// The local (desktop) implementations of the platform services.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/services.h"

namespace engine {

// Identifier: RB_DEVICE_ID when set, else a hash of the machine identifier and the user, else
// a random one for the process. Language: RB_LANGUAGE (number or name) when set, else the
// locale of LC_ALL / LC_MESSAGES / LANG.
class LocalDevice : public DeviceService {
  public:
    std::string deviceUniqueIdentifier() override;
    int systemLanguage() override;

  private:
    std::string id_;
};

// Quit sets a flag the main loop reads. Links: in headless runs only logged; otherwise passed
// as one argument to xdg-open, started without a shell. Sharing is logged.
class LocalApplication : public ApplicationService {
  public:
    void quit() override;
    bool quitRequested() const override { return quit_; }
    void openUrl(std::string_view url) override;
    void shareText(std::string_view subject, std::string_view text) override;

  private:
    bool quit_ = false;
};

class LocalNotifications : public NotificationService {
  public:
    void initialize() override {}
    int badgeNumber() override { return badge_; }
    void setBadgeNumber(int number) override { badge_ = number < 0 ? 0 : number; }

  private:
    int badge_ = 0;
};

// The desktop has no game services: every sign-in fails in the next frame.
class LocalGameServices : public GameServicesService {
  public:
    LocalGameServices();
    void signIn() override;
    bool isSignedIn() const override { return false; }
    std::string accountId() const override { return {}; }
    void pump(float realDeltaSeconds) override;

  private:
    bool pending_ = false;
};

// Products are the catalogue as given; a purchase asks the confirmation hook and completes
// or fails with the answer (without a hook it fails with "no confirmation").
class LocalStore : public StoreService {
  public:
    ~LocalStore() override { *alive_ = false; }
    void initialize(const std::vector<StoreProduct>& catalogue) override;
    bool isInitialized() const override { return initialized_; }
    std::vector<StoreProduct> products() const override { return products_; }
    std::optional<StoreProduct> product(std::string_view id) const override;
    void purchase(std::string_view productId) override;
    void pump(float realDeltaSeconds) override;
    void setPurchaseConfirmation(Confirmation confirm) override { confirm_ = std::move(confirm); }

  private:
    void queue(std::function<void()> event) { events_.push_back(std::move(event)); }

    std::vector<StoreProduct> products_;
    bool initialized_ = false;
    bool busy_ = false;
    Confirmation confirm_;
    std::deque<std::function<void()>> events_;
    // Lets an answer that comes after the store is gone do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A video is ready loadSeconds after load(); show() plays a stand-in for playSeconds (real
// time) and then reports it watched.
class LocalRewardedVideo : public RewardedVideoService {
  public:
    void load() override;
    bool isReady() const override { return ready_; }
    void show() override;
    bool isShowing() const override { return showing_; }
    void pump(float realDeltaSeconds) override;

    void setTimes(float loadSeconds, float playSeconds) {
        loadSeconds_ = loadSeconds;
        playSeconds_ = playSeconds;
    }

  private:
    float loadSeconds_ = 0.5f;
    float playSeconds_ = 3.0f;
    bool loading_ = false;
    bool ready_ = false;
    bool showing_ = false;
    bool failPending_ = false;
    float timer_ = 0;
};

// Whether a link may be opened: http, https, mailto or market, no control characters.
bool isOpenableUrl(std::string_view url);

}  // namespace engine
