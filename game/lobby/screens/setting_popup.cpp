/*
 * Builds and runs the settings popup: sound, tip and language choices, the paid name change,
 * coupons, and links to other screens and services. The template at the end creates the objects,
 * stores pointers to them in SettingPopup and gives each button a message name; awake binds those
 * names to methods and start fills in the current values. Choices are kept in Prefs, while names
 * and coupons go through the backend client and finish in callbacks. Such a callback may run after
 * the popup is gone, so it holds references and checks them before touching the popup. A coupon
 * code is looked up in the title data first and redeemed at the backend if it is not listed there.
 */
#include "game/lobby/screens/setting_popup.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "backend/error.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/resources.h"
#include "engine/core/templates.h"
#include "engine/platform/platform.h"
#include "engine/platform/profanity.h"
#include "engine/text/format.h"
#include "engine/text/utf16.h"
#include "engine/ui/controls.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/data/translation.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/purchases.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/widgets/brelko_btn.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/lobby/screens/screen_parts.h"
#include "game/lobby/screens/screen_paths.h"
#include "game/lobby/screens/screens_hub.h"
#include "game/roster/dogam_popup.h"

namespace parts = screen_parts;
namespace paths = settings_paths;

namespace {

// Links and addresses of the build, read from "settings/settings.json" when it names them.
struct Links {
    std::string supportEmail = "support@morvidan.example";
    std::string communityUrl = "https://cafe.morvidan.example/robotbattle";
    std::string chatRoomUrl = "https://open.morvidan.example/robotbattle";
    std::string storePageUrl = "market://details?id=com.morvidan.robotbattle";
};

// Built once, at the first call, and kept for the rest of the run. The store page comes from the
// manager's settings, the other three from the JSON file; whatever is missing or not a string
// keeps its default.
const Links& links() {
    static const Links l = [] {
        Links out;
        if (GameManager* gm = GameManager::_instance.get())
            if (!gm->settings().storePageUrl.empty())
                out.storePageUrl = gm->settings().storePageUrl;
        auto text = engine::Resources::readText("settings/settings", ".json");
        if (!text) return out;
        // With exceptions switched off, malformed text gives a discarded value, which is not an
        // object, so the defaults are returned.
        auto json = nlohmann::json::parse(*text, nullptr, false);
        if (!json.is_object()) return out;
        const auto take = [&json](const char* key, std::string& into) {
            if (json.contains(key) && json[key].is_string()) into = json[key].get<std::string>();
        };
        take("supportEmail", out.supportEmail);
        take("communityUrl", out.communityUrl);
        take("chatRoomUrl", out.chatRoomUrl);
        return out;
    }();
    return l;
}

// Strips spaces, tabs and line ends from both ends: in "  ab " b stops at 2 and e at 4, which
// leaves "ab". For a blank string b reaches e and the result is empty.
std::string trim(const std::string& s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace

// How many coupons of a product this device accepts. 0 means no limit, not that the product is
// refused: couponLimitReached looks at positive limits only.
std::int32_t couponLimit(const std::string& pid) {
    if (pid == "morvidan_ruby99") return 2;
    if (pid == "morvidan_ruby399" || pid == "morvidan_ruby899" || pid == "morvidan_ruby1699")
        return 3;
    for (const char* one :
         {"morvidan_ruby4199", "morvidan_ruby8499", "morvidan_gold1999", "morvidan_special4999",
          "morvidan_ticket9999", "morvidan_vip9999", "morvidan_vvip19999", "morvidan_starter999"})
        if (pid == one) return 1;
    return 0;
}

namespace {

// Compares the limit with the count CouponConsumed keeps in Prefs. For morvidan_ruby99 with its
// limit of 2, counts 0 and 1 still pass and 2 is refused.
bool couponLimitReached(const std::string& pid) {
    const std::int32_t limit = couponLimit(pid);
    return limit > 0 && engine::Prefs::getInt("coupon_" + pid, 0) >= limit;
}

// Applies a product to the records it is handed and returns its rubies, or nullopt with the
// records untouched when the product is unknown. The records are changed in place, so
// couponRequest passes copies to prepare a grant and CouponConsumed passes the live ones.
std::optional<std::int32_t> couponGrant(const std::string& pid, UserData& u, LobbyData& l,
                                        std::int64_t nowSeconds) {
    // The starter pack is settled here, before the product table is searched.
    if (pid == "morvidan_starter999") {
        u.bolt += 1000;
        u.gold += 200;
        return 2000;
    }
    const ProductGrant* p = ProductGrant::find(pid);
    if (!p) return std::nullopt;
    p->applyTo(u, l, nowSeconds);
    return p->rubies;
}

// The product behind a code is known only from the backend's answer, so the request carries a
// ready grant for each product the code might stand for, keyed by product id.
backend::CouponRedeemRequest couponRequest(const std::string& code, const GameManager& gm) {
    backend::CouponRedeemRequest req;
    req.code = code;
    auto grantOf = [&](const UserData& u, const LobbyData& l, std::int32_t rubies) {
        backend::PaidUpdateRequest g;
        // A grant without rubies carries no currency entry at all, rather than one of 0.
        if (rubies != 0) g.currencies.push_back({"RB", rubies});
        // The records go in whole, as they stand after the grant, not as differences.
        g.data.data = {{"userData", RecordJson::write(u)}, {"lobbyData", RecordJson::write(l)}};
        g.data.permission = backend::Permission::Public;
        return g;
    };
    // The starter pack is added by hand because couponGrant handles it outside the table. Should
    // the table list it too, the count check below skips the second one.
    std::vector<std::string> products{"morvidan_starter999"};
    for (const ProductGrant& p : ProductGrant::all()) products.emplace_back(p.id);
    for (const std::string& pid : products) {
        if (couponLimitReached(pid) || req.grants.count(pid) != 0) continue;
        // Fresh copies for each product; with shared ones every grant would also contain those
        // prepared before it.
        UserData u = gm.userData;
        LobbyData l = gm.lobbyData;
        if (auto rubies = couponGrant(pid, u, l, gm.serverSeconds()))
            req.grants.emplace(pid, grantOf(u, l, *rubies));
    }
    // Any other product (or one at its limit here) is redeemed without a grant.
    req.grants.emplace("", grantOf(gm.userData, gm.lobbyData, 0));
    return req;
}

}  // namespace

// Brings the records on this device in line with a coupon the backend has redeemed. Needs the
// manager but not a hub: without a lobbyScene the records still change and only the hub's display
// calls are skipped.
void CouponConsumed(const std::string& pid, const engine::Ref<engine::Component>& lobbyScene) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const std::string key = "coupon_" + pid;
    // couponRequest applied the same check and sent no grant for a product at its limit, so the
    // local records must not gain anything here either.
    if (couponLimitReached(pid)) {
        gm->Toast(gm->getString("같은 종류의 쿠폰은 한번만 사용가능합니다."));
        return;
    }
    // The use is counted and saved before the grant is applied. An unknown product is counted as
    // well, which has no effect because its limit is 0.
    engine::Prefs::setInt(key, engine::Prefs::getInt(key, 0) + 1);
    engine::Prefs::save();
    if (!couponGrant(pid, gm->userData, gm->lobbyData, gm->serverSeconds())) {
        engine::log("coupon: unknown product \"" + pid + "\"");
        return;
    }
    if (lobbyScene) screensHub(lobbyScene).UpdateRuby();
    // The starter pack refreshes the hub directly through UpdateItems; other products broadcast
    // that name instead.
    if (pid != "morvidan_starter999") {
        BrelkoUtils::BroadcastAll("UpdateItems");
    } else if (lobbyScene) {
        screensHub(lobbyScene).UpdateItems();
    }
}

// These strings must match, letter for letter, the messages the build functions below give to
// their buttons. The spelling "launguageSelect" is part of that match, so change it in both places
// or in neither.
void SettingPopup::awake() {
    handle("languageBtn", &SettingPopup::languageBtn);
    handle("launguageSelect", &SettingPopup::launguageSelect);
    handle("ChangeName", &SettingPopup::ChangeName);
    handle("ChangeNameOK", &SettingPopup::ChangeNameOK);
    handle("settingclick", &SettingPopup::settingclick);
    handle("soundClick", &SettingPopup::soundClick);
    handle("tipClick", &SettingPopup::tipClick);
    handle("DonateBtn", &SettingPopup::DonateBtn);
    handle("CouponClick", &SettingPopup::CouponClick);
}

// Called by start and again after a name change. A player without a name yet gets the caption
// followed by nothing.
void SettingPopup::showName() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !userNameText) return;
    parts::setText(*userNameText, "",
                   engine::format("{0} : {1}", gm->getString("이름"), gm->playerName.value_or("")));
}

