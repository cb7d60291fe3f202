// The robot unit's fight: the tick that picks the nearest target, walks and attacks, the
// basic attacks and shots, and the drag.

#include "game/battle/robot_unit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/skeleton/mesh_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_tweens.h"
#include "game/battle/arrow.h"
#include "game/battle/robot_unit_helpers.h"
#include "game/battle/unit_services.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/number_text.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/skeleton_ani_done.h"
#include "game/core/widgets/ui_model_renderer.h"

using engine::GameObject;
using engine::Vec3;
using namespace robot_unit_detail;

// ---- the tick, targets and basic attacks -------------------------------------------------------

void RobotUnit::FindNearEnemy() {
    // Both results are cleared first, so a search that finds nothing leaves no target from an
    // earlier one. The object and its unit are always set as a pair.
    nearEnemy = nullptr;
    nearEnemyUnit_ = nullptr;
    BattleField* field = gameScene.get();
    if (!field) return;
    const float x = transform().localPosition().x;
    float best = 0.0f;
    GameObject* found = nullptr;
    UnitTarget* foundUnit = nullptr;
    const auto* list = field->targetList();
    // Uses the field's target list when there is one, otherwise its indexed targets.
    const std::size_t n = list ? list->size() : field->targetCount();
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* e = list ? (*list)[i].get() : field->targetAt(i);
        if (!e || (policy_.target.mustBeShown && !e->activeInHierarchy())) continue;
        UnitTarget* t = field->targetUnitOf(i, e);
        if (!t || t->targetDead() || (policy_.target.skipDragged && t->targetDragged())) continue;
        // With lanes, a target must share the floor and also stand within 5 units of this robot's
        // height, which leaves out one that is between lanes.
        if (policy_.lanes.own &&
            (!onOwnLane(t->targetFloor()) ||
             std::fabs(e->transform().localPosition().y - transform().localPosition().y) > 5.0f))
            continue;
        const float d = std::fabs(x - e->transform().localPosition().x);
        // Distance is along x only. The strict comparison keeps the earlier target on a tie.
        if (!found || d < best) {
            found = e;
            foundUnit = t;
            best = d;
        }
    }
    nearEnemy = found;
    nearEnemyUnit_ = foundUnit;
}

bool RobotUnit::EmemyExist() {
    return liveTargetOnLane(true);
}

// Tells whether attacking makes sense at all: the robot is not halted, is short of maxX where the
// policy asks for it, and some live target is on its lane. Range is not checked here.
bool RobotUnit::attackValid() {
    if (stopupdate) return false;
    if (policy_.target.insideField && !(transform().localPosition().x < maxX)) return false;
    return liveTargetOnLane(false);
}

// Stops at the first live target on the lane. Under insideField, targets that are themselves
// stopped do not count.
bool RobotUnit::liveTargetOnLane(bool shownOnly) const {
    const BattleField* field = gameScene.get();
    if (!field) return false;
    const std::size_t n = field->targetCount();
    for (std::size_t i = 0; i < n; ++i) {
        if (shownOnly) {
            GameObject* e = field->targetAt(i);
            if (!e || !e->activeInHierarchy()) continue;
        }
        UnitTarget* t = field->targetUnitAt(i);
        if (!t || t->targetDead() || (policy_.target.insideField && t->targetStopped())) continue;
        if (!onOwnLane(t->targetFloor())) continue;
        return true;
    }
    return false;
}

