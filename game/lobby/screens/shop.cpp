/*
 * Sells goods for store money, for rubies and for watched videos, from four pages of cells built
 * in code. The builder functions name each cell after its product or kind and write amounts and
 * prices into labels; the click handlers then take the name and the numbers back from the tapped
 * button and its parent cell, so the widgets serve as the price table. Store purchases end through
 * callbacks or a timeout, videos through the ad subscription, and purchases for rubies through one
 * save that holds both payment and goods. Three pending flags, one for each way of buying, keep a
 * second tap from starting another while one is open. After a store purchase, refreshShop redraws
 * pass states and free amounts from the lobby data.
 */
#include "game/lobby/screens/shop.h"

#include <functional>
#include <memory>
#include <optional>

#include "engine/core/templates.h"
#include "engine/platform/platform.h"
#include "engine/text/format.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/battle/stage_rules.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/widgets/brelko_btn.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/lobby/screens/screen_parts.h"
#include "game/lobby/screens/screen_paths.h"
#include "game/lobby/screens/screens_hub.h"

namespace parts = screen_parts;
namespace paths = shop_paths;

namespace {

constexpr const char* kConfirmTemplate = "Prefabs/shopPopup/confirm";

// Ties a pass's cell to the lobby field that holds its end. The member pointer lets refreshShop
// handle all passes in one loop.
struct PassItem {
    const char* name;
    std::int64_t LobbyData::*end;
    const char* freeItem;  // the free-video item the pass doubles, or null
};

// The names must equal the cell names made in fillPassPage, and the free items those of the video
// cells, because refreshShop finds both by name. A pass without a match is skipped silently.
const PassItem kPasses[] = {
    {"morvidan_ruby2", &LobbyData::month_ruby2, "freeruby"},
    {"morvidan_gold2", &LobbyData::month_gold2, "freegold"},
    {"morvidan_bolt2", &LobbyData::month_bolt2, "freebolt"},
    {"morvidan_fuel2", &LobbyData::month_fuel2, nullptr},
    {"morvidan_speed3", &LobbyData::month_speed3, nullptr},
    {"morvidan_speed4", &LobbyData::month_speed4, nullptr},
};

// Asks the player to confirm a test purchase of the desktop store; answers exactly once (no when
// the dialog goes away unanswered).
class PurchaseConfirm : public engine::Behaviour {
  public:
    // Holds the store's callback until it is used; empty means the question has been answered.
    std::function<void(bool)> answer;
    void awake() override {
        handle("yesClick", [this] { reply(true); });
        handle("noClick", [this] { reply(false); });
    }
    // Covers a dialog removed without a tap. After a tap the answer is already empty, so this call
    // does nothing.
    void onDestroy() override { reply(false); }
    void reply(bool yes) {
        if (!answer) return;
        // The callback is moved out and the member cleared before the call, so a nested reply,
        // such as the one from onDestroy, finds nothing left to answer.
        auto a = std::move(answer);
        answer = nullptr;
        a(yes);
        if (yes || gameObject().activeSelf()) engine::destroy(&gameObject());
    }
};

}  // namespace

Shop* Shop::open(const engine::Ref<engine::Component>& lobbyScene) {
    engine::GameObject* obj = engine::instantiate(kTemplate, parts::uiCamera());
    if (!obj) return nullptr;
    obj->setName(Shop::kName);
    obj->transform().setLocalScale(1.0f);
    obj->transform().setLocalPosition({});
    Shop* shop = obj->getComponent<Shop>();
    // The builder cannot know the lobby, so it is handed over here. The reward and purchase
    // handlers reach the hub's counters through it.
    if (shop) shop->lobbyScene = lobbyScene;
    return shop;
}

