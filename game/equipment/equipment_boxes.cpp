// Part boxes: the box shop, opening one box or all of them, and the rates panel. Every fee and the
// part it buys are stored together, before the reveal: the reveal only shows what is already
// the player's.

#include <algorithm>
#include <utility>

#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/widget.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/manager/ui_popup.h"
#include "game/equipment/equipment_owner.h"
#include "game/equipment/equipment_popup.h"
#include "game/equipment/part_record.h"
#include "game/equipment/popup_parts.h"

using namespace parts_ui;

namespace {

// Counts duplicates: boxlist holds one entry per owned box, so {"1", "3", "1"} gives 2 for "1" and
// 0 for "2". The list is walked on every call, so the result follows the record as it is now.
std::int64_t boxCount(const std::string& key) {
    const auto& list = gm().userData.boxlist;
    return std::count(list.begin(), list.end(), key);
}

// Takes out a single entry even when the key occurs several times: removing "1" from {"1", "3",
// "1"} leaves {"3", "1"}. A key that is not in the list leaves it unchanged, which keeps the step
// functions below from failing on a box that is already gone.
void removeFirst(std::vector<std::string>& list, const std::string& key) {
    auto it = std::find(list.begin(), list.end(), key);
    if (it != list.end()) list.erase(it);
}

// Gives the bare sprite name, so that "i_gold(Clone)" compares equal to "i_gold" when the open
// button's currency is read. A missing sprite gives an empty name, which matches none of the
// currencies.
std::string strippedName(const engine::UISprite* s) {
    if (s == nullptr) return {};
    std::string n = s->spriteName();
    // "(Clone)" is 7 characters long, the count erased below. The search starts over after each
    // removal, so a name that carries the suffix several times loses them all.
    for (auto at = n.find("(Clone)"); at != std::string::npos; at = n.find("(Clone)"))
        n.erase(at, 7);
    return n;
}

// The chat line and the review flag of a grade 5 or 6 part.
void announce(EquipmentPopup& screen, int grade, const std::string& title) {
    // The owner screen may be absent. The chat line is sent either way; the owner's flag is set
    // only when there is one.
    if (EquipmentOwner* owner = equipmentOwner(screen.robotUpgradePopup)) owner->setFeelSoGood();
    gm().sendChat(engine::format(tr("{0}성 부품 {1} 소환하였습니다."), grade, tr(title)));
}

// An unknown part gives an empty title rather than failing, so callers can pass the result
// straight to tr().
std::string partTitle(const std::string& f) {
    const EquipmentExcel* row = gm().EquipmentExcels.get(f);
    return row ? row->title : std::string();
}

// The next entry of the open-all list (named by its turn `i`), dimmed and blank until its
// part is revealed; the list scrolls to show it.
engine::GameObject* addOpenedItem(engine::GameObject& grid, engine::GameObject& tpl,
                                  std::size_t i) {
    // The entry is parented to the grid at once. Its scale and position are then reset, so that it
    // starts from a neutral transform before the grid lays it out.
    engine::GameObject* item = engine::Templates::instantiate(tpl, &grid);
    item->setActive(true);
    item->setName(std::to_string(i));
    item->transform().setLocalScale(1.0f);
    item->transform().setLocalPosition({});
    // Picture and frame stay hidden until revealOpened shows them again. Without this the
    // template's own picture could be seen during the pause before the reveal.
    show(*item, "image", false);
    show(*item, "fg", false);
    if (auto* bg = item->find("bg"))
        if (auto* w = bg->getComponent<engine::UIWidget>()) w->setAlpha(0.3f);
    // The grid places the new entry before the scroll view moves. In the other order the view
    // would be scrolled to the end of a list that does not yet have the entry in its place.
    if (auto* layout = grid.getComponent<engine::UIGrid>()) layout->reposition();
    if (engine::GameObject* view = grid.parent())
        if (auto* scroll = view->getComponent<engine::UIScrollView>()) {
            // The view is reset first and then dragged to the end of its vertical range, where the
            // newest entry is.
            scroll->resetPosition();
            scroll->setDragAmount(0.0f, 1.0f, true);
        }
    return item;
}

// An open-all entry shows its part: title, picture, grade frame and the grade's effect
// (`delay` tells the grade's pause: 1.2, 0.8 or 0.4 s).
void revealOpened(EquipmentPopup& screen, engine::GameObject& it, const std::string& f, int grade,
                  float delay) {
    // Undoes what addOpenedItem set up: full alpha here, then picture and frame shown again once
    // they have their new sprites.
    text(it, "itemtitle", tr(partTitle(f)));
    if (auto* bg = it.find("bg"))
        if (auto* w = bg->getComponent<engine::UIWidget>()) w->setAlpha(1.0f);
    EquipmentOwner* owner = equipmentOwner(screen.robotUpgradePopup);
    if (auto* s = spriteAt(it, "image")) {
        // Without an owner screen the picture comes from the "Icons" atlas, and the frame further
        // down from "Common" with a name such as "grade5".
        s->setAtlasName(owner ? owner->Images() : "Icons");
        s->setSpriteName(f);
        s->setSize(112, 114);
    }
    show(it, "image", true);
    show(it, "fg", true);
    if (auto* fg = spriteAt(it, "fg"))
        fg->setImage(owner ? owner->classImage(grade)
                           : engine::SpriteImage{"Common", "grade" + std::to_string(grade)});
    // Exact float comparison works here because runOpenAll picks the delay from the same literals
    // and hands it on without arithmetic. A changed literal there must be changed here too, or the
    // effect stays hidden. A delay of 0 matches none of the three.
    if (delay == 1.2f) show(it, "fg/5starEffect", true);
    if (delay == 0.8f) show(it, "fg/4starEffect", true);
    if (delay == 0.4f) show(it, "fg/effect", true);
    if (grade >= 5) announce(screen, grade, partTitle(f));
}

}  // namespace

