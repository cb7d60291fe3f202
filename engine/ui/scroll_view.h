#pragma once
// A scrolling list: sits on an object with a clipping panel; its content is the widgets below
// it. Dragging (through UIDragScrollView on the items, or on the view's own hit area) moves
// the panel and shifts its clip offset the other way, so the window stays in place and the
// content moves. On release the content is put back within the window.
//
// Drag amount: (0, 0) shows the content's top left corner, (1, 1) its bottom right; an axis
// whose content fits in the window stays at its start.

#include "engine/platform/callbacks.h"
#include "engine/ui/events.h"
#include "engine/ui/widget.h"

namespace engine {

class UIScrollView : public Behaviour, public UIEventHandler {
  public:
    enum class Movement { Horizontal, Vertical, Unrestricted };

    Movement movement = Movement::Vertical;
    bool disableDragIfFits = false;
    bool restrictWithinPanel = true;

    UIPanel* panel() const { return getComponent<UIPanel>(); }

    // The content's bounds in the panel's local space.
    Rect bounds() const;
    bool canMoveHorizontally() const;
    bool canMoveVertically() const;
    // Whether the content overflows the window along the axes the view moves on.
    bool shouldMove() const;

    Vec2 dragAmount() const;
    // Moves the content so that it shows the given amounts (0..1 each, clamped). The scroll
    // bar argument is kept for templates written against it; there are no bars to update.
    void setDragAmount(float x, float y, bool updateScrollbars = false);
    // Back to the start: the top left of the content in view.
    void resetPosition();
    // Moves the content by `delta` panel units (the clip offset follows).
    void moveRelative(Vec2 delta);
    // Puts the content back inside the window; answers whether it had to move.
    bool restrictWithinBounds();

    bool isDragging() const { return pressed_ && dragStarted_; }

    // Driven by the pointer (from the view's own hit area or a UIDragScrollView).
    void press(bool pressed);
    void drag(Vec2 screenDelta);

    CallbackList<> onDragStarted;
    CallbackList<> onDragFinished;

    void onPress(bool pressed) override { press(pressed); }
    void onDrag(Vec2 delta) override { drag(delta); }
    bool handlesDrag() const override { return true; }

  private:
    bool pressed_ = false;
    bool dragStarted_ = false;
    float dragged_ = 0.0f;
};

// On an item of a scroll view: hands the item's presses and drags to the view.
class UIDragScrollView : public Behaviour, public UIEventHandler {
  public:
    Ref<UIScrollView> scrollView;  // found among the parents at start when not set

    void start() override;
    void onPress(bool pressed) override;
    void onDrag(Vec2 delta) override;
    bool handlesDrag() const override { return true; }

  private:
    UIScrollView* find();
};

// The view's own hit area, for lists whose entries take no taps or leave gaps: an object named
// `name` under `parent` (the view's parent), covering the view's window (`size`, at the view's
// position), with an invisible widget of `depth` and a collider, that hands presses and drags to
// the view. Entries sit in the view's panel, above it, and keep their own taps. Made before the
// view's content moves.
GameObject& addDragArea(UIScrollView& view, GameObject& parent, const std::string& name, Vec2 size,
                        int depth);

}  // namespace engine
