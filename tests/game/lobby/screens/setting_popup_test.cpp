// Settings: coupons (title data, backend coupons, per-device limits, a second device), the name
// change, a language change, and the screen's table of paths.

#include <gtest/gtest.h>

#include "engine/core/prefs.h"
#include "engine/core/scene.h"
#include "engine/ui/controls.h"
#include "game/core/data/translation.h"
#include "game/lobby/screens/screen_paths.h"
#include "game/lobby/screens/setting_popup.h"
#include "screens_fixture.h"

namespace {

// Runs the settings screen by calling its own handlers with the button objects they expect, so no
// tap or click guard lies between a case and the controller. A case opens the screen, opens one of
// its dialogs, types into it, presses OK and then settles, because the outcome arrives only after
// the backend has answered. Results are read in three places: the live game manager, the balance
// and records stored for "tester", and the toast or dialog on screen. Cases that look at the
// moment between press and answer make these calls themselves instead of using the combined coupon
// helper.
class Settings : public ScreensTest {
  protected:
    SettingPopup& openSettings() {
        return open<SettingPopup>(SettingPopup::kTemplate, SettingPopup::kName);
    }
    // The ASSERT leaves only this helper when the dialog is null; the calling case goes on
    // running.
    void type(engine::GameObject* dialog, const std::string& value) {
        ASSERT_NE(dialog, nullptr);
        at(*dialog, settings_paths::kChildInput).getComponent<engine::UIInput>()->setValue(value);
    }
    // Goes through the coupon button every time, so it works both after a code that closed the
    // dialog and after one that left it open. The dialog must be opened before typing, and the
    // one-second settle covers the chain of requests behind one code.
    void redeem(SettingPopup& s, const std::string& code) {
        s.settingclick(at(s.gameObject(), settings_paths::kChild / settings_paths::kCouponBtn));
        type(s.cuponDialog.get(), code);
        s.CouponClick(at(*s.cuponDialog, settings_paths::kChildOk));
        settle(1.0f);
    }
};

TEST_F(Settings, ATitleDataCouponPaysOncePerAccount) {
    SettingPopup& s = openSettings();
    const int rubies = gm_->RB;
    redeem(s, "THANKYOU");
    EXPECT_EQ(gm_->RB, rubies + 100);
    // The manager's number and the backend's are compared separately, since the first alone could
    // be a local change that was not stored.
    EXPECT_EQ(balance("tester", "RB"), rubies + 100);
    EXPECT_FALSE(s.cuponDialog->activeSelf());
    // Written as used at once, not at the next save tick.
    const LobbyData stored = storedRecord<LobbyData>("lobbyData");
    // Stops the case here on an empty list, because the next line reads the first element.
    ASSERT_EQ(stored.usedcouponlist.size(), 1u);
    EXPECT_EQ(stored.usedcouponlist[0], "THANKYOU");
    redeem(s, "THANKYOU");
    EXPECT_EQ(gm_->RB, rubies + 100);
    EXPECT_EQ(toastText(), "이미 사용된 쿠폰입니다.");
}

TEST_F(Settings, ASecondTapWhileTheCouponIsReadPaysNothingMore) {
    SettingPopup& s = openSettings();
    const int rubies = gm_->RB;
    s.settingclick(at(s.gameObject(), settings_paths::kChild / settings_paths::kCouponBtn));
    type(s.cuponDialog.get(), "HALVORAN2025");
    s.CouponClick(at(*s.cuponDialog, settings_paths::kChildOk));
    // No frame passes between the two presses, so the second arrives while the first is still
    // waiting for its answer. One grant of 500 and one entry in the used list show that it was
    // dropped, not queued.
    s.CouponClick(at(*s.cuponDialog, settings_paths::kChildOk));
    EXPECT_TRUE(s.couponPending());
    settle(1.0f);
    EXPECT_EQ(gm_->RB, rubies + 500);
    EXPECT_EQ(gm_->lobbyData.usedcouponlist.size(), 1u);
}

TEST_F(Settings, ShortAndUnknownCodes) {
    SettingPopup& s = openSettings();
    // Two spaces count as no input at all.
    redeem(s, "  ");
    EXPECT_EQ(toastText(), "쿠폰을 입력해주세요!");
    // Clears the record so that the count below covers only what "AB" causes: a code this short is
    // turned down before title data is asked for.
    gm_->client().clearSentRequests();
    redeem(s, "AB");
    EXPECT_EQ(sentCount(*gm_, backend::request::GetTitleData), 0);
    redeem(s, "NOSUCHCODE");
    EXPECT_EQ(toastText(), "잘못된 쿠폰입니다.");
    // An unknown code leaves the dialog open, unlike one that was accepted.
    EXPECT_TRUE(s.cuponDialog->activeSelf());
}

TEST_F(Settings, ABackendCouponGrantsItsProductWithinThePerDeviceLimit) {
    SettingPopup& s = openSettings();
    const int rubies = gm_->RB;
    // Three coupons of morvidan_ruby99 (100 rubies), which one device may use twice.
    redeem(s, "RUBYGIFT99");
    redeem(s, "RUBYBONUS99");
    EXPECT_EQ(gm_->RB, rubies + 200);
    // The device's count is kept in the preferences under "coupon_" plus the product id. Two codes
    // of 100 rubies make 200 and a count of 2, which is the limit for this product.
    EXPECT_EQ(engine::Prefs::getInt("coupon_morvidan_ruby99"), 2);
    redeem(s, "RUBYEVENT99");
    EXPECT_EQ(gm_->RB, rubies + 200);
    EXPECT_EQ(balance("tester", "RB"), rubies + 200) << "the backend granted nothing either";
    EXPECT_EQ(toastText(), "같은 종류의 쿠폰은 한번만 사용가능합니다.");
    // The refused coupon still closes the dialog: the backend used it up.
    EXPECT_FALSE(s.cuponDialog->activeSelf());
    // This code was spent by the first redemption, so it now gets the same answer as a code that
    // never existed.
    redeem(s, "RUBYGIFT99");
    EXPECT_EQ(toastText(), "잘못된 쿠폰입니다.");

    // On another device (its own preferences) the account's title-data coupons stay used.
    redeem(s, "THANKYOU");
    engine::Prefs::deleteAll();
    // Taken after the first THANKYOU has paid, so any difference below could come only from the
    // second attempt.
    const int before = gm_->RB;
    redeem(s, "THANKYOU");
    EXPECT_EQ(gm_->RB, before);
}

TEST_F(Settings, ABackendCouponIsRedeemedOnlyTogetherWithItsGrant) {
    SettingPopup& s = openSettings();
    const int rubies = balance("tester", "RB");
    // Another device signs in meanwhile: the redemption and its grant are refused together.
    store("tester", "phonekey", "\"ZZ\"");
    redeem(s, "RUBYGIFT99");
    EXPECT_EQ(balance("tester", "RB"), rubies);
    // The refused attempt does not use up one of the device's two uses either.
    EXPECT_EQ(engine::Prefs::getInt("coupon_morvidan_ruby99"), 0);
    // Redeems directly at the service, past the screen; this can succeed only if the code is still
    // unspent.
    auto again = service().redeemCoupon(ticketOf("tester"), "RUBYGIFT99");
    EXPECT_TRUE(again.ok()) << "the coupon was not used up";
}

TEST_F(Settings, TheStarterCouponIsGrantedByTheSettings) {
    SettingPopup& s = openSettings();
    const int rubies = gm_->RB;
    const std::int64_t bolt = gm_->userData.bolt;
    redeem(s, "STARTERPACK");
    EXPECT_EQ(gm_->RB, rubies + 2000);
    EXPECT_EQ(gm_->userData.bolt, bolt + 1000);
    // The coupon brings rubies and bolts but leaves this value at 0, whereas buying the starter
    // pack in the shop sets it.
    EXPECT_EQ(gm_->lobbyData.month_speed2, 0);
    EXPECT_EQ(hub_->itemUpdates, 1);
    EXPECT_EQ(storedRecord<UserData>("userData").bolt, bolt + 1000);
}

TEST(CouponLimits, PerProduct) {
    // This limit of 2 is the one that the third ruby99 code runs into in the backend coupon case.
    EXPECT_EQ(couponLimit("morvidan_ruby99"), 2);
    EXPECT_EQ(couponLimit("morvidan_ruby899"), 3);
    EXPECT_EQ(couponLimit("morvidan_vvip19999"), 1);
    EXPECT_EQ(couponLimit("morvidan_starter999"), 1);
    EXPECT_EQ(couponLimit("morvidan_ruby2"), 0);
}

TEST_F(Settings, ANameChangePaysItsPriceOnceTheBackendTookIt) {
    gm_->addRuby(500);
    // Gives the added rubies time to be stored before the name change is paid from them.
    settle();
    SettingPopup& s = openSettings();
    s.ChangeName(at(s.gameObject(), settings_paths::kChild / settings_paths::kNameBtn));
    // The spaces around the name are trimmed before it is sent, as the stored "Ace" shows.
    type(s.InputDialog.get(), "  Ace  ");
    s.ChangeNameOK(at(*s.InputDialog, settings_paths::kChildOk));
    settle();
    EXPECT_EQ(gm_->playerName.value_or(""), "Ace");
    // The price is 100: 500 - 100 = 400.
    EXPECT_EQ(gm_->RB, 400);
    EXPECT_FALSE(s.InputDialog->activeSelf());
    EXPECT_EQ(text(s.gameObject(), settings_paths::kChild / settings_paths::kUserName),
              "이름 : Ace");

    s.ChangeName(at(s.gameObject(), settings_paths::kChild / settings_paths::kNameBtn));
    type(s.InputDialog.get(), "A");
    s.ChangeNameOK(at(*s.InputDialog, settings_paths::kChildOk));
    EXPECT_EQ(toastText(), "이름을 2자 이상 입력해주세요!");
    // The refusal of the one-letter name left the dialog in use, so the next name is typed without
    // opening it again. Two letters are just enough.
    type(s.InputDialog.get(), "Jo");
    s.ChangeNameOK(at(*s.InputDialog, settings_paths::kChildOk));
    settle();
    EXPECT_EQ(gm_->playerName.value_or(""), "Jo");
}

TEST_F(Settings, ALanguageChangeReloadsTheHubAndEveryTextFollows) {
    SettingPopup& s = openSettings();
    EXPECT_EQ(text(s.gameObject(), settings_paths::kChild / settings_paths::kTitle), "설정");
    s.launguageSelect(at(s.gameObject(), "languagePopup/Child/grid/English"));
    EXPECT_EQ(gm_->Launguage, Translation::English);
    EXPECT_EQ(engine::Prefs::getInt("Launguage"), Translation::English);
    settle(1.0f);
    EXPECT_EQ(engine::Scenes::activeScene(), "Lobby");
    ASSERT_NE(engine::UICamera::main(), nullptr);
    // The reload replaced the scene that SetUp built. Both the camera and the hub must be renewed
    // before the screen is opened again, because open() puts the screen under camera_ and hands it
    // hub_. The earlier reference s belongs to the old scene and must not be used from here on.
    camera_ = &engine::UICamera::main()->gameObject();
    hub_ = &world().createWith<FakeHub>("LobbyScene");
    SettingPopup& again = openSettings();
    EXPECT_EQ(text(again.gameObject(), settings_paths::kChild / settings_paths::kTitle),
              "Settings");
    EXPECT_EQ(text(again.gameObject(),
                   settings_paths::kChild / settings_paths::kLanguageBtn / settings_paths::kText),
              "English");
    // Outside Korean the community buttons are hidden.
    EXPECT_FALSE(at(again.gameObject(),
                    settings_paths::kChild / settings_paths::kSnsGrid / settings_paths::kCafeBtn)
                     .activeSelf());
    // Choosing the language in use reloads nothing.
    engine::Ref<SettingPopup> kept(&again);
    // A reload would destroy this screen and empty the reference held on it, so a reference that
    // is still set proves that the scene stayed.
    again.launguageSelect(at(again.gameObject(), "languagePopup/Child/grid/English"));
    settle(1.0f);
    EXPECT_TRUE(kept);
}

// The paths the controller and the cases take through the screen, each as the builder makes it.
TEST_F(Settings, EveryPathOfTheSettingsTableFindsItsNode) {
    namespace paths = settings_paths;
    SettingPopup& s = openSettings();
    const std::string wanted[] = {
        paths::kChild / paths::kTitle,
        paths::kChild / paths::kMusic,
        paths::kChild / paths::kEffect,
        paths::kChild / paths::kTip,
        paths::kChild / paths::kLanguageBtn / paths::kText,
        paths::kChild / paths::kUserId,
        paths::kChild / paths::kUserName,
        paths::kChild / paths::kNameBtn,
        paths::kChild / paths::kCouponBtn,
        paths::kChild / paths::kDogamBtn,
        paths::kChild / paths::kIntroBtn,
        paths::kChild / paths::kShareBtn,
        paths::kChild / paths::kEmailBtn,
        paths::kChild / paths::kDonateBtn,
        paths::kChild / paths::kResetBtn,
        paths::kChild / paths::kSnsGrid / paths::kCafeBtn,
        paths::kChild / paths::kSnsGrid / paths::kTalkBtn,
        paths::kLanguagePopup / paths::kChild / paths::kGrid / "Spanish",
        paths::kInputDialog / paths::kChildTip,
        paths::kInputDialog / paths::kChildInput / paths::kHint,
        paths::kInputDialog / paths::kChildPrice,
        paths::kInputDialog / paths::kChildOk,
        paths::kCouponDialog / paths::kChildInput,
        paths::kCouponDialog / paths::kChildOk,
    };
    // EXPECT lets the loop go on after a miss, so one run names every path that is broken.
    for (const std::string& path : wanted) EXPECT_NE(s.gameObject().find(path), nullptr) << path;
}

}  // namespace
