// Part merge.

#include "game/equipment/equipment_popup.h"

float EquipmentPopup::mergeRatePer(const std::string& gradeText) {
    if (gradeText == "5") return 0.03f;
    if (gradeText == "4") return 0.04f;
    if (gradeText == "3") return 0.05f;
    return 0.1f;
}

std::vector<std::string> EquipmentPopup::mergeMaterials(const std::string& selected) {
    (void)selected;
    return {};
}

void EquipmentPopup::showMergePopup() {}
void EquipmentPopup::refreshMergeRate() {}
void EquipmentPopup::mergeClick(engine::GameObject& obj) {
    (void)obj;
}
