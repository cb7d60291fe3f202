// The robot unit taking damage: projectiles, hits and magic, dodges, damage numbers, the
// health bar, healing and death.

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

// ---- damage, healing, death ---------------------------------------------------------------------

void RobotUnit::onTriggerEnter2D(engine::Collider2D& other) {
    // A family whose dragged units stop shots lets the hit refuse them.
    if (!policy_.hits.whileStopped && (stopupdate || (drag && !policy_.shots.draggedStops))) return;
    GameObject& obj = other.gameObject();
    // Shots are recognised by a tag inside the object's name, the name spawnShot builds from
    // shotTag and the type. A dead projectile or one on another lane is ignored.
    if (!contains(obj.name(), policy_.shots.hitTag)) return;
    Arrow* a = obj.getComponent<Arrow>();
    if (!a || a->dead || !onOwnLane(a->floor)) return;
    if (policy_.shots.splashAndCritical) {
        onDuelContact(obj, *a);
        return;
    }
    // The values are read before endProjectile runs, because ending the shot comes ahead of
    // applying its damage here.
    const float damage = a->atk;
    const float apierce = a->pierce;
    endProjectile(obj, *a);
    OnAttacked(damage, apierce, false);
}

// Handles a contact under the splash-and-critical policy. A bomb strikes a group without a
// critical, other shots strike this robot alone, and the projectile is ended after the damage is
// dealt.
void RobotUnit::onDuelContact(GameObject& obj, Arrow& a) {
    const float damage = a.atk;
    const float apierce = a.pierce;
    if (contains(obj.name(), "bomb")) {
        // Every robot of the own side within 160 of the bomb, the touched one included.
        BattleField* field = gameScene.get();
        GameObject* layer = field ? field->robotLayer() : nullptr;
        // The struck robots are collected first and hit afterwards through weak references, so a
        // hit that alters the layer or removes a robot cannot upset the walk over its children.
        // Only the x distance counts, not the lane.
        std::vector<engine::Ref<RobotUnit>> struck;
        const float bx = obj.transform().localPosition().x;
        if (layer)
            for (GameObject* c : layer->children())
                if (RobotUnit* r = c->getComponent<RobotUnit>();
                    r && std::fabs(c->transform().localPosition().x - bx) < 160.0f)
                    struck.emplace_back(r);
        for (auto& r : struck)
            if (r) r->OnAttacked(std::string(), static_cast<double>(damage), apierce, false);
    } else {
        double d = damage;
        // crtpwr is the extra share of a critical hit: damage 100 with crtpwr 0.5 gives 150. The
        // critical flag was rolled when the shot was spawned.
        if (a.critical) d = damage + damage * a.crtpwr;
        OnAttacked(std::string(), d, apierce, a.critical);
    }
    endProjectile(obj, a);
}

// Ends a shot after contact. A laser is itself left untouched and a copy of it plays the
// explosion; other projectiles run their own explosion.
void RobotUnit::endProjectile(GameObject& obj, Arrow& a) {
    if (contains(obj.name(), "laser")) {
        BattleField* field = gameScene.get();
        GameObject* layer = field ? field->arrowLayer() : nullptr;
        if (GameObject* copy = engine::Templates::instantiate(obj, layer)) {
            copy->setName("explosion");
            copy->transform().setPosition(obj.transform().position());
            copy->transform().setLocalScale(1.0f);
            // The copy still has the laser's colliders and Arrow, so both are put out of action;
            // otherwise the explosion could count as another hit.
            for (auto* c : copy->getComponentsInChildren<engine::Collider2D>(true))
                c->setEnabled(false);
            if (auto* ca = copy->getComponent<Arrow>()) ca->dead = true;
            if (auto* sk = copy->getComponentInChildren<engine::SkeletonAnimation>(true)) {
                sk->initialize(true);
                // The handler keeps a weak reference, since the copy may already be gone when the
                // animation completes. It is added before the animation is set, so the completion
                // cannot be missed.
                engine::Ref<GameObject> cref(copy);
                sk->state().onComplete.add([cref](engine::TrackEntry& t) {
                    if (t.animationName() == "explosion")
                        if (GameObject* o = cref.get()) engine::destroy(*o);
                });
                sk->state().setAnimation(0, "explosion", false);
            } else {
                // Without a skeleton no completion event would ever remove the copy, so it goes at
                // once.
                engine::destroy(*copy);
            }
        }
    } else {
        a.explosion();
    }
}

// Entry point for hits from targets' attackers. Without the named policy both the name and the
// critical flag are dropped.
void RobotUnit::targetHit(const std::string& charname, double damage, float hitPierce,
                          bool critical) {
    if (policy_.hits.named) {
        OnAttacked(charname, damage, hitPierce, critical);
        return;
    }
    OnAttacked(static_cast<float>(damage), hitPierce, false);
}

