/*
 * Exercises the local platform services and the doubles that replace them in tests, both reached
 * through the static accessors of engine::Platform. The local services report through listeners,
 * and results arrive during Platform::update(), so a test makes its call, updates, and then reads
 * what the listeners stored. Time passes only by the seconds given to update(), which makes
 * loading and showing a video exact to test.
 */
#include "engine/platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/testing.h"

namespace {

class LocalPlatform : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before the reset, so that services made afterwards find it in place.
        setenv("RB_HEADLESS", "1", 1);
        engine::Platform::reset();
    }
    // Listeners hold references to locals of the test body, so the services must not carry them
    // into the next test.
    void TearDown() override { engine::Platform::reset(); }
};

TEST_F(LocalPlatform, GameServicesSignInFailsInALaterFrame) {
    auto& gs = engine::Platform::gameServices();
    int failed = 0;
    // No sign-in call is made here: the listener only has to be added before the first update to
    // hear the failure, which comes once.
    gs.onSignInFailed.add([&](const std::string&) { ++failed; });
    EXPECT_EQ(failed, 0);  // never inside the call
    engine::Platform::update(0.025f);
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(gs.isSignedIn());
    EXPECT_EQ(gs.accountId(), "");
    engine::Platform::update(0.025f);
    EXPECT_EQ(failed, 1);
}

TEST_F(LocalPlatform, StorePurchaseGoesThroughTheConfirmation) {
    auto& store = engine::Platform::store();
    store.initialize({{"morvidan_ruby99", "Ruby 99", "$0.99", "USD", 0.99}});
    // Zero seconds are enough: the store's results wait for the next update, not for time to pass.
    engine::Platform::update(0);
    ASSERT_TRUE(store.isInitialized());
    ASSERT_TRUE(store.product("morvidan_ruby99").has_value());
    EXPECT_EQ(store.product("morvidan_ruby99")->localizedPrice, "$0.99");

    std::vector<std::string> done, failed;
    store.onPurchaseCompleted.add([&](const std::string& id) { done.push_back(id); });
    store.onPurchaseFailed.add(
        [&](const std::string& id, const std::string& why) { failed.push_back(id + ":" + why); });

    // Without a hook nothing is bought.
    store.purchase("morvidan_ruby99");
    engine::Platform::update(0);
    EXPECT_TRUE(done.empty());
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], "morvidan_ruby99:no confirmation");

    // The hook keeps the answer function instead of calling it, so the test can reply later, as a
    // player would.
    std::function<void(bool)> answer;
    store.setPurchaseConfirmation(
        [&](const engine::StoreProduct&, std::function<void(bool)> a) { answer = std::move(a); });
    store.purchase("morvidan_ruby99");
    engine::Platform::update(0);
    EXPECT_TRUE(done.empty());  // waits for the player
    // Calling an empty std::function throws, so the test stops here if the hook was not run.
    ASSERT_TRUE(answer);
    answer(true);
    answer(true);  // a second answer buys nothing more
    // Even an accepted purchase is reported by the next update, never from inside the answer.
    EXPECT_TRUE(done.empty());
    engine::Platform::update(0);
    EXPECT_EQ(done, std::vector<std::string>{"morvidan_ruby99"});

    store.purchase("morvidan_ruby99");
    // No update is needed first: the hook runs inside purchase(), so the answer held here already
    // belongs to the new purchase.
    answer(false);
    store.purchase("unknown");
    engine::Platform::update(0);
    EXPECT_EQ(done.size(), 1u);
    // One failure from the purchase without a hook, then the two of this update, in the order of
    // the calls.
    ASSERT_EQ(failed.size(), 3u);
    EXPECT_EQ(failed[1], "morvidan_ruby99:cancelled");
    EXPECT_EQ(failed[2], "unknown:unknown product");
}

