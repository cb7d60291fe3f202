#pragma once
// A bar of two layers: the front layer follows a new value quickly and the trailing layer
// catches up slowly (hit points of units, the boss bar, upgrade gauges).

#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"

class HealthBar : public engine::Behaviour {
  public:
    // ---- fields, in declaration order -----------------------------------------------------
    // Front layer (a filled sprite).
    engine::Ref<engine::UISprite> Fore;
    // Trailing layer; may be absent.
    engine::Ref<engine::UISprite> Middle;
    // The number shown on the bar.
    engine::Ref<engine::UILabel> hpText;
    // Duration of the front layer's move.
    float foreTime = 0.3f;
    // Duration of the trailing layer's move.
    float middleTime = 1.2f;

    // Both layers full at once (moves still under way are dropped).
    void Init();
    // The front layer's current fill (0 without a front layer).
    float fillAmount() const;
    // Moves the trailing layer linearly over middleTime and the front layer with a quartic
    // ease-out over foreTime to `v`. Earlier moves are not stopped.
    void fillAmount(float v);
    void setFillAmount(float v) { fillAmount(v); }
    void setText(std::string_view text);

  private:
    std::string tweenId() const;
};
