#pragma once
// Press buttons: a touch on the button's object becomes a call of the handler named `message`
// on every component of `target`, with the button's own object as the argument. Both kinds
// give feedback while pressed (tint, pressed image, a small bounce), play the click sound,
// refuse a second click within 0.2 s and can repeat their message while held (long press: after
// 0.5 s, then every 0.2 s until 1.5 s of holding, every 0.1 s until 2.5 s, then every 0.05 s).

#include <map>
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/physics/collider.h"
#include "engine/ui/atlas.h"
#include "engine/ui/events.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "game/core/widgets/button_support.h"

class BrelkoBtn : public engine::Behaviour, public engine::UIEventHandler {
  public:
    // ---- fields, in declaration order -----------------------------------------------------
    engine::Ref<engine::GameObject> target;
    std::string message = "OnClick";
    // When false the button ignores press, drag and click.
    bool IsButton = true;
    // Bounce the size on press.
    bool ButtonSize = true;
    bool Disabled = false;
    engine::Ref<engine::BoxCollider2D> boxcollider;
    // The object's own sprite widget unless set.
    engine::Ref<engine::UISprite> uiSprite;
    // Shown while pressed; when set the button swaps images instead of tinting and bouncing.
    engine::SpriteImage pressed;
    // Restored on release (taken from the sprite when the object is created, if `pressed`).
    engine::SpriteImage normal;
    engine::SpriteImage focused;
    // The resting local scale.
    engine::Vec3 scale = engine::Vec3::one();
    bool focus = false;
    engine::Color originColor = engine::Color::white();
    engine::Color focusedColor = engine::Color::white();
    engine::Color pressedColor = engine::Color::white();
    float scalerate = 1.04f;
    float duration = 0.1f;
    bool ChangeTextColor = false;
    bool ChangeImageColor = false;
    // The first label on the object or its children.
    engine::Ref<engine::UILabel> label;
    engine::Color changedColor = engine::Color::white();
    engine::Color originalColor = engine::Color::white();
    bool soundOn = true;
    bool alphaOndisable = true;
    std::optional<std::map<std::string, std::string>> keep;
    // True for 0.2 s after an accepted click.
    bool stopClick = false;
    std::string option;
    // Real time of the current press; 0 when not pressed.
    float pressTime = 0.0f;
    bool longPressTriggered = false;
    bool longPressEnable = false;

    void setEnabled(bool enable);
    void setDisable(bool disble);
    void SetFocus(bool focus);
    // The long-press chain: waits `delayTime` seconds of game time, then repeats the message
    // while the button is held.
    engine::Routine LongPressUpdate(float delayTime);
    // Click sound (when soundOn), then the message to the target unless Disabled.
    void sendEvent();

    // ---- input ----------------------------------------------------------------------------
    void onPress(bool isDown) override;
    void onClick() override;
    void onDrag(engine::Vec2 delta) override;
    void onDragOut(engine::GameObject& dragged) override;
    // Ends the pressed look (release, drag-out).
    void OnDragOut();

    void awake() override;
    void onDestroy() override;

  private:
    void fetchParts();
    float disabledAlpha() const { return Disabled && alphaOndisable ? 0.5f : 1.0f; }
    engine::Transform& bounceTransform();

    widgets::ClickBlock clickBlock_;
    engine::RoutineId longPress_ = 0;
};

class UiBtn : public engine::Behaviour, public engine::UIEventHandler {
  public:
    // ---- fields, in declaration order -----------------------------------------------------
    engine::Ref<engine::GameObject> target;
    bool Disabled = false;
    // The first box collider on the object or its children.
    engine::Ref<engine::BoxCollider2D> boxcollider;
    std::string message = "OnClick";
    float pressTime = 0.0f;
    bool longPressTriggered = false;
    bool longPressEnable = false;
    bool ChangeTextColor = true;
    bool ChangePressImageColor = false;
    engine::Color pressedImageColor = {1.0f, 0.0f, 0.0f, 1.0f};
    engine::Color changedColor = {0.0f, 117.0f / 255.0f, 254.0f / 255.0f, 1.0f};
    engine::Color originalColor = engine::Color::white();
    engine::Color originalImageColor = engine::Color::white();
    bool ButtonSize = false;
    engine::Vec3 scale = engine::Vec3::one();
    float scalerate = 1.1f;
    float duration = 0.1f;
    engine::Ref<engine::UILabel> label;
    engine::Ref<engine::UISprite> uiSprite;
    engine::SpriteImage pressed;
    engine::SpriteImage normal;
    bool soundOn = true;
    bool stopClick = false;

    void setDisable(bool disble);
    // The disabled look alone, without touching Disabled or the collider.
    void setColorDisable(bool disble);
    engine::Routine LongPressUpdate(float delayTime);
    void sendEvent();

    // ---- input ----------------------------------------------------------------------------
    void onPress(bool isDown) override;
    void onClick() override;
    void onDrag(engine::Vec2 delta) override;
    // Ends the pressed look; run a moment after the release.
    void OnDragOut();

    void awake() override;

  private:
    void applyDisabledLook(bool disble);
    engine::Transform& bounceTransform();

    widgets::ClickBlock clickBlock_;
    engine::RoutineId longPress_ = 0;
};
