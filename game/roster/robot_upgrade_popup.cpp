/*
 * Runs the robot screen for one selected robot: list, detail panel, upgrades, pilot, part slots
 * and team, and works out the combat power sent to the ranking. openingSequence picks the
 * selection clickkey, robotSelect moves it, and refreshRobot copies its record into robotData,
 * which the panel methods read. Since robotData is a copy, a change to GameManager's robotList
 * reaches the panel only through refreshRobot. Team and pilot changes are made in memory, then
 * saved and shown in list and hub; upgrades are handed to stat_actions. busy() drops taps that
 * would select another robot or change records while a payment runs.
 */
#include "game/roster/robot_upgrade_popup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/screen_ui.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/equipment/equipment_popup.h"
#include "game/equipment/part_record.h"
#include "game/roster/robot_stats.h"
#include "game/roster/roster_hub.h"
#include "game/roster/roster_panels.h"
#include "game/roster/roster_paths.h"
#include "game/roster/roster_rules.h"
#include "game/roster/stat_actions.h"
#include "game/roster/team_popup.h"

using roster_panels::jobLabel;
using roster_rules::inTeam;
using screen_ui::tr;

namespace {

GameManager& gm() {
    return *GameManager::Instance();
}

engine::GameObject* childOf(const engine::Ref<engine::GameObject>& root, std::string_view path) {
    return root ? root->find(path) : nullptr;
}

}  // namespace

// ---- combat power --------------------------------------------------------------------------

std::int32_t RobotUpgradePopup::GetTotalStat(const UserData& userData, const std::string& herokey,
                                             const RobotData& robo, const InvenMap& invenList,
                                             const TreasureMap& TreasureList,
                                             const PilotMap& pilotList) {
    (void)userData;
    const RobotStatInput in{gm(), herokey, robo, invenList, TreasureList, pilotList};
    const CombatStats s = combatStats(in);
    if (!s.valid) return 0;
    // The weights bring fractions such as defence and critical to the scale of hp. With hp 1000,
    // atk 100, def 0.25, crt 0.5 and the rest 0 the power is 1000 + 5000 + 250 + 500 = 6750.
    const float power =
        ((((s.hp + s.atk * 50.0f) + s.def * 1000.0f) + s.crt * 1000.0f) + s.pierce * 1000.0f) +
        s.avoid * 1000.0f;
    // Written as a negated comparison so that NaN, which fails every comparison, also ends at 0.
    if (!(power > static_cast<float>(std::numeric_limits<std::int32_t>::min()))) return 0;
    // 2147483520 is the largest float below 2^31. Converting a float of 2^31 or more to a 32-bit
    // integer is undefined, so the top is cut off before the cast.
    if (power >= 2147483520.0f) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(power);
}

std::int32_t RobotUpgradePopup::getTeamStat() {
    GameManager& g = gm();
    // Summed in 64 bits because a single robot may already reach the 32-bit maximum; the total is
    // cut to 0..maximum only at the end.
    std::int64_t total = 0;
    for (const std::string& key : g.userData.teamlist) {
        const RobotData* robo = g.robotList.get(key);
        // A team key without an owned robot adds nothing and does not stop the sum.
        if (robo == nullptr) continue;
        total += GetTotalStat(g.userData, key, *robo, g.invenList, g.TreasureList, g.pilotList);
    }
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(total, 0, std::numeric_limits<std::int32_t>::max()));
}

// Static, so the first-pick popup can report the power without a robot screen being open.
void RobotUpgradePopup::updateStatRank() {
    GameManager* g = GameManager::Instance();
    if (g == nullptr) return;
    g->client().updateStatistics({{std::string(RankBoard::RANK_STAT), getTeamStat()}});
}

// ---- life cycle ----------------------------------------------------------------------------

void RobotUpgradePopup::awake() {
    handle("robotClick", &RobotUpgradePopup::robotClick);
    handle("upClick", &RobotUpgradePopup::upClick);
    handle("teamBtnClick", &RobotUpgradePopup::teamBtnClick);
    handle("changePilot", &RobotUpgradePopup::changePilot);
    handle("selectPilot", &RobotUpgradePopup::selectPilot);
    handle("moduleClick", &RobotUpgradePopup::moduleClick);
    handle("moduleBtnClick", &RobotUpgradePopup::moduleBtnClick);
    handle("closePilotSelect", &RobotUpgradePopup::closePilotSelect);
    handle("showtuto", &RobotUpgradePopup::showtuto);
    handle("CharOverClick", &RobotUpgradePopup::CharOverClick);
    handle("saleBtnClick", &RobotUpgradePopup::saleBtnClick);
    handle("refreshRobot", &RobotUpgradePopup::refreshRobot);
    // By name (the hub's walking robots): a robot key, or nothing for "not in the team".
    handle("setFocus", [this](const engine::Value& v) {
        if (v.kind() == engine::Value::Kind::String) {
            setFocus(v.asString());
        } else {
            setFocus(std::nullopt);
        }
    });
}

