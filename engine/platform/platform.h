#pragma once
// The registry of platform services: the game asks it for the current implementation of each
// service; tests install doubles (engine/platform/testing.h). Until something is installed,
// each getter creates the local (desktop) implementation on first use.

#include <functional>
#include <memory>

#include "engine/platform/local.h"
#include "engine/platform/profanity.h"
#include "engine/platform/services.h"

namespace engine {

class Platform {
  public:
    static DeviceService& device();
    static ApplicationService& application();
    static NotificationService& notifications();
    static GameServicesService& gameServices();
    static StoreService& store();
    static RewardedVideoService& rewardedVideo();
    static ProfanityFilter& profanityFilter();

    static void setDevice(std::unique_ptr<DeviceService> service);
    static void setApplication(std::unique_ptr<ApplicationService> service);
    static void setNotifications(std::unique_ptr<NotificationService> service);
    static void setGameServices(std::unique_ptr<GameServicesService> service);
    static void setStore(std::unique_ptr<StoreService> service);
    static void setRewardedVideo(std::unique_ptr<RewardedVideoService> service);
    static void setProfanityFilter(std::unique_ptr<ProfanityFilter> filter);

    // Drops every installed service; the next use of each creates the local one again.
    static void reset();

    // Delivers the events of the local services that are due (real seconds since the last
    // call). Run once per frame in the input phase.
    static void update(float realDeltaSeconds);

    // Whether the process runs without a window (RB_HEADLESS set, or no DISPLAY nor
    // WAYLAND_DISPLAY). Links are then only logged.
    static bool headless();
};

}  // namespace engine
