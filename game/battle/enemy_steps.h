#pragma once
// The steps the enemy families take alike: the campaign's EnemyUnit, the raid's BossEnemy and
// the defense's DefenseEnemy (the defense's tower shares the floating damage number and the
// animation switch). The families differ in their field, their target and their geometry;
// those come in as arguments. The templates run over a family's own class and call its own
// members (SetAnimation, addHp, enemyDie, setDriection...), so a family that hides one of
// them keeps its own.
//
// The unit fields the templates read and write: dead, curHealth, def, mspd, aspd, bossType,
// enemyType, attack_num, attack_types, ranges, InRanges, InRanges2, attackanimation,
// collidersize, skeletonEnemy.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/tween.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/skeleton_animation.h"
#include "game/battle/enemy_rules.h"
#include "game/battle/wave_field.h"
#include "game/battle/wave_plan.h"

namespace engine {
class UILabel;
}  // namespace engine
class Arrow;
class HealthBar;

namespace enemy_steps {

// ---- pieces without a unit ----------------------------------------------------------------------

bool contains(std::string_view text, std::string_view part);
// The whole text as a finite number, or none.
std::optional<float> number(const std::string& text);

// A launch event "range_{projectile}_{dx}_{dy}": the projectile and the muzzle offset.
struct Launch {
    std::string projectile;
    float dx = 0;
    float dy = 0;
};
// Any event whose name holds "range" and splits into at least four parts with numeric offsets.
std::optional<Launch> launchEvent(const std::string& name);

// Arrows and missiles fly an arc to the target's world position; bullets and lasers fly
// straight at an aim point.
bool arcs(const std::string& projectile);
// The flight speed the shot's kind is launched with at playing speed `speed`.
float shotSpeed(const std::string& projectile, float speed);
// A projectile of a launched kind named tag + "_" + projectile under `layer`, or null (no
// layer, a kind that is not launched, no template).
engine::GameObject* spawnShot(engine::GameObject* layer, const std::string& projectile,
                              std::string_view tag);

// The unit's body: the skeleton of its child "skeleton" (none there: `current`), else the
// first one below the unit.
engine::SkeletonAnimation* findBody(engine::Behaviour& unit, engine::SkeletonAnimation* current);
// Panel sorting order and depth, and the body's sorting order.
void setDrawOrder(engine::Behaviour& unit, engine::SkeletonAnimation* body, int order);
// Plays `animationName` on track 0 unless it already plays; an attack or a death first stops
// the unit's own tweens (its walk).
void setAnimation(engine::GameObject& unit, engine::SkeletonAnimation* body,
                  const std::string& animationName, bool loop);
// The hit shake of the body around its rest spot.
void shakeBody(engine::SkeletonAnimation* body, float speed);
// The skill mark "Prefabs/battle/skill" at `pos` under the unit.
void showSkillMark(engine::GameObject& unit, engine::Vec3 pos);
// Hides every child of the unit but its body (and, with `keepSkeletonChild`, any child named
// "skeleton").
void hideAllButBody(engine::GameObject& unit, engine::SkeletonAnimation* body,
                    bool keepSkeletonChild);
// The scene's boss bar at cur / max, with its "cur/max" text (no bar: nothing).
void fillBossBar(HealthBar* bar, float cur, float max);
// A kill on the player's counters: kills, and the daily kill quest "2" while it runs unpaid.
void countKill(const BattleRecords& rec);

// The damage a robot's projectile deals before the target's defence (critical shots add
// atk × crtpwr).
float shotDamage(const Arrow& arrow);
// A laser leaves a copy of itself under `layer` that plays "explosion" once and goes; any
// other shot explodes.
void endShot(engine::GameObject& shot, Arrow& arrow, engine::GameObject* layer);

// ---- the floating damage number -----------------------------------------------------------------

// A hidden "damageNum" of `layer`, shown at `scale`; null when there is none.
engine::GameObject* damageLabel(engine::GameObject* layer, float scale);
// The label on the number or below it.
engine::UILabel* labelOf(engine::GameObject& number);
// The number's text: green with `text` (a heal or a named effect), red "CRITICAL" over the
// amount, else white; amounts from 1 up are rounded up, smaller ones shown to one decimal. A
// hit of 0 keeps the label's old text unless `showZero`.
void writeDamage(engine::UILabel& label, double damage, bool critical,
                 const std::optional<std::string>& text, bool showZero);
// Grows the number to `endScale`, places it at `world`, fades it in, lifts it 60 and hides it.
void floatDamageNumber(engine::GameObject& number, engine::UILabel* label, float speed,
                       float endScale, engine::Vec3 world);

// ---- the unit's steps ---------------------------------------------------------------------------

// Keeps HandleEvent and AniCompleteEvent of `u` on its body's events (once).
template <class U>
void listen(U& u, engine::SkeletonAnimation* body, bool& subscribed) {
    if (!body || subscribed) return;
    subscribed = true;
    engine::Ref<U> self(&u);
    body->state().onEvent.add([self](engine::TrackEntry& t, const engine::SkeletonEvent& e) {
        if (U* unit = self.get()) unit->HandleEvent(t, e);
    });
    body->state().onComplete.add([self](engine::TrackEntry& t) {
        if (U* unit = self.get()) unit->AniCompleteEvent(t);
    });
}

// The artefacts that weaken enemies, applied to the unit's health, defence, pierce and speeds.
template <class U>
void weaken(U& u, const BattleRecords& rec) {
    if (!rec.TreasureList || !rec.TreasureExcels) return;
    enemy_rules::DebuffedStats s{u.MaxHealth, u.def, u.pierce, u.aspd, u.mspd};
    enemy_rules::applyDebuffs(s, u.bossType, *rec.TreasureList, *rec.TreasureExcels);
    u.MaxHealth = s.MaxHealth;
    u.def = s.def;
    u.pierce = s.pierce;
    u.aspd = s.aspd;
    u.mspd = s.mspd;
}

// The reaches grow with the body's skeleton scale and `scale` (the field's unit scale); the body
// size is the collider's radius × `scale`, and the collider grows by `growth`.
template <class U>
void sizeBody(U& u, float scale, float growth) {
    if (engine::SkeletonAnimation* s = u.skeletonEnemy.get())
        if (const auto& d = s->skeletonData())
            for (float& r : u.ranges) r *= d->scale() * scale;
    if (auto* c = u.template getComponent<engine::CircleCollider2D>()) {
        u.collidersize = c->radius() * scale;
        c->setRadius(c->radius() * growth);
    }
}

// The body follows the playing speed; a living unit re-arms its attack timer on it.
template <class U>
void followSpeed(U& u, float speed) {
    if (engine::SkeletonAnimation* s = u.skeletonEnemy.get()) s->timeScale = speed;
    if (u.dead) return;
    u.cancelInvoke("EnemyAttack");
    const float period = 1.0f / (wave_plan::attackTimerAspd(u.aspd) * 0.01f) / speed;
    u.invokeRepeating("EnemyAttack", period, period);
}

// One walk tick toward `target`: faces it, stands idle within `contact`, else walks a step of
// mspd × speed × `stepFactor` (a tenth of it where the step would pass the contact) over 0.2 s.
template <class U>
void walkToward(U& u, engine::GameObject& target, float contact, float speed, float stepFactor) {
    u.setDriection(target);
    const float x = u.transform().localPosition().x;
    const float tx = target.transform().localPosition().x;
    const float dx = x - tx;
    if (std::fabs(dx) <= contact) {
        u.SetAnimation("idle", true);
        return;
    }
    float step = u.mspd * speed;
    if (dx > 0) step = -step;
    if (u.currentAnimation() == "idle") u.SetAnimation("walk", true);
    if (u.currentAnimation() != "walk") return;
    step *= stepFactor;
    float end = x + step;
    if (std::fabs(end - tx) < contact) end = x + step * 0.1f;
    engine::tweens().moveLocalX(u.transform(), end, 0.2f).setEase(engine::Ease::Linear);
}

// The attack tick on `target`: the only attack in reach, or a random melee one of several in
// reach (the first when all are ranged); it starts when the body faces the target or stands
// within 50 of it. The unit then faces the target.
template <class U>
void attackToward(U& u, engine::GameObject& target) {
    const float dx = u.transform().localPosition().x - target.transform().localPosition().x;
    u.attack_num = 0;
    u.InRanges.clear();
    for (std::size_t i = 0; i < u.ranges.size(); ++i)
        if (std::fabs(dx) < u.ranges[i]) u.InRanges.push_back(static_cast<std::int32_t>(i));
    if (u.InRanges.size() == 1) {
        u.attack_num = u.InRanges[0];
    } else if (u.InRanges.size() > 1) {
        u.InRanges2.clear();
        for (std::int32_t i : u.InRanges)
            if (static_cast<std::size_t>(i) < u.attack_types.size() &&
                u.attack_types[static_cast<std::size_t>(i)] != "r")
                u.InRanges2.push_back(i);
        if (!u.InRanges2.empty())
            u.attack_num = u.InRanges2[static_cast<std::size_t>(
                engine::Random::range(0, static_cast<int>(u.InRanges2.size())))];
    }
    engine::SkeletonAnimation* s = u.skeletonEnemy.get();
    const bool flipped = s && s->flipX();
    const bool facing = (dx < 0 && flipped) || (dx > 0 && !flipped);
    if (!u.InRanges.empty() && (facing || std::fabs(dx) < 50)) {
        u.attackanimation = "attack" + std::to_string(u.attack_num + 1);
        u.SetAnimation(u.attackanimation, false);
    }
    u.setDriection(target);
}

// The attack events of a living unit: "attack_end" of a melee attack strikes in its reach; a
// launch event calls fire(projectile, dx, dy, target) at the target `targetOf()` finds (none:
// no shot).
template <class U, class TargetOf, class Fire>
void handleAttackEvent(U& u, const engine::SkeletonEvent& e, TargetOf targetOf, Fire fire) {
    if (u.dead) return;
    const auto n = static_cast<std::size_t>(u.attack_num);
    if (e.name == "attack_end" && n < u.attack_types.size() && u.attack_types[n] == "n") {
        u.AttackCharsInRange(u.ranges[n]);
        return;
    }
    if (!contains(e.name, "range")) return;
    engine::GameObject* target = targetOf();
    if (!target) return;
    const std::optional<Launch> launch = launchEvent(e.name);
    if (!launch) return;
    fire(launch->projectile, launch->dx, launch->dy, *target);
}

// A shot whose muzzle at `launchX` stands within `minimum` of the target at `targetX` is not
// fired: the unit plays its last melee attack instead (true).
template <class U>
bool meleeInstead(U& u, float launchX, float targetX, float minimum) {
    if (!(std::fabs(launchX - targetX) < minimum)) return false;
    for (std::size_t i = 0; i < u.attack_types.size(); ++i)
        if (u.attack_types[i] != "r") u.attack_num = static_cast<std::int32_t>(i);
    u.attackanimation = "attack" + std::to_string(u.attack_num + 1);
    u.SetAnimation(u.attackanimation, false);
    return true;
}

// A melee blow reaches a target `dx` away (own x - target x) within `range` in front of the
// body, or within half the unit's body size on either side.
template <class U>
bool strikes(const U& u, float dx, float range) {
    engine::SkeletonAnimation* s = u.skeletonEnemy.get();
    const bool flipped = s && s->flipX();
    const bool front = (dx < 0 && flipped) || (dx > 0 && !flipped);
    return std::fabs(dx) < range && (front || std::fabs(dx) < u.collidersize * 0.5f);
}

// The sound of a blow that struck: type 25's far attack (reach above `farReach`) burns.
template <class U>
std::string_view blowSound(const U& u, float farReach) {
    const auto n = static_cast<std::size_t>(u.attack_num);
    const bool fire = u.enemyType == 25 && n < u.ranges.size() && u.ranges[n] > farReach;
    return fire ? "Sounds/fire" : "Sounds/enemy_attack";
}

// After any animation but a walk or an idle, a living unit stands idle.
template <class U>
void backToIdle(U& u, const std::string& done) {
    if (!u.dead && done != "walk" && done != "idle") u.SetAnimation("idle", true);
}

// A hit past the family's guards: d = damage + damage × (pierce − def), never below 0, shown,
// taken and shaken; a survivor may flinch unless attacking, else the unit dies.
template <class U>
void takeHit(U& u, float damage, float pierce, bool critical) {
    float d = damage + damage * (pierce - u.def);
    if (d < 0) d = 0;
    u.showAttackDamage(d, critical, std::nullopt);
    u.addHp(-d);
    u.VibrateTransform();
    if (u.curHealth > 0) {
        if (!contains(u.currentAnimation(), "attack") && enemy_rules::rollFlinch(u.bossType))
            u.SetAnimation("attacked", false);
    } else {
        u.enemyDie();
    }
}

// The last steps of a death: the death animation, no more attacks or walks.
template <class U>
void stopForDeath(U& u) {
    u.SetAnimation("death", false);
    u.cancelInvoke("EnemyAttack");
    u.cancelInvoke("DoMove");
}

}  // namespace enemy_steps
