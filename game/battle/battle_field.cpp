/*
 * Answers a field's optional questions from the GameManager singleton and the stored preferences,
 * so a scene overrides only what differs. Without a manager the answers are a null record, default
 * tables, no keys and an empty name.
 */
#include "game/battle/battle_field.h"

#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "game/battle/robot_unit.h"
#include "game/battle/stats.h"
#include "game/battle/unit_target.h"
#include "game/core/manager/game_manager.h"

// Inactive robots and children without a RobotUnit are passed over, so a missing or empty layer
// also counts as all dead.
bool BattleField::allPlayerDead() const {
    engine::GameObject* layer = robotLayer();
    if (!layer) return true;
    for (engine::GameObject* c : layer->children()) {
        if (!c->activeInHierarchy()) continue;
        if (RobotUnit* r = c->getComponent<RobotUnit>())
            if (!r->dead) return false;
    }
    return true;
}

UnitTarget* BattleField::targetUnitOf(std::size_t index, engine::GameObject* target) const {
    return targetUnits_.unitOf(index, target);
}

// Points at the manager's own record, so what a unit changes through it is what saveUserData()
// later writes.
UserData* BattleField::fieldUserData() {
    GameManager* gm = GameManager::_instance.get();
    return gm ? &gm->userData : nullptr;
}

StatTables BattleField::fieldTables() {
    GameManager* gm = GameManager::_instance.get();
    return gm ? StatTables::of(*gm) : StatTables{};
}

std::vector<std::string> BattleField::fieldRobotKeys() const {
    std::vector<std::string> keys;
    GameManager* gm = GameManager::_instance.get();
    if (!gm) return keys;
    for (const auto& [key, robot] : gm->robotList) {
        (void)robot;
        keys.push_back(key);
    }
    return keys;
}

int BattleField::storedAutoOn() const {
    return engine::Prefs::getInt("autoOn", 1);
}

std::string BattleField::leaderName() const {
    GameManager* gm = GameManager::_instance.get();
    return gm && gm->playerName ? *gm->playerName : std::string();
}
