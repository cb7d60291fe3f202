#pragma once
// The robot unit core: one component per robot on a battle field. It holds the effective stats
// (the stat build, stats.h), runs in, ticks every BattleField::updateSec to pick the nearest
// target, walks toward it and attacks in reach, fires its skill and the leader's items, takes
// hits and dies. Everything a battle mode changes is its RobotPolicy; everything it reads of
// the scene comes through the BattleField the scene hands it.
//
// The unit's code follows its parts: robot_unit.cpp (construction and set-up), robot_entry.cpp
// (run-in and run-off), robot_fight.cpp (the tick, targets, basic attacks, shots, drag),
// robot_skills.cpp (skill and speed contract), robot_items.cpp and robot_damage.cpp (hits,
// damage numbers, health, death).
//
// Facing: the body art faces left; a mirrored body (setAniDirection(true)) faces right, toward
// larger x. Launch offsets in skeleton units are mirrored with it.
//
// Calls by name (timers and broadcasts): "playerUpdate", "AiSkill", "CoolingAttack",
// "pilotbuff", "updateTimeBuf", "SkillClick".

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/physics/collider.h"
#include "engine/ui/controls.h"
#include "game/battle/battle_field.h"
#include "game/battle/field_ref.h"
#include "game/battle/robot_policy.h"
#include "game/battle/stats.h"
#include "game/battle/unit_target.h"
#include "game/core/data/records.h"

namespace engine {
class SkeletonAnimation;
class TrackEntry;
struct SkeletonEvent;
}  // namespace engine
class Arrow;
class CoolingBtn;
class HealthBar;

// A weak reference to the scene a unit plays on: null once the scene's behaviour is gone.
using FieldRef = FieldRefOf<BattleField>;

class RobotUnit : public engine::UIDragDropItem, public engine::TriggerReceiver, public UnitTarget {
  public:
    explicit RobotUnit(const RobotPolicy& policy = RobotPolicy::campaign());
    ~RobotUnit() override;

    const RobotPolicy& policy() const { return policy_; }

    // ---- fields, in declaration order -------------------------------------------------------
    // The scene; set by the scene before SetRoboInfo.
    FieldRef gameScene;
    // This robot's skill button; its target is the robot object.
    engine::Ref<CoolingBtn> SkillBtn;
    // The children "booster" and "sheild" (the item effects).
    engine::Ref<engine::GameObject> boosterT;
    engine::Ref<engine::GameObject> shieldT;
    engine::Ref<engine::SkeletonAnimation> skeletonHero;
    engine::Ref<engine::SkeletonAnimation> pilotSkeleton;
    // Current health; single-precision arithmetic unless the policy says double.
    double curHealth = 0;
    engine::Ref<HealthBar> healthBar;
    bool dead = false;
    bool autoOn = false;
    bool mainRobo = false;
    bool AIOn = true;
    bool stopupdate = false;
    float minX = -600.0f;
    float maxX = 500.0f;
    float MaxHealth = 0;
    float atk = 0;
    float def = 0;
    float mspd = 0;
    float crt = 0;
    float crtpwr = 0;
    float pierce = 0;
    float aspd = 0;
    float skillspd = 0;
    float skillpwr = 0;
    float origin_mspd = 0;
    float avoid = 0;
    float range = 0;
    engine::Ref<engine::GameObject> nearEnemy;
    // nearEnemy's unit, found with it (null once nearEnemy is gone).
    UnitTarget* nearEnemyUnit() const { return nearEnemy.get() ? nearEnemyUnit_ : nullptr; }
    float origin_booster_ctime = 0;
    float origin_shield_ctime = 0;
    float origin_bomb_ctime = 0;
    engine::Vec3 StartPos{};
    float headendYpos = 0;
    std::int32_t job = 0;
    std::string charidx;
    std::int32_t bombnum = 0;
    float bombpower = 0;
    float shieldduraiton = 0;
    float boosterduraiton = 0;
    float skillfront = 0;
    float skillback = 0;
    float collidersize = 0;
    float boosterSpeed = 1.0f;
    std::optional<PilotData> pilotData;
    std::int32_t teamIdx = 0;
    std::int32_t boy = 0;
    std::int32_t dragNum = 0;
    bool kick = false;
    bool AttackCoolded = true;
    bool drag = false;
    // The period of the skill tries of a unit on its own skill schedule (seconds).
    float skillcooltime = 0;
    // The lane in the base defense (1 to the field's laneCount; 0 where the field has none).
    std::int32_t floor = 0;

