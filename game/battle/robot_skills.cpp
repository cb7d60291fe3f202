// The robot unit's skill, its automatic schedule, the speed contract and the pilot's free
// items.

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

// ---- skills -------------------------------------------------------------------------------------

bool RobotUnit::inSkillArea(float x, float p, float front, float back) const {
    // With flipX the front reach extends towards higher x, without it towards lower x. For p 0,
    // front 300 and back 50 the area is −50 to 300 when flipped and −300 to 50 otherwise, both
    // ends excluded. A unit without a skeleton counts as not flipped.
    const bool mirrored = skeletonHero && skeletonHero->flipX();
    if (mirrored) return x > p - back && x < p + front;
    return x > p - front && x < p + back;
}

void RobotUnit::SkillClick(GameObject*) {
    // The animation test keeps a second press from restarting a skill that is still playing. A
    // refused press clears the button's cooldown.
    if (dead || drag || stopupdate || (policy_.skill.clickChecksField && fieldHalts()) ||
        contains(currentAnimation(), "skill")) {
        if (SkillBtn) SkillBtn->clearCooldown();
        return;
    }
    if (policy_.tutorial && mainRobo)
        if (BattleField* f = gameScene.get()) f->ShowTutorial(0.0f, 1.0f);
    unitSound(policy_.hits.pilotVoices && pilotData && boy == 0 ? "Sounds/voice_girlskill"
                                                                : "Sounds/skill");
    // This starts the animation and nothing more; the strikes and heals are made in
    // SkillAttackEnemyInRange.
    SetAnimation("skill", false);
}

// Tells whether a cast would reach someone, without changing anything. Job 3 looks for its own
// side's living robots, the other jobs for living targets, both on the unit's own lane.
bool RobotUnit::SkillValidInRange(float front, float back) {
    BattleField* field = gameScene.get();
    if (!field) return false;
    const float p = transform().localPosition().x;
    if (job != 3) {
        // A unit still running in from the right edge may not cast until its x is below maxX.
        if (policy_.target.insideField && !(p < maxX)) return false;
        const std::size_t n = field->targetCount();
        for (std::size_t i = 0; i < n; ++i) {
            UnitTarget* t = field->targetUnitAt(i);
            GameObject* e = t ? field->targetAt(i) : nullptr;
            if (e && !t->targetDead() && onOwnLane(t->targetFloor()) &&
                inSkillArea(e->transform().localPosition().x, p, front, back))
                return true;
        }
        return false;
    }
    // A healer also needs an enemy to exist, so it does not cast on an empty field. The search
    // below leaves out dead robots but does not look at how much health the others have.
    if (!EmemyExist()) return false;
    GameObject* layer = field->robotLayer();
    if (!layer) return false;
    for (GameObject* c : layer->children()) {
        RobotUnit* r = c->getComponent<RobotUnit>();
        if (r && !r->dead && onOwnLane(r->floor) &&
            inSkillArea(c->transform().localPosition().x, p, front, back))
            return true;
    }
    return false;
}

void RobotUnit::SkillAttackEnemyInRange(float front, float back) {
    BattleField* field = gameScene.get();
    if (!field) return;
    const float p = transform().localPosition().x;
    if (job == 3) {
        unitSound("Sounds/heal");
        GameObject* layer = field->robotLayer();
        if (!layer) return;
        // The robots are gathered before the first heal, so the walk over the layer is finished
        // when onHeal runs, and the Refs cover a robot that goes away in between.
        std::vector<engine::Ref<RobotUnit>> healed;
        for (GameObject* c : layer->children()) {
            RobotUnit* r = c->getComponent<RobotUnit>();
            if (r && !r->dead && onOwnLane(r->floor) &&
                inSkillArea(c->transform().localPosition().x, p, front, back))
                healed.emplace_back(r);
        }
        for (auto& r : healed)
            if (r) r->onHeal(skillpwr);
        return;
    }
    unitSound("Sounds/impact");
    // Targets are gathered first because a strike may change the field; each Ref is checked again
    // before its target is hit.
    std::vector<engine::Ref<GameObject>> hit;
    const std::size_t n = field->targetCount();
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* e = field->targetAt(i);
        if (!e || !e->activeInHierarchy()) continue;
        UnitTarget* t = field->targetUnitOf(i, e);
        if (!t || t->targetDead() || !onOwnLane(t->targetFloor())) continue;
        if (inSkillArea(e->transform().localPosition().x, p, front, back)) hit.emplace_back(e);
    }
    engine::Ref<RobotUnit> self(this);
    for (auto& ref : hit) {
        GameObject* e = ref.get();
        if (!e) continue;
        UnitTarget* t = targetOf(e);
        if (!t) continue;
        if (job == 2) {
            // One strike lands now and two more follow 0.25 s apart, each with 0.33 of the power:
            // skillpwr 300 gives about 99 three times. The later strikes read skillpwr again and
            // do nothing if the caster or target is gone.
            t->targetMagic(charidx, skillpwr * 0.33f);
            engine::tweens().delay(0.25f, e).setLoops(2).onStepComplete([self, ref] {
                RobotUnit* r = self.get();
                UnitTarget* u = targetOf(ref.get());
                if (r && u) u->targetMagic(r->charidx, r->skillpwr * 0.33f);
            });
        } else {
            // Fixed here for all three strikes, unlike pierce, which is read again at each one.
            // With atk 100 and skillpwr 200 each strike carries about 99.
            const float skillatk = (atk + skillpwr) * 0.33f;
            t->targetHit(charidx, skillatk, pierce, false);
            engine::tweens().delay(0.25f, e).setLoops(2).onStepComplete([self, ref, skillatk] {
                RobotUnit* r = self.get();
                UnitTarget* u = targetOf(ref.get());
                if (r && u) u->targetHit(r->charidx, skillatk, r->pierce, false);
            });
        }
    }
}

