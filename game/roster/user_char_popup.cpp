/*
 * Fetches the stored records of one account, decodes them into this view's own fields and draws
 * lists and detail panels from them. The local game manager supplies the static tables, the
 * backend client and sounds, while levels, parts and artefacts come from the fetched records.
 * setPlayerData starts the request and showAnswer fills the fields and builds the lists. A click
 * on an entry puts its key into clickkey, which the robot and pilot panels share, and then
 * refreshes the matching panel. refreshRobot also copies the robot's record into robotData, which
 * getInstall, setWear and updateDetail read, so it must come before them.
 */
#include "game/roster/user_char_popup.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/core/templates.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/stored_records.h"
#include "game/core/manager/game_manager.h"
#include "game/core/scenes/screen_ui.h"
#include "game/core/widgets/health_bar.h"
#include "game/equipment/part_record.h"
#include "game/roster/pilot_popup.h"
#include "game/roster/robot_stats.h"
#include "game/roster/robot_upgrade_popup.h"
#include "game/roster/roster_panels.h"
#include "game/roster/roster_paths.h"
#include "game/summon/artefacts.h"

using roster_panels::jobLabel;
using screen_ui::tr;

namespace {

// Needs an existing manager, as the pointer is dereferenced unchecked. setPlayerData asks
// Instance() itself because it can stop after showing the name.
GameManager& gm() {
    return *GameManager::Instance();
}

float PV(float u, std::int64_t n) {
    return BrelkoUtils::PercentValue(u, n);
}

}  // namespace

void UserCharPopup::awake() {
    handle("robotClick", &UserCharPopup::robotClick);
    handle("pilotClick", &UserCharPopup::pilotClick);
    handle("closeRobotDetail", &UserCharPopup::closeRobotDetail);
    handle("closePilotDetail", &UserCharPopup::closePilotDetail);
    // By name: the account id and the shown name on two lines.
    handle("setPlayerData", [this](const engine::Value& v) {
        // Any other kind of value is ignored, so asString below is reached with a string.
        if (v.kind() != engine::Value::Kind::String) return;
        const std::string& s = v.asString();
        const auto nl = s.find('\n');
        // "a17\nMina" gives account "a17" and name "Mina". Without a line break, substr(0, npos)
        // takes the whole text as the account and the name is empty.
        setPlayerData(s.substr(0, nl), nl == std::string::npos ? std::string() : s.substr(nl + 1));
    });
}

// The name appears at once, ahead of the answer. An empty account id ends the call there, with no
// request sent.
void UserCharPopup::setPlayerData(const std::string& obj, const std::string& name) {
    if (NameText) {
        // The name is the player's own text: shown as written, never read as colour tags.
        NameText->setSupportEncoding(false);
        NameText->setText(name);
    }
    GameManager* g = GameManager::Instance();
    if (g == nullptr || obj.empty()) return;
    backend::GetUserDataRequest req;
    req.playerId = obj;
    req.keys = {"lobbyData", "userData", "robotList", "TreasureList", "pilotList", "invenList"};
    // The answer can arrive after the popup is gone. The callback therefore holds this reference
    // instead of a bare this and tests it before touching the view.
    const engine::Ref<UserCharPopup> self(this);
    // A failed request is not reported: the view keeps its look with the name.
    g->client().getUserData(
        req,
        [self](const backend::UserDataResult& r) {
            if (!self) return;
            std::map<std::string, std::string> answer;
            for (const auto& [k, rec] : r.data) answer.emplace(k, rec.value);
            self->showAnswer(answer);
        },
        [](const backend::Error&) {});
}

