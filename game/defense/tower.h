#pragma once
// The tower of the base defense. The attackers walk to it and strike it with melee blows and
// projectiles; it never attacks. Its stats come from the tower table and the player's upgrade
// levels (DefenseScene::updateTowerStat); it shows its health on its own bar (hidden at full
// health and at 0), flashes the scene red, shows a cyan damage number and shakes on each hit,
// and explodes at 0 health, which ends the run once its "boom" animation has played.
//
// The object carries a trigger collider that meets projectiles (the attackers' shots, named
// "enemy_shoot_{type}") and takes the tap that opens the tower upgrade screen.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/physics/collider.h"

namespace engine {
class SkeletonAnimation;
class TrackEntry;
struct SkeletonEvent;
}  // namespace engine
class DefenseScene;
class HealthBar;

class Tower : public engine::Behaviour, public engine::TriggerReceiver {
  public:
    ~Tower() override;

    // ---- fields, in declaration order -------------------------------------------------------
    engine::Ref<DefenseScene> gameScene;
    // The tower's skeleton ("idle", "boom").
    engine::Ref<engine::SkeletonAnimation> skeletonTower;
    float MaxHealth = 100.0f;
    float curHealth = 0.0f;
    // Computed and shown by the upgrade screen; the tower never attacks.
    float atk = 0.0f;
    float aspd = 0.0f;
    // Defence fraction of every hit, at most 0.95 after set-up.
    float def = 0.0f;
    engine::Ref<HealthBar> healthBar;
    // Exploding or gone: hits, projectiles and taps do nothing, attackers stop targeting it.
    bool dead = false;
    // The rest position of the hit shake.
    engine::Vec3 startPos{};
    // Contact radius the attackers stop at (plus their own), in the field's space.
    float collidersize = 40.0f;

    // ---- operations -------------------------------------------------------------------------
    void Init();
    void OnAttacked(float damage, float pierce);
    void explodeTower();
    void setHp(float hp);
    void addHp(float hp);
    void showAttackDamage(double damage);
    void VibrateTransform();
    void SetAnimation(const std::string& animationName, bool loop);
    void AniCompleteEvent(engine::TrackEntry& trackEntry);
    void HandleEvent(engine::TrackEntry& trackEntry, const engine::SkeletonEvent& e);
    void onTriggerEnter2D(engine::Collider2D& other) override;

  private:
    float speed() const;
    void setBar(bool updateShown);
    bool subscribed_ = false;
};
