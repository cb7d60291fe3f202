#pragma once
// Pointer events of the UI. The UI camera delivers them to the components of the object hit
// (the topmost object with an enabled collider under the pointer): every enabled component
// that is a UIEventHandler receives them, in component order.
//
// For one finger: press(true) on the object under it; drag start and drag steps (the movement
// of each step in screen pixels) to the pressed object once the finger has moved more than a
// few pixels, with drag-out / drag-over to the objects the finger leaves and enters; on
// lifting: drop on the object under the finger (when dragging onto another object), drag end,
// press(false) on the pressed object (the release), and then, only when the finger is lifted
// over the pressed object, click. The release always comes before the click it produces.
// During each call UICamera::hoveredObject() is the object under the finger.
//
// Inside a scroll view, a press and drag moves the view: when no handler of the pressed object
// takes drags for itself (handlesDrag), the nearest enabled UIScrollView above it gets the
// press, the drag steps and the release too. A drag past the click threshold cancels the click;
// a tap still clicks.

#include <functional>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/input.h"

namespace engine {

class UIEventHandler {
  public:
    virtual ~UIEventHandler() = default;
    virtual void onPress(bool pressed) { (void)pressed; }
    virtual void onClick() {}
    virtual void onDragStart() {}
    virtual void onDrag(Vec2 delta) { (void)delta; }
    virtual void onDragEnd() {}
    virtual void onDragOver(GameObject& dragged) { (void)dragged; }
    virtual void onDragOut(GameObject& dragged) { (void)dragged; }
    virtual void onDrop(GameObject& dragged) { (void)dragged; }
    virtual void onHover(bool over) { (void)over; }
    virtual void onSelect(bool selected) { (void)selected; }
    virtual void onKey(KeyCode key) { (void)key; }
    // Text typed while this object is selected (UTF-8).
    virtual void onText(std::string_view text) { (void)text; }
    // Whether this handler takes its object's drags for itself (a slider, a drag-and-drop item,
    // a swipe): then a scroll view the object sits in is not moved by them.
    virtual bool handlesDrag() const { return false; }
};

// Callbacks for the events of its object, for code that does not derive a handler. Each
// callback receives the object itself first, so the callbacks a template sets keep working on
// a copy of the object (a copy keeps them and fires them with the copy).
class UIEventListener : public Behaviour, public UIEventHandler {
  public:
    // The listener of `obj`, added when it has none.
    static UIEventListener& get(GameObject& obj);

    std::function<void(GameObject&, bool)> onPressed;
    std::function<void(GameObject&)> onClicked;
    std::function<void(GameObject&)> onDragStarted;
    std::function<void(GameObject&, Vec2)> onDragged;
    std::function<void(GameObject&)> onDragEnded;
    std::function<void(GameObject&, GameObject&)> onDraggedOver;
    std::function<void(GameObject&, GameObject&)> onDraggedOut;
    std::function<void(GameObject&, GameObject&)> onDropped;
    std::function<void(GameObject&, bool)> onHovered;
    std::function<void(GameObject&, bool)> onSelected;

    void onPress(bool pressed) override;
    void onClick() override;
    void onDragStart() override;
    void onDrag(Vec2 delta) override;
    void onDragEnd() override;
    void onDragOver(GameObject& dragged) override;
    void onDragOut(GameObject& dragged) override;
    void onDrop(GameObject& dragged) override;
    void onHover(bool over) override;
    void onSelect(bool selected) override;
    bool handlesDrag() const override { return onDragStarted || onDragged || onDragEnded; }
};

}  // namespace engine
