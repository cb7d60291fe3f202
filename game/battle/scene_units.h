#pragma once
// What the campaign scene asks of its robot units and its wave manager, in one place: the
// scene controller, the tutorial and the clear steps call these instead of reaching into the
// unit classes all over.

#include <string>

namespace engine {
class GameObject;
class Behaviour;
}  // namespace engine
class GameScene;
class Player;
class WaveManager;
class CoolingBtn;
class HealthBar;
class SkeletonAniDone;
namespace engine {
class UILabel;
}

namespace scene_units {

// Adds the robot unit to `robot` (an object of "Prefabs/Player" under the robot layer), wires
// it to the scene, marks the leader, hands it its skill button and health bar and runs its
// stat set-up from the player's records. The leader becomes the scene's mainPlayer.
Player* addRobot(GameScene& scene, engine::GameObject& robot, const std::string& key, bool leader,
                 bool autoOn, CoolingBtn* skillBtn, HealthBar* healthBar);

// The robot unit on an object, or null.
Player* robotOn(engine::GameObject& obj);
engine::Behaviour* asBehaviour(Player* p);
bool isDead(const Player& p);

// The auto toggle: on sets the leader's auto and AI flags and runs one tick at once.
void setAuto(Player& leader, bool on);
void boosterClick(Player& leader);
void shieldClick(Player& leader);
void bombClick(Player& leader);

// The stage clear halts every live robot (idle pose, no acting, item effects hidden).
void haltForClear(Player& p);
// Every live robot runs off after a clear, and in again for the next stage.
void runOff(Player& p, float seconds);
void runIn(Player& p, float seconds);

// Adds the stage's wave manager to `obj`, wired to the scene, its kill counter and its boss
// warning, and makes it the scene's waveManager; null while the wave manager is not part of the
// build.
WaveManager* addWaveManager(engine::GameObject& obj, GameScene& scene, engine::UILabel* enemyNum,
                            SkeletonAniDone* bossWarning);

// The wave manager: starts the first stage; its object (the clear's delays run on it).
void startWaves(WaveManager& waves);
engine::Behaviour* asBehaviour(WaveManager* w);

}  // namespace scene_units
