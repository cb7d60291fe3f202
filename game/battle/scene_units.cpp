#include "game/battle/scene_units.h"

#include "engine/core/object.h"
#include "game/battle/game_scene.h"


namespace scene_units {

// Until the robot unit is part of the build the robot objects stay without a unit.
Player* addRobot(GameScene&, engine::GameObject&, const std::string&, bool, bool, CoolingBtn*,
                 HealthBar*) {
    return nullptr;
}
Player* robotOn(engine::GameObject&) {
    return nullptr;
}
engine::Behaviour* asBehaviour(Player*) {
    return nullptr;
}
bool isDead(const Player&) {
    return true;
}
void setAuto(Player&, bool) {}
void boosterClick(Player&) {}
void shieldClick(Player&) {}
void bombClick(Player&) {}
void haltForClear(Player&) {}
void runOff(Player&, float) {}
void runIn(Player&, float) {}

// Until the wave manager is part of the build no enemy comes.
WaveManager* addWaveManager(engine::GameObject&, GameScene&, engine::UILabel*, SkeletonAniDone*) {
    return nullptr;
}
void startWaves(WaveManager&) {}
engine::Behaviour* asBehaviour(WaveManager*) {
    return nullptr;
}

}  // namespace scene_units
