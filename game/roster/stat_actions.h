#pragma once
// The actions the robot and pilot screens share: a stat row's paid level upgrade, the
// transcendence (asked, then confirmed) and the offer to go to the shop on a shortage. The two
// screens differ only in their record map ("robotList" of RobotData or "pilotList" of
// PilotData), so each flow is written once for both.
//
// A screen hands in its private busy flag and its refresh as member pointers; it provides
// `lobbyScene`, `clickkey`, `successRate`, `MinOverNum`, `busy()`, `NotEnoughRuby()`,
// `NotEnoughMaterial()` and `confirmOver(...)`.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "game/core/data/record_json.h"
#include "game/core/data/records.h"
#include "game/core/manager/game_manager.h"
#include "game/core/scenes/screen_ui.h"
#include "game/roster/over_popup.h"
#include "game/roster/robot_upgrade_popup.h"
#include "game/roster/roster_hub.h"
#include "game/roster/roster_rules.h"

namespace stat_actions {

template <class Record>
using RecordMap = OrderedMap<std::string, Record>;

// The price shown on a label, as a whole number; 0 when it does not read as one.
inline std::int64_t readPrice(std::string_view text) {
    std::int64_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() ? v : 0;
}

// What a stat row's upgrade button asks for: the currency picture ("i_ruby", "i_gold",
// "i_bolt" or another), the price on it and the row (0 hp, 1 atk, 2 def).
struct UpgradeTap {
    std::string currency;
    std::int64_t price = 0;
    int row = 0;
};

// The upgrade button's currency, price and row; nothing when the button is not one.
inline std::optional<UpgradeTap> readUpgradeTap(engine::GameObject& button) {
    engine::GameObject* item = button.find("item");
    engine::GameObject* num = button.find("num");
    auto* itemSprite = item ? item->getComponent<engine::UISprite>() : nullptr;
    auto* numLabel = num ? num->getComponent<engine::UILabel>() : nullptr;
    if (itemSprite == nullptr || numLabel == nullptr) return std::nullopt;
    UpgradeTap tap;
    tap.currency = itemSprite->spriteName();
    if (auto at = tap.currency.find("(Clone)"); at != std::string::npos) tap.currency.erase(at, 7);
    tap.price = readPrice(numLabel->text());
    engine::GameObject* row = button.parent();
    if (row == nullptr || row->name().empty()) return std::nullopt;
    tap.row = row->name()[0] - '0';
    if (tap.row < 0 || tap.row > 2) return std::nullopt;
    return tap;
}

// The toast when too few spare copies are held for the next transcendence.
inline std::string overToast(std::int32_t need) {
    return engine::format(screen_ui::tr("체력과 공격력이 20% 상승하고 최대 강화 레벨이 {0}단계 "
                                        "올라갑니다.조각이 {1}개 이상이어야 초월이 가능합니다."),
                          RobotUpgradePopup::OverAddedLevel, need);
}

// Asks whether to leave for the shop's tab `tab`; yes closes the screen with `close` first.
template <class Screen, class Close>
void offerShop(Screen& screen, const std::string& question, int tab, Close close) {
    const engine::Ref<Screen> self(&screen);
    GameManager::Instance()->Dialog("", question, [self, tab, close] {
        if (!self) return;
        RosterHub* hub = rosterHub(self->lobbyScene);
        close(*self);
        if (hub) hub->openShopTab(tab);
    });
}

// The balance of `currency` covers `price`; else the screen says what is missing (nothing for
// a currency it does not know: nothing is paid and nothing changes).
template <class Screen>
bool balanceCovers(Screen& screen, const GameManager& g, const std::string& currency,
                   std::int64_t price) {
    if (currency == "i_ruby") {
        if (static_cast<std::int64_t>(g.RB) >= price) return true;
        screen.NotEnoughRuby();
        return false;
    }
    if (currency == "i_gold" || currency == "i_bolt") {
        if ((currency == "i_gold" ? g.userData.gold : g.userData.bolt) >= price) return true;
        screen.NotEnoughMaterial();
        return false;
    }
    return false;
}

// A tap on the upgrade button of a stat row of the selected record: checks the price against
// the balance, rolls, and sends the payment with the raised record in one request.
template <class Screen, class Record>
void upgradeStat(Screen& screen, bool Screen::*busy, void (Screen::*refresh)(),
                 engine::GameObject& button, RecordMap<Record> GameManager::*list,
                 const char* listKey) {
    GameManager& g = *GameManager::Instance();
    const std::optional<UpgradeTap> tap = readUpgradeTap(button);
    if (!tap) return;
    if (!(g.*list).contains(screen.clickkey)) return;
    const std::string& currency = tap->currency;
    const std::int64_t price = tap->price;

    if (!balanceCovers(screen, g, currency, price)) return;
    // The roll is made now and becomes durable with the payment, in one request.
    const bool success = engine::Random::value() <= screen.successRate[tap->row];
    std::int32_t Record::*field = tap->row == 0   ? &Record::hp
                                  : tap->row == 1 ? &Record::atk
                                                  : &Record::def;
    roster_rules::UpgradeOrder order;
    order.currency = currency;
    order.price = price;
    order.success = success;
    order.questCounts = roster_rules::upgradeQuestRuns();
    if (success) {
        RecordMap<Record> next = g.*list;
        next.get(screen.clickkey)->*field += 1;
        order.listKey = listKey;
        order.listJson = RecordJson::writeMap(next);
    }
    screen.*busy = true;
    const engine::Ref<Screen> self(&screen);
    const std::string key = screen.clickkey;
    roster_rules::sendUpgrade(
        order,
        [list, key, field, success] {
            if (!success) return;
            if (Record* live = (GameManager::Instance()->*list).get(key)) live->*field += 1;
        },
        [self, busy, refresh, currency, success] {
            if (!self) return;
            (*self).*busy = false;
            GameManager& gg = *GameManager::Instance();
            if (RosterHub* hub = rosterHub(self->lobbyScene)) {
                if (currency == "i_ruby") hub->UpdateRuby();
                if (currency == "i_gold") hub->setGoldNum(gg.userData.gold);
                if (currency == "i_bolt") hub->setBoltNum(gg.userData.bolt);
            }
            if (success) {
                ((*self).*refresh)();
                gg.Effect_sound("Sounds/upsuccess");
                gg.Toast(screen_ui::tr("강화에 성공하였습니다."));
            } else {
                gg.Effect_sound("Sounds/upfail");
                gg.Toast(screen_ui::tr("강화에 실패하였습니다."));
            }
        },
        [self, busy, currency](const backend::Error& e) {
            if (!self) return;
            (*self).*busy = false;
            roster_rules::onPaidRefused(e, [self, currency] {
                if (!self) return;
                if (currency == "i_ruby") {
                    self->NotEnoughRuby();
                } else {
                    self->NotEnoughMaterial();
                }
            });
        });
}

// Asks to spend spare copies and rubies on the next transcendence of the selected record; yes
// runs the screen's confirmOver with the figures shown.
template <class Screen, class Record>
void askTranscend(Screen& screen, RecordMap<Record> GameManager::*list) {
    GameManager& g = *GameManager::Instance();
    if (screen.busy()) return;
    const Record* rec = (g.*list).get(screen.clickkey);
    if (rec == nullptr) return;
    const std::int32_t need = roster_rules::neededCopies(rec->over, screen.MinOverNum);
    if (rec->have < need) {
        g.Toast(overToast(need));
        return;
    }
    const std::int32_t price = roster_rules::overPrice(rec->rank, rec->over);
    const float chance = roster_rules::overChance(rec->over);
    const engine::Ref<Screen> self(&screen);
    const std::string key = screen.clickkey;
    const std::int32_t over = rec->over;
    over_popup::open(screen.gameObject(), need, chance, over + 1, price,
                     [self, key, over, need, price, chance] {
                         if (self) self->confirmOver(key, over, need, price, chance);
                     });
}

// The confirmed transcendence of record `key`: the roll is made now and becomes durable with
// the payment; the copies are spent whatever it gives.
template <class Screen, class Record>
void transcend(Screen& screen, bool Screen::*busy, void (Screen::*refresh)(),
               RecordMap<Record> GameManager::*list, const char* listKey, const std::string& key,
               std::int32_t over, std::int32_t need, std::int32_t price, float chance) {
    GameManager& g = *GameManager::Instance();
    if (screen.busy()) return;
    // The confirmation holds what it showed; one left open behind an earlier transcendence of
    // the same record no longer matches it and does nothing.
    const Record* rec = (g.*list).get(key);
    if (rec == nullptr || rec->over != over) return;
    if (rec->have < need) {
        g.Toast(overToast(need));
        return;
    }
    if (static_cast<std::int64_t>(g.RB) < price) {
        screen.NotEnoughRuby();
        return;
    }
    const bool success = engine::Random::value() <= chance;
    RecordMap<Record> next = g.*list;
    Record& n = *next.get(key);
    n.have -= need;
    if (success) n.over += 1;
    std::vector<backend::CurrencyDelta> pay;
    if (price > 0) pay.push_back({"RB", -price});
    screen.*busy = true;
    const engine::Ref<Screen> self(&screen);
    const engine::Ref<engine::Component> hubRef = screen.lobbyScene;
    roster_rules::pay(
        std::move(pay), {{listKey, RecordJson::writeMap(next)}},
        [self, busy, refresh, list, hubRef, key, need, success] {
            GameManager& gg = *GameManager::Instance();
            // The records follow what is stored, whether or not the screen is still open.
            Record* live = (gg.*list).get(key);
            if (live != nullptr) {
                live->have -= need;
                if (success) live->over += 1;
            }
            if (!self) {
                // The screen closed meanwhile: the hub's counter still follows.
                if (RosterHub* h = rosterHub(hubRef)) h->UpdateRuby();
                return;
            }
            (*self).*busy = false;
            if (RosterHub* hub = rosterHub(self->lobbyScene)) hub->UpdateRuby();
            const std::int32_t now = live ? live->over : 0;
            if (success) {
                gg.Effect_sound("Sounds/upsuccess");
                gg.Toast(engine::format(screen_ui::tr("초월 {0}단계가 성공하였습니다."), now));
            } else {
                gg.Effect_sound("Sounds/upfail");
                gg.Toast(engine::format(screen_ui::tr("초월 {0}단계가 실패하였습니다."), now + 1));
            }
            ((*self).*refresh)();
        },
        [self, busy](const backend::Error& e) {
            if (!self) return;
            (*self).*busy = false;
            roster_rules::onPaidRefused(e, [self] {
                if (self) self->NotEnoughRuby();
            });
        });
}

}  // namespace stat_actions
