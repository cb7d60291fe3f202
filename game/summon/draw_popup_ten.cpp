// The ten-draw of the draw screen: ten results, paid and booked together at the press, revealed
// one after the other into the ten-draw panel's grid.
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/screen_ui.h"
#include "game/summon/draw_popup.h"
#include "game/summon/summon_hub.h"
#include "game/summon/summon_paths.h"

using screen_ui::setActive;
using screen_ui::setSprite;
using screen_ui::setText;
using screen_ui::tr;
namespace paths = draw_paths;

// Hooks up the panel's closing and hands the results to Open10Items. Without a panel it returns
// before tenBusy_ is set, so the screen does not stay locked.
void DrawPopup::startTen(std::vector<draw_rules::Result> results) {
    engine::GameObject* panel = draw10Popup.get();
    if (!panel) return;
    panel->setActive(true);
    if (auto* popup = panel->getComponent<UIPopup>()) {
        // The hooks stay with the panel's popup, so they hold a Ref they can test; a plain this
        // would dangle if this screen were destroyed first.
        engine::Ref<DrawPopup> self(this);
        popup->OnCloseCallback = [self](engine::GameObject&) {
            DrawPopup* s = self.get();
            if (!s || s->tenBusy_) return;
            s->slideBack();
        };
        popup->checkBeforeCloseCallback = [self] { return self && self->tenBusy_; };
    }
    // Set before the routine starts, because Open10Items also clears it on its early exit; setting
    // it afterwards could leave busy() true for good.
    tenBusy_ = true;
    startRoutine(Open10Items(std::move(results)));
}

// Takes the results by value so that they live in the routine's own frame across the waits. Each
// pass adds one blank item, plays its effect and leaves revealTen to fill it in.
engine::Routine DrawPopup::Open10Items(std::vector<draw_rules::Result> results) {
    engine::GameObject* panel = draw10Popup.get();
    engine::GameObject* grid =
        panel ? panel->find(paths::kChild / paths::kScroll / paths::kGrid) : nullptr;
    engine::GameObject* item =
        panel ? panel->find(paths::kChild / paths::kScroll / paths::kItem) : nullptr;
    if (!grid || !item) {
        tenBusy_ = false;
        co_return;
    }
    // Clears the items of the previous ten-draw, from a copy of the child list so that destroying
    // a child cannot disturb the loop.
    const std::vector<engine::GameObject*> old = grid->children();
    for (engine::GameObject* c : old) engine::destroy(c);
    if (engine::GameObject* view = grid->parent()) view->transform().setLocalPosition({});
    GameManager& g = *GameManager::Instance();
    for (std::size_t i = 0; i < results.size(); ++i) {
        const draw_rules::Result r = results[i];
        engine::GameObject* copy = engine::Templates::instantiate(*item, grid);
        if (!copy) continue;
        copy->setActive(true);
        copy->setName(std::to_string(i));
        copy->transform().setLocalScale(1.0f);
        copy->transform().setLocalPosition({});
        // Picture, frame, new mark and title stay hidden until the reveal, so the item does not
        // give its result away early.
        setActive(*copy, paths::kImage, false);
        setActive(*copy, paths::kFg, false);
        setActive(*copy, paths::kNew, false);
        setText(*copy, paths::kItemTitle, "");
        if (auto* layout = grid->getComponent<engine::UIGrid>()) layout->reposition();
        if (engine::GameObject* view = grid->parent())
            if (auto* scroll = view->getComponent<engine::UIScrollView>()) scroll->resetPosition();
        // Higher grades hold the reveal back longer. A five-star item is filled in after 0.8 +
        // 0.48 = 1.28 seconds, the next one follows at 1.3 and the effect goes off at 1.8; below
        // four stars these are 0.48, 0.5 and 1.0.
        const float delay = r.rank >= 5 ? 0.8f : r.rank == 4 ? 0.4f : 0.0f;
        g.Effect_sound(r.rank >= 5   ? "Sounds/5starvoice"
                       : r.rank == 4 ? "Sounds/4starvoice"
                                     : "Sounds/impact");
        if (engine::GameObject* effect = copy->find(paths::kSkeletonEffect)) {
            effect->setActive(true);
            if (auto* s = effect->getComponent<engine::SkeletonAnimation>(); s && s->valid()) {
                s->initialize(true);
                s->state().setAnimation(0,
                                        r.rank >= 5   ? "equipment_upgrade_5"
                                        : r.rank == 4 ? "equipment_upgrade_4"
                                                      : "equipment_upgrade",
                                        false);
            }
            engine::Ref<engine::GameObject> e(effect);
            engine::tweens().delay(delay + 1.0f, copy).onComplete([e] {
                if (e) e->setActive(false);
            });
        }
        engine::Ref<DrawPopup> self(this);
        engine::Ref<engine::GameObject> keep(copy);
        // Must come due before the wait below ends: the 0.02 seconds between them let the last
        // item fill in before tenBusy_ falls. Screen or item may be destroyed meanwhile, hence
        // both checks.
        engine::tweens().delay(delay + 0.48f, copy).onComplete([self, keep, r, delay] {
            if (self && keep) self->revealTen(*keep, r, delay);
        });
        co_await engine::waitSeconds(delay + 0.5f);
    }
    tenBusy_ = false;
}