// One tick of the fight: find the nearest target, turn to it, then attack if it is in range or
// walk a step towards it.
void RobotUnit::playerUpdate() {
    if (dead || drag || stopupdate || fieldHalts()) return;
    const std::string anim = currentAnimation();
    // The test is on parts of names, so "attack_range" and the flinch "attacked" both hold the
    // robot until they complete.
    if (contains(anim, "skill") || contains(anim, "attack")) return;
    FindNearEnemy();
    GameObject* target = nearEnemy.get();
    if (!target) {
        SetAnimation("idle", true);
        return;
    }
    const float x = transform().localPosition().x;
    // Positive when the target is to the left, which is why the step is then negated.
    const float d = x - target->transform().localPosition().x;
    const float ps = playSpeed();
    float step = mspd * ps * policy_.move.step;
    if (d > 0) step = -step;
    // The step never leaves the field: from x 100 with a step of 30 the goal is 130, but 120 if
    // maxX is 120.
    const float nx = std::clamp(x + step, minX, maxX);
    setAniDirection(d <= 0);
    if (std::fabs(d) <= range) {
        AttackClick();
        return;
    }
    // A blow still playing holds the robot in place, though it may already start another attack
    // above if the cooldown allows.
    if (contains(anim, "kick") || contains(anim, "punch")) return;
    SetAnimation(std::string(policy_.move.animation), true);
    // Each walk tween lasts one tick, so successive steps join into a steady walk. Play speed is
    // already in the step length, not in the duration.
    engine::tweens()
        .moveLocalX(transform(), nx, BattleField::updateSec)
        .setEase(engine::Ease::Linear);
}

// Starts an attack animation if the cooldown has passed. The damage comes later, when the
// animation raises its event and HandleEvent acts on it.
void RobotUnit::AttackClick() {
    if (!AttackCoolded) return;
    // The cooldown is spent before the remaining checks, so an attempt that they reject still has
    // to wait.
    AttackCoolded = false;
    // aspd is a percentage: 100 at normal speed without a booster waits 1 s, and 200 at play speed
    // 2 waits 0.25 s.
    invoke("CoolingAttack", 1.0f / (aspd * 0.01f) / (playSpeed() * boosterSpeed));
    if (dead || drag || stopupdate) return;
    if (contains(currentAnimation(), "skill") || !attackValid()) return;
    FindNearEnemy();
    GameObject* target = nearEnemy.get();
    if (!target) return;
    const float d = transform().localPosition().x - target->transform().localPosition().x;
    const bool mirrored = skeletonHero && skeletonHero->flipX();
    // A mirrored skeleton looks right, so its targets have a negative d. Within 50 units the
    // facing no longer matters.
    const bool facing = mirrored ? d < 0 : d > 0;
    if (!(range > std::fabs(d) && (facing || std::fabs(d) < 50.0f))) return;
    // From job 2 on, distant targets are shot at; nearer ones, and all targets of lower jobs, get
    // kicks and punches in turn.
    if (job >= 2 && std::fabs(d) > 200.0f * geometry()) {
        if (skeletonHero) skeletonHero->state().clearTrack(0);
        SetAnimation("attack_range", false);
    } else {
        SetAnimation(kick ? "kick" : "punch", false);
        kick = !kick;
    }
}

void RobotUnit::CoolingAttack() {
    AttackCoolded = true;
}

// Strikes every target on the lane within reach, not just the nearest, and plays the hit sound
// once however many were struck.
void RobotUnit::AttackEnemysInRange(float reach) {
    BattleField* field = gameScene.get();
    if (!field) return;
    const float x = transform().localPosition().x;
    const bool mirrored = skeletonHero && skeletonHero->flipX();
    bool hit = false;
    const std::size_t n = field->targetCount();
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* e = field->targetAt(i);
        if (!e || (policy_.target.mustBeShown && !e->activeInHierarchy())) continue;
        // Each target gets its own roll, so one swing can be critical for some and plain for
        // others.
        const float r = engine::Random::value();
        UnitTarget* t = field->targetUnitOf(i, e);
        if (!t || !onOwnLane(t->targetFloor())) continue;
        const float dx = x - e->transform().localPosition().x;
        const bool facing = mirrored ? dx < 0 : dx > 0;
        // Targets in front count up to the full reach, those behind only within half of
        // collidersize.
        if (!(reach > std::fabs(dx) && (facing || std::fabs(dx) < collidersize * 0.5f))) continue;
        float damage = atk;
        const bool critical = crt > r;
        // With atk 80 and crtpwr 0.5 a critical deals 120. Pierce is passed along for the target
        // to weigh.
        if (critical) damage = atk + atk * crtpwr;
        t->targetHit("", damage, pierce, critical);
        hit = true;
    }
    if (hit) unitSound(std::string(policy_.hits.meleeSound));
}

