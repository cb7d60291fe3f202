/*
 * Runs the draw screen from the choice of a page to the display of what was drawn. A click rolls
 * the result on a copy of the player's records, pay() sends that copy together with the price, and
 * the live records change once the backend has accepted it. paid() then starts the door's
 * animation and leaves the result in shown_, which AniCompleteEvent() passes to showResult().
 * candraw and busy() keep clicks out while a draw is under way. Callbacks that may outlive the
 * screen hold an engine::Ref and test it before use.
 */
#include "game/summon/draw_popup.h"
#include "game/summon/summon_paths.h"

#include <charconv>
#include <memory>

#include "backend/client.h"
#include "backend/error.h"
#include "backend/types.h"
#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/screen_ui.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/increasing_num.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/summon/summon_hub.h"
#include "game/summon/summon_layout.h"

using screen_ui::setActive;
using screen_ui::setSprite;
using screen_ui::setText;
using screen_ui::tr;
namespace paths = draw_paths;

namespace {
// The value rows of a drawn unit's panel.
constexpr auto kDesPath = paths::kChild / paths::kDes;
}  // namespace

namespace {

// The resting x has to equal the position buildTabs() gives the tabs. The outer one lies 246 units
// further right.
constexpr float kTabsIn = 520.0f, kTabsOut = 766.0f;
// At rest the draw buttons sit inside the screen's panel; out, they are below the screen.
constexpr float kPagesIn = summon_layout::kPagesY, kPagesOut = summon_layout::kPagesY - 104.0f;
constexpr std::int64_t kFreeDrawSeconds = 24 * 3600;

// Searches again from the start after each cut until nothing is found, so "item10" without "item"
// leaves "10". `what` must not be empty: an empty string is found at 0 every time and the loop
// would not end.
std::string removeAll(std::string s, const std::string& what) {
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what))
        s.erase(at, what.size());
    return s;
}

// Gathers the digits wherever they stand and ignores the rest, a minus sign included: "1,000"
// gives 1000. Text without digits, or a number too large for 32 bits, gives 0, because from_chars
// then leaves n as it was.
std::int32_t numberOf(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    std::int32_t n = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return n;
}

std::string labelText(engine::GameObject& root, const std::string& path) {
    engine::GameObject* o = root.find(path);
    auto* l = o ? o->getComponent<engine::UILabel>() : nullptr;
    return l ? l->text() : std::string();
}

// The job number is the index into the table, 0 to 4. Other numbers give an empty string, and the
// callers test the range first so that they don't write it.
std::string jobText(std::int32_t job) {
    static const char* jobs[5] = {"직업 : 방어", "직업 : 공격", "직업 : 슈퍼", "직업 : 수리",
                                  "직업 : 저격"};
    return job >= 0 && job < 5 ? tr(jobs[job]) : std::string();
}

// The labels of a skeleton's "skill_end_FRONT_BACK" events: front and back reach, scaled.
std::pair<float, float> skillReach(const engine::SkeletonData& data) {
    // Example: "skill_end_120_-40" at a scale of 0.5 leaves "120_-40", which gives a front of 60
    // and a back of 20, the sign being dropped. With several such events the last readable one
    // counts, and with none both stay 0.
    float front = 0, back = 0;
    for (const auto& event : data.events()) {
        const std::string& name = event.name;
        if (name.find("skill_end") == std::string::npos) continue;
        const std::string rest = removeAll(name, "skill_end_");
        const auto cut = rest.find('_');
        if (cut == std::string::npos) continue;
        // std::stof throws on text that isn't a number. The catch skips that one event, so an
        // oddly named event doesn't keep the panel from being filled.
        try {
            front = std::stof(rest.substr(0, cut)) * data.scale();
            back = std::abs(std::stof(rest.substr(cut + 1))) * data.scale();
        } catch (const std::exception&) {
        }
    }
    return {front, back};
}

bool hasLaser(const engine::SkeletonData& data) {
    for (const auto& event : data.events())
        if (event.name.find("laser") != std::string::npos) return true;
    return false;
}

// Takes the skeleton data of a fresh copy of a model template into `target`.
engine::SkeletonDataRef modelData(const std::string& path) {
    if (!engine::Templates::has(path)) return nullptr;
    engine::GameObject* copy = engine::instantiate(path);
    if (!copy) return nullptr;
    // The reference is taken before the copy is destroyed, and the copy is gone before the call
    // returns. Without a template, a copy or a skeleton the result is empty, and the callers then
    // leave the figure's present skeleton in place.
    engine::SkeletonDataRef data;
    if (auto* s = copy->getComponentInChildren<engine::SkeletonAnimation>(true))
        data = s->skeletonData();
    engine::destroyImmediate(copy);
    return data;
}

// The colour of the burst behind a drawn robot or pilot: blue, purple or gold by its stars.
engine::Color rankBurst(int rank) {
    if (rank >= 5) return {1.0f, 0.78f, 0.22f, 1.0f};
    if (rank == 4) return {0.72f, 0.42f, 1.0f, 1.0f};
    return {0.3f, 0.6f, 1.0f, 1.0f};
}

// Restarts the skeleton, plays `first` once and queues the looping "idle" behind it. An empty
// name, or one the skeleton lacks, goes straight to "idle", so callers can ask for an opening that
// not every model has.
void playLoop(engine::GameObject* obj, const std::string& first) {
    auto* s = obj ? obj->getComponent<engine::SkeletonAnimation>() : nullptr;
    if (!s || !s->valid()) return;
    s->initialize(true);
    const bool hasFirst = !first.empty() && s->skeletonData()->findAnimation(first) != nullptr;
    if (hasFirst) {
        s->state().setAnimation(0, first, false);
        s->state().addAnimation(0, "idle", true, 0.0f);
    } else {
        s->state().setAnimation(0, "idle", true);
    }
}

}  // namespace

// A draw on its way to the backend: what it pays and the records it buys.
struct DrawPopup::Pending {
    int page = 0;
    bool ten = false;
    // Paid with the daily free draw, which pay() books as one "FD" instead of rubies. The price is
    // 0 then, as it is for a ticket, so the price alone can't tell the two apart.
    bool free = false;
    std::int32_t price = 0;
    // A copy of the user data and both unit lists. Rolling changes this copy, so a failed roll or
    // a refused payment needs no undoing: the copy is simply dropped.
    draw_rules::Book book;
    std::vector<draw_rules::Result> results;
};