TEST_F(LocalPlatform, RewardedVideoStandIn) {
    auto& video = engine::Platform::rewardedVideo();
    std::vector<bool> completions;
    video.onCompleted.add([&](bool watched) { completions.push_back(watched); });
    video.show();  // not loaded
    engine::Platform::update(0.1f);
    EXPECT_EQ(completions, std::vector<bool>{false});

    video.load();
    // Loading takes half a second: the video is not ready after 0.25 and ready after 0.5. Quarters
    // add up exactly in binary, so the limits are hit without rounding.
    engine::Platform::update(0.25f);
    EXPECT_FALSE(video.isReady());
    engine::Platform::update(0.25f);
    EXPECT_TRUE(video.isReady());
    video.show();
    EXPECT_TRUE(video.isShowing());
    // Ten steps make 2.5 seconds, still showing; two more make 3.0, and the video has ended.
    for (int i = 0; i < 10; ++i) engine::Platform::update(0.25f);
    EXPECT_TRUE(video.isShowing());
    for (int i = 0; i < 2; ++i) engine::Platform::update(0.25f);
    EXPECT_FALSE(video.isShowing());
    EXPECT_EQ(completions, (std::vector<bool>{false, true}));
    // One load serves one show.
    EXPECT_FALSE(video.isReady());
}

TEST_F(LocalPlatform, DeviceIdentifierIsStable) {
    auto& device = engine::Platform::device();
    const std::string id = device.deviceUniqueIdentifier();
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(device.deviceUniqueIdentifier(), id);
    // The variable is read at the time of the call, so the device fetched earlier sees the change.
    // It may hold a language name or its number.
    setenv("RB_LANGUAGE", "Japanese", 1);
    EXPECT_EQ(device.systemLanguage(), 22);
    setenv("RB_LANGUAGE", "41", 1);
    EXPECT_EQ(device.systemLanguage(), 41);
    // The environment belongs to the whole process, so a value left here would reach later tests.
    unsetenv("RB_LANGUAGE");
}

TEST(OpenableUrl, OnlyPlainLinks) {
    struct Row {
        const char* url;
        bool ok;
    };
    // The scheme decides, in either letter case, but a line break refuses the text even after an
    // accepted scheme.
    const Row rows[] = {
        {"https://example.com/page?a=1&b=2", true},
        {"http://example.com", true},
        {"mailto:help@example.com?subject=%5BHalvoran%5D", true},
        {"market://details?id=com.example", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.com/\nrm -rf", false},
        {"no scheme", false},
        {"", false},
    };
    for (const auto& r : rows) EXPECT_EQ(engine::isOpenableUrl(r.url), r.ok) << r.url;
}

TEST(PlatformDoubles, InstallAndRestore) {
    {
        // The inner block limits how long the doubles stay installed: their constructor puts them
        // in place and leaving the block brings back the earlier services.
        engine::testing::PlatformDoubles doubles({"badword"});
        EXPECT_EQ(&engine::Platform::device(), &doubles.device);
        doubles.device.language = 10;
        EXPECT_EQ(engine::Platform::device().systemLanguage(), 10);

        // The double records the text exactly as given, space included, and opens nothing.
        engine::Platform::application().openUrl("https://example.com/a b");
        engine::Platform::application().shareText("", "Halvoran!");
        engine::Platform::application().quit();
        EXPECT_EQ(doubles.application.openedUrls,
                  std::vector<std::string>{"https://example.com/a b"});
        ASSERT_EQ(doubles.application.shared.size(), 1u);
        EXPECT_TRUE(engine::Platform::application().quitRequested());

        std::string account;
        engine::Platform::gameServices().onSignInSucceeded.add(
            [&] { account = engine::Platform::gameServices().accountId(); });
        doubles.gameServices.succeed("G123");
        EXPECT_EQ(account, "G123");

        EXPECT_TRUE(engine::Platform::profanityFilter().containsProfanity("a badword here"));
    }
    // Back to the local services.
    EXPECT_EQ(dynamic_cast<engine::testing::FakeDevice*>(&engine::Platform::device()), nullptr);
    engine::Platform::reset();
}

}  // namespace
