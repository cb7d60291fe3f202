/*
 * Runs the parts screen's tabs, its detail panel and the payment path its actions can share. Init
 * seeds the random sequence and opens the box tab; setTap then rebuilds invenKeyList and the grid,
 * whose slot names carry indexes into that list. A tapped slot is turned back into a key in
 * selectkey, from which the box panel or the detail panel is filled. A payment goes through pay,
 * which writes changed copies of the manager's records and touches the live ones after the save
 * succeeds. The robot screen is reached through equipmentOwner, with a fallback where it is null.
 */
#include "game/equipment/equipment_popup.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/equipment/equipment_owner.h"
#include "game/equipment/part_record.h"
#include "game/equipment/popup_parts.h"

namespace {

using namespace parts_ui;

// Indexed by tab number and searched for inside a part's f. Tab 0 lists boxes and never reads its
// entry, which is there to keep the indexes aligned.
const char* const kKindWords[] = {"engine", "engine", "battery", "cpu", "metal"};

}  // namespace

// Ties handler names to methods. The names are plain strings, so renaming one here must be matched
// wherever a control refers to it.
void EquipmentPopup::awake() {
    handle("tapClick", &EquipmentPopup::tapClick);
    handle("slotClick", &EquipmentPopup::slotClick);
    handle("closeDetail", &EquipmentPopup::closeDetail);
    handle("closeScreen", &EquipmentPopup::closeScreen);
    handle("closePanel", &EquipmentPopup::closePanel);
    handle("drawClick", &EquipmentPopup::drawClick);
    handle("buyBoxClick", &EquipmentPopup::buyBoxClick);
    handle("openBtnClick", &EquipmentPopup::openBtnClick);
    handle("boxOkClick", &EquipmentPopup::boxOkClick);
    handle("ShowtotalBoxOpenPopUP", &EquipmentPopup::ShowtotalBoxOpenPopUP);
    handle("openTotalBtnClick", &EquipmentPopup::openTotalBtnClick);
    handle("rateClick", &EquipmentPopup::rateClick);
    handle("EquipmentBtnClick", &EquipmentPopup::EquipmentBtnClick);
    handle("ShowTotalsalePopUp", &EquipmentPopup::ShowTotalsalePopUp);
    handle("totalsaleClick", &EquipmentPopup::totalsaleClick);
    handle("plusClick", &EquipmentPopup::plusClick);
    handle("invenUpClick", &EquipmentPopup::invenUpClick);
    handle("successAddRate", &EquipmentPopup::successAddRate);
    handle("upClick", &EquipmentPopup::upClick);
    handle("mergeClick", &EquipmentPopup::mergeClick);
    handle("revalueClick", &EquipmentPopup::revalueClick);
    handle("reinforceClick", &EquipmentPopup::reinforceClick);
}

void EquipmentPopup::Init() {
    // A fresh random sequence: the tick count of the game's clock plus its current millisecond
    // (the game's clock, so a headless run stays reproducible).
    const auto ticks =
        static_cast<std::int64_t>(engine::Engine::instance().realtimeSeconds() * 1000.0);
    // The mask keeps the low 31 bits, so the seed stays non-negative however long the clock has
    // run. At 12.345 seconds ticks is 12345 and the seed 12345 + 345 = 12690.
    engine::Random::initState(static_cast<int>((ticks + ticks % 1000) & 0x7fffffff));
    // selected is still -1 on a new screen, so this first call counts as a tab change and also
    // resets the scroll.
    setTap(0);
    showCount();
}

// Counts parts against the capacity. Unopened boxes are kept in userData.boxlist and don't enter
// the number.
void EquipmentPopup::showCount() {
    if (invenText)
        invenText->setText(engine::format(
            "{0}/{1}", static_cast<std::int64_t>(gm().invenList.size()), gm().userData.invensize));
}

// Scans the robots and compares the key with all four part slots, returning the key of the first
// robot that matches, or nothing when no robot wears the part.
std::optional<std::string> EquipmentPopup::getCharkeyforInstalled(const std::string& key) {
    for (const auto& [k, r] : gm().robotList)
        if (r.wkey == key || r.skey == key || r.hkey == key || r.akey == key) return k;
    return std::nullopt;
}

std::string EquipmentPopup::getReinforceClass(float f) {
    return part::reinforceClass(f);
}

std::optional<std::string> EquipmentPopup::EquipmentFromBox(const std::string& boxKey) {
    auto key = part::rollFromBox(gm(), boxKey);
    // The count is refreshed after a successful roll; the grid isn't, so a caller that wants the
    // new part on show must call setTap.
    if (key) showCount();
    return key;
}