// Magic takes a percentage of current health, not of the maximum: 500 health at rate 20 is a hit
// of 100. It has no pierce, and defence, dodge and shield still apply to it.
void RobotUnit::targetMagic(const std::string& charname, float rate) {
    if (policy_.hits.named) {
        onMagic(charname, rate);
        return;
    }
    OnAttacked(static_cast<float>(curHealth) * rate * 0.01f, 0.0f, false);
}

void RobotUnit::onMagic(const std::string& charname, float _rate) {
    OnAttacked(charname, curHealth * _rate * 0.01, 0.0f, false);
}

// The two OnAttacked overloads forward to each other under opposite values of hits.named, so a
// call is passed on at most once. This one calculates in double, the other in float.
void RobotUnit::OnAttacked(const std::string& charname, double damage, float hitPierce,
                           bool critical) {
    if (!policy_.hits.named) {
        OnAttacked(static_cast<float>(damage), hitPierce, false);
        return;
    }
    // whileStopped lifts only the drag and stop checks, and duringSkill only the skill check.
    // Death and a halted field block the hit under every policy.
    if (dead || (!policy_.hits.whileStopped && (drag || stopupdate)) ||
        (!policy_.hits.duringSkill && contains(currentAnimation(), "skill")) || fieldHalts())
        return;
    if (dodges(damage)) return;
    braceForHit();
    // Pierce offsets defence as a fraction: damage 200, pierce 0.1 and def 0.3 give 200 + 200 *
    // -0.2 = 160, and a shield cuts that to 48.
    double d = damage + damage * (hitPierce - def);
    // Defence above 1 plus pierce would make the damage negative, and takeHit would then add
    // health.
    if (d < 0) d = 0;
    const bool shielded = shieldUp();
    if (shielded) d = d * 0.3;
    // A shielded hit is not displayed as critical, though its damage keeps the critical bonus.
    takeHit(d, critical && policy_.display.ownCritical && !shielded, shielded,
            policy_.hits.pilotVoices);
    if (!charname.empty()) showSkillAttackEffect(charname, {0.0f, headendYpos * 0.5f, 0.0f});
}

void RobotUnit::showSkillAttackEffect(const std::string&, Vec3 pos) {
    if (!engine::Templates::has("Prefabs/battle/skill")) return;
    GameObject* fx = engine::Templates::instantiate("Prefabs/battle/skill", &gameObject());
    if (!fx) return;
    fx->setName("skill");
    fx->transform().setLocalScale(1.0f);
    fx->transform().setLocalPosition(pos);
}

void RobotUnit::OnAttacked(float damage, float hitPierce, bool) {
    // Families with named hits take a plain hit as one without a name.
    if (policy_.hits.named) {
        OnAttacked(std::string(), static_cast<double>(damage), hitPierce, false);
        return;
    }
    // These checks are fixed for unnamed hits: a dragged, stopped or skill-playing robot takes
    // nothing, whatever the other hit policies say.
    if (dead || drag || stopupdate || contains(currentAnimation(), "skill") || fieldHalts()) return;
    if (dodges(damage)) return;
    braceForHit();
    float d = damage + damage * (hitPierce - def);
    if (d < 0) d = 0;
    const bool shielded = shieldUp();
    if (shielded) d = d * 0.3f;
    takeHit(d, false, shielded, true);
}

// avoid is a chance, so 0.2 dodges about one hit in five. On a dodge the caller must stop; the
// text may show the raw damage, before defence and shield.
bool RobotUnit::dodges(double damage) {
    if (engine::Random::value() >= avoid) return false;
    showAttackDamage(policy_.display.dodgeShowsDamage ? damage : 0.0, false, unitString("회피"));
    return true;
}

// Stops any tween on the health bar before the fill changes. The pilot's "attacked" plays once,
// and pilotAniCompleteEvent then brings back "battle".
void RobotUnit::braceForHit() {
    if (pilotData) SetPilotAnimation(0, "attacked", false);
    if (healthBar) engine::tweens().kill(healthBar->gameObject());
}

bool RobotUnit::shieldUp() const {
    return shieldT && shieldT->activeSelf();
}

// Applies damage that is already final. The number appears and the health drops first, because the
// remaining health decides between a flinch and death.
void RobotUnit::takeHit(double damage, bool critical, bool shielded, bool pilotVoices) {
    showAttackDamage(damage, critical,
                     shielded ? std::optional<std::string>(unitString("보호막")) : std::nullopt);
    addHp(-damage);
    VibrateTransform();
    if (curHealth > 0) {
        // Only an idle robot flinches, so hits do not break off a run or an attack. While
        // "attacked" plays, playerUpdate does nothing, since that name contains "attack";
        // AniCompleteEvent returns the robot to idle.
        if (contains(currentAnimation(), "idle")) {
            SetAnimation("attacked", false);
            if (pilotVoices && mainRobo && pilotData)
                unitSound(boy != 0 ? "Sounds/voice_boyattacked" : "Sounds/voice_girlattacked");
        }
    } else {
        dieNow();
    }
    BattleField* field = gameScene.get();
    if (mainRobo && field)
        if (engine::UISprite* red = field->redEffect()) {
            // The previous fade is killed so that hits in quick succession each start again from
            // full red.
            engine::tweens().kill(*red);
            red->setAlpha(1.0f);
            engine::tweenAlpha(*red, 0.0f, 0.2f / playSpeed());
        }
}

