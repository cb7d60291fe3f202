#pragma once
// The defense scene as the battle field of its units. Its own header, after the scene's: the
// field adapter reads the scene's members, so the scene must be a complete type here.

#include <cstddef>
#include <string_view>

#include "engine/core/math.h"
#include "game/battle/scene_field.h"
#include "game/defense/defense_field.h"
#include "game/defense/defense_scene.h"

namespace engine {
class GameObject;
}  // namespace engine

// The defense scene as the battle field of its units: its play speed, covers, layers, the
// wave's attackers as the robots' targets, the lanes, the unit scale, the tower, and the
// reports of deaths, kills and bolts.
class DefenseSceneField : public SceneField<DefenseScene, DefenseField> {
  public:
    using SceneField::SceneField;

    bool darkEffectShown() const override;
    bool allPlayerDead() const override;
    std::size_t targetCount() const override;
    engine::GameObject* targetAt(std::size_t index) const override;
    const std::vector<engine::Ref<engine::GameObject>>* targetList() const override;
    void dropItem(std::string_view item, int num, engine::Vec3 localPos) override;

    // ---- lanes, scale, the tower and the waves -------------------------------------------
    float laneY(int floor) const override;
    float unitScale() const override;
    int oldFloor() const override;
    void setOldFloor(int floor) override;
    engine::GameObject* towerObject() const override;
    bool towerDead() const override;
    float towerColliderSize() const override;
    void hitTower(float damage, float pierce) override;
    void checkAliveEnemy() override;
    void removeEnemy(engine::GameObject& enemy) override;
    engine::GameObject* enemyLayer() const override;
};
