/*
 * Runs the artefact screen: it rebuilds the list from the manager's records, rolls upgrades, and
 * carries out single and ten-draws. An upgrade changes the manager's record at once and then saves
 * it. A draw goes the other way round: results are rolled into a private copy, the copy is sent
 * with the payment, and the manager takes the results over once the backend has accepted them,
 * before a panel shows them. paying_ marks the wait for the backend and tenBusy_ the reveal of a
 * ten-draw. The hub is optional, so calls to it are guarded.
 */
#include "game/summon/treasure_popup.h"

#include <memory>

#include "backend/error.h"
#include "backend/types.h"
#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/screen_ui.h"
#include "game/summon/summon_hub.h"
#include "game/summon/summon_paths.h"

using screen_ui::setActive;
using screen_ui::setSprite;
using screen_ui::setText;
using screen_ui::tr;

namespace paths = treasure_paths;

namespace artefact_pool {

// Holds an artefact's name once for each copy still open to drawing, so a uniform pick favours
// those with more copies missing. With a max of 10, an unowned artefact gives 10 slots and one
// with h at 3 gives 7; with h at 10 or more the loop adds none.
std::vector<std::string> entries(const TreasureMap& owned,
                                 const OrderedMap<std::string, TreasureExcel>& table) {
    std::vector<std::string> pool;
    for (const auto& [key, row] : table) {
        const TreasureData* rec = owned.get(row.name);
        // An artefact at its top level leaves the pool whatever its number of copies.
        if (rec && rec->lv >= row.max) continue;
        const std::int32_t n = rec ? row.max - rec->h : row.max;
        for (std::int32_t i = 0; i < n; ++i) pool.push_back(row.name);
    }
    return pool;
}

// Takes exactly one slot out of the next pool: h rises by one, or an unowned artefact goes from
// max slots to max - 1. A new record starts at level 0, so the first copy counts towards an
// upgrade too.
void addCopy(TreasureMap& owned, const std::string& key) {
    if (TreasureData* rec = owned.get(key)) {
        rec->h += 1;
        return;
    }
    TreasureData fresh;
    fresh.lv = 0;
    fresh.h = 1;
    owned.insert_or_assign(key, fresh);
}

}  // namespace artefact_pool

namespace {

// Keeps just the digits of a label, so "1,200" reads as 1200. A missing node or label gives 0, as
// does a text without digits.
std::int32_t numberIn(engine::GameObject* root, const std::string& path) {
    engine::GameObject* o = root ? root->find(path) : nullptr;
    auto* l = o ? o->getComponent<engine::UILabel>() : nullptr;
    if (!l) return 0;
    std::string digits;
    for (char c : l->text())
        if (c >= '0' && c <= '9') digits += c;
    // Nine digits, at most 999999999, fit a 32-bit integer; longer texts could make stoi throw.
    if (digits.empty() || digits.size() > 9) return 0;
    return std::stoi(digits);
}

// Uses the same PercentValue call as the roll in upClick, so the rate shown is the rate applied; a
// fraction of 0.35 shows as 35%.
std::string rateText(std::int32_t lv) {
    return engine::format("[{0}] : {1:0.##}%", tr("성공 확률"),
                          BrelkoUtils::PercentValue(-5.0f, lv) * 100.0f);
}

// The count is red while copies are short and white once they suffice: with a need of 5, 4/5 is
// red and 5/5 white.
std::string haveText(std::int32_t h, std::int32_t need) {
    return engine::format(h < need ? "[FF0000FF][{0}/{1}]" : "[FFFFFFFF][{0}/{1}]", h, need);
}

}  // namespace

// An artefact draw on its way to the backend.
struct TreasurePopup::Pending {
    bool free = false;
    // The price to take, 0 for a free draw.
    std::int32_t rubies = 0;
    // Copies of the manager's records with the draw booked in; they are dropped if the payment
    // fails.
    TreasureMap owned;
    UserData user;
    // The names drawn, in order; the same one may occur more than once.
    std::vector<std::string> keys;
};

