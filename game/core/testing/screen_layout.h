#pragma once
// Where widgets sit on the design screen, for layout tests: rectangles in design pixels about
// the screen's centre (the main UI camera's position), y up, so the screen itself runs from
// -640 to 640 across and -360 to 360 up. Texts are measured with the labels' measurer: install
// the real fonts' (engine::render::measureLabelsWithFonts) to measure what is drawn.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"

struct ScreenRect {
    float left = 0, bottom = 0, right = 0, top = 0;
    float width() const { return right - left; }
    float height() const { return top - bottom; }
    // Whether `inner` lies inside this rectangle, give or take `slack` pixels.
    bool holds(const ScreenRect& inner, float slack = 0.5f) const;
    // Whether the two share more than `slack` pixels both ways.
    bool overlaps(const ScreenRect& other, float slack = 0.5f) const;
    std::string describe() const;
};

// The screen: 1280 x 720 design pixels.
ScreenRect screenArea();
// The widget's rectangle (its size, pivot and world transform; rotation ignored).
ScreenRect screenRect(const engine::UIWidget& w);
// The rectangle a label's text is drawn in: the text's measured size, wrapped and shrunk as
// the label's overflow says, placed in the label's rectangle as the renderer aligns it.
ScreenRect textRect(const engine::UILabel& l);

// The faults of the texts shown under `root`: a text off the screen, outside `panel` (when
// given), or overlapping another text. Texts hidden, empty or clipped away by a scroll
// panel are left out. One line each, naming the labels by their paths under `root`.
// Objects in `leaveOut` are passed over with everything under them.
std::vector<std::string> textLayoutFaults(engine::GameObject& root,
                                          const ScreenRect* panel = nullptr,
                                          const std::vector<engine::GameObject*>& leaveOut = {});
