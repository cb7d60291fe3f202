#pragma once
// Pictograms: small vector drawings (a gem, a coin, a nut, a gear, a trophy...) that the atlas
// builder lays over a sprite's placeholder shape, so every item, currency, part kind, menu
// entry and button has a picture of its own until art replaces it. An atlas entry names one
// with "symbol"; "symbol": "arrows:3" repeats a pictogram that takes a count.

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/canvas.h"

namespace engine::render {

// Every pictogram name drawPictogram knows.
const std::vector<std::string>& pictogramNames();
// Whether `symbol` ("gear", "arrows:2") names a known pictogram.
bool knownPictogram(std::string_view symbol);

// Draws the pictogram over the canvas inside the square of side `size` whose top left is
// (x, y), in canvas pixels. `ink` draws the figure, `base` (the colour under it) its cut-outs
// and `accent` its highlights (flames, sparks). Unknown names draw nothing.
void drawPictogram(Canvas& canvas, std::string_view symbol, float x, float y, float size, Color ink,
                   Color base, Color accent);

}  // namespace engine::render
