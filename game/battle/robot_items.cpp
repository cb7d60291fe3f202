// The robot unit's items: booster, shield and bomb run.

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

// ---- items --------------------------------------------------------------------------------------

void RobotUnit::setItemLabel(engine::UILabel* label, long long count) {
    if (label) label->setText(std::to_string(count));
}

// boosterSpeed is a bare factor that updateTimeBuf turns into walking and animation speed, so the
// start and the end of a booster both set the factor first and call it afterwards. Where
// fullSpeedContract is off, updateTimeBuf leaves the factor unused.
void RobotUnit::BoosterBtnClick() {
    BattleField* field = gameScene.get();
    CoolingBtn* btn = field ? field->boosterBtn() : nullptr;
    // A dead unit is refused in every family; needFight also refuses a stopped unit or a halted
    // decision, stopOnResult the halted decision alone. With items::buttons() both flags are
    // false, so a stopped unit may still use the item.
    if (dead || (policy_.items.needFight && (stopupdate || decisionHalts())) ||
        (policy_.items.stopOnResult && decisionHalts())) {
        if (btn) btn->clearCooldown();
        return;
    }
    unitSound("Sounds/boxopen");
    engine::Ref<RobotUnit> self(this);
    if (GameObject* fx = boosterT.get()) {
        // Ends the delay of a booster still running, which is bound to the same object; otherwise
        // that older delay would hide the effect and reset the speed partway through the new use.
        if (policy_.items.restart) engine::tweens().kill(*fx);
        fx->setActive(true);
        // The unit may be gone when the delay ends, so the callback reaches it through the Ref.
        // The duration is not divided by the playing speed.
        engine::tweens().delay(boosterduraiton, fx).onComplete([self] {
            RobotUnit* r = self.get();
            if (!r) return;
            if (r->boosterT) r->boosterT->setActive(false);
            r->boosterSpeed = 1.0f;
            r->updateTimeBuf();
        });
    }
    boosterSpeed = 1.6f;
    updateTimeBuf();
    if (UserData* ud = field ? field->fieldUserData() : nullptr) {
        ud->booster -= 1;
        if (ud->booster == 0 && btn) btn->setDisable(true);
        setItemLabel(field->boosterNum(), ud->booster);
    }
}

void RobotUnit::ShieldBtnClick() {
    BattleField* field = gameScene.get();
    CoolingBtn* btn = field ? field->shieldBtn() : nullptr;
    if (dead || (policy_.items.needFight && (stopupdate || decisionHalts())) ||
        (policy_.items.stopOnResult && decisionHalts())) {
        if (btn) btn->clearCooldown();
        return;
    }
    unitSound("Sounds/shield");
    if (GameObject* fx = shieldT.get()) {
        if (policy_.items.restart) engine::tweens().kill(*fx);
        fx->setActive(true);
        // The end of a shield changes nothing on the unit here, so the callback holds the effect
        // object instead of the unit.
        engine::Ref<GameObject> fxRef(fx);
        engine::tweens().delay(shieldduraiton, fx).onComplete([fxRef] {
            if (GameObject* o = fxRef.get()) o->setActive(false);
        });
    }
    if (UserData* ud = field ? field->fieldUserData() : nullptr) {
        ud->shield -= 1;
        if (ud->shield == 0 && btn) btn->setDisable(true);
        setItemLabel(field->shieldNum(), ud->shield);
    }
}

void RobotUnit::BombClick() {
    if (dead || (policy_.items.needFight && (stopupdate || decisionHalts())) ||
        (policy_.items.stopOnResult && decisionHalts()))
        return;
    BattleField* field = gameScene.get();
    // The pilot's cut-in is an extra: without a pilot or a cut-in object the bombs still fall.
    if (pilotData && field) {
        if (SkeletonAniDone* cut = field->bombPilot()) {
            cut->gameObject().setActive(true);
            unitSound("Sounds/basehelp");
            if (GameObject* gc = field->gameChild(); gc && gc->transform().localScale().x < 1.0f)
                field->endDarkZoom();
            cut->SkeletonAniDoneSetAnimation("bomb", false, 0.0f,
                                             skeletonHero ? skeletonHero->timeScale : 1.0f);
        }
    }
    DropBomb();
}