// Fills a grid slot or the detail panel's card from one part. An unknown key returns early and
// leaves the card showing what it had.
void EquipmentPopup::fillCard(engine::GameObject& card, const std::string& key) {
    const EquipmentData* p = gm().invenList.get(key);
    if (p == nullptr) return;
    EquipmentOwner* owner = equipmentOwner(robotUpgradePopup);
    const std::string images = owner ? owner->Images() : "Icons";
    if (auto* s = spriteAt(card, "image")) {
        s->setAtlasName(images);
        s->setSpriteName(p->f);
    }
    text(card, "level", std::to_string(p->l));
    const int grade = part::gradeOf(p->f);
    if (auto* fg = spriteAt(card, "fg"))
        fg->setImage(owner ? owner->classImage(grade)
                           : engine::SpriteImage{"Common", "grade" + std::to_string(grade)});
    const auto wearer = getCharkeyforInstalled(key);
    show(card, "install", wearer.has_value());
    if (wearer) {
        if (auto* s = spriteAt(card, "install")) {
            s->setAtlasName(images);
            // The wearer's key completes the picture name: robot "3" gives "robot3".
            s->setSpriteName("robot" + *wearer);
        }
    }
}

// Also serves as the redraw of the current tab: calling it with the tab already selected rebuilds
// the list and slots but leaves the scroll where it is.
void EquipmentPopup::setTap(std::int32_t t) {
    const std::int32_t previous = selected;
    selected = t;
    for (std::size_t i = 0; i < Tabs.size(); ++i)
        if (Tabs[i]) Tabs[i]->setChecked(static_cast<int>(i) == t ? 1 : 0);
    GameManager& g = gm();
    invenKeyList.clear();
    if (t != 0) {
        // A tab number outside 1 to 4 falls back to the engine word, which keeps the index inside
        // the array.
        const std::string word = kKindWords[(t >= 1 && t <= 4) ? t : 1];
        for (const auto& [k, p] : g.invenList)
            if (p.f.find(word) != std::string::npos) invenKeyList.push_back(k);
        // Highest grade first. The sort is stable, so parts of equal grade keep the inventory's
        // order and don't shuffle between redraws.
        std::stable_sort(invenKeyList.begin(), invenKeyList.end(),
                         [&](const std::string& a, const std::string& b) {
                             return part::gradeOf(g.invenList.at(a).f) >
                                    part::gradeOf(g.invenList.at(b).f);
                         });
    } else {
        invenKeyList = g.userData.boxlist;
        // Box keys are compared as numbers, so "10" would rank above "9". A key that doesn't parse
        // leaves v at 0 and sinks to the end.
        auto num = [](const std::string& s) {
            int v = 0;
            std::from_chars(s.data(), s.data() + s.size(), v);
            return v;
        };
        std::stable_sort(
            invenKeyList.begin(), invenKeyList.end(),
            [&](const std::string& a, const std::string& b) { return num(a) > num(b); });
    }
    // The key list is already rebuilt at this point, so it follows the tab even when there is no
    // grid to draw.
    if (!grid || !item) return;
    BrelkoUtils::DestroyAllChild(grid->transform());
    // The capacity sets the number of slots, not the list: with room for 30 and 12 parts, slots 0
    // to 11 are filled and 12 to 29 are drawn empty.
    for (std::int32_t i = 0; i < g.userData.invensize; ++i) {
        engine::GameObject* slot = engine::Templates::instantiate(*item, grid.get());
        if (slot == nullptr) continue;
        slot->setActive(true);
        // slotClick reads the index back out of this name, so the prefix and the numbering must
        // stay in step with it.
        slot->setName("item" + std::to_string(i));
        slot->transform().setLocalScale(1.0f);
        slot->transform().setLocalPosition({});
        const bool filled = i < static_cast<std::int32_t>(invenKeyList.size());
        if (t != 0) {
            if (filled) {
                fillCard(*slot, invenKeyList[i]);
            } else {
                for (const char* c : {"image", "level", "install", "fg"}) show(*slot, c, false);
            }
            continue;
        }
        for (const char* c : {"fg", "level", "install"}) show(*slot, c, false);
        int box = 0;
        if (filled)
            std::from_chars(invenKeyList[i].data(), invenKeyList[i].data() + invenKeyList[i].size(),
                            box);
        // Box keys 1 to 4 map to boxes[0] to boxes[3]. An empty slot or another key hides the
        // picture instead.
        if (filled && box >= 1 && box <= 4) {
            if (auto* s = spriteAt(*slot, "image")) {
                s->setImage(boxes[box - 1]);
                // Must come before the size is read, as the fit below works from the picture's own
                // proportions.
                s->makePixelPerfect();
                const float w = static_cast<float>(s->width());
                const float h = static_cast<float>(s->height());
                // Fits the longer side to 80 and keeps the ratio: 120 by 60 gives r = 0.5 and 80
                // by 40, while 60 by 120 gives r = 2 and 40 by 80. A zero width takes r = 1,
                // avoiding a division by zero.
                const float r = w > 0.0f ? h / w : 1.0f;
                if (w > h) {
                    s->setSize(80, static_cast<int>(r * 80.0f));
                } else {
                    s->setSize(static_cast<int>(80.0f / r), 80);
                }
            }
        } else {
            show(*slot, "image", false);
        }
    }
    // The slots were all placed at the origin, so the layout has to spread them once the last one
    // exists.
    if (auto* layout = grid->getComponent<engine::UIGrid>()) layout->reposition();
    if (t != previous) {
        if (engine::GameObject* view = grid->parent()) {
            if (auto* scroll = view->getComponent<engine::UIScrollView>()) scroll->resetPosition();
        }
    }
}