// Halts the robot and starts the death animation. The field is told through PlayerDie only when
// that animation completes, in AniCompleteEvent.
void RobotUnit::dieNow() {
    stopupdate = true;
    if (policy_.hits.pilotVoices && mainRobo && pilotData)
        unitSound(boy != 0 ? "Sounds/voice_boydeath" : "Sounds/voice_girldeath");
    else
        unitSound("Sounds/hero_death");
    // Set before allPlayerDead is asked below, so this robot's own flag is already up by then.
    dead = true;
    if (!policy_.display.deathKeepsItemEffects) {
        if (boosterT) boosterT->setActive(false);
        if (shieldT) shieldT->setActive(false);
    }
    if (healthBar) healthBar->gameObject().setActive(false);
    if (SkillBtn) SkillBtn->setDisable(true);
    SetAnimation("death", false);
    // Both timers go by name, so the skill and the tick no longer fire on a dead robot.
    cancelInvoke("AiSkill");
    cancelInvoke("playerUpdate");
    BattleField* field = gameScene.get();
    if (!field) return;
    if (policy_.display.deathDimsField && field->allPlayerDead())
        field->BG_blackEffect(transform().position());
    // The three item buttons belong to the main robot, so only its death disables them.
    if (mainRobo) {
        if (CoolingBtn* b = field->boosterBtn()) b->setDisable(true);
        if (CoolingBtn* b = field->shieldBtn()) b->setDisable(true);
        if (CoolingBtn* b = field->bombBtn()) b->setDisable(true);
    }
}

// Shows a number or text above the robot using an inactive "damageNum" object from the damage
// layer. If none is free, nothing is shown. The object is deactivated at the end, which makes it
// available again.
void RobotUnit::showAttackDamage(double damage, bool critical, std::optional<std::string> text) {
    BattleField* field = gameScene.get();
    GameObject* layer = field ? field->damageLayer() : nullptr;
    if (!layer) return;
    GameObject* obj = BrelkoUtils::getInActiveObject(layer->transform(), "damageNum");
    if (!obj) return;
    engine::UILabel* label = obj->getComponentInChildren<engine::UILabel>(true);
    // A reused object may still carry tweens from its last showing, and these would hide or move
    // the new number.
    engine::tweens().kill(*obj);
    if (label) engine::tweens().kill(*label);
    obj->setActive(true);
    obj->transform().setLocalScale(policy_.display.startScale * geometry());
    // Damage of 1 or more is rounded up, so 48.2 reads 49. Below 1 one decimal is kept, so 0.3
    // does not read as 1.
    const double n = std::ceil(damage);
    if (label) {
        if (text) {
            label->setColor(kGreen);
            if (damage >= 1)
                label->setText(engine::format("{0} {1:F0}", *text, n));
            else if (damage > 0)
                label->setText(engine::format("{0} {1:0.#}", *text, damage));
            else
                label->setText(*text);
        } else {
            label->setColor(critical ? kRed : engine::Color::white());
            // A hit of 0 shows 0 rather than whatever the label showed before.
            std::string number = damage >= 1  ? engine::format("{0:F0}", n)
                                 : damage > 0 ? engine::format("{0:0.#}", damage)
                                              : std::string("0");
            label->setText(critical ? "CRITICAL\n" + number : number);
        }
    }
    const float ps = playSpeed();
    engine::tweens()
        .scale(obj->transform(), policy_.display.endScale, 0.3f / ps)
        .setEase(engine::Ease::InCubic);
    if (label) {
        label->setAlpha(0.0f);
        engine::tweenAlpha(*label, 1.0f, 0.2f / ps);
        // The depth sinks from 300 to 10 over the life of the number, so a fresh one starts at a
        // higher depth than those already fading.
        label->setDepth(300);
        engine::tweenDepth(*label, 10, 1.0f / ps);
    }
    const Vec3 world = transform().position();
    const float sy = transform().lossyScale().y;
    float y = world.y + (headendYpos + 16.0f) * sy;
    // The cap works in unscaled units. With sy 0.01, world y 0.5 and headendYpos 150, y is 2.16,
    // or 216 units, and is cut to 2.0. The zero test guards the division.
    if (policy_.display.heightCapped && sy != 0 && y / sy > 200.0f) y = 200.0f * sy;
    obj->transform().setPosition({world.x, y, world.z});
    engine::Ref<GameObject> oref(obj);
    engine::Ref<engine::UILabel> lref(label);
    // After 0.6 s the number rises 60 units and fades for 0.4 s, both divided by the play speed
    // taken at the start. The references are weak because either object may be destroyed
    // meanwhile.
    engine::tweens().delay(0.6f / ps, obj).onComplete([oref, lref, ps] {
        GameObject* o = oref.get();
        if (!o) return;
        if (engine::UILabel* l = lref.get())
            engine::tweenAlpha(*l, 0.0f, 0.4f / ps).setEase(engine::Ease::InCubic);
        engine::tweens()
            .moveLocalY(o->transform(), o->transform().localPosition().y + 60.0f, 0.4f / ps)
            .setEase(engine::Ease::InCubic)
            .onComplete([oref] {
                if (GameObject* g = oref.get()) g->setActive(false);
            });
    });
}

