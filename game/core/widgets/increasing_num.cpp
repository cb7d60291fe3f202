/*
 * Eases a number label towards a target, one step per frame. SetInitNum and SetNum choose the
 * target, and lateUpdate moves the running value and prints its rounded form. The counter is idle
 * exactly when ToNum equals DisplayNum.
 */
#include "game/core/widgets/increasing_num.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/text/format.h"

void IncreasingNum::awake() {
    findLabel();
}

void IncreasingNum::findLabel() {
    if (!label) label = getComponent<engine::UILabel>();
}

std::string IncreasingNum::formatted(std::int64_t num) const {
    return comma ? engine::formatNumber(num, "#,##0") : std::to_string(num);
}

void IncreasingNum::show(std::int64_t num) {
    if (label) label->setText(formatted(num));
}

std::int64_t IncreasingNum::shownNumber(std::int64_t fallback) const {
    if (!label) return fallback;
    // "1,250" is read as 1250; an empty text, trailing letters or an out-of-range number gives the
    // fallback.
    std::string digits;
    for (char c : engine::trim(label->text()))
        if (c != ',') digits.push_back(c);
    std::int64_t value = 0;
    const char* first = digits.data();
    const char* last = first + digits.size();
    if (!digits.empty() && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || first == last) return fallback;
    return value;
}

void IncreasingNum::SetInitNum(std::int64_t num) {
    findLabel();
    show(num);
    CurrentNum = static_cast<double>(num);
    ToNum = DisplayNum = num;
}

void IncreasingNum::SetNum(std::int64_t num) {
    findLabel();
    if (ToNum != DisplayNum) {
        DisplayNum = ToNum;
        CurrentNum = static_cast<double>(ToNum);
        show(DisplayNum);
    }
    // Reading the label back makes a number written there by other code the new starting point.
    DisplayNum = shownNumber(DisplayNum);
    CurrentNum = static_cast<double>(DisplayNum);
    ToNum = num;
    rate = 0.01f;
}

void IncreasingNum::lateUpdate() {
    if (ToNum == DisplayNum) return;
    rate += 0.002f;
    const double target = static_cast<double>(ToNum);
    // The rate grows every frame, so the count speeds up: from 0 to 100 the first frame adds 0.012
    // × 100 and shows 1.
    CurrentNum += static_cast<double>(rate) * (target - CurrentNum);
    // Snapping within one unit ends the count on the exact target.
    if (std::fabs(target - CurrentNum) < 1.0) CurrentNum = target;
    // Halves go to the even neighbour (the default rounding mode).
    DisplayNum = static_cast<std::int64_t>(std::nearbyint(CurrentNum));
    show(DisplayNum);
}