// These names are the link to the layout and must match its button messages letter for letter;
// "showtuto" is the one that start() invokes by name. The tab handler is wrapped because
// TabBtnClick() takes a pointer, which start() passes as null.
void DrawPopup::awake() {
    handle("TabBtnClick", [this](engine::GameObject& tab) { TabBtnClick(&tab); });
    handle("charDrawClick", &DrawPopup::charDrawClick);
    handle("charDraw10Again", &DrawPopup::charDraw10Again);
    handle("rateClick", &DrawPopup::rateClick);
    handle("NotEnoughRuby", &DrawPopup::NotEnoughRuby);
    handle("showtuto", &DrawPopup::showtuto);
}

// Looked up at each call instead of being stored, and the callers test it for null, so the screen
// also works where there is no hub.
SummonHub* DrawPopup::hub() const {
    return summonHub(lobbyScene);
}

void DrawPopup::start() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // 1. A fresh random sequence (the game clock's ticks plus their millisecond).
    const auto ticks =
        static_cast<std::int64_t>(engine::Engine::instance().realtimeSeconds() * 1000.0);
    // The mask clears the sign bit and everything above 31 bits, so the seed is a non-negative
    // int. 12345 ticks give 12345 + 345 = 12690.
    engine::Random::initState(static_cast<int>((ticks + ticks % 1000) & 0x7fffffff));
    // 2. The door and its completion.
    if (DrawDoor) {
        DrawDoor->initialize(true);
        // The door's callback may fire when the screen is already gone, so it holds a Ref and does
        // nothing once that is empty.
        engine::Ref<DrawPopup> self(this);
        DrawDoor->state().onComplete.add([self](engine::TrackEntry& e) {
            if (self) self->AniCompleteEvent(e);
        });
    }
    // 3. and 4.
    getPickUPInfo();
    SetAnimation("idle", true);
    // 5. Closing.
    if (auto* popup = getComponent<UIPopup>()) {
        engine::Ref<DrawPopup> self(this);
        // Closing asks for a review only if a draw of five stars or more was announced during this
        // visit and the "rating" preference is still 0. The tutorial is then told to go on in the
        // hub.
        popup->OnCloseCallback = [self](engine::GameObject&) {
            DrawPopup* s = self.get();
            if (!s) return;
            SummonHub* h = s->hub();
            if (!h) return;
            if (s->FeelSoGood && engine::Prefs::getInt("rating", 0) == 0) h->showReivewPopUp();
            h->ShowTutorial(0, 1);
        };
        // Answers true while a draw is occupying the screen: busy() says so, or the door is
        // playing something other than "idle". A door without a current animation counts as
        // resting, as does a screen that no longer exists.
        popup->checkBeforeCloseCallback = [self] {
            DrawPopup* s = self.get();
            if (!s) return false;
            if (s->busy()) return true;
            engine::TrackEntry* e = s->DrawDoor ? s->DrawDoor->state().getCurrent(0) : nullptr;
            return e != nullptr && e->animationName() != "idle";
        };
    }
    // Notes which group each buy button belongs to while the buttons are still in their places.
    // The tutorial, which can move a button, is not called from here until half a second later,
    // and charDrawClick() relies on this list then.
    for (const auto& page : objects) {
        if (!page) continue;
        for (engine::GameObject* item : page->children())
            if (item->name().rfind(paths::kItemGroup, 0) == 0)
                if (engine::GameObject* button = item->find(paths::kBuyBtn))
                    groups_.emplace_back(button, removeAll(item->name(), paths::kItemGroup));
    }
    // 6. Page 0 without a sound.
    TabBtnClick(nullptr);
    // 7. and 8. The pickers.
    if (const DrawExcel* row = gm->DrawExcels.get("5")) {
        // The grade weights come from row "5" of the draw table, the same row that sets the
        // gauge's length and the rates panel, so the odds used and the odds shown share one
        // source. Without the row no grade weights are added.
        randInt.AddOrUpdateWeight(5, WeightedRandomization::percentWeight(row->star5));
        randInt.AddOrUpdateWeight(4, WeightedRandomization::percentWeight(row->star4));
        randInt.AddOrUpdateWeight(3, WeightedRandomization::percentWeight(row->star3));
    }
    // True stands for a robot, so about two draws in three lean towards a robot and one towards a
    // pilot wherever the roll consults this picker.
    randRobot.AddOrUpdateWeight(true, 0.67f);
    randRobot.AddOrUpdateWeight(false, 0.33f);
    // 9.
    invoke("showtuto", 0.5f);
}

void DrawPopup::onDisable() {
    if (SummonHub* h = hub()) h->refreshQuestNew();
}

void DrawPopup::showtuto() {
    if (SummonHub* h = hub()) h->ShowTutorial(0, 1);
}

// ---- the week's pickup and the free draw ------------------------------------------------------

void DrawPopup::getPickUPInfo() {
    GameManager& g = *GameManager::Instance();
    const int week = draw_rules::weekNumber(g.serverTime);
    // One week in three features a pilot. Week 13 has a remainder of 1 and takes pickupPilots[13 %
    // 4], entry 1; week 14 has a remainder of 2 and takes pickupRobots[14 % 10], entry 4.
    // Shortening either table means changing its divisor too.
    pickupSort = week % 3 == 1 ? "p" : "r";
    SummonHub* h = hub();
    const std::string atlas = h ? h->Images() : "Icons";
    engine::GameObject* info = pickuprobotImage ? pickuprobotImage->gameObject().parent() : nullptr;
    if (pickupSort == "r") {
        charNum = std::to_string(pickupRobots[week % 10]);
        if (pickuprobotImage) {
            pickuprobotImage->setAtlasName(atlas);
            pickuprobotImage->setSpriteName("robot" + charNum);
        }
        if (const RobotExcel* row = g.RobotExcels.get(charNum); row && info) {
            setText(*info, paths::kText, tr(row->title));
            if (row->job >= 0 && row->job <= 4) setText(*info, paths::kJob, jobText(row->job));
        }
    } else {
        charNum = std::to_string(pickupPilots[week % 4]);
        if (pickuprobotImage) {
            pickuprobotImage->setAtlasName(atlas);
            pickuprobotImage->setSpriteName("p" + charNum);
        }
        if (const PilotExcel* row = g.PilotExcels.get(charNum); row && info) {
            setText(*info, paths::kText, tr(row->title));
            setText(*info, paths::kJob, tr("직업 : 파일럿"));
        }
    }
    if (info) {
        const draw_rules::MonthDay end = draw_rules::weekEnd(g.serverTime);
        setText(*info, paths::kDate, engine::format(tr("{0}월 {1}일까지"), end.month, end.day));
    }
    if (rubyNum) rubyNum->SetInitNum(g.RB);
    // Shows a free draw the hub already knows of at once, without waiting for the inventory. If
    // the hub's count is 0 this call changes nothing, and the answer to askInventory() decides.
    if (h && h->markerShown("newDraw")) refresh(nullptr);
    askInventory();
}