// The fee grows with the square of the box key: 2, 8, 18 and 32 gold for boxes 1 to 4. The cast
// comes before the multiplication, so the product is computed in 64 bits. Both the panel's total
// and the amount charged come from here, which is what lets openTotalBtnClick compare them.
std::int64_t EquipmentPopup::openFee(int boxKey) {
    return 2 * static_cast<std::int64_t>(boxKey) * boxKey;
}

// ---- the box shop ----------------------------------------------------------------------------

void EquipmentPopup::drawClick(engine::GameObject& obj) {
    (void)obj;
    // Activates the panel before filling it, and does nothing when the screen has no such panel.
    if (!drawPopup) return;
    drawPopup->setActive(true);
    fillDrawPopup();
}

// Writes the owned count, price and title of the four boxes into the panel. The price label is
// more than display: buyBoxClick reads the price back from it, so the path and the plain number
// format must stay in step with that method.
void EquipmentPopup::fillDrawPopup() {
    if (!drawPopup) return;
    for (int k = 1; k <= 4; ++k) {
        const std::string key = std::to_string(k);
        const std::string item = "Child/item" + key;
        text(*drawPopup, item + "/have", engine::format("{0}", boxCount(key)));
        const DrawExcel* row = gm().DrawExcels.get(key);
        // A box without a table row shows a price of 0, which buyBoxClick refuses because it wants
        // at least 1. Its title is left as it was.
        text(*drawPopup, item + "/buyBtn/ruby/num", std::to_string(row ? row->price : 0));
        if (row) text(*drawPopup, item + "/title", tr(row->title));
    }
}

