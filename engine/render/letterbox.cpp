/*
 * Computes the centred picture rectangle and scale for an output size, then uses them to convert
 * points both ways and to test for the bars.
 */
#include "engine/render/letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

Letterbox Letterbox::fit(int outputWidth, int outputHeight, int designWidth, int designHeight) {
    Letterbox box;
    // A design side of at least 1 keeps the divisions below defined.
    box.designWidth = std::max(designWidth, 1);
    box.designHeight = std::max(designHeight, 1);
    box.outputWidth = std::max(outputWidth, 0);
    box.outputHeight = std::max(outputHeight, 0);
    const float sx = static_cast<float>(box.outputWidth) / static_cast<float>(box.designWidth);
    const float sy = static_cast<float>(box.outputHeight) / static_cast<float>(box.designHeight);
    // The smaller ratio makes both sides fit: 1920 x 1200 gives min(1.5, 1.67) = 1.5, a 1920 x
    // 1080 picture and bars of 60 pixels.
    box.scale = std::min(sx, sy);
    int w = static_cast<int>(std::lround(static_cast<float>(box.designWidth) * box.scale));
    int h = static_cast<int>(std::lround(static_cast<float>(box.designHeight) * box.scale));
    // Rounding must not push the picture past the output, or its offset could turn negative.
    w = std::min(w, box.outputWidth);
    h = std::min(h, box.outputHeight);
    box.viewport = {(box.outputWidth - w) / 2, (box.outputHeight - h) / 2, w, h};
    return box;
}

Vec2 Letterbox::toOutput(Vec2 design) const {
    return {static_cast<float>(viewport.x) + design.x * scale,
            static_cast<float>(viewport.y) + design.y * scale};
}

Vec2 Letterbox::toDesign(Vec2 output) const {
    // An empty output has scale 0 and no inverse.
    if (!(scale > 0.0f)) return {0.0f, 0.0f};
    return {(output.x - static_cast<float>(viewport.x)) / scale,
            (output.y - static_cast<float>(viewport.y)) / scale};
}

bool Letterbox::onPicture(Vec2 output) const {
    // Right and bottom edges are exclusive.
    return output.x >= static_cast<float>(viewport.x) &&
           output.y >= static_cast<float>(viewport.y) &&
           output.x < static_cast<float>(viewport.right()) &&
           output.y < static_cast<float>(viewport.bottom());
}

}  // namespace engine::render
