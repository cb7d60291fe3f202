#pragma once
// A number label that counts towards a new value instead of jumping (currencies and counters).

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/label.h"

class IncreasingNum : public engine::Behaviour {
  public:
    // ---- fields, in declaration order -----------------------------------------------------
    // Show thousands separators ("#,##0").
    bool comma = true;
    // Where the number is shown: the label on the same object unless set.
    engine::Ref<engine::UILabel> label;
    // Target value.
    std::int64_t ToNum = 0;
    // Value shown.
    std::int64_t DisplayNum = 0;
    // Running value of the count. Double precision, so that gold and bolt counts beyond 2^24
    // still land exactly on their target.
    double CurrentNum = 0.0;
    // Share of the remaining distance covered per frame.
    float rate = 0.02f;

    // Shows `num` at once.
    void SetInitNum(std::int64_t num);
    // Counts from the value shown to `num` (a count under way first jumps to its target).
    void SetNum(std::int64_t num);

    // The text of a number in this counter's format.
    std::string formatted(std::int64_t num) const;

    void awake() override;
    void lateUpdate() override;

  private:
    void findLabel();
    void show(std::int64_t num);
    // The number the label shows (thousands separators removed); `fallback` when the label
    // holds no number.
    std::int64_t shownNumber(std::int64_t fallback) const;
};
