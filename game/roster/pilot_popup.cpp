/*
 * Runs the pilot screen around one selected key, `clickkey`. openingSequence sorts the records,
 * fills the list and selects the first pilot; pilotClick moves the selection, and both redraw
 * through refreshPilot, which ends in updateDetail. Payments answer later, so a sale works on
 * copies and changes the live records only in its success callback, while busy() holds off other
 * clicks. The robot a pilot rides is stored with the robot, so it is found by scanning robotList,
 * and riding and selling both have to clear the number there.
 */
#include "game/roster/pilot_popup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/scenes/screen_ui.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/roster/over_popup.h"
#include "game/roster/robot_upgrade_popup.h"
#include "game/roster/roster_hub.h"
#include "game/roster/roster_panels.h"
#include "game/roster/roster_paths.h"
#include "game/roster/roster_rules.h"
#include "game/roster/stat_actions.h"
#include "game/summon/artefacts.h"

using roster_panels::jobLabel;
using screen_ui::tr;

namespace paths = roster_paths;

namespace {

// Needs a living manager, because the pointer is dereferenced unchecked.
GameManager& gm() {
    return *GameManager::Instance();
}

// A whole number written in `text`; nothing when it is not one.
std::optional<std::int32_t> readInt(std::string_view text) {
    std::int32_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it cannot use, so the pointer test refuses "12a". An
    // empty text or a number too large for 32 bits fails through the error code.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

// Answers null for any other stat, which tells refreshPilot to leave the label alone.
const char* buffLabel(std::string_view stat) {
    if (stat == "hp") return "팀 로봇 체력 {0:0.#}%";
    if (stat == "atk") return "팀 로봇 공격력 {0:0.#}%";
    if (stat == "def") return "팀 로봇 방어력 {0:0.#}%";
    if (stat == "crt") return "팀 로봇 치명타 {0:0.#}%";
    return nullptr;
}

std::string images(const engine::Ref<engine::Component>& lobbyScene) {
    RosterHub* hub = rosterHub(lobbyScene);
    return hub ? hub->Images() : "Icons";
}

}  // namespace

// Joins two conditions: `busy_`, which this screen raises for a sale and also hands to
// stat_actions, and a payment pending in roster_rules. The click handlers that ask it return
// without doing anything while either holds.
bool PilotPopup::busy() const {
    return busy_ || roster_rules::paymentPending();
}

// With `over` 0 the cap is MaxLevel; with `over` 2 it is higher by twice OverAddedLevel, the step
// this screen takes from the robot screen.
std::int32_t PilotPopup::levelCap(const PilotData& p) {
    return MaxLevel + p.over * RobotUpgradePopup::OverAddedLevel;
}

// ---- life cycle ------------------------------------------------------------------------------

void PilotPopup::awake() {
    // The strings are independent of the method names: renaming a method leaves the name it is
    // bound to unchanged.
    handle("pilotClick", &PilotPopup::pilotClick);
    handle("upClick", &PilotPopup::upClick);
    handle("CharOverClick", &PilotPopup::CharOverClick);
    handle("saleBtnClick", &PilotPopup::saleBtnClick);
    handle("changeRobot", &PilotPopup::changeRobot);
    handle("robotSelectClick", &PilotPopup::robotSelectClick);
    handle("closeCharList", &PilotPopup::closeCharList);
}

void PilotPopup::start() {
    openingSequence();
}

void PilotPopup::onDisable() {
    // Reads the stored instance and not gm(), because the screen can be disabled during shutdown,
    // when there may be no manager to dereference.
    GameManager* g = GameManager::_instance.get();
    if (g == nullptr || GameManager::isShuttingDown) return;
    if (RosterHub* hub = rosterHub(lobbyScene)) hub->refreshQuestNew();
    RobotUpgradePopup::updateStatRank();
}

// Runs at start and again after a sale, so it rebuilds everything: it clears the grid, sorts,
// selects the first pilot and redraws. With no pilots it closes the screen and returns, since the
// steps below read the first record.
void PilotPopup::openingSequence() {
    GameManager& g = gm();
    if (g.pilotList.empty()) {
        g.AlertDialog(tr("파일럿이 없습니다."));
        engine::destroy(gameObject());
        return;
    }
    if (pilotgrid) BrelkoUtils::DestroyAllChild(pilotgrid->transform());

    // Grade, then transcendence, highest first; equal pilots keep their order.
    roster_panels::sortByGrade(g.pilotList);

    // Set after sorting, so that the highest pilot is selected, and before the entries are added,
    // because addPilot marks the one whose key equals `clickkey`.
    clickkey = g.pilotList.begin()->first;
    for (const auto& [key, rec] : g.pilotList) addPilot(key);
    playVoice();
    if (pilotgrid) {
        pilotgrid->reposition();
        const engine::Ref<engine::UIGrid> grid = pilotgrid;
        // resetList waits until the 0.1 s tween completes. The callback holds a Ref to the grid
        // and tests it, since the screen can close within that time.
        engine::tweens().moveLocalZ(pilotgrid->transform(), 0.0f, 0.1f).onComplete([grid] {
            if (grid) screen_ui::resetList(*grid);
        });
    }
    // The key was just taken from this list, so the lookup finds its record. The cap has to be set
    // before refreshPilot, because updateDetail hands it to the upgrade rows.
    charUpgradeMax = levelCap(*g.pilotList.get(clickkey));
    refreshPilot();
    updatePilotsInfo();
    loadFigure();
}

void PilotPopup::addPilot(const std::string& key) {
    GameManager& g = gm();
    const PilotData* rec = g.pilotList.get(key);
    if (rec == nullptr || !pilotgrid) return;
    // The template sits beside the grid, so clearing the grid does not destroy it.
    engine::GameObject* view = pilotgrid->gameObject().parent();
    engine::GameObject* entryTemplate = view ? view->find(paths::kPilot) : nullptr;
    if (entryTemplate == nullptr) return;
    engine::GameObject* e =
        engine::Templates::instantiate(*entryTemplate, &pilotgrid->gameObject());
    if (e == nullptr) return;
    e->setActive(true);
    // The name carries the key; pilotClick strips the prefix to get it back.
    e->setName(paths::pilotEntry(key));
    e->transform().setLocalScale(1.0f);
    e->transform().setLocalPosition({});
    screen_ui::setActive(*e, paths::kSelect, key == clickkey);
    screen_ui::setSprite(*e, paths::kImage, images(lobbyScene), "p" + key);
    screen_ui::showStars(*e, rec->rank);
}

void PilotPopup::pilotClick(engine::GameObject& obj) {
    if (busy()) return;
    std::string key = obj.name();
    // rfind with position 0 matches at the start only. A name without the prefix is taken as the
    // key as it stands, and a key without a record ends the click before the selection changes.
    if (key.rfind(paths::kPilot, 0) == 0) key.erase(0, paths::kPilot.view().size());
    const PilotData* rec = gm().pilotList.get(key);
    if (rec == nullptr) return;
    // The old mark is found through `clickkey`, so it must go off before the key is replaced.
    // Clicking the selected pilot again turns its mark off and then on.
    if (pilotgrid) {
        if (auto* old = pilotgrid->gameObject().find(paths::pilotEntry(clickkey) / paths::kSelect))
            old->setActive(false);
    }
    clickkey = key;
    if (pilotgrid) {
        if (auto* sel = pilotgrid->gameObject().find(paths::pilotEntry(key) / paths::kSelect))
            sel->setActive(true);
    }
    // Transcendence differs between pilots, so the cap is worked out anew before refreshPilot
    // draws the rows.
    charUpgradeMax = levelCap(*rec);
    refreshPilot();
    loadFigure();
    playVoice();
}

void PilotPopup::loadFigure() {
    engine::SkeletonAnimation* skel = pilotSkeleton.get();
    if (skel == nullptr) return;
    const std::string path = "Prefabs/pilot/pilot" + clickkey;
    // A pilot without a figure template leaves the figure already shown in place.
    if (!engine::Templates::has(path)) return;
    if (auto data = roster_panels::figureData(path)) skel->setSkeletonData(data);
    skel->initialize(true);
}

void PilotPopup::playVoice() {
    // A pilot without a table row gets the same voice as one whose `boy` is 0.
    const PilotExcel* T = gm().PilotExcels.get(clickkey);
    gm().Effect_sound(T != nullptr && T->boy != 0 ? "Sounds/voice_boyselect"
                                                  : "Sounds/voice_girlselect");
}

std::string PilotPopup::getRobotKeyForPilot(std::int32_t pilot) {
    // Robots without a pilot hold 0: no pilot key reads as 0 or less.
    if (pilot < 1) return {};
    // The first match is enough: robotSelectClick takes the pilot off all robots before seating
    // it, which keeps a pilot on one robot at most.
    for (const auto& [k, rec] : gm().robotList)
        if (rec.pilot == pilot) return k;
    return {};
}

// 0 stands for no robot, and also for a pilot or robot key that is not a number, so callers test
// for 1 or more.
std::int32_t PilotPopup::getRobotPilotOn(const std::string& key) {
    const auto p = readInt(key);
    if (!p) return 0;
    const std::string robot = getRobotKeyForPilot(*p);
    return robot.empty() ? 0 : readInt(robot).value_or(0);
}

// Updates entries already in the grid and skips records without one. It turns the selection mark
// on but never off; pilotClick clears the old mark.
void PilotPopup::updatePilotsInfo() {
    if (!pilotgrid) return;
    for (const auto& [P, rec] : gm().pilotList) {
        engine::GameObject* e = pilotgrid->gameObject().find(paths::pilotEntry(P));
        if (e == nullptr) continue;
        const auto p = readInt(P);
        // Written both ways for each pilot, because a change of robot can also leave another pilot
        // without one.
        screen_ui::setActive(*e, paths::kRide, p && !getRobotKeyForPilot(*p).empty());
        if (P == clickkey) screen_ui::setActive(*e, paths::kSelect, true);
    }
}

// ---- panel -----------------------------------------------------------------------------------

void PilotPopup::refreshPilot() {
    GameManager& g = gm();
    const PilotExcel* T = g.PilotExcels.get(clickkey);
    const PilotData* D = g.pilotList.get(clickkey);
    // Needs both the table row and the record; without either, the panel keeps what it shows.
    if (T == nullptr || D == nullptr) return;
    const std::string atlas = images(lobbyScene);
    if (pilotT) {
        engine::GameObject& pt = *pilotT;
        screen_ui::setText(pt, paths::kTitle / paths::kName, tr(T->title));
        screen_ui::showStars(pt, T->rank);
        screen_ui::setSprite(pt, paths::kHave / paths::kImage, atlas, "p" + clickkey);
    }
    // Computed before the bar and the tip, which both use it.
    neededOverNum = roster_rules::neededCopies(D->over, MinOverNum);
    if (pilotT) {
        if (engine::GameObject* hpObj = pilotT->find(paths::kHave / paths::kHp)) {
            if (auto* bar = hpObj->getComponent<HealthBar>()) {
                // The casts keep the fraction: 3 copies of 10 fill 0.3 of the bar, where integer
                // division would give 0. The text beside it reads "3/10".
                bar->fillAmount(static_cast<float>(D->have) / static_cast<float>(neededOverNum));
                bar->setText(engine::format("{0}/{1}", D->have, neededOverNum));
            }
            if (engine::GameObject* bg = hpObj->find(paths::kBg))
                if (auto* tip = bg->getComponent<ShowTip>())
                    tip->tip = engine::format(
                        tr("조각이 {0}개가 모이면 {1}번째 초월이 가능합니다. 초월을 하면 체력과 "
                           "공격력이 20% 상승하고 최대 강화레벨이 {2}단계 상승합니다."),
                        neededOverNum, D->over + 1, RobotUpgradePopup::OverAddedLevel);
        }
        screen_ui::setText(*pilotT, paths::kHave / paths::kOverText,
                           engine::format(tr("초월 : {0}"), D->over));
    }
    if (robotT) {
        const std::int32_t r = getRobotPilotOn(clickkey);
        engine::GameObject* img = robotT->find(paths::kImage);
        auto* sp = img ? img->getComponent<engine::UISprite>() : nullptr;
        if (sp != nullptr) {
            // Without a robot the sprite takes the image of the empty node; otherwise the robot of
            // the pilot selected before would stay on show.
            if (r >= 1) {
                sp->setAtlasName(atlas);
                sp->setSpriteName("robot" + std::to_string(r));
            } else if (engine::GameObject* empty = robotT->find(paths::kEmpty)) {
                if (auto* es = empty->getComponent<engine::UISprite>()) sp->setImage(es->image());
            }
        }
    }
    if (desT) {
        engine::GameObject& dt = *desT;
        // The buff is written as stat and number around the first underscore: "hp_15" gives the
        // stat "hp" and 15, shown through the hp label as 15%. A text without an underscore or
        // with an unknown stat leaves the label untouched.
        const auto us = T->buff.find('_');
        if (us != std::string::npos) {
            const std::string stat = T->buff.substr(0, us);
            const std::string num = T->buff.substr(us + 1);
            float percent = 0.0f;
            // Text that is not a number leaves `percent` at its 0.
            std::from_chars(num.data(), num.data() + num.size(), percent);
            if (const char* label = buffLabel(stat))
                screen_ui::setText(dt, paths::kBuff / paths::kNum,
                                   engine::format(tr(label), percent));
        }
        roster_panels::showPilotItems(dt, *T);
    }
    updateDetail();
}

void PilotPopup::updateDetail() {
    GameManager& g = gm();
    const PilotExcel* T = g.PilotExcels.get(clickkey);
    const PilotData* D = g.pilotList.get(clickkey);
    if (T == nullptr || D == nullptr || !upgradegrid) return;
    const Artefacts art(g.TreasureList, g.TreasureExcels);
    // Each transcendence adds 20% of the table value: `over` 2 gives a factor of 1.4. It is
    // applied to hp and attack below, but not to defence.
    const float over = static_cast<float>(D->over) * 0.2f + 1.0f;
    // The arrays here, paths::kUpgradeRows and `successRate` share one index: 0 is hp, 1 attack, 2
    // defence. A change of order has to be made in all of them.
    const float bases[3] = {T->hp * over, T->atk * over, T->def};
    const std::string_view arts[3] = {artefact::PilotHp, artefact::PilotAtk, artefact::PilotDef};
    const std::string* costs[3] = {&T->hpcost, &T->atkcost, &T->defcost};
    const std::int32_t levels[3] = {D->hp, D->atk, D->def};
    const float g5 = RobotUpgradePopup::charUpRate;
    for (int r = 0; r < 3; ++r) {
        engine::GameObject* row = upgradegrid->gameObject().find(paths::kUpgradeRows[r]);
        if (row == nullptr) continue;
        const std::int32_t L = levels[r];
        // The artefact works on the base that already holds the transcendence factor; the level
        // factor is applied afterwards, at the current level and at the next.
        const float B = art.raised(arts[r], bases[r]);
        const float now = B * BrelkoUtils::PercentValue(g5, L);
        const float next = B * BrelkoUtils::PercentValue(g5, L + 1);
        std::string des;
        if (r == 0) {
            des = engine::format("[F6FF00FF]{0:0.#} ► {1:0.#}", now, next);
        } else if (r == 1) {
            des = engine::format("[F6FF00FF]{0:0.##} ► {1:0.##}", now, next);
        } else {
            // Defence is held as a fraction and shown as a percentage: with a level factor of 1, a
            // base of 0.05 reads 5%.
            des = engine::format("[F6FF00FF]{0:0.#}% ► {1:0.#}%",
                                 B * 100.0f * BrelkoUtils::PercentValue(g5, L),
                                 B * 100.0f * BrelkoUtils::PercentValue(g5, L + 1));
        }
        successRate[r] = roster_panels::showUpgradeRow(*row, des, L, charUpgradeMax, *costs[r]);
    }
}

// ---- level upgrade ---------------------------------------------------------------------------

void PilotPopup::upClick(engine::GameObject& obj) {
    GameManager& g = gm();
    if (busy()) return;
    if (!g.pilotList.contains(clickkey)) {
        g.Toast(tr("파일럿을 구매해야 업그레이드가 가능합니다."));
        return;
    }
    // The member pointers let the shared upgrade code work on this screen's flag, redraw and
    // record map. "pilotList" is the same key the sale saves the pilots under.
    stat_actions::upgradeStat(*this, &PilotPopup::busy_, &PilotPopup::refreshPilot, obj,
                              &GameManager::pilotList, "pilotList");
}

// This offer and the one for materials differ in the text and the number passed on; both hand over
// a callback that destroys this popup.
void PilotPopup::NotEnoughRuby() {
    stat_actions::offerShop(*this, tr("루비가 충분하지 않습니다. 구입하시겠습니까?"), 0,
                            [](PilotPopup& p) { engine::destroy(p.gameObject()); });
}

void PilotPopup::NotEnoughMaterial() {
    stat_actions::offerShop(*this, tr("재료가 충분하지 않습니다. 구입하시겠습니까?"), 3,
                            [](PilotPopup& p) { engine::destroy(p.gameObject()); });
}

// ---- transcendence ---------------------------------------------------------------------------

void PilotPopup::CharOverClick() {
    stat_actions::askTranscend(*this, &GameManager::pilotList);
}

// Passes on the key it is given and not `clickkey`, which may have moved to another pilot since
// the question was asked.
void PilotPopup::confirmOver(const std::string& key, std::int32_t over, std::int32_t need,
                             std::int32_t price, float chance) {
    stat_actions::transcend(*this, &PilotPopup::busy_, &PilotPopup::refreshPilot,
                            &GameManager::pilotList, "pilotList", key, over, need, price, chance);
}

// ---- sale ------------------------------------------------------------------------------------

void PilotPopup::saleBtnClick(engine::GameObject& obj) {
    (void)obj;
    GameManager& g = gm();
    if (busy()) return;
    // One pilot has to remain, so the sale needs at least two.
    if (g.pilotList.size() < 2) {
        g.AlertDialog(tr("파일럿이 한명으로 해고 할수 없습니다."));
        return;
    }
    const PilotData* rec = g.pilotList.get(clickkey);
    if (rec == nullptr) return;
    // Worked out once for the question and carried into the callback, so that confirmSale can
    // compare it with the sum due at yes.
    const std::int32_t refund = roster_rules::saleRefund(rec->rank, rec->have, rec->over);
    // The dialog may outlast this screen, so its callback holds a Ref and tests it instead of
    // capturing `this`.
    const engine::Ref<PilotPopup> self(this);
    // The dialog dismisses the pilot it was opened for.
    const std::string key = clickkey;
    g.Dialog("",
             engine::format(tr("파일럿을 해고하면 [ff0000]{0}[-]개의 루비를 받을수 있습니다.\n"
                               "해고 하시겠습니까?"),
                            refund),
             [self, key, refund] {
                 if (self) self->confirmSale(key, refund);
             });
}

void PilotPopup::confirmSale(const std::string& key, std::int32_t refund) {
    GameManager& g = gm();
    if (busy()) return;
    // Checked again at yes: a second dialog after the first sale finds the pilot gone, or the
    // player down to one pilot, and pays nothing.
    const PilotData* rec = g.pilotList.get(key);
    if (rec == nullptr || g.pilotList.size() < 2) return;
    // If the refund has changed since the question was asked, for example through new copies, the
    // sale is dropped, as the player agreed to another sum.
    if (roster_rules::saleRefund(rec->rank, rec->have, rec->over) != refund) return;
    const std::int32_t p = readInt(key).value_or(0);
    // The state after the sale is prepared on copies. The live maps stay as they are until the
    // payment succeeds, so a refusal has nothing to undo.
    PilotMap pilots = g.pilotList;
    pilots.erase(key);
    RobotMap robots = g.robotList;
    // A key that is not a number reads as 0, the mark of a robot without a pilot, so no robot is
    // touched then.
    if (p >= 1)
        for (auto& [k, r] : robots)
            if (r.pilot == p) r.pilot = 0;
    std::vector<backend::CurrencyDelta> credit;
    // With no refund the currency list stays empty, but the changed records are still sent.
    if (refund > 0) credit.push_back({"RB", refund});
    // Raised before pay(): if a callback ran inside that call, raising the flag afterwards would
    // leave it set.
    busy_ = true;
    const engine::Ref<PilotPopup> self(this);
    // Copied out because `lobbyScene` belongs to the popup and cannot be read once the popup is
    // gone.
    const engine::Ref<engine::Component> hubRef = lobbyScene;
    // Both maps go with one payment, so the pilot's removal and its robot's release are sent
    // together.
    roster_rules::pay(
        std::move(credit),
        {{"pilotList", RecordJson::writeMap(pilots)}, {"robotList", RecordJson::writeMap(robots)}},
        [self, hubRef, key, p] {
            GameManager& gg = gm();
            // The live maps are edited by key and not replaced with the copies, which keeps other
            // changes made while the payment was under way. This comes before the test of `self`,
            // since the sale is paid even if the screen has closed.
            gg.pilotList.erase(key);
            // The robot it rode carries no pilot now.
            if (p >= 1)
                for (auto& [k, r] : gg.robotList)
                    if (r.pilot == p) r.pilot = 0;
            if (!self) {
                // The screen closed meanwhile: the hub's counter still follows.
                if (RosterHub* h = rosterHub(hubRef)) h->UpdateRuby();
                return;
            }
            self->busy_ = false;
            gg.Effect_sound("Sounds/itemget");
            if (RosterHub* hub = rosterHub(self->lobbyScene)) {
                hub->UpdateRuby();
                hub->getRobots();
            }
            // The sold pilot may still be the selected one, so the list is rebuilt and the
            // selection returns to the first pilot.
            self->openingSequence();
        },
        [self](const backend::Error& e) {
            // The live records were not touched, so lowering the flag and reporting the error is
            // enough.
            if (!self) return;
            self->busy_ = false;
            roster_rules::onPaidRefused(e, nullptr);
        });
}

// ---- riding ----------------------------------------------------------------------------------

void PilotPopup::changeRobot(engine::GameObject& obj) {
    (void)obj;
    GameManager& g = gm();
    if (busy()) return;
    if (g.robotList.empty()) {
        g.Toast(tr("로봇이 없습니다. 로봇을 먼저 소환하세요."));
        return;
    }
    if (!CharListPopup) return;
    CharListPopup->setActive(true);
    engine::GameObject* gridObj = CharListPopup->find(roster_paths::kChoiceGrid);
    auto* grid = gridObj ? gridObj->getComponent<engine::UIGrid>() : nullptr;
    if (grid == nullptr) return;
    BrelkoUtils::DestroyAllChild(grid->transform());
    // Sorted before the list is filled, because the entries follow the order of robotList.
    RobotUpgradePopup::sortRobotList();
    engine::GameObject* entryTemplate =
        gridObj->parent() ? gridObj->parent()->find(paths::kRobot) : nullptr;
    // The robot this pilot already rides is left out of the choice. If there is none, the key is
    // empty and matches no robot of the list.
    const std::string own = getRobotKeyForPilot(readInt(clickkey).value_or(0));
    const std::string atlas = images(lobbyScene);
    int shown = 0;
    for (const auto& [R, rec] : g.robotList) {
        if (R == own || entryTemplate == nullptr) continue;
        engine::GameObject* e = engine::Templates::instantiate(*entryTemplate, gridObj);
        if (e == nullptr) continue;
        e->setActive(true);
        e->setName(paths::heroEntry(R));
        e->transform().setLocalScale(1.0f);
        e->transform().setLocalPosition({});
        // Marks robots that already carry a pilot. They can still be chosen, and the pilot on them
        // then loses the seat.
        screen_ui::setActive(*e, paths::kPilotMark, rec.pilot > 0);
        screen_ui::setSprite(*e, paths::kImage, atlas, "robot" + R);
        const RobotExcel* T = g.RobotExcels.get(R);
        // A robot without a table row is still listed, with no stars and no job text.
        screen_ui::showStars(*e, T ? T->rank : 0);
        if (const char* job = T ? jobLabel(T->job) : nullptr)
            screen_ui::setText(*e, paths::kJob, tr(job));
        ++shown;
    }
    // Nothing is shown when the pilot's own robot is the only one; the popup then stays open,
    // empty, beside the message.
    if (shown > 0) {
        screen_ui::resetList(*grid);
    } else {
        g.Toast(tr("팀원으로 선택할 로봇이 없습니다. 로봇을 먼저 소환하세요."));
    }
}

void PilotPopup::closeCharList(engine::GameObject& obj) {
    (void)obj;
    if (CharListPopup) CharListPopup->setActive(false);
}

void PilotPopup::robotSelectClick(engine::GameObject& g) {
    GameManager& m = gm();
    if (busy()) return;
    std::string R = g.name();
    if (R.rfind(paths::kHero, 0) == 0) R.erase(0, paths::kHero.view().size());
    const auto p = readInt(clickkey);
    RobotData* target = m.robotList.get(R);
    // All conditions are tested before the first write, so a refused choice leaves every robot as
    // it was.
    if (!p || *p < 1 || target == nullptr || !m.pilotList.contains(clickkey)) return;
    // Clears the old seat first, as the reverse order would wipe the new one. With pilot 3 on
    // robot 1 and pilot 5 on robot 2, choosing robot 2 for pilot 3 leaves robot 1 at 0, robot 2 at
    // 3 and pilot 5 without a robot.
    for (auto& [k, rec] : m.robotList)
        if (rec.pilot == *p) rec.pilot = 0;
    target->pilot = *p;
    m.Effect_sound("Sounds/riderobot");
    // No currency moves here, so the live map is changed at once and then saved, without `busy_`.
    m.saveUserDataToServer({{"robotList", RecordJson::writeMap(m.robotList)}});
    if (CharListPopup) CharListPopup->setActive(false);
    refreshPilot();
    // Goes over the whole list, since the pilot who was on the chosen robot loses its riding mark
    // too.
    updatePilotsInfo();
    if (RosterHub* hub = rosterHub(lobbyScene)) hub->getRobots();
}