// The answer arrives later and is handed to refresh() as a pointer to the callback's argument, so
// refresh() must use it at once and not keep it.
void DrawPopup::askInventory() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    engine::Ref<DrawPopup> self(this);
    gm->client().getInventory([self](const backend::InventoryResult& inv) {
        if (self) self->refresh(&inv);
    });
}

// Changes more than the look: charDrawClick() reads the price from this label, so "0" is what
// makes the next single draw free, and "100" is what it costs otherwise. The 100 has to match the
// price in buildPages().
void DrawPopup::setFreeLook(bool free) {
    engine::GameObject* item = lefttime ? lefttime->gameObject().parent() : nullptr;
    if (!item) return;
    setText(*item, paths::kRubyNum, free ? "0" : "100");
    setText(*item, paths::kGrade, tr(free ? "무료 소환" : "1회 소환"));
}

// A positive count in the hub wins over `result`, which isn't even read then. Code that has
// learned the free draw is gone must therefore set the hub's count to 0 before asking again, as
// refused() does. A null `result` means that only the hub's knowledge is available.
void DrawPopup::refresh(const backend::InventoryResult* result) {
    SummonHub* h = hub();
    // 1. A free draw known to the hub.
    if (h && h->freedraw() > 0) {
        if (lefttime) lefttime->setText("");
        setFreeLook(true);
        return;
    }
    if (!result) return;
    auto it = result->virtualCurrency.find("FD");
    // A missing "FD" entry counts as no free draw.
    const std::int32_t fd = it == result->virtualCurrency.end() ? 0 : it->second;
    if (h) h->setFreedraw(fd);
    if (fd <= 0) {
        if (lefttime) engine::tweens().kill(lefttime->gameObject());
        if (h) h->setMarker("newDraw", false);
        setFreeLook(false);
        auto r = result->rechargeTimes.find("FD");
        // Without a recharge entry the countdown is set to 0, where it stands still and doesn't
        // ask the backend again.
        startCountdown(r == result->rechargeTimes.end() ? 0 : r->second.secondsToRecharge);
    } else {
        if (h) h->setMarker("newDraw", true);
        if (lefttime) {
            engine::tweens().kill(lefttime->gameObject());
            lefttime->setText("");
        }
        setFreeLook(true);
    }
}

// Any earlier countdown is stopped first; two running at once would take off two seconds per
// second. Negative times are raised to 0.
void DrawPopup::startCountdown(std::int64_t seconds) {
    if (!lefttime) return;
    engine::tweens().kill(lefttime->gameObject());
    countdown_ = seconds < 0 ? 0 : seconds;
    auto show = [](DrawPopup& s) {
        if (s.lefttime)
            s.lefttime->setText(
                engine::format("{0} {1}", tr("남은 시간"), draw_rules::clock(s.countdown_)));
    };
    show(*this);
    engine::Ref<DrawPopup> self(this);
    // A one-second tween that repeats without end, tied to the label's object so that killing that
    // object's tweens stops it. At 0 later steps return early, so the inventory is asked once:
    // from 2 the steps show 1, then 0 and ask, then do nothing.
    engine::tweens().delay(1.0f, &lefttime->gameObject()).setLoops(-1).onStepComplete([self, show] {
        DrawPopup* s = self.get();
        if (!s || s->countdown_ <= 0) return;
        s->countdown_ -= 1;
        show(*s);
        // The free draw has recharged on the backend: ask for it, so that the button
        // offers it instead of charging rubies.
        if (s->countdown_ == 0) s->askInventory();
    });
}

// ---- pages and the gauge ----------------------------------------------------------------------

void DrawPopup::TabBtnClick(engine::GameObject* tab) {
    GameManager* gm = GameManager::Instance();
    if (tab && gm) gm->Effect_sound("Sounds/popupclose");
    // During a draw the page stays as it is, because the result about to be shown and its gauge
    // belong to the page that was paid on. A tab numbered 3 opens page 2, and numbers outside the
    // list are ignored.
    if (tab && candraw && !busy()) {
        const int page = numberOf(removeAll(tab->name(), paths::kTabs)) - 1;
        if (page >= 0 && page < static_cast<int>(objects.size())) nowPage = page;
    }
    // Runs even when the change of page was refused, which brings the tabs and pages back in line
    // with nowPage after the click.
    for (std::size_t i = 0; i < TabBtn.size(); ++i) {
        if (!TabBtn[i]) continue;
        if (auto* t = TabBtn[i]->getComponent<ToggleBtn>())
            t->setChecked(static_cast<int>(i) == nowPage ? 1 : 0);
    }
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i]) objects[i]->setActive(static_cast<int>(i) == nowPage);
    // The gauge and the tickets are left alone while a draw is under way. The new counters are
    // already stored by then, and showing them would give the result away before the door has
    // opened.
    if (!candraw || (tab && busy())) return;
    refreshGage();
    ticketLabels();
}