// Sets health without clamping, unlike addHp, so the caller must pass a value in range. Under the
// Float type it is rounded to float precision: 16777217 becomes 16777216.
void RobotUnit::setHp(double _hp) {
    curHealth =
        policy_.health == HealthType::Float ? static_cast<double>(static_cast<float>(_hp)) : _hp;
    if (!healthBar) return;
    // A maximum of 0 gives an empty bar instead of a division by zero.
    healthBar->fillAmount(MaxHealth > 0 ? static_cast<float>(curHealth / MaxHealth) : 0.0f);
    if (!policy_.display.overHead())
        healthBar->setText(std::to_string(static_cast<long long>(curHealth)));
    if (policy_.display.whileHurt() && curHealth == MaxHealth)
        healthBar->gameObject().setActive(false);
}

// Adds health, or removes it when negative, and keeps the result between 0 and MaxHealth.
void RobotUnit::addHp(double _hp) {
    if (policy_.health == HealthType::Float) {
        // The sum is made in float, so a small change can vanish in a large pool: 16777216 minus
        // 0.4 stays 16777216.
        float h = static_cast<float>(curHealth) + static_cast<float>(_hp);
        if (h > MaxHealth) h = MaxHealth;
        if (h < 0) h = 0;
        curHealth = h;
    } else {
        double h = curHealth + _hp;
        if (h > MaxHealth) h = MaxHealth;
        if (h < 0) h = 0;
        curHealth = h;
    }
    if (!healthBar) return;
    healthBar->fillAmount(MaxHealth > 0 ? static_cast<float>(curHealth / MaxHealth) : 0.0f);
    if (policy_.display.overHead()) {
        healthBar->gameObject().setActive(curHealth != 0);
        return;
    }
    // The fraction is cut off, so a robot alive with 0.6 health reads 0.
    healthBar->setText(std::to_string(static_cast<long long>(curHealth)));
    // A whileHurt bar shows only between empty and full. The other kind is hidden at 0, and
    // healing does not show it again here.
    if (policy_.display.whileHurt())
        healthBar->gameObject().setActive(curHealth != 0 && curHealth != MaxHealth);
    else if (curHealth == 0)
        healthBar->gameObject().setActive(false);
}

void RobotUnit::onHeal(float _rate) {
    // The rate is a percentage of maximum health: 400 at rate 15 is 60. The text shows this full
    // amount even when addHp clamps the gain.
    const float amount = (MaxHealth * _rate) * 0.01f;
    addHp(amount);
    showAttackDamage(amount, false, std::string("HEAL"));
}

// Shakes the skeleton's own transform rather than the unit's, so the walk and the position used
// for distances are not disturbed.
void RobotUnit::VibrateTransform() {
    if (!skeletonHero) return;
    engine::Transform& body = skeletonHero->transform();
    engine::tweens().kill(skeletonHero->gameObject());
    // A shake killed midway leaves an offset, which would build up over repeated hits without this
    // reset.
    body.setLocalPosition({});
    engine::tweens().shakePosition(body, 0.5f / playSpeed(), Vec3{20.0f, 20.0f, 20.0f}, 20, 90.0f,
                                   true);
}

void RobotUnit::SetPilotAnimation(int trackIndex, const std::string& animationName, bool loop) {
    engine::SkeletonAnimation* ps = pilotSkeleton.get();
    // Asking for the animation already playing changes nothing, so rapid hits do not restart it.
    if (!ps || ps->animationName() == animationName) return;
    ps->state().clearTrack(trackIndex);
    ps->state().setAnimation(trackIndex, animationName, loop);
}

void RobotUnit::pilotAniCompleteEvent(engine::TrackEntry& trackEntry) {
    if (trackEntry.animationName() == "attacked") SetPilotAnimation(0, "battle", true);
}
