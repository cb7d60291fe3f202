#pragma once
// Taps and drags for tests and automation scripts. Each queues pointer events as a finger
// would make them; they take effect in the input phase of the next frame.

#include <optional>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class UIAutomation {
  public:
    // Taps the object at a slash path from the roots ("UI Root/Camera/Dialog/Child/yes") at
    // the centre of its hit area. Refused (false, one log line) when the object is missing,
    // inactive, has no enabled hit area, or another object covers that point.
    static bool tap(std::string_view path);
    static bool tapObject(GameObject& obj);
    // Taps a screen point / a world point, whatever is there.
    static void tapAt(Vec2 screen);
    static void tapAtWorld(Vec2 world);
    // Finger down, moves in `steps` equal steps, finger up.
    static void drag(Vec2 fromScreen, Vec2 toScreen, int steps = 5);
    // The screen point at the centre of the object's hit area, if it has an enabled one.
    static std::optional<Vec2> hitPoint(const GameObject& obj);
    // Whether a tap would reach the object now: it has an enabled hit area and nothing covers
    // or clips away the centre of it.
    static bool tappable(const GameObject& obj);
    // The device's back key.
    static void backKey();

    // The pointer id the helpers use.
    static constexpr int kPointer = 0;
};

}  // namespace engine
