// The detail panel's buttons: fitting a part to the robot on screen or taking it off its wearer,
// selling it, and the sell-all panel. A sale credits its rubies in the same stored step that
// takes the parts out of the inventory.

#include <utility>

#include "game/core/data/record_json.h"
#include "game/equipment/equipment_owner.h"
#include "game/equipment/equipment_paths.h"
#include "game/equipment/equipment_popup.h"
#include "game/equipment/part_record.h"
#include "game/equipment/popup_parts.h"

using namespace parts_ui;

// The grade squared, in rubies: grade 3 sells for 9, grade 5 for 25. The dialogs and the sales
// both use this, so the amount shown and the amount credited agree.
std::int32_t EquipmentPopup::salePrice(const std::string& f) {
    const std::int32_t g = part::gradeOf(f);
    return g * g;
}

// Turns a button name into the keys it would sell. An unknown name gives an empty list, which
// totalsaleClick reports as nothing to sell.
std::vector<std::string> EquipmentPopup::totalSaleKeys(const std::string& button) {
    std::vector<std::string> keys;
    const bool all = button == equipment_paths::kSellAll;
    const bool byGrade = button == "5" || button == "4" || button == "3";
    if (!all && !byGrade) return keys;
    // The number is an upper limit, not an exact match: button "4" takes grade 4 and everything
    // below, and leaves 5 and 6. For the sell-all button the value is unused.
    const int top = byGrade ? static_cast<int>(number(button)) : 0;
    for (const auto& [k, p] : gm().invenList) {
        // Parts worn by a robot are never put on the list, whatever their grade.
        if (getCharkeyforInstalled(k)) continue;
        if (all || part::gradeOf(p.f) <= top) keys.push_back(k);
    }
    return keys;
}

// One handler for the panel's buttons, told apart by object name, so renaming a button in the
// scene disconnects it here. The sale asks for confirmation first; the other buttons act at once
// or open their own popup.
void EquipmentPopup::EquipmentBtnClick(engine::GameObject& button) {
    // While a payment is written the records it changes must not change under it.
    if (busy_) return;
    const std::string& name = button.name();
    if (name == "SaleBtn") {
        const EquipmentData* p = gm().invenList.get(selectkey);
        if (p == nullptr) return;
        // The dialog sells the part it names, at the price it shows.
        const std::string key = selectkey;
        const std::string f = p->f;
        const std::int32_t price = salePrice(f);
        // The dialog may be answered after this screen is gone, so its callback holds a Ref and
        // tests it.
        const engine::Ref<EquipmentPopup> self(this);
        gm().Dialog("",
                    engine::format(tr("부품을 판매하면 [ff0000]{0}[-]개의 루비를 받을수 있습니다."
                                      "\n판매하시겠습니까?"),
                                   price),
                    [self, key, f, price] {
                        if (self) self->sellOne(key, f, price);
                    });
    } else if (name == "UpgradeBtn") {
        showUpgradePopup();
    } else if (name == "mergeBtn") {
        showMergePopup();
    } else if (name == "revalueBtn") {
        showRevaluePopup();
    } else if (name == "reinforceBtn") {
        showReInforcePopup();
    } else if (name == "InstallBtn") {
        toggleInstall();
    }
}

// The same button fits and removes: if some robot wears the part it is taken off that robot, which
// need not be the one on screen. Otherwise it goes to the robot on screen.
void EquipmentPopup::toggleInstall() {
    GameManager& g = gm();
    const std::string K = selectkey;
    const EquipmentData* p = g.invenList.get(K);
    if (p == nullptr) return;
    // The slot is a pointer to the RobotData member for this kind of part, so one assignment
    // serves all kinds. It is tested before use.
    auto slot = part::slotOf(part::kindOf(p->f));
    EquipmentOwner* owner = equipmentOwner(robotUpgradePopup);
    if (const auto w = getCharkeyforInstalled(K)) {
        if (RobotData* r = g.robotList.get(*w); r && slot) r->*slot = "";
        if (owner) owner->refreshRobot();
        setTap(selected);
        if (detail) detail->setActive(false);
    } else {
        RobotData* r = owner ? g.robotList.get(owner->ownerRobotKey()) : nullptr;
        // Overwriting the slot also releases the part worn there before. That part stays in the
        // inventory and simply counts as unworn.
        if (r && slot) r->*slot = K;
        setTap(selected);
        if (detail) detail->setActive(false);
        if (owner) owner->refreshRobot();
    }
    g.Effect_sound("Sounds/item_equip");
    // Fitting costs nothing, so it does not go through pay(): the robot records are changed in
    // place and then saved as a whole.
    g.saveUserDataToServer({{"robotList", RecordJson::writeMap(g.robotList)}});
}

