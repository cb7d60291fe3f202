#pragma once
// The popup base every popup of the game carries, and the per-frame back-key and tap-ripple
// rule every scene applies.
//
// UIPopup wires the popup's yes, no and close buttons (set by the template before the popup
// wakes) to the callbacks its opener sets, asks an optional close check before closing, hides the
// popup or removes it 0.4 s after it closed, and can freeze the game (engine time, tween time and
// the skeletal animations under the UI root) while it is open.

#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/tween.h"

namespace engine {
class UIEventListener;
class UIPanel;
class SkeletonAnimation;
}  // namespace engine

class UIPopup : public engine::Behaviour {
  public:
    using OnYesClick = std::function<void(engine::GameObject&)>;
    using OnCloseClick = std::function<void(engine::GameObject&)>;
    using checkBeforeClose = std::function<bool()>;

    // ---- fields, in declaration order -----------------------------------------------------
    engine::Ref<engine::UIEventListener> yesButton;
    engine::Ref<engine::UIEventListener> noButton;
    engine::Ref<engine::UIEventListener> closeButton;
    OnYesClick OnYesCallback;
    OnYesClick OnNoCallback;
    OnCloseClick OnCloseCallback;
    // Asked before closing; true keeps the popup open.
    checkBeforeClose checkBeforeCloseCallback;
    // Remove the popup 0.4 s after it closes (otherwise it is only hidden).
    bool objectdestoy = false;
    // When the popup is disabled while the game is frozen, unfreeze it.
    bool restoretimer = true;
    // The animations this popup froze.
    std::vector<engine::Ref<engine::SkeletonAnimation>> allSkeletons;

    // Freezes the game 0.2 s later (nothing when it is frozen already).
    void timePause();
    // Unfreezes the game.
    void timeReStart();
    // Close handler: runs OnCloseCallback with the popup's object, then OnFinished. `go` is
    // ignored (the back key passes none).
    void onCloseClicked(engine::GameObject* go = nullptr);
    void onYesClicked(engine::GameObject* go = nullptr);
    void onNoClicked(engine::GameObject* go = nullptr);
    // Closes the popup: close sound, close check, hide, removal 0.4 s later when objectdestoy.
    void OnFinished();

    // The panel on the popup's own object (null when it has none).
    engine::UIPanel* panel() const;

    // The active popup under the UI root with the highest panel depth above -100; on equal
    // depth the first in child order. Null when there is none.
    static UIPopup* findTopPopup();

    // Buttons are wired when the popup wakes and again when it starts, so buttons that the
    // creator sets right after adding the popup are wired as well.
    void awake() override;
    void start() override;
    void onDisable() override;

  private:
    void wireButtons();
    void freeze();
    bool freezePending_ = false;
    engine::Tween freezeTimer_;
};

// The back-key and ripple rule of a scene; the scene calls update() from its own update.
//
// When the back key went down this frame: the top popup (UIPopup::findTopPopup) is handed to
// `onPopup` when that is set and answers true (the scene treated it its own way), else it is
// closed through UIPopup::onCloseClicked; with no popup open `onNoPopup` runs. Otherwise, when
// the primary pointer went down this frame, the ripple object is switched off and on again and
// placed at the world point under the pointer.
class SceneBackKey {
  public:
    std::function<bool(UIPopup&)> onPopup;
    std::function<void()> onNoPopup;
    engine::Ref<engine::GameObject> ripple;

    void update();

    // The scene answer of the title and the intro: asks "게임을 종료 하시겠습니까?" and quits on
    // yes.
    static void askQuit();
};
