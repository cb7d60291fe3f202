/*
 * Each tween is a getter and setter pair given to one helper, which holds the target through a
 * Ref: once the target is gone, reads give 0 and writes do nothing.
 */
#include "engine/ui/widget_tweens.h"

#include <cmath>

#include "engine/core/ref.h"
#include "engine/ui/widget.h"

namespace engine {

namespace {
template <class T, class Get, class Set>
Tween valueOf(T& owner, float to, float duration, Get get, Set set) {
    Ref<T> ref(&owner);
    return tweens().value([ref, get]() -> float { return ref ? get(*ref.get()) : 0.0f; },
                          [ref, set](float v) {
                              if (T* o = ref.get()) set(*o, v);
                          },
                          to, duration, &owner);
}
}  // namespace

Tween tweenAlpha(UIPanel& panel, float to, float duration) {
    return valueOf(
        panel, to, duration, [](UIPanel& p) { return p.alpha(); },
        [](UIPanel& p, float v) { p.setAlpha(v); });
}

Tween tweenAlpha(UIWidget& widget, float to, float duration) {
    return valueOf(
        widget, to, duration, [](UIWidget& w) { return w.alpha(); },
        [](UIWidget& w, float v) { w.setAlpha(v); });
}

Tween tweenDepth(UIWidget& widget, int to, float duration) {
    return valueOf(
        widget, static_cast<float>(to), duration,
        [](UIWidget& w) { return static_cast<float>(w.depth()); },
        [](UIWidget& w, float v) { w.setDepth(static_cast<int>(std::lround(v))); });
}

}  // namespace engine
