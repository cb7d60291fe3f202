#pragma once
// Label measures from the installed fonts: the size a label's text takes when the renderer
// draws it at the label's font size with one UI unit a pixel (the design screen), wrapped as
// the renderer wraps it. Layout checks measure with it; installed as the labels' measurer,
// labels that size themselves to their text take the size they are drawn at.

#include <string>

#include "engine/core/math.h"
#include "engine/ui/label.h"

namespace engine::render {

Vec2 measureLabelText(const UILabel& label, const std::string& plain, int wrapWidth);

// Makes measureLabelText the labels' measurer (UILabel::setMeasurer).
void measureLabelsWithFonts();

}  // namespace engine::render