// Can run again with a newer answer: the six records are replaced as a whole and both grids are
// emptied before they are refilled. The fields must be filled first, because the lists and the sum
// read them.
void UserCharPopup::showAnswer(const std::map<std::string, std::string>& answer) {
    // A key that is absent or does not read leaves the initial record.
    OtherUserData other = OtherUserData::decode(answer);
    lobbyData = std::move(other.lobbyData);
    userData = std::move(other.userData);
    robotList = std::move(other.robotList);
    TreasureList = std::move(other.TreasureList);
    pilotList = std::move(other.pilotList);
    invenList = std::move(other.invenList);

    // The robot team; a team key without a robot record is left out of the list and the sum.
    if (robotgrid) {
        BrelkoUtils::DestroyAllChild(robotgrid->transform());
        // The entry template is looked up from the grid's parent. It has to lie outside the grid,
        // or clearing the grid's children would take it along.
        engine::GameObject* view = robotgrid->gameObject().parent();
        engine::GameObject* tmpl = view ? view->find(roster_paths::kRobot) : nullptr;
        for (const std::string& key : userData.teamlist) {
            const RobotData* rec = robotList.get(key);
            if (rec == nullptr || tmpl == nullptr) continue;
            engine::GameObject* e = engine::Templates::instantiate(*tmpl, &robotgrid->gameObject());
            if (e == nullptr) continue;
            e->setActive(true);
            // The name carries the robot's key, and robotClick gets the key back by cutting off
            // the prefix, so the two must agree on it.
            e->setName(roster_paths::teamRobotEntry(key));
            e->transform().setLocalScale(1.0f);
            e->transform().setLocalPosition({});
            // Pilot numbers start at 1; a lower value means that nobody rides this robot and the
            // mark stays as the template has it.
            if (rec->pilot >= 1) screen_ui::setActive(*e, roster_paths::kPilotMark, true);
            screen_ui::setSprite(*e, roster_paths::kImage, Images, "robot" + key);
            screen_ui::showStars(*e, rec->rank);
        }
        // Laid out after the loop, once the entries are all in the grid.
        screen_ui::resetList(*robotgrid);
    }
    if (pilotgrid) {
        BrelkoUtils::DestroyAllChild(pilotgrid->transform());
        engine::GameObject* view = pilotgrid->gameObject().parent();
        engine::GameObject* tmpl = view ? view->find(roster_paths::kPilot) : nullptr;
        // Goes through the whole pilot record map, not just the pilots who ride a team robot.
        // Without a template no entry can be made, so the loop ends at once.
        for (const auto& [key, rec] : pilotList) {
            if (tmpl == nullptr) break;
            engine::GameObject* e = engine::Templates::instantiate(*tmpl, &pilotgrid->gameObject());
            if (e == nullptr) continue;
            e->setActive(true);
            e->setName(roster_paths::pilotEntry(key));
            e->transform().setLocalScale(1.0f);
            e->transform().setLocalPosition({});
            screen_ui::setSprite(*e, roster_paths::kImage, Images, "p" + key);
            screen_ui::showStars(*e, rec.rank);
        }
        screen_ui::resetList(*pilotgrid);
    }
    if (timetext) {
        // The stored time is in seconds and is multiplied up to the ticks that the date format
        // takes. Zero or a negative time means no recorded visit and leaves the text empty.
        timetext->setText(
            lobbyData.lastCheckInTime >= 1
                ? engine::format("{0:yyyy-MM-dd}", engine::DateTicks{lobbyData.lastCheckInTime *
                                                                     backend::kTicksPerSecond})
                : std::string());
    }
    std::int64_t sum = 0;
    for (const std::string& key : userData.teamlist) {
        const RobotData* rec = robotList.get(key);
        if (rec == nullptr) continue;
        // The viewed player's own inventory, artefacts and pilots go in, so the sum does not
        // depend on what the local player owns.
        sum += RobotUpgradePopup::GetTotalStat(userData, key, *rec, invenList, TreasureList,
                                               pilotList);
    }
    if (totalstat) totalstat->setText(engine::format(tr("{0} : {1}"), tr("팀전투력"), sum));
}

// ---- robot panel -----------------------------------------------------------------------------

void UserCharPopup::robotClick(engine::GameObject& obj) {
    gm().Effect_sound("Sounds/robotselect");
    std::string key = obj.name();
    // Cuts out each occurrence of the prefix until none is left: the entry made for robot "12"
    // yields "12", the key for both robotList and the robot table.
    for (auto at = key.find(roster_paths::kTeamRobot); at != std::string::npos;
         at = key.find(roster_paths::kTeamRobot))
        key.erase(at, roster_paths::kTeamRobot.view().size());
    clickkey = key;
    refreshRobot();
}

void UserCharPopup::closeRobotDetail(engine::GameObject& obj) {
    (void)obj;
    // Hides the panel and leaves clickkey and robotData alone; the next click overwrites them.
    if (RobotDetail) RobotDetail->setActive(false);
}

void UserCharPopup::closePilotDetail(engine::GameObject& obj) {
    (void)obj;
    if (PilotDetail) PilotDetail->setActive(false);
}

