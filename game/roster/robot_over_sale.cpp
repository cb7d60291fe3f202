// The robot screen's transcendence and sale. Both pay or credit rubies together with the
// "robotList" they change, in one request; the records in memory change only once it is
// durable, and a busy flag keeps a repeated tap from sending a second one.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/text/format.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/scenes/screen_ui.h"
#include "game/roster/over_popup.h"
#include "game/roster/robot_upgrade_popup.h"
#include "game/roster/roster_hub.h"
#include "game/roster/roster_rules.h"

using screen_ui::tr;

namespace {

GameManager& gm() {
    return *GameManager::Instance();
}

bool inTeam(const std::string& key) {
    const auto& team = gm().userData.teamlist;
    return std::find(team.begin(), team.end(), key) != team.end();
}

}  // namespace

bool RobotUpgradePopup::busy() const {
    return busy_ || roster_rules::paymentPending();
}

void RobotUpgradePopup::CharOverClick() {
    GameManager& g = gm();
    if (busy()) return;
    const RobotData* rec = g.robotList.get(clickkey);
    if (rec == nullptr) return;
    const std::int32_t need = roster_rules::neededCopies(rec->over, MinOverNum);
    if (rec->have < need) {
        g.Toast(engine::format(tr("체력과 공격력이 20% 상승하고 최대 강화 레벨이 {0}단계 "
                                  "올라갑니다.조각이 {1}개 이상이어야 초월이 가능합니다."),
                               OverAddedLevel, need));
        return;
    }
    const std::int32_t price = roster_rules::overPrice(rec->rank, rec->over);
    const float chance = roster_rules::overChance(rec->over);
    const engine::Ref<RobotUpgradePopup> self(this);
    const std::string key = clickkey;
    const std::int32_t over = rec->over;
    over_popup::open(gameObject(), need, chance, over + 1, price,
                     [self, key, over, need, price, chance] {
                         if (self) self->confirmOver(key, over, need, price, chance);
                     });
}

void RobotUpgradePopup::confirmOver(const std::string& key, std::int32_t over, std::int32_t need,
                                    std::int32_t price, float chance) {
    GameManager& g = gm();
    if (busy()) return;
    // The confirmation holds what it showed; one left open behind an earlier transcendence of
    // the same robot no longer matches the record and does nothing.
    const RobotData* rec = g.robotList.get(key);
    if (rec == nullptr || rec->over != over) return;
    if (rec->have < need) {
        g.Toast(engine::format(tr("체력과 공격력이 20% 상승하고 최대 강화 레벨이 {0}단계 "
                                  "올라갑니다.조각이 {1}개 이상이어야 초월이 가능합니다."),
                               OverAddedLevel, need));
        return;
    }
    if (static_cast<std::int64_t>(g.RB) < price) {
        NotEnoughRuby();
        return;
    }
    // The roll is made now and becomes durable with the payment: the copies are spent whatever
    // it gives.
    const bool success = engine::Random::value() <= chance;
    RobotMap next = g.robotList;
    RobotData& n = *next.get(key);
    n.have -= need;
    if (success) n.over += 1;
    busy_ = true;
    const engine::Ref<RobotUpgradePopup> self(this);
    std::vector<backend::CurrencyDelta> pay;
    if (price > 0) pay.push_back({"RB", -price});
    const engine::Ref<engine::Component> hubRef = lobbyScene;
    roster_rules::pay(
        std::move(pay), {{"robotList", RecordJson::writeMap(next)}},
        [self, hubRef, key, need, success] {
            GameManager& gg = gm();
            // The records follow what is stored, whether or not the screen is still open.
            RobotData* live = gg.robotList.get(key);
            if (live != nullptr) {
                live->have -= need;
                if (success) live->over += 1;
            }
            if (!self) {
                // The screen closed meanwhile: the hub's counter still follows.
                if (RosterHub* h = rosterHub(hubRef)) h->UpdateRuby();
                return;
            }
            self->busy_ = false;
            if (RosterHub* hub = rosterHub(self->lobbyScene)) hub->UpdateRuby();
            const std::int32_t now = live ? live->over : 0;
            if (success) {
                gg.Effect_sound("Sounds/upsuccess");
                gg.Toast(engine::format(tr("초월 {0}단계가 성공하였습니다."), now));
            } else {
                gg.Effect_sound("Sounds/upfail");
                gg.Toast(engine::format(tr("초월 {0}단계가 실패하였습니다."), now + 1));
            }
            self->refreshRobot();
        },
        [self](const backend::Error& e) {
            if (!self) return;
            self->busy_ = false;
            roster_rules::onPaidRefused(e, [self] {
                if (self) self->NotEnoughRuby();
            });
        });
}

void RobotUpgradePopup::reopenOnLeader() {
    firstkey = "0";
    openingSequence();
}

void RobotUpgradePopup::saleBtnClick(engine::GameObject& obj) {
    (void)obj;
    GameManager& g = gm();
    if (busy()) return;
    if (inTeam(clickkey)) {
        g.AlertDialog(tr("팀에 편성되어 있어 판매할수 없습니다.\n팀 해제를 하세요."));
        return;
    }
    const RobotData* rec = g.robotList.get(clickkey);
    if (rec == nullptr) return;
    const std::int32_t refund = roster_rules::saleRefund(rec->rank, rec->have, rec->over);
    const engine::Ref<RobotUpgradePopup> self(this);
    // The dialog sells the robot it was opened for, whatever is selected when yes is pressed.
    const std::string key = clickkey;
    g.Dialog("",
             engine::format(tr("로봇을 판매하면 [ff0000]{0}[-]개의 루비를 받을수 있습니다.\n"
                               "판매하시겠습니까?"),
                            refund),
             [self, key, refund] {
                 if (self) self->confirmSale(key, refund);
             });
}

void RobotUpgradePopup::confirmSale(const std::string& key, std::int32_t refund) {
    GameManager& g = gm();
    if (busy()) return;
    // Gone already (a second dialog after the first sold it), or joined the team meanwhile:
    // nothing is paid.
    const RobotData* rec = g.robotList.get(key);
    if (rec == nullptr || inTeam(key)) return;
    if (roster_rules::saleRefund(rec->rank, rec->have, rec->over) != refund) return;
    RobotMap next = g.robotList;
    next.erase(key);
    busy_ = true;
    const engine::Ref<RobotUpgradePopup> self(this);
    std::vector<backend::CurrencyDelta> credit;
    if (refund > 0) credit.push_back({"RB", refund});
    const engine::Ref<engine::Component> hubRef = lobbyScene;
    roster_rules::pay(
        std::move(credit), {{"robotList", RecordJson::writeMap(next)}},
        [self, hubRef, key] {
            GameManager& gg = gm();
            gg.robotList.erase(key);
            if (!self) {
                // The screen closed meanwhile: the hub's counter still follows.
                if (RosterHub* h = rosterHub(hubRef)) h->UpdateRuby();
                return;
            }
            self->busy_ = false;
            gg.Effect_sound("Sounds/itemget");
            if (RosterHub* hub = rosterHub(self->lobbyScene)) hub->UpdateRuby();
            // The rebuilt list selects the leader.
            self->reopenOnLeader();
        },
        [self](const backend::Error& e) {
            if (!self) return;
            self->busy_ = false;
            roster_rules::onPaidRefused(e, nullptr);
        });
}
