/*
 * Scrolls content by moving the panel's object one way and its clip offset the other. Dragging,
 * setDragAmount and restrictWithinBounds each work out a movement and pass it to moveRelative,
 * which applies both halves. A gesture runs from press(true) through drag to press(false), which
 * may pull the content back before it reports the end. Content bounds are measured afresh from the
 * widgets on each call, so they follow changes in the list at the cost of a walk over it.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/ui/camera.h"
#include "engine/ui/layout.h"

namespace engine {

Rect UIScrollView::bounds() const {
    // Widgets of the view's own object (its backdrop) are not content.
    bool any = false;
    Rect total;
    for (const GameObject* c : gameObject().children()) {
        if (!c->activeSelf()) continue;
        const Rect r = relativeWidgetBounds(gameObject(), *c);
        // An all-zero rectangle is how relativeWidgetBounds reports no widget; merging it would
        // stretch the total to the origin.
        if (r.width == 0 && r.height == 0 && r.x == 0 && r.y == 0) continue;
        if (!any) {
            total = r;
            any = true;
        } else {
            // Joined by edges, since widths cannot simply be added: {0, 0, 100, 50} and {80, -30,
            // 60, 40} give {0, -30, 140, 80}.
            const float x0 = std::min(total.x, r.x);
            const float y0 = std::min(total.y, r.y);
            const float x1 = std::max(total.right(), r.right());
            const float y1 = std::max(total.top(), r.top());
            total = {x0, y0, x1 - x0, y1 - y0};
        }
    }
    return total;
}

bool UIScrollView::canMoveHorizontally() const {
    const UIPanel* p = panel();
    // The half unit absorbs rounding: content 300.4 wide in a window of 300 does not count as
    // overflowing.
    return p && movement != Movement::Vertical && bounds().width > p->baseClipSize().x + 0.5f;
}

bool UIScrollView::canMoveVertically() const {
    const UIPanel* p = panel();
    return p && movement != Movement::Horizontal && bounds().height > p->baseClipSize().y + 0.5f;
}

bool UIScrollView::shouldMove() const {
    return canMoveHorizontally() || canMoveVertically();
}

// Both changes belong together: a delta of (0, 30) raises the object by 30 and lowers the clip
// offset by 30. Changing only one would move the window or leave the content where it was.
void UIScrollView::moveRelative(Vec2 delta) {
    UIPanel* p = panel();
    if (!p) return;
    Vec3 pos = transform().localPosition();
    pos.x += delta.x;
    pos.y += delta.y;
    transform().setLocalPosition(pos);
    const Vec2 off = p->clipOffset();
    p->setClipOffset({off.x - delta.x, off.y - delta.y});
}

Vec2 UIScrollView::dragAmount() const {
    const UIPanel* p = panel();
    if (!p) return {};
    const Rect b = bounds();
    const Rect c = p->localClipRect();
    Vec2 amount;
    const float rangeX = b.width - c.width;
    const float rangeY = b.height - c.height;
    amount.x = rangeX > 0 ? (c.x - b.x) / rangeX : 0.0f;
    // Counted from the top, as y points up: content 500 high with its top at 0, in a window 300
    // high whose top is at -50, gives 50 / 200 = 0.25. The result is not clamped, so content
    // pulled past an edge gives a value outside 0..1.
    amount.y = rangeY > 0 ? (b.top() - c.top()) / rangeY : 0.0f;
    return amount;
}

void UIScrollView::setDragAmount(float x, float y, bool) {
    UIPanel* p = panel();
    if (!p) return;
    // std::clamp would let NaN through, so non-finite input goes to the start; that includes
    // positive infinity.
    x = std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.0f;
    y = std::isfinite(y) ? std::clamp(y, 0.0f, 1.0f) : 0.0f;
    const Rect b = bounds();
    const Rect c = p->localClipRect();
    // Content that fits has no range, so any amount leads to its left or top edge.
    const float rangeX = std::max(b.width - c.width, 0.0f);
    const float rangeY = std::max(b.height - c.height, 0.0f);
    // Where the window's left and top edges should be.
    const float wantLeft = b.x + rangeX * x;
    const float wantTop = b.top() - rangeY * y;
    Vec2 move{0.0f, 0.0f};
    if (movement != Movement::Vertical) move.x = -(wantLeft - c.x);
    // The content moves against the window. With the content's top at 0, a range of 200 and y =
    // 0.5, wantTop is -100; a window top at 0 then needs the content raised by 100.
    if (movement != Movement::Horizontal) move.y = -(wantTop - c.top());
    moveRelative(move);
}

void UIScrollView::resetPosition() {
    setDragAmount(0.0f, 0.0f);
}

bool UIScrollView::restrictWithinBounds() {
    UIPanel* p = panel();
    if (!p) return false;
    const Rect b = bounds();
    const Rect c = p->localClipRect();
    Vec2 move{0.0f, 0.0f};
    if (movement != Movement::Vertical) {
        // Tested first, because content smaller than the window would otherwise leave a gap at one
        // side whichever edge was matched.
        if (b.width <= c.width) {
            move.x = -(b.x - c.x);  // fits: left edges together
        } else if (c.x < b.x) {
            move.x = -(b.x - c.x);
        } else if (c.right() > b.right()) {
            // Content 0..500 under a window at 250..550 moves right by 50, which brings the window
            // to 200..500 in content space.
            move.x = c.right() - b.right();
        }
    }
    if (movement != Movement::Horizontal) {
        if (b.height <= c.height) {
            move.y = c.top() - b.top();  // fits: top edges together
        } else if (c.top() > b.top()) {
            move.y = c.top() - b.top();
        } else if (c.y < b.y) {
            move.y = c.y - b.y;
        }
    }
    if (move.x == 0 && move.y == 0) return false;
    moveRelative(move);
    return true;
}

void UIScrollView::press(bool pressed) {
    if (pressed) {
        pressed_ = true;
        dragStarted_ = false;
        dragged_ = 0.0f;
        return;
    }
    // Read before the flags are cleared, since isDragging() depends on both.
    const bool wasDragging = isDragging();
    pressed_ = false;
    dragStarted_ = false;
    if (restrictWithinPanel) restrictWithinBounds();
    // Fired after the content is back in place, so handlers see the final position; a press
    // without a drag does not fire it.
    if (wasDragging) onDragFinished();
}

void UIScrollView::drag(Vec2 screenDelta) {
    if (!pressed_) return;
    if (disableDragIfFits && !shouldMove()) return;
    // Adds up the path travelled, not the distance from the start: 6 pixels right and 6 back count
    // as 12.
    dragged_ += std::sqrt(screenDelta.x * screenDelta.x + screenDelta.y * screenDelta.y);
    if (!dragStarted_) {
        dragStarted_ = true;
        onDragStarted();
    }
    if (dragged_ > UICamera::kClickThreshold) UICamera::cancelClick();
    // Screen pixels (y down) to the parent's units (y up).
    const float k = UICamera::worldPerPixel();
    Vec3 scale{1, 1, 1};
    // moveRelative works in the parent's units, so the parent's scale is divided out, with a zero
    // scale taken as 1. At 2 world units per pixel and a scale of 0.5, 10 pixels down become -40.
    if (GameObject* parent = gameObject().parent()) scale = parent->transform().lossyScale();
    Vec2 d{screenDelta.x * k / (scale.x == 0 ? 1.0f : scale.x),
           -screenDelta.y * k / (scale.y == 0 ? 1.0f : scale.y)};
    // The locked axis is dropped only here, so sideways motion over a vertical view still counts
    // towards cancelling the click.
    if (movement == Movement::Vertical) d.x = 0;
    if (movement == Movement::Horizontal) d.y = 0;
    moveRelative(d);
}

// ---- UIDragScrollView

UIScrollView* UIDragScrollView::find() {
    // The search starts at the parent and the nearest view wins. A failed search is repeated at
    // the next press or drag, so an item attached to a view later still finds it.
    if (!scrollView) {
        for (GameObject* o = gameObject().parent(); o; o = o->parent()) {
            if (auto* sv = o->getComponent<UIScrollView>()) {
                scrollView = Ref<UIScrollView>(sv);
                break;
            }
        }
    }
    return scrollView;
}

void UIDragScrollView::start() {
    find();
}

void UIDragScrollView::onPress(bool pressed) {
    if (UIScrollView* sv = find()) sv->press(pressed);
}

void UIDragScrollView::onDrag(Vec2 delta) {
    if (UIScrollView* sv = find()) sv->drag(delta);
}

GameObject& addDragArea(UIScrollView& view, GameObject& parent, const std::string& name, Vec2 size,
                        int depth) {
    GameObject& area = GameObject::create(name, &parent);
    // Before the view among its siblings, so the view's content is always above it.
    area.setSiblingIndex(view.gameObject().siblingIndex());
    // Copied once: scrolling moves the view's object but not this one, so the area has to be made
    // while the view is at its starting position.
    area.transform().setLocalPosition(view.transform().localPosition());
    auto& widget = area.addComponent<UIWidget>();
    // The widget's size drops fractions, while the collider below gets the size as given.
    widget.setSize(static_cast<int>(size.x), static_cast<int>(size.y));
    widget.setDepth(depth);
    area.addComponent<BoxCollider2D>(size);
    // Set by hand because the area is a sibling of the view, and the search through its parents
    // would not reach it.
    area.addComponent<UIDragScrollView>().scrollView = Ref<UIScrollView>(&view);
    return area;
}

}  // namespace engine
