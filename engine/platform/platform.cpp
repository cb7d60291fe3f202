/*
 * Keeps one instance of each platform service for the whole process and hands out references to
 * it. A getter fills an empty slot with the local implementation, a setter replaces what the slot
 * holds, and reset() empties the slots. The frame update looks at the slots directly instead of
 * through the getters, so it does not create services by itself.
 */
#include "engine/platform/platform.h"

#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/systems/systems.h"

namespace engine {

namespace {

// The slots own their services. Replacing or resetting one destroys the old object, so references
// returned earlier by its getter must not be used afterwards.
struct Services {
    std::unique_ptr<DeviceService> device;
    std::unique_ptr<ApplicationService> application;
    std::unique_ptr<NotificationService> notifications;
    std::unique_ptr<GameServicesService> gameServices;
    std::unique_ptr<StoreService> store;
    std::unique_ptr<RewardedVideoService> rewardedVideo;
    std::unique_ptr<ProfanityFilter> profanity;
};

Services& services() {
    // Built on first call, so the registry can be used from other static initializers regardless
    // of their order.
    static Services s;
    return s;
}

// The frame pump of the services is one of the engine's systems, installed with the first use
// of the registry.
void ensureSystem() {
    installSystems();
}

// Local is named by the caller and T deduced from the slot. The system is installed on each
// access, also when the slot already holds a service put there by a setter, since the setters do
// not install it.
template <class Local, class T>
T& getOrCreate(std::unique_ptr<T>& slot) {
    ensureSystem();
    if (!slot) slot = std::make_unique<Local>();
    return *slot;
}

}  // namespace

DeviceService& Platform::device() {
    return getOrCreate<LocalDevice>(services().device);
}
ApplicationService& Platform::application() {
    return getOrCreate<LocalApplication>(services().application);
}
NotificationService& Platform::notifications() {
    return getOrCreate<LocalNotifications>(services().notifications);
}
GameServicesService& Platform::gameServices() {
    return getOrCreate<LocalGameServices>(services().gameServices);
}
StoreService& Platform::store() {
    return getOrCreate<LocalStore>(services().store);
}
RewardedVideoService& Platform::rewardedVideo() {
    return getOrCreate<LocalRewardedVideo>(services().rewardedVideo);
}
ProfanityFilter& Platform::profanityFilter() {
    auto& slot = services().profanity;
    // Bypasses getOrCreate because a filter has no events to pump. The word lists are read on
    // first use; files changed later are seen only after reset() or a new filter.
    if (!slot) slot = std::make_unique<ProfanityFilter>(ProfanityFilter::fromResources());
    return *slot;
}

// As with the other setters, a null pointer leaves the slot empty, and the next getter call
// creates the local implementation.
void Platform::setDevice(std::unique_ptr<DeviceService> s) {
    services().device = std::move(s);
}
void Platform::setApplication(std::unique_ptr<ApplicationService> s) {
    services().application = std::move(s);
}
void Platform::setNotifications(std::unique_ptr<NotificationService> s) {
    services().notifications = std::move(s);
}
void Platform::setGameServices(std::unique_ptr<GameServicesService> s) {
    services().gameServices = std::move(s);
}
void Platform::setStore(std::unique_ptr<StoreService> s) {
    services().store = std::move(s);
}
void Platform::setRewardedVideo(std::unique_ptr<RewardedVideoService> s) {
    services().rewardedVideo = std::move(s);
}
void Platform::setProfanityFilter(std::unique_ptr<ProfanityFilter> f) {
    services().profanity = std::move(f);
}

void Platform::reset() {
    Services& s = services();
    s.device.reset();
    s.application.reset();
    s.notifications.reset();
    s.gameServices.reset();
    s.store.reset();
    s.rewardedVideo.reset();
    s.profanity.reset();
}

void Platform::update(float realDeltaSeconds) {
    Services& s = services();
    // Only services already in use have events to deliver.
    if (s.gameServices) s.gameServices->pump(realDeltaSeconds);
    if (s.store) s.store->pump(realDeltaSeconds);
    if (s.rewardedVideo) s.rewardedVideo->pump(realDeltaSeconds);
}

bool Platform::headless() {
    // "0" or an empty value does not force a window; it only leaves the decision to the display
    // variables. RB_HEADLESS=0 with neither display set is still headless.
    if (const char* h = std::getenv("RB_HEADLESS"); h && *h && std::string_view(h) != "0") {
        return true;
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(display && *display) && !(wayland && *wayland);
}

}  // namespace engine