void RobotUpgradePopup::start() {
    openingSequence();
}

void RobotUpgradePopup::onDisable() {
    // The screen can be disabled during shutdown, so the instance is read directly and nothing is
    // reported once the manager is gone or going.
    GameManager* g = GameManager::_instance.get();
    if (g == nullptr || GameManager::isShuttingDown) return;
    if (RosterHub* hub = rosterHub(lobbyScene)) hub->refreshQuestNew();
    // The power is reported once as the screen goes, which covers the upgrades, parts and team
    // changes made while it was open.
    updateStatRank();
}

void RobotUpgradePopup::onDestroy() {}

// Runs from start and again from reopenOnLeader after a sale, so it first empties the grid and
// then rebuilds it. The order matters: the records are sorted before the entries are made, and the
// leader is chosen before them because an entry's mark depends on clickkey.
void RobotUpgradePopup::openingSequence() {
    GameManager& g = gm();
    if (auto* popup = getComponent<UIPopup>()) {
        const engine::Ref<RobotUpgradePopup> self(this);
        // The callback holds a Ref, not a bare pointer, because it may run after this component is
        // gone. The rating question needs FeelSoGood and a "rating" preference still at 0.
        popup->OnCloseCallback = [self](engine::GameObject&) {
            if (!self || !self->FeelSoGood || engine::Prefs::getInt("rating") != 0) return;
            if (RosterHub* hub = rosterHub(self->lobbyScene)) hub->showReivewPopUp();
        };
    }
    g.Effect_sound("Sounds/robotselect");
    if (robotgrid) BrelkoUtils::DestroyAllChild(robotgrid->transform());

    sortRobotList();

    // The leader; a team that is empty or names no owned robot falls back to the first robot.
    clickkey = "0";
    // Takes the first team key that is owned: with a team of 7 and 12 and no record for 7, the
    // selection is 12. "0" stands for no selection and stays when the player owns no robot.
    for (const std::string& key : g.userData.teamlist) {
        if (g.robotList.contains(key)) {
            clickkey = key;
            break;
        }
    }
    if (clickkey == "0" && !g.robotList.empty()) clickkey = g.robotList.begin()->first;
    if (const RobotData* r = g.robotList.get(clickkey)) charUpgradeMax = levelCap(*r);

    engine::GameObject* entryTemplate = robotgrid && robotgrid->gameObject().parent()
                                            ? robotgrid->gameObject().parent()->find("robot")
                                            : nullptr;
    auto addEntry = [&](const std::string& key) {
        const RobotData* rec = g.robotList.get(key);
        if (rec == nullptr || entryTemplate == nullptr) return;
        engine::GameObject* e =
            engine::Templates::instantiate(*entryTemplate, &robotgrid->gameObject());
        if (e == nullptr) return;
        e->setActive(true);
        // robotClick, robotSelect, refreshRobotTeamText and selectPilot find an entry or its key
        // through this prefix; it has to change in all of them together.
        e->setName("robot_" + key);
        e->transform().setLocalScale(1.0f);
        e->transform().setLocalPosition({});
        screen_ui::setActive(*e, "select", key == clickkey);
        screen_ui::setActive(*e, "p", rec->pilot > 0);
        RosterHub* hub = rosterHub(lobbyScene);
        screen_ui::setSprite(*e, "image", hub ? hub->Images() : "Icons", "robot" + key);
        screen_ui::showStars(*e, rec->rank);
        screen_ui::setActive(*e, "t", inTeam(key));
    };
    // Team members come first in team order, then the others in the sorted order of robotList.
    // `listed` keeps a key that stands twice in the team from getting two entries.
    std::vector<std::string> listed;
    for (const std::string& key : g.userData.teamlist) {
        if (std::find(listed.begin(), listed.end(), key) != listed.end()) continue;
        listed.push_back(key);
        addEntry(key);
    }
    for (const auto& [key, rec] : g.robotList) {
        if (inTeam(key)) continue;
        addEntry(key);
    }
    if (robotgrid) {
        robotgrid->reposition();
        // The list is reset when the 0.1 second tween ends. The lambda holds its own Ref to the
        // grid and tests it, since the screen may be closed by then.
        const engine::Ref<engine::UIGrid> grid = robotgrid;
        engine::tweens().moveLocalZ(robotgrid->transform(), 0.0f, 0.1f).onComplete([grid] {
            if (grid) screen_ui::resetList(*grid);
        });
    }
    // The leader is shown first and a requested robot selected after it. robotSelect ignores a key
    // that is not owned, so a stale firstkey still leaves a filled panel.
    refreshRobot();
    if (firstkey != "0") robotSelect(firstkey);
    if (newBox) newBox->setActive(!g.userData.boxlist.empty());
    // Called by name, so it relies on the "showtuto" handler registered in awake.
    invoke("showtuto", 0.2f);
}