// The box is identified by the name of the button's parent and the price by the button's label.
// Both are checked before the payment is built, since they come from the scene rather than from
// the record.
void EquipmentPopup::buyBoxClick(engine::GameObject& button) {
    if (busy_) return;
    GameManager& g = gm();
    g.Effect_sound("Sounds/popupclose");
    engine::GameObject* parent = button.parent();
    if (parent == nullptr) return;
    // A parent called "item3" gives the key "3", the naming that fillDrawPopup uses for its paths.
    std::string key = parent->name();
    for (auto at = key.find("item"); at != std::string::npos; at = key.find("item"))
        key.erase(at, 4);
    // String order alone would let "25" through, since it sorts between "1" and "4". The length
    // test limits the key to the single characters 1 to 4.
    if (!g.DrawExcels.contains(key) || key < "1" || key > "4" || key.size() != 1) return;
    const std::int64_t price = numberIn(button, "ruby/num");
    // The currency change is a 32-bit number, so the upper bound keeps the cast below from
    // changing the value. The lower bound refuses an empty or zero label.
    if (price < 1 || price > INT32_MAX) return;
    if (g.RB < price) {
        notEnoughRuby();
        return;
    }
    Step step;
    step.currencies = {{"RB", -static_cast<std::int32_t>(price)}};
    // The key is captured by value, because the button and its parent are not needed once the step
    // is built.
    step.user = [key](UserData& u) { u.boxlist.push_back(key); };
    pay(std::move(step), [key](EquipmentPopup& s) {
        if (EquipmentOwner* owner = equipmentOwner(s.robotUpgradePopup)) {
            owner->UpdateRuby();
            owner->setNewBox(true);
        }
        // Only the bought box's count can have changed, so that one label is rewritten instead of
        // the whole panel. The count is taken again from the record, after the purchase.
        if (s.drawPopup)
            text(*s.drawPopup, "Child/item" + key + "/have", engine::format("{0}", boxCount(key)));
        s.setTap(0);
    });
}

// ---- opening one box ---------------------------------------------------------------------------

