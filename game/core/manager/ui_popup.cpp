/*
 * Takes a popup from a button click to its closing, freezes and unfreezes the game around it, and
 * picks the popup that the back key acts on. Each button handler runs the opener's callback and
 * then OnFinished, where the close check can still keep the popup open. Hiding the popup leads to
 * onDisable, which cancels a freeze still pending or lifts one in force. The back key closes
 * through the same handler as the close button, so both follow one path.
 */
#include "game/core/manager/ui_popup.h"

#include "engine/core/engine.h"
#include "engine/core/tween.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/camera.h"
#include "engine/ui/events.h"
#include "engine/ui/input.h"
#include "engine/ui/widget.h"
#include "game/core/manager/detail/manager_state.h"
#include "game/core/manager/game_manager.h"

namespace {

// The object that holds the main camera (the UI root), or null without a UI camera.
engine::GameObject* uiRoot() {
    engine::UICamera* cam = engine::UICamera::main();
    if (!cam) return nullptr;
    // A camera without a parent serves as the root itself, so the searches then cover only what
    // lies under the camera.
    engine::GameObject* holder = cam->gameObject().parent();
    return holder ? holder : &cam->gameObject();
}

}  // namespace

void UIPopup::awake() {
    wireButtons();
}

void UIPopup::start() {
    wireButtons();
}

// Runs twice, from awake and start. Assigning onClicked replaces the earlier handler, so a click
// still runs the callback once. The handlers hold a Ref and test it, so a click arriving after the
// popup is gone does nothing.
void UIPopup::wireButtons() {
    const engine::Ref<UIPopup> self(this);
    if (yesButton) {
        yesButton->onClicked = [self](engine::GameObject& go) {
            if (self) self->onYesClicked(&go);
        };
    }
    if (noButton) {
        noButton->onClicked = [self](engine::GameObject& go) {
            if (self) self->onNoClicked(&go);
        };
    }
    if (closeButton) {
        closeButton->onClicked = [self](engine::GameObject& go) {
            if (self) self->onCloseClicked(&go);
        };
    }
}

void UIPopup::onCloseClicked(engine::GameObject* go) {
    (void)go;
    const engine::Ref<UIPopup> self(this);
    if (OnCloseCallback) OnCloseCallback(gameObject());
    // The callback may have removed this popup, so the Ref is tested before any member is touched
    // again.
    if (self) OnFinished();
}

void UIPopup::onYesClicked(engine::GameObject* go) {
    (void)go;
    const engine::Ref<UIPopup> self(this);
    if (OnYesCallback) {
        // A copy: the callback may set a new one on this popup.
        auto callback = OnYesCallback;
        callback(gameObject());
    }
    if (self) OnFinished();
}

void UIPopup::onNoClicked(engine::GameObject* go) {
    (void)go;
    const engine::Ref<UIPopup> self(this);
    if (OnNoCallback) {
        auto callback = OnNoCallback;
        callback(gameObject());
    }
    if (self) OnFinished();
}

// The close sound plays before the check is asked, so it is heard even when the check keeps the
// popup open.
void UIPopup::OnFinished() {
    if (GameManager* gm = GameManager::_instance.get()) gm->Effect_sound("Sounds/popupclose");
    if (checkBeforeCloseCallback && checkBeforeCloseCallback()) return;
    // Hiding comes first and sets off onDisable, so a frozen game runs again before the delayed
    // removal is requested.
    gameObject().setActive(false);
    if (objectdestoy) engine::destroy(gameObject(), 0.4f);
}

// Does nothing if the game already stands still; this popup then records no skeletons of its own.
void UIPopup::timePause() {
    if (engine::Time::timeScale() == 0.0f) return;
    // A second request while one is pending freezes once.
    if (freezePending_) return;
    freezePending_ = true;
    const engine::Ref<UIPopup> self(this);
    // The tween serves as a 0.2 s timer. It also brings the popup's local z to 0, so a popup
    // placed at another z would move.
    freezeTimer_ = engine::tweens().moveLocalZ(transform(), 0.0f, 0.2f).onComplete([self] {
        if (!self) return;
        // Reset before freezing, so that onDisable later sees a freeze in force and not one still
        // pending.
        self->freezePending_ = false;
        self->freeze();
    });
}

void UIPopup::freeze() {
    allSkeletons.clear();
    if (engine::GameObject* root = uiRoot()) {
        for (auto* skeleton : root->getComponentsInChildren<engine::SkeletonAnimation>(false)) {
            // Skeletons that are inactive or disabled now are not recorded, so timeReStart won't
            // touch their speed.
            if (!skeleton->isActiveAndEnabled()) continue;
            skeleton->timeScale = 0.0f;
            allSkeletons.emplace_back(skeleton);
        }
    }
    engine::tweens().setTimeScale(0.0f);
    engine::Time::setTimeScale(0.0f);
}

void UIPopup::timeReStart() {
    engine::tweens().setTimeScale(1.0f);
    engine::Time::setTimeScale(1.0f);
    for (auto& skeleton : allSkeletons)
        if (skeleton) skeleton->timeScale = 1.0f;
}

void UIPopup::onDisable() {
    // A popup closed before its freeze took hold does not freeze the game afterwards.
    if (freezePending_) {
        freezePending_ = false;
        freezeTimer_.kill();
    }
    // The test looks at the global time scale, not at who froze the game. A popup that closes over
    // a game meant to stay frozen needs restoretimer set to false.
    if (engine::Time::timeScale() == 0.0f && restoretimer) timeReStart();
}

engine::UIPanel* UIPopup::panel() const {
    return getComponent<engine::UIPanel>();
}

UIPopup* UIPopup::findTopPopup() {
    std::vector<UIPopup*> popups;
    if (engine::GameObject* root = uiRoot()) {
        popups = root->getComponentsInChildren<UIPopup>(false);
    } else {
        popups = engine::findObjectsOfType<UIPopup>(false);
    }
    UIPopup* best = nullptr;
    int bestDepth = 0;
    for (UIPopup* p : popups) {
        if (!p->isActiveAndEnabled()) continue;
        engine::UIPanel* panel = p->panel();
        if (!panel || panel->depth() <= -100) continue;
        // The test for no candidate yet lets a first panel of negative depth win although
        // bestDepth starts at 0. With depths -50, 20 and 20 the result moves from the first to the
        // second and stays there.
        if (!best || panel->depth() > bestDepth) {
            best = p;
            bestDepth = panel->depth();
        }
    }
    return best;
}

// ---- the scene's back key and tap ripple --------------------------------------------------------

void SceneBackKey::update() {
    if (engine::Input::getKeyDown(engine::KeyCode::Escape)) {
        if (UIPopup* top = UIPopup::findTopPopup()) {
            if (onPopup && onPopup(*top)) return;
            top->onCloseClicked(nullptr);
        } else if (onNoPopup) {
            onNoPopup();
        }
        // A frame with the back key down ends here, so a tap in that same frame shows no ripple.
        return;
    }
    if (ripple && engine::Input::getMouseButtonDown(0)) {
        engine::GameObject& r = *ripple;
        r.setActive(false);
        r.setActive(true);
        const engine::Vec3 world = engine::UICamera::toWorld(engine::Input::mousePosition());
        // The ripple keeps its own z, so only its place on the screen follows the pointer.
        const engine::Vec3 now = r.transform().position();
        r.transform().setPosition({world.x, world.y, now.z});
    }
}

void SceneBackKey::askQuit() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->Dialog("", gm->getString("게임을 종료 하시겠습니까?"),
               [] { manager_detail::quitApplication(); });
}