// The handler names must match the strings that the cell builders give their buttons, and those
// the game manager calls by name.
void Shop::awake() {
    handle("TabBtnClick", &Shop::TabBtnClick);
    handle("buyClick", &Shop::buyClick);
    handle("buyItem", &Shop::buyItem);
    handle("videoClick", &Shop::videoClick);
    handle("doInAppSucess", [this](const engine::Value& v) { doInAppSucess(v.asString()); });
    handle("InAppTimeout", [this] { InAppTimeout(); });
    // The opener's tab choice by index (0 rubies, 3 gold and bolts).
    handle("TabBtnClickIndex",
           [this](const engine::Value& v) { selectTab(static_cast<int>(v.asInt())); });
    // Notes the free amounts while the labels still show the plain numbers. refreshShop later
    // writes doubled values into the same labels, so reading them after that would double a
    // doubled amount.
    for (const char* name : {"freeruby", "freegold", "freebolt"})
        if (engine::GameObject* it = item(name))
            baseFree_[name] = parts::numberOf(*it, paths::kNum);
    // TapSound is still false here, so this first tab choice is silent; the call itself turns the
    // sound on for later taps.
    if (TabBtn.size() > 1 && TabBtn[1]) TabBtnClick(*TabBtn[1]);
}

void Shop::start() {
    engine::Platform::rewardedVideo().load();
    engine::Ref<engine::Behaviour> self(this);
    // The id is kept so that onDestroy can unsubscribe. The callback goes through a reference and
    // a cast, and does nothing when the shop is gone.
    videoSubscription_ = engine::Platform::rewardedVideo().onCompleted.add([self](bool watched) {
        if (auto* shop = dynamic_cast<Shop*>(self.get())) shop->RewardedAdCompletedHandler(watched);
    });
    // The desktop store has no payment of its own: the player confirms a test purchase.
    engine::Platform::store().setPurchaseConfirmation(
        [](const engine::StoreProduct& product, std::function<void(bool)> answer) {
            // The callback captures nothing of the shop, so it works the same whichever shop
            // instance set it.
            engine::GameObject* obj = engine::instantiate(kConfirmTemplate, parts::uiCamera());
            // Without the dialog nobody could answer, so the store is told no at once and is not
            // left waiting.
            if (!obj) {
                answer(false);
                return;
            }
            obj->setName(paths::kConfirm);
            parts::setText(*obj, paths::kChild / paths::kText,
                           engine::format(parts::getString("테스트 구매: {0} ({1})"),
                                          parts::getString(product.title), product.localizedPrice));
            // From here the dialog owns the answer and gives it on a tap or on its own
            // destruction.
            if (auto* c = obj->getComponent<PurchaseConfirm>()) c->answer = std::move(answer);
        });
    refreshShop();
    GameManager* gm = GameManager::Instance();
    // Replaces the built-in prices with the store's own once the list holds at least six entries;
    // with fewer, the built-in texts stay.
    if (gm && gm->priceList.size() >= 6) {
        // Stops before the fourth page: its price labels are ruby prices, which buyItem reads back
        // as the amount to charge. Cells with no entry in the list, such as the free video cell,
        // keep their text.
        for (std::size_t k = 0; k < 3 && k < grids.size(); ++k) {
            if (!grids[k]) continue;
            for (engine::GameObject* it : grids[k]->children())
                if (const std::string* price = gm->priceList.get(it->name()))
                    parts::setText(*it, paths::kBuyPrice, *price);
        }
    }
}

void Shop::onDestroy() {
    engine::Platform::rewardedVideo().onCompleted.remove(videoSubscription_);
    // Ends a purchase timeout that is still running, so it does not outlive the shop.
    timeout_.kill();
}

// Searches the pages in order and returns the first cell with this name, so names must be unique
// across all pages. Null when no page has it.
engine::GameObject* Shop::item(const std::string& name) const {
    for (const auto& g : grids) {
        if (!g) continue;
        for (engine::GameObject* c : g->children())
            if (c->name() == name) return c;
    }
    return nullptr;
}

