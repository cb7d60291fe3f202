/*
 * Answers the units' questions and passes their reports on to the scene, its wave manager and its
 * tower. The manager and tower are looked up afresh on each call, so once one is gone, reads give
 * zero, null or dead and reports do nothing. Target reads go to the manager's live enemyList, not
 * to a snapshot.
 */
#include "game/defense/defense_scene_field.h"

#include "engine/ui/widget.h"
#include "game/defense/defense_manager.h"
#include "game/defense/defense_scene.h"
#include "game/defense/defense_units.h"
#include "game/defense/tower.h"

bool DefenseSceneField::darkEffectShown() const {
    return scene_.DarkEffect && scene_.DarkEffect->gameObject().activeSelf();
}

bool DefenseSceneField::allPlayerDead() const {
    return scene_.allPlayerDead();
}

std::size_t DefenseSceneField::targetCount() const {
    DefenseManager* w = scene_.waveManager.get();
    return w ? w->enemyList.size() : 0;
}

// Hands out the manager's own vector, so a change to enemyList during a loop over it can
// invalidate iterators; null without a manager, unlike an empty list.
const std::vector<engine::Ref<engine::GameObject>>* DefenseSceneField::targetList() const {
    DefenseManager* w = scene_.waveManager.get();
    return w ? &w->enemyList : nullptr;
}

engine::GameObject* DefenseSceneField::targetAt(std::size_t index) const {
    DefenseManager* w = scene_.waveManager.get();
    // An index kept from an earlier targetCount may be past the end once the list has shrunk; that
    // gives null.
    if (!w || index >= w->enemyList.size()) return nullptr;
    return w->enemyList[index].get();
}

void DefenseSceneField::dropItem(std::string_view item, int num, engine::Vec3 localPos) {
    scene_.getItem(std::string(item), num, localPos);
}

float DefenseSceneField::laneY(int floor) const {
    const int n = laneCount();
    // Lanes count from 1 and posYs from 0. Out-of-range lanes are clamped: floor 0 becomes lane 1,
    // height 106.
    const int lane = floor < 1 ? 1 : (floor > n ? n : floor);
    return scene_.posYs[static_cast<std::size_t>(lane - 1)];
}

float DefenseSceneField::unitScale() const {
    return scene_.scaleSize;
}

int DefenseSceneField::oldFloor() const {
    return scene_.oldfloor;
}

void DefenseSceneField::setOldFloor(int floor) {
    scene_.oldfloor = floor;
}

engine::GameObject* DefenseSceneField::towerObject() const {
    Tower* t = scene_.tower.get();
    return t ? &t->gameObject() : nullptr;
}

bool DefenseSceneField::towerDead() const {
    Tower* t = scene_.tower.get();
    // A missing tower counts as dead, so callers need no separate null check.
    return !t || t->dead;
}

float DefenseSceneField::towerColliderSize() const {
    Tower* t = scene_.tower.get();
    return t ? t->collidersize : 0.0f;
}

void DefenseSceneField::hitTower(float damage, float pierce) {
    if (Tower* t = scene_.tower.get()) t->OnAttacked(damage, pierce);
}

void DefenseSceneField::checkAliveEnemy() {
    if (DefenseManager* w = scene_.waveManager.get()) w->checkAliveEnemy();
}

void DefenseSceneField::removeEnemy(engine::GameObject& enemy) {
    if (DefenseManager* w = scene_.waveManager.get()) w->removeEnemy(enemy);
}

engine::GameObject* DefenseSceneField::enemyLayer() const {
    return scene_.EnemyLayer.get();
}
