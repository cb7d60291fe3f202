/*
 * Fills two grids with the robots and pilots on offer, remembers one choice from each and turns
 * the pair into records. start writes the table key into each entry's name, and the click handlers
 * read it back from there into robotkey and pilotkey. OkBtnClick waits until both are set, changes
 * records and team in memory, and only then reports the power, refreshes the hub, sends the save
 * and destroys the popup.
 */
#include "game/roster/robot_select_popup.h"

#include <algorithm>
#include <charconv>

#include "engine/core/templates.h"
#include "engine/ui/layout.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/scenes/screen_ui.h"
#include "game/roster/robot_upgrade_popup.h"
#include "game/roster/roster_hub.h"

using screen_ui::tr;

namespace {

// The search restarts at the front after each erase, so a match formed by the joined ends goes
// too. An empty `what` would match forever; the callers pass fixed prefixes: "robot12" without
// "robot" is "12".
std::string removeAll(std::string s, const std::string& what) {
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what))
        s.erase(at, what.size());
    return s;
}

// The template sits beside the grid under the same parent, not inside it, so it is not one of the
// children markOnly walks.
engine::GameObject* entryTemplate(const engine::Ref<engine::UIGrid>& grid, const char* name) {
    if (!grid || grid->gameObject().parent() == nullptr) return nullptr;
    return grid->gameObject().parent()->find(name);
}

engine::GameObject* addEntry(engine::GameObject& templ, engine::UIGrid& grid,
                             const std::string& name) {
    engine::GameObject* e = engine::Templates::instantiate(templ, &grid.gameObject());
    if (e == nullptr) return nullptr;
    e->setActive(true);
    e->setName(name);
    e->transform().setLocalScale(1.0f);
    e->transform().setLocalPosition({});
    return e;
}

// Clears the mark on the grid's children before setting one, so two entries are not marked
// together. An unknown name leaves none marked.
void markOnly(engine::UIGrid& grid, const std::string& name) {
    for (engine::GameObject* c : grid.gameObject().children())
        screen_ui::setActive(*c, "select", false);
    if (engine::GameObject* sel = grid.gameObject().find(name + "/select")) sel->setActive(true);
}

}  // namespace

void RobotSelectPopup::awake() {
    handle("robotClick", &RobotSelectPopup::robotClick);
    handle("pilotClick", &RobotSelectPopup::pilotClick);
    handle("OkBtnClick", &RobotSelectPopup::OkBtnClick);
}

void RobotSelectPopup::start() {
    GameManager& g = *GameManager::Instance();
    RosterHub* hub = rosterHub(lobbyScene);
    const std::string images = hub ? hub->Images() : "Icons";
    if (engine::GameObject* templ = entryTemplate(robotgrid, "robot")) {
        for (const auto& [key, row] : g.RobotExcels) {
            // Job 0 is labelled defence and job 1 attack below; other jobs and ranks are not
            // offered.
            if (row.rank != 4 || (row.job != 0 && row.job != 1)) continue;
            engine::GameObject* e = addEntry(*templ, *robotgrid, "robot" + row.index);
            if (e == nullptr) continue;
            screen_ui::setSprite(*e, "image", images, "robot" + row.index);
            screen_ui::showStars(*e, 4);
            screen_ui::setText(*e, "des", tr(row.job == 0 ? "직업 : 방어" : "직업 : 공격"));
        }
        screen_ui::resetList(*robotgrid);
    }
    if (engine::GameObject* templ = entryTemplate(pilotgrid, "pilot")) {
        for (const auto& [key, row] : g.PilotExcels) {
            if (row.rank != 3) continue;
            // The name doubles as the lookup key: pilotClick strips "pilot" and asks PilotExcels
            // for the rest.
            engine::GameObject* e = addEntry(*templ, *pilotgrid, "pilot" + row.name);
            if (e == nullptr) continue;
            screen_ui::setSprite(*e, "image", images, "p" + row.name);
            screen_ui::showStars(*e, 3);
            screen_ui::setText(*e, "des", tr(row.title));
        }
        screen_ui::resetList(*pilotgrid);
    }
}

void RobotSelectPopup::robotClick(engine::GameObject& obj) {
    GameManager::Instance()->Effect_sound("Sounds/robotselect");
    robotkey = removeAll(obj.name(), "robot");
    if (robotgrid) markOnly(*robotgrid, "robot" + *robotkey);
}

void RobotSelectPopup::pilotClick(engine::GameObject& obj) {
    GameManager& g = *GameManager::Instance();
    pilotkey = removeAll(obj.name(), "pilot");
    if (pilotgrid) markOnly(*pilotgrid, "pilot" + *pilotkey);
    const PilotExcel* row = g.PilotExcels.get(*pilotkey);
    // A pilot without a table row gets the girl's voice.
    g.Effect_sound(row != nullptr && row->boy != 0 ? "Sounds/voice_boyselect"
                                                   : "Sounds/voice_girlselect");
}

void RobotSelectPopup::OkBtnClick(engine::GameObject& obj) {
    (void)obj;
    GameManager& g = *GameManager::Instance();
    if (!robotkey) {
        g.Toast(tr("로봇을 선택하여 주세요"));
        return;
    }
    if (!pilotkey) {
        g.Toast(tr("파일럿을 선택하여 주세요"));
        return;
    }
    const PilotExcel* prow = g.PilotExcels.get(*pilotkey);
    const RobotExcel* rrow = g.RobotExcels.get(*robotkey);
    std::int32_t pilotNumber = 0;
    // The robot's record stores its pilot as a number, while the tables use text keys: "12"
    // becomes 12. Text that is no number leaves 0, which the robot screen treats as no pilot.
    std::from_chars(pilotkey->data(), pilotkey->data() + pilotkey->size(), pilotNumber);
    // Both rows are checked before the first record changes, so a missing one leaves memory and
    // server untouched.
    if (prow == nullptr || rrow == nullptr) return;
    // Records already owned are kept, not reset to level zero; an owned robot also keeps its
    // present pilot.
    if (!g.pilotList.contains(prow->name)) {
        PilotData p;
        p.rank = prow->rank;
        g.pilotList.insert_or_assign(prow->name, p);
    }
    if (!g.robotList.contains(rrow->index)) {
        RobotData r;
        r.rank = rrow->rank;
        r.pilot = pilotNumber;
        g.robotList.insert_or_assign(rrow->index, r);
    }
    auto& team = g.userData.teamlist;
    if (std::find(team.begin(), team.end(), *robotkey) == team.end()) team.push_back(*robotkey);
    // Has to follow the changes above, since the power is summed over the team and its records.
    RobotUpgradePopup::updateStatRank();
    RosterHub* hub = rosterHub(lobbyScene);
    if (hub) hub->getRobots();
    g.client().updateAvatarUrl(*robotkey);
    // The three records refer to each other (team to robot, robot to pilot), so they go out in one
    // call.
    g.saveUserDataToServer({{"userData", RecordJson::write(g.userData)},
                            {"robotList", RecordJson::writeMap(g.robotList)},
                            {"pilotList", RecordJson::writeMap(g.pilotList)}});
    g.saveAllUserDataToServer();
    if (g.userData.t1 == 0 && hub) hub->ShowTutorial(0.0f, 1.0f);
    engine::destroy(gameObject());
}