void DrawPopup::ticketLabels() {
    GameManager& g = *GameManager::Instance();
    auto show = [](engine::GameObject* page, std::int32_t n) {
        if (!page) return;
        // The colour code turns the count red when no ticket is left: 0 gives "[ff0000][0/1]" and
        // 3 gives "[ffffff][3/1]".
        setText(*page, paths::groupName("1") / paths::kTicketNum,
                engine::format(n <= 0 ? "[ff0000][{0}/1]" : "[ffffff][{0}/1]", n));
    };
    if (objects.size() > 1) show(objects[1].get(), g.userData.ticket4);
    if (objects.size() > 2) show(objects[2].get(), g.userData.ticket5);
}

// Worked out from the five-star entry of row "5", whichever page is open. 0 means the table has no
// such row, and showGage() must not divide by it.
int DrawPopup::gaugeSize() const {
    GameManager* gm = GameManager::Instance();
    const DrawExcel* row = gm ? gm->DrawExcels.get("5") : nullptr;
    return row ? draw_rules::gaugeSize(row->star5) : 0;
}

// Normal and pickup draws count separately, so changing between their pages changes the gauge. The
// ticket pages have no counter, and refreshGage() hides the gauge there.
std::int32_t DrawPopup::gaugeCounter() const {
    GameManager& g = *GameManager::Instance();
    if (nowPage == draw_rules::Normal) return g.userData.recallnum;
    if (nowPage == draw_rules::PickupPage) return g.userData.pickupnum;
    return 0;
}

// Works on the HealthBar's parent, the node that holds the caption and the background too, so
// hiding it removes the gauge as a whole. The tip is worded anew each time because both pages with
// a gauge share one widget.
void DrawPopup::refreshGage() {
    if (!gage) return;
    engine::GameObject* parent = gage->gameObject().parent();
    if (nowPage != draw_rules::Normal && nowPage != draw_rules::PickupPage) {
        if (parent) parent->setActive(false);
        return;
    }
    const bool pickup = nowPage == draw_rules::PickupPage;
    if (parent) {
        parent->setActive(true);
        setText(*parent, paths::kText, tr(pickup ? "픽업소환 보장게이지" : "5성소환 보장게이지"));
        if (engine::GameObject* bg = parent->find(paths::kBg))
            if (auto* tip = bg->getComponent<ShowTip>())
                tip->tip = pickup
                               ? "픽업로봇/파일럿이 안나온 횟수가 누적되어 게이지가 가득차게 되면 "
                                 "다음 소환시 확정된 픽업로봇/파일럿이 확정소환됩니다."
                               : "5성 로봇/파일럿이 안나온 횟수가 누적되어 게이지가 가득차게 되면 "
                                 "다음 소환시 5성 로봇/파일럿이 확정소환됩니다.";
    }
    showGage(gaugeCounter());
}

// A counter of 30 with a length of 40 fills the bar to 0.75 and shows "30/40". A length of 0
// leaves the bar empty instead of dividing by zero.
void DrawPopup::showGage(std::int32_t counter) {
    if (!gage) return;
    const int n = gaugeSize();
    gage->fillAmount(n > 0 ? static_cast<float>(counter) / static_cast<float>(n) : 0.0f);
    gage->setText(engine::format("{0}/{1}", counter, n));
}

// Asking for the animation that is already current does nothing, so "idle" isn't restarted. For
// the same reason the door must go back to "idle" after a draw, or a second "draw_legend" would be
// ignored. Clearing the track also drops entries still queued on it.
void DrawPopup::SetAnimation(const std::string& animationName, bool loop) {
    if (!DrawDoor || !DrawDoor->valid()) return;
    engine::TrackEntry* e = DrawDoor->state().getCurrent(0);
    if (e && e->animationName() == animationName) return;
    DrawDoor->state().clearTrack(0);
    DrawDoor->state().setAnimation(0, animationName, loop);
}

// ---- draws ------------------------------------------------------------------------------------

draw_rules::Draw DrawPopup::drawRules(bool tenDraw) const {
    // Collects what a roll depends on: the page, the week's pickup, the gauge's length and the
    // tutorial state, which holds while t1 is 0. The unit tables are passed as pointers to the
    // manager's own and are not copied.
    GameManager& g = *GameManager::Instance();
    draw_rules::Draw d;
    d.page = nowPage;
    d.pickupPilot = pickupSort == "p";
    d.pickupKey = charNum;
    d.gauge = gaugeSize();
    d.tenDraw = tenDraw;
    d.tutorial = g.userData.t1 == 0;
    d.robotTable = &g.RobotExcels;
    d.pilotTable = &g.PilotExcels;
    return d;
}

void DrawPopup::NotEnoughRuby() {
    GameManager& g = *GameManager::Instance();
    engine::Ref<DrawPopup> self(this);
    g.Dialog("", tr("루비가 충분하지 않습니다. 구입하시겠습니까?"), [self] {
        DrawPopup* s = self.get();
        if (!s) return;
        SummonHub* h = s->hub();
        // The hub is fetched before the screen is destroyed because hub() is a method of that
        // screen. The shop is opened last, once the draw screen has been told to go.
        engine::destroy(s->gameObject());
        if (h) h->openShopTab(0);
    });
}