void UserCharPopup::refreshRobot() {
    if (RobotDetail) RobotDetail->setActive(true);
    GameManager& g = gm();
    const RobotData* rec = robotList.get(clickkey);
    const RobotExcel* T = g.RobotExcels.get(clickkey);
    // The record gives the player's progress and the table row the fixed data; the steps below use
    // both, so none of them runs if either is missing.
    if (rec == nullptr || T == nullptr) return;
    // The helpers called at the end work on this copy, which must therefore be set before them.
    robotData = *rec;
    const RobotData& R = robotData;

    engine::SkeletonAnimation* skel = nullptr;
    if (robotT)
        if (engine::GameObject* so = robotT->find(roster_paths::kSkeleton))
            skel = so->getComponent<engine::SkeletonAnimation>();
    // Gets the clicked robot's figure path before the skill reach is read from skeletonData()
    // further down; keep this order.
    if (skel != nullptr) roster_panels::punchOnce(*skel, "Prefabs/char/char" + clickkey);
    if (robotT) {
        engine::GameObject& rt = *robotT;
        screen_ui::setText(rt, roster_paths::kName, tr(T->title));
        screen_ui::showStars(rt, T->rank);
        // jobLabel may return null for a job, in which case the label keeps its text.
        if (const char* job = jobLabel(T->job)) screen_ui::setText(rt, roster_paths::kJob, tr(job));
        screen_ui::setSprite(rt, roster_paths::kHave / roster_paths::kImage, Images,
                             "robot" + clickkey);
        screen_ui::setText(rt, roster_paths::kHave / roster_paths::kOverText,
                           engine::format(tr("초월 : {0}"), R.over));
    }
    if (pilotT) roster_panels::showRidingPilot(*pilotT, R.pilot, Images);
    const DerivedStats d = derivedStats(g, clickkey, R, invenList, TreasureList);
    // Both stay 0 if there is no skeleton, no data or no matching event, and the range line then
    // shows zeros.
    float front = 0.0f, back = 0.0f;
    if (skel != nullptr && skel->skeletonData()) {
        const auto& data = *skel->skeletonData();
        // The first "skill_end" event gives the reach.
        for (const auto& ev : data.events()) {
            if (ev.name.find("skill_end") == std::string::npos) continue;
            float a = 0.0f, b = 0.0f;
            roster_panels::skillReach(ev.name, a, b);
            // Event distances are in the figure's own units and are scaled to match its size. The
            // part behind is shown as a plain distance, so its sign is dropped: a = 120, b = -40
            // and scale 0.5 give 60 in front and 20 behind.
            front = a * data.scale();
            back = std::fabs(b * data.scale());
            break;
        }
    }
    if (desT) {
        engine::GameObject& dt = *desT;
        roster_panels::showRobotBaseStats(dt, d);
        screen_ui::setText(dt, roster_paths::kRange / roster_paths::kNum,
                           engine::format("{0:F0}", d.range));
        screen_ui::setText(dt, roster_paths::kSkillRange / roster_paths::kNum,
                           engine::format(tr("앞 {0}, 뒤 {1}"), front, back));
        // The speed is turned into a time: a skillspd of 40 shows as 2.5 seconds and 50 as 2, so a
        // higher speed means a shorter wait.
        screen_ui::setText(dt, roster_paths::kSkillSpeed / roster_paths::kNum,
                           engine::format(tr("{0:0.##}초"), 100.0f / d.skillspd));
        std::string skill;
        // Job 3 shows skillpwr as the percentage of health restored to allies, job 2 as the
        // percentage taken from enemies, and other jobs show an attack figure.
        if (T->job == 3) {
            skill = engine::format(tr("동료 체력 {0:0.#}% 회복"), d.skillpwr);
        } else if (T->job == 2) {
            skill = engine::format(tr("적체력 {0:0.#}% 감소"), d.skillpwr);
        } else {
            // Table attack with the attack artefact, plus the skill power with its artefact.
            const Artefacts art(TreasureList, g.TreasureExcels);
            // With a table attack of 200, an attack artefact at level 5 with value 2 adds 200 × 5
            // × 2 × 0.01 = 20, and a skillpwr of 35 brings the text to 255.
            skill = engine::format(tr("공격력 {0:0.#}"),
                                   (T->atk + art.term(artefact::Atk, T->atk)) + d.skillpwr);
        }
        screen_ui::setText(dt, roster_paths::kSkillDes / roster_paths::kNum, skill);
    }
    getInstall();
    setWear();
    updateDetail();
}

void UserCharPopup::getInstall() {
    // Looks up the parts named in robotData in the viewed player's inventory. The four texts are
    // moved out of the local result, which is not used again.
    roster_panels::FittedParts f = roster_panels::fittedParts(robotData, invenList);
    enginetext = std::move(f.engine);
    cputext = std::move(f.cpu);
    metaltext = std::move(f.metal);
    batterytext = std::move(f.battery);
}