    // ---- set-up ---------------------------------------------------------------------------------
    // Builds the robot from its owner's records: stats, body "Prefabs/char/char{key}", skill
    // area, head marker, formation place, draw order, pilot portrait, timers and the run-in.
    void SetRoboInfo(const UserData& userData, const std::string& herokey, const RobotData& robo,
                     const InvenMap& invenList, const TreasureMap& TreasureList,
                     const PilotMap& pilotList);
    // The pilot's team bonus on every robot of the own side (by name, 0.2 s after set-up).
    void pilotbuff();
    // The pilot's team bonus text ("" without a pilot).
    const std::string& pilotBuffText() const { return pilotBuff_; }

    // ---- run-in, movement, targeting, basic attacks ---------------------------------------------
    // (Re)enters from the left edge: 0 at set-up, 1.6 for the next stage.
    void InitPlayer(float _sec);
    // Starts a unit that waits after its run-in (the duel's "GO"): the tick every updateSec.
    void FightStart();
    // Shows the child "UserName" at the head height (by name, 0.1 s after set-up).
    void CheckName();
    void playerUpdate();
    void FindNearEnemy();
    bool attackValid();
    bool EmemyExist();
    // A target alive on this robot's lanes (and not stopped, for a family that keeps to the
    // field; shown, when `shownOnly`).
    bool liveTargetOnLane(bool shownOnly) const;
    void AttackClick();
    void CoolingAttack();
    void AttackEnemysInRange(float range);
    void SetAnimation(const std::string& animationName, bool loop);
    void setAniDirection(bool rignt);
    void HandleEvent(engine::TrackEntry& trackEntry, const engine::SkeletonEvent& e);
    void AniCompleteEvent(engine::TrackEntry& trackEntry);
    // The run-off after a stage clear.
    void runToEnd(float _sec);
    void onDragDropStart() override;
    void onDragDropRelease(engine::GameObject* surface) override;

    // ---- skills, items, auto mode ---------------------------------------------------------------
    void SkillClick(engine::GameObject* g);
    bool SkillValidInRange(float front, float back);
    void SkillAttackEnemyInRange(float front, float back);
    void AiSkill();
    // Re-applies the playing speed and the booster to movement, animation, cooldowns and the
    // auto-skill timer.
    void updateTimeBuf();
    void BoosterBtnClick();
    void ShieldBtnClick();
    void BombClick();
    void DropBomb();
    void AiOff(engine::GameObject& t, float time);
    // The computer's use of the leader's pilot items (by name, on the family's period).
    void pilotskill();

    // ---- damage, healing, death
    // -------------------------------------------------------------------
    void onTriggerEnter2D(engine::Collider2D& other) override;
    void OnAttacked(float damage, float pierce, bool arrow);
    // A hit that carries the attacker's robot key ("" for melee and projectiles) and whether it
    // was critical (families with named hits; the others take it as a plain hit).
    void OnAttacked(const std::string& charname, double damage, float pierce, bool critical);
    // A magic hit taking `_rate` percent of the current health.
    void onMagic(const std::string& charname, float _rate);
    // The skill-hit effect "Prefabs/battle/skill" as a child named "skill" at `pos`.
    void showSkillAttackEffect(const std::string& charname, engine::Vec3 pos);
    // `text` none: a plain or critical number.
    void showAttackDamage(double damage, bool critical, std::optional<std::string> text);
    // The steps of a hit, either kind: a dodge (shown; true when the hit misses), the pilot's
    // flinch, whether the shield is up, and the hit that lands (its number, less health, the
    // flinch or the death, the main robot's red flash; the pilot's voice when `pilotVoices`).
    bool dodges(double damage);
    void braceForHit();
    bool shieldUp() const;
    void takeHit(double damage, bool critical, bool shielded, bool pilotVoices);
    void setHp(double _hp);
    void addHp(double _hp);
    void onHeal(float _rate);
    void VibrateTransform();
    void SetPilotAnimation(int trackIndex, const std::string& animationName, bool loop);
    void pilotAniCompleteEvent(engine::TrackEntry& trackEntry);