void EquipmentPopup::tapClick(engine::GameObject& obj) {
    gm().Effect_sound("Sounds/popupclose");
    // The tab number comes from the control's name: "tap3" opens tab 3. A name without a number
    // leaves t at 0, the box tab.
    std::string n = obj.name();
    if (n.rfind("tap", 0) == 0) n.erase(0, 3);
    int t = 0;
    std::from_chars(n.data(), n.data() + n.size(), t);
    setTap(t);
}

// The pressed control is a child of the slot, so the index is taken from the parent's name:
// "item12" becomes 12.
void EquipmentPopup::slotClick(engine::GameObject& obj) {
    engine::GameObject* slot = obj.parent();
    if (slot == nullptr) return;
    std::string n = slot->name();
    for (auto at = n.find("item"); at != std::string::npos; at = n.find("item")) n.erase(at, 4);
    std::size_t number = 0;
    auto r = std::from_chars(n.data(), n.data() + n.size(), number);
    // Empty slots end here, since their number lies past the end of the key list.
    if (r.ec != std::errc() || number >= invenKeyList.size()) return;
    // Holds a box key on tab 0 and a part key on the other tabs; code that reads it must know
    // which tab was selected.
    selectkey = invenKeyList[number];
    if (selected != 0) {
        ShowDetails();
        return;
    }
    if (!boxPopup) return;
    engine::GameObject& bp = *boxPopup;
    bp.setActive(true);
    show(bp, "Child/CloseBtn", true);
    int box = 0;
    std::from_chars(selectkey.data(), selectkey.data() + selectkey.size(), box);
    if (engine::GameObject* card = bp.find("Child/item")) {
        engine::Vec3 p = card->transform().localPosition();
        p.y = 120.0f;
        card->transform().setLocalPosition(p);
        if (box >= 1 && box <= 4)
            if (auto* s = spriteAt(*card, "image")) s->setImage(boxes[box - 1]);
        show(*card, "fg", false);
    }
    // The panel is reused, so its unopened look is set outright: backdrop and open button on; ok
    // button, ray and title off.
    show(bp, "Child/successbg", true);
    show(bp, "Child/openBtn", true);
    // The fee shown follows openFee's rule: box 3 costs 2 × 3 × 3 = 18.
    text(bp, "Child/openBtn/item/num", std::to_string(2 * box * box));
    show(bp, "Child/okBtn", false);
    show(bp, "Child/ray", false);
    show(bp, "Child/itemtitle", false);
}

