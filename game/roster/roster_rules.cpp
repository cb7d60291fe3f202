/*
 * Carries a screen's paid request to the game manager and its answer back. sendUpgrade puts the
 * price into a copy of the user record or a currency change, then hands both to pay, which counts
 * the request as pending until either callback runs. The live records change only in the success
 * callback, so a refusal leaves them as they were. pay does not turn away a second request itself;
 * callers have to ask paymentPending first.
 */
#include "game/roster/roster_rules.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"

namespace roster_rules {

namespace {
int pendingPayments = 0;
}  // namespace

bool inTeam(const std::string& key) {
    const auto& team = GameManager::Instance()->userData.teamlist;
    return std::find(team.begin(), team.end(), key) != team.end();
}

bool paymentPending() {
    return pendingPayments > 0;
}

void pay(std::vector<backend::CurrencyDelta> changes, std::map<std::string, std::string> records,
         std::function<void()> onDone, std::function<void(const backend::Error&)> onError) {
    GameManager* g = GameManager::Instance();
    // Leaves before the count rises, as no answer would come to lower it; neither callback runs.
    if (g == nullptr) return;
    ++pendingPayments;
    g->saveWithPayment(
        std::move(changes), std::move(records),
        [onDone = std::move(onDone)] {
            // Lowered before onDone, so a callback that pays again already finds this request
            // settled.
            --pendingPayments;
            if (onDone) onDone();
        },
        [onError = std::move(onError)](const backend::Error& e) {
            --pendingPayments;
            if (onError) onError(e);
        });
}

void onPaidRefused(const backend::Error& e, const std::function<void()>& shortage) {
    if (e.code == backend::errc::InsufficientFunds) {
        if (shortage) shortage();
        return;
    }
    if (e.code == backend::errc::DataChanged) return;
    if (GameManager* g = GameManager::Instance()) g->OnApiCallError(e);
}

}  // namespace roster_rules

namespace roster_rules {

bool upgradeQuestRuns() {
    GameManager* g = GameManager::Instance();
    if (g == nullptr) return false;
    const QuestData* q = g->QuestList.get("3");
    // sec is an end time in server seconds: the quest no longer runs once the two are equal.
    return q != nullptr && q->sec > g->serverSeconds() && q->num == 0;
}

void sendUpgrade(const UpgradeOrder& order, std::function<void()> applyRecord,
                 std::function<void()> onDone, std::function<void(const backend::Error&)> onError) {
    GameManager* g = GameManager::Instance();
    if (g == nullptr) return;
    UserData user = g->userData;
    std::vector<backend::CurrencyDelta> changes;
    if (order.currency == "i_ruby") {
        // Rubies travel as a negative change, so a price of 40 sends -40; gold and bolts are
        // fields of the user record and travel inside it.
        if (order.price > 0) changes.push_back({"RB", -clampToInt32(order.price)});
    } else if (order.currency == "i_gold") {
        user.gold -= order.price;
    } else if (order.currency == "i_bolt") {
        user.bolt -= order.price;
    }
    const bool counts = order.success && order.questCounts;
    if (counts) user.upgradeOn1 += 1;
    std::map<std::string, std::string> records{{"userData", RecordJson::write(user)}};
    // A failed roll still pays, but sends no record map.
    if (order.success) records.emplace(order.listKey, order.listJson);
    const std::string currency = order.currency;
    const std::int64_t price = order.price;
    roster_rules::pay(
        std::move(changes), std::move(records),
        [currency, price, counts, applyRecord = std::move(applyRecord),
         onDone = std::move(onDone)] {
            GameManager* gg = GameManager::Instance();
            if (gg == nullptr) return;
            // Subtracts from the live values instead of assigning the copy, which would undo
            // changes made in memory meanwhile.
            if (currency == "i_gold") gg->userData.gold -= price;
            if (currency == "i_bolt") gg->userData.bolt -= price;
            if (counts) gg->userData.upgradeOn1 += 1;
            if (applyRecord) applyRecord();
            if (onDone) onDone();
        },
        std::move(onError));
}

}  // namespace roster_rules