// Sorts the shared robotList itself, not a copy. The fallback to the first robot in
// openingSequence and the search in setFocus follow this order.
void RobotUpgradePopup::sortRobotList() {
    roster_panels::sortByGrade(gm().robotList);
}

// Only stores the wish; openingSequence acts on it, so the call has to come before start to show
// in the first build. Without a key it takes the first robot outside the team, and when there is
// none firstkey stays as it was.
void RobotUpgradePopup::setFocus(const std::optional<std::string>& key) {
    if (key) {
        firstkey = *key;
        return;
    }
    for (const auto& [k, rec] : gm().robotList) {
        if (!inTeam(k)) {
            firstkey = k;
            return;
        }
    }
}

void RobotUpgradePopup::robotClick(engine::GameObject& item) {
    if (busy()) return;
    gm().Effect_sound("Sounds/robotselect");
    std::string key = item.name();
    // rfind from position 0 tests for the prefix alone, and 6 is its length: "robot_12" becomes
    // "12".
    if (key.rfind("robot_", 0) == 0) key.erase(0, 6);
    robotSelect(key);
}

void RobotUpgradePopup::robotSelect(const std::string& key) {
    // A key the player does not own is not selected (the list and records stay as they are).
    const RobotData* rec = gm().robotList.get(key);
    if (rec == nullptr) return;
    // The old mark is cleared while clickkey still holds the old key, because the path to it is
    // built from that key. Selecting the same robot again clears the mark and sets it anew.
    if (robotgrid) {
        if (auto* old = robotgrid->gameObject().find("robot_" + clickkey + "/select"))
            old->setActive(false);
    }
    clickkey = key;
    // Must be set before refreshRobot, whose updateDetail passes the cap to the upgrade rows.
    charUpgradeMax = levelCap(*rec);
    if (robotgrid) {
        if (auto* sel = robotgrid->gameObject().find("robot_" + key + "/select"))
            sel->setActive(true);
    }
    refreshRobot();
}

void RobotUpgradePopup::showtuto() {
    if (RosterHub* hub = rosterHub(lobbyScene)) hub->ShowTutorial(0.0f, 1.0f);
}

// ---- detail panel --------------------------------------------------------------------------

void RobotUpgradePopup::refreshRobot() {
    GameManager& g = gm();
    const RobotData* rec = g.robotList.get(clickkey);
    const RobotExcel* T = g.RobotExcels.get(clickkey);
    // Without a record or a table row the panel keeps what it showed, and robotData keeps the
    // previous robot.
    if (rec == nullptr || T == nullptr) return;
    // Taken before the calls below, since the title, pieces, stats, slots and upgrade rows read
    // this copy and not the stored record.
    robotData = *rec;
    RosterHub* hub = rosterHub(lobbyScene);
    const std::string images = hub ? hub->Images() : "Icons";

    // The figure punches once, then idles.
    engine::SkeletonAnimation* skel = nullptr;
    if (engine::GameObject* so = childOf(robotT, "skeleton"))
        skel = so->getComponent<engine::SkeletonAnimation>();
    if (skel != nullptr) roster_panels::punchOnce(*skel, "Prefabs/char/char" + clickkey);

    showRobotTitle(*T, images);
    if (pilotT) roster_panels::showRidingPilot(*pilotT, robotData.pilot, images);
    showPieces();
    showDerivedStats(*T, skel);
    getInstall();
    setWear();
    updateDetail();
    refreshTeamBtn();
}

void RobotUpgradePopup::showRobotTitle(const RobotExcel& T, const std::string& images) {
    if (!robotT) return;
    GameManager& g = gm();
    engine::GameObject& rt = *robotT;
    screen_ui::setText(rt, "name", tr(T.title));
    screen_ui::setText(rt, "totalstat",
                       engine::format("{0} : {1}", tr("전투력"),
                                      GetTotalStat(g.userData, clickkey, robotData, g.invenList,
                                                   g.TreasureList, g.pilotList)));
    screen_ui::showStars(rt, T.rank);
    if (const char* job = jobLabel(T.job)) screen_ui::setText(rt, "job", tr(job));
    screen_ui::setSprite(rt, "have/image", images, "robot" + clickkey);
}