// Fills the popup from Prefs and the manager. A setting that was never stored reads as 1, so
// music, effects and tips start switched on.
void SettingPopup::start() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (music) music->setChecked(engine::Prefs::getInt("music", 1));
    if (effect) effect->setChecked(engine::Prefs::getInt("effect", 1));
    if (tip) tip->setChecked(engine::Prefs::getInt("tip", 1));
    const std::string lang(Translation::languageName(gm->Launguage));
    if (languageText) {
        // A language without an entry in supportlaunguage is shown by its plain language name.
        auto it = supportlaunguage.find(lang);
        parts::setText(*languageText, "", it == supportlaunguage.end() ? lang : it->second);
    }
    if (userIDText) parts::setText(*userIDText, "", engine::format("ID : {0}", gm->BackendId));
    showName();
    // The café and chat buttons are offered in Korean only. The grid is laid out again after they
    // are hidden.
    if (gm->Launguage != Translation::Korean && snsGrid) {
        parts::show(*snsGrid, paths::kCafeBtn, false);
        parts::show(*snsGrid, paths::kTalkBtn, false);
        if (auto* g = snsGrid->getComponent<engine::UIGrid>()) g->reposition();
    }
}

// Serves both sound toggles and tells them apart by object name. An index of 0 means off; the
// index is stored unchanged, so start can hand it straight back to setChecked.
void SettingPopup::soundClick(engine::GameObject& g) {
    GameManager* gm = GameManager::Instance();
    auto* t = g.getComponent<ToggleBtn>();
    if (!gm || !t) return;
    const bool mute = t->toggleIdx == 0;
    if (g.name() == paths::kMusic) {
        // Sources that already exist are changed here as well, so the choice takes effect at once
        // and not just at the next start.
        if (gm->BgAudio) gm->BgAudio->mute = mute;
        engine::Prefs::setInt("music", t->toggleIdx);
    } else if (g.name() == paths::kEffect) {
        for (auto& s : gm->EffectAudios)
            if (s) s->mute = mute;
        engine::Prefs::setInt("effect", t->toggleIdx);
    }
}

