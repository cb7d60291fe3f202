/*
 * Draws the robot team into numbered slots and handles its clicks, with the list in the game
 * manager's userData as the one source. refresh sums the combat power, drops team keys that have
 * no robot record and then paints the slots by list position, so it has to run again after the
 * list changes. removeTeam shortens the list, saves it and redraws. TeamCharClick turns a slot's
 * name back into a list position and opens the robot screen on the member found there.
 */
#include "game/roster/team_popup.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "engine/core/templates.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/scenes/screen_ui.h"
#include "game/roster/robot_upgrade_popup.h"
#include "game/roster/roster_hub.h"
#include "game/roster/roster_paths.h"

using screen_ui::tr;
namespace paths = roster_paths;

void TeamPopup::awake() {
    handle("removeTeam", &TeamPopup::removeTeam);
    handle("TeamCharClick", &TeamPopup::TeamCharClick);
    handle("showtuto", &TeamPopup::showtuto);
}

void TeamPopup::start() {
    refresh();
    invoke("showtuto", 0.2f);
}

void TeamPopup::showtuto() {
    if (RosterHub* hub = rosterHub(lobbyScene)) hub->ShowTutorial(-120.0f, 1.0f);
}

// Works in two passes: the first adds up power and notes keys without a record, the second paints
// slots from the shortened list. The shortened list stays in memory; nothing is saved here.
void TeamPopup::refresh() {
    GameManager& g = *GameManager::Instance();
    auto& team = g.userData.teamlist;
    std::int64_t total = 0;
    // Keys are collected first because erasing from team inside the range-for would invalidate its
    // iterators.
    std::vector<std::string> missing;
    for (const std::string& key : team) {
        const RobotData* robo = g.robotList.get(key);
        if (robo == nullptr) {
            missing.push_back(key);
            continue;
        }
        total += RobotUpgradePopup::GetTotalStat(g.userData, key, *robo, g.invenList,
                                                 g.TreasureList, g.pilotList);
    }
    RosterHub* hub = rosterHub(lobbyScene);
    screen_ui::setText(
        gameObject(), "Child/totalstat",
        engine::format(tr("{0} : {1}({2}{3})"), tr("팀 전투력"), static_cast<std::int32_t>(total),
                       hub ? hub->statRank() : 0, tr("위")));
    // Done before painting so that the members close up: {"3", "9", "5"} without a record for "9"
    // becomes {"3", "5"}, and slot 2 shows "5". A key noted twice is harmless, as the second pass
    // finds nothing to erase.
    for (const std::string& key : missing)
        team.erase(std::remove(team.begin(), team.end(), key), team.end());

    for (int i = 1; i <= 5; ++i) {
        engine::GameObject* slot = gameObject().find(paths::teamPlacePath(i));
        if (slot == nullptr) continue;
        // Stars go off first, since an empty slot leaves the loop before showStars and would keep
        // those of its former robot.
        if (engine::GameObject* star = slot->find("star"))
            for (engine::GameObject* c : star->children()) c->setActive(false);
        engine::GameObject* skeleton = slot->find("skeleton");
        // Slots count from 1 and the list from 0: with two members, slots 3 to 5 take this branch.
        if (static_cast<int>(team.size()) < i) {
            screen_ui::setActive(*slot, "text", true);
            if (skeleton) skeleton->setActive(false);
            screen_ui::setActive(*slot, "job", false);
            continue;
        }
        screen_ui::setActive(*slot, "job", true);
        screen_ui::setActive(*slot, "text", false);
        const std::string& key = team[i - 1];
        const RobotExcel* row = g.RobotExcels.get(key);
        if (row == nullptr) continue;
        screen_ui::showStars(*slot, row->rank);
        if (skeleton) {
            skeleton->setActive(true);
            auto* skel = skeleton->getComponent<engine::SkeletonAnimation>();
            const std::string path = "Prefabs/char/char" + key;
            if (skel != nullptr && engine::Templates::has(path)) {
                // A temporary copy of the character template is made just to take its skeleton
                // data, then destroyed at once.
                if (engine::GameObject* copy = engine::instantiate(path)) {
                    if (auto* s = copy->getComponentInChildren<engine::SkeletonAnimation>(true))
                        skel->setSkeletonData(s->skeletonData());
                    engine::destroyImmediate(*copy);
                }
                // Rebuilds the skeleton from the new data, so the idle animation has to be set
                // after it.
                skel->initialize(true);
                skel->state().setAnimation(0, "idle", true);
            }
        }
        static constexpr const char* kJobs[] = {"직업 : 방어", "직업 : 공격", "직업 : 슈퍼",
                                                "직업 : 수리", "직업 : 저격"};
        // The range check guards the kJobs index; another job number leaves the label's text as it
        // was.
        if (row->job >= 0 && row->job <= 4) screen_ui::setText(*slot, "job", tr(kJobs[row->job]));
    }
}

void TeamPopup::removeTeam(engine::GameObject& obj) {
    (void)obj;
    GameManager& g = *GameManager::Instance();
    auto& team = g.userData.teamlist;
    if (!team.empty()) {
        // A copy, because the erase below moves elements of the list while the predicate compares
        // with this key.
        const std::string leader = team.front();
        team.erase(std::remove_if(team.begin(), team.end(),
                                  [&](const std::string& k) { return k != leader; }),
                   team.end());
    }
    g.saveUserDataToServer({{"userData", RecordJson::write(g.userData)}});
    refresh();
    RobotUpgradePopup::updateStatRank();
    if (RosterHub* hub = rosterHub(lobbyScene)) hub->getRobots();
}

void TeamPopup::TeamCharClick(engine::GameObject& slot) {
    std::string name = slot.name();
    for (auto at = name.find(paths::kTeamPlace); at != std::string::npos;
         at = name.find(paths::kTeamPlace))
        name.erase(at, paths::kTeamPlace.view().size());
    // Stays 0 if the rest of the name is not a number, and the idx >= 1 test below then rejects
    // it. A rest of "3" selects team[2].
    std::int32_t idx = 0;
    std::from_chars(name.data(), name.data() + name.size(), idx);
    CharClickIdx = idx;
    const auto& team = GameManager::Instance()->userData.teamlist;
    engine::GameObject* skeleton = slot.find(paths::kSkeleton);
    selectedteamChar.reset();
    // refresh hides the skeleton of an empty slot, so an active one marks a filled slot. Otherwise
    // the selection stays empty and the robot screen still opens, without a focused robot.
    if (skeleton != nullptr && skeleton->activeInHierarchy() && idx >= 1 &&
        idx <= static_cast<std::int32_t>(team.size()))
        selectedteamChar = team[idx - 1];

    engine::UICamera* cam = engine::UICamera::main();
    engine::GameObject* obj =
        engine::instantiate(RobotUpgradePopup::kTemplate, cam ? &cam->gameObject() : nullptr);
    if (obj == nullptr) return;
    obj->setName(RobotUpgradePopup::kName);
    obj->transform().setLocalScale(1.0f);
    obj->transform().setLocalPosition({});
    if (auto* screen = obj->getComponent<RobotUpgradePopup>()) {
        // Both links are in place before setFocus runs on the new screen.
        screen->lobbyScene = lobbyScene;
        screen->teamPopup = this;
        screen->setFocus(selectedteamChar);
    }
}