void EquipmentPopup::openBtnClick(engine::GameObject& button) {
    if (busy_ || !boxPopup || effectRunning(boxPopup.get())) return;
    GameManager& g = gm();
    // One free place is enough here: 19 parts in 20 places pass, 20 in 20 do not. The cast makes
    // this a signed comparison with the capacity.
    if (static_cast<std::int64_t>(g.invenList.size()) >= g.userData.invensize) {
        g.Toast(tr("인벤토리가 가득 찼습니다."));
        return;
    }
    // Copied because selectkey is a member that can change while the payment runs, and the step
    // has to remove this very box.
    const std::string box = selectkey;
    // The popup may still show a box that is no longer there (opened meanwhile).
    if (std::find(g.userData.boxlist.begin(), g.userData.boxlist.end(), box) ==
        g.userData.boxlist.end())
        return;
    // The currency is told by the icon on the button and the amount by the label beside it, so the
    // player pays what the button shows.
    const std::string currency = strippedName(spriteAt(button, "item"));
    const std::int64_t price = numberIn(button, "item/num");
    if (price < 0 || price > INT32_MAX) return;
    const bool ruby = currency == "i_ruby";
    const bool gold = currency == "i_gold";
    const bool bolt = currency == "i_bolt";
    // Gold and bolts are fields of the user record, rubies are kept apart in RB. That is why they
    // are checked separately here and charged by different members of the step below.
    if ((gold && g.userData.gold < price) || (bolt && g.userData.bolt < price)) {
        notEnoughMaterial();
        return;
    }
    if (ruby && g.RB < price) {
        notEnoughRuby();
        return;
    }
    // The part is rolled before anything is paid: a box that cannot roll costs nothing and stays.
    InvenMap rolled = g.invenList;
    // The roll works on a copy of the inventory, so the live one is untouched until the step is
    // applied. The key it returns finds the new part in that copy.
    const auto key = part::rollInto(g, rolled, box);
    if (!key) {
        g.Toast(tr("상자를 열 수 없습니다."));
        return;
    }
    // Taken by value, as the copy it lives in ends with this method while the step still needs the
    // part.
    const EquipmentData newPart = rolled.at(*key);
    Step step;
    if (ruby) step.currencies = {{"RB", -static_cast<std::int32_t>(price)}};
    // The gold and bolt flags decide which balance drops. Rubies are left out here because the
    // step's currencies already carry them; taking them here as well would charge twice.
    step.user = [box, price, gold, bolt](UserData& u) {
        if (gold) u.gold -= price;
        if (bolt) u.bolt -= price;
        removeFirst(u.boxlist, box);
        u.draws += 1;
    };
    // Only the new part is written, not the whole rolled copy, so the step leaves other entries of
    // the map it is given as they are. Sorting comes after the insert so that the new part takes
    // its place by grade.
    step.inven = [k = *key, newPart](InvenMap& inven) {
        inven.insert_or_assign(k, newPart);
        part::sortByGrade(inven);
    };
    // The follow-up carries the part's key, not a pointer, and looks the part up again in the
    // inventory, since the map may have been changed by the step.
    pay(std::move(step), [k = *key, ruby, gold, bolt](EquipmentPopup& s) {
        GameManager& g = gm();
        EquipmentOwner* owner = equipmentOwner(s.robotUpgradePopup);
        if (owner) {
            if (ruby) owner->UpdateRuby();
            if (gold) owner->setGoldNum(g.userData.gold);
            if (bolt) owner->setBoltNum(g.userData.bolt);
            // The new-box mark goes off with the last box; while others remain it stays.
            if (g.userData.boxlist.empty()) owner->setNewBox(false);
        }
        s.showCount();
        const EquipmentData* p = g.invenList.get(k);
        if (!s.boxPopup || p == nullptr) return;
        engine::GameObject& bp = *s.boxPopup;
        // Close button and open button are hidden for the length of the effect. revealBox brings
        // up the OK button instead, which is then the way out of the popup.
        show(bp, "Child/CloseBtn", false);
        show(bp, "Child/successbg", false);
        show(bp, "Child/openBtn", false);
        if (engine::GameObject* card = bp.find("Child/item")) {
            engine::Vec3 at = card->transform().localPosition();
            at.y = 80.0f;
            card->transform().setLocalPosition(at);
        }
        g.Effect_sound("Sounds/boxopen");
        const std::string gradeText = part::gradeTextOf(p->f);
        // Effect length by grade: 1.8 s for 5 and 6, 1.4 s for 4 and 1 s below that. The reveal is
        // passed to playEffect as its continuation, so picture and title do not appear early.
        const float seconds = (gradeText == "6" || gradeText == "5") ? 1.8f
                              : gradeText == "4"                     ? 1.4f
                                                                     : 1.0f;
        const int grade = part::gradeOf(p->f);
        s.playEffect(bp, gradeText, seconds,
                     [k, grade](EquipmentPopup& screen) { screen.revealBox(k, grade); });
    });
}

// Called after the effect, so the part is looked up again by key: if it or the popup has gone in
// the meantime, nothing is shown. The part is already owned at this point, so returning early
// loses nothing but the display.
void EquipmentPopup::revealBox(const std::string& key, int grade) {
    GameManager& g = gm();
    const EquipmentData* p = g.invenList.get(key);
    if (!boxPopup || p == nullptr) return;
    engine::GameObject& bp = *boxPopup;
    show(bp, "Child/okBtn", true);
    show(bp, "Child/ray", true);
    show(bp, "Child/itemtitle", true);
    text(bp, "Child/itemtitle", tr(partTitle(p->f)));
    if (engine::GameObject* card = bp.find("Child/item")) {
        // The card jumps to 1.8 times its size, waits 0.2 s and then bounces down to 1.4 within
        // half a second.
        card->transform().setLocalScale(1.8f);
        engine::tweens()
            .scale(card->transform(), 1.4f, 0.5f)
            .setDelay(0.2f)
            .setEase(engine::Ease::OutBounce);
        EquipmentOwner* owner = equipmentOwner(robotUpgradePopup);
        if (auto* s = spriteAt(*card, "image")) {
            s->setAtlasName(owner ? owner->Images() : "Icons");
            s->setSpriteName(p->f);
            s->setSize(112, 114);
        }
        show(*card, "fg", true);
        if (auto* fg = spriteAt(*card, "fg"))
            fg->setImage(owner ? owner->classImage(grade)
                               : engine::SpriteImage{"Common", "grade" + std::to_string(grade)});
    }
    g.Effect_sound("Sounds/upsuccess");
    if (grade == 4) g.Effect_sound("Sounds/4starvoice");
    if (grade == 5) g.Effect_sound("Sounds/voice_girlwow");
    if (grade == 6) g.Effect_sound("Sounds/5starvoice");
    if (grade >= 5) announce(*this, grade, partTitle(p->f));
    // Applies the current tab again, so the list behind the popup takes in the new part and drops
    // the opened box.
    setTap(selected);
}