// These names must match the handler names that the template gives its buttons.
void TreasurePopup::awake() {
    handle("upClick", &TreasurePopup::upClick);
    handle("drawClick", &TreasurePopup::drawClick);
    handle("draw10Again", &TreasurePopup::draw10Again);
}

SummonHub* TreasurePopup::hub() const {
    return summonHub(lobbyScene);
}

void TreasurePopup::start() {
    setText(gameObject(), paths::kChild / paths::kDes,
            engine::format(tr("신비한 능력을 가진 오파츠를 수집하세요.\n강화를 위해서는 동일한 "
                              "오파츠 {0}개가 필요합니다."),
                           numforupgrade));
    RefreshTreasurePopUp();
}

// The hub is brought up to date once on leaving, not after each upgrade or draw.
void TreasurePopup::onDisable() {
    if (SummonHub* h = hub()) {
        h->refreshQuestNew();
        h->updateStatRank();
    }
}

// Answers "no" when fewer than drawNum copies are left in the pool, otherwise a random name. The
// callers here just test for "no"; draw() makes its own picks.
std::string TreasurePopup::getTrasureDraw(int drawNum) {
    GameManager& g = *GameManager::Instance();
    const auto pool = artefact_pool::entries(g.TreasureList, g.TreasureExcels);
    if (pool.empty() || static_cast<int>(pool.size()) < drawNum) return "no";
    return pool[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(pool.size())))];
}

std::string TreasurePopup::getTrasureDraw() {
    return getTrasureDraw(1);
}

// Three looks: below the top level with rate and upgrade button, at the top level without either,
// and not owned at level 0 with a red count. In the last case the button stays as the template
// left it, and upClick answers a press with a message.
void TreasurePopup::showEntry(engine::GameObject& entry, const std::string& key) {
    GameManager& g = *GameManager::Instance();
    const TreasureExcel* row = g.TreasureExcels.get(key);
    if (!row) return;
    const TreasureData* rec = g.TreasureList.get(key);
    if (rec && rec->lv < row->max) {
        setText(entry, paths::kLv, engine::format("Lv. {0}", rec->lv));
        setActive(entry, paths::kRate, true);
        setText(entry, paths::kRate, rateText(rec->lv));
        setActive(entry, paths::kUpgradeBtn, true);
        setText(entry, paths::kUpgradeBtn / paths::kHave, haveText(rec->h, numforupgrade));
    } else if (rec) {
        setText(entry, paths::kLv, "Lv. MAX");
        setActive(entry, paths::kRate, false);
        setActive(entry, paths::kUpgradeBtn, false);
    } else {
        setText(entry, paths::kLv, "Lv. 0");
        setActive(entry, paths::kRate, false);
        setText(entry, paths::kUpgradeBtn / paths::kHave,
                engine::format("[FF0000FF][0/{0}]", numforupgrade));
    }
    // The text shows the value times the level: 2.5 at level 4 gives 10, and a level 0 record
    // gives 0.
    if (rec)
        setText(entry, paths::kDes,
                engine::format(tr(row->des), row->value * static_cast<float>(rec->lv)));
    else
        setText(entry, paths::kDes, engine::format(tr(row->des), 0));
}