// An index outside the tabs, or an empty tab slot, is ignored and the current page stays.
void Shop::selectTab(int index) {
    if (index < 0 || index >= static_cast<int>(TabBtn.size()) || !TabBtn[index]) return;
    TabBtnClick(*TabBtn[index]);
}

void Shop::TabBtnClick(engine::GameObject& g) {
    GameManager* gm = GameManager::Instance();
    if (TapSound && gm) gm->Effect_sound("Sounds/popupclose");
    TapSound = true;
    const std::string& name = g.name();
    if (name.rfind(paths::kTabBtn, 0) != 0) return;
    // Tab names count from 1 and the lists from 0: the third tab's suffix "3" gives tapIdex 2,
    // which shows grids[2] and hides the other pages.
    tapIdex = std::atoi(name.c_str() + paths::kTabBtn.view().size()) - 1;
    for (std::size_t k = 0; k < TabBtn.size() && k < grids.size(); ++k) {
        if (!TabBtn[k] || !grids[k]) continue;
        // buildPages nests the grid in a scroll panel and the panel in a page. The panel is what
        // scrolls, and the page is what is shown or hidden.
        engine::GameObject* panel = grids[k]->parent();
        engine::GameObject* page = panel ? panel->parent() : nullptr;
        const bool selected = static_cast<std::int32_t>(k) == tapIdex;
        if (auto* t = TabBtn[k]->getComponent<ToggleBtn>()) t->setChecked(selected ? 1 : 0);
        // The page is activated before its scroll view is reset below.
        if (page) page->setActive(selected);
        if (!selected || !panel) continue;
        if (auto* view = panel->getComponent<engine::UIScrollView>()) view->resetPosition();
        // The scroll position is reset now and again 0.16 seconds later. The later reset goes
        // through a reference, since the panel may be gone by then.
        engine::Ref<engine::GameObject> p(panel);
        engine::tweens().delay(0.16f, panel).onComplete([p] {
            if (engine::GameObject* o = p.get())
                if (auto* view = o->getComponent<engine::UIScrollView>()) view->resetPosition();
        });
    }
}

void Shop::refreshShop() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const LobbyData& lobby = gm->lobbyData;
    for (const PassItem& pass : kPasses) {
        // A pass counts as held while its end is above zero; the value is not compared with the
        // current time here.
        const std::int64_t end = lobby.*(pass.end);
        if (pass.freeItem) {
            // The shown (and paid) free amount is the template's, doubled once while the pass is
            // held, however often the shop is refreshed.
            if (engine::GameObject* it = item(pass.freeItem)) {
                // With a base of 10 rubies the label shows 20 while the pass is held, and still 20
                // after a second refresh. RewardedAdCompletedHandler pays what this label shows.
                const std::int64_t base = baseFree_[pass.freeItem];
                parts::setText(*it, paths::kNum, engine::format("{0}", end > 0 ? base * 2 : base));
            }
        }
        engine::GameObject* it = item(pass.name);
        engine::GameObject* use = it ? it->find(paths::kUse) : nullptr;
        if (!use) continue;
        use->setActive(end > 0);
        if (end > 0) parts::setText(*use, "", parts::dateOfTickSeconds(end));
    }
    if (grids.size() > 1 && grids[1]) {
        if (engine::GameObject* starter = item("morvidan_starter999")) {
            // The starter package is offered only while month_speed2 is not above zero.
            // Repositioning the grid afterwards lets the other cells close up or make room.
            starter->setActive(lobby.month_speed2 <= 0);
            if (auto* layout = grids[1]->getComponent<engine::UIGrid>()) layout->reposition();
        }
    }
}

