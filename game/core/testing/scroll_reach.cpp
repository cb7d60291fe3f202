#include "game/core/testing/scroll_reach.h"

#include <optional>

#include "engine/ui/automation.h"
#include "engine/ui/camera.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/widget.h"

namespace {

engine::UIScrollView* viewAbove(engine::GameObject& entry) {
    for (engine::GameObject* o = entry.parent(); o; o = o->parent())
        if (auto* sv = o->getComponent<engine::UIScrollView>()) return sv;
    return nullptr;
}

// What a tap on the entry lands on: the entry, or else the first object below it that takes taps.
const engine::GameObject* tapTarget(const engine::GameObject& entry) {
    if (engine::UIAutomation::hitPoint(entry)) return &entry;
    for (const engine::GameObject* c : entry.children())
        if (const engine::GameObject* t = tapTarget(*c)) return t;
    return nullptr;
}

bool inReach(const engine::GameObject& entry) {
    if (const engine::GameObject* t = tapTarget(entry)) return engine::UIAutomation::tappable(*t);
    const engine::Vec3 at = entry.transform().position();
    const engine::UIPanel* panel = engine::UIPanel::find(entry);
    return entry.activeInHierarchy() && (!panel || panel->isVisible({at.x, at.y}));
}

// Where a finger can press on the list now: an entry other than `except` that takes taps, or
// else the centre of the list's own hit area (a sibling with a UIDragScrollView for the view).
std::optional<engine::Vec2> pressPoint(engine::UIScrollView& view,
                                       const engine::GameObject& except) {
    std::optional<engine::Vec2> found;
    const auto search = [&](auto&& self, engine::GameObject& root) -> void {
        for (engine::GameObject* c : root.children()) {
            if (found || !c->activeInHierarchy()) continue;
            if (c != &except && engine::UIAutomation::tappable(*c)) {
                found = engine::UIAutomation::hitPoint(*c);
                return;
            }
            self(self, *c);
        }
    };
    search(search, view.gameObject());
    if (found) return found;
    if (engine::GameObject* parent = view.gameObject().parent()) {
        for (engine::GameObject* c : parent->children()) {
            auto* drag = c->getComponent<engine::UIDragScrollView>();
            if (drag && drag->scrollView.get() == &view && engine::UIAutomation::tappable(*c))
                return engine::UIAutomation::hitPoint(*c);
        }
    }
    return std::nullopt;
}

}  // namespace

ScrollReach scrollToAndTap(engine::testing::World& world, engine::GameObject& entry, int maxDrags) {
    ScrollReach r;
    r.hiddenAtFirst = !inReach(entry);
    engine::UIScrollView* view = viewAbove(entry);
    if (!view) {
        r.why = "no scroll view above \"" + entry.name() + "\"";
        return r;
    }
    engine::Ref<engine::GameObject> keep(&entry);
    engine::Ref<engine::UIScrollView> list(view);
    const bool horizontal = view->movement == engine::UIScrollView::Movement::Horizontal;
    // A finger moving up (or left) brings the entries below (or to the right) into view, and
    // down (or right) those above (or to the left). Screen y runs down.
    const engine::Rect window = view->panel()->worldClipRect();
    const engine::GameObject* target = tapTarget(entry);
    const engine::Vec3 at = (target ? *target : entry).transform().position();
    const float sign = horizontal ? (at.x > window.x + window.width / 2 ? -1.0f : 1.0f)
                                  : (at.y < window.y + window.height / 2 ? -1.0f : 1.0f);
    const engine::Vec2 stroke =
        horizontal ? engine::Vec2{150.0f * sign, 0.0f} : engine::Vec2{0.0f, 150.0f * sign};
    while (keep && list && !inReach(*keep) && r.drags < maxDrags) {
        const auto from = pressPoint(*list, *keep);
        if (!from) {
            r.why = "nothing in the list to press on";
            return r;
        }
        engine::UIAutomation::drag(*from, {from->x + stroke.x, from->y + stroke.y});
        world.step(2);
        ++r.drags;
    }
    r.reached = keep && inReach(*keep);
    if (!r.reached) {
        r.why = "still out of reach after " + std::to_string(r.drags) + " drags";
        if (const engine::GameObject* t = keep ? tapTarget(*keep) : nullptr) {
            const engine::GameObject* top =
                engine::UICamera::raycast(*engine::UIAutomation::hitPoint(*t));
            r.why += ": \"" + t->name() + "\" is under \"" + (top ? top->name() : "nothing") + "\"";
        }
        return r;
    }
    if (const engine::GameObject* t = tapTarget(*keep)) {
        r.tapped = engine::UIAutomation::tapObject(const_cast<engine::GameObject&>(*t));
        if (!r.tapped) r.why = "\"" + t->name() + "\" takes no tap";
        world.step(2);
    }
    return r;
}
