#pragma once
// Small input widgets that screen templates attach to objects: a button that cycles through a
// row of images (ToggleBtn), touch areas that send a message or tint while pressed
// (TouchEvent, TouchPanel), a quick horizontal drag as a swipe message (UiSwipe) and a
// translated tooltip while a finger rests on an object (ShowTip).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/physics/collider.h"
#include "engine/ui/atlas.h"
#include "engine/ui/events.h"
#include "engine/ui/sprite.h"

class ToggleBtn : public engine::Behaviour, public engine::UIEventHandler {
  public:
    using OnToggleClick = std::function<void(engine::GameObject&)>;

    // ---- fields, in declaration order -----------------------------------------------------
    engine::Ref<engine::GameObject> target;
    std::string message = "OnClick";
    // Run after each click with the toggle's own object.
    OnToggleClick OnToggleCallback;
    bool Disabled = false;
    engine::Ref<engine::BoxCollider2D> boxcollider;
    engine::Ref<engine::UISprite> uiSprite;
    // One image per state.
    std::vector<engine::SpriteImage> Images;
    // A click advances the state.
    bool CheckChangedForClick = true;
    bool soundOn = true;
    // The current state, an index into Images.
    std::int32_t toggleIdx = 0;
    // Number of states; 0 means all of Images (settled when the widget starts).
    std::int32_t toggleCount = 0;

    // Shows state `idx` without a message, callback or sound.
    void setChecked(int idx);
    void setDisable(bool disble);
    // Shows Images[toggleIdx].
    void setImage();

    void onClick() override;
    void start() override;
    void onEnable() override;

  private:
    void fetchParts();
};

class TouchEvent : public engine::Behaviour, public engine::UIEventHandler {
  public:
    // ---- fields, in declaration order -----------------------------------------------------
    engine::Ref<engine::GameObject> target;
    std::string message = "OnTouch";
    // Send the message on press instead of tinting.
    bool touchEvent = false;
    // The sprite tinted while pressed.
    engine::Ref<engine::UISprite> btn;
    engine::Ref<engine::BoxCollider2D> boxcollider;
    engine::Color pressedColor = engine::Color::white();
    // Pressed now.
    bool Press = false;

    void setEnable(bool enable);
    void onPress(bool isDown) override;
};

class TouchPanel : public engine::Behaviour {
  public:
    // ---- fields, in declaration order -----------------------------------------------------
    engine::Ref<engine::GameObject> target;
    std::string message = "OnTouch";
    engine::Ref<TouchPanel> other;
    engine::Ref<engine::UISprite> btn;
    engine::Ref<engine::BoxCollider2D> boxcollider;
    engine::Color pressedColor = engine::Color::white();
    bool Press = false;

    void setEnable(bool enable);
    // The point (x, y) at the depth of the panel's world position.
    engine::Vec3 Convert3DPos(float x, float y) const;

    void start() override;
    // Follows the primary pointer every frame, after the frame's updates.
    void lateUpdate() override;

  private:
    void setPress(bool press);
};

class UiSwipe : public engine::Behaviour, public engine::UIEventHandler {
  public:
    // ---- fields, in declaration order -----------------------------------------------------
    engine::Ref<engine::GameObject> target;
    std::string OnSwipeLeft = "OnSwipeLeft";
    std::string OnSwipRight = "OnSwipRight";
    // A swipe may still be reported during this press.
    bool swipeOk = true;

    void onPress(bool isDown) override;
    // Judges each drag step on its own (screen pixels): more than 16 sideways and less than
    // 10 up or down is a swipe.
    void onDrag(engine::Vec2 delta) override;
    bool handlesDrag() const override { return true; }
};

class ShowTip : public engine::Behaviour, public engine::UIEventHandler {
  public:
    // ---- fields, in declaration order -----------------------------------------------------
    // The Korean text, translated when shown.
    std::string tip = "show Tip";
    // The tooltip while shown.
    engine::Ref<engine::GameObject> showTip;
    bool downpivot = true;
    // The tooltip text's local position.
    std::int32_t x = 0;
    std::int32_t y = 60;

    void onPress(bool isDown) override;
    void onDrag(engine::Vec2 delta) override;
    void onDragOut(engine::GameObject& dragged) override;
    // Removes the tooltip at once (if shown).
    void OnDragOut();

    // The tooltip template, registered by registerTemplate() (from registerCore()).
    static constexpr const char* kTemplate = "Prefabs/showTip";
    static void registerTemplate();
};