// Rebuilds the list and both draw buttons from the manager's records, so it has to run after these
// have changed.
void TreasurePopup::RefreshTreasurePopUp() {
    GameManager& g = *GameManager::Instance();
    if (grid) {
        // The children are copied into a vector first, so destroying them cannot disturb the loop.
        const std::vector<engine::GameObject*> old = grid->gameObject().children();
        for (engine::GameObject* c : old) engine::destroy(c);
    }
    // A button disappears when the pool cannot supply its whole draw: with 9 copies left the
    // single draw stays and the ten-draw goes.
    if (drawBtn) drawBtn->setActive(getTrasureDraw(1) != "no");
    if (draw10Btn) draw10Btn->setActive(getTrasureDraw(10) != "no");
    if (drawnum)
        drawnum->setText(engine::format("{0} : {1}", tr("오파츠 소환권"), g.userData.treasures));
    if (drawBtn) {
        // drawClick later reads the choice between free and paid from this visibility.
        setActive(*drawBtn, paths::kFree, g.userData.treasures > 0);
        setActive(*drawBtn, paths::kImage, g.userData.treasures <= 0);
    }
    SummonHub* h = hub();
    const std::string atlas = h ? h->Images() : "Icons";
    if (grid && item) {
        for (const auto& [key, row] : g.TreasureExcels) {
            engine::GameObject* e = engine::Templates::instantiate(*item, &grid->gameObject());
            if (!e) continue;
            e->setActive(true);
            // The entry's name is the key upClick works with. Draws yield row.name as well and
            // look it up in the table, so it must equal the row's table key.
            e->setName(row.name);
            e->transform().setLocalScale(1.0f);
            e->transform().setLocalPosition({});
            setSprite(*e, paths::kImage, atlas, "treasure_" + row.name);
            setText(*e, "title", tr(row.title));
            showEntry(*e, row.name);
        }
        screen_ui::resetList(*grid);
    }
}

// ---- upgrade ----------------------------------------------------------------------------------

void TreasurePopup::upClick(engine::GameObject& button) {
    // A draw under way holds a copy of the records and will write drawn ones back; an upgrade made
    // meanwhile could be overwritten by it.
    if (paying_) return;
    GameManager& g = *GameManager::Instance();
    engine::GameObject* entry = button.parent();
    if (!entry) return;
    const std::string key = entry->name();
    TreasureData* rec = g.TreasureList.get(key);
    const TreasureExcel* row = g.TreasureExcels.get(key);
    if (!rec || !row) {
        g.AlertDialog(tr("관련 오파츠가 없습니다."));
        return;
    }
    if (rec->h < numforupgrade) {
        g.AlertDialog(engine::format(tr("동일한 오파츠가 {0}개 이상이어야 강화가 가능합니다."),
                                     numforupgrade));
        return;
    }
    if (rec->lv >= row->max) {
        g.AlertDialog(tr("강화 최대 레벨입니다."));
        return;
    }
    // The copy is consumed before the roll, whatever its outcome.
    rec->h -= numforupgrade;
    // The chance comes from the level before the upgrade; the new level's rate is shown after a
    // success.
    const float p = BrelkoUtils::PercentValue(-5.0f, rec->lv);
    bool maxed = false;
    if (engine::Random::value() <= p) {
        rec->lv += 1;
        g.Effect_sound("Sounds/upsuccess");
        g.Toast(tr("강화에 성공하였습니다."));
        setText(*entry, paths::kDes,
                engine::format(tr(row->des), row->value * static_cast<float>(rec->lv)));
        if (rec->lv >= row->max) {
            maxed = true;
            setText(*entry, paths::kLv, "Lv. MAX");
            setActive(*entry, paths::kRate, false);
            button.setActive(false);
        } else {
            setText(*entry, paths::kLv, engine::format("Lv. {0}", rec->lv));
            setText(*entry, paths::kRate, rateText(rec->lv));
        }
    } else {
        g.Effect_sound("Sounds/upfail");
        g.Toast(tr("강화에 실패하였습니다."));
    }
    // At the top level the button is already hidden, so its count is left alone.
    if (!maxed) setText(button, paths::kHave, haveText(rec->h, numforupgrade));
    // Saved after success and failure alike, since the copies are spent in both cases.
    g.saveUserDataToServer(
        {{std::string(ServerDataKeys::TreasureList), RecordJson::writeMap(g.TreasureList)}});
}

// ---- draws ------------------------------------------------------------------------------------

