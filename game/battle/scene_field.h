#pragma once
// The part of a battle scene's field adapter that only reads the scene's own fields: the
// scene as the units' behaviour, its playing speed, its game-over panel, its robot, shot and
// damage layers and its robots' deaths (SceneField), and for the scenes with the full battle
// HUD (the campaign and the raid) the zoomed field, the item buttons and counts, the bomb run,
// the red flash, the boss bar and the dark zoom (HudSceneField). `Scene` names its fields
// GameChild, Game_Over, RobotLayer, ArrowLayer, DamageLayer, BoosterBtn... as the scene
// templates set them; a scene's adapter derives from one and adds what is its own.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/battle/battle_field.h"

template <class Scene, class Base = BattleField>
class SceneField : public Base {
  public:
    explicit SceneField(Scene& scene) : scene_(scene) {}

    engine::Behaviour& fieldBehaviour() override { return scene_; }
    float fieldPlaySpeed() const override { return scene_.playSpeed; }
    bool gameOverShown() const override {
        return scene_.Game_Over && scene_.Game_Over->activeSelf();
    }
    engine::GameObject* robotLayer() const override { return scene_.RobotLayer.get(); }
    engine::GameObject* arrowLayer() const override { return scene_.ArrowLayer.get(); }
    engine::GameObject* damageLayer() const override { return scene_.DamageLayer.get(); }
    void PlayerDie(engine::GameObject& robot) override { scene_.PlayerDie(robot); }

  protected:
    Scene& scene_;
};

template <class Scene, class Base = BattleField>
class HudSceneField : public SceneField<Scene, Base> {
  public:
    using SceneField<Scene, Base>::SceneField;

    engine::GameObject* gameChild() const override { return this->scene_.GameChild.get(); }
    CoolingBtn* boosterBtn() const override { return this->scene_.BoosterBtn.get(); }
    CoolingBtn* shieldBtn() const override { return this->scene_.ShieldBtn.get(); }
    CoolingBtn* bombBtn() const override { return this->scene_.BombBtn.get(); }
    engine::UILabel* boosterNum() const override { return this->scene_.boosterNum.get(); }
    engine::UILabel* shieldNum() const override { return this->scene_.shieldNum.get(); }
    engine::UILabel* bombNum() const override { return this->scene_.bombNum.get(); }
    SkeletonAniDone* bombPilot() const override { return this->scene_.BombPilot.get(); }
    engine::SkeletonAnimation* skeletonPlane() const override {
        return this->scene_.skeletonPlane.get();
    }
    engine::UISprite* redEffect() const override { return this->scene_.RedEffect.get(); }
    HealthBar* bossHealthBar() const override { return this->scene_.BossHealthBar.get(); }
    void BG_blackEffect(engine::Vec3 worldPos) override { this->scene_.BG_blackEffect(worldPos); }
};
