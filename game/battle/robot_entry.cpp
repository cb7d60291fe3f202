// The robot unit's entry: the run-in at a stage, duel or raid start and the run-off at a clear.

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

// ---- run-in and run-off -----------------------------------------------------------------------

void RobotUnit::refreshItemButtons() {
    // Only the main robot drives the item buttons; for the others this does nothing.
    BattleField* field = gameScene.get();
    if (!field || !mainRobo) return;
    UserData* ud = field->fieldUserData();
    CoolingBtn* buttons[] = {field->boosterBtn(), field->shieldBtn(), field->bombBtn()};
    // The counts stand in the same order as the buttons, and the loop pairs them by index. Missing
    // user data counts as 0, so those buttons are disabled.
    const long long counts[] = {ud ? ud->booster : 0, ud ? ud->shield : 0, ud ? ud->bomb : 0};
    for (int i = 0; i < 3; ++i) {
        if (!buttons[i]) continue;
        buttons[i]->clearCooldown();
        buttons[i]->setDisable(!pilotData || counts[i] <= 0);
    }
}

// Prepares the robot for a start. Depending on policy it stands and waits, runs in and fights at
// once, or runs in and idles until FightStart.
void RobotUnit::InitPlayer(float _sec) {
    if (!policy_.entry.runsIn) {
        // No run-in: full health where the unit stands, halted for 2 s after `_sec`.
        drag = false;
        kick = false;
        dragNum = 0;
        setHp(MaxHealth);
        if (skeletonHero) skeletonHero->setAlpha(1.0f);
        stopupdate = true;
        const float ps = playSpeed();
        engine::Ref<RobotUnit> self(this);
        // The halt is the start delay plus 2 s, both divided by play speed: with _sec 1 at speed 2
        // it lasts 0.5 + 1 = 1.5 s.
        engine::tweens().delay(2.0f / ps).setDelay(_sec / ps).onComplete([self] {
            if (RobotUnit* r = self.get()) r->stopupdate = false;
        });
        SetAnimation("idle", true);
        return;
    }
    BattleField* field = gameScene.get();
    // A robot that is halted until the fight keeps its present health and its kick or punch turn;
    // one that fights at once starts afresh.
    const bool refill = !policy_.entry.haltedUntilFight;
    drag = false;
    if (refill) kick = false;
    dragNum = 0;
    if (refill) setHp(MaxHealth);
    refreshItemButtons();
    if (SkillBtn) SkillBtn->clearCooldown();
    if (skeletonHero) skeletonHero->setAlpha(1.0f);
    if (field && refill) field->clearRootList();
    // Holds the tick back during the run-in, since playerUpdate would otherwise start walks that
    // compete with the entry tween.
    stopupdate = true;
    SetAnimation("run", true);
    if (pilotSkeleton && refill) pilotSkeleton->gameObject().setActive(true);
    if (policy_.display.overHead() && healthBar) healthBar->transform().setLocalY(headendYpos);

    engine::Transform& t = transform();
    // With a given time only x is shifted, so the robot keeps its current height. A time of 0
    // restores the whole start position and takes 1.6 s.
    if (_sec != 0.0f) {
        t.setLocalX(StartPos.x + policy_.entry.from);
    } else {
        t.setLocalPosition({StartPos.x + policy_.entry.from, StartPos.y, StartPos.z});
        _sec = 1.6f;
    }
    const float ps = playSpeed();
    const float wait = policy_.entry.delay / ps;
    if (policy_.entry.haltedUntilFight)
        unitSound("Sounds/run", engine::Random::range(0.0f, 0.2f));
    else
        unitSound("Sounds/run", engine::Random::range(wait - 0.4f, wait - 0.2f));
    engine::Ref<RobotUnit> self(this);
    engine::tweens()
        .moveLocalX(t, StartPos.x, _sec / ps)
        .setDelay(wait)
        .setEase(engine::Ease::Linear)
        .onComplete([self] {
            RobotUnit* r = self.get();
            if (!r) return;
            if (!r->policy_.entry.haltedUntilFight) {
                // The flag must be cleared first, because playerUpdate returns while it is set.
                // The direct call lets the robot act on arrival without waiting for a tick.
                r->stopupdate = false;
                r->playerUpdate();
            } else {
                r->SetAnimation("idle", true);
            }
        });
    if (SkillBtn) {
        if (policy_.skill.startsRandom)
            SkillBtn->coolDown(engine::Random::range(0.4f, 0.8f));
        else
            SkillBtn->coolDown(static_cast<float>(5 - teamIdx) * 0.16f - 0.1f);
    }
    if (policy_.body.growsAtEntry)
        if (engine::CircleCollider2D* c = collider())
            c->setRadius(c->radius() * policy_.body.colliderGrowth);
}

// Releases the halt left by InitPlayer and starts the repeating tick, first due one updateSec
// later. dieNow cancels it by the same name.
void RobotUnit::FightStart() {
    stopupdate = false;
    invokeRepeating("playerUpdate", BattleField::updateSec, BattleField::updateSec);
}

// Runs the robot off to the right after a pause of 0.5 s at normal speed. Until the pause ends the
// robot is not halted by this call.
void RobotUnit::runToEnd(float _sec) {
    const float ps = playSpeed();
    engine::Ref<RobotUnit> self(this);
    engine::tweens().delay(0.5f / ps, &gameObject()).onComplete([self, _sec, ps] {
        RobotUnit* r = self.get();
        if (!r) return;
        r->stopupdate = true;
        unitSound("Sounds/run", engine::Random::range(0.0f, 0.2f));
        r->SetAnimation("run", true);
        // The turn comes after "run" is set, because under turnsOnlyIdle setAniDirection ignores a
        // robot that is in another animation, such as an attack.
        r->setAniDirection(true);
        engine::Transform& t = r->transform();
        engine::tweens()
            .moveLocalX(t, t.localPosition().x + 1100.0f, _sec / ps)
            .setEase(engine::Ease::Linear)
            .onComplete([self] {
                // Once off, the robot is put back at the x where a run-in begins.
                if (RobotUnit* u = self.get())
                    u->transform().setLocalX(u->StartPos.x + u->policy_.entry.from);
            });
    });
}