std::int32_t TreasurePopup::price(engine::GameObject* button) const {
    return numberIn(button, paths::kPriceNum);
}

// The dialog may outlive the screen, so it holds a reference and does nothing once the screen is
// gone.
void TreasurePopup::notEnoughRuby() {
    GameManager& g = *GameManager::Instance();
    engine::Ref<TreasurePopup> self(this);
    g.Dialog("", tr("루비가 충분하지 않습니다. 구입하시겠습니까?"), [self] {
        TreasurePopup* s = self.get();
        if (!s) return;
        // The hub is reached through the screen, so it is fetched before the screen is destroyed.
        SummonHub* h = s->hub();
        engine::destroy(s->gameObject());
        if (h) h->openShopTab(0);
    });
}

void TreasurePopup::drawClick(engine::GameObject& button) {
    if (busy()) return;
    GameManager& g = *GameManager::Instance();
    // Both the screen's button and the one in the drawn artefact's panel come through here, as
    // they share this name.
    if (button.name() == paths::kDrawBtn) {
        if (getTrasureDraw(1) == "no") {
            g.AlertDialog(tr("오파츠 보유수가 최대입니다."));
            return;
        }
        // The look is read from the screen's own button even when the panel's was pressed; a
        // hidden price means a free draw.
        engine::GameObject* look = drawBtn ? drawBtn->find(paths::kImage) : nullptr;
        const bool free = look && !look->activeSelf();
        if (free) {
            // The free look of the last refresh, with no free draw left: show the price.
            if (g.userData.treasures <= 0) {
                RefreshTreasurePopUp();
                return;
            }
            draw(1, true, 0);
            return;
        }
        drawPaid(1, drawBtn.get());
        return;
    }
    drawTen();
}

// Tests the two busy states apart, so that a press during the reveal gets a message while one
// during payment is ignored.
void TreasurePopup::draw10Again(engine::GameObject& button) {
    (void)button;
    GameManager& g = *GameManager::Instance();
    if (tenBusy_) {
        g.Toast(tr("오파츠 소환이 진행중입니다."));
        return;
    }
    if (paying_) return;
    drawTen();
}

// Ten-draws have no free form: tickets are not looked at and the price is taken in full.
void TreasurePopup::drawTen() {
    if (getTrasureDraw(10) == "no") {
        GameManager::Instance()->AlertDialog(tr("오파츠 보유수가 최대입니다."));
        return;
    }
    drawPaid(10, draw10Btn.get());
}

// Compares with the local balance first, which spares a request; the backend can still refuse, and
// draw() handles that.
void TreasurePopup::drawPaid(int count, engine::GameObject* button) {
    const std::int32_t rubies = price(button);
    if (GameManager::Instance()->RB < rubies) {
        notEnoughRuby();
        return;
    }
    draw(count, false, rubies);
}

