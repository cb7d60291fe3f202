// Inventory expansion: five more places per step, up to 100, for a price that grows per step.
// The rubies and the new capacity are stored together.

#include <cmath>
#include <utility>

#include "game/core/data/brelko_utils.h"
#include "game/equipment/equipment_owner.h"
#include "game/equipment/equipment_paths.h"
#include "game/equipment/equipment_popup.h"
#include "game/equipment/popup_parts.h"

using namespace parts_ui;
namespace paths = equipment_paths;

namespace {

// The limit is tested against the capacity after the step: 95 may still grow to 100, while 96 may
// not, since it would reach 101.
constexpr std::int32_t kMaxInven = 100;

}  // namespace

// The price depends on the steps already taken beyond 20 places: 20 gives step 0, 45 gives step 5.
// Integer division lets sizes in between share a step. The result is rounded up to whole rubies
// before the cast, which would otherwise cut the fraction off.
std::int32_t EquipmentPopup::expansionPrice(std::int32_t n) {
    const std::int32_t g = (n - 20) / 5;
    const float price = BrelkoUtils::PercentValue(50.0f, g) * 50.0f;
    return static_cast<std::int32_t>(std::ceil(price));
}

void EquipmentPopup::fillInvenSize() {
    if (!invenSizePopup) return;
    engine::GameObject& p = *invenSizePopup;
    const std::int32_t n = gm().userData.invensize;
    if (n + 5 > kMaxInven) {
        text(p, paths::kExpansionLine, tr("최대 크기 입니다."));
        show(p, paths::kExpansionPrice, false);
        return;
    }
    // Shown again explicitly, because an earlier fill at the maximum may have hidden it.
    show(p, paths::kExpansionPrice, true);
    text(p, paths::kExpansionLine, engine::format("{0} : {1} ► {2}", tr("인벤 용량"), n, n + 5));
    text(p, paths::kExpansionPriceNum, std::to_string(expansionPrice(n)));
}

void EquipmentPopup::plusClick(engine::GameObject& obj) {
    (void)obj;
    if (!invenSizePopup) return;
    invenSizePopup->setActive(true);
    fillInvenSize();
}

// Charges the price on the label, but only if it equals the price computed for the present
// capacity. A mismatch rewrites the label and charges nothing, so the player has to press again.
void EquipmentPopup::invenUpClick(engine::GameObject& obj) {
    (void)obj;
    if (busy_ || !invenSizePopup) return;
    GameManager& g = gm();
    const std::int32_t n = g.userData.invensize;
    if (n + 5 > kMaxInven) {
        invenSizePopup->setActive(false);
        return;
    }
    const std::int64_t price = numberIn(*invenSizePopup, paths::kExpansionPriceNum);
    // The label belongs to the capacity owned now; a stale one is written again first.
    if (price != expansionPrice(n)) {
        fillInvenSize();
        return;
    }
    if (g.RB < price) {
        notEnoughRuby();
        return;
    }
    Step step;
    step.currencies = {{"RB", -static_cast<std::int32_t>(price)}};
    // The new size is set from the captured one instead of adding 5, and only if the record still
    // has that size. Applying the step twice to 40 places therefore gives 45, not 50.
    step.user = [n](UserData& u) {
        if (u.invensize == n) u.invensize = n + 5;
    };
    pay(std::move(step), [](EquipmentPopup& s) {
        if (EquipmentOwner* owner = equipmentOwner(s.robotUpgradePopup)) owner->UpdateRuby();
        s.showCount();
        // The panel stays open and moves on to the next step's price, or to the maximum line.
        s.fillInvenSize();
        s.setTap(s.selected);
    });
}