// Works with the key, part and price fixed when the dialog opened, not with the present selection,
// which may have moved on.
void EquipmentPopup::sellOne(const std::string& key, const std::string& f, std::int32_t price) {
    if (busy_) return;
    GameManager& g = gm();
    // A second dialog, or a part changed since the dialog opened, sells nothing.
    const EquipmentData* p = g.invenList.get(key);
    if (p == nullptr || p->f != f || price < 1) return;
    const auto wearer = getCharkeyforInstalled(key);
    auto slot = part::slotOf(part::kindOf(f));
    Step step;
    step.currencies = {{"RB", price}};
    step.inven = [key](InvenMap& inven) { inven.erase(key); };
    if (wearer && slot) {
        // A worn part leaves the robot's slot in the same step that erases it, so no robot keeps a
        // key without a part. The slot is cleared only if it still holds this key; another part
        // fitted since then stays.
        step.robots = [w = *wearer, key, slot](RobotMap& robots) {
            if (RobotData* r = robots.get(w); r && r->*slot == key) r->*slot = "";
        };
    }
    // Whether the part was worn is captured now, since the follow-up runs when the part has
    // already left its slot.
    pay(std::move(step), [worn = wearer.has_value()](EquipmentPopup& s) {
        GameManager& g = gm();
        EquipmentOwner* owner = equipmentOwner(s.robotUpgradePopup);
        if (owner) owner->UpdateRuby();
        g.Effect_sound("Sounds/itemget");
        if (worn) g.Toast(tr("장착된 부품이 판매되었습니다."));
        if (owner) owner->refreshRobot();
        s.setTap(s.selected);
        if (s.detail) s.detail->setActive(false);
        s.showCount();
    });
}

void EquipmentPopup::ShowTotalsalePopUp(engine::GameObject& obj) {
    (void)obj;
    if (totalsalePopup) totalsalePopup->setActive(true);
}

void EquipmentPopup::totalsaleClick(engine::GameObject& button) {
    const std::vector<std::string> keys = totalSaleKeys(button.name());
    GameManager& g = gm();
    if (keys.empty()) {
        g.Toast(tr("판매할 부품이 없습니다."));
        return;
    }
    std::int32_t total = 0;
    // Grades 3, 3 and 5 make 9 + 9 + 25 = 43. The lookup with at() relies on the keys having been
    // collected from this inventory just above.
    for (const std::string& k : keys) total += salePrice(g.invenList.at(k).f);
    const engine::Ref<EquipmentPopup> self(this);
    g.Dialog("",
             engine::format(tr("장착되지 않은 {0}개의 부품들을 판매하면 [ff0000]{1}[-]개의 루비를 "
                               "받을수 있습니다.\n판매하시겠습니까?"),
                            static_cast<std::int64_t>(keys.size()), total),
             [self, keys, total] {
                 if (self) self->sellAll(keys, total);
             });
}

void EquipmentPopup::sellAll(std::vector<std::string> keys, std::int32_t total) {
    if (busy_) return;
    GameManager& g = gm();
    // The dialog sells the parts it counted at the total it showed, or nothing: a part sold,
    // fitted or changed since then leaves everything as it is.
    std::int32_t now = 0;
    // The total is worked out afresh from the present parts. One missing or newly worn part ends
    // the sale before anything is built.
    for (const std::string& k : keys) {
        const EquipmentData* p = g.invenList.get(k);
        if (p == nullptr || getCharkeyforInstalled(k)) return;
        now += salePrice(p->f);
    }
    if (now != total || total < 1) return;
    Step step;
    step.currencies = {{"RB", total}};
    step.inven = [keys](InvenMap& inven) {
        for (const std::string& k : keys) inven.erase(k);
    };
    // The count is captured before the sale, as the keys themselves are no longer needed by the
    // message.
    pay(std::move(step), [n = static_cast<std::int64_t>(keys.size())](EquipmentPopup& s) {
        GameManager& g = gm();
        s.showCount();
        g.Effect_sound("Sounds/itemget");
        g.Toast(engine::format(tr("{0}개의 부품이 판매되았습니다."), n));
        if (EquipmentOwner* owner = equipmentOwner(s.robotUpgradePopup)) owner->UpdateRuby();
        s.setTap(s.selected);
    });
}