// Checks in order that no draw is running, that a ticket is held and that the rubies suffice, and
// only then rolls. Nothing the player owns has changed when one of these checks returns early.
void DrawPopup::charDrawClick(engine::GameObject& obj) {
    if (!candraw || busy()) return;
    GameManager& g = *GameManager::Instance();
    drawnumstring =
        obj.parent() ? removeAll(obj.parent()->name(), paths::kItemGroup) : std::string();
    // A button the hub tutorial lifted above its dimming has left its group for a while.
    for (const auto& [button, group] : groups_)
        if (button.get() == &obj) drawnumstring = group;
    if (nowPage == draw_rules::Ticket4 && g.userData.ticket4 <= 0) {
        g.Toast(tr("4성 확정 소환권이 없습니다."));
        return;
    }
    if (nowPage == draw_rules::Ticket5 && g.userData.ticket5 <= 0) {
        g.Toast(tr("5성 확정 소환권이 없습니다."));
        return;
    }
    char_rubynum = 0;
    if (nowPage == draw_rules::Normal || nowPage == draw_rules::PickupPage) {
        // Takes the price the player sees on the button, so the label and the charge can't differ.
        // The comparison with the rubies held merely saves a request; the backend can still
        // refuse, which ends in refused().
        char_rubynum = numberOf(labelText(obj, paths::kRuby / paths::kNum));
        if (g.RB < char_rubynum) {
            NotEnoughRuby();
            return;
        }
    }
    if (drawnumstring == "10") {
        tenDraw(char_rubynum);
        return;
    }
    Pending p;
    p.page = nowPage;
    p.price = char_rubynum;
    // A price of 0 means the free draw on the normal page alone; on a ticket page the price is 0
    // as well, but a ticket pays.
    p.free = nowPage == draw_rules::Normal && char_rubynum == 0;
    p.book = {g.userData, g.robotList, g.pilotList};
    // The grade a ticket guarantees, 4 or 5. It stays 0 where no ticket is used, and tenDraw()
    // passes 0 too.
    int grade = 0;
    if (nowPage == draw_rules::Ticket4) {
        // The ticket is taken from the copy in the book. It leaves the player's own count when
        // pay() succeeds, so a failed roll costs nothing.
        p.book.user.ticket4 -= 1;
        grade = 4;
    }
    if (nowPage == draw_rules::Ticket5) {
        p.book.user.ticket5 -= 1;
        grade = 5;
    }
    auto result = draw_rules::roll(drawRules(false), p.book, randInt, randRobot, grade);
    if (!result) {
        g.Toast(tr("지금은 소환할 수 없습니다."));
        return;
    }
    p.results.push_back(*result);
    pay(std::move(p));
}

// Rolls ten times on one book, so a later roll works on the book as the earlier ones left it. If
// one fails the whole set is dropped before pay(), with nothing charged and false returned; true
// means the payment was sent, not that it was accepted.
bool DrawPopup::tenDraw(std::int32_t price) {
    GameManager& g = *GameManager::Instance();
    Pending p;
    p.page = nowPage;
    p.ten = true;
    p.price = price;
    p.book = {g.userData, g.robotList, g.pilotList};
    const draw_rules::Draw rules = drawRules(true);
    for (int i = 0; i < 10; ++i) {
        auto result = draw_rules::roll(rules, p.book, randInt, randRobot, 0);
        if (!result) {
            g.Toast(tr("지금은 소환할 수 없습니다."));
            return false;
        }
        p.results.push_back(*result);
    }
    pay(std::move(p));
    return true;
}

void DrawPopup::pay(Pending pending) {
    GameManager& g = *GameManager::Instance();
    // At most one currency changes: "FD" for a free draw, "RB" for a price above 0. A ticket draw
    // sends no change at all, since its cost is already in the user record.
    std::vector<backend::CurrencyDelta> changes;
    if (pending.free)
        changes.push_back({"FD", -1});
    else if (pending.price > 0)
        changes.push_back({"RB", -pending.price});
    // The user record is sent with each draw, but a unit list only if something of its kind was
    // drawn. Ten robots leave the pilot list out.
    bool robots = false, pilots = false;
    for (const auto& r : pending.results) (r.robot ? robots : pilots) = true;
    std::map<std::string, std::string> records{
        {std::string(ServerDataKeys::userData), RecordJson::write(pending.book.user)}};
    if (robots)
        records.emplace(std::string(ServerDataKeys::robotList),
                        RecordJson::writeMap(pending.book.robots));
    if (pilots)
        records.emplace(std::string(ServerDataKeys::pilotList),
                        RecordJson::writeMap(pending.book.pilots));
    // Set before the request goes out and cleared in both callbacks, so it spans the whole time in
    // which the outcome is unknown. A new way out of the request has to clear it as well.
    paying_ = true;
    // Both callbacks need the draw after this function has returned, so they share ownership of
    // it. It is moved in, which leaves `pending` unusable from here on.
    auto shared = std::make_shared<Pending>(std::move(pending));
    engine::Ref<DrawPopup> self(this);
    g.saveWithPayment(
        std::move(changes), std::move(records),
        [self, shared] {
            // The records are durable: the manager takes them whether or not the screen is
            // still there.
            if (GameManager* gm = GameManager::Instance()) {
                // Copies back just these five fields instead of the whole user record, so that
                // other values changed in memory while the request was on its way are kept. A
                // further field that a roll changes must be added here.
                UserData& u = gm->userData;
                const UserData& b = shared->book.user;
                u.ticket4 = b.ticket4;
                u.ticket5 = b.ticket5;
                u.pickupnum = b.pickupnum;
                u.recallnum = b.recallnum;
                u.draws = b.draws;
                // Only the drawn units are copied back, for the same reason. A unit drawn twice in
                // a set of ten is written twice with the same final record, which does no harm.
                for (const auto& r : shared->results) {
                    if (r.robot) {
                        if (const RobotData* rec = shared->book.robots.get(r.key))
                            gm->robotList.insert_or_assign(r.key, *rec);
                    } else if (const PilotData* rec = shared->book.pilots.get(r.key)) {
                        gm->pilotList.insert_or_assign(r.key, *rec);
                    }
                }
            }
            if (DrawPopup* s = self.get()) {
                s->paying_ = false;
                s->paid(*shared);
            }
        },
        [self, shared](const backend::Error& error) {
            if (DrawPopup* s = self.get()) {
                s->paying_ = false;
                s->refused(*shared, error);
            }
        });
}