void EquipmentPopup::boxOkClick(engine::GameObject& obj) {
    (void)obj;
    // The popup stays open while its effect runs, because revealBox still has to write into it.
    if (boxPopup && !effectRunning(boxPopup.get())) boxPopup->setActive(false);
}

// ---- opening all boxes -----------------------------------------------------------------------

void EquipmentPopup::fillTotalBoxOpen() {
    if (!totalBoxOpenPopUP) return;
    std::int64_t fee = 0;
    for (int k = 1; k <= 4; ++k) {
        const std::int64_t n = boxCount(std::to_string(k));
        text(*totalBoxOpenPopUP, "Child/item" + std::to_string(k) + "/have",
             engine::format("{0}", n));
        fee += openFee(k) * n;
    }
    text(*totalBoxOpenPopUP, "Child/gold/num", std::to_string(fee));
}

void EquipmentPopup::ShowtotalBoxOpenPopUP(engine::GameObject& obj) {
    (void)obj;
    if (!totalBoxOpenPopUP) return;
    totalBoxOpenPopUP->setActive(true);
    fillTotalBoxOpen();
}

// Opens the whole box list in one payment or not at all. The method checks space, the shown fee
// and gold, rolls the parts, and pays once; the entry-by-entry display that follows in runOpenAll
// changes no records.
void EquipmentPopup::openTotalBtnClick(engine::GameObject& obj) {
    (void)obj;
    // openingAll_ is tested besides busy_ because the display goes on after the payment has
    // finished. A second start would mix two runs in one list.
    if (busy_ || openingAll_ || !totalBoxOpenPopUP) return;
    GameManager& g = gm();
    // A copy, so that the step removes exactly the boxes that were counted, charged and rolled. A
    // box added later is not in it and stays in the record.
    const std::vector<std::string> boxes = g.userData.boxlist;
    if (boxes.empty()) {
        g.AlertDialog(tr("개봉할 상자가 없습니다."));
        return;
    }
    // Room is needed for the whole lot: with 20 places, 18 parts and 3 boxes make 21 and are
    // refused, while 2 boxes just fit.
    if (g.userData.invensize <
        static_cast<std::int64_t>(g.invenList.size()) + static_cast<std::int64_t>(boxes.size())) {
        g.AlertDialog(tr("인벤토리가 부족합니다."));
        return;
    }
    std::int64_t fee = 0;
    for (const std::string& k : boxes) fee += openFee(static_cast<int>(number(k)));
    // The fee shown must be the fee of the boxes owned now; a panel left open while boxes were
    // bought shows the new fee first.
    if (numberIn(*totalBoxOpenPopUP, "Child/gold/num") != fee) {
        fillTotalBoxOpen();
        return;
    }
    if (g.userData.gold < fee) {
        notEnoughMaterial();
        return;
    }
    // Every part is rolled before the fee is paid; a box that cannot roll stops it all.
    InvenMap rolled = g.invenList;
    // Two lists in box order: this one pairs the box number with the part's key for the display,
    // the next holds the part data for the step.
    std::vector<std::pair<int, std::string>> opened;
    std::vector<std::pair<std::string, EquipmentData>> parts;
    for (const std::string& k : boxes) {
        const auto key = part::rollInto(g, rolled, k);
        if (!key) {
            g.Toast(tr("상자를 열 수 없습니다."));
            return;
        }
        opened.emplace_back(static_cast<int>(number(k)), *key);
        parts.emplace_back(*key, rolled.at(*key));
    }
    Step step;
    step.user = [boxes, fee](UserData& u) {
        u.gold -= fee;
        // One removal per opened box, so two boxes of the same kind take out two entries.
        for (const std::string& k : boxes) removeFirst(u.boxlist, k);
        u.draws += static_cast<std::int64_t>(boxes.size());
    };
    step.inven = [parts](InvenMap& inven) {
        for (const auto& [k, p] : parts) inven.insert_or_assign(k, p);
        part::sortByGrade(inven);
    };
    // Read before the payment lowers it. The display counts down from this value: with 100 gold
    // and boxes 1 and 3 it shows 98, then 80, which equals the stored balance at the end.
    const std::int64_t goldBefore = g.userData.gold;
    pay(std::move(step), [opened, goldBefore](EquipmentPopup& s) {
        s.showCount();
        if (!s.totalboxPopup) return;
        s.totalBoxOpenPopUP->setActive(false);
        s.totalboxPopup->setActive(true);
        // Set before the first entry is made and cleared by runOpenAll when the list is done. The
        // popup's close check reads it, and so does the guard in openTotalBtnClick.
        s.openingAll_ = true;
        const engine::Ref<EquipmentPopup> self(&s);
        // The check reports whether the run is still going. It holds a Ref and tests it first, so
        // it answers false once the screen no longer exists.
        if (auto* popup = s.totalboxPopup->getComponent<UIPopup>())
            popup->checkBeforeCloseCallback = [self] { return self && self->openingAll_; };
        // Entries of an earlier run are removed first; otherwise the new ones would be added
        // behind them.
        if (engine::GameObject* grid = s.totalboxPopup->find("Child/scroll/grid"))
            BrelkoUtils::DestroyAllChild(grid->transform());
        s.runningGold_ = goldBefore;
        s.runOpenAll(opened, 0);
    });
}