// Redraws the whole panel from selectkey, so it can be called again after the part changes. A key
// no longer in the inventory returns before the panel is touched.
void EquipmentPopup::ShowDetails() {
    GameManager& g = gm();
    const EquipmentData* p = g.invenList.get(selectkey);
    if (p == nullptr || !detail) return;
    engine::GameObject& d = *detail;
    d.setActive(true);
    const EquipmentExcel* row = g.EquipmentExcels.get(p->f);
    // A part without a table row gets default values, so the panel still opens with the part's own
    // numbers.
    EquipmentExcel R = row ? *row : EquipmentExcel{};
    const std::string kind = part::kindOf(p->f);
    const std::string grade = part::gradeTextOf(p->f);
    const std::int32_t L = p->l;
    if (engine::GameObject* card = d.find("Child/item")) fillCard(*card, selectkey);
    show(d, "Child/mergeBtn", grade != "6");
    text(d, "Child/title", tr(R.title));
    text(d, "Child/level",
         engine::format(L < MaxLevel ? "{0} : {1}" : "{0} : Max({1})", tr("레벨"), L));
    text(d, "Child/rate", engine::format("{0} : {1:0.###}%", tr("출현 확률"), R.rate * 100.0f));

    const KindText& k = kindText(kind);
    // The gain is what the level adds on top of the base stat: a factor of 1.5 on a stat of 200
    // gives 100, not 300.
    const float gain = p->s * BrelkoUtils::PercentValue(k.m, L) - p->s;
    // Battery and cpu stats are stored as fractions and shown times 100, so 0.25 reads as 25. The
    // other kinds are cut to whole numbers, 12.9 becoming 12.
    const bool percent = kind == "battery" || kind == "cpu";
    std::string mainText;
    if (percent) {
        mainText = engine::format(k.format, tr(k.stat), p->s * 100.0f, gain * 100.0f,
                                  engine::format("{0} {1}", tr("기본"), percentRange(R.stat)));
    } else {
        mainText = engine::format(k.format, tr(k.stat), static_cast<std::int64_t>(std::trunc(p->s)),
                                  static_cast<std::int64_t>(std::trunc(gain)),
                                  engine::format("{0} {1}", tr("기본"), R.stat));
    }
    text(d, "Child/statBg/stat", mainText);
    text(d, "Child/statBg/bonus", engine::format(k.bonusFormat, tr(k.bonusWord), R.bonus));
    text(d, "Child/reinforeBg/1",
         engine::format("{0} : {1}", getReinforceClass(p->r1),
                        engine::format(tr(k.r1), p->r1 * 100.0f)));
    text(d, "Child/reinforeBg/2",
         engine::format("{0} : {1}", getReinforceClass(p->r2),
                        engine::format(tr("기본치명타 {0:F0}% 추가"), p->r2 * 100.0f)));
    // r3 is scaled by ten for its class letter but not for its text: 0.02 is classed as 0.2 and
    // shown as 2 percent.
    text(d, "Child/reinforeBg/3",
         engine::format("{0} : {1}", getReinforceClass(p->r3 * 10.0f),
                        engine::format(tr(k.r3), p->r3 * 100.0f)));
    text(d, "Child/statBg/critical",
         engine::format("[FF0000]{0} {1:0.##}%  [sub][FFFFFF]{2}", tr("치명타 확률"), p->c * 100.0f,
                        engine::format("{0} {1}", tr("기본"), percentRange(R.crt))));
    // The button's word follows the wearer: take off when a robot has the part, fit when none
    // does.
    const auto wearer = getCharkeyforInstalled(selectkey);
    text(d, "Child/InstallBtn/text", tr(wearer ? "해제" : "장착"));
    show(d, "Child/UpgradeBtn", L < MaxLevel);
}

void EquipmentPopup::closeDetail(engine::GameObject& obj) {
    (void)obj;
    if (detail) detail->setActive(false);
}

void EquipmentPopup::closeScreen(engine::GameObject& obj) {
    (void)obj;
    engine::destroy(gameObject());
}

void EquipmentPopup::closePanel(engine::GameObject& obj) {
    // Climbs from the pressed control to the nearest UIPopup and stops at the screen's root, so a
    // press outside a sub-panel closes nothing.
    for (engine::GameObject* o = &obj; o != nullptr && o != &gameObject(); o = o->parent()) {
        if (auto* popup = o->getComponent<UIPopup>()) {
            popup->OnFinished();
            return;
        }
    }
}

// ---- one durable step per payment ------------------------------------------------------------

