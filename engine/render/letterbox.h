#pragma once
// Fitting the 1280 x 720 design screen into an output of any size: the largest rectangle of
// the design's shape, centred, with black bars on the two other sides.

#include "engine/core/math.h"
#include "engine/render/canvas.h"

namespace engine::render {

inline constexpr int kDesignWidth = 1280;
inline constexpr int kDesignHeight = 720;

struct Letterbox {
    int designWidth = kDesignWidth;
    int designHeight = kDesignHeight;
    int outputWidth = kDesignWidth;
    int outputHeight = kDesignHeight;
    IRect viewport{0, 0, kDesignWidth, kDesignHeight};  // in output pixels
    float scale = 1.0f;                                 // output pixels per design pixel

    static Letterbox fit(int outputWidth, int outputHeight, int designWidth = kDesignWidth,
                         int designHeight = kDesignHeight);

    // Design pixels (top left origin, y down) to output pixels and back.
    Vec2 toOutput(Vec2 design) const;
    Vec2 toDesign(Vec2 output) const;
    // Whether an output point lies on the picture (not on a bar).
    bool onPicture(Vec2 output) const;
};

}  // namespace engine::render
