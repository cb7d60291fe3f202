/*
 * Implements the test doubles whose events fire at once, inside the call that causes them, and the
 * object that installs them. PlatformDoubles creates each double, hands its ownership to Platform
 * and keeps a reference, so a test can drive the same object the game reaches through the
 * registry. Its destructor resets Platform.
 */
#include "engine/platform/testing.h"

namespace engine::testing {

void FakeApplication::quit() {
    ++quitCount;
    // Later calls still raise quitCount, but listeners hear of the first one only.
    if (quitCount == 1) onQuit();
}

void FakeGameServices::succeed(std::string accountIdentifier) {
    signedIn = true;
    account = std::move(accountIdentifier);
    onSignInSucceeded();
}

void FakeGameServices::fail(const std::string& reason) {
    signedIn = false;
    onSignInFailed(reason);
}

void FakeStore::initialize(const std::vector<StoreProduct>& products) {
    // A catalogue the test filled beforehand wins over the products passed in.
    if (catalogue.empty()) catalogue = products;
    initialized = true;
    onInitialized();
}

std::optional<StoreProduct> FakeStore::product(std::string_view id) const {
    for (const auto& p : catalogue) {
        if (p.id == id) return p;
    }
    return std::nullopt;
}

void FakeRewardedVideo::show() {
    ++showCount;
    // Without a ready video the failure is reported inside this call; otherwise nothing fires
    // until finish().
    if (!ready) {
        onCompleted(false);
        return;
    }
    // A video is used up by showing it, so a second show() needs another makeReady().
    ready = false;
    showing = true;
}

void FakeRewardedVideo::makeReady() {
    ready = true;
    onLoaded();
}

void FakeRewardedVideo::finish(bool watched) {
    showing = false;
    onCompleted(watched);
}

namespace {

template <class T, class Setter>
T& install(Setter setter) {
    auto owned = std::make_unique<T>();
    // Taken before the move, which leaves owned null while the object keeps its address.
    T& ref = *owned;
    setter(std::move(owned));
    return ref;
}

ProfanityFilter& installFilter(const std::vector<std::string>& words) {
    auto filter = std::make_unique<ProfanityFilter>();
    filter->addWords(words);
    ProfanityFilter& ref = *filter;
    Platform::setProfanityFilter(std::move(filter));
    return ref;
}

}  // namespace

PlatformDoubles::PlatformDoubles(const std::vector<std::string>& profaneWords)
    : device(install<FakeDevice>([](auto p) { Platform::setDevice(std::move(p)); })),
      application(install<FakeApplication>([](auto p) { Platform::setApplication(std::move(p)); })),
      notifications(
          install<FakeNotifications>([](auto p) { Platform::setNotifications(std::move(p)); })),
      gameServices(
          install<FakeGameServices>([](auto p) { Platform::setGameServices(std::move(p)); })),
      store(install<FakeStore>([](auto p) { Platform::setStore(std::move(p)); })),
      rewardedVideo(
          install<FakeRewardedVideo>([](auto p) { Platform::setRewardedVideo(std::move(p)); })),
      profanity(installFilter(profaneWords)) {}

PlatformDoubles::~PlatformDoubles() {
    Platform::reset();
}

}  // namespace engine::testing