void Shop::buyClick(engine::GameObject& obj) {
    // The button's parent is the cell, whose name is the store's product id.
    engine::GameObject* product = obj.parent();
    if (!product || purchasePending_) return;
    purchasePending_ = true;
    if (Waiting) Waiting->setActive(true);
    // One timeout per purchase, ended with the purchase: an earlier one never cuts a later one.
    timeout_.kill();
    engine::Ref<engine::Behaviour> self(this);
    // A delay of 30 seconds ahead of a tween of 1 second makes up the 31 seconds of
    // kPurchaseTimeout.
    timeout_ = engine::tweens()
                   .delay(1.0f, &gameObject())
                   .setDelay(kPurchaseTimeout - 1.0f)
                   .onComplete([self] {
                       if (auto* shop = dynamic_cast<Shop*>(self.get())) shop->InAppTimeout();
                   });
    // Called last, so the flag, the cover and the timeout are already in place if the answer comes
    // back during the call.
    engine::Platform::store().purchase(product->name());
}

// The common end of a purchase, for success and timeout alike. Calling it again changes nothing,
// so a success that follows a timeout does no harm here.
void Shop::endPurchase() {
    timeout_.kill();
    purchasePending_ = false;
    if (Waiting) Waiting->setActive(false);
}

// The product id is not needed: the manager has done the granting, and this only redraws rubies,
// passes and the equipment marker from the current records.
void Shop::doInAppSucess(const std::string&) {
    endPurchase();
    GameManager* gm = GameManager::Instance();
    ScreensHub& hub = screensHub(lobbyScene);
    hub.UpdateRuby();
    if (gm && !gm->userData.boxlist.empty()) hub.setMarker("newEquipment", true);
    if (gm) gm->Effect_sound("Sounds/itemget");
    refreshShop();
}

// Frees the screen without cancelling anything at the store. A success reported later still goes
// through doInAppSucess and refreshes the display.
void Shop::InAppTimeout() {
    endPurchase();
}

void Shop::videoClick(engine::GameObject& obj) {
    GameManager* gm = GameManager::Instance();
    if (!gm || videoPending_) return;
    // The count blocks only when it belongs to the current server day; one left from an earlier
    // day is ignored, however high.
    if (gm->userData.videoday == parts::serverDay() && gm->userData.videonum >= kDailyVideoCap) {
        gm->Toast(gm->getString("하루에 50회까지 동영상 시청이 가능합니다."));
        return;
    }
    // Remembers the cell, not the button, because the handler reads the cell's name and amount
    // once the video has ended.
    FreeVideoObj = obj.parent();
    auto& video = engine::Platform::rewardedVideo();
    if (video.isReady()) {
        videoPending_ = true;
        video.show();
    } else {
        // No video is ready, so one is requested and nothing is marked pending. The player has to
        // tap again to watch it.
        video.load();
    }
}

void Shop::RewardedAdCompletedHandler(bool watched) {
    // Only the video this shop showed pays, once, and only when it was watched to the end.
    if (!videoPending_) return;
    videoPending_ = false;
    engine::GameObject* freeObj = FreeVideoObj.get();
    FreeVideoObj = nullptr;
    GameManager* gm = GameManager::Instance();
    // Comes before the early return so that the next video is requested even when this one pays
    // nothing.
    engine::Platform::rewardedVideo().load();
    if (!watched || !freeObj || !gm) return;
    UserData& u = gm->userData;
    countRewardedVideo(parts::serverDay(), u.videoday, u.videonum);
    // Read from the label, so an active pass is already included: 200 free bolts pay 400 while the
    // bolt pass is held.
    const std::int64_t amount = parts::numberOf(*freeObj, "num");
    ScreensHub& hub = screensHub(lobbyScene);
    const std::string kind = freeObj->name();
    if (kind == "freebolt") {
        u.bolt += amount;
        hub.setCounter("bolt", u.bolt);
    } else if (kind == "freegold") {
        u.gold += amount;
        hub.setCounter("gold", u.gold);
    }
    if (kind == "freeruby") {
        // The day's count and the rubies it paid are stored together.
        gm->saveReward(static_cast<std::int32_t>(amount), {"userData"});
        hub.UpdateRuby();
    } else {
        // Gold and bolts live in the user data themselves, so this one write stores the day's
        // count and the goods together.
        gm->saveUserDataToServer({{"userData", RecordJson::write(u)}});
    }
    gm->Effect_sound("Sounds/itemget", 0.2f);
}

