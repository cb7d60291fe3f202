// Part merge: unworn parts of the selected part's grade are used up for a chance at the next
// grade. The materials and the chance are fixed when the merge starts, and the used-up materials
// and the merged part are stored together before the effect shows the result.

#include <algorithm>
#include <utility>

#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/equipment/equipment_owner.h"
#include "game/equipment/equipment_popup.h"
#include "game/equipment/part_record.h"
#include "game/equipment/popup_parts.h"

using namespace parts_ui;

namespace {

// Returns null when the panel has no gauge; both callers test for it and carry on without one.
HealthBar* gauge(engine::GameObject& panel) {
    engine::GameObject* o = panel.find("Child/rate/mergehp");
    return o ? o->getComponent<HealthBar>() : nullptr;
}

// The list entries whose toggle is ticked, in list order.
std::vector<std::string> ticked(engine::GameObject& panel) {
    std::vector<std::string> keys;
    engine::GameObject* grid = panel.find("Child/scroll/grid");
    if (grid == nullptr) return keys;
    for (engine::GameObject* e : grid->children()) {
        engine::GameObject* check = e->find("check");
        auto* t = check ? check->getComponent<ToggleBtn>() : nullptr;
        // The entry's object name is the part's key, as set by showMergePopup. An entry without a
        // toggle counts as not ticked.
        if (t && t->toggleIdx != 0) keys.push_back(e->name());
    }
    return keys;
}

}  // namespace

float EquipmentPopup::mergeRatePer(const std::string& gradeText) {
    if (gradeText == "5") return 0.03f;
    if (gradeText == "4") return 0.04f;
    if (gradeText == "3") return 0.05f;
    return 0.1f;
}

// Lists what may be offered as material: same grade as the selected part, not the part itself and
// not worn. An unknown key gives an empty list. mergeClick tests the same three conditions again
// on what was ticked.
std::vector<std::string> EquipmentPopup::mergeMaterials(const std::string& selected) {
    std::vector<std::string> keys;
    GameManager& g = gm();
    const EquipmentData* p = g.invenList.get(selected);
    if (p == nullptr) return keys;
    const std::string grade = part::gradeTextOf(p->f);
    for (const auto& [k, q] : g.invenList) {
        if (k == selected || part::gradeTextOf(q.f) != grade) continue;
        if (getCharkeyforInstalled(k)) continue;
        keys.push_back(k);
    }
    return keys;
}

// Builds the panel from scratch for the selected part, with the chance back at zero and the
// toggles off. It also serves as the refresh after a merge, and when mergeClick finds that a
// ticked part no longer fits.
void EquipmentPopup::showMergePopup() {
    GameManager& g = gm();
    const EquipmentData* p = g.invenList.get(selectkey);
    if (!mergePopup || p == nullptr) return;
    engine::GameObject& m = *mergePopup;
    m.setActive(true);
    mergeRate_ = 0.0f;
    if (HealthBar* bar = gauge(m)) {
        if (bar->Fore) bar->Fore->setFillAmount(0.0f);
        bar->setText("0%");
    }
    if (engine::GameObject* card = m.find("Child/item")) fillCard(*card, selectkey);
    engine::GameObject* grid = m.find("Child/scroll/grid");
    engine::GameObject* tpl = m.find("Child/scroll/item");
    if (grid == nullptr || tpl == nullptr) return;
    BrelkoUtils::DestroyAllChild(grid->transform());
    const std::string grade = part::gradeTextOf(p->f);
    // Grade 6 has no next grade, so the merge button is hidden; mergeClick refuses that grade as
    // well.
    show(m, "Child/MergeBtn", grade != "6");
    EquipmentOwner* owner = equipmentOwner(robotUpgradePopup);
    const engine::Ref<EquipmentPopup> self(this);
    for (const std::string& k : mergeMaterials(selectkey)) {
        const EquipmentData& q = g.invenList.at(k);
        engine::GameObject* e = engine::Templates::instantiate(*tpl, grid);
        if (e == nullptr) continue;
        e->setActive(true);
        // The key doubles as the object's name, which is how ticked() later gets from a toggle
        // back to its part.
        e->setName(k);
        e->transform().setLocalScale(1.0f);
        e->transform().setLocalPosition({});
        if (auto* s = spriteAt(*e, "image")) {
            s->setAtlasName(owner ? owner->Images() : "Icons");
            s->setSpriteName(q.f);
        }
        text(*e, "level", std::to_string(q.l));
        const int gq = part::gradeOf(q.f);
        if (auto* fg = spriteAt(*e, "fg"))
            fg->setImage(owner ? owner->classImage(gq)
                               : engine::SpriteImage{"Common", "grade" + std::to_string(gq)});
        if (engine::GameObject* check = e->find("check")) {
            if (auto* t = check->getComponent<ToggleBtn>()) {
                // The state is set before the callback is attached, so filling the list does not
                // trigger a recount for each entry.
                t->setChecked(0);
                t->OnToggleCallback = [self](engine::GameObject&) {
                    if (self) self->refreshMergeRate();
                };
            }
        }
    }
    if (auto* layout = grid->getComponent<engine::UIGrid>()) layout->reposition();
    if (engine::GameObject* view = grid->parent())
        if (auto* scroll = view->getComponent<engine::UIScrollView>())
            scroll->setDragAmount(0.0f, 0.0f, true);
}