// Rolls and books everything in the copies, then asks for payment. Returning early from the loop
// leaves the manager untouched, because nothing outside p has changed by then.
void TreasurePopup::draw(int count, bool free, std::int32_t rubies) {
    GameManager& g = *GameManager::Instance();
    Pending p;
    p.free = free;
    p.rubies = rubies;
    p.owned = g.TreasureList;
    p.user = g.userData;
    for (int i = 0; i < count; ++i) {
        // The pool is built anew for each pick so that earlier picks count. A pool of exactly 10
        // shrinks to 9, then 8, and lasts for all ten.
        const auto pool = artefact_pool::entries(p.owned, g.TreasureExcels);
        if (pool.empty()) return;
        const std::string key =
            pool[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(pool.size())))];
        artefact_pool::addCopy(p.owned, key);
        p.user.draws += 1;
        p.keys.push_back(key);
    }
    if (free) p.user.treasures -= 1;
    std::vector<backend::CurrencyDelta> changes;
    if (rubies > 0) changes.push_back({"RB", -rubies});
    // Written from p before it is moved into the shared object below.
    std::map<std::string, std::string> records{
        {std::string(ServerDataKeys::TreasureList), RecordJson::writeMap(p.owned)},
        {std::string(ServerDataKeys::userData), RecordJson::write(p.user)}};
    paying_ = true;
    // Shared because the callback needs the results after this function has returned.
    auto shared = std::make_shared<Pending>(std::move(p));
    engine::Ref<TreasurePopup> self(this);
    g.saveWithPayment(
        std::move(changes), std::move(records),
        [self, shared] {
            // The manager is updated before the screen is looked for, so paid results are kept
            // even if the screen has been closed.
            if (GameManager* gm = GameManager::Instance()) {
                // Just the drawn artefacts and the two counters are copied over, which leaves
                // other changes made during the wait in place.
                for (const std::string& key : shared->keys)
                    if (const TreasureData* rec = shared->owned.get(key))
                        gm->TreasureList.insert_or_assign(key, *rec);
                gm->userData.draws = shared->user.draws;
                gm->userData.treasures = shared->user.treasures;
            }
            if (TreasurePopup* s = self.get()) {
                s->paying_ = false;
                s->paid(*shared);
            }
        },
        [self](const backend::Error& error) {
            TreasurePopup* s = self.get();
            if (!s) return;
            // Cleared on failure too, or the screen would go on refusing upgrades and draws.
            s->paying_ = false;
            if (error.code == backend::errc::InsufficientFunds)
                s->notEnoughRuby();
            else if (GameManager* gm = GameManager::Instance())
                gm->OnApiCallError(error);
        });
}

// Runs after the manager has taken the results, so the ticket count tested here already lacks the
// one just spent.
void TreasurePopup::paid(const Pending& p) {
    GameManager& g = *GameManager::Instance();
    SummonHub* h = hub();
    if (p.rubies > 0 && h) h->UpdateRuby();
    if (p.free && g.userData.treasures <= 0 && h) h->setMarker("newTreasure", false);
    if (p.keys.size() == 1)
        drawTreasure(p.keys.front());
    else
        draw10Treasure(p.keys);
}

// Opens or refills the single panel, then refreshes the list behind it. The refresh also runs
// without a panel or table row.
void TreasurePopup::drawTreasure(const std::string& key) {
    GameManager& g = *GameManager::Instance();
    engine::GameObject* panel = drawPopup.get();
    const TreasureExcel* row = g.TreasureExcels.get(key);
    if (panel && row) {
        panel->setActive(true);
        g.Effect_sound("Sounds/impact");
        setActive(*panel, paths::kChild / paths::kRay, true);
        setActive(*panel, paths::kChild / paths::kDes, true);
        setActive(*panel, paths::kChild / paths::kItemTitle, true);
        setText(*panel, paths::kChild / paths::kItemTitle, tr(row->title));
        SummonHub* h = hub();
        setSprite(*panel, paths::kChild / paths::kItem / paths::kImage, h ? h->Images() : "Icons",
                  "treasure_" + key);
        // Shows the value of one level, whereas the list multiplies it by the level owned.
        setText(*panel, paths::kChild / paths::kDes, engine::format(tr(row->des), row->value));
        if (engine::GameObject* again = panel->find(paths::kChild / paths::kDrawBtn)) {
            // Hidden once the pool is empty, so the panel offers no draw that cannot be made.
            again->setActive(getTrasureDraw(1) != "no");
            setText(*again, paths::kDrawNum,
                    engine::format("{0} : {1}", tr("오파츠 소환권"), g.userData.treasures));
            setActive(*again, paths::kImage, g.userData.treasures <= 0);
        }
    }
    RefreshTreasurePopUp();
}