void Shop::buyItem(engine::GameObject& obj) {
    GameManager* gm = GameManager::Instance();
    engine::GameObject* it = obj.parent();
    if (!gm || !it) return;
    // The price comes from the label on the tapped button, as rubyItemCell wrote it.
    const std::int64_t price = parts::numberOf(obj, paths::kPrice);
    if (price <= 0) return;
    // A quick check against the rubies known here, which spares a request. The backend can still
    // refuse the payment, and the error callback handles that.
    if (gm->RB < price) {
        NotEnoughRuby();
        return;
    }
    const std::int64_t amount = parts::numberOf(*it, paths::kNum);
    const std::string kind = it->name();
    // The goods of a kind, added to a copy of the records or to the records themselves.
    auto addGoods = [kind, amount](UserData& u) -> std::optional<std::int64_t> {
        // Each branch returns the new total, which later feeds the hub's counter.
        if (kind == "bolt") return u.bolt += amount;
        if (kind == "fuel") return u.fuel += amount;
        if (kind == "gold") return u.gold += amount;
        if (kind == "booster") return u.booster += amount;
        if (kind == "shield") return u.shield += amount;
        if (kind == "bomb") return u.bomb += static_cast<std::int32_t>(amount);
        // An unknown kind yields no total, and the purchase is dropped before any payment is sent.
        return std::nullopt;
    };
    // The goods go into a copy, which is what gets sent. With 200 bolts, buying 1000 for 50 rubies
    // sends a record with 1200 bolts and a payment of -50, while the live record stays at 200
    // until the success callback.
    UserData next = gm->userData;
    if (!addGoods(next) || buyPending_) return;
    // The payment and the goods are stored in one step: a refused payment stores no goods, and
    // the goods enter the records only once paid.
    buyPending_ = true;
    engine::Ref<engine::Behaviour> self(this);
    const engine::Ref<engine::Component> hubRef = lobbyScene;
    gm->saveWithPayment(
        {{"RB", -static_cast<std::int32_t>(price)}}, {{"userData", RecordJson::write(next)}},
        [self, hubRef, kind, addGoods] {
            GameManager* m = GameManager::Instance();
            if (!m) return;
            // Adds the amount to the records as they are now and does not overwrite them with the
            // copy, so changes made in memory during the request are kept.
            const std::optional<std::int64_t> total = addGoods(m->userData);
            // Both callbacks must clear this flag, or the shop would refuse further purchases for
            // rubies. The goods are added even if the shop has been closed meanwhile.
            if (auto* shop = dynamic_cast<Shop*>(self.get())) shop->buyPending_ = false;
            if (!hubRef) return;
            ScreensHub& hub = screensHub(hubRef);
            // The cell's kind doubles as the name of the hub's counter.
            if (total) hub.setCounter(kind, *total);
            hub.UpdateRuby();
            m->Effect_sound("Sounds/itemget");
        },
        [self](const backend::Error& e) {
            auto* shop = dynamic_cast<Shop*>(self.get());
            if (shop) shop->buyPending_ = false;
            GameManager* m = GameManager::Instance();
            if (!m) return;
            // The backend's balance was lower than the local one, so the player gets the same
            // offer as in the check before the request. A DataChanged error shows nothing from
            // here; other errors go to the manager.
            if (e.code == backend::errc::InsufficientFunds) {
                if (shop) shop->NotEnoughRuby();
            } else if (e.code != backend::errc::DataChanged) {
                m->OnApiCallError(e);
            }
        });
}