// Shows one entry and then schedules itself with i + 1, so the run is a chain of timers rather
// than a loop. The list travels by value from call to call, as the caller's copy may be gone when
// the timer fires.
void EquipmentPopup::runOpenAll(std::vector<std::pair<int, std::string>> opened, std::size_t i) {
    GameManager& g = gm();
    EquipmentOwner* owner = equipmentOwner(robotUpgradePopup);
    if (i >= opened.size()) {
        // The end of the run, also reached when an entry cannot be shown. Clearing the flag here
        // is what lets the popup's close check turn false and a new run begin.
        openingAll_ = false;
        if (g.userData.boxlist.empty() && owner) owner->setNewBox(false);
        setTap(selected);
        return;
    }
    engine::GameObject* grid = totalboxPopup->find("Child/scroll/grid");
    engine::GameObject* tpl = totalboxPopup->find("Child/scroll/item");
    const auto& [box, key] = opened[i];
    const EquipmentData* p = g.invenList.get(key);
    if (grid == nullptr || tpl == nullptr || p == nullptr) {
        // The size is read before the move: the order in which arguments are evaluated is not
        // fixed, and a moved-from vector may already be empty. Passing the size as the index leads
        // straight to the closing branch above, so the flag is cleared on this path too.
        const std::size_t end = opened.size();
        runOpenAll(std::move(opened), end);
        return;
    }
    engine::GameObject* item = addOpenedItem(*grid, *tpl, i);
    // The shown gold drops as the entry appears, by this box's share of the fee. Only the display
    // changes; the whole fee has been taken already.
    runningGold_ -= openFee(box);
    if (owner) owner->setGoldNum(runningGold_);

    const int grade = part::gradeOf(p->f);
    // Better parts keep the player waiting longer. The value also tells revealOpened which effect
    // to show, so the three literals are shared with that function.
    const float delay = grade == 6 ? 1.2f : grade == 5 ? 0.8f : grade == 4 ? 0.4f : 0.0f;
    g.Effect_sound(grade == 6   ? "Sounds/5starvoice"
                   : grade == 5 ? "Sounds/voice_girlwow"
                   : grade == 4 ? "Sounds/4starvoice"
                                : "Sounds/impact");
    // The timers below outlive this call, and the entry may be destroyed before they fire. They
    // therefore hold a Ref and test it instead of keeping the raw pointer.
    const engine::Ref<engine::GameObject> itemRef(item);
    if (engine::GameObject* fx = item->find("skeletonEffect")) {
        fx->setActive(true);
        if (auto* skeleton = fx->getComponent<engine::SkeletonAnimation>()) {
            skeleton->initialize(true);
            skeleton->state().setAnimation(0,
                                           grade >= 5   ? "equipment_upgrade_5"
                                           : grade == 4 ? "equipment_upgrade_4"
                                                        : "equipment_upgrade",
                                           false);
        }
        const engine::Ref<engine::GameObject> fxRef(fx);
        // For grade 6 the effect is switched off after 2.2 s, while the next entry starts after
        // 1.7 s. Neighbouring effects thus overlap by half a second, which is why each timer has
        // its own Ref.
        engine::tweens().delay(delay + 1.0f, &gameObject()).onComplete([fxRef] {
            if (fxRef) fxRef->setActive(false);
        });
    }
    // Copied because p points into the inventory, which can change before the timer fires.
    const std::string f = p->f;
    const engine::Ref<EquipmentPopup> self(this);
    // The reveal comes 0.02 s before the next entry is added. It must stay the shorter of the two
    // delays, or an entry would still be blank when its successor appears.
    engine::tweens()
        .delay(delay + 0.48f, &gameObject())
        .onComplete([self, itemRef, f, grade, delay] {
            if (self && itemRef) revealOpened(*self, *itemRef, f, grade, delay);
        });
    engine::tweens().delay(delay + 0.5f, &gameObject()).onComplete([self, opened, i] {
        if (self) self->runOpenAll(opened, i + 1);
    });
}

