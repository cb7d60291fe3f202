/*
 * Places the finger by first testing whether its lower spot would cross the screen's bottom edge,
 * then setting mirroring and position from that one answer.
 */
#include "game/core/widgets/tutorial_finger.h"

#include "engine/ui/camera.h"
#include "engine/ui/widget.h"

void pointFingerAt(engine::GameObject& finger, engine::Vec3 target) {
    constexpr float kBelow = 120.0f;
    constexpr float kAbove = 180.0f;
    const float bottom = -engine::UIRoot::kDesignHeight / 2.0f;
    const auto* picture = finger.getComponent<engine::UIWidget>();
    const float half = picture ? picture->height() / 2.0f : 0.0f;
    // Low targets are pointed at from above, so the finger stays on the screen.
    const bool low = target.y - kBelow - half < bottom;
    // Only y is overwritten, with either sign, so a mirroring left by an earlier step is undone.
    engine::Vec3 scale = finger.transform().localScale();
    scale.y = low ? -1.0f : 1.0f;
    finger.transform().setLocalScale(scale);
    finger.transform().setLocalPosition(
        {target.x, low ? target.y + kAbove : target.y - kBelow, target.z});
}