void EquipmentPopup::pay(Step step, std::function<void(EquipmentPopup&)> after) {
    // A step that arrives while another is being written is dropped, not queued, and its after
    // never runs.
    if (busy_) return;
    GameManager& g = gm();
    std::map<std::string, std::string> records;
    // A record is sent when the step has a function for it; the others stay out of the save. The
    // functions work on copies here, so a failed save leaves nothing to undo.
    if (step.user) {
        UserData copy = g.userData;
        step.user(copy);
        records.emplace("userData", RecordJson::write(copy));
    }
    if (step.inven) {
        InvenMap copy = g.invenList;
        step.inven(copy);
        records.emplace("invenList", RecordJson::writeMap(copy));
    }
    if (step.robots) {
        RobotMap copy = g.robotList;
        step.robots(copy);
        records.emplace("robotList", RecordJson::writeMap(copy));
    }
    std::vector<backend::CurrencyDelta> currencies;
    // Zero amounts are left out, so a free step can save its records without a currency change.
    for (const auto& c : step.currencies)
        if (c.amount != 0) currencies.push_back(c);
    // Set before the save starts; both callbacks clear it, which lets the next payment through.
    busy_ = true;
    // The answer may come after the screen is destroyed, so the callbacks hold a checked reference
    // in place of this.
    const engine::Ref<EquipmentPopup> self(this);
    g.saveWithPayment(
        std::move(currencies), std::move(records),
        [self, user = step.user, inven = step.inven, robots = step.robots,
         after = std::move(after)]() {
            // The records are stored: the manager's copies follow even when the screen has gone.
            GameManager& g = gm();
            // Each function runs a second time here, on the live records. It must therefore give
            // the same result twice: a random roll belongs before the step, with the outcome
            // captured.
            if (user) user(g.userData);
            if (inven) inven(g.invenList);
            if (robots) robots(g.robotList);
            if (!self) return;
            // Cleared before after runs, so that after can start a payment of its own.
            self->busy_ = false;
            if (after) after(*self);
        },
        [self](const backend::Error& e) {
            if (!self) return;
            self->busy_ = false;
            // Lack of funds leads to the shop question and other errors go to the manager, except
            // DataChanged, for which nothing is shown from here.
            if (e.code == backend::errc::InsufficientFunds) {
                self->notEnoughRuby();
            } else if (e.code != backend::errc::DataChanged) {
                gm().OnApiCallError(e);
            }
        });
}

// The dialog can outlast the screen, hence the check inside the callback. Without an owner there
// is no way to the shop, and the screen just closes.
void EquipmentPopup::notEnoughRuby() {
    const engine::Ref<EquipmentPopup> self(this);
    gm().Dialog("", tr("루비가 충분하지 않습니다. 구입하시겠습니까?"), [self] {
        if (!self) return;
        if (EquipmentOwner* owner = equipmentOwner(self->robotUpgradePopup)) {
            owner->leaveForShop(0);
        } else {
            engine::destroy(self->gameObject());
        }
    });
}

// Same path as notEnoughRuby, but it leads to shop tab 3, where gold and bolts are sold.
void EquipmentPopup::notEnoughMaterial() {
    const engine::Ref<EquipmentPopup> self(this);
    gm().Dialog("", tr("재료가 충분하지 않습니다. 구입하시겠습니까?"), [self] {
        if (!self) return;
        if (EquipmentOwner* owner = equipmentOwner(self->robotUpgradePopup)) {
            owner->leaveForShop(3);
        } else {
            engine::destroy(self->gameObject());
        }
    });
}

// ---- the enhancement effect of a panel's card ------------------------------------------------

bool EquipmentPopup::effectRunning(engine::GameObject* panel) const {
    // The effect node's own active flag serves as the running state, so no separate flag has to be
    // kept. A missing panel or node counts as not running.
    if (panel == nullptr) return false;
    engine::GameObject* fx = panel->find("Child/item/image/skeletonEffect");
    return fx != nullptr && fx->activeSelf();
}

void EquipmentPopup::playEffect(engine::GameObject& panel, const std::string& gradeText,
                                float seconds, std::function<void(EquipmentPopup&)> done) {
    engine::GameObject* fx = panel.find("Child/item/image/skeletonEffect");
    const engine::Ref<engine::GameObject> fxRef(fx);
    if (fx != nullptr) {
        fx->setActive(true);
        if (auto* skeleton = fx->getComponent<engine::SkeletonAnimation>()) {
            skeleton->initialize(true);
            // Grades 5 and 6 share one animation, 4 has its own, and lower grades use the plain
            // one.
            const char* name = (gradeText == "6" || gradeText == "5") ? "equipment_upgrade_5"
                               : gradeText == "4"                     ? "equipment_upgrade_4"
                                                                      : "equipment_upgrade";
            skeleton->state().setAnimation(0, name, false);
        }
    }
    if (auto* popup = panel.getComponent<UIPopup>())
        popup->checkBeforeCloseCallback = [fxRef] { return fxRef && fxRef->activeSelf(); };
    const engine::Ref<EquipmentPopup> self(this);
    // The delay runs even when the panel has no effect node, so done still follows.
    engine::tweens().delay(seconds, &gameObject()).onComplete([self, fxRef, done] {
        if (!self) return;
        // The node is hidden before done runs; otherwise the close check would still refuse if
        // done closes the panel.
        if (fxRef) fxRef->setActive(false);
        if (done) done(*self);
    });
}