void RobotUpgradePopup::showPieces() {
    const RobotData& R = robotData;
    // The need grows by one piece per transcendence and stops at 3. It is worked out before the
    // view is checked, so the field is right even without robotT.
    neededOverNum = std::min(MinOverNum + R.over, 3);
    if (!robotT) return;
    if (engine::GameObject* hpObj = robotT->find("have/hp")) {
        if (auto* bar = hpObj->getComponent<HealthBar>()) {
            // Pieces held can exceed the need: 5 with a need of 3 gives a ratio above 1 and the
            // text "5/3".
            bar->fillAmount(static_cast<float>(R.have) / static_cast<float>(neededOverNum));
            bar->setText(engine::format("{0}/{1}", R.have, neededOverNum));
        }
        if (engine::GameObject* bg = hpObj->find("bg"))
            if (auto* tip = bg->getComponent<ShowTip>())
                tip->tip = engine::format(
                    tr("조각이 {0}개가 모이면 {1}번째 초월이 가능합니다. 초월을 하면 체력과 "
                       "공격력이 20% 상승하고 최대 강화레벨이 {2}단계 상승합니다."),
                    neededOverNum, R.over + 1, OverAddedLevel);
    }
    screen_ui::setText(*robotT, "have/overtext", engine::format(tr("초월 : {0}"), R.over));
}

void RobotUpgradePopup::showDerivedStats(const RobotExcel& T,
                                         const engine::SkeletonAnimation* skel) {
    if (!desT) return;
    GameManager& g = gm();
    const RobotData& R = robotData;
    // This build runs without pilots, which is why the attack skill further down needs a second
    // one that includes them.
    const DerivedStats d = derivedStats(g, clickkey, R, g.invenList, g.TreasureList);
    engine::GameObject& dt = *desT;
    roster_panels::showRobotBaseStats(dt, d);
    // Attack kind and skill range from the figure's events.
    float front = 0.0f, back = 0.0f;
    bool piercing = false;
    if (skel != nullptr && skel->skeletonData()) {
        const auto& data = *skel->skeletonData();
        for (const auto& ev : data.events()) {
            // The reach is read from the event's name and scaled from skeleton units: 300 and -100
            // at scale 0.5 give 150 in front and 50 behind. The sign is dropped because the label
            // already says behind. With several such events the last one counts; with none, both
            // stay 0.
            if (ev.name.find("skill_end") != std::string::npos) {
                float a = 0.0f, b = 0.0f;
                roster_panels::skillReach(ev.name, a, b);
                front = a * data.scale();
                back = std::fabs(b * data.scale());
            }
            if (ev.name.find("laser") != std::string::npos) piercing = true;
        }
    }
    // The order decides: jobs 0 and 1 are melee even with a laser event, and a laser event wins
    // over the curved shot of job 4. What remains is a plain direct shot.
    const char* kind = T.job == 0 || T.job == 1 ? "근접공격"
                       : piercing               ? "원거리 직사 관통공격"
                       : T.job == 4             ? "원거리 곡사공격"
                                                : "원거리 직사공격";
    screen_ui::setText(dt, roster_paths::kRange / roster_paths::kNum,
                       engine::format("{0} : {1:F0}", tr(kind), d.range));
    screen_ui::setText(dt, roster_paths::kSkillRange / roster_paths::kNum,
                       engine::format(tr("앞 {0}, 뒤 {1}"), front, back));
    // The label shows seconds while skillspd is a rate, so a higher value means a shorter time: 50
    // gives 2 seconds, 200 gives 0.5.
    screen_ui::setText(dt, roster_paths::kSkillSpeed / roster_paths::kNum,
                       engine::format(tr("{0:0.##}초"), 100.0f / d.skillspd));
    std::string skill;
    if (T.job == 3) {
        skill = engine::format(tr("동료 체력 {0:0.#}% 회복"), d.skillpwr);
    } else if (T.job == 2) {
        skill = engine::format(tr("적체력 {0:0.#}% 감소"), d.skillpwr);
    } else {
        // Jobs 3 and 2 show skillpwr as a percentage of health, healed or taken. The others show
        // an amount of attack: the robot's own attack, the pilot's share and skillpwr added up.
        const RobotStatInput in{g, clickkey, R, g.invenList, g.TreasureList, g.pilotList};
        const CombatStats cs = combatStats(in);
        skill = engine::format(tr("공격력 {0:0.#}"), cs.pilotAtk + (cs.robotAtk + d.skillpwr));
    }
    screen_ui::setText(dt, roster_paths::kSkillDes / roster_paths::kNum, skill);
}