void RobotUnit::SetAnimation(const std::string& animationName, bool loop) {
    engine::SkeletonAnimation* sk = skeletonHero.get();
    if (!sk) return;
    // Lets the tick ask for the same animation again and again without restarting it.
    if (sk->animationName() == animationName) return;
    // Actions end the running walk tween so that the robot does not slide while it strikes,
    // flinches or dies.
    if (contains(animationName, "attack") || animationName == "skill" || animationName == "kick" ||
        animationName == "punch" || animationName == "death")
        engine::tweens().kill(gameObject());
    sk->state().clearTrack(0);
    if (auto entry = sk->state().setAnimation(0, animationName, loop)) entry->timeScale = 1.6f;
}

void RobotUnit::setAniDirection(bool rignt) {
    if (!skeletonHero) return;
    // Under this policy the robot turns only while running or idle, so an attack keeps the
    // direction it began with.
    if (policy_.move.turnsOnlyIdle) {
        const std::string anim = currentAnimation();
        if (anim != "run" && anim != "idle") return;
    }
    skeletonHero->setFlipX(rignt);
}

// Turns events inside the animations into damage and shots, so their timing follows the drawn
// movement.
void RobotUnit::HandleEvent(engine::TrackEntry&, const engine::SkeletonEvent& e) {
    const std::string& name = e.name;
    if (name == "punch" || name == "kick") {
        // From job 2 on, range is the shooting distance, so blows use a fixed reach of 200
        // instead.
        AttackEnemysInRange(job >= 2 ? 200.0f : range);
    } else if (contains(name, "skill_end")) {
        SkillAttackEnemyInRange(skillfront, skillback);
    } else if (contains(name, "range")) {
        fireShot(name);
    }
}

// Gives the point a straight shot flies to, in local coordinates. FindNearEnemy must have run just
// before, since the aim height comes from the unit it stored.
Vec3 RobotUnit::aimShot(GameObject* target, Vec3 from, float dy) {
    if (!target) {
        const bool mirrored = skeletonHero && skeletonHero->flipX();
        return {mirrored ? from.x + range : from.x - range, from.y + dy, from.z};
    }
    const Vec3 tp = target->transform().localPosition();
    setAniDirection(from.x - tp.x <= 0);
    UnitTarget* t = nearEnemyUnit();
    Vec3 aim{tp.x, tp.y + (t ? t->targetAimHeight() : 0.0f), tp.z};
    // The flight is limited to range: from x 0 towards a target at 700 with range 500, the aim is
    // 500.
    if (std::fabs(from.x - tp.x) > range) aim.x = tp.x > from.x ? from.x + range : from.x - range;
    return aim;
}

// When the target is closer than reach, starts a blow and returns true, and the caller drops the
// shot. The blow's own event then deals the damage.
bool RobotUnit::strikesInstead(GameObject* target, Vec3 from, float reach) {
    if (!target || !(std::fabs(from.x - target->transform().localPosition().x) < reach))
        return false;
    SetAnimation(kick ? "kick" : "punch", false);
    kick = !kick;
    return true;
}

