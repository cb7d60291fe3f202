#pragma once
// Controls: button, slider, text input, drag-and-drop item and the typewriter effect.
//
// Controls that tell a target by name (button, slider, text input) call
// sendMessage(target, method, own object) on it: a target without that handler is no error.

#include <string>
#include <string_view>

#include "engine/platform/callbacks.h"
#include "engine/ui/events.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"

namespace engine {

// A button: tints its target widget while hovered or pressed, greys it while disabled, and
// on click runs onClick and tells notifyTarget.
class UIButton : public Behaviour, public UIEventHandler {
  public:
    Ref<UIWidget> tweenTarget;  // the widget tinted; the object's own widget when not set
    Color defaultColor = Color::white();
    Color hoverColor{225.0f / 255, 200.0f / 255, 150.0f / 255, 1.0f};
    Color pressedColor{183.0f / 255, 163.0f / 255, 123.0f / 255, 1.0f};
    Color disabledColor{0.5f, 0.5f, 0.5f, 1.0f};

    Ref<GameObject> notifyTarget;
    std::string notifyMethod = "OnClick";
    CallbackList<GameObject&> clicked;

    // Enabled: its hit area takes taps. Disabled: the hit area is off and it shows greyed.
    bool isEnabled() const;
    void setEnabled(bool enabled);

    void awake() override;
    void onPress(bool pressed) override;
    void onHover(bool over) override;
    void onClick() override;

  private:
    void tint(const Color& c);
    UIWidget* target();
    bool hovered_ = false;
};

// A slider (progress bar): value 0..1, shown by the foreground (its fill amount when it is a
// filled sprite, else its width) and the thumb's place. Pressing or dragging on the slider's
// hit area sets the value from the pointer. Every change of value (by code or by the
// pointer) runs onChange and tells notifyTarget.
class UISlider : public Behaviour, public UIEventHandler {
  public:
    enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<UIWidget> foreground;
    Ref<GameObject> thumb;
    FillDirection fillDirection = FillDirection::LeftToRight;
    // 0 or 1: continuous; n >= 2: the value snaps to n evenly spaced steps.
    int numberOfSteps = 0;

    Ref<GameObject> notifyTarget;
    std::string notifyMethod;
    CallbackList<float> onChange;

    float value() const { return value_; }
    void setValue(float v);
    // Shows the current value again (after the foreground was resized).
    void forceUpdate();

    void awake() override;
    void onPress(bool pressed) override;
    void onDrag(Vec2 delta) override;
    bool handlesDrag() const override { return true; }

  private:
    void fromPointer();
    float value_ = 1.0f;
    float fullWidth_ = -1.0f;
    float fullHeight_ = -1.0f;
};

// A one-line text input: selected by a tap, takes typed text (Input::text) while selected,
// Backspace deletes the last character, Return submits. The label shows the value, or
// defaultText when the value is empty and the input not selected; the hint label, when set,
// shows only while the value is empty. Markup typed in stays literal in the label.
class UIInput : public Behaviour, public UIEventHandler {
  public:
    enum class InputType { Standard, AutoCorrect, Password };

    Ref<UILabel> label;  // found among the object's children when not set
    Ref<UILabel> hint;
    std::string defaultText;
    InputType inputType = InputType::Standard;
    // Longest value in UTF-16 units (0: no limit).
    int characterLimit = 0;

    Ref<GameObject> notifyTarget;
    std::string submitMethod;  // told on Return
    CallbackList<const std::string&> onSubmit;
    CallbackList<const std::string&> onChange;

    const std::string& value() const { return value_; }
    void setValue(std::string_view v);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    void submit();

    void start() override;
    void onSelect(bool selected) override;
    void onText(std::string_view text) override;
    void onKey(KeyCode key) override;

  private:
    void updateLabel();
    std::string value_;
    bool selected_ = false;
};

// A draggable item. A drag starts the item (onDragDropStart); while it is dragged it follows
// the finger (onDragDropMove) with its hit areas off, so the finger finds what lies below; on
// release onDragDropRelease receives the object under the finger (the surface, or null). A
// subclass may refuse a drag by not calling the base's onDragDropStart, and act on the drop
// before or after the base's onDragDropRelease.
class UIDragDropItem : public Behaviour, public UIEventHandler {
  public:
    enum class Restriction { None, Horizontal, Vertical };

    Restriction restriction = Restriction::None;
    bool interactable = true;

    bool isDragging() const { return dragging_; }

    virtual void onDragDropStart();
    virtual void onDragDropMove(Vec2 worldDelta);
    virtual void onDragDropRelease(GameObject* surface);
    virtual void onDragDropEnd() {}

    void onDragStart() override;
    void onDrag(Vec2 delta) override;
    void onDragEnd() override;
    void onDisable() override;
    bool handlesDrag() const override { return true; }

  private:
    void setHitAreas(bool on);
    bool dragging_ = false;
    std::vector<Ref<Behaviour>> disabled_;
};

// Types the text of the label on the same object letter by letter (markup shows at once), on
// real time. resetToBeginning() starts over from the label's current text; finish() shows it
// all at once.
class TypewriterEffect : public Behaviour {
  public:
    int charsPerSecond = 20;

    bool isActive() const;
    void resetToBeginning();
    void finish();
    CallbackList<> onFinished;

    void awake() override;
    void update() override;

  private:
    UILabel* label() const;
    int total() const;
    std::string text_;  // the label text being typed
    float shown_ = 0.0f;
    bool active_ = false;
};

}  // namespace engine
