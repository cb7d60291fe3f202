/*
 * Places an object's children by writing their local x and y, either in a grid of fixed cells or
 * in a table whose columns and rows fit their widgets. Both layouts follow one path: collect and
 * sort the children, lay them out from the origin, shift the whole block for the pivot, then fire
 * onReposition. The table first measures its children with relativeWidgetBounds, which walks the
 * widgets at and below an object. No layout result is kept between passes, so a reposition starts
 * again from the current children.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// The sorts are stable, so children with equal keys keep their order under the parent.
std::vector<GameObject*> childList(const GameObject& parent, bool hideInactive,
                                   LayoutSorting sorting,
                                   const std::function<bool(GameObject&, GameObject&)>& custom) {
    std::vector<GameObject*> list;
    for (GameObject* c : parent.children()) {
        if (!c->isAlive()) continue;
        if (hideInactive && !c->activeSelf()) continue;
        list.push_back(c);
    }
    switch (sorting) {
        case LayoutSorting::None:
            break;
        case LayoutSorting::Alphabetic:
            std::stable_sort(list.begin(), list.end(),
                             [](GameObject* a, GameObject* b) { return a->name() < b->name(); });
            break;
        case LayoutSorting::Horizontal:
            std::stable_sort(list.begin(), list.end(), [](GameObject* a, GameObject* b) {
                return a->transform().localPosition().x < b->transform().localPosition().x;
            });
            break;
        case LayoutSorting::Vertical:
            // Y points up, so the larger y comes first and the list runs from top to bottom.
            std::stable_sort(list.begin(), list.end(), [](GameObject* a, GameObject* b) {
                return a->transform().localPosition().y > b->transform().localPosition().y;
            });
            break;
        case LayoutSorting::Custom:
            // Calling an empty std::function throws, so without a comparison the children stay in
            // their own order.
            if (custom) {
                std::stable_sort(list.begin(), list.end(),
                                 [&](GameObject* a, GameObject* b) { return custom(*a, *b); });
            }
            break;
    }
    return list;
}

// Recursive step: `any` tells whether mn and mx hold a corner yet, and the three are shared by the
// whole walk. An inactive object ends the walk for everything below it, while a disabled widget is
// skipped alone.
void growBounds(const GameObject& relativeTo, const GameObject& obj, bool& any, Vec2& mn,
                Vec2& mx) {
    if (!obj.activeSelf()) return;
    for (Component* c : obj.components()) {
        const UIWidget* w = detail::componentAs<UIWidget>(c);
        if (!w || !w->enabled()) continue;
        for (const Vec3& corner : w->worldCorners()) {
            const Vec3 l = relativeTo.transform().worldToLocal(corner);
            if (!any) {
                // The first corner seeds both ends; starting from zero would pull the origin into
                // the box, so corners at x 50 and 90 would give 0..90 instead of 50..90.
                mn = mx = {l.x, l.y};
                any = true;
            } else {
                mn = {std::min(mn.x, l.x), std::min(mn.y, l.y)};
                mx = {std::max(mx.x, l.x), std::max(mx.y, l.y)};
            }
        }
    }
    for (const GameObject* c : obj.children()) growBounds(relativeTo, *c, any, mn, mx);
}

// Moves every object of `list` by (-dx, -dy) in its parent's space.
void shiftAll(const std::vector<GameObject*>& list, float dx, float dy) {
    for (GameObject* c : list) {
        Vec3 p = c->transform().localPosition();
        p.x -= dx;
        p.y -= dy;
        c->transform().setLocalPosition(p);
    }
}

// The update of a layout: places the children once after repositionNow was set.
template <class Layout>
void repositionWhenAsked(Layout& layout) {
    if (layout.repositionNow) {
        // Cleared before the call, so an onReposition handler that sets the flag again gets
        // another pass at the next update.
        layout.repositionNow = false;
        layout.reposition();
    }
}

}  // namespace

Rect relativeWidgetBounds(const GameObject& relativeTo, const GameObject& content) {
    bool any = false;
    Vec2 mn, mx;
    growBounds(relativeTo, content, any, mn, mx);
    if (!any) return {};
    return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}

// ---- grid

std::vector<GameObject*> UIGrid::getChildList() const {
    return childList(gameObject(), hideInactive, sorting, onCustomSort);
}

void UIGrid::update() {
    repositionWhenAsked(*this);
}

void UIGrid::reposition() {
    const std::vector<GameObject*> list = getChildList();
    // x counts cells along the current line and y counts lines, whichever way the lines run. With
    // maxPerLine 3 and cells of 200, the sixth child has x = 2 and y = 1: (400, -200) in rows,
    // (200, -400) in columns.
    int x = 0, y = 0, maxX = 0, maxY = 0;
    for (GameObject* c : list) {
        const float z = c->transform().localPosition().z;
        const Vec3 pos =
            arrangement == Arrangement::Horizontal
                ? Vec3(cellWidth * static_cast<float>(x), -cellHeight * static_cast<float>(y), z)
                : Vec3(cellWidth * static_cast<float>(y), -cellHeight * static_cast<float>(x), z);
        c->transform().setLocalPosition(pos);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        // x advances in either case; a maxPerLine of zero or less never wraps.
        if (++x >= maxPerLine && maxPerLine > 0) {
            x = 0;
            ++y;
        }
    }
    // Shift the block so the pivot sits at the grid's position.
    if (pivot != Pivot::TopLeft && !list.empty()) {
        const Vec2 po = pivotOffset(pivot);
        float spanX, spanY;
        if (arrangement == Arrangement::Horizontal) {
            // The span runs from the first cell's origin to the last one's, without a cell's own
            // size: three columns of 200 span 400.
            spanX = static_cast<float>(maxX) * cellWidth;
            spanY = static_cast<float>(maxY) * cellHeight;
        } else {
            spanX = static_cast<float>(maxY) * cellWidth;
            spanY = static_cast<float>(maxX) * cellHeight;
        }
        const float fx = spanX * po.x;
        // The cell origins lie between -spanY and 0, so the pivot's height is counted up from
        // -spanY. With spans of 400 and 200 and an offset of (0.5, 0.5) the shift is (200, -100),
        // and taking it away moves the first cell to (-200, 100).
        const float fy = -spanY + spanY * po.y;
        shiftAll(list, fx, fy);
    }
    onReposition();
}

// ---- table

std::vector<GameObject*> UITable::getChildList() const {
    return childList(gameObject(), hideInactive, sorting, onCustomSort);
}

void UITable::update() {
    repositionWhenAsked(*this);
}

void UITable::reposition() {
    const std::vector<GameObject*> list = getChildList();
    // With columns at 0, an empty list would make cols zero and the row count below would divide
    // by it.
    if (list.empty()) {
        onReposition();
        return;
    }
    const int cols = columns > 0 ? columns : static_cast<int>(list.size());
    // Rounds up so that a part-filled last row counts: 7 children in 3 columns give (7 + 2) / 3 =
    // 3 rows.
    const int rows = (static_cast<int>(list.size()) + cols - 1) / cols;
    std::vector<Rect> bounds;
    bounds.reserve(list.size());
    // Each child is measured in its own space, so where it stands now does not affect the result.
    for (GameObject* c : list) bounds.push_back(relativeWidgetBounds(*c, *c));
    std::vector<float> colWidth(static_cast<std::size_t>(cols), 0.0f);
    std::vector<float> rowHeight(static_cast<std::size_t>(rows), 0.0f);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::size_t col = i % static_cast<std::size_t>(cols);
        const std::size_t row = i / static_cast<std::size_t>(cols);
        colWidth[col] = std::max(colWidth[col], bounds[i].width);
        rowHeight[row] = std::max(rowHeight[row], bounds[i].height);
    }
    float y = 0.0f;
    float totalW = 0.0f;
    for (float w : colWidth) totalW += w + padding.x * 2.0f;
    for (int row = 0; row < rows; ++row) {
        float x = 0.0f;
        for (int col = 0; col < cols; ++col) {
            const std::size_t i = static_cast<std::size_t>(row * cols + col);
            if (i >= list.size()) break;
            const Rect& b = bounds[i];
            Vec3 p = list[i]->transform().localPosition();
            // Subtracting b.x puts the left edge of the widgets, not the object's origin, after
            // the padding: with x = 100, padding 5 and b.x = -40 the child goes to 145 and its
            // left edge to 105.
            p.x = x + padding.x - b.x;
            if (direction == Direction::Down) {
                // Going down, the child's top edge hangs below y; going up, its bottom edge stands
                // above it.
                p.y = y - padding.y - (b.y + b.height);
            } else {
                p.y = y + padding.y - b.y;
            }
            list[i]->transform().setLocalPosition(p);
            // Advances by the column's width, not the child's, which keeps the columns aligned
            // from row to row.
            x += colWidth[static_cast<std::size_t>(col)] + padding.x * 2.0f;
        }
        const float h = rowHeight[static_cast<std::size_t>(row)] + padding.y * 2.0f;
        y += direction == Direction::Down ? -h : h;
    }
    if (pivot != Pivot::TopLeft) {
        const Vec2 po = pivotOffset(pivot);
        const float totalH = std::fabs(y);
        const float fx = totalW * po.x;
        // The block fills -totalH..0 when built downwards and 0..totalH when built upwards, so the
        // pivot's height is counted from a different bottom.
        const float fy = direction == Direction::Down ? -totalH + totalH * po.y : totalH * po.y;
        shiftAll(list, fx, fy);
    }
    onReposition();
}

}  // namespace engine