// Creates a projectile and loads it with the robot's present attack values; the caller still has
// to call shoot. Returns null when the object or its Arrow is missing, leaving nothing behind in
// the layer.
Arrow* RobotUnit::spawnShot(BattleField& field, const std::string& type, Vec3 at, float scale) {
    GameObject* obj = engine::Templates::instantiate("Prefabs/range/" + type, field.arrowLayer());
    if (!obj) return nullptr;
    obj->setName(std::string(policy_.shots.shotTag) + "_" + type);
    obj->transform().setLocalPosition(at);
    obj->transform().setLocalScale(scale);
    Arrow* arrow = obj->getComponent<Arrow>();
    if (!arrow) {
        engine::destroy(*obj);
        return nullptr;
    }
    arrow->pierce = pierce;
    arrow->crtpwr = crtpwr;
    // The critical is decided at launch and travels with the shot.
    arrow->critical = engine::Random::value() < crt;
    return arrow;
}

void RobotUnit::fireShot(const std::string& eventName) {
    if (policy_.lanes.own) {
        fireLaneShot(eventName);
        return;
    }
    if (!policy_.shots.unguarded &&
        (dead || contains(currentAnimation(), "skill") || !attackValid()))
        return;
    BattleField* field = gameScene.get();
    if (!field) return;
    // The event name carries the type and the muzzle offset: in "range_a_30_20" the type is "a"
    // and, at scale 1, dx is 30 and dy is raised from 20 to the minimum of 50. Names with fewer
    // than four parts are ignored.
    const auto parts = split(eventName, '_');
    if (parts.size() < 4) return;
    const std::string type = parts[1];
    const float s =
        skeletonHero && skeletonHero->skeletonData() ? skeletonHero->skeletonData()->scale() : 1.0f;
    const float dx = number(parts[2]) * s;
    const float dy = std::max(number(parts[3]) * s, 50.0f);
    const Vec3 p = transform().localPosition();
    FindNearEnemy();
    GameObject* target = nearEnemy.get();
    const Vec3 aim = aimShot(target, p, dy);
    // Read after aimShot, which may have turned the robot, so the shot leaves from the side it now
    // faces.
    const bool mirrored = skeletonHero && skeletonHero->flipX();
    const float launchX = mirrored ? -dx : dx;
    if (strikesInstead(target, p, 200.0f)) return;
    // Only the types the robots launch make a projectile, and a homing-less arc needs a
    // target: nothing is left in the projectile layer that would never fly or end.
    const auto launch = robotLaunch(type);
    if (!launch || (launch->arc && !target)) return;
    Arrow* arrow = spawnShot(*field, type, {p.x + launchX, p.y + dy, p.z}, 1.0f);
    if (!arrow) return;
    const float ps = playSpeed();
    if (launch->arc && policy_.shots.unguarded) {
        UnitTarget* t = nearEnemyUnit();
        const float raise = 0.001f * (t ? t->targetAimHeight() : 0.0f);
        // Arcs are given the target's world position, while straight shots get the local aim
        // point.
        arrow->shoot(type, target->transform().position() + Vec3{0.0f, raise, 0.0f}, atk,
                     ps * launch->speed);
    } else if (launch->arc)
        arrow->shoot(type, target->transform().position(), atk, ps * launch->speed);
    else
        arrow->shoot(type, aim, atk, ps * launch->speed);
}