void UserCharPopup::setWear() {
    // The order is shared with Wears and emptyImages: index 0 is wkey, 1 skey, 2 hkey and 3 akey.
    // Changing it here alone would put parts into the wrong frames.
    const std::string* keys[4] = {&robotData.wkey, &robotData.skey, &robotData.hkey,
                                  &robotData.akey};
    for (int i = 0; i < 4; ++i) {
        engine::UISprite* wear = Wears[i].get();
        if (wear == nullptr) continue;
        engine::GameObject* parent = wear->gameObject().parent();
        engine::GameObject* level = parent ? parent->find(roster_paths::kLevel) : nullptr;
        engine::GameObject* fg = parent ? parent->find(roster_paths::kFg) : nullptr;
        // Null means that no part is fitted in this place, and the frame falls back to its empty
        // picture below.
        const EquipmentData* p = part::fitted(invenList, *keys[i]);
        auto* levelLabel = level ? level->getComponent<engine::UILabel>() : nullptr;
        if (p != nullptr) {
            wear->setAtlasName(Images);
            wear->setSpriteName(p->f);
            if (levelLabel) levelLabel->setText(std::to_string(p->l));
            if (fg) {
                const int grade = part::gradeOf(p->f);
                auto* s = fg->getComponent<engine::UISprite>();
                // Grades count from 1 and the pictures from 0, so grade 3 takes classImages[2]. A
                // grade outside the list keeps the current picture.
                if (s && grade >= 1 && static_cast<std::size_t>(grade) <= classImages.size())
                    s->setImage(classImages[static_cast<std::size_t>(grade - 1)]);
                fg->setActive(true);
            }
        } else {
            // The same four widgets serve each robot in turn, so picture, level and grade frame of
            // the previous robot have to be cleared here.
            wear->setImage(emptyImages[i]);
            if (levelLabel) levelLabel->setText("");
            if (fg) fg->setActive(false);
        }
    }
}

// Takes the rows from upgradeRows, replaces their pilot share S and only then asks for the values,
// because rows.value has to see the replaced share.
void UserCharPopup::updateDetail() {
    GameManager& g = gm();
    if (!upgradegrid || g.RobotExcels.get(clickkey) == nullptr) return;
    const RobotStatInput in{g, clickkey, robotData, invenList, TreasureList, pilotList};
    UpgradeRows rows = upgradeRows(in);
    // The pilot's share as this view counts it: the pilot table's stat grown with the full
    // rate by the pilot's level, no transcendence factor, then its artefact.
    rows.S[0] = rows.S[1] = rows.S[2] = 0.0f;
    const std::string pilotKey = std::to_string(robotData.pilot);
    const PilotData* pd = robotData.pilot >= 1 ? pilotList.get(pilotKey) : nullptr;
    const PilotExcel* pt = robotData.pilot >= 1 ? g.PilotExcels.get(pilotKey) : nullptr;
    if (pd != nullptr && pt != nullptr) {
        const Artefacts art(TreasureList, g.TreasureExcels);
        const float g5 = RobotUpgradePopup::charUpRate;
        // A table stat of 100 grown by a factor of 1.5 is 150; an artefact at level 4 with value
        // 2.5 then adds 150 × 4 × 2.5 × 0.01 = 15, giving 165.
        rows.S[0] = art.raised(artefact::PilotHp, pt->hp * PV(g5, pd->hp));
        rows.S[1] = art.raised(artefact::PilotAtk, pt->atk * PV(g5, pd->atk));
        rows.S[2] = art.raised(artefact::PilotDef, pt->def * PV(g5, pd->def));
    }
    // One cap, taken from the robot's record, serves the three rows.
    const std::int32_t cap = RobotUpgradePopup::levelCap(robotData);
    const std::int32_t levels[3] = {robotData.hp, robotData.atk, robotData.def};
    for (int r = 0; r < 3; ++r) {
        engine::GameObject* row = upgradegrid->gameObject().find(roster_paths::kUpgradeRows[r]);
        if (row == nullptr) continue;
        const float now = rows.value(r, levels[r]);
        // Rows are health, attack and defence, in the order of levels. Defence is held as a
        // fraction and shown as a percentage, so 0.254 reads 25.4%. The bracketed prefix is a
        // colour tag for the label.
        const std::string des = r == 0   ? engine::format("[F6FF00FF]{0:0.#}", now)
                                : r == 1 ? engine::format("[F6FF00FF]{0:0.##}", now)
                                         : engine::format("[F6FF00FF]{0:0.##}%", now * 100.0f);
        roster_panels::showLevelRow(*row, des, levels[r], cap);
    }
}

