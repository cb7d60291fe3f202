// The hub tutorial: nine steps, each dimming the screen, lifting the one button to press above
// the dimming and pointing at it. The screens that take part call ShowTutorial when their
// step is due; finishing or skipping pays 100 rubies once.
#include <string>

#include "engine/core/tween.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/widgets/tutorial_finger.h"
#include "game/lobby/lobby_paths.h"
#include "game/lobby/lobby_scene.h"

namespace paths = lobby_paths;

namespace {

// The UI camera's parent, from which the button paths in tutorail_t are resolved; null when there
// is no UI camera.
engine::GameObject* uiRoot() {
    engine::GameObject* camera = LobbyScene::uiCamera();
    return camera ? camera->parent() : nullptr;
}

// Switched off and on again, so that its widgets settle under a new parent.
void refresh(engine::GameObject& obj) {
    obj.setActive(false);
    obj.setActive(true);
}

}  // namespace

void LobbyScene::ShowTutorial(float y, float delay) {
    showTutorialPopup(y, delay);
}

// Shows the step at tutorial_index in two stages: the overlay opens here and fades in after
// `delay`, and only when the fade ends does tutorialPoint lift the button. `y` is the height of
// the text, which lets a step keep it clear of its button. Does nothing once t1 marks the tutorial
// as done.
void LobbyScene::showTutorialPopup(float y, float delay) {
    GameManager* gm = GameManager::Instance();
    engine::GameObject* overlay = tutorialPopup.get();
    if (!gm || !overlay || gm->userData.t1 != 0) return;
    // A step still open is closed before the index is read, because the close callback set below
    // moves the index on.
    if (overlay->activeSelf())
        if (auto* popup = overlay->getComponent<UIPopup>()) popup->onCloseClicked();
    if (tutorial_index < 0 || tutorial_index >= static_cast<std::int32_t>(tutorail_t.size()))
        return;
    engine::GameObject* root = uiRoot();
    engine::GameObject* button =
        root ? root->find(tutorail_t[static_cast<std::size_t>(tutorial_index)]) : nullptr;
    // Nothing has been changed yet, so a step whose button is not on screen can be asked for again
    // with the same index.
    if (!button) return;
    const std::string text = gm->getString(tutorail_s[static_cast<std::size_t>(tutorial_index)]);
    // The parent is noted before tutorialPoint moves the button, as tutorialAdvance needs it to
    // put the button back.
    tutorialButton_ = button;
    tutorialParent_ = button->parent();

    // Ends a fade or finger delay left from an earlier step, which would otherwise act on this
    // one.
    engine::tweens().kill(overlay->transform().gameObject());
    auto* panel = overlay->getComponent<engine::UIPanel>();
    if (panel) panel->setAlpha(0.1f);
    if (engine::GameObject* finger = overlay->find(paths::kFinger)) finger->setActive(false);
    engine::Ref<LobbyScene> self(this);
    if (panel) {
        engine::Ref<engine::UIPanel> p(panel);
        engine::tweens()
            .value([p] { return p ? p->alpha() : 1.0f; },
                   [p](float a) {
                       if (p) p->setAlpha(a);
                   },
                   1.0f, 0.3f, overlay)
            .setDelay(delay)
            .onComplete([self] {
                if (self) self->tutorialPoint();
            });
    }
    overlay->setActive(true);
    if (engine::GameObject* label = overlay->find(paths::kText)) {
        engine::Vec3 at = label->transform().localPosition();
        at.y = y;
        label->transform().setLocalPosition(at);
        if (auto* l = label->getComponent<engine::UILabel>()) l->setText(text);
    }
    if (auto* popup = overlay->getComponent<UIPopup>())
        popup->OnCloseCallback = [self](engine::GameObject&) {
            if (self) self->tutorialAdvance();
        };
}

void LobbyScene::tutorialPoint() {
    engine::GameObject* overlay = tutorialPopup.get();
    engine::GameObject* button = tutorialButton_.get();
    if (!overlay || !button) return;
    // Moved before the finger is placed, since the local position read below must be relative to
    // the overlay.
    button->setParent(overlay, true);
    // Above the dimming of the overlay.
    if (engine::GameObject* finger = overlay->find(paths::kFinger)) {
        pointFingerAt(*finger, button->transform().localPosition());
        engine::Ref<engine::GameObject> f(finger);
        // Tied to the overlay, so the kill in showTutorialPopup also stops a finger that is still
        // waiting.
        engine::tweens().delay(0.4f, overlay).onComplete([f] {
            if (f) f->setActive(true);
        });
    }
    refresh(*button);
}

// Runs when the overlay closes: moves on to the next step and returns the lifted button to where
// it came from.
void LobbyScene::tutorialAdvance() {
    tutorial_index += 1;
    engine::GameObject* button = tutorialButton_.get();
    engine::GameObject* parent = tutorialParent_.get();
    // Cleared at once, so a further close finds no button to move.
    tutorialButton_ = nullptr;
    tutorialParent_ = nullptr;
    if (!button) return;
    // If the overlay closed before its fade ended, the button never left its parent and stays put.
    if (parent && button->parent() != parent) button->setParent(parent, true);
    refresh(*button);
}

// Ends the tutorial for both finishing and skipping. An open step is closed through its popup, so
// that the close callback gives the lifted button back.
void LobbyScene::tutorial_done() {
    GameManager* gm = GameManager::Instance();
    // Paid once: a second dialog's yes or a second press finds the tutorial done.
    if (!gm || gm->userData.t1 != 0) return;
    if (engine::GameObject* overlay = tutorialPopup.get())
        if (overlay->activeSelf())
            if (auto* popup = overlay->getComponent<UIPopup>()) popup->onCloseClicked();
    // The mark and its rubies are stored together: never one without the other.
    gm->userData.t1 = 1;
    gm->saveReward(100, {std::string(ServerDataKeys::userData)});
    gm->Effect_sound("Sounds/itemget");
    UpdateRuby();
    gm->AlertDialog(engine::format(
        gm->getString("튜토리얼이 완료되어\n루비 {0}개를 보상으로 받았습니다."), 100));
}

// With a null object the tutorial ends without a question; with a pressed button the player has to
// confirm first.
void LobbyScene::TutorialSkip(engine::GameObject* g) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (!g) {
        if (gm->userData.t1 == 0) tutorial_done();
        return;
    }
    engine::Ref<LobbyScene> self(this);
    gm->Dialog("", gm->getString("튜토리얼을 종료 하시겠습니까?"), [self] {
        if (self) self->tutorial_done();
    });
}
