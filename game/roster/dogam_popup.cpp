/*
 * Fills a robot grid and a pilot grid from the rules tables: build() empties each, copies one
 * entry per table row and lays the list out again. Ownership is read from the manager's records
 * while it runs, so a later change shows only after another build().
 */
#include "game/roster/dogam_popup.h"

#include "engine/core/templates.h"
#include "engine/ui/layout.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/manager/game_manager.h"
#include "game/core/scenes/screen_ui.h"
#include "game/roster/roster_paths.h"

namespace paths = roster_paths;

namespace {

// One entry copied from the template beside `grid`: name, picture, stars of the table's grade,
// and the lock hidden when owned.
void addEntry(engine::UIGrid& grid, const std::string& atlas, const std::string& templateName,
              const std::string& name, const std::string& title, const std::string& picture,
              int rank, bool owned) {
    // The template is a sibling of the grid, not a child, so clearing the grid leaves it in place
    // for the next build.
    engine::GameObject* view = grid.gameObject().parent();
    engine::GameObject* tmpl = view ? view->find(templateName) : nullptr;
    if (tmpl == nullptr) return;
    engine::GameObject* e = engine::Templates::instantiate(*tmpl, &grid.gameObject());
    if (e == nullptr) return;
    e->setActive(true);
    e->setName(name);
    e->transform().setLocalScale(1.0f);
    e->transform().setLocalPosition({});
    screen_ui::setText(*e, paths::kDes, screen_ui::tr(title));
    screen_ui::setSprite(*e, paths::kImage, atlas, picture);
    // Only the owned case is written; otherwise the lock keeps the state copied from the template.
    if (owned) screen_ui::setActive(*e, paths::kLock, false);
    screen_ui::showStars(*e, rank);
}

}  // namespace

void DogamPopup::start() {
    build();
}

void DogamPopup::build() {
    GameManager* g = GameManager::Instance();
    if (g == nullptr) return;
    // Each grid is optional, and a missing one does not stop the other from being filled.
    if (robotSelectgrid) {
        BrelkoUtils::DestroyAllChild(robotSelectgrid->transform());
        // Entries follow table order, and ownership is looked up by row.index, not by the table's
        // own key.
        for (const auto& [key, row] : g->RobotExcels)
            addEntry(*robotSelectgrid, Images, paths::kRobot, paths::bookRobotEntry(row.index),
                     row.title, "robot" + row.index, row.rank, g->robotList.contains(row.index));
        screen_ui::resetList(*robotSelectgrid);
    }
    if (pilotSelectgrid) {
        BrelkoUtils::DestroyAllChild(pilotSelectgrid->transform());
        for (const auto& [key, row] : g->PilotExcels)
            addEntry(*pilotSelectgrid, Images, paths::kPilot, paths::bookPilotEntry(row.name),
                     row.title, "p" + row.name, row.rank, g->pilotList.contains(row.name));
        screen_ui::resetList(*pilotSelectgrid);
    }
}
