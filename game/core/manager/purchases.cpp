// Purchase grants, the store's events and prices, and the store catalogue.

#include "game/core/manager/purchases.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/platform/platform.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/detail/manager_state.h"
#include "game/core/manager/game_manager.h"

namespace {

using P = LobbyData;

// Each row fills the fields of ProductGrant by position, in declaration order, so a field moved or
// inserted in the struct shifts the amounts here without an error. The last column names the
// LobbyData field that holds a pass end. For example, morvidan_starter999 gives 1000 rubies, 200
// gold and 1000 bolt, and starts or extends month_speed2.
const ProductGrant kProducts[] = {
    // id                      rubies  gold  bolt   fuel  bomb booster shield t4 t5 passes
    {"morvidan_ruby99", 100, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
    {"morvidan_ruby399", 500, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
    {"morvidan_ruby899", 1100, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
    {"morvidan_ruby1699", 2400, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
    {"morvidan_ruby4199", 6500, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
    {"morvidan_ruby8499", 15000, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
    {"morvidan_starter999", 1000, 200, 1000, 0, 0, 0, 0, 0, 0, &P::month_speed2},
    {"morvidan_gold1999", 0, 4000, 20000, 500, 0, 0, 0, 0, 0, nullptr},
    {"morvidan_special4999", 8000, 0, 0, 1000, 50, 150, 150, 0, 0, nullptr},
    {"morvidan_ticket9999", 5000, 0, 0, 0, 0, 0, 0, 3, 1, nullptr},
    {"morvidan_vip9999", 15000, 0, 0, 0, 0, 0, 0, 1, 1, nullptr},
    {"morvidan_vvip19999", 40000, 0, 0, 0, 0, 0, 0, 3, 3, nullptr},
    {"morvidan_ruby2", 0, 0, 0, 0, 0, 0, 0, 0, 0, &P::month_ruby2},
    {"morvidan_gold2", 0, 0, 0, 0, 0, 0, 0, 0, 0, &P::month_gold2},
    {"morvidan_bolt2", 0, 0, 0, 0, 0, 0, 0, 0, 0, &P::month_bolt2},
    {"morvidan_fuel2", 0, 0, 0, 0, 0, 0, 0, 0, 0, &P::month_fuel2},
    {"morvidan_speed3", 0, 0, 0, 0, 0, 0, 0, 0, 0, &P::month_speed3},
    {"morvidan_speed4", 0, 0, 0, 0, 0, 0, 0, 0, 0, &P::month_speed4},
};

}  // namespace

// Rubies are left out because they are a currency and not part of UserData. A product such as
// morvidan_ruby99 therefore answers false here and in changesLobbyData(), which sends it down the
// addRuby() path.
bool ProductGrant::changesUserData() const {
    return gold || bolt || fuel || bomb || booster || shield || ticket4 || ticket5;
}

bool ProductGrant::changesLobbyData() const {
    return pass != nullptr;
}

// The match is exact and case-sensitive. The pointer leads into the static table, so it stays
// valid for the whole run and must not be freed.
const ProductGrant* ProductGrant::find(std::string_view pid) {
    for (const auto& p : kProducts)
        if (p.id == pid) return &p;
    return nullptr;
}

std::span<const ProductGrant> ProductGrant::all() {
    return kProducts;
}

// Amounts are added with no memory of earlier calls, so each purchase must reach this once.
// Nothing is saved here; the caller queues the changed records.
void ProductGrant::applyTo(UserData& u, LobbyData& l, std::int64_t nowSeconds) const {
    u.gold += gold;
    u.bolt += bolt;
    u.fuel += fuel;
    u.bomb += bomb;
    u.booster += booster;
    u.shield += shield;
    u.ticket4 += ticket4;
    u.ticket5 += ticket5;
    if (pass) {
        // The member pointer picks the pass field, and the reference makes the new end land in the
        // record itself.
        std::int64_t& end = l.*pass;
        end = extendPass(end, nowSeconds);
    }
}

// With now at 1,000,000, a pass ending at 1,500,000 moves to 4,092,000, while one that ended at
// 900,000 moves to 3,592,000.
std::int64_t ProductGrant::extendPass(std::int64_t end, std::int64_t nowSeconds) {
    // A pass that ran out before the hub cleared it starts again from now, so the buyer gets
    // the whole 30 days.
    if (end != 0 && end > nowSeconds) return end + kPassSeconds;
    return nowSeconds + kPassSeconds;
}

void GameManager::ProductConsumed(const std::string& pid) {
    if (const ProductGrant* p = ProductGrant::find(pid)) {
        // The records change in memory first, because saveReward() can serialize them straight
        // away and must find the goods in them.
        p->applyTo(userData, lobbyData, serverSeconds());
        // The rubies and the records the product changes are stored together.
        std::vector<std::string> changed;
        if (p->changesUserData()) changed.emplace_back(ServerDataKeys::userData);
        if (p->changesLobbyData()) changed.emplace_back(ServerDataKeys::lobbyData);
        // Only a product with neither goods nor a pass gets here, so its rubies can go as a plain
        // currency change with no record to keep in step.
        if (changed.empty()) {
            addRuby(p->rubies);
        } else {
            saveReward(p->rubies, changed);
        }
    } else {
        engine::log("purchase: unknown product \"" + pid + "\"");
    }
    // Flushes texts that were already pending. Records owed by saveReward() are skipped there and
    // travel with their rubies instead.
    saveAllUserDataToServer();
    BrelkoUtils::BroadcastAll("UpdateItems");
}

void GameManager::OnProductConsumed(const std::string& productId) {
    ProductConsumed(productId);
    BrelkoUtils::BroadcastAll("doInAppSucess", engine::Value(productId));
}

void GameManager::OnPurchaseFailed(const std::string& productId) {
    (void)productId;
    engine::log("BILLING error");
    BrelkoUtils::BroadcastAll("InAppTimeout");
}

void GameManager::getPriceList() {
    // A repeated call refreshes the price of each listed product; ids the store no longer lists
    // keep their earlier price.
    for (const auto& product : engine::Platform::store().products())
        priceList.insert_or_assign(product.id, product.localizedPrice);
}

// Problems with the file itself are logged and give an empty list, so callers need no separate
// error path.
std::vector<engine::StoreProduct> manager_detail::storeCatalogue() {
    std::vector<engine::StoreProduct> out;
    auto text = engine::Resources::readText("Store/catalogue", ".json");
    if (!text) {
        engine::log("store: Store/catalogue.json is missing");
        return out;
    }
    // With exceptions turned off, malformed text yields a discarded value, which the next test
    // catches.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("products") ||
        !json["products"].is_array()) {
        engine::log("store: Store/catalogue.json holds no product list");
        return out;
    }
    for (const auto& item : json["products"]) {
        // One entry without a string id is skipped and the rest of the list is kept.
        if (!item.is_object() || !item.contains("id") || !item["id"].is_string()) continue;
        engine::StoreProduct p;
        p.id = item["id"].get<std::string>();
        // From here on an absent field takes its default: empty text, or 0.0 for the price.
        p.title = item.value("title", std::string());
        p.localizedPrice = item.value("localizedPrice", std::string());
        p.currencyCode = item.value("currencyCode", std::string());
        p.price = item.value("price", 0.0);
        out.push_back(std::move(p));
    }
    return out;
}