void RobotUpgradePopup::getInstall() {
    roster_panels::FittedParts f = roster_panels::fittedParts(robotData, gm().invenList);
    enginetext = std::move(f.engine);
    cputext = std::move(f.cpu);
    metaltext = std::move(f.metal);
    batterytext = std::move(f.battery);
}

void RobotUpgradePopup::setWear() {
    const InvenMap& inven = gm().invenList;
    RosterHub* hub = rosterHub(lobbyScene);
    // This order has to match Wears and emptyImages, which share the index i. It is also the order
    // of tabs 1 to 4 in moduleClick.
    const std::string* keys[4] = {&robotData.wkey, &robotData.skey, &robotData.hkey,
                                  &robotData.akey};
    for (int i = 0; i < 4; ++i) {
        engine::UISprite* wear = Wears[i].get();
        if (wear == nullptr) continue;
        engine::GameObject* parent = wear->gameObject().parent();
        engine::GameObject* level = parent ? parent->find("level") : nullptr;
        engine::GameObject* fg = parent ? parent->find("fg") : nullptr;
        // A null result is an empty slot: the else branch restores the empty picture, blanks the
        // level and hides the frame, so nothing of the previously shown robot remains.
        const EquipmentData* p = part::fitted(inven, *keys[i]);
        if (p != nullptr) {
            wear->setAtlasName(hub ? hub->Images() : RosterHub::defaultImages());
            wear->setSpriteName(p->f);
            if (level)
                if (auto* l = level->getComponent<engine::UILabel>())
                    l->setText(std::to_string(p->l));
            if (fg) {
                if (auto* s = fg->getComponent<engine::UISprite>())
                    s->setImage(hub ? hub->classImage(part::gradeOf(p->f))
                                    : RosterHub::defaultClassImage(part::gradeOf(p->f)));
                fg->setActive(true);
            }
        } else {
            wear->setImage(emptyImages[i]);
            if (level)
                if (auto* l = level->getComponent<engine::UILabel>()) l->setText("");
            if (fg) fg->setActive(false);
        }
    }
}

// ---- level upgrade -------------------------------------------------------------------------

void RobotUpgradePopup::updateDetail() {
    GameManager& g = gm();
    const RobotExcel* T = g.RobotExcels.get(clickkey);
    // Without a row or a grid nothing is written, and successRate keeps its earlier values.
    if (T == nullptr || !upgradegrid) return;
    const RobotStatInput in{g, clickkey, robotData, g.invenList, g.TreasureList, g.pilotList};
    const UpgradeRows rows = upgradeRows(in);
    // Index 0 is hp, 1 attack and 2 defence here, in costs and levels, in upgradeRows and in
    // successRate; a new order has to be applied to all of them.
    static constexpr const char* kRows[3] = {"0_hp", "1_attack", "2_defense"};
    const std::string* costs[3] = {&T->hpcost, &T->atkcost, &T->defcost};
    const std::int32_t levels[3] = {robotData.hp, robotData.atk, robotData.def};
    for (int r = 0; r < 3; ++r) {
        engine::GameObject* row = upgradegrid->gameObject().find(kRows[r]);
        if (row == nullptr) continue;
        const std::int32_t L = levels[r];
        // Both figures come from one set of rows and differ in the level alone, so the text shows
        // what a single upgrade adds.
        const float now = rows.value(r, L);
        const float next = rows.value(r, L + 1);
        std::string des;
        if (r == 0) {
            des = engine::format("[F6FF00FF]{0:0.#} ► {1:0.#}", now, next);
        } else if (r == 1) {
            des = engine::format("[F6FF00FF]{0:0.##} ► {1:0.##}", now, next);
        } else {
            // Defence is kept as a fraction and shown as a percentage: 0.125 becomes 12.5%.
            des = engine::format("[F6FF00FF]{0:0.##}% ► {1:0.##}%", now * 100.0f, next * 100.0f);
        }
        // The call fills the row and also returns its success rate, so the stored rate belongs to
        // the level just shown.
        successRate[r] = roster_panels::showUpgradeRow(*row, des, L, charUpgradeMax, *costs[r]);
    }
}

void RobotUpgradePopup::upClick(engine::GameObject& button) {
    if (busy()) return;
    // The shared action receives the busy flag, the repaint method and the record map as member
    // pointers, together with the name the map is saved under.
    stat_actions::upgradeStat(*this, &RobotUpgradePopup::busy_, &RobotUpgradePopup::refreshRobot,
                              button, &GameManager::robotList, "robotList");
}