    // ---- UnitTarget (the robot as the target of the other side) --------------------------------
    bool targetDead() const override { return dead; }
    bool targetDragged() const override { return drag; }
    bool targetStopped() const override { return stopupdate; }
    float targetColliderSize() const override { return collidersize; }
    float targetAimHeight() const override { return headendYpos * 0.5f; }
    int targetFloor() const override { return floor; }
    void targetHit(const std::string& charname, double damage, float pierce,
                   bool critical) override;
    void targetMagic(const std::string& charname, float rate) override;

    // ---- helpers the scene and tests use --------------------------------------------------------
    // The playing speed of the field (1 without one).
    float playSpeed() const;
    // The body's animation on track 0 ("" when none).
    std::string currentAnimation() const;
    // The factor of the unit's geometry: the field's unit scale for a family with scaled
    // geometry, else 1.
    float geometry() const;
    // The lane a drop at local height `y` lands on: the first lane whose height less 60 is
    // below `y`, else the last.
    static int laneAt(const BattleField& field, float y);
    // Places the stats of a finished stat build on the unit.
    void applyStats(const RobotStats& stats);
    // The robot unit on an object, or null.
    static RobotUnit* of(engine::GameObject* obj);

    void awake() override;

  protected:
    // The circle collider of the robot object.
    engine::CircleCollider2D* collider() const;
    // Area test of the skill: x inside the open interval around `p`.
    bool inSkillArea(float x, float p, float front, float back) const;
    void fireShot(const std::string& eventName);
    // A laser leaves a copy of itself exploding in the projectile layer (it flies on); any
    // other projectile explodes.
    void endProjectile(engine::GameObject& obj, Arrow& a);
    void onDuelContact(engine::GameObject& obj, Arrow& a);
    // The halting test of the automatic skill and of the items.
    bool decisionHalts() const;
    // A shot of a lane-bound unit: scaled geometry, the lane on the projectile.
    void fireLaneShot(const std::string& eventName);
    // The steps of a shot: where it aims from `from` (the target's aim point within range,
    // turning to it; else straight ahead at `dy`), the kick or punch that replaces it at a
    // target within `reach`, and the projectile of `type` made in the shot layer.
    engine::Vec3 aimShot(engine::GameObject* target, engine::Vec3 from, float dy);
    bool strikesInstead(engine::GameObject* target, engine::Vec3 from, float reach);
    Arrow* spawnShot(BattleField& field, const std::string& type, engine::Vec3 at, float scale);
    // The lane and place in the lane columns, from the order of the player's robot map.
    void placeOnLane(const UserData& userData, const std::string& herokey);
    // Lane test of a target or an ally (always true for a family without lanes).
    bool onOwnLane(int targetFloor) const;
    void dieNow();
    bool fieldHalts() const;
    void setDrawOrder(int order);
    void refreshItemButtons();
    void addNameTag();
    // The steps of SetRoboInfo, in order.
    void findOwnParts(const std::string& herokey);
    std::optional<RobotStats> readStats(const std::string& herokey, const RobotData& robo,
                                        const InvenMap& invenList, const TreasureMap& TreasureList,
                                        const PilotMap& pilotList);
    engine::GameObject* makeBody(const std::string& herokey, float g);
    void readSkillArea(const engine::SkeletonAnimation& sk, float g);
    void makeOwnHealthBar();
    void placeInFormation(const UserData& userData, const std::string& herokey,
                          const RobotData& robo);
    void addLeaderArrow();
    void setFormationDrawOrder(const UserData& userData, engine::GameObject* body);
    void addPilot(engine::GameObject* body);
    void startUnit(float g);
    void setItemLabel(engine::UILabel* label, long long count);

  private:
    RobotPolicy policy_;
    std::string pilotBuff_;
    std::string pilotKey_;
    int drawOrder_ = 0;
    UnitTarget* nearEnemyUnit_ = nullptr;
};
