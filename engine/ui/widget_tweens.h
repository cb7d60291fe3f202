#pragma once
// Tweens of the UI toolkit's own values: the alpha of a panel or a widget and the depth of a
// widget. Each runs on the tween clock like every other tween, takes its start value when it
// starts moving (after its start delay), is tied to the panel or widget it moves (so
// tweens().kill(widget) reaches it) and dies silently when that component or its object is
// destroyed.
//
//   engine::tweenAlpha(panel, 0.0f, 0.3f).onComplete([this] { close(); });

#include "engine/core/tween.h"

namespace engine {

class UIPanel;
class UIWidget;

Tween tweenAlpha(UIPanel& panel, float to, float duration);
Tween tweenAlpha(UIWidget& widget, float to, float duration);
// The depth moves in whole steps (rounded to the nearest) and ends exactly on `to`.
Tween tweenDepth(UIWidget& widget, int to, float duration);

}  // namespace engine