void RobotUpgradePopup::NotEnoughRuby() {
    stat_actions::offerShop(*this, tr("루비가 충분하지 않습니다. 구입하시겠습니까?"), 0,
                            [](RobotUpgradePopup& r) { r.destroyScreen(); });
}

void RobotUpgradePopup::NotEnoughMaterial() {
    stat_actions::offerShop(*this, tr("재료가 충분하지 않습니다. 구입하시겠습니까?"), 3,
                            [](RobotUpgradePopup& r) { r.destroyScreen(); });
}

void RobotUpgradePopup::setNewBox(bool shown) {
    if (newBox) newBox->setActive(shown);
    if (RosterHub* hub = rosterHub(lobbyScene)) hub->setMarker("newEquipment", shown);
}

void RobotUpgradePopup::UpdateRuby() {
    if (RosterHub* hub = rosterHub(lobbyScene)) hub->UpdateRuby();
}

void RobotUpgradePopup::setGoldNum(std::int64_t gold) {
    if (RosterHub* hub = rosterHub(lobbyScene)) hub->setGoldNum(gold);
}

void RobotUpgradePopup::setBoltNum(std::int64_t bolt) {
    if (RosterHub* hub = rosterHub(lobbyScene)) hub->setBoltNum(bolt);
}

void RobotUpgradePopup::leaveForShop(int tabIndex) {
    // The hub is fetched before the screen is destroyed, since lobbyScene belongs to the screen.
    // The parts screen hangs under the UI camera, not under this object, so it has to be destroyed
    // separately.
    RosterHub* hub = rosterHub(lobbyScene);
    if (equipmentPopup) engine::destroy(equipmentPopup->gameObject());
    destroyScreen();
    if (hub) hub->openShopTab(tabIndex);
}

std::string RobotUpgradePopup::Images() const {
    RosterHub* hub = rosterHub(lobbyScene);
    return hub ? hub->Images() : EquipmentOwner::Images();
}

engine::SpriteImage RobotUpgradePopup::classImage(int grade) const {
    RosterHub* hub = rosterHub(lobbyScene);
    return hub ? hub->classImage(grade) : EquipmentOwner::classImage(grade);
}

// ---- robot team, pilots, part slots --------------------------------------------------------

void RobotUpgradePopup::saveTeam() {
    // The team is part of userData, so the robot records need not be sent with it.
    gm().saveUserDataToServer({{"userData", RecordJson::write(gm().userData)}});
}

void RobotUpgradePopup::postAvatar() {
    const auto& team = gm().userData.teamlist;
    // The first team member is the avatar. Callers post after a removal or a replacement, which
    // can change the front; adding to the end of a team that has members cannot.
    if (!team.empty()) gm().client().updateAvatarUrl(team.front());
}

void RobotUpgradePopup::destroyScreen() {
    engine::destroy(gameObject());
}

void RobotUpgradePopup::refreshTeamBtn() {
    if (teamBtnText) teamBtnText->setText(tr(inTeam(clickkey) ? "팀 해제" : "팀 편성"));
}

void RobotUpgradePopup::refreshRobotTeamText() {
    if (!robotgrid) return;
    // Goes through the whole list, since a team change can affect an entry other than the selected
    // one.
    for (engine::GameObject* c : robotgrid->gameObject().children()) {
        std::string key = c->name();
        if (key.rfind("robot_", 0) == 0) key.erase(0, 6);
        screen_ui::setActive(*c, "t", inTeam(key));
    }
}

