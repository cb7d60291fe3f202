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
#include "game/roster/stat_actions.h"

using roster_rules::inTeam;
using screen_ui::tr;

namespace {

GameManager& gm() {
    return *GameManager::Instance();
}

}  // namespace

bool RobotUpgradePopup::busy() const {
    return busy_ || roster_rules::paymentPending();
}

void RobotUpgradePopup::CharOverClick() {
    stat_actions::askTranscend(*this, &GameManager::robotList);
}

void RobotUpgradePopup::confirmOver(const std::string& key, std::int32_t over, std::int32_t need,
                                    std::int32_t price, float chance) {
    stat_actions::transcend(*this, &RobotUpgradePopup::busy_, &RobotUpgradePopup::refreshRobot,
                            &GameManager::robotList, "robotList", key, over, need, price, chance);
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