void DrawPopup::paid(const Pending& p) {
    GameManager& g = *GameManager::Instance();
    SummonHub* h = hub();
    // The tutorial step goes on first, so that a button it lifted is back in its place before
    // the pages slide away.
    if (!p.ten && h) h->ShowTutorial(-200, 5);
    if (p.price > 0) {
        if (h) h->UpdateRuby();
        if (rubyNum) rubyNum->SetNum(g.RB);
    }
    // The free draw has been spent: the hub's count and marker are cleared, otherwise refresh()
    // would go on offering it from the hub's count.
    if (p.free) {
        if (h) {
            h->setMarker("newDraw", false);
            h->setFreedraw(0);
        }
        if (lefttime) engine::tweens().kill(lefttime->gameObject());
        // Puts the price of 100 back on the button, so the next click is a paid draw.
        if (drawnumstring == "1") setFreeLook(false);
        // Counts a full day, 86400 seconds, from this moment without asking the backend. When it
        // reaches 0 the countdown asks for the inventory, whose answer settles whether a free draw
        // is there.
        startCountdown(kFreeDrawSeconds);
    }
    if (getRobotPopup) getRobotPopup->setActive(false);
    if (getPilotPopup) getPilotPopup->setActive(false);
    slideOut();
    if (p.ten) {
        startTen(p.results);
        return;
    }
    // From here clicks are refused until the door's animation completes, or until the check below
    // finds that it isn't playing.
    candraw = false;
    g.Effect_sound("Sounds/robotdraw");
    g.Effect_sound("Sounds/draw_explosion", 1.4f);
    // Stored before the animation starts, so the result is there whenever the completion arrives.
    shown_ = p.results.front();
    SetAnimation("draw_legend", false);
    // A door without its animation completes at once.
    engine::TrackEntry* e = DrawDoor ? DrawDoor->state().getCurrent(0) : nullptr;
    // If there is no door, or it didn't take the animation, no completion will come. Drawing is
    // then unlocked and the result shown right here, or the screen would stay locked.
    // std::exchange empties shown_ first, so one result can't be shown twice.
    if (!e || e->animationName() != "draw_legend") {
        candraw = true;
        if (shown_) showResult(*std::exchange(shown_, std::nullopt));
    }
}

// Sorts refusals in three: errors other than missing funds go to the general handler, a missing
// free draw resets the button, and missing rubies lead to the shop dialog. The live records were
// not touched, so there is nothing to restore.
void DrawPopup::refused(const Pending& p, const backend::Error& error) {
    GameManager& g = *GameManager::Instance();
    if (error.code != backend::errc::InsufficientFunds) {
        g.OnApiCallError(error);
        return;
    }
    if (p.free) {
        // The free draw was taken meanwhile (another device): nothing is given, the button
        // goes back to its price and the countdown is read again.
        if (SummonHub* h = hub()) {
            // Must come before askInventory(): with a positive count in the hub, refresh() would
            // ignore the new inventory and offer the free draw again.
            h->setFreedraw(0);
            h->setMarker("newDraw", false);
        }
        setFreeLook(false);
        askInventory();
        g.Toast(tr("오늘의 무료 소환을 이미 사용하였습니다."));
        return;
    }
    NotEnoughRuby();
}

// Jumps the tabs and the pages out of the way without a tween. Tweens still running on them are
// killed first, because an unfinished slideBack() would pull them in again behind the result.
void DrawPopup::slideOut() {
    if (!TabBtn.empty() && TabBtn[0] && TabBtn[0]->parent()) {
        engine::Transform& t = TabBtn[0]->parent()->transform();
        engine::tweens().kill(t.gameObject());
        t.setLocalX(kTabsOut);
    }
    if (!objects.empty() && objects[0] && objects[0]->parent()) {
        engine::Transform& t = objects[0]->parent()->transform();
        engine::tweens().kill(t.gameObject());
        t.setLocalY(kPagesOut);
    }
}

// Brings both groups back in 0.6 seconds, 0.2 of waiting and 0.4 of movement. setTarget ties each
// tween to the object it moves, which is what lets slideOut() find and kill it.
void DrawPopup::slideBack() {
    if (!TabBtn.empty() && TabBtn[0] && TabBtn[0]->parent()) {
        engine::Transform& t = TabBtn[0]->parent()->transform();
        engine::tweens()
            .moveLocalX(t, kTabsIn, 0.4f)
            .setDelay(0.2f)
            .setEase(engine::Ease::InCubic)
            .setTarget(&t.gameObject());
    }
    if (!objects.empty() && objects[0] && objects[0]->parent()) {
        engine::Transform& t = objects[0]->parent()->transform();
        engine::tweens()
            .moveLocalY(t, kPagesIn, 0.4f)
            .setDelay(0.2f)
            .setEase(engine::Ease::InCubic)
            .setTarget(&t.gameObject());
    }
}

// The looping "idle" completes again and again, so names without "draw" are passed over. For a
// draw, clicks are unlocked and the door set to rest before the result is shown, since
// showResult() refreshes the screen around it.
void DrawPopup::AniCompleteEvent(engine::TrackEntry& entry) {
    if (entry.animationName().find("draw") == std::string::npos) return;
    candraw = true;
    SetAnimation("idle", true);
    if (shown_) showResult(*std::exchange(shown_, std::nullopt));
}

// Picks the robot's or the pilot's panel, activates it and fills it from the unit tables; the
// result itself supplies the key, the stars, the "new" mark and the copies held.
void DrawPopup::showResult(const draw_rules::Result& r) {
    GameManager& g = *GameManager::Instance();
    engine::GameObject* panel = r.robot ? getRobotPopup.get() : getPilotPopup.get();
    if (!panel) return;
    panel->setActive(true);
    playLoop(panel->find(paths::kChild / paths::kBackdrop), "");
    if (engine::GameObject* bg = panel->find(paths::kChild / paths::kBackdrop))
        if (auto* s = bg->getComponent<engine::SkeletonAnimation>()) s->setColor(rankBurst(r.rank));
    if (r.rank == 5) g.Effect_sound("Sounds/5starvoice");
    if (r.rank == 4) g.Effect_sound("Sounds/4starvoice");
    if (r.robot)
        fillRobot(*panel, r);
    else
        fillPilot(*panel, r);
    setActive(*panel, paths::kChild / paths::kNew, r.isNew);
    // The gauge and the tickets have been held back since the payment; now that the result is
    // visible they may show the new counts.
    refreshGage();
    ticketLabels();
    announce(r);
    SummonHub* h = hub();
    setSprite(*panel, paths::kChild / paths::kHave / paths::kImage, h ? h->Images() : "Icons",
              (r.robot ? "robot" : "p") + r.key);
    setText(*panel, paths::kChild / paths::kHave / paths::kText, engine::format("x {0}", r.have));
    if (auto* popup = panel->getComponent<UIPopup>()) {
        engine::Ref<DrawPopup> self(this);
        const bool robot = r.robot;
        // Set anew for each result, because the reaction depends on what was drawn: closing either
        // panel brings the tabs and pages back, but only a robot moves the tutorial on.
        popup->OnCloseCallback = [self, robot](engine::GameObject&) {
            DrawPopup* s = self.get();
            if (!s) return;
            s->slideBack();
            if (robot)
                if (SummonHub* hh = s->hub()) hh->ShowTutorial(0, 1);
        };
    }
    if (r.robot) {
        // The sound comes 1.4 seconds after the panel opens. The Ref and the activity test keep it
        // silent if the player has closed the panel by then.
        engine::Ref<engine::GameObject> keep(panel);
        engine::tweens().delay(1.4f, panel).onComplete([keep] {
            if (keep && keep->activeInHierarchy())
                if (GameManager* gm = GameManager::Instance()) gm->Effect_sound("Sounds/robotmix");
        });
    }
}