void RobotUpgradePopup::teamBtnClick(engine::GameObject& obj) {
    if (busy()) return;
    (void)obj;
    GameManager& g = gm();
    auto& team = g.userData.teamlist;
    const std::string K = clickkey;
    if (!g.robotList.contains(K)) return;
    RosterHub* hub = rosterHub(lobbyScene);
    // Without the team popup the button is a plain switch: in or out of the team, and the screen
    // stays open. With it, the button answers the popup, and a successful change closes this
    // screen.
    if (!teamPopup) {
        bool removed = false;
        auto it = std::find(team.begin(), team.end(), K);
        if (it != team.end()) {
            // The last member cannot leave, so the team keeps a leader for the avatar and the
            // opening selection.
            if (team.size() == 1) {
                g.AlertDialog(tr("한명만 팀에 편성되어 해제 할수 없습니다."));
                return;
            }
            team.erase(it);
            removed = true;
            g.Effect_sound("Sounds/item_equip");
        } else {
            if (team.size() > 4) {
                g.AlertDialog(tr("팀원 5명이 이미 편성되어있습니다."));
                return;
            }
            team.push_back(K);
            g.Effect_sound("Sounds/riderobot");
        }
        saveTeam();
        // Only a removal can change the leader here, as a new member joins at the end.
        if (removed) postAvatar();
        refreshTeamBtn();
        refreshRobotTeamText();
        if (hub) hub->getRobots();
        return;
    }
    const std::optional<std::string> S = teamPopup->selectedteamChar;
    if (S) {
        // The new robot takes the place of the chosen one, which preserves the order and, at the
        // front, the lead: team 3, 5, 9 with 5 chosen and 8 selected becomes 3, 8, 9. If the
        // chosen one has left the team meanwhile, the robot is appended. A robot already in the
        // team is removed instead.
        if (K != *S && !inTeam(K)) {
            auto it = std::find(team.begin(), team.end(), *S);
            if (it != team.end()) {
                *it = K;
            } else {
                team.push_back(K);
            }
            saveTeam();
            postAvatar();
            g.Effect_sound("Sounds/riderobot");
            teamPopup->refresh();
            if (hub) hub->getRobots();
            destroyScreen();
        } else {
            DeleteTeamMeber();
        }
        return;
    }
    if (inTeam(K)) {
        DeleteTeamMeber();
    } else if (team.size() < 5) {
        // No slot was chosen, so the robot joins at the end, up to five members; the leader stays
        // and no avatar is posted.
        team.push_back(K);
        g.Effect_sound("Sounds/riderobot");
        saveTeam();
        teamPopup->refresh();
        if (hub) {
            hub->getRobots();
            hub->ShowTutorial(0.0f, 1.0f);
        }
        destroyScreen();
    } else {
        g.AlertDialog(tr("팀원 5명이 이미 편성되어있습니다."));
    }
}

void RobotUpgradePopup::DeleteTeamMeber() {
    GameManager& g = gm();
    auto& team = g.userData.teamlist;
    // Tested before anything changes, so a refusal leaves team, server and screen as they were.
    if (team.size() <= 1) {
        g.AlertDialog(tr("한명만 팀에 편성되어 해제 할수 없습니다."));
        return;
    }
    g.Effect_sound("Sounds/item_equip");
    // Removes clickkey wherever it stands, unlike the plain switch, which erases the first match.
    team.erase(std::remove(team.begin(), team.end(), clickkey), team.end());
    saveTeam();
    postAvatar();
    if (teamPopup) teamPopup->refresh();
    if (RosterHub* hub = rosterHub(lobbyScene)) hub->getRobots();
    // Comes last, after the popup and the hub have been told of the new team.
    destroyScreen();
}

bool RobotUpgradePopup::isPilotOn(const std::string& key) {
    std::int32_t p = 0;
    auto r = std::from_chars(key.data(), key.data() + key.size(), p);
    // A key that does not start with a number belongs to no robot; the records store pilots as
    // numbers.
    if (r.ec != std::errc()) return false;
    for (const auto& [k, rec] : gm().robotList)
        if (rec.pilot == p) return true;
    return false;
}

void RobotUpgradePopup::changePilot(engine::GameObject& obj) {
    if (busy()) return;
    (void)obj;
    GameManager& g = gm();
    if (g.pilotList.empty()) {
        g.Toast(tr("파일럿이 없습니다. 파일럿을 먼저 소환하세요."));
        return;
    }
    if (!pilotselectPopup || !pilotSelectgrid) return;
    pilotselectPopup->setActive(true);
    // The choice is rebuilt at each opening, so newly summoned pilots and changed seats show up.
    BrelkoUtils::DestroyAllChild(pilotSelectgrid->transform());
    engine::GameObject* view = pilotSelectgrid->gameObject().parent();
    engine::GameObject* entryTemplate = view ? view->find("pilot") : nullptr;
    RosterHub* hub = rosterHub(lobbyScene);
    const std::string own = std::to_string(robotData.pilot);
    for (const auto& [P, rec] : g.pilotList) {
        // The pilot already riding this robot is left out, as choosing them would change nothing.
        if (P == own || entryTemplate == nullptr) continue;
        engine::GameObject* e =
            engine::Templates::instantiate(*entryTemplate, &pilotSelectgrid->gameObject());
        if (e == nullptr) continue;
        e->setActive(true);
        e->setName("pilot_" + P);
        e->transform().setLocalScale(1.0f);
        e->transform().setLocalPosition({});
        screen_ui::setSprite(*e, "image", hub ? hub->Images() : "Icons", "p" + P);
        // The "r" mark stays on pilots who ride another robot; they can still be chosen, and
        // selectPilot then takes them from it.
        if (!isPilotOn(P)) screen_ui::setActive(*e, "r", false);
        screen_ui::showStars(*e, rec.rank);
    }
    screen_ui::resetList(*pilotSelectgrid);
}