void DrawPopup::revealTen(engine::GameObject& item, const draw_rules::Result& r, float delay) {
    GameManager& g = *GameManager::Instance();
    SummonHub* h = hub();
    setActive(item, paths::kImage, true);
    setActive(item, paths::kFg, true);
    // The delay stands in for the grade: 0.8 lights the five-star effect, 0.4 the four-star one, 0
    // neither. These limits must follow the delays chosen in Open10Items.
    setActive(item, paths::kFg / paths::kFiveStarEffect, delay >= 0.8f);
    setActive(item, paths::kFg / paths::kFourStarEffect, delay >= 0.4f && delay < 0.8f);
    std::string title;
    if (r.robot) {
        if (const RobotExcel* row = g.RobotExcels.get(r.key)) title = row->title;
    } else if (const PilotExcel* row = g.PilotExcels.get(r.key)) {
        title = row->title;
    }
    setText(item, "itemtitle", tr(title));
    setSprite(item, "image", h ? h->Images() : "Icons", (r.robot ? "robot" : "p") + r.key);
    if (engine::GameObject* fg = item.find("fg")) {
        if (auto* s = fg->getComponent<engine::UISprite>()) {
            const engine::SpriteImage frame =
                h ? h->classImage(r.rank)
                  : engine::SpriteImage{"Common", "grade" + std::to_string(r.rank)};
            s->setAtlasName(frame.atlas);
            s->setSpriteName(frame.sprite);
        }
    }
    setActive(item, "new", r.isNew);
    // The counters are those stored right after this very draw, so the gauge steps along with the
    // reveals instead of jumping to the final count. Ticket pages leave it alone.
    if (nowPage == draw_rules::Normal) showGage(r.recallnum);
    if (nowPage == draw_rules::PickupPage) showGage(r.pickupnum);
    announce(r);
}

void DrawPopup::charDraw10Again(engine::GameObject& obj) {
    GameManager& g = *GameManager::Instance();
    if (tenBusy_) {
        g.Toast(tr("소환이 진행중입니다."));
        return;
    }
    if (paying_) return;
    // Cleared first so that the price of an earlier press cannot survive a missing label. Only
    // digits are kept below, so a label reading 2,700 gives 2700.
    char_rubynum = 0;
    if (engine::GameObject* o = obj.find("ruby/num"))
        if (auto* l = o->getComponent<engine::UILabel>()) {
            std::string digits;
            for (char c : l->text())
                if (c >= '0' && c <= '9') digits += c;
            char_rubynum = digits.empty() ? 0 : std::stoi(digits);
        }
    if (g.RB < char_rubynum) {
        NotEnoughRuby();
        return;
    }
    tenDraw(char_rubynum);
}