void SettingPopup::tipClick(engine::GameObject& g) {
    if (auto* t = g.getComponent<ToggleBtn>()) engine::Prefs::setInt("tip", t->toggleIdx);
}

// The marks are set anew at every opening, by comparing each entry's object name with the current
// language's name.
void SettingPopup::languageBtn(engine::GameObject&) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !languagePopup) return;
    languagePopup->setActive(true);
    const std::string current(Translation::languageName(gm->Launguage));
    if (!languageGrid) return;
    for (engine::GameObject* c : languageGrid->children())
        if (auto* t = c->getComponent<ToggleBtn>()) t->setChecked(c->name() == current ? 1 : 0);
}

void SettingPopup::launguageSelect(engine::GameObject& obj) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    auto* t = obj.getComponent<ToggleBtn>();
    // Tapping the language in use just keeps its mark; nothing is stored and the lobby is not
    // loaded again.
    if (obj.name() == Translation::languageName(gm->Launguage)) {
        if (t) t->setChecked(1);
        return;
    }
    // The entry knows only its name, so the code is found by trying 0 to 41 until languageName
    // gives the same name. If none matches, nothing changes.
    for (int code = 0; code <= 41; ++code) {
        if (Translation::languageName(code) != obj.name()) continue;
        gm->Launguage = code;
        engine::Prefs::setInt("Launguage", code);
        // Saved before the scene is replaced, so the choice is already stored when the lobby
        // loads.
        engine::Prefs::save();
        auto it = supportlaunguage.find(obj.name());
        if (languageText && it != supportlaunguage.end())
            parts::setText(*languageText, "", it->second);
        // The texts are set up for the new code first, and then the lobby is loaded.
        gm->lanuageInit();
        GameManager::LoadScene("Lobby");
        return;
    }
}

// A missing dialog, field or input component gives an empty string, which callers treat like an
// entry left blank.
std::string SettingPopup::inputOf(engine::GameObject* dialog) const {
    engine::GameObject* obj = dialog ? dialog->find(paths::kChildInput) : nullptr;
    auto* input = obj ? obj->getComponent<engine::UIInput>() : nullptr;
    return input ? input->value() : std::string();
}

void SettingPopup::setInput(engine::GameObject* dialog, const std::string& value) {
    engine::GameObject* obj = dialog ? dialog->find(paths::kChildInput) : nullptr;
    if (auto* input = obj ? obj->getComponent<engine::UIInput>() : nullptr) input->setValue(value);
}

// The tip and hint are set and the field is emptied at every opening, so an earlier attempt does
// not show up again.
void SettingPopup::ChangeName(engine::GameObject&) {
    if (!InputDialog) return;
    InputDialog->setActive(true);
    parts::setText(*InputDialog, paths::kChildTip,
                   parts::getString("이름을 적어주세요. 본인의 이름일수록 몰입도가 높아집니다!"));
    parts::setText(*InputDialog, paths::kChildInput / paths::kHint,
                   parts::getString("이름을 입력해주세요!"));
    setInput(InputDialog.get(), "");
}

