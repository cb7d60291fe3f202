// The defending robot as the defense scene adds it (defense_units.h).

#include "game/defense/defense_player.h"

#include "game/core/manager/game_manager.h"
#include "game/defense/defense_scene.h"
#include "game/defense/defense_scene_field.h"
#include "game/defense/defense_units.h"

namespace defense_units {

RobotUnit* addRobot(DefenseScene& scene, engine::GameObject& robot, const std::string& key) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return nullptr;
    auto it = gm->robotList.find(key);
    if (it == gm->robotList.end()) return nullptr;
    auto& unit = robot.addComponent<DefensePlayer>();
    unit.gameScene = &scene.defenseField();
    // A defending robot fights without its pilot.
    unit.SetRoboInfo(gm->userData, key, it->second, gm->invenList, gm->TreasureList, PilotMap{});
    return &unit;
}

}  // namespace defense_units
