// The summon screen's reveal backdrop: its turning rays stay on the backdrop's ground, whatever
// point of the turn they are at, so nothing of it reaches the screen behind.

#include <gtest/gtest.h>

#include "engine/render/canvas.h"
#include "engine/render/skeleton_painter.h"

namespace {

TEST(RevealBurst, RaysStayOnTheBackdropThroughTheWholeTurn) {
    // The backdrop 960 x 520 units drawn at a fifth, with 40 pixels of room on every side.
    constexpr int kMargin = 40, kW = 192, kH = 104;
    engine::render::SkeletonPose pose;
    pose.look = "panel";
    pose.color = engine::Color(1.0f, 0.85f, 0.3f);
    pose.boundsX = -480;
    pose.boundsY = -260;
    pose.boundsWidth = 960;
    pose.boundsHeight = 520;
    pose.animation = "idle";
    pose.duration = 2.0f;
    const float k = 0.2f;
    const engine::render::Affine2 toCanvas{k, 0, 0, -k, kMargin + kW / 2.0f, kMargin + kH / 2.0f};
    for (float time : {0.0f, 0.3f, 0.7f, 1.1f, 1.6f}) {
        pose.time = time;
        engine::render::Canvas canvas(kW + 2 * kMargin, kH + 2 * kMargin);
        canvas.clearTransparent();
        engine::render::paintFigure(canvas, pose, toCanvas);
        int inside = 0, outside = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                const bool ink = (canvas.pixel(x, y) >> 24) > 0;
                const bool in =
                    x >= kMargin - 1 && y >= kMargin - 1 && x <= kMargin + kW && y <= kMargin + kH;
                (in ? inside : outside) += ink;
            }
        EXPECT_GT(inside, kW * kH / 2) << time;
        EXPECT_EQ(outside, 0) << time;
    }
}

}  // namespace