void RobotUnit::AiSkill() {
    if (dead || drag || stopupdate || decisionHalts()) return;
    if (!SkillValidInRange(skillfront, skillback)) return;
    // Without a button the cast goes straight to SkillClick; with one it goes through the button.
    // A unit with no button and neither policy flag does nothing here.
    if (policy_.skill.ownSchedule || (!SkillBtn && policy_.skill.withoutButton))
        SkillClick(nullptr);
    else if (SkillBtn)
        SkillBtn->ForceBtnClick();
}

// Has to run after each change of boosterSpeed, as the speeds and timers below hold values worked
// out from it and from the playing speed.
void RobotUnit::updateTimeBuf() {
    const float ps = playSpeed();
    if (!policy_.move.fullSpeedContract) {
        // Only the body's animation follows the speed; the walking speed stays as it is.
        if (skeletonHero) skeletonHero->timeScale = ps;
        return;
    }
    // Starts from origin_mspd and not from mspd, so repeated calls do not pile up: origin 2 at
    // playing speed 1 becomes 3.2 with the booster and 2 again after it.
    mspd = (origin_mspd * ps) * boosterSpeed;
    if (skeletonHero) skeletonHero->timeScale = ps * boosterSpeed;
    if (pilotSkeleton) pilotSkeleton->timeScale = ps * boosterSpeed;
    BattleField* field = gameScene.get();
    if (mainRobo && field) {
        const std::pair<CoolingBtn*, float> items[] = {{field->boosterBtn(), origin_booster_ctime},
                                                       {field->shieldBtn(), origin_shield_ctime},
                                                       {field->bombBtn(), origin_bomb_ctime}};
        for (const auto& [btn, ctime] : items) {
            if (!btn) continue;
            btn->cooltime = ctime;
            // The item buttons follow the playing speed alone, while the skill button below also
            // speeds up with the booster.
            btn->SetSpeed(ps);
        }
    }
    if (SkillBtn) SkillBtn->SetSpeed(ps * boosterSpeed);
    // Drops the earlier schedule, or each call would leave another repeating AiSkill running. The
    // wait therefore starts over whenever a booster begins or ends.
    cancelInvoke("AiSkill");
    if (policy_.skill.ownSchedule) {
        // The leader tries first, the fifth robot last; the first delay is divided by the speed
        // once more than the period.
        const float speed = ps * boosterSpeed;
        skillcooltime = 1.0f / (skillspd * 0.01f) / speed;
        // The factor grows by 0.16 per place: teamIdx 0 gives 0.36 and teamIdx 4 gives 1. With
        // skillspd 20 and speed 1 the cooldown is 5 s, so their first tries come after 1.9 s and
        // 5.1 s.
        const float factor = 1.0f - (static_cast<float>(5 - teamIdx) * 0.16f - 0.16f);
        const float first = skillcooltime * factor / speed + 0.1f;
        // Drawn once per call, so the same extra wait applies to each repeat until the schedule is
        // set up again.
        const float r = engine::Random::range(0.1f, 0.8f);
        invokeRepeating("AiSkill", first, skillcooltime + r);
        return;
    }
    const int autoOnPref = field ? field->storedAutoOn() : 1;
    if (autoOnPref >= 1) {
        // A short polling period, 0.5 s at speed 1; AiSkill itself decides at each try whether a
        // cast is possible.
        const float period = 0.5f / (ps * boosterSpeed);
        invokeRepeating("AiSkill", period, period);
    }
}

void RobotUnit::pilotskill() {
    if (dead || !attackValid()) return;
    // Four tries in ten go on, and each of the three items is then equally likely, about 13 % per
    // try.
    if (!(engine::Random::value() < 0.4f)) return;
    switch (engine::Random::range(0, 3)) {
        case 0:
            BoosterBtnClick();
            break;
        case 1:
            ShieldBtnClick();
            break;
        default:
            // Calls DropBomb and not BombClick, so the pilot's cut-in is not played.
            DropBomb();
            break;
    }
}

void RobotUnit::AiOff(GameObject& t, float time) {
    if (!autoOn) return;
    // Ends the delay of an earlier pause on the same object, which would otherwise switch AIOn
    // back on too soon. Other tweens bound to that object end with it.
    engine::tweens().kill(t);
    AIOn = false;
    engine::Ref<RobotUnit> self(this);
    engine::tweens().delay(time / playSpeed(), &t).onComplete([self] {
        // autoOn is checked again, so if it was turned off during the pause, AIOn stays off.
        if (RobotUnit* r = self.get(); r && r->autoOn) r->AIOn = true;
    });
}