void RobotUpgradePopup::closePilotSelect(engine::GameObject& obj) {
    (void)obj;
    if (pilotselectPopup) pilotselectPopup->setActive(false);
}

void RobotUpgradePopup::selectPilot(engine::GameObject& obj) {
    if (busy()) return;
    GameManager& g = gm();
    std::string P = obj.name();
    if (P.rfind("pilot_", 0) == 0) P.erase(0, 6);
    std::int32_t p = 0;
    auto res = std::from_chars(P.data(), P.data() + P.size(), p);
    RobotData* target = g.robotList.get(clickkey);
    // All conditions are tested before the first change. Pilot numbers start at 1, as 0 in a
    // record means an empty seat.
    if (res.ec != std::errc() || p < 1 || target == nullptr || !g.pilotList.contains(P)) return;
    if (pilotselectPopup) pilotselectPopup->setActive(false);
    // A pilot rides one robot at a time, so the number is cleared everywhere before it is set; in
    // the reverse order the target would lose it again. Pilot 4 moving from robot 7 to robot 9
    // leaves 7 with 0 and 9 with 4. `target` stays valid, since no record is added or erased.
    for (auto& [k, rec] : g.robotList)
        if (rec.pilot == p) rec.pilot = 0;
    target->pilot = p;
    g.Effect_sound("Sounds/riderobot");
    g.saveUserDataToServer({{"robotList", RecordJson::writeMap(g.robotList)}});
    // Renews robotData, which still holds the old pilot, and with it the power and the skill text.
    refreshRobot();
    // The marks are set again on the whole list because the pilot's former robot lost its own.
    if (robotgrid) {
        for (engine::GameObject* c : robotgrid->gameObject().children()) {
            std::string key = c->name();
            if (key.rfind("robot_", 0) == 0) key.erase(0, 6);
            const RobotData* r = g.robotList.get(key);
            screen_ui::setActive(*c, "p", r != nullptr && r->pilot >= 1);
        }
    }
    if (RosterHub* hub = rosterHub(lobbyScene)) hub->getRobots();
}

namespace {

// Creates the parts screen under the UI camera and ties it to this screen through
// robotUpgradePopup. Null when the template cannot be made or has no EquipmentPopup, so both
// callers test the result.
EquipmentPopup* makePartsScreen(RobotUpgradePopup& owner) {
    engine::UICamera* cam = engine::UICamera::main();
    engine::GameObject* obj =
        engine::instantiate(EquipmentPopup::kTemplate, cam ? &cam->gameObject() : nullptr);
    if (obj == nullptr) return nullptr;
    obj->setName(EquipmentPopup::kName);
    obj->transform().setLocalScale(1.0f);
    obj->transform().setLocalPosition({});
    auto* screen = obj->getComponent<EquipmentPopup>();
    if (screen) screen->robotUpgradePopup = &owner;
    return screen;
}

}  // namespace

void RobotUpgradePopup::moduleClick(engine::GameObject& obj) {
    // A parts screen that is already open is used again and only switched to the slot's tab.
    if (!equipmentPopup) {
        equipmentPopup = makePartsScreen(*this);
        if (!equipmentPopup) return;
    }
    const std::string& name = obj.name();
    int tab = 0;
    const std::string* key = nullptr;
    if (name == "engine") {
        tab = 1;
        key = &robotData.wkey;
    } else if (name == "battery") {
        tab = 2;
        key = &robotData.skey;
    } else if (name == "cpu") {
        tab = 3;
        key = &robotData.hkey;
    } else if (name == "metal") {
        tab = 4;
        key = &robotData.akey;
    } else {
        return;
    }
    // The tab is set before the part is selected. An empty slot, or a key the inventory no longer
    // holds, opens the tab without details.
    equipmentPopup->setTap(tab);
    if (gm().invenList.contains(*key)) {
        equipmentPopup->selectkey = *key;
        equipmentPopup->ShowDetails();
    }
}

void RobotUpgradePopup::moduleBtnClick(engine::GameObject& obj) {
    (void)obj;
    gm().Effect_sound("Sounds/popupclose");
    equipmentPopup = makePartsScreen(*this);
    // No slot was tapped here, so Init stands in for the tab and part that moduleClick sets.
    if (equipmentPopup) equipmentPopup->Init();
}
