// Revalue and reinforce: rubies for new draws of a part's main value and critical chance, or of
// its three reinforcement values. The draw is made when it is paid, and the rubies and the new
// values are stored together before the effect shows them.

#include <cmath>
#include <utility>

#include "engine/core/random.h"
#include "engine/core/tween.h"
#include "game/core/data/brelko_utils.h"
#include "game/equipment/equipment_owner.h"
#include "game/equipment/equipment_popup.h"
#include "game/equipment/part_record.h"
#include "game/equipment/popup_parts.h"

using namespace parts_ui;

namespace {

// For "cpu_4_2" the grade is 4, so this gives 16: 80 rubies for a revalue and 160 for a reinforce.
// Both panels and startReroll take the price from here, so that the label and the check agree.
std::int32_t gradeSquared(const EquipmentData& p) {
    const std::int32_t g = part::gradeOf(p.f);
    return g * g;
}

}  // namespace

float EquipmentPopup::getReinforceValue() {
    const float r = engine::Random::value();
    if (r < 0.02f) return engine::Random::range(2.0f, 2.5f);
    if (r < 0.02f + 0.08f) return engine::Random::range(1.5f, 2.0f);
    if (r <= 0.4f) return engine::Random::range(0.0f, 0.5f);
    return engine::Random::range(0.5f, 1.0f);
}

void EquipmentPopup::showRevaluePopup() {
    GameManager& g = gm();
    const EquipmentData* p = g.invenList.get(selectkey);
    if (!revaluePopup || p == nullptr) return;
    engine::GameObject& v = *revaluePopup;
    v.setActive(true);
    const EquipmentExcel* row = g.EquipmentExcels.get(p->f);
    // Without a table row the panel still opens, with the default fields of an empty row in the
    // range texts.
    const EquipmentExcel R = row ? *row : EquipmentExcel{};
    const std::string kind = part::kindOf(p->f);
    if (engine::GameObject* card = v.find("Child/item")) fillCard(*card, selectkey);
    if (part::slotOf(kind) != nullptr) {
        const KindText& k = kindText(kind);
        // What the level adds to the rolled value s. It is a share of s, so a revalue changes the
        // gain too while the level stays.
        const float gain = p->s * BrelkoUtils::PercentValue(k.m, p->l) - p->s;
        std::string main;
        // Battery and cpu hold s as a fraction, so 0.12 is written as 12 %, and their table range
        // goes through percentRange to match.
        if (kind == "battery") {
            main = engine::format("[FFE200]{0} {1:0.##}%(+{2:0.##}%) [sub][FFFFFF]{3}", tr(k.stat),
                                  p->s * 100.0f, gain * 100.0f,
                                  engine::format("{0} {1}", tr("기본"), percentRange(R.stat)));
        } else if (kind == "cpu") {
            main = engine::format(k.format, tr(k.stat), p->s * 100.0f, gain * 100.0f,
                                  engine::format("{0} {1}", tr("기본"), percentRange(R.stat)));
        } else {
            // Engine and metal values are shown whole. Value and gain are cut toward zero
            // separately, so 10.6 with a gain of 0.9 reads 10(+0).
            main = engine::format(k.format, tr(k.stat), static_cast<std::int64_t>(std::trunc(p->s)),
                                  static_cast<std::int64_t>(std::trunc(gain)),
                                  engine::format("{0} {1}", tr("기본"), R.stat));
        }
        text(v, "Child/statBg/stat", main);
        text(v, "Child/statBg/bonus", engine::format(k.bonusFormat, tr(k.bonusWord), R.bonus));
    }
    text(v, "Child/statBg/critical",
         engine::format("[FF0000]{0} {1:0.##}%  [sub][FFFFFF]{2}", tr("치명타 확률"), p->c * 100.0f,
                        engine::format("{0} {1}", tr("기본"), percentRange(R.crt))));
    // startReroll reads this label back as the price, so it must stay plain digits: number() stops
    // at the first other character.
    text(v, "Child/cost/item/num", std::to_string(gradeSquared(*p) * 5));
}

void EquipmentPopup::showReInforcePopup() {
    GameManager& g = gm();
    const EquipmentData* p = g.invenList.get(selectkey);
    if (!reinforcePopup || p == nullptr) return;
    engine::GameObject& r = *reinforcePopup;
    r.setActive(true);
    const std::string kind = part::kindOf(p->f);
    if (engine::GameObject* card = r.find("Child/item")) fillCard(*card, selectkey);
    if (part::slotOf(kind) != nullptr) {
        const KindText& k = kindText(kind);
        text(r, "Child/reinforeBg/1",
             engine::format("{0} : {1}", getReinforceClass(p->r1),
                            engine::format(tr(k.r1), p->r1 * 100.0f)));
        // r3 is stored as a tenth of its draw, so it is multiplied by 10 to be classed on the same
        // scale as r1 and r2. A draw of 1.6 is kept as 0.16, classed by 1.6 and shown as 16 %.
        text(r, "Child/reinforeBg/3",
             engine::format("{0} : {1}", getReinforceClass(p->r3 * 10.0f),
                            engine::format(tr(k.r3), p->r3 * 100.0f)));
    }
    // The critical line has one wording for every kind, so it needs no known slot.
    text(r, "Child/reinforeBg/2",
         engine::format("{0} : {1}", getReinforceClass(p->r2),
                        engine::format(tr("기본치명타 {0:F0}% 추가"), p->r2 * 100.0f)));
    text(r, "Child/cost/item/num", std::to_string(gradeSquared(*p) * 10));
}