// Runs on each toggle change and adds up the ticked parts anew instead of adding or subtracting
// one share. Rounding errors therefore do not build up, and a part that has left the inventory
// adds nothing.
void EquipmentPopup::refreshMergeRate() {
    if (!mergePopup) return;
    GameManager& g = gm();
    mergeRate_ = 0.0f;
    for (const std::string& k : ticked(*mergePopup))
        if (const EquipmentData* q = g.invenList.get(k))
            mergeRate_ += mergeRatePer(part::gradeTextOf(q->f));
    if (HealthBar* bar = gauge(*mergePopup)) {
        bar->setText(engine::format("{0:0.##} %", mergeRate_ * 100.0f));
        bar->fillAmount(mergeRate_);
    }
}

namespace {

// The list's toggles no longer choose anything until the panel is filled again.
void disableTicks(engine::GameObject& merge) {
    if (engine::GameObject* grid = merge.find("Child/scroll/grid"))
        for (engine::GameObject* e : grid->children())
            if (engine::GameObject* check = e->find("check"))
                if (auto* t = check->getComponent<ToggleBtn>()) t->setDisable(true);
}

}  // namespace

void EquipmentPopup::mergeClick(engine::GameObject& obj) {
    (void)obj;
    if (busy_ || !mergePopup) return;
    GameManager& g = gm();
    if (effectRunning(mergePopup.get())) {
        g.Effect_sound("Sounds/boxopen");
        return;
    }
    // Kept by value, since the selection may change while the effect runs and the result belongs
    // to this part.
    const std::string key = selectkey;
    const EquipmentData* p = g.invenList.get(key);
    if (p == nullptr) return;
    const std::string grade = part::gradeTextOf(p->f);
    if (grade == "6") return;
    // The materials are the parts ticked now, and the chance is theirs: what the effect uses up
    // is what was ticked when it started, whatever the gauge shows meanwhile.
    const std::vector<std::string> materials = ticked(*mergePopup);
    float chance = 0.0f;
    for (const std::string& k : materials) {
        const EquipmentData* q = g.invenList.get(k);
        // A list filled earlier can be out of date. The selected part itself, a worn, missing or
        // different-grade part rebuilds the panel, and nothing is used up.
        if (q == nullptr || k == key || getCharkeyforInstalled(k) ||
            part::gradeTextOf(q->f) != grade) {
            showMergePopup();
            return;
        }
        chance += mergeRatePer(grade);
    }
    // With no part ticked the sum stays at 0, so this is also the test for an empty selection.
    if (chance <= 0.0f) {
        g.AlertDialog(tr("합성에 사용될 부품을 선택해 주세요."));
        return;
    }
    g.Effect_sound("Sounds/boxopen");
    const int G = part::gradeOf(p->f) + 1;
    // The outcome is drawn here, before the payment, and the effect merely shows it. A chance of
    // 0.15 wins on values up to 0.15. Thirty grade 3 parts would add up to 1.5 and are capped at
    // 1.
    const bool success = engine::Random::value() <= std::min(chance, 1.0f);
    std::optional<EquipmentData> merged;
    if (success) {
        const int variant = engine::Random::range(1, 4);
        // The name is put together from the selected part's kind, the next grade and a variant, so
        // the kind is kept while the grade rises by one.
        merged = part::rollPart(
            g, part::kindOf(p->f) + "_" + std::to_string(G) + "_" + std::to_string(variant));
        // Leaves before the payment is built, so a failed roll costs no materials.
        if (!merged) return;
    }
    Step step;
    // Materials are erased whether the merge succeeds or not. The selected part is changed in
    // place under its own key, so a robot wearing it keeps it fitted.
    step.inven = [key, materials, merged](InvenMap& inven) {
        for (const std::string& k : materials) inven.erase(k);
        // Looked up after the erasing, so the pointer is not affected by entries being removed
        // from the map.
        if (EquipmentData* q = inven.get(key)) {
            // Reset in both outcomes, while the fields below change only on success.
            q->l = 0;
            if (merged) {
                q->f = merged->f;
                q->s = merged->s;
                q->c = merged->c;
            }
        }
    };
    pay(std::move(step), [key, G, success](EquipmentPopup& s) {
        if (!s.mergePopup) return;
        // The listed parts have just been used up, so their toggles are locked until
        // showMergePopup builds a new list.
        disableTicks(*s.mergePopup);
        const std::string gradeText = std::to_string(G);
        // Length by the grade aimed at, not by the result: trying for grade 5 takes 1.8 s even
        // when it fails.
        const float seconds = (G == 6 || G == 5) ? 1.8f : G == 4 ? 1.4f : 1.0f;
        s.playEffect(*s.mergePopup, gradeText, seconds, [key, success](EquipmentPopup& screen) {
            GameManager& g = gm();
            popCard(screen.gameObject(), *screen.mergePopup, 0.1f, success ? 1.8f : 1.0f);
            g.Effect_sound(success ? "Sounds/upsuccess" : "Sounds/upfail");
            g.Toast(tr(success ? "합성에 성공하였습니다." : "합성에 실패하였습니다."));
            screen.showCount();
            // Puts the selection back on the merged part in case another was chosen during the
            // effect. It must come before the calls below, which work on the selected part.
            screen.selectkey = key;
            screen.setTap(screen.selected);
            // A worn part may now look different, so the robot is drawn again. For an unworn part
            // there is nothing to redraw.
            if (getCharkeyforInstalled(key))
                if (EquipmentOwner* owner = equipmentOwner(screen.robotUpgradePopup))
                    owner->refreshRobot();
            screen.ShowDetails();
            // Comes last: it reads the part's new grade, offers matching materials and brings back
            // working toggles for another merge.
            screen.showMergePopup();
        });
    });
}