// Checks the price, then the length, then the words, and only then asks the backend. Nothing is
// charged before the backend accepts the name, so each early return costs the player nothing.
void SettingPopup::ChangeNameOK(engine::GameObject&) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !InputDialog || namePending_) return;
    gm->Effect_sound("Sounds/keyboard");
    // The price is read from the dialog's own label, so the number shown is the number charged.
    const std::int64_t price = parts::numberOf(*InputDialog, paths::kChildPrice);
    if (gm->RB < price) {
        // The answer may come when the popup is gone, so the dialog keeps its own references to
        // the hub and to this object instead of using `this`.
        engine::Ref<engine::Component> hub = lobbyScene;
        engine::Ref<engine::GameObject> self(&gameObject());
        gm->Dialog("", gm->getString("루비가 충분하지 않습니다. 구입하시겠습니까?"), [hub, self] {
            // Saying yes closes the settings before the shop opens.
            if (engine::GameObject* s = self.get()) engine::destroy(s);
            screensHub(hub).openShopTab(0);
        });
        return;
    }
    std::string name = trim(inputOf(InputDialog.get()));
    // Lengths are in UTF-16 units, not bytes: a Hangul syllable counts as 1 although it takes 3
    // bytes in UTF-8, while most emoji count as 2.
    const std::size_t units = engine::utf16Length(name);
    if (units == 0) {
        gm->Toast(gm->getString("이름을 입력해주세요!"));
        return;
    }
    // A name of two units is sent with a dot as the third, so "AB" goes out as "AB.". The success
    // callback takes the dot off again.
    if (units == 2) {
        name += ".";
        setInput(InputDialog.get(), name);
    } else if (units == 1) {
        gm->Toast(gm->getString("이름을 2자 이상 입력해주세요!"));
        return;
    } else if (units > 15) {
        gm->Toast(gm->getString("이름은 15자까지 허용이 됩니다."));
        return;
    }
    if (engine::Platform::profanityFilter().containsProfanity(name)) {
        // The alert can outlast the popup; the cast then gives null and there is no field left to
        // clear.
        engine::Ref<engine::Behaviour> self(this);
        gm->AlertDialog(gm->getString("허용되지 않는 단어를 포함하고 있습니다."), [self] {
            if (auto* s = dynamic_cast<SettingPopup*>(self.get()))
                s->setInput(s->InputDialog.get(), "");
        });
        return;
    }
    // Blocks a second tap while the request runs, which could otherwise charge twice. Both
    // callbacks release it.
    namePending_ = true;
    engine::Ref<engine::Behaviour> self(this);
    engine::Ref<engine::Component> hub = lobbyScene;
    gm->client().updateDisplayName(
        name,
        [self, hub, name, price](const std::string&) {
            GameManager* m = GameManager::Instance();
            if (!m) return;
            std::string shown = name;
            // Undoes the padding: "AB." has three units and ends in a dot, so the player is shown
            // as "AB".
            if (engine::utf16Length(shown) == 3 && shown.back() == '.') shown.pop_back();
            m->playerName = shown;
            // The new name is the backend's already: its price is taken whether or not the
            // screen is still open.
            m->addRuby(-static_cast<std::int32_t>(price));
            ScreensHub& h = screensHub(hub);
            h.UpdateRuby();
            h.setPlayerName(shown);
            // What comes before this line must happen with or without the popup; what follows
            // touches the popup's own members and needs it alive.
            auto* s = dynamic_cast<SettingPopup*>(self.get());
            if (!s) return;
            s->namePending_ = false;
            if (s->InputDialog) s->InputDialog->setActive(false);
            s->showName();
        },
        [self](const backend::Error& e) {
            auto* s = dynamic_cast<SettingPopup*>(self.get());
            if (s) s->namePending_ = false;
            GameManager* m = GameManager::Instance();
            // Only a name already taken is explained to the player, and only while the popup is
            // there to try another.
            if (m && s &&
                (e.code == backend::errc::NameNotAvailable ||
                 e.code == backend::errc::UsernameNotAvailable))
                m->Toast(m->getString("이미 사용된 이름입니다. 다른 이름을 입력하여 주세요!."));
        });
}