void Shop::NotEnoughRuby() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    engine::Ref<engine::Behaviour> self(this);
    gm->Dialog("", gm->getString("루비가 충분하지 않습니다. 구입하시겠습니까?"), [self] {
        // Agreeing leads to the first tab, where rubies are sold. If the shop was closed while the
        // dialog was open, nothing happens.
        if (auto* shop = dynamic_cast<Shop*>(self.get())) shop->selectTab(0);
    });
}

// ---- templates
// ------------------------------------------------------------------------------------

namespace {

// The id serves as store product id, as cell name and as key into the price list, so it must be
// the same in all three.
struct ProductCell {
    const char* id;
    const char* title;  // Korean, translated when built
    const char* icon;
    const char* price;  // shown until the store's prices are known
};

// The frame, title and icon shared by all cells. The name given here is what item() and the click
// handlers go by, so it is more than a label.
engine::GameObject& cell(engine::GameObject& grid, const std::string& name,
                         const std::string& title, std::string_view icon) {
    auto& c = engine::GameObject::create(name, &grid);
    parts::frame(c, paths::kBg, 320, 196, 2, {165, -100, 0});
    parts::text(c, paths::kTitle, title, 24, 3, {165, -28, 0}, 300);
    parts::picture(c, paths::kIcon, "Icons", icon, 56, 56, 3, {165, -78, 0});
    return c;
}

void productCell(engine::GameObject& grid, engine::GameObject& root, const ProductCell& p) {
    engine::GameObject& c = cell(grid, p.id, parts::getString(p.title), p.icon);
    // Clicks go to the popup's root, where Shop handles them; the handler receives the button and
    // steps up to the cell.
    BrelkoBtn& buy =
        parts::button(c, paths::kBuy, "btn_green", 200, 56, 3, {165, -158, 0}, &root, "buyClick");
    parts::text(buy.gameObject(), paths::kPrice, p.price, 24, 4, {}, 190);
}

// The amount a cell gives, beside its icon.
void amountLabel(engine::GameObject& c, int amount) {
    // This number is read back as the amount to pay out, so its text must stay a plain number. The
    // left pivot lets longer numbers grow away from the icon.
    parts::text(c, paths::kNum, engine::format("{0}", amount), 24, 4, {205, -78, 0}, 80,
                engine::UILabel::Alignment::Left)
        .setPivot(engine::Pivot::Left);
}

// The kind must be one that buyItem's addGoods knows; with another one, tapping the button buys
// nothing.
void rubyItemCell(engine::GameObject& grid, engine::GameObject& root, const char* kind,
                  const std::string& title, const char* icon, int amount, int price) {
    engine::GameObject& c = cell(grid, kind, title, icon);
    amountLabel(c, amount);
    BrelkoBtn& buy =
        parts::button(c, paths::kBuy, "btn_yellow", 200, 56, 3, {165, -158, 0}, &root, "buyItem");
    parts::picture(buy.gameObject(), paths::kRuby, "Icons", "i_ruby", 30, 30, 4, {-50, 0, 0});
    // Changing this text changes what the player is charged, since buyItem reads the price from
    // it.
    parts::text(buy.gameObject(), paths::kPrice, engine::format("{0}", price), 24, 4, {10, 0, 0},
                100);
}

void videoCell(engine::GameObject& grid, engine::GameObject& root, const char* kind,
               const std::string& title, const char* icon, int amount) {
    // The kind must be "freeruby", "freegold" or "freebolt": the reward handler picks the currency
    // by this name.
    engine::GameObject& c = cell(grid, kind, title, icon);
    amountLabel(c, amount);
    parts::button(c, paths::kVideo, "btn_blue", 200, 56, 3, {165, -158, 0}, &root, "videoClick",
                  parts::getString("무료 (동영상)"));
}

// The four tabs and their pages, each a scrolling grid of cells.
void buildPages(engine::GameObject& root, engine::GameObject& body, Shop& shop) {
    const char* tabNames[] = {"루비", "패키지", "월정액", "아이템"};
    // Each round adds one tab and one grid, so the same index always means the same page in both
    // lists. TabBtnClick and the fill functions rely on that pairing.
    for (int k = 0; k < 4; ++k) {
        ToggleBtn& t =
            parts::toggle(body, paths::tabName(k + 1), 180, 60, 5, {-210.0f + 190.0f * k, 270, 0},
                          &root, "TabBtnClick", parts::getString(tabNames[k]));
        t.CheckChangedForClick = false;
        shop.TabBtn.emplace_back(&t.gameObject());
        auto& page = engine::GameObject::create(paths::pageName(k + 1), &body);
        engine::GameObject& list =
            parts::scrollList(page, paths::kScroll, 1050, 480, 61, {0, -35, 0}, 345, 210, 3);
        shop.grids.emplace_back(list.find(paths::kGrid));
    }
}

// The rubies for money, and the free rubies for a video.
void fillRubyPage(engine::GameObject& grid, engine::GameObject& root) {
    const ProductCell rubies[] = {
        {"morvidan_ruby99", "루비 100개", "i_ruby", "$0.99"},
        {"morvidan_ruby399", "루비 500개", "i_ruby", "$3.99"},
        {"morvidan_ruby899", "루비 1100개", "i_ruby", "$8.99"},
        {"morvidan_ruby1699", "루비 2400개", "i_ruby", "$16.99"},
        {"morvidan_ruby4199", "루비 6500개", "i_ruby", "$41.99"},
        {"morvidan_ruby8499", "루비 15000개", "i_ruby", "$84.99"},
    };
    for (const auto& p : rubies) productCell(grid, root, p);
    // The plain amount, doubled by refreshShop while the ruby pass is held.
    videoCell(grid, root, "freeruby", parts::getString("무료 루비"), "i_ruby", 10);
}

void fillPackagePage(engine::GameObject& grid, engine::GameObject& root) {
    const ProductCell packages[] = {
        {"morvidan_starter999", "스타터 패키지", "i_box", "$9.99"},
        {"morvidan_gold1999", "골드 패키지", "i_gold", "$19.99"},
        {"morvidan_special4999", "스페셜 패키지", "i_booster", "$49.99"},
        {"morvidan_ticket9999", "티켓 패키지", "i_ticket4", "$99.99"},
        {"morvidan_vip9999", "VIP 패키지", "i_ticket5", "$99.99"},
        {"morvidan_vvip19999", "VVIP 패키지", "i_ticket5", "$199.99"},
    };
    // The starter package has to stay on this page, because refreshShop repositions this grid
    // after showing or hiding it.
    for (const auto& p : packages) productCell(grid, root, p);
}

// The passes of 30 days, each with the line that says it is in use.
void fillPassPage(engine::GameObject& grid, engine::GameObject& root) {
    const ProductCell passes[] = {
        {"morvidan_ruby2", "루비 2배 (30일)", "i_ruby", "$4.99"},
        {"morvidan_gold2", "골드 2배 (30일)", "i_gold", "$4.99"},
        {"morvidan_bolt2", "볼트 2배 (30일)", "i_bolt", "$4.99"},
        {"morvidan_fuel2", "연료 2배 (30일)", "i_fuel", "$4.99"},
        {"morvidan_speed3", "3배속 (30일)", "i_booster", "$4.99"},
        {"morvidan_speed4", "4배속 (30일)", "i_booster", "$9.99"},
    };
    for (const auto& p : passes) {
        productCell(grid, root, p);
        // The cell just added is the grid's last child, so this must directly follow productCell.
        engine::GameObject* c = grid.children().back();
        engine::UILabel& use = parts::text(*c, paths::kUse, "", 20, 4, {165, -116, 0}, 300);
        use.setColor(engine::Color{0.4f, 1.0f, 0.6f, 1.0f});
        // Hidden and empty until refreshShop finds the pass held and fills in its end date.
        use.gameObject().setActive(false);
    }
}

// Goods for rubies, and gold and bolts for a video.
void fillItemPage(engine::GameObject& grid, engine::GameObject& root) {
    // The last two numbers are the amount given and the price in rubies: 1000 bolts for 50 rubies.
    rubyItemCell(grid, root, "bolt", parts::getString("볼트"), "i_bolt", 1000, 50);
    rubyItemCell(grid, root, "fuel", parts::getString("연료"), "i_fuel", 100, 30);
    rubyItemCell(grid, root, "gold", parts::getString("골드"), "i_gold", 100, 100);
    rubyItemCell(grid, root, "booster", parts::getString("부스터"), "i_booster", 5, 30);
    rubyItemCell(grid, root, "shield", parts::getString("방패"), "i_shield", 5, 30);
    rubyItemCell(grid, root, "bomb", parts::getString("폭탄"), "i_bomb", 5, 50);
    videoCell(grid, root, "freegold", parts::getString("무료 골드"), "i_gold", 20);
    videoCell(grid, root, "freebolt", parts::getString("무료 볼트"), "i_bolt", 200);
}

// The cover while a store purchase is under way.
engine::GameObject& buildWaiting(engine::GameObject& root) {
    auto& waiting = engine::GameObject::create(paths::kWaiting, &root);
    // Depth 69 lies above the shop's own 60 and 61 and below the confirmation's 90, so the cover
    // blocks the shop while the confirmation can still be answered.
    waiting.addComponent<engine::UIPanel>().setDepth(69);
    engine::UISprite& cover = parts::picture(waiting, paths::kCover, "Common", "dim", 1320, 760, 0);
    // The collider spans the whole cover and catches the taps meant for the shop beneath.
    cover.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{1320.0f, 760.0f});
    parts::text(waiting, paths::kText, parts::getString("결제 진행 중..."), 30, 2);
    waiting.setActive(false);
    return waiting;
}