// Spends one bomb, picks the places, then starts one delayed shot per place. It does not check for
// a dead unit itself; BombClick and pilotskill do so before calling it.
void RobotUnit::DropBomb() {
    BattleField* field = gameScene.get();
    if (!field) return;
    unitSound("Sounds/plane");
    if (UserData* ud = field->fieldUserData()) {
        ud->bomb -= 1;
        if (ud->bomb == 0)
            if (CoolingBtn* b = field->bombBtn()) b->setDisable(true);
        setItemLabel(field->bombNum(), ud->bomb);
    }
    if (engine::SkeletonAnimation* plane = field->skeletonPlane()) {
        plane->timeScale = skeletonHero ? skeletonHero->timeScale : 1.0f;
        plane->state().clearTrack(0);
        plane->state().setAnimation(0, "plane", false);
    }
    std::vector<float> E;
    const std::size_t n = field->targetCount();
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* e = field->targetAt(i);
        if (e && e->activeInHierarchy())
            E.push_back(e->transform().localPosition().x + policy_.items.bombAimOffset);
    }
    // Twenty fixed places: from −60 they reach −60 + 30 × 19 = 510, from −540 they reach 30.
    std::vector<float> F;
    for (int i = 0; i < 20; ++i)
        F.push_back(policy_.items.bombFallbackFrom + 30.0f * static_cast<float>(i));
    std::vector<float> targets;
    for (int b = 0; b < bombnum; ++b) {
        // The list is chosen anew for each bomb, so once the aimed places run out the draw goes on
        // with the fixed ones: with 3 shown targets and bombnum 5, three bombs are aimed and two
        // fall on fixed places.
        std::vector<float>& L = E.empty() ? F : E;
        // More bombs than places: the surplus is not dropped (there is no place left to draw).
        if (L.empty()) break;
        // The upper bound has to be exclusive, as idx is used directly as an index. Erasing the
        // drawn place keeps two bombs from sharing one draw.
        const int idx = engine::Random::range(0, static_cast<int>(L.size()));
        targets.push_back(L[static_cast<std::size_t>(idx)]);
        L.erase(L.begin() + idx);
    }
    // The draw order is random; sorting by x lets the index below stand for the place from left to
    // right.
    std::sort(targets.begin(), targets.end());
    const float ps = playSpeed();
    GameObject* layer = field->arrowLayer();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const float x = targets[i];
        GameObject* bomb = engine::Templates::instantiate("Prefabs/range/bomb", layer);
        if (!bomb) continue;
        bomb->setName(std::string(policy_.shots.shotTag) + "_bomb");
        bomb->transform().setLocalPosition({x, 500.0f, 0.0f});
        bomb->transform().setLocalScale(1.0f);
        bomb->transform().setLocalRotationZ(180.0f);
        Arrow* arrow = bomb->getComponent<Arrow>();
        if (arrow && arrow->skeletonArrow)
            if (engine::MeshRenderer* m = arrow->skeletonArrow->meshRenderer())
                m->setSortingOrder(static_cast<int>(x) + 500);
        // Without an Arrow nothing here could shoot the bomb, so the new object is removed instead
        // of being left hanging at its start height.
        if (!arrow) {
            engine::destroy(*bomb);
            continue;
        }
        engine::Ref<Arrow> aref(arrow);
        const float power = bombpower;
        // With 5 places and the rightmost first, index 4 gets turn 0 and index 0 gets turn 4,
        // which waits 4 × 0.06 = 0.24 s at playing speed 1.
        const std::size_t turn = policy_.items.bombsRightFirst ? targets.size() - 1 - i : i;
        engine::tweens()
            .delay(static_cast<float>(turn) * 0.06f / ps, bomb)
            .onComplete([aref, x, power, ps] {
                // Power and speed are the values captured at the drop, so a later change of
                // playing speed does not alter bombs still waiting. The aim keeps the bomb's own
                // x, straight below its start.
                if (Arrow* a = aref.get()) a->shoot("bomb", {x, 0.0f, 0.0f}, power, ps * 800.0f);
            });
    }
}