// The lane version of fireShot. Offsets, the minimum height, the melee distance and the shot's
// size are all scaled by geometry().
void RobotUnit::fireLaneShot(const std::string& eventName) {
    if (policy_.shots.needFight &&
        (dead || contains(currentAnimation(), "skill") || !attackValid()))
        return;
    BattleField* field = gameScene.get();
    if (!field) return;
    const auto parts = split(eventName, '_');
    if (parts.size() < 4) return;
    const std::string type = parts[1];
    const float g = geometry();
    const float s =
        skeletonHero && skeletonHero->skeletonData() ? skeletonHero->skeletonData()->scale() : 1.0f;
    // The facing is read before aimShot can turn the robot, so the offset follows the pose in
    // which the event fired. An offset of 40 at s 1 and g 0.5 is 20, or -20 when mirrored.
    const bool mirroredAtEvent = skeletonHero && skeletonHero->flipX();
    float offset = number(parts[2]) * s * g;
    if (mirroredAtEvent) offset = -offset;
    const float dy = std::max(number(parts[3]) * s * g, 50.0f * g);
    const Vec3 p = transform().localPosition();
    FindNearEnemy();
    GameObject* target = nearEnemy.get();
    UnitTarget* t = nearEnemyUnit();
    const Vec3 aim = aimShot(target, p, dy);
    if (strikesInstead(target, p, 200.0f * g)) return;
    // Only the launched types make a projectile; an arc without a target is not shot.
    const auto launch = robotLaunch(type);
    if (!launch || (launch->arc && !target)) return;
    Arrow* arrow = spawnShot(*field, type, {p.x + offset, p.y + dy, p.z}, g);
    if (!arrow) return;
    arrow->scaleSize = 0.6f * g;
    arrow->explodeY = field->laneY(floor) + 20.0f;
    // The lane travels with the shot, because a receiving robot compares it with its own in
    // onTriggerEnter2D.
    arrow->floor = floor;
    const float ps = playSpeed();
    if (launch->arc) {
        // Raised a thousandth of the aim height in scene units of the arc's formula.
        Vec3 to = target->transform().position();
        to.y += (t ? t->targetAimHeight() : 0.0f) * 0.001f * arrow->arcUnit;
        arrow->shoot(type, to, atk, ps * launch->speed);
    } else {
        arrow->shoot(type, aim, atk, ps * launch->speed);
    }
}

// Finishes one-off animations. The end of "death" reports the robot to the field; other actions
// return to idle, which lets playerUpdate work again.
void RobotUnit::AniCompleteEvent(engine::TrackEntry& trackEntry) {
    const std::string& name = trackEntry.animationName();
    if (name == "death") {
        if (BattleField* f = gameScene.get()) f->PlayerDie(gameObject());
        return;
    }
    if (dead || name == "walk" || name == "run" || name == "idle") return;
    SetAnimation("idle", true);
}

// ---- drag ---------------------------------------------------------------------------------------

void RobotUnit::onDragDropStart() {
    // A refused drag never reaches the base class. dragNum counts the drags since InitPlayer last
    // reset it.
    if (stopupdate || dragNum >= policy_.drag.max) return;
    UIDragDropItem::onDragDropStart();
    SetAnimation("idle", true);
    // A walk tween still running would pull the robot away from the pointer.
    if (policy_.drag.stopsTweens) engine::tweens().kill(gameObject());
    drag = true;
    ++dragNum;
    if (skeletonHero) skeletonHero->setColor(kCyan);
}

void RobotUnit::onDragDropRelease(GameObject* surface) {
    UIDragDropItem::onDragDropRelease(surface);
    drag = false;
    // The robot may be dropped anywhere, but x is brought back between minX and maxX.
    const float x = std::clamp(transform().localPosition().x, minX, maxX);
    BattleField* field = gameScene.get();
    if (policy_.lanes.own && field && field->laneCount() > 0) {
        // The drop height picks the lane.
        floor = laneAt(*field, transform().localPosition().y);
        // The robot snaps to the height of the chosen lane, so the height test in FindNearEnemy
        // can match targets there.
        transform().setLocalPosition({x, field->laneY(floor), 0.0f});
        if (skeletonHero) skeletonHero->setColor(engine::Color::white());
        return;
    }
    if (skeletonHero) skeletonHero->setColor(engine::Color::white());
    if (policy_.tutorial && mainRobo && field) {
        UserData* ud = field->fieldUserData();
        if (ud && ud->t2 == 0) {
            setDrawOrder(-98 - static_cast<int>(StartPos.y));
            field->ShowTutorial(0.0f, 1.0f);
        }
    }
    // Without lanes only x is kept from the drop; the robot returns to its starting row.
    transform().setLocalPosition({x, StartPos.y, StartPos.z});
}
