// The battle tutorial of the campaign scene: seven steps that each point at one control (the
// leader robot, the auto toggle, the shield, booster and bomb buttons, the leader's skill and
// the speed toggle) before the first stage of an account starts.

#include <string>

#include "engine/core/tween.h"
#include "engine/text/format.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_tweens.h"
#include "game/battle/campaign_paths.h"
#include "game/battle/game_scene.h"
#include "game/battle/scene_units.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/tutorial_finger.h"

namespace {

constexpr const char* kDoneText = "튜토리얼이 완료되어\n루비 {0}개를 보상으로 받았습니다.";
constexpr const char* kSkipText = "튜토리얼을 종료 하시겠습니까?";
constexpr int kReward = 100;

engine::GameObject* uiRoot() {
    engine::UICamera* cam = engine::UICamera::main();
    if (!cam) return nullptr;
    engine::GameObject* parent = cam->gameObject().parent();
    return parent ? parent : &cam->gameObject();
}

// Switches an object off and on again so that its widgets take their new place.
void refresh(engine::GameObject& obj) {
    obj.setActive(false);
    obj.setActive(true);
}

}  // namespace

void GameScene::startTutorial() {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->userData.t2 != 0) return;
    const std::string leader = gm->userData.teamlist.empty() ? "" : gm->userData.teamlist[0];
    for (std::string& path : tutorail_t) {
        const auto at = path.find(campaign_paths::kLeaderPlaceholder);
        if (at != std::string::npos)
            path.replace(at, campaign_paths::kLeaderPlaceholder.view().size(), leader);
    }
    engine::Ref<GameScene> self(this);
    engine::tweens().delay(3.0f / playSpeed, &gameObject()).onComplete([self] {
        if (self) self->showTutorialPopup(0.0f, 1.0f);
    });
}

engine::GameObject* GameScene::tutorialTarget(std::int32_t index) const {
    if (index < 0 || index >= static_cast<std::int32_t>(tutorail_t.size())) return nullptr;
    engine::GameObject* root = uiRoot();
    return root ? root->find(tutorail_t[static_cast<std::size_t>(index)]) : nullptr;
}

// A step whose button cannot be pressed (a leader without a pilot has its item buttons
// disabled) would hold the tutorial, and with it the first stage, for good: it is passed over.
void GameScene::skipDisabledTutorialSteps() {
    while (tutorial_index < static_cast<std::int32_t>(tutorail_t.size())) {
        engine::GameObject* target = tutorialTarget(tutorial_index);
        auto* btn = target ? target->getComponentInChildren<CoolingBtn>(true) : nullptr;
        if (!btn || !btn->Disabled) return;
        ++tutorial_index;
    }
}

void GameScene::showTutorialPopup(float y, float delay) {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->userData.t2 != 0 || !tutorialPopup) return;
    auto* popup = tutorialPopup->getComponent<UIPopup>();
    if (tutorialPopup->activeSelf() && popup) popup->onCloseClicked(nullptr);

    skipDisabledTutorialSteps();
    // Past the last step nothing is left to show: the speed toggle completes the tutorial.
    if (tutorial_index >= static_cast<std::int32_t>(tutorail_t.size())) return;
    engine::GameObject* target = tutorialTarget(tutorial_index);
    const std::string text = gm->getString(tutorail_s[static_cast<std::size_t>(tutorial_index)]);

    engine::GameObject& overlay = *tutorialPopup;
    engine::tweens().kill(overlay);
    auto* panel = overlay.getComponent<engine::UIPanel>();
    if (panel) panel->setAlpha(0.1f);
    engine::GameObject* finger = overlay.find(campaign_paths::kFinger);
    if (finger) finger->setActive(false);

    tutorialTargetObj_ = target;
    tutorialTargetParent_ = target ? target->parent() : nullptr;
    engine::Ref<GameScene> self(this);
    engine::Ref<engine::GameObject> targetRef(target);
    engine::Ref<engine::GameObject> fingerRef(finger);
    engine::Ref<engine::GameObject> overlayRef(&overlay);
    auto arrive = [self, targetRef, fingerRef, overlayRef] {
        engine::GameObject* t = targetRef.get();
        engine::GameObject* o = overlayRef.get();
        if (!self || !t || !o) return;
        // The target is lifted above the dimmed screen.
        t->setParent(o, true);
        if (engine::GameObject* f = fingerRef.get()) {
            pointFingerAt(*f, t->transform().localPosition());
            engine::Ref<engine::GameObject> fr(f);
            engine::tweens().delay(0.4f, o).onComplete([fr] {
                if (fr) fr->setActive(true);
            });
        }
        refresh(*t);
    };
    if (panel) {
        engine::tweenAlpha(*panel, 1.0f, 0.3f)
            .setDelay(delay)
            .setTarget(&overlay)
            .onComplete(arrive);
    } else {
        engine::tweens().delay(delay, &overlay).onComplete(arrive);
    }

    overlay.setActive(true);
    if (engine::GameObject* label = overlay.find(campaign_paths::kText)) {
        engine::Vec3 p = label->transform().localPosition();
        label->transform().setLocalPosition({p.x, y, p.z});
        if (auto* l = label->getComponent<engine::UILabel>()) l->setText(text);
    }
    if (popup) {
        popup->OnCloseCallback = [self](engine::GameObject&) {
            GameScene* s = self.get();
            if (!s) return;
            s->tutorial_index += 1;
            engine::GameObject* t = s->tutorialTargetObj_.get();
            engine::GameObject* parent = s->tutorialTargetParent_.get();
            if (t && parent) {
                t->setParent(parent, true);
                refresh(*t);
            }
            s->tutorialTargetObj_ = nullptr;
        };
    }
}

void GameScene::tutorial_done() {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->userData.t2 != 0) return;
    if (tutorialPopup && tutorialPopup->activeSelf())
        if (auto* popup = tutorialPopup->getComponent<UIPopup>()) popup->onCloseClicked(nullptr);
    // The mark and its rubies are stored together: never one without the other.
    gm->userData.t2 = 1;
    gm->saveReward(kReward, {"userData"});
    gm->Effect_sound("Sounds/itemget");

    engine::Ref<GameScene> self(this);
    auto startStage = [self] {
        GameScene* s = self.get();
        if (!s || s->tutorialStageStarted_) return;
        s->tutorialStageStarted_ = true;
        if (s->waveManager) scene_units::startWaves(*s->waveManager);
        s->lapsecs = 0.0f;
    };
    gm->AlertDialog(engine::format(gm->getString(kDoneText), kReward), startStage);
    // Closing the alert with the back key or its close button starts the stage as well: the
    // player would otherwise be left on a field where nothing ever comes.
    if (engine::UICamera* cam = engine::UICamera::main())
        if (engine::GameObject* alert = cam->gameObject().find("AlertDialog"))
            if (auto* popup = alert->getComponent<UIPopup>())
                popup->OnCloseCallback = [startStage](engine::GameObject&) { startStage(); };
}

void GameScene::TutorialSkip(engine::GameObject* g) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (!g) {
        if (gm->userData.t2 == 0) tutorial_done();
        return;
    }
    engine::Ref<GameScene> self(this);
    gm->Dialog("", gm->getString(kSkipText), [self] {
        if (self) self->tutorial_done();
    });
}
