// Part upgrade: one level per attempt for the gold, bolts and rubies of the part's cost string,
// with a chance that falls as the level rises, a possible loss of a level on failure, and two
// ruby options (+5 percentage points, no loss). The attempt is decided when it is paid, and its
// payment and its result are stored together before the effect shows it.

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/ui/layout.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/equipment/equipment_owner.h"
#include "game/equipment/equipment_popup.h"
#include "game/equipment/part_record.h"
#include "game/equipment/popup_parts.h"

using namespace parts_ui;

namespace {

// Null when the object or its toggle is missing; priceShown then counts the option as not ticked.
ToggleBtn* toggleAt(engine::GameObject& root, const std::string& path) {
    engine::GameObject* o = root.find(path);
    return o ? o->getComponent<ToggleBtn>() : nullptr;
}

// Empty pieces are kept: "a&&b" gives "a", "" and "b", and an empty text gives one empty piece, so
// callers must skip them. For the last piece `at` is npos, and substr cuts the oversized length at
// the end of the text.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const auto at = s.find(sep, from);
        out.push_back(s.substr(from, at - from));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

// from_chars does not skip blanks, so leading ones are removed first. Text that does not start
// with a number leaves 0.
float readFloat(const std::string& s) {
    float v = 0.0f;
    std::string t = s;
    while (!t.empty() && t.front() == ' ') t.erase(0, 1);
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

// The upgrade's cost list "Child/stat/cost", one entry per piece ("r", "g" or "b", a colon,
// the base amount) of the cost string, each amount grown 30 % a level.
void fillCosts(engine::GameObject& u, const std::string& cost, std::int32_t L,
               EquipmentOwner* owner) {
    engine::GameObject* costGrid = u.find("Child/stat/cost");
    engine::GameObject* costItem = u.find("Child/stat/item");
    if (!costGrid || !costItem) return;
    // The panel is filled again after each attempt, and priceShown adds up every child of this
    // grid. Entries left from the former level would be charged as well.
    BrelkoUtils::DestroyAllChild(costGrid->transform());
    for (const std::string& piece : split(cost, '&')) {
        if (piece.empty()) continue;
        engine::GameObject* e = engine::Templates::instantiate(*costItem, costGrid);
        if (e == nullptr) continue;
        e->setActive(true);
        e->setName("cost1");
        e->transform().setLocalScale(1.0f);
        e->transform().setLocalPosition({});
        const auto colon = piece.find(':');
        const std::string letter = piece.substr(0, colon);
        // A piece without a colon becomes an entry with the amount 0.
        const float base = colon == std::string::npos ? 0.0f : readFloat(piece.substr(colon + 1));
        auto* s = e->getComponent<engine::UISprite>();
        if (s) {
            // The icon is more than decoration: priceShown tells the currency of an entry by this
            // sprite name. A new letter needs its icon here and a matching test there, or its
            // amount is shown but not charged.
            const char* icon = letter == "r"   ? "i_ruby"
                               : letter == "g" ? "i_gold"
                               : letter == "b" ? "i_bolt"
                                               : nullptr;
            if (icon) {
                s->setAtlasName(owner ? owner->Images() : "Icons");
                s->setSpriteName(icon);
            }
        }
        // Cut to a whole number before it is shown, so the amount charged later is exactly the one
        // on the label.
        const auto amount =
            static_cast<std::int64_t>(std::trunc(base * BrelkoUtils::PercentValue(30.0f, L)));
        text(*e, "num", engine::format("{0}", amount));
        if (s) {
            s->makePixelPerfect();
            // The number is placed from the reduced width: an icon 50 wide becomes 40, and its
            // number goes to x = 26, which is half the width plus a gap of 6.
            s->setSize(static_cast<int>(static_cast<float>(s->width()) * 0.8f),
                       static_cast<int>(static_cast<float>(s->height()) * 0.8f));
            if (engine::GameObject* num = e->find("num")) {
                engine::Vec3 at = num->transform().localPosition();
                at.x = static_cast<float>(s->width()) * 0.5f + 6.0f;
                num->transform().setLocalPosition(at);
            }
        }
    }
    // Done once after the loop, when all entries exist and have their final size.
    if (auto* layout = costGrid->getComponent<engine::UIGrid>()) layout->reposition();
}

// The two ruby options "Child/plus", unticked with their prices, when `offered`.
void showOptions(engine::GameObject& u, bool offered, std::int32_t grade, std::int32_t L) {
    // Hiding the group is enough to switch both options off, because priceShown ignores the ticks
    // of a hidden group.
    if (!offered) {
        show(u, "Child/plus", false);
        return;
    }
    show(u, "Child/plus", true);
    // The ticks start empty to agree with successRate, which showUpgradePopup has just set without
    // the extra 5 points.
    if (ToggleBtn* t = toggleAt(u, "Child/plus/check")) t->setChecked(0);
    if (ToggleBtn* t = toggleAt(u, "Child/plus/nofail/check")) t->setChecked(0);
    // For grade 4 at level 3 the extra chance costs 7 rubies and the protection against a loss
    // costs 4 * 4 * 3 = 48.
    text(u, "Child/plus/ruby/num", std::to_string(grade + L));
    text(u, "Child/plus/nofail/ruby/num", std::to_string(grade * grade * L));
}

// What the attempt costs as the panel shows it: the options shown and ticked now, and the
// cost list's gold, bolts and rubies.
struct Price {
    // Rubies for the ticked options, kept apart from the rubies of the cost list; upClick tests
    // and charges the two together.
    std::int64_t options = 0;
    bool noFail = false;
    std::int64_t gold = 0, bolt = 0, ruby = 0;
};

// Reads the labels and ticks instead of working the cost out again, so the player pays what is on
// the screen. It relies on fillCosts and showOptions having written them for the selected part.
Price priceShown(engine::GameObject& u) {
    Price p;
    if (shown(u, "Child/plus")) {
        if (ToggleBtn* t = toggleAt(u, "Child/plus/check"); t && t->toggleIdx == 1)
            p.options += numberIn(u, "Child/plus/ruby/num");
        if (ToggleBtn* t = toggleAt(u, "Child/plus/nofail/check"); t && t->toggleIdx == 1) {
            p.options += numberIn(u, "Child/plus/nofail/ruby/num");
            p.noFail = true;
        }
    }
    if (engine::GameObject* costGrid = u.find("Child/stat/cost")) {
        for (engine::GameObject* e : costGrid->children()) {
            auto* s = e->getComponent<engine::UISprite>();
            std::string currency = s ? s->spriteName() : std::string();
            // Removes each "(Clone)" (7 characters) from the name, so that "i_gold(Clone)" still
            // compares equal to "i_gold".
            for (auto at = currency.find("(Clone)"); at != std::string::npos;
                 at = currency.find("(Clone)"))
                currency.erase(at, 7);
            const std::int64_t amount = numberIn(*e, "num");
            // Several entries of one currency add up; an entry with another icon counts for
            // nothing.
            if (currency == "i_gold") p.gold += amount;
            if (currency == "i_bolt") p.bolt += amount;
            if (currency == "i_ruby") p.ruby += amount;
        }
    }
    return p;
}

}  // namespace

namespace parts_ui {

// The card's pop after a result: hidden for a moment, then shown at `scale` easing to 1.4.
void popCard(engine::GameObject& screen, engine::GameObject& panel, float hidden, float scale) {
    engine::GameObject* card = panel.find("Child/item");
    if (card == nullptr) return;
    card->setActive(false);
    const engine::Ref<engine::GameObject> cardRef(card);
    engine::tweens().delay(hidden, &screen).onComplete([cardRef] {
        if (cardRef) cardRef->setActive(true);
    });
    // Set while the card is hidden. The easing starts after 0.2 s, so with `hidden` at 0.1 the
    // card stands at `scale` for about 0.1 s first: upClick passes 1.8 to shrink it on success and
    // 1.0 to grow it on failure.
    card->transform().setLocalScale(scale);
    engine::tweens()
        .scale(card->transform(), 1.4f, 0.5f)
        .setDelay(0.2f)
        .setEase(engine::Ease::OutBounce);
}

}  // namespace parts_ui

// The negative rate makes the result fall with the level. It is a fraction: the panel shows it
// times 100 and upClick compares it with a random draw.
float EquipmentPopup::upgradeChance(std::int32_t level) {
    return BrelkoUtils::PercentValue(-10.0f, level);
}

// Rebuilds the whole panel from the stored record and sets successRate, which successAddRate and
// upClick then work with. It therefore has to run whenever the selected part or its level changes.
void EquipmentPopup::showUpgradePopup() {
    GameManager& g = gm();
    const EquipmentData* p = g.invenList.get(selectkey);
    if (!upgradePopup || p == nullptr) return;
    engine::GameObject& u = *upgradePopup;
    u.setActive(true);
    const EquipmentExcel* row = g.EquipmentExcels.get(p->f);
    const EquipmentExcel R = row ? *row : EquipmentExcel{};
    const std::string kind = part::kindOf(p->f);
    const std::int32_t grade = part::gradeOf(p->f);
    const std::int32_t L = p->l;
    if (engine::GameObject* card = u.find("Child/item")) fillCard(*card, selectkey);
    // kindText answers with the engine's texts for an unknown kind, so the value line is written
    // only for a kind that has a slot.
    const bool known = part::slotOf(kind) != nullptr;
    const bool percent = kind == "battery" || kind == "cpu";
    const KindText& k = kindText(kind);
    // Level growth only: the share from r1, which part::mainStat adds, is left out of both
    // numbers.
    const float now = p->s * BrelkoUtils::PercentValue(k.m, L);
    const float next = p->s * BrelkoUtils::PercentValue(k.m, L + 1);
    const float scale = percent ? 100.0f : 1.0f;

    // There is no next level to show or pay for, so the button and the options are hidden. upClick
    // tests the same limit itself.
    if (L >= MaxLevel) {
        if (known)
            text(u, "Child/stat/up",
                 engine::format(percent ? "{0} : {1:0.##}%" : "{0} : {1:0.#}", tr(k.stat),
                                now * scale));
        text(u, "Child/successbg/succes", tr("강화가 최대 레벨입니다."));
        show(u, "Child/successbg/fail", false);
        show(u, "Child/plus", false);
        show(u, "Child/UpgradeBtn", false);
        return;
    }
    if (known)
        text(u, "Child/stat/up",
             engine::format(percent ? "{0} : {1:0.##}% ► {2:0.##}%" : "{0} : {1:0.#} ► {2:0.#}",
                            tr(k.stat), now * scale, next * scale));

    fillCosts(u, R.cost, L, equipmentOwner(robotUpgradePopup));
    // Starts again from the plain chance of the level, dropping any 5 points added for an earlier
    // attempt. showOptions clears the ticks to match.
    successRate = upgradeChance(L);
    text(u, "Child/successbg/succes",
         engine::format(tr("{0:0.#}%의 확률로 강화가 성공합니다."), successRate * 100.0f));
    // Offered only when the rubies cover the extra-chance option and the chance is at most 0.95,
    // so that adding 0.05 does not lift it above 100 %. The other option's price is not tested
    // here; upClick tests the full sum.
    showOptions(u, g.RB >= grade + L && successRate <= 0.95f, grade, L);
    show(u, "Child/successbg/fail", true);
    show(u, "Child/UpgradeBtn", true);
}

void EquipmentPopup::successAddRate(engine::GameObject& toggle) {
    auto* t = toggle.getComponent<ToggleBtn>();
    if (t == nullptr || !upgradePopup || effectRunning(upgradePopup.get())) return;
    // toggleIdx is read as the state after the press. The same 0.05 is added and taken back, so
    // this has to run exactly once per change: 0.7 becomes 0.75 and returns to 0.7.
    successRate += t->toggleIdx == 1 ? 0.05f : -0.05f;
    text(*upgradePopup, "Child/successbg/succes",
         engine::format(tr("{0:0.#}%의 확률로 강화가 성공합니다."), successRate * 100.0f));
}

// Checks the state, then the price and the funds, and only then draws the result. The effect's
// callback merely shows what has already been paid and stored.
void EquipmentPopup::upClick(engine::GameObject& obj) {
    (void)obj;
    if (busy_ || !upgradePopup || effectRunning(upgradePopup.get())) return;
    GameManager& g = gm();
    const std::string key = selectkey;
    const EquipmentData* p = g.invenList.get(key);
    if (p == nullptr || p->l >= MaxLevel) return;
    engine::GameObject& u = *upgradePopup;

    const Price price = priceShown(u);
    const std::int64_t options = price.options, gold = price.gold, bolt = price.bolt,
                       ruby = price.ruby;
    const bool noFail = price.noFail;
    if (g.userData.gold < gold || g.userData.bolt < bolt) {
        notEnoughMaterial();
        return;
    }
    // Options and cost list draw on the same rubies, so they are tested as one sum: 7 for an
    // option and 20 from the list need 27.
    if (g.RB < options + ruby) {
        notEnoughRuby();
        return;
    }
    // The ruby change is handed over as a 32-bit number, so a larger sum is refused before the
    // cast below.
    if (options + ruby > INT32_MAX) return;

    // Decided now, shown when the effect ends.
    const std::int32_t L0 = p->l;
    // Already includes the 5 points if that option is ticked.
    const float chance = successRate;
    const bool success = engine::Random::value() <= chance;
    std::int32_t lv = L0;
    bool timeAttack = false;
    if (success) {
        lv = L0 + 1;
        // Only a successful upgrade can count for quest "3", and only while its `sec` lies after
        // the server time and its `num` is 0.
        const QuestData* q = g.QuestList.get("3");
        timeAttack = q != nullptr && q->sec > g.serverSeconds() && q->num == 0;
    } else if (engine::Random::value() <= chance && !noFail) {
        // A failure costs a level only if a second draw also falls within the chance. At 0.7 about
        // 30 % of attempts fail and 21 % (0.3 * 0.7) lose a level, while 9 % keep it. The no-loss
        // option rules this out, and level 1 is the floor.
        lv = std::max(lv - 1, 1);
    }

    Step step;
    step.currencies = {{"RB", -static_cast<std::int32_t>(options + ruby)}};
    step.user = [gold, bolt, timeAttack](UserData& d) {
        d.gold -= gold;
        d.bolt -= bolt;
        if (timeAttack) d.upgradeOn1 += 1;
    };
    // Writes the decided level itself, not a step up or down, so the stored level is the one the
    // draw produced. A key no longer in the map changes nothing.
    step.inven = [key, lv](InvenMap& inven) {
        if (EquipmentData* q = inven.get(key)) q->l = lv;
    };
    const std::string gradeText = part::gradeTextOf(p->f);
    pay(std::move(step), [key, gradeText, success, gold, bolt](EquipmentPopup& s) {
        GameManager& g = gm();
        if (EquipmentOwner* owner = equipmentOwner(s.robotUpgradePopup)) {
            owner->UpdateRuby();
            // Runs after the payment, so userData holds the new balances; only a currency that was
            // spent has its display renewed.
            if (gold > 0) owner->setGoldNum(g.userData.gold);
            if (bolt > 0) owner->setBoltNum(g.userData.bolt);
        }
        if (!s.upgradePopup) return;
        g.Effect_sound("Sounds/boxopen");
        const float seconds = (gradeText == "6" || gradeText == "5") ? 1.8f
                              : gradeText == "4"                     ? 1.4f
                                                                     : 1.0f;
        s.playEffect(*s.upgradePopup, gradeText, seconds, [key, success](EquipmentPopup& screen) {
            GameManager& g = gm();
            popCard(screen.gameObject(), *screen.upgradePopup, 0.1f, success ? 1.8f : 1.0f);
            g.Effect_sound(success ? "Sounds/upsuccess" : "Sounds/upfail");
            g.Toast(tr(success ? "강화에 성공하였습니다." : "강화에 실패하였습니다."));
            // selectkey comes first because the panel finds its part through it. showUpgradePopup
            // comes last and brings the new level's costs, its plain chance and cleared options.
            screen.selectkey = key;
            screen.setTap(screen.selected);
            screen.ShowDetails();
            screen.showUpgradePopup();
        });
    });
}