// ---- pilot panel -----------------------------------------------------------------------------

void UserCharPopup::pilotClick(engine::GameObject& obj) {
    std::string key = obj.name();
    for (auto at = key.find(roster_paths::kPilot); at != std::string::npos;
         at = key.find(roster_paths::kPilot))
        key.erase(at, roster_paths::kPilot.view().size());
    // Set before refreshPilot, which looks up both the table row and the record by it. It replaces
    // a robot key left by the other panel.
    clickkey = key;
    if (PilotDetail) PilotDetail->setActive(true);
    refreshPilot();
    if (engine::SkeletonAnimation* skel = pilotSkeleton.get()) {
        // Without figure data for this pilot the skeleton keeps its present data. New data takes
        // effect through initialize(true), which must follow it.
        if (auto data = roster_panels::figureData("Prefabs/pilot/pilot" + clickkey))
            skel->setSkeletonData(data);
        skel->initialize(true);
    }
    const PilotExcel* T = gm().PilotExcels.get(clickkey);
    // The table's boy flag picks the voice; a pilot without a table row gets the girl's voice.
    gm().Effect_sound(T != nullptr && T->boy != 0 ? "Sounds/voice_boyselect"
                                                  : "Sounds/voice_girlselect");
}

void UserCharPopup::refreshPilot() {
    GameManager& g = gm();
    const PilotExcel* T = g.PilotExcels.get(clickkey);
    const PilotData* D = pilotList.get(clickkey);
    // Title and stars come from the table and the transcendence count from the player's record, so
    // both are needed before anything is drawn.
    if (T == nullptr || D == nullptr) return;
    if (pilotT2) {
        engine::GameObject& pt = *pilotT2;
        screen_ui::setText(pt, roster_paths::kTitle / roster_paths::kName, tr(T->title));
        screen_ui::showStars(pt, T->rank);
        screen_ui::setSprite(pt, roster_paths::kHave / roster_paths::kImage, Images,
                             "p" + clickkey);
        screen_ui::setText(pt, roster_paths::kHave / roster_paths::kOverText,
                           engine::format(tr("초월 : {0}"), D->over));
    }
    if (desT2) {
        roster_panels::showPilotItems(*desT2, *T);
    }
    updateDetailPilot();
}

// Computes the pilot's own stats in three steps: transcendence on the table stat, then the
// artefact, then growth by level. Unlike the share in updateDetail, health and attack include the
// transcendence factor here.
void UserCharPopup::updateDetailPilot() {
    GameManager& g = gm();
    const PilotExcel* T = g.PilotExcels.get(clickkey);
    const PilotData* D = pilotList.get(clickkey);
    if (T == nullptr || D == nullptr || !upgradegrid2) return;
    const Artefacts art(TreasureList, g.TreasureExcels);
    // Each transcendence adds a fifth of the table stat: 0 gives a factor of 1 and 3 gives 1.6.
    const float over = static_cast<float>(D->over) * 0.2f + 1.0f;
    // Defence takes no transcendence factor. For health, 100 at factor 1.6 is 160, and an artefact
    // at level 5 with value 2 raises it to 176.
    const float bases[3] = {art.raised(artefact::PilotHp, T->hp * over),
                            art.raised(artefact::PilotAtk, T->atk * over),
                            art.raised(artefact::PilotDef, T->def)};
    const std::int32_t levels[3] = {D->hp, D->atk, D->def};
    const std::int32_t cap = PilotPopup::levelCap(*D);
    const float g5 = RobotUpgradePopup::charUpRate;
    for (int r = 0; r < 3; ++r) {
        engine::GameObject* row = upgradegrid2->gameObject().find(roster_paths::kUpgradeRows[r]);
        if (row == nullptr) continue;
        // bases and levels share the row order health, attack, defence, so the index r must mean
        // the same in both.
        const float now = bases[r] * PV(g5, levels[r]);
        const std::string des = r == 0   ? engine::format("[F6FF00FF]{0:0.#}", now)
                                : r == 1 ? engine::format("[F6FF00FF]{0:0.##}", now)
                                         : engine::format("[F6FF00FF]{0:0.#}%", now * 100.0f);
        roster_panels::showLevelRow(*row, des, levels[r], cap);
    }
}