// Without a panel there is nothing to reveal, so the list is refreshed at once; otherwise
// OpenRelics does so at the end.
void TreasurePopup::draw10Treasure(std::vector<std::string> keys) {
    engine::GameObject* panel = draw10Popup.get();
    if (!panel) {
        RefreshTreasurePopUp();
        return;
    }
    panel->setActive(true);
    if (auto* popup = panel->getComponent<UIPopup>()) {
        // The callback belongs to the panel, so it checks that the screen still exists; it answers
        // true while the reveal runs.
        engine::Ref<TreasurePopup> self(this);
        popup->checkBeforeCloseCallback = [self] { return self && self->tenBusy_; };
    }
    // Set before the routine starts, because the routine is what clears it.
    tenBusy_ = true;
    startRoutine(OpenRelics(std::move(keys)));
}

// Adds one cell every half second, so ten take about five seconds. The keys are taken by value
// because the routine goes on after its caller has returned.
engine::Routine TreasurePopup::OpenRelics(std::vector<std::string> keys) {
    engine::GameObject* panel = draw10Popup.get();
    engine::GameObject* list =
        panel ? panel->find(paths::kChild / paths::kScroll / paths::kGrid) : nullptr;
    engine::GameObject* templ =
        panel ? panel->find(paths::kChild / paths::kScroll / paths::kItem) : nullptr;
    GameManager& g = *GameManager::Instance();
    if (list && templ) {
        // Removes the cells of the previous ten-draw; the model lies beside the grid and survives.
        const std::vector<engine::GameObject*> old = list->children();
        for (engine::GameObject* c : old) engine::destroy(c);
        SummonHub* h = hub();
        const std::string atlas = h ? h->Images() : "Icons";
        for (std::size_t i = 0; i < keys.size(); ++i) {
            engine::GameObject* copy = engine::Templates::instantiate(*templ, list);
            if (!copy) continue;
            copy->setActive(true);
            copy->setName(std::to_string(i));
            copy->transform().setLocalScale(1.0f);
            copy->transform().setLocalPosition({});
            // Picture and title stay blank at first, so the effect plays before the result is
            // known.
            setActive(*copy, paths::kImage, false);
            setText(*copy, paths::kItemTitle, "");
            // The layout is redone for each new cell, and the view is then set back to its start.
            if (auto* layout = list->getComponent<engine::UIGrid>()) layout->reposition();
            if (engine::GameObject* view = list->parent())
                if (auto* scroll = view->getComponent<engine::UIScrollView>())
                    scroll->resetPosition();
            g.Effect_sound("Sounds/impact");
            if (engine::GameObject* effect = copy->find(paths::kSkeletonEffect)) {
                // The cell can be destroyed before the delay ends, so the callback holds a checked
                // reference instead of a pointer.
                engine::Ref<engine::GameObject> e(effect);
                engine::tweens().delay(0.6f, copy).onComplete([e] {
                    if (e) e->setActive(false);
                });
            }
            engine::Ref<engine::GameObject> keep(copy);
            const std::string key = keys[i];
            // The picture appears at 0.48 seconds, under the effect that lasts until 0.6 and just
            // before the next cell arrives at 0.5.
            engine::tweens().delay(0.48f, copy).onComplete([keep, key, atlas] {
                GameManager* gm = GameManager::Instance();
                engine::GameObject* c = keep.get();
                if (!gm || !c) return;
                if (const TreasureExcel* row = gm->TreasureExcels.get(key))
                    setText(*c, "itemtitle", tr(row->title));
                if (engine::GameObject* image = c->find(paths::kImage)) {
                    if (auto* s = image->getComponent<engine::UISprite>()) {
                        s->setAtlasName(atlas);
                        s->setSpriteName("treasure_" + key);
                        s->setSize(112, 114);
                    }
                    image->setActive(true);
                }
            });
            co_await engine::waitSeconds(0.5f);
        }
    }
    // Reached even when the list or model is absent, so the busy mark does not stay set.
    tenBusy_ = false;
    RefreshTreasurePopUp();
}