// One handler for several buttons, told apart by object name. A button renamed in buildSettings
// without its path constant falls through every branch and does nothing.
void SettingPopup::settingclick(engine::GameObject& obj) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const std::string_view name = obj.name();
    auto& app = engine::Platform::application();
    if (name == paths::kTalkBtn) {
        app.openUrl(links().chatRoomUrl);
    } else if (name == paths::kCafeBtn) {
        app.openUrl(links().communityUrl);
    } else if (name == paths::kDogamBtn) {
        // A null answer means the hub has no place of its own for the book, so it goes under the
        // UI camera.
        engine::GameObject* parent = screensHub(lobbyScene).robyT();
        if (!parent) parent = parts::uiCamera();
        if (engine::GameObject* book = engine::instantiate(DogamPopup::kTemplate, parent)) {
            // Name, scale and position are set once the book has its parent, which puts it at the
            // parent's origin in its normal size.
            book->setName(DogamPopup::kName);
            book->transform().setLocalScale(1.0f);
            book->transform().setLocalPosition({});
        }
        engine::destroy(&gameObject());
    } else if (name == paths::kCouponBtn) {
        if (cuponDialog) {
            cuponDialog->setActive(true);
            setInput(cuponDialog.get(), "");
        }
    } else if (name == paths::kResetBtn) {
        // The reset runs only after a yes. The callback fetches the manager itself and captures
        // nothing, so it does not depend on this popup.
        gm->Dialog("", gm->getString("모든 데이터가 삭제됩니다. 초기화 하시겠습니까?"), [] {
            if (GameManager* m = GameManager::Instance()) m->resetServerData();
        });
    } else if (name == paths::kShareBtn) {
        // The space at the end of the format keeps the text apart from the link that follows.
        app.shareText("", engine::format("{0} ", gm->getString("Halvoran! 지금 다운받으세요! - ")) +
                              links().storePageUrl);
    } else if (name == paths::kIntroBtn) {
        GameManager::LoadScene("Intro");
    } else if (name == paths::kEmailBtn) {
        // Subject and body are passed as plain text, since SendEmail does the escaping; escaping
        // them here would do it twice.
        SendEmail(links().supportEmail,
                  engine::format("[Halvoran] {0}", gm->getString("버그 제보")),
                  engine::format("[NickName : {0}, ID : {1}]\n", gm->playerName.value_or(""),
                                 gm->playerId));
    }
}

// Uses the same address and body as the bug report, but with a fixed English subject that is not
// translated.
void SettingPopup::DonateBtn(engine::GameObject&) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    SendEmail(
        links().supportEmail, "[Halvoran] Translation donation",
        engine::format("[NickName : {0}, ID : {1}]\n", gm->playerName.value_or(""), gm->playerId));
}

// Only subject and body are escaped. A raw "&" or line break in them would otherwise cut the link
// short or start another field.
void SettingPopup::SendEmail(const std::string& email, const std::string& subject,
                             const std::string& body) {
    engine::Platform::application().openUrl("mailto:" + email + "?subject=" + MyEscapeURL(subject) +
                                            "&body=" + MyEscapeURL(body));
}

// A mailto link takes "+" as a plus sign and not as a space, so each "+" that escapeUrl leaves is
// replaced: "a+b" becomes "a%20b".
std::string SettingPopup::MyEscapeURL(const std::string& url) {
    std::string out = engine::escapeUrl(url);
    std::string fixed;
    for (char c : out) {
        if (c == '+') {
            fixed += "%20";
        } else {
            fixed += c;
        }
    }
    return fixed;
}

// Checks the entry on the device before any request is sent: an empty code gets a message, one
// shorter than three units is dropped silently.
void SettingPopup::CouponClick(engine::GameObject&) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !cuponDialog) return;
    gm->Effect_sound("Sounds/keyboard");
    const std::string code = trim(inputOf(cuponDialog.get()));
    if (code.empty()) {
        gm->Toast(gm->getString("쿠폰을 입력해주세요!"));
        return;
    }
    if (engine::utf16Length(code) < 3) return;
    // One redemption at a time: a second tap while the first is under way pays nothing.
    if (couponPending_) return;
    // From here every way the lookup or redemption can end while the popup is open has to release
    // this flag, or the button stays dead until the popup is opened anew.
    couponPending_ = true;
    lookUpCoupon(code);
}

// The common end of both successful ways to redeem: releases the flag, then empties and hides the
// dialog so the next opening starts blank.
void SettingPopup::closeCouponDialog() {
    couponPending_ = false;
    setInput(cuponDialog.get(), "");
    if (cuponDialog) cuponDialog->setActive(false);
}

// The title data entry "coupons" holds a JSON object from code to rubies. With {"HELLO": 50}, the
// code HELLO is paid 50 rubies by takeTitleCoupon, and a code not listed goes on to
// redeemBackendCoupon.
void SettingPopup::lookUpCoupon(const std::string& code) {
    engine::Ref<engine::Behaviour> self(this);
    GameManager::Instance()->client().getTitleData(
        {"coupons"},
        [self, code](const backend::TitleDataResult& r) {
            auto* s = dynamic_cast<SettingPopup*>(self.get());
            // Nothing has been paid or used up at this point, so a popup that has closed can
            // simply drop the answer.
            if (!s || !GameManager::Instance()) return;
            const auto it = r.data.find("coupons");
            // A missing entry becomes a null value and unreadable text a discarded one. Neither is
            // an object, so both end the attempt just below.
            auto json = it == r.data.end() ? nlohmann::json()
                                           : nlohmann::json::parse(it->second, nullptr, false);
            if (!json.is_object()) {
                s->couponPending_ = false;
                return;
            }
            const auto c = json.find(code);
            if (c == json.end()) {
                // The flag stays set, because the redemption is still to come and releases it in
                // its own callbacks.
                s->redeemBackendCoupon(code);
                return;
            }
            s->couponPending_ = false;
            // A value that is not a whole number is passed on as nullopt, which takeTitleCoupon
            // does not pay.
            s->takeTitleCoupon(code, c->is_number_integer()
                                         ? std::optional<std::int64_t>(c->get<std::int64_t>())
                                         : std::nullopt);
        },
        [self](const backend::Error& e) {
            if (auto* s = dynamic_cast<SettingPopup*>(self.get())) s->couponPending_ = false;
            // The error is reported even when the popup has closed; only the flag needs the popup.
            if (GameManager* m = GameManager::Instance()) m->OnApiCallError(e);
        });
}