// ---- rates panel -----------------------------------------------------------------------------

void EquipmentPopup::rateClick(engine::GameObject& obj) {
    (void)obj;
    if (!RatePopup) return;
    RatePopup->setActive(true);
    GameManager& g = gm();
    // Returns a copy of the row, or a default-built one when the key is missing, so the lines
    // below can read the fields without null checks.
    auto row = [&](const char* key) {
        const DrawExcel* r = g.DrawExcels.get(key);
        return r ? *r : DrawExcel{};
    };
    const std::string three = "{0} : {1}%, {2} : {3}%, {4} : {5}%";
    // Keys 1 to 4 fill the panel's B, A, S and SS lines in that order.
    const DrawExcel b = row("1"), a = row("2"), s = row("3"), ss = row("4");
    // The last share is not read from the table but is what remains of 100, so the line adds up.
    // With 5 for three stars and 25 for two, one star shows 70. The lines below work the same way,
    // one grade higher for each box.
    text(*RatePopup, "Child/grid/B/text",
         engine::format(three, tr("3성"), b.star3, tr("2성"), b.star2, tr("1성"),
                        100.0f - b.star3 - b.star2));
    text(*RatePopup, "Child/grid/A/text",
         engine::format(three, tr("4성"), a.star4, tr("3성"), a.star3, tr("2성"),
                        100.0f - a.star4 - a.star3));
    text(*RatePopup, "Child/grid/S/text",
         engine::format(three, tr("5성"), s.star5, tr("4성"), s.star4, tr("3성"),
                        100.0f - s.star5 - s.star4));
    // The fourth box covers four grades instead of three, so it needs its own format, and its
    // remainder is taken after three shares.
    text(*RatePopup, "Child/grid/SS/text",
         engine::format("{0} : {1}%, {2} : {3}%, {4} : {5}%, {6} : {7}%", tr("6성"), ss.star6,
                        tr("5성"), ss.star5, tr("4성"), ss.star4, tr("3성"),
                        100.0f - ss.star6 - ss.star5 - ss.star4));
}
