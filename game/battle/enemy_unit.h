#pragma once
// The enemy unit core: one component per enemy on a battle field. The wave manager creates
// it hidden with its stats and attacks; summon places it on a lane, applies the player's
// artefact debuffs and starts its timers. It walks toward the nearest robot every 0.2 s,
// attacks on its attack period (melee through the attack animation's "attack_end" event,
// projectiles through events named "range_{projectile}_{dx}_{dy}"), takes hits, flinches and
// dies with drops. Everything a battle mode changes is its EnemyPolicy; everything it reads of
// the scene comes through the battle field and the wave manager.
//
// Facing: the body art faces left; a mirrored body faces right, toward larger x.
//
// Calls by name (timers and broadcasts): "DoMove", "EnemyAttack", "updateTimeBuf".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/physics/collider.h"
#include "game/battle/enemy_policy.h"
#include "game/battle/robot_unit.h"
#include "game/battle/target_units.h"
#include "game/battle/unit_target.h"

namespace engine {
class SkeletonAnimation;
class TrackEntry;
struct SkeletonEvent;
}  // namespace engine
class HealthBar;
class WaveManager;
class WaveField;

class EnemyUnit : public engine::Behaviour, public engine::TriggerReceiver, public UnitTarget {
  public:
    explicit EnemyUnit(const EnemyPolicy& policy = EnemyPolicy::campaign());
    ~EnemyUnit() override;

    const EnemyPolicy& policy() const { return policy_; }

    // ---- fields, in declaration order -------------------------------------------------------
    engine::Ref<WaveManager> waveManager;
    FieldRef gameScene;
    // Table health (grown beyond stage 100), then lowered by the artefacts at summon.
    float MaxHealth = 0;
    float curHealth = 0;
    // The own bar (child "hp"), hidden until the first hit.
    engine::Ref<HealthBar> healthBar;
    // Walking speed: a step is mspd × playing speed × 0.7 per 0.2 s tick.
    float mspd = 0;
    // Melee damage per hit.
    float atk = 0;
    // Projectile damage.
    float range_power = 0;
    float def = 0;
    // Attack attempts per 100 s at playing speed 1.
    float aspd = 0;
    float pierce = 0;
    // The enemy table's type number.
    std::int32_t enemyType = 0;
    // Index of the attack chosen last.
    std::int32_t attack_num = 0;
    // Per attack: "n" melee or "r" ranged.
    std::vector<std::string> attack_types;
    bool dead = false;
    // Per attack: reach in field units (scaled by the skeleton data's scale at summon).
    std::vector<float> ranges;
    std::vector<std::int32_t> InRanges;
    std::vector<std::int32_t> InRanges2;
    // 0 normal, 1 small boss, 2 boss.
    std::int32_t bossType = 0;
    engine::Ref<engine::SkeletonAnimation> skeletonEnemy;
    std::string attackanimation;
    // The collider's template radius, the unit's body size.
    float collidersize = 0;
    // The table type the wave manager made the enemy of (0: read it from the object's name).
    // Bosses above 120 are drawn with another type's template, whose number the name carries.
    std::int32_t tableType = 0;

    // ---- movement and attacks -----------------------------------------------------------------
    void summon();
    void SetAnimation(const std::string& animationName, bool loop);
    void updateTimeBuf();
    void setDriection(engine::GameObject& target);
    engine::GameObject* getNearPlayer() const;
    void DoMove();
    void EnemyAttack();
    void HandleEvent(engine::TrackEntry& trackEntry, const engine::SkeletonEvent& e);
    void AniCompleteEvent(engine::TrackEntry& trackEntry);
    void AttackCharsInRange(float range);

    // ---- damage, death, drops -----------------------------------------------------------------
    void OnAttacked(const std::string& charname, float damage, float pierce, bool critical,
                    bool arrow);
    void onMagic(const std::string& charname, float rate);
    void onTriggerEnter2D(engine::Collider2D& other) override;
    // `text` none: a plain or critical number.
    void showAttackDamage(double damage, bool critical, std::optional<std::string> text);
    void showSkillAttackEffect(const std::string& charname, engine::Vec3 pos);
    void setHp(float hp);
    void addHp(float hp);
    void VibrateTransform();
    void enemyDie();

    // ---- UnitTarget (the enemy as the robots' target) -----------------------------------------
    bool targetDead() const override { return dead; }
    float targetColliderSize() const override { return collidersize; }
    float targetAimHeight() const override;
    void targetHit(const std::string& charname, double damage, float pierce,
                   bool critical) override;
    void targetMagic(const std::string& charname, float rate) override;

    // ---- helpers ------------------------------------------------------------------------------
    float playSpeed() const;
    // The body's animation on track 0 ("" when none).
    std::string currentAnimation() const;
    // The projectile types an enemy launches; a launch event naming another is not fired.
    static bool launches(const std::string& projectile);
    // The enemy unit on an object, or null.
    static EnemyUnit* of(engine::GameObject* obj);

    void awake() override;

  protected:
    // No walking, attacking or taking hits: no field, or the policy's halt (every robot dead,
    // or the result decided).
    bool fieldHalts() const;

  private:
    // The nearest robot that is neither dead nor dragged, and its unit (when `unit` is given).
    engine::GameObject* nearPlayer(UnitTarget** unit) const;
    WaveField* wave() const;
    void setDrawOrder(int order);
    void dropItems();
    void fire(const std::string& projectile, float dx, float dy, engine::GameObject& target);
    void showBar(bool show);

    EnemyPolicy policy_;
    bool subscribed_ = false;
    // The units of the robot layer's children, kept beside the layer's list.
    mutable TargetUnits robotUnits_;
};
