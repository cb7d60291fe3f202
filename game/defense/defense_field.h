#pragma once
// What the base defense's units ask of the defense scene and its wave manager, in one
// interface: the defending robots (DefensePlayer) and the attackers (DefenseEnemy) read the
// lanes, the unit scale, the playing speed, the layers, the tower and the attackers of the
// wave through it and report kills, bolts and deaths back. The defense scene implements it
// (forwarding the wave manager's part to its DefenseManager); tests implement a small one.
//
// It extends the units' BattleField, whose members mean here:
//   fieldPlaySpeed()      DefenseScene::playSpeed (1.2 + 0.4 per speed level)
//   gameOverShown()       DefenseScene::Game_Over is shown
//   darkEffectShown()     DefenseScene::DarkEffect is shown (the wave banner's dimming)
//   allPlayerDead()       every robot still shown under the robot layer is dead (the default)
//   robotLayer()          DefenseScene::RobotLayer, parent of the DefensePlayer objects
//   arrowLayer()          DefenseScene::ArrowLayer, parent of projectiles and pickups
//   damageLayer()         DefenseScene::DamageLayer with its hidden "damageNum" labels
//   targetCount/At()      DefenseManager::enemyList: the attackers of the current wave in
//                         release order, the hidden ones not yet released included
//   PlayerDie(robot)      DefenseScene::PlayerDie: a robot's "death" animation has ended
//   dropItem(item, n, p)  DefenseScene::getItem: a dead attacker's bolts ("i_bolt") fly from
//                         its local position to the bolt counter and are credited on arrival
//   laneCount/laneY()     the three lanes at DefenseScene::posYs (lane n at posYs[n - 1])
//   unitScale()           DefenseScene::scaleSize (0.5)
//   fieldRobotKeys()      the keys of GameManager::robotList in the map's order (the default)
//
// The robots, the attackers and the tower stand in parents that share one space: the units
// compare their local x with each other's and with the tower's.

#include <array>

#include "engine/core/object.h"
#include "game/battle/battle_field.h"
#include "game/battle/wave_field.h"

class DefenseField : public BattleField {
  public:
    // The lanes' local heights, lane 1 to 3 (DefenseScene::posYs).
    static constexpr std::array<float, 3> kPosYs{106.0f, -94.0f, -294.0f};
    // The uniform scale of every robot, attacker and projectile (DefenseScene::scaleSize).
    static constexpr float kScaleSize = 0.5f;

    // ---- lanes and scale -----------------------------------------------------------------
    int laneCount() const override { return static_cast<int>(kPosYs.size()); }
    // Lane `floor`'s height; a lane out of 1..3 is taken as the nearest one.
    float laneY(int floor) const override {
        const int n = laneCount();
        const int lane = floor < 1 ? 1 : (floor > n ? n : floor);
        return kPosYs[static_cast<std::size_t>(lane - 1)];
    }
    float unitScale() const override { return kScaleSize; }

    // The lane given to the last attacker that took one (DefenseScene::oldfloor, 0 at the
    // scene's start). Each released attacker advances it.
    virtual int oldFloor() const = 0;
    virtual void setOldFloor(int floor) = 0;

    // ---- the tower: the attackers' only target ---------------------------------------------
    // The tower's object while the scene has a tower (DefenseScene::tower); null once its
    // explosion has ended.
    virtual engine::GameObject* towerObject() const = 0;
    // Tower::dead: the tower is exploding or gone.
    virtual bool towerDead() const = 0;
    // The tower's contact radius: attackers stop when their own radius plus this one reaches it.
    virtual float towerColliderSize() const = 0;
    // A melee blow on the tower: Tower::OnAttacked(damage, pierce). (Projectiles reach the tower
    // through its own trigger contact.)
    virtual void hitTower(float damage, float pierce) = 0;

    // ---- the wave manager ------------------------------------------------------------------
    // DefenseManager::checkAliveEnemy: an attacker has died (counts it, detects the clear).
    virtual void checkAliveEnemy() = 0;
    // Takes an attacker whose "death" animation has ended out of DefenseManager::enemyList
    // (the attacker destroys itself right after).
    virtual void removeEnemy(engine::GameObject& enemy) = 0;
    // DefenseScene::EnemyLayer, the parent of every attacker.
    virtual engine::GameObject* enemyLayer() const = 0;

    // ---- records -------------------------------------------------------------------------
    // The records the attackers read: the artefacts that weaken them (TreasureList,
    // TreasureExcels), the bolt pass (LobbyData::month_bolt2) and the server time. Default:
    // the game manager's.
    virtual BattleRecords battleRecords() { return managerRecords(); }
};
