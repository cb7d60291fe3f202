// The scene-wide dark effect when the last enemy or the last robot dies, and the skill cut-in.

#include "engine/core/engine.h"
#include "engine/core/tween.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "game/battle/game_scene.h"
#include "game/core/services/game_services.h"
#include "game/core/widgets/toggle_btn.h"

namespace {

// Accepts null, so callers can pass an optional object's parent without testing it first.
void setActive(engine::GameObject* obj, bool on) {
    if (obj) obj->setActive(on);
}

}  // namespace

void GameScene::BG_blackEffect(engine::Vec3 cam_pos) {
    if (bgeffect) return;
    battle_scene::darkZoom(*this, cam_pos);
}

// Shrinks the field to 0.78, holds it and restores it while the skill's name and a copy of the
// pilot are shown. The position and the first skeleton are ignored. bgeffect stays set from here
// until DeleteBGBlackEffect, which keeps a second cut-in or BG_blackEffect from starting on top.
void GameScene::BG_SkillEffect(engine::Vec3, const std::string& title, engine::SkeletonAnimation*,
                               engine::SkeletonAnimation* pilotSkeleton) {
    if (bgeffect) return;
    bgeffect = true;
    setActive(skillGrid ? skillGrid->gameObject().parent() : nullptr, false);
    if (bgSkeleton) bgSkeleton->setColor(engine::Color{0, 0, 0, 1});
    auto all = allSkeletons();
    // Durations shrink as play speed rises: with a tween time scale of 2 and a playSpeed of 2 this
    // gives 2 × 0.3 / 2 = 0.3. playSpeed must not be zero.
    const float fadetime = engine::tweens().timeScale() * 0.3f / playSpeed;
    if (skillRobotName) {
        setActive(skillRobotName->gameObject().parent(), true);
        skillRobotName->setText(gameServices().getString(title));
    }
    // The delayed callback below outlives this call, so it holds a Ref and checks it instead of
    // keeping the raw pointer.
    engine::Ref<engine::SkeletonAnimation> pilot(pilotSkeleton);
    if (skillpilotSkeleton) {
        if (pilotSkeleton) {
            skillpilotSkeleton->gameObject().setActive(true);
            // The cut-in borrows the pilot's skeleton data, which has to be assigned before
            // initialize rebuilds from it. The field's own pilot is hidden meanwhile.
            skillpilotSkeleton->setSkeletonData(pilotSkeleton->skeletonData());
            skillpilotSkeleton->initialize(true);
            skillpilotSkeleton->timeScale = playSpeed;
            pilotSkeleton->gameObject().setActive(false);
        } else {
            skillpilotSkeleton->gameObject().setActive(false);
        }
    }
    // With no field to scale, no tween would ever finish the effect, so it ends here and bgeffect
    // is released.
    if (!GameChild) {
        DeleteBGBlackEffect(all);
        return;
    }
    const float wait = engine::tweens().timeScale() * 1.6f / playSpeed;
    engine::Ref<GameScene> self(this);
    // With both scales at 1, the field shrinks for 0.3, waits 1.6 and grows back for 0.3, ending
    // at 2.2.
    engine::tweens()
        .scale(GameChild->transform(), 0.78f, fadetime)
        .setEase(engine::Ease::OutQuad)
        .onComplete([self, all, fadetime, wait] {
            GameScene* s = self.get();
            if (!s || !s->GameChild) return;
            engine::tweens()
                .scale(s->GameChild->transform(), 1.0f, fadetime)
                .setDelay(wait)
                .setEase(engine::Ease::OutQuad)
                .onComplete([self, all] {
                    if (self) self->DeleteBGBlackEffect(all);
                });
        });
    if (autoToggleBtn) {
        // Counted from the start of the cut-in, so the name goes at 1.6, before the field begins
        // to grow at 1.9.
        engine::tweens().delay(wait, &autoToggleBtn->gameObject()).onComplete([self, pilot] {
            if (engine::SkeletonAnimation* p = pilot.get()) p->gameObject().setActive(true);
            GameScene* s = self.get();
            if (s && s->skillRobotName) setActive(s->skillRobotName->gameObject().parent(), false);
        });
    }
}

void GameScene::DeleteBGBlackEffect(
    const std::vector<engine::Ref<engine::SkeletonAnimation>>& all) {
    bgeffect = false;
    battle_scene::endDarkZoom(*this, all);
}
