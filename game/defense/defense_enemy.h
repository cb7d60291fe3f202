#pragma once
// The base defense's attacker: the defense member of the enemy family. The wave manager makes
// it hidden on a copy of "Prefabs/enemy/enemy{N}" under the enemy layer at the field's unit
// scale, hands it its stats (join) and its field, and shows it and calls summon when its turn
// comes. It enters at x 720 on the next lane in turn (a boss on lane 2), walks left to the
// tower every 0.2 s and attacks only the tower, by melee blows ("attack_end") and by
// projectiles that fly along its lane ("range_{projectile}_{dx}_{dy}"); a defending robot of
// its lane that a projectile meets on the way takes it first. It is hit only by the robots'
// projectiles of its own lane, shows its own health bar from the first hit on, and every kill
// pays bolts. It repeats the campaign enemy's operations (game/battle/enemy_unit.h) with the
// differences of the defense: the tower as the only target, lanes, half-size geometry.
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
#include "game/battle/field_ref.h"
#include "game/battle/unit_target.h"
#include "game/battle/wave_plan.h"
#include "game/defense/defense_field.h"

namespace engine {
class SkeletonAnimation;
class TrackEntry;
struct SkeletonEvent;
}  // namespace engine
class HealthBar;

// A weak reference to the defense field: null once the field's behaviour is gone.
using DefenseFieldRef = FieldRefOf<DefenseField>;

class DefenseEnemy : public engine::Behaviour, public engine::TriggerReceiver, public UnitTarget {
  public:
    DefenseEnemy();
    ~DefenseEnemy() override;

    // ---- fields, in declaration order -------------------------------------------------------
    // The defense scene with its wave manager (set by the join step).
    DefenseFieldRef gameScene;
    // Full health from the join step, lowered by artefact "16" or "17" at summon.
    float MaxHealth = 0;
    float curHealth = 0;
    // The own bar (child "hp"): hidden at summon, moved to local height -20, shown from the
    // first hit on.
    engine::Ref<HealthBar> healthBar;
    // Walking speed: a step is mspd × playing speed × 0.7 × unit scale per 0.2 s tick.
    float mspd = 0;
    // Melee damage (dealt to the tower).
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
    // Per attack: reach in field units (scaled by the skeleton data's scale and the unit scale
    // at summon).
    std::vector<float> ranges;
    std::vector<std::int32_t> InRanges;
    std::vector<std::int32_t> InRanges2;
    // 0 normal, 1 small boss, 2 boss.
    std::int32_t bossType = 0;
    engine::Ref<engine::SkeletonAnimation> skeletonEnemy;
    std::string attackanimation;
    // The collider's template radius times the unit scale.
    float collidersize = 0;
    // Local height of the "hp" bar where the template places it (the top of the head), read at
    // summon before the bar moves; the robots' shots aim at half of it.
    float headendYpos = 0;
    // The lane, 1 to 3 (0 until summon).
    std::int32_t floor = 0;
    // The table type the wave manager made the attacker of. Bosses above 120 are drawn with
    // another type's template, whose number the name carries and `enemyType` takes.
    std::int32_t tableType = 0;

    // ---- the join step ------------------------------------------------------------------------
    // Takes the stats and attacks of its table row at the wave (defense_waves::joinStats, whose
    // walking speed is already the row's × 1.5), its boss kind and its table type.
    void join(const wave_plan::EnemyStats& stats, std::int32_t _bossType, std::int32_t enemytype);

    // ---- movement and attacks -----------------------------------------------------------------
    void summon();
    void SetAnimation(const std::string& animationName, bool loop);
    void updateTimeBuf();
    // Faces the nearer of `target` and the tower.
    void setDriection(engine::GameObject& target);
    // The tower's object while the scene has a live tower, else null: the only target.
    engine::GameObject* target() const;
    void DoMove();
    void EnemyAttack();
    void HandleEvent(engine::TrackEntry& trackEntry, const engine::SkeletonEvent& e);
    void AniCompleteEvent(engine::TrackEntry& trackEntry);
    // A melee blow on the tower when it is within `range` and faced.
    void AttackCharsInRange(float range);

    // ---- damage, death, bolts -----------------------------------------------------------------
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

    // ---- UnitTarget (the attacker as the robots' target) --------------------------------------
    bool targetDead() const override { return dead; }
    float targetColliderSize() const override { return collidersize; }
    // Half the head height, in the parent's space.
    float targetAimHeight() const override;
    int targetFloor() const override { return floor; }
    void targetHit(const std::string& charname, double damage, float pierce,
                   bool critical) override;
    void targetMagic(const std::string& charname, float rate) override;

    // ---- helpers ------------------------------------------------------------------------------
    float playSpeed() const;
    // The field's unit scale (0.5; 1 without a field).
    float scaleSize() const;
    // The body's animation on track 0 ("" when none).
    std::string currentAnimation() const;
    // The attacker on an object, or null.
    static DefenseEnemy* of(engine::GameObject* obj);

    void awake() override;

  private:
    // Every robot is dead or the game-over panel is shown: no moving, no attacking.
    bool halted() const;
    void setDrawOrder(int order);
    void fire(const std::string& projectile, float dx, float dy, engine::GameObject& tower);
    void showBar(bool show);

    bool subscribed_ = false;
};
