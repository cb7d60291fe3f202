#pragma once
// The tutorials' pointing finger. The finger and the step's target are children of the
// tutorial overlay, whose local units are the design screen's pixels about its centre.

#include "engine/core/object.h"

// Puts the finger by a target at local position `target`: 120 below it, or, when the finger
// there would run past the bottom edge of the screen, mirrored (scale y -1) and 180 above it,
// pointing down at it.
void pointFingerAt(engine::GameObject& finger, engine::Vec3 target);