// Pays a coupon from the title data once per player record, with usedcouponlist as the memory. The
// caller must have checked that the manager exists.
void SettingPopup::takeTitleCoupon(const std::string& code, std::optional<std::int64_t> rubies) {
    GameManager* m = GameManager::Instance();
    auto& used = m->lobbyData.usedcouponlist;
    if (std::find(used.begin(), used.end(), code) != used.end()) {
        m->Toast(m->getString("이미 사용된 쿠폰입니다."));
        return;
    }
    // Leaves before the code is marked, so a coupon without a valid amount is not used up, and the
    // dialog stays open.
    if (!rubies) return;
    // The coupon is stored as used together with its rubies: a quit at any moment leaves both
    // or neither, so it never pays twice nor is used up unpaid.
    used.push_back(code);
    // Naming "lobbyData" sends the used list along with the rubies, so the code has to be in the
    // list before this call.
    m->saveReward(static_cast<std::int32_t>(*rubies), {"lobbyData"});
    m->Effect_sound("Sounds/itemget");
    screensHub(lobbyScene).UpdateRuby();
    m->Toast(m->getString("루비를 받았습니다."));
    closeCouponDialog();
}

// Redeems a code the title data does not know. The flag set by CouponClick is still held and is
// released by closeCouponDialog on success or by the error callback.
void SettingPopup::redeemBackendCoupon(const std::string& code) {
    GameManager* m = GameManager::Instance();
    engine::Ref<engine::Behaviour> self(this);
    // Copied for the callback, because lobbyScene is a member and cannot be reached once the popup
    // is destroyed.
    engine::Ref<engine::Component> hub = lobbyScene;
    // The redemption and what it grants are one backend transaction: a quit at any moment
    // leaves the coupon either used with its grant stored, or unused.
    m->redeemCouponWithGrant(
        couponRequest(code, *m),
        [self, hub](const backend::CouponResult& r) {
            // The backend used the coupon up and stored its grant: the records here follow even
            // when the screen has gone meanwhile.
            if (!r.grantedItems.empty()) CouponConsumed(r.grantedItems.front().itemId, hub);
            // The dialog closes on every success, including one that lists no granted item.
            if (auto* s = dynamic_cast<SettingPopup*>(self.get())) s->closeCouponDialog();
        },
        [self](const backend::Error& e) {
            auto* s = dynamic_cast<SettingPopup*>(self.get());
            if (s) s->couponPending_ = false;
            GameManager* m2 = GameManager::Instance();
            if (!m2) return;
            // An unknown code and one already redeemed get the same message, and only while the
            // popup is open.
            if (e.code == backend::errc::CouponNotFound ||
                e.code == backend::errc::CouponAlreadyRedeemed) {
                if (s) m2->Toast(m2->getString("잘못된 쿠폰입니다."));
            } else if (e.code != backend::errc::DataChanged) {
                // DataChanged is the one code that gets no message from here; the remaining errors
                // are reported even without the popup.
                m2->OnApiCallError(e);
            }
        });
}

// ---- templates
// ------------------------------------------------------------------------------------