// Results below five stars end here. The others are announced in the chat and set FeelSoGood,
// which the screen's close callback reads when it decides about the review request.
void DrawPopup::announce(const draw_rules::Result& r) {
    if (r.rank < 5) return;
    FeelSoGood = true;
    GameManager& g = *GameManager::Instance();
    std::string title;
    if (r.robot) {
        if (const RobotExcel* row = g.RobotExcels.get(r.key)) title = row->title;
    } else if (const PilotExcel* row = g.PilotExcels.get(r.key)) {
        title = row->title;
    }
    g.sendChat(engine::format(
        tr(r.robot ? "{0}성 로봇 {1} 소환하였습니다." : "{0}성 파일럿 {1} 소환하였습니다."), r.rank,
        tr(title)));
}

void DrawPopup::fillRobot(engine::GameObject& panel, const draw_rules::Result& r) {
    GameManager& g = *GameManager::Instance();
    const RobotExcel* row = g.RobotExcels.get(r.key);
    if (!row) return;
    // Reach and laser are read from the skeleton's events, not from the table. They keep these
    // defaults when the figure is missing or its skeleton isn't valid, and the panel then shows a
    // reach of 0.
    float front = 0, back = 0;
    bool laser = false;
    if (engine::GameObject* model = panel.find(paths::kChild / paths::kRobotFigure)) {
        if (auto* s = model->getComponent<engine::SkeletonAnimation>()) {
            // The drawn robot's skeleton has to be in place before its events are read; otherwise
            // the reach would be that of the model shown before.
            if (auto data = modelData("Prefabs/char/char" + r.key)) s->setSkeletonData(data);
            if (s->valid()) {
                std::tie(front, back) = skillReach(*s->skeletonData());
                laser = hasLaser(*s->skeletonData());
            }
        }
        playLoop(model, "make");
    }
    setText(panel, paths::kChild / paths::kTitle, tr(row->title));
    setText(panel, paths::kChild / paths::kText, tr(row->des));
    if (engine::GameObject* child = panel.find(paths::kChild))
        screen_ui::showStars(*child, row->rank);
    setActive(panel, kDesPath, true);
    if (row->job >= 0 && row->job <= 4) setText(panel, kDesPath / paths::kJob, jobText(row->job));
    setText(panel, kDesPath / paths::kHp, engine::format("{0} : {1:F0}", tr("체력"), row->hp));
    setText(panel, kDesPath / paths::kAtk, engine::format("{0} : {1:F0}", tr("공격력"), row->atk));
    setText(panel, kDesPath / paths::kDef,
            engine::format("{0} : {1:F0}%", tr("방어력"), row->def * 100.0f));
    // The order of the tests decides: jobs 0 and 1 count as melee even with a laser, a laser comes
    // before the job 4 wording, and what remains is a straight ranged attack.
    std::string kind = row->job <= 1   ? "근접공격"
                       : laser         ? "원거리 직사 관통공격"
                       : row->job == 4 ? "원거리 곡사공격"
                                       : "원거리 직사공격";
    setText(panel, kDesPath / paths::kRange,
            engine::format("{0} : {1}  {2:F0}", tr("공격거리"), tr(kind), row->range));
    setText(panel, kDesPath / paths::kSkillRange,
            engine::format(tr("스킬사거리 : 앞 {0}, 뒤 {1}"), front, back));
    // The table holds a rate where 100 means one attack per second, and the panel shows the
    // seconds between two: 50 gives 2 and 200 gives 0.5. The skill speed below is converted in the
    // same way.
    setText(panel, kDesPath / paths::kAspd,
            engine::format(tr("{0} : {1:0.##}초"), tr("공격속도"), 100.0f / row->aspd));
    setText(panel, kDesPath / paths::kMspd,
            engine::format("{0} : {1:F0}", tr("이동속도"), row->mspd));
    // Stored as a fraction and shown as a percentage with at most one decimal: 0.125 becomes
    // 12.5%. The critical, critical power and pierce rows follow the same rule.
    setText(panel, kDesPath / paths::kAvoid,
            engine::format("{0} : {1:0.#}%", tr("회피율"), row->avoid * 100.0f));
    setText(panel, kDesPath / paths::kCrt,
            engine::format("{0} : {1:0.#}%", tr("치명타율"), row->crt * 100.0f));
    setText(panel, kDesPath / paths::kCrtPwr,
            engine::format("{0} : {1:0.#}%", tr("치명타 공격력"), row->crtpwr * 100.0f));
    setText(panel, kDesPath / paths::kPierce,
            engine::format("{0} : {1:0.#}%", tr("관통력"), row->pierce * 100.0f));
    setText(panel, kDesPath / paths::kSkillSpd,
            engine::format(tr("{0} : {1:0.##}초"), tr("스킬공격속도"), 100.0f / row->skillspd));
    // The meaning of skillpwr depends on the job. For jobs 2 and 3 it is already a percentage and
    // isn't multiplied by 100; for the others it is added to the attack, so 100 and 50 show 150.
    if (row->job == 2)
        setText(panel, kDesPath / paths::kSkillPwr,
                engine::format("{0} : {1:0.#}%", tr("스킬 마법 공력력"), row->skillpwr));
    else if (row->job == 3)
        setText(panel, kDesPath / paths::kSkillPwr,
                engine::format("{0} : {1:0.#}%", tr("스킬 치료율"), row->skillpwr));
    else
        setText(panel, kDesPath / paths::kSkillPwr,
                engine::format("{0} : {1:0.#}", tr("스킬공격력"), row->atk + row->skillpwr));
}