void buildShop(engine::GameObject& root) {
    engine::GameObject& body = parts::popupBody(root, 60, 1120, 660);
    parts::text(body, paths::kTitle, parts::getString("상점"), 34, 3, {-440, 290, 0});
    auto& shop = root.addComponent<Shop>();
    // Must run before the fill functions, which use the four grids by index without a check.
    buildPages(root, body, shop);
    fillRubyPage(*shop.grids[0], root);
    fillPackagePage(*shop.grids[1], root);
    fillPassPage(*shop.grids[2], root);
    fillItemPage(*shop.grids[3], root);
    shop.Waiting = &buildWaiting(root);
}

void buildConfirm(engine::GameObject& root) {
    root.addComponent<engine::UIPanel>().setDepth(90);
    engine::UISprite& dim = parts::picture(root, paths::kDim, "Common", "dim", 1320, 760, 0);
    dim.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{1320.0f, 760.0f});
    auto& body = engine::GameObject::create(paths::kChild, &root);
    parts::frame(body, paths::kBg, 640, 320, 1, {}, "popup_bg");
    // Left empty here; the purchase callback in Shop::start writes the product and its price into
    // it.
    parts::text(body, paths::kText, "", 28, 2, {0, 50, 0}, 580);
    parts::button(body, paths::kYesButton, "btn_blue", 220, 72, 3, {-130, -90, 0}, &root,
                  "yesClick", parts::getString("구입"));
    parts::button(body, paths::kNoButton, "btn_gray", 220, 72, 3, {130, -90, 0}, &root, "noClick",
                  parts::getString("취소"));
    // Sits on the root because both buttons send their clicks there.
    root.addComponent<PurchaseConfirm>();
}

}  // namespace

// Has to run before the shop is first opened: without its template Shop::open returns null, and
// without the confirmation's a desktop purchase is answered with no.
void registerShop() {
    engine::Templates::add(Shop::kTemplate, buildShop);
    engine::Templates::add(kConfirmTemplate, buildConfirm);
}