namespace {

// Builds a text field under the fixed name paths::kInput, the object inputOf and setInput expect
// to find in a dialog. Typed text and hint lie at the same spot, each 20 narrower than the frame:
// 460 in a field of 480.
engine::GameObject& inputField(engine::GameObject& parent, int width, engine::Vec3 at,
                               const std::string& hintText) {
    engine::UISprite& bg = parts::frame(parent, paths::kInput, width, 68, 12, at, "input_bg");
    engine::UILabel& typed = parts::text(bg.gameObject(), paths::kText, "", 28, 13, {}, width - 20);
    typed.setColor(engine::Color{0.1f, 0.12f, 0.18f, 1.0f});
    engine::UILabel& hint =
        parts::text(bg.gameObject(), paths::kHint, hintText, 28, 13, {}, width - 20);
    hint.setColor(engine::Color{0.6f, 0.6f, 0.6f, 1.0f});
    // The collider has the size of the frame, so the whole field takes the tap and not just the
    // letters.
    bg.gameObject().addComponent<engine::BoxCollider2D>(
        engine::Vec2{static_cast<float>(width), 68.0f});
    auto& input = bg.gameObject().addComponent<engine::UIInput>();
    input.label = &typed;
    input.hint = &hint;
    return bg.gameObject();
}

// A dialog over the settings: hidden until shown, hidden again when closed.
engine::GameObject& subDialog(engine::GameObject& root, const std::string& name, int depth,
                              int width, int height) {
    auto& obj = engine::GameObject::create(name, &root);
    parts::popupBody(obj, depth, width, height);
    // SettingPopup keeps a pointer to each dialog and opens it repeatedly, so closing must leave
    // the object alive.
    if (auto* p = obj.getComponent<UIPopup>()) p->objectdestoy = false;
    obj.setActive(false);
    return obj;
}

// The settings themselves: the sound and tip toggles, the language, the account and the
// buttons to the other screens and dialogs.
void buildSettings(engine::GameObject& root, engine::GameObject& body, SettingPopup& s) {
    parts::frame(body, paths::kTitleBg, 420, 64, 2, {0, 280, 0}, "popup_title");
    parts::text(body, paths::kTitle, parts::getString("설정"), 34, 3, {0, 280, 0});

    // Adds a caption and its toggle on one line. The caption object gets the suffix "Label"
    // because the bare name belongs to the toggle, and soundClick compares that name.
    const auto row = [&](const std::string& name, const std::string& caption, float y,
                         const char* message) -> ToggleBtn& {
        parts::text(body, name + "Label", caption, 28, 3, {-420, y, 0}, 200,
                    engine::UILabel::Alignment::Left);
        return parts::toggle(body, name, 120, 56, 3, {-220, y, 0}, &root, message, "", "toggle_off",
                             "toggle_on");
    };
    s.music = &row(paths::kMusic, parts::getString("배경음"), 190, "soundClick");
    s.effect = &row(paths::kEffect, parts::getString("효과음"), 110, "soundClick");
    s.tip = &row(paths::kTip, parts::getString("도움말"), 30, "tipClick");

    parts::text(body, "languageLabel", parts::getString("언어"), 28, 3, {-420, -50, 0}, 200,
                engine::UILabel::Alignment::Left);
    BrelkoBtn& lang = parts::button(body, paths::kLanguageBtn, "btn_gray", 220, 56, 3,
                                    {-190, -50, 0}, &root, "languageBtn");
    // The empty texts here and below are placeholders; start writes the language, the ID and the
    // name into them.
    s.languageText = &parts::text(lang.gameObject(), paths::kText, "", 26, 4, {}, 200).gameObject();

    s.userIDText = &parts::text(body, paths::kUserId, "", 24, 3, {220, 190, 0}, 460,
                                engine::UILabel::Alignment::Left)
                        .gameObject();
    s.userNameText = &parts::text(body, paths::kUserName, "", 26, 3, {160, 120, 0}, 340,
                                  engine::UILabel::Alignment::Left)
                          .gameObject();
    parts::button(body, paths::kNameBtn, "btn_blue", 160, 56, 3, {420, 120, 0}, &root, "ChangeName",
                  parts::getString("이름 변경"));

    // The name decides which branch of settingclick runs, and the caption is the Korean text that
    // getString translates. The translation button has a message of its own and so does not pass
    // through settingclick.
    const struct {
        std::string_view name;
        const char* caption;
        float x, y;
        const char* message;
    } buttons[] = {
        {paths::kCouponBtn, "쿠폰", 60, 30, "settingclick"},
        {paths::kDogamBtn, "도감", 290, 30, "settingclick"},
        {paths::kIntroBtn, "스토리", 60, -50, "settingclick"},
        {paths::kShareBtn, "공유하기", 290, -50, "settingclick"},
        {paths::kEmailBtn, "버그 제보", 60, -130, "settingclick"},
        {paths::kDonateBtn, "번역 도움", 290, -130, "DonateBtn"},
        {paths::kResetBtn, "초기화", 60, -210, "settingclick"},
    };
    for (const auto& b : buttons) {
        BrelkoBtn& btn = parts::button(
            body, std::string(b.name), b.name == paths::kResetBtn ? "btn_red" : "btn_gray", 210, 60,
            3, {b.x, b.y, 0}, &root, b.message, parts::getString(b.caption));
        // Of these buttons only the coupon button is kept in the component.
        if (b.name == paths::kCouponBtn) s.cuponBtn = &btn.gameObject();
    }
    auto& sns = engine::GameObject::create(paths::kSnsGrid, &body);
    sns.transform().setLocalPosition({-470, -150, 0});
    // Two cells of 230 side by side hold buttons 210 wide, which leaves a gap of 20 between them.
    auto& snsLayout = sns.addComponent<engine::UIGrid>();
    snsLayout.cellWidth = 230;
    snsLayout.cellHeight = 70;
    snsLayout.maxPerLine = 2;
    parts::button(sns, paths::kCafeBtn, "btn_green", 210, 60, 3, {}, &root, "settingclick",
                  parts::getString("공식 카페"));
    parts::button(sns, paths::kTalkBtn, "btn_yellow", 210, 60, 3, {}, &root, "settingclick",
                  parts::getString("오픈 채팅"));
    // Kept so that start can hide the two buttons for other languages.
    s.snsGrid = &sns;
}

// The language list.
void buildLanguageList(engine::GameObject& root, SettingPopup& s) {
    // Depth 50 puts the list above the settings body, which is built at 40; the two entry dialogs
    // use 55.
    engine::GameObject& langPopup = subDialog(root, paths::kLanguagePopup, 50, 560, 520);
    engine::GameObject* lbody = langPopup.find(paths::kChild);
    auto& lgrid = engine::GameObject::create(paths::kGrid, lbody);
    lgrid.transform().setLocalPosition({0, 170, 0});
    auto& lgridLayout = lgrid.addComponent<engine::UIGrid>();
    lgridLayout.cellWidth = 400;
    lgridLayout.cellHeight = 70;
    lgridLayout.maxPerLine = 1;
    lgridLayout.pivot = engine::Pivot::Top;
    // These must be the names Translation::languageName returns, since languageBtn and
    // launguageSelect compare them with the object names.
    for (const char* name :
         {"Korean", "English", "Japanese", "ChineseSimplified", "ChineseTraditional", "Spanish"}) {
        // A language added to the list also needs its caption in supportlaunguage: operator[]
        // would insert an empty one, and start would then find that and show a blank.
        ToggleBtn& t = parts::toggle(lgrid, name, 380, 60, 53, {}, &root, "launguageSelect",
                                     s.supportlaunguage[name], "btn_gray", "btn_blue");
        // The marks are managed by languageBtn and launguageSelect through setChecked.
        t.CheckChangedForClick = false;
    }
    s.languagePopup = &langPopup;
    s.languageGrid = &lgrid;
}

// The name entry, with its price.
void buildNameDialog(engine::GameObject& root, SettingPopup& s) {
    engine::GameObject& nameDialog = subDialog(root, paths::kInputDialog, 55, 720, 420);
    engine::GameObject* nbody = nameDialog.find(paths::kChild);
    parts::text(*nbody, paths::kTip, "", 24, 12, {0, 130, 0}, 660);
    // The hint is left empty because ChangeName writes it at each opening.
    inputField(*nbody, 480, {0, 40, 0}, "");
    engine::UISprite& price =
        parts::picture(*nbody, paths::kImage, "Icons", "i_ruby", 40, 40, 12, {-60, -50, 0});
    // ChangeNameOK takes the price from the dialog's text, so this 100 is the actual cost and not
    // mere decoration.
    parts::text(price.gameObject(), paths::kNum, "100", 28, 12, {60, 0, 0});
    parts::button(*nbody, paths::kOk, "btn_blue", 220, 68, 12, {0, -140, 0}, &root, "ChangeNameOK",
                  parts::getString("확인"));
    s.InputDialog = &nameDialog;
}

// The coupon entry.
void buildCouponDialog(engine::GameObject& root, SettingPopup& s) {
    engine::GameObject& coupon = subDialog(root, paths::kCouponDialog, 55, 720, 380);
    engine::GameObject* cbody = coupon.find(paths::kChild);
    parts::text(*cbody, paths::kTip, parts::getString("쿠폰 번호를 입력하세요"), 28, 12,
                {0, 110, 0}, 660);
    // Shares its object name with the field of the name dialog; they do not clash because inputOf
    // searches inside the dialog it is given.
    inputField(*cbody, 480, {0, 20, 0}, "");
    parts::button(*cbody, paths::kOk, "btn_blue", 220, 68, 12, {0, -110, 0}, &root, "CouponClick",
                  parts::getString("확인"));
    s.cuponDialog = &coupon;
}

}  // namespace

// Must run before the popup is first created from its template.
void registerSettingPopup() {
    engine::Templates::add(SettingPopup::kTemplate, [](engine::GameObject& root) {
        engine::GameObject& body = parts::popupBody(root, 40, 1100, 640);
        // Added before the build functions run, because they store the objects they create in its
        // members. The same root is passed along as the receiver of the button messages.
        auto& s = root.addComponent<SettingPopup>();
        buildSettings(root, body, s);
        buildLanguageList(root, s);
        buildNameDialog(root, s);
        buildCouponDialog(root, s);
    });
}