void EquipmentPopup::revalueClick(engine::GameObject& obj) {
    (void)obj;
    startReroll(false);
}

void EquipmentPopup::reinforceClick(engine::GameObject& obj) {
    (void)obj;
    startReroll(true);
}

// Shared by both buttons. Everything that can refuse the attempt comes before pay, so a refused
// attempt costs nothing, and the inventory record is written only through step.inven.
void EquipmentPopup::startReroll(bool reinforce) {
    engine::GameObject* panel = reinforce ? reinforcePopup.get() : revaluePopup.get();
    if (busy_ || panel == nullptr || effectRunning(panel)) return;
    GameManager& g = gm();
    const std::string key = selectkey;
    const EquipmentData* p = g.invenList.get(key);
    if (p == nullptr) return;
    const std::int64_t price = numberIn(*panel, "Child/cost/item/num");
    // The label belongs to the part selected now; a stale one is written again first.
    if (price != gradeSquared(*p) * (reinforce ? 10 : 5)) {
        // Nothing is bought on this press; the player sees the right price first and has to press
        // again.
        reinforce ? showReInforcePopup() : showRevaluePopup();
        return;
    }
    if (g.RB < price) {
        notEnoughRuby();
        return;
    }
    // Drawn now, shown when the effect ends.
    EquipmentData drawn = *p;
    if (reinforce) {
        drawn.r1 = getReinforceValue();
        drawn.r2 = getReinforceValue();
        // Scaled to a tenth, so r3 runs from 0 to 0.25 where r1 and r2 reach 2.5.
        drawn.r3 = getReinforceValue() * 0.1f;
    } else {
        const EquipmentExcel* row = g.EquipmentExcels.get(p->f);
        if (row == nullptr) return;
        drawn.s = part::rollRange(row->stat);
        drawn.c = part::rollRange(row->crt);
    }
    Step step;
    step.currencies = {{"RB", -static_cast<std::int32_t>(price)}};
    // Holds the key and the drawn values instead of the pointer p, and finds the part again in the
    // map it is given. Only the fields of the chosen action are written, so a revalue keeps r1 to
    // r3 and a reinforce keeps s and c.
    step.inven = [key, drawn, reinforce](InvenMap& inven) {
        EquipmentData* q = inven.get(key);
        if (q == nullptr) return;
        if (reinforce) {
            q->r1 = drawn.r1;
            q->r2 = drawn.r2;
            q->r3 = drawn.r3;
        } else {
            q->s = drawn.s;
            q->c = drawn.c;
        }
    };
    const std::string gradeText = part::gradeTextOf(p->f);
    pay(std::move(step), [key, gradeText, reinforce](EquipmentPopup& s) {
        GameManager& g = gm();
        if (EquipmentOwner* owner = equipmentOwner(s.robotUpgradePopup)) owner->UpdateRuby();
        engine::GameObject* panel = reinforce ? s.reinforcePopup.get() : s.revaluePopup.get();
        if (panel == nullptr) return;
        const float seconds = (gradeText == "6" || gradeText == "5") ? 2.0f
                              : gradeText == "4"                     ? 1.6f
                                                                     : 1.2f;
        g.Effect_sound("Sounds/boxopen");
        s.playEffect(*panel, gradeText, seconds, [key, reinforce](EquipmentPopup& screen) {
            // Looked up again, because the panel may have gone while the effect ran.
            engine::GameObject* panel =
                reinforce ? screen.reinforcePopup.get() : screen.revaluePopup.get();
            if (panel == nullptr) return;
            if (engine::GameObject* card = panel->find("Child/item")) {
                card->setActive(false);
                const engine::Ref<engine::GameObject> cardRef(card);
                engine::tweens().delay(0.2f, &screen.gameObject()).onComplete([cardRef] {
                    if (cardRef) cardRef->setActive(true);
                });
            }
            gm().Effect_sound("Sounds/upsuccess");
            // The selection may have moved during the effect. It is set back first, since the
            // redraws below find the part through selectkey and so show the stored new values.
            screen.selectkey = key;
            screen.ShowDetails();
            reinforce ? screen.showReInforcePopup() : screen.showRevaluePopup();
        });
    });
}
