#pragma once
// The settings: sound, music and tip switches, the language, the display name (changed for
// rubies), the player's identifiers, links to the community pages, sharing, support e-mails, the
// account reset, the story replay, the collection book, and coupons.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"

class ToggleBtn;

// Applies a redeemed backend coupon's product on this device once the backend stored its grant
// (GameManager::redeemCouponWithGrant): the per-device count in the preference "coupon_{pid}",
// the records in memory and the hub's counters; at the product's limit only the limit toast.
void CouponConsumed(const std::string& pid, const engine::Ref<engine::Component>& lobbyScene);
// How many coupons of a product one device may use (0: no limit).
std::int32_t couponLimit(const std::string& pid);

class SettingPopup : public engine::Behaviour {
  public:
    static constexpr const char* kTemplate = "Prefabs/settngPopup";
    static constexpr const char* kName = "settngsPopup";

    engine::Ref<engine::Component> lobbyScene;
    engine::Ref<engine::GameObject> cuponDialog;
    engine::Ref<engine::GameObject> cuponBtn;
    engine::Ref<engine::GameObject> InputDialog;
    engine::Ref<engine::GameObject> Waiting;
    engine::Ref<engine::GameObject> languagePopup;
    engine::Ref<ToggleBtn> music;
    engine::Ref<ToggleBtn> effect;
    engine::Ref<ToggleBtn> tip;
    engine::Ref<engine::GameObject> userIDText;
    engine::Ref<engine::GameObject> userNameText;
    engine::Ref<engine::GameObject> languageText;
    engine::Ref<engine::GameObject> snsGrid;
    engine::Ref<engine::GameObject> languageGrid;
    std::map<std::string, std::string> supportlaunguage = {{"English", "English"},
                                                           {"Japanese", "日本語"},
                                                           {"Korean", "한국어"},
                                                           {"ChineseSimplified", "简体中文"},
                                                           {"ChineseTraditional", "繁體中文"},
                                                           {"Spanish", "Español"}};

    void languageBtn(engine::GameObject& obj);
    void launguageSelect(engine::GameObject& obj);
    void ChangeName(engine::GameObject& obj);
    void ChangeNameOK(engine::GameObject& obj);
    void settingclick(engine::GameObject& obj);
    void soundClick(engine::GameObject& g);
    void tipClick(engine::GameObject& g);
    void DonateBtn(engine::GameObject& obj);
    void CouponClick(engine::GameObject& obj);
    static void SendEmail(const std::string& email, const std::string& subject,
                          const std::string& body);
    static std::string MyEscapeURL(const std::string& url);

    bool couponPending() const { return couponPending_; }

    void awake() override;
    void start() override;

  private:
    std::string inputOf(engine::GameObject* dialog) const;
    void setInput(engine::GameObject* dialog, const std::string& value);
    void showName();
    // A coupon of the title data's "coupons" (rubies for its code, none when they are not a
    // whole number), else the backend's.
    void lookUpCoupon(const std::string& code);
    void takeTitleCoupon(const std::string& code, std::optional<std::int64_t> rubies);
    void redeemBackendCoupon(const std::string& code);
    // The coupon dialog emptied and hidden, ready for the next code.
    void closeCouponDialog();
    bool couponPending_ = false;
    bool namePending_ = false;
};

void registerSettingPopup();