void DrawPopup::fillPilot(engine::GameObject& panel, const draw_rules::Result& r) {
    GameManager& g = *GameManager::Instance();
    const PilotExcel* row = g.PilotExcels.get(r.key);
    if (!row) return;
    setText(panel, paths::kChild / paths::kTitle, tr(row->title));
    setText(panel, paths::kChild / paths::kText, tr(row->des));
    if (engine::GameObject* child = panel.find(paths::kChild))
        screen_ui::showStars(*child, row->rank);
    setActive(panel, kDesPath, true);
    // The buff is one string of a stat and a number: "atk_10" is cut at the first underscore into
    // "atk" and 10, which is shown as 10% without scaling. A string without an underscore leaves
    // the row untouched.
    const auto cut = row->buff.find('_');
    if (cut != std::string::npos) {
        const std::string stat = row->buff.substr(0, cut);
        float value = 0;
        // A value that can't be read as a number stays 0 instead of ending the filling of the
        // panel.
        try {
            value = std::stof(row->buff.substr(cut + 1));
        } catch (const std::exception&) {
        }
        const char* text = stat == "hp"    ? "버프 : 팀 로봇 체력 {0:0.#}%"
                           : stat == "atk" ? "버프 : 팀 로봇 공격력 {0:0.#}%"
                           : stat == "def" ? "버프 : 팀 로봇 방어력 {0:0.#}%"
                           : stat == "crt" ? "버프 : 팀 로봇 치명타 {0:0.#}%"
                                           : nullptr;
        if (text) setText(panel, kDesPath / paths::kBuff, engine::format(tr(text), value));
    }
    setText(panel, kDesPath / paths::kHp, engine::format("{0} : {1:F0}", tr("체력"), row->hp));
    setText(panel, kDesPath / paths::kAtk, engine::format("{0} : {1:F0}", tr("공격력"), row->atk));
    setText(panel, kDesPath / paths::kDef,
            engine::format("{0} : {1:F0}%", tr("방어력"), row->def * 100.0f));
    // The table holds the bomb's extra power, so the pilot's attack is added: 100 and 40 show 140.
    setText(panel, kDesPath / paths::kBombPwr,
            engine::format("{0} : {1:F0}", tr("폭탄 공격력"), row->atk + row->bombpwr));
    setText(panel, kDesPath / paths::kBombNum,
            engine::format("{0} : {1:F0}", tr("낙하 폭탄 개수"), row->bombnum));
    // The translated pattern is fetched once for the five rows that follow. Cooldowns are stored
    // as rates and turned into seconds as 100 / rate, so 20 gives 5, while the two durations are
    // in seconds already.
    const std::string sec = tr("{0} : {1:0.##}초");
    setText(panel, kDesPath / paths::kBombSpd,
            engine::format(sec, tr("폭탄 쿨타임"), 100.0f / row->bombspd));
    setText(panel, kDesPath / paths::kShieldDuration,
            engine::format(sec, tr("보호막 지속시간"), row->shieldduraiton));
    setText(panel, kDesPath / paths::kShieldSpd,
            engine::format(sec, tr("보호막 쿨타임"), 100.0f / row->shieldspd));
    setText(panel, kDesPath / paths::kBoosterDuration,
            engine::format(sec, tr("부스터 지속시간"), row->boosterduraiton));
    setText(panel, kDesPath / paths::kBoosterSpd,
            engine::format(sec, tr("부스터 쿨타임"), 100.0f / row->boosterspd));
    // No opening animation is asked for here, unlike the robot's "make", so the pilot starts
    // directly in "idle".
    if (engine::GameObject* model = panel.find(paths::kChild / paths::kPilotFigure)) {
        if (auto* s = model->getComponent<engine::SkeletonAnimation>())
            if (auto data = modelData("Prefabs/pilot/pilot" + r.key)) s->setSkeletonData(data);
        playLoop(model, "");
    }
}

// ---- the rates panel --------------------------------------------------------------------------

void DrawPopup::rateClick(engine::GameObject& button) {
    (void)button;
    // The rates are worked out at each click for the page that is open and the week's pickup, so
    // the same panel shows different odds from page to page. Without the panel or the table row
    // nothing opens.
    GameManager& g = *GameManager::Instance();
    engine::GameObject* panel = RatePopup.get();
    const DrawExcel* row = g.DrawExcels.get("5");
    if (!panel || !row) return;
    panel->setActive(true);
    const draw_rules::Rates rates =
        draw_rules::rates(*row, g.RobotExcels, g.PilotExcels, nowPage, pickupSort == "p", charNum);
    // Index 0 to 2 of the rate arrays stands for the grades 3 to 5, whose numbers are also the
    // names of the labels.
    for (int i = 0; i < 3; ++i) {
        const int grade = 3 + i;
        setText(
            *panel, paths::kChild / paths::kRobotColumn / std::to_string(grade),
            engine::format(tr("{0}성 로봇 소환 확률 : {1:0.###}%"), grade, rates.robotGrade[i]));
        setText(
            *panel, paths::kChild / paths::kPilotColumn / std::to_string(grade),
            engine::format(tr("{0}성 파일럿 소환 확률 : {1:0.###}%"), grade, rates.pilotGrade[i]));
    }
    auto rows = [&](std::string_view kind, const std::vector<draw_rules::RateRow>& list) {
        for (std::size_t k = 0; k < list.size(); ++k) {
            // The list counts from 0 and the rows built by buildRatePanel() from 1, so the first
            // unit goes to row "1". Both kinds list their units below the "5" label, and the rate
            // is written to the title's own child.
            const auto path = paths::kChild / kind / "5" / paths::kGrid / std::to_string(k + 1);
            setText(*panel, path, tr(list[k].title));
            setText(*panel, path / paths::kRate, engine::format("{0:0.###}%", list[k].rate));
        }
    };
    rows(paths::kRobotColumn, rates.robots);
    rows(paths::kPilotColumn, rates.pilots);
}
