// Part upgrade.

#include "game/core/data/brelko_utils.h"
#include "game/equipment/equipment_popup.h"

float EquipmentPopup::upgradeChance(std::int32_t level) {
    return BrelkoUtils::PercentValue(-10.0f, level);
}

void EquipmentPopup::showUpgradePopup() {}
void EquipmentPopup::successAddRate(engine::GameObject& toggle) {
    (void)toggle;
}
void EquipmentPopup::upClick(engine::GameObject& obj) {
    (void)obj;
}
