#pragma once
// Layouts of children: a grid of fixed cells and a table of cells sized by their content.
// Both place their children at once when asked (reposition), once when they start, and at
// the next update after repositionNow is set. Inactive children are left out when
// hideInactive is set (the default).

#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/platform/callbacks.h"
#include "engine/ui/widget.h"

namespace engine {

enum class LayoutSorting { None, Alphabetic, Horizontal, Vertical, Custom };

class UIGrid : public Behaviour {
  public:
    enum class Arrangement { Horizontal, Vertical };

    // Horizontal: rows filled left to right, a new row (downwards) after maxPerLine cells;
    // vertical: columns filled downwards, a new column after maxPerLine cells. 0: one line.
    Arrangement arrangement = Arrangement::Horizontal;
    LayoutSorting sorting = LayoutSorting::None;
    // Where the block of cells sits around the grid's position (top left: the first cell at
    // the grid's position).
    Pivot pivot = Pivot::TopLeft;
    int maxPerLine = 0;
    float cellWidth = 200.0f;
    float cellHeight = 200.0f;
    bool hideInactive = true;
    bool repositionNow = false;
    std::function<bool(GameObject&, GameObject&)> onCustomSort;  // "a before b"
    CallbackList<> onReposition;

    // The children that take part, in layout order.
    std::vector<GameObject*> getChildList() const;
    void reposition();

    void start() override { reposition(); }
    void update() override;
};

class UITable : public Behaviour {
  public:
    enum class Direction { Down, Up };

    // Cells per row (0: all in one row).
    int columns = 0;
    Direction direction = Direction::Down;
    LayoutSorting sorting = LayoutSorting::None;
    Pivot pivot = Pivot::TopLeft;
    Vec2 padding{0.0f, 0.0f};
    bool hideInactive = true;
    bool repositionNow = false;
    std::function<bool(GameObject&, GameObject&)> onCustomSort;
    CallbackList<> onReposition;

    std::vector<GameObject*> getChildList() const;
    void reposition();

    void start() override { reposition(); }
    void update() override;
};

// The bounds of the widgets at and below `content`, in the local space of `relativeTo`
// (inactive objects left out). Empty (all zero) when there is no widget.
Rect relativeWidgetBounds(const GameObject& relativeTo, const GameObject& content);

}  // namespace engine
