// The shop: store purchases with their cover and timeout, items for rubies, free videos and the
// pass labels.

#include <gtest/gtest.h>

#include "engine/platform/testing.h"
#include "engine/text/format.h"
#include "game/battle/stage_rules.h"
#include "game/lobby/screens/screen_parts.h"
#include "game/lobby/screens/screen_paths.h"
#include "game/lobby/screens/shop.h"
#include "screens_fixture.h"

namespace {

class ShopTest : public ScreensTest {
  protected:
    Shop& openShop() {
        Shop& s = open<Shop>(Shop::kTemplate, Shop::kName);
        return s;
    }
    // Tabs count from 0 here. A missing item is recorded as a failure and the screen itself is
    // returned, so the caller still has a valid object to go on with. Hidden items are found too,
    // which the starter pack case relies on.
    engine::GameObject& item(Shop& s, int tab, const char* name) {
        for (engine::GameObject* c : s.grids[tab]->children())
            if (c->name() == name) return *c;
        ADD_FAILURE() << name;
        return s.gameObject();
    }
};

TEST_F(ShopTest, OpensOnTheSecondTabAndSwitchesWithTheSound) {
    Shop& s = openShop();
    EXPECT_EQ(s.tapIdex, 1);
    // The grid lies in a scroll node and that in the page, so two parents up is the page that a
    // tab shows or hides.
    EXPECT_TRUE(s.grids[1]->parent()->parent()->activeSelf());
    EXPECT_FALSE(s.grids[0]->parent()->parent()->activeSelf());
    s.selectTab(0);
    EXPECT_EQ(s.tapIdex, 0);
    EXPECT_TRUE(s.grids[0]->parent()->parent()->activeSelf());
}

TEST_F(ShopTest, ACompletedPurchaseIsGrantedAndGivesTheScreenBack) {
    Shop& s = openShop();
    s.selectTab(0);
    engine::GameObject& buy = at(item(s, 0, "morvidan_ruby399"), shop_paths::kBuy);
    s.buyClick(buy);
    s.buyClick(buy);  // a second tap while the first is under way starts nothing
    // Must hold before the first element is read below.
    ASSERT_EQ(doubles_.store.purchases.size(), 1u);
    EXPECT_EQ(doubles_.store.purchases[0], "morvidan_ruby399");
    EXPECT_TRUE(s.Waiting->activeSelf());
    // Taken after both clicks and before the store answers, so the 500 rubies can come only from
    // the completion.
    const int rubies = gm_->RB;
    doubles_.store.complete("morvidan_ruby399");
    settle();
    EXPECT_EQ(gm_->RB, rubies + 500);
    EXPECT_FALSE(s.Waiting->activeSelf());
    EXPECT_FALSE(s.purchasePending());
    EXPECT_GE(hub_->rubyUpdates, 1);
}

TEST_F(ShopTest, ARefusedPurchaseOnlyRemovesTheCover) {
    Shop& s = openShop();
    // A copy of the whole record, so that a change to any of its fields would show, not just to
    // the gold.
    const UserData before = gm_->userData;
    s.buyClick(at(item(s, 1, "morvidan_gold1999"), shop_paths::kBuy));
    doubles_.store.fail("morvidan_gold1999");
    settle();
    EXPECT_FALSE(s.Waiting->activeSelf());
    EXPECT_EQ(gm_->userData, before);
}

TEST_F(ShopTest, AStoreThatNeverAnswersGivesTheScreenBackAfterTheTimeout) {
    Shop& s = openShop();
    s.buyClick(at(item(s, 1, "morvidan_gold1999"), shop_paths::kBuy));
    // Brackets the timeout: the cover is still up at 30.5 s and gone at 31.5 s.
    world().stepSeconds(30.5f);
    EXPECT_TRUE(s.Waiting->activeSelf());
    world().stepSeconds(1.0f);
    EXPECT_FALSE(s.Waiting->activeSelf());
}

TEST_F(ShopTest, AnEarlierPurchasesTimeoutDoesNotCutALaterPurchase) {
    Shop& s = openShop();
    engine::GameObject& buy = at(item(s, 1, "morvidan_gold1999"), shop_paths::kBuy);
    s.buyClick(buy);
    world().stepSeconds(20.0f);
    doubles_.store.complete("morvidan_gold1999");
    settle();
    // The second purchase starts 20.5 s after the first. A timer left over from the first would
    // run out about 10 to 11 s into this one, well within the 15 s waited below.
    s.buyClick(buy);
    world().stepSeconds(15.0f);  // 35 s after the first purchase began
    EXPECT_TRUE(s.Waiting->activeSelf());
}

TEST_F(ShopTest, ItemsForRubiesAreWrittenWithThePayment) {
    gm_->addRuby(200);
    settle();
    Shop& s = openShop();
    const std::int64_t fuel = gm_->userData.fuel;
    s.buyItem(at(item(s, 3, "fuel"), shop_paths::kBuy));  // 100 fuel for 30 rubies
    s.buyItem(at(item(s, 3, "fuel"),
                 shop_paths::kBuy));  // a second tap while it is on its way buys nothing
    EXPECT_EQ(gm_->userData.fuel, fuel) << "the goods come once they are paid for";
    settle(1.0f);
    // One payment only: 200 - 30 = 170. A second one would have left 140.
    EXPECT_EQ(gm_->RB, 170);
    EXPECT_EQ(gm_->userData.fuel, fuel + 100);
    EXPECT_EQ(hub_->counters["fuel"], fuel + 100);
    EXPECT_EQ(storedRecord<UserData>("userData").fuel, fuel + 100);
    EXPECT_EQ(balance("tester", "RB"), 170);

    // Empties the balance, so the next click is refused on the spot: the dialog is there without
    // waiting for any answer.
    gm_->addRuby(-170);
    settle();
    s.buyItem(at(item(s, 3, "fuel"), shop_paths::kBuy));
    EXPECT_EQ(gm_->userData.fuel, fuel + 100);
    EXPECT_EQ(cameraChild("Dialog") != nullptr, true);
}

TEST_F(ShopTest, AnItemWhosePaymentIsRefusedStoresNoGoods) {
    gm_->addRuby(20);
    settle();
    Shop& s = openShop();
    const std::int64_t fuel = gm_->userData.fuel;
    // The shop's own check sees 100 and lets the price of 30 through, while the backend holds 20
    // and refuses it. This is the path where the refusal comes after the request was sent.
    gm_->RB = 100;  // a balance believed larger than the stored one
    s.buyItem(at(item(s, 3, "fuel"), shop_paths::kBuy));
    settle(1.0f);
    EXPECT_EQ(gm_->userData.fuel, fuel);
    EXPECT_EQ(storedRecord<UserData>("userData").fuel, fuel);
    EXPECT_EQ(balance("tester", "RB"), 20);
    EXPECT_EQ(gm_->RB, 20) << "the stored balance is read again";
    EXPECT_NE(cameraChild("Dialog"), nullptr) << "the shortage dialog";
}

TEST_F(ShopTest, APassDoublesTheFreeAmountOnceHoweverOftenTheShopRefreshes) {
    // The pass is stored as its end in server seconds, here one day ahead. It is set before the
    // shop opens because the labels are already filled in by then.
    gm_->lobbyData.month_ruby2 = gm_->serverSeconds() + 86400;
    Shop& s = openShop();
    EXPECT_EQ(text(item(s, 0, "freeruby"), shop_paths::kNum), "20");
    // Doubling the number already shown would give 40 here and 80 after the next refresh.
    s.refreshShop();
    s.refreshShop();
    EXPECT_EQ(text(item(s, 0, "freeruby"), shop_paths::kNum), "20");
    engine::GameObject& use = at(item(s, 2, "morvidan_ruby2"), shop_paths::kUse);
    EXPECT_TRUE(use.activeSelf());
    // The empty path reads the label on the object itself. The end of the pass is turned from
    // seconds into ticks before it is formatted as a date.
    EXPECT_EQ(text(use, ""),
              engine::format("{0:yyyy-MM-dd}", engine::DateTicks{gm_->lobbyData.month_ruby2 *
                                                                 backend::kTicksPerSecond}));
    EXPECT_FALSE(at(item(s, 2, "morvidan_gold2"), shop_paths::kUse).activeSelf());
}

TEST_F(ShopTest, BuyingTheStarterPackHidesIt) {
    Shop& s = openShop();
    s.buyClick(at(item(s, 1, "morvidan_starter999"), shop_paths::kBuy));
    doubles_.store.complete("morvidan_starter999");
    settle();
    // The pack leaves its mark in this field, and the item is hidden after the purchase without
    // the shop being opened again.
    EXPECT_GT(gm_->lobbyData.month_speed2, 0);
    EXPECT_FALSE(item(s, 1, "morvidan_starter999").activeSelf());
}

TEST_F(ShopTest, OnlyTheVideoThisShopShowedPaysAndOnlyOnce) {
    Shop& s = openShop();
    const std::int64_t gold = gm_->userData.gold;
    // A video completed elsewhere (the hub's phone reward) pays nothing here.
    doubles_.rewardedVideo.makeReady();
    doubles_.rewardedVideo.show();
    doubles_.rewardedVideo.finish(true);
    settle();
    EXPECT_EQ(gm_->userData.gold, gold);

    doubles_.rewardedVideo.makeReady();
    s.videoClick(at(item(s, 3, "freegold"), shop_paths::kVideo));
    doubles_.rewardedVideo.finish(true);
    settle();
    EXPECT_EQ(gm_->userData.gold, gold + 20);
    EXPECT_EQ(gm_->userData.videonum, 1);
    doubles_.rewardedVideo.makeReady();
    // The claim ended with the payment: a further video that the shop did not start adds nothing
    // to the 20 gold.
    doubles_.rewardedVideo.show();
    doubles_.rewardedVideo.finish(true);
    settle();
    EXPECT_EQ(gm_->userData.gold, gold + 20);

    // A video cut short pays nothing.
    doubles_.rewardedVideo.makeReady();
    s.videoClick(at(item(s, 3, "freebolt"), shop_paths::kVideo));
    // Nor does it use up one of the day's videos, as the count stays at 1.
    doubles_.rewardedVideo.finish(false);
    settle();
    EXPECT_EQ(gm_->userData.videonum, 1);
}

TEST_F(ShopTest, TheDailyVideoCapRefuses) {
    Shop& s = openShop();
    // Day and count are set together, so that the count stands for today.
    gm_->userData.videoday = screen_parts::serverDay();
    gm_->userData.videonum = kDailyVideoCap;
    // A video is ready, so the refusal can come only from the cap.
    doubles_.rewardedVideo.makeReady();
    s.videoClick(at(item(s, 3, "freegold"), shop_paths::kVideo));
    EXPECT_EQ(toastText(), "하루에 50회까지 동영상 시청이 가능합니다.");
    EXPECT_FALSE(doubles_.rewardedVideo.isShowing());
}

// The paths the controller and the cases take through the shop, each as the builder makes it.
TEST_F(ShopTest, EveryPathOfTheShopTableFindsItsNode) {
    namespace paths = shop_paths;
    Shop& s = openShop();
    // Pages are numbered from 1 in the path table, while the controller's grids start at 0:
    // grid(4) here is grids[3] in the cases above.
    const auto grid = [](int k) {
        return paths::kChild / paths::pageName(k) / paths::kScroll / paths::kGrid;
    };
    const std::string wanted[] = {
        paths::kChild / paths::kTitle,
        paths::kChild / paths::tabName(4),
        grid(1) / "morvidan_ruby99" / paths::kBuyPrice,
        grid(1) / "freeruby" / paths::kVideo,
        grid(2) / "morvidan_vvip19999" / paths::kIcon,
        grid(3) / "morvidan_speed4" / paths::kUse,
        grid(4) / "bomb" / paths::kBuy / paths::kRuby,
        grid(4) / "bomb" / paths::kNum,
        grid(4) / "freebolt" / paths::kBg,
        paths::kWaiting / paths::kCover,
        paths::kWaiting / paths::kText,
    };
    for (const std::string& path : wanted) EXPECT_NE(s.gameObject().find(path), nullptr) << path;
}

}  // namespace
