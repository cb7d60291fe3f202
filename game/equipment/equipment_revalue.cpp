// Revalue and reinforce.

#include "game/equipment/equipment_popup.h"

float EquipmentPopup::getReinforceValue() {
    return 0.0f;
}

void EquipmentPopup::showRevaluePopup() {}
void EquipmentPopup::showReInforcePopup() {}
void EquipmentPopup::revalueClick(engine::GameObject& obj) {
    (void)obj;
}
void EquipmentPopup::reinforceClick(engine::GameObject& obj) {
    (void)obj;
}
void EquipmentPopup::startReroll(bool reinforce) {
    (void)reinforce;
}
