/*
 * Turns an object, a path or a bare point into pointer events for Input. Object taps take their
 * point from hitPoint, ask UICamera::raycast what lies on top there, and go on to tapAt only when
 * the answer is the object itself. Point taps and drags skip that check. Each gesture sends its
 * down and its up on the same pointer id, so none leaves a press held.
 */
#include "engine/ui/automation.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/world_frame.h"
#include "engine/ui/camera.h"
#include "engine/ui/input.h"

namespace engine {

std::optional<Vec2> UIAutomation::hitPoint(const GameObject& obj) {
    if (!obj.activeInHierarchy()) return std::nullopt;
    for (const Collider2D* c : obj.getComponents<Collider2D>()) {
        if (c->isActive()) {
            const Vec2 w = c->worldCenter();
            return UICamera::toScreen(Vec3(w.x, w.y, 0));
        }
    }
    // Boxes are the fallback: an active 2D collider is taken first, wherever the two stand among
    // the object's components.
    for (const BoxCollider* b : obj.getComponents<BoxCollider>()) {
        if (b->isActive()) {
            Vec3 mn, mx;
            b->worldBounds(mn, mx);
            return UICamera::toScreen((mn + mx) * 0.5f);
        }
    }
    return std::nullopt;
}

bool UIAutomation::tappable(const GameObject& obj) {
    const auto point = hitPoint(obj);
    return point && UICamera::raycast(*point) == &obj;
}

bool UIAutomation::tapObject(GameObject& obj) {
    const auto point = hitPoint(obj);
    if (!point) {
        log("tap: \"" + obj.name() + "\" is inactive or has no enabled hit area");
        return false;
    }
    GameObject* top = UICamera::raycast(*point);
    if (top != &obj) {
        log("tap: \"" + obj.name() + "\" is covered by \"" + (top ? top->name() : "") + "\"");
        return false;
    }
    tapAt(*point);
    return true;
}

bool UIAutomation::tap(std::string_view path) {
    GameObject* obj = findObject(path, true);
    if (!obj) {
        log("tap: no object at \"" + std::string(path) + "\"");
        return false;
    }
    return tapObject(*obj);
}

void UIAutomation::tapAt(Vec2 screen) {
    Input::pointerDown(kPointer, screen);
    Input::pointerUp(kPointer, screen);
}

void UIAutomation::tapAtWorld(Vec2 world) {
    tapAt(UICamera::toScreen(Vec3(world.x, world.y, 0)));
}

void UIAutomation::drag(Vec2 from, Vec2 to, int steps) {
    if (steps < 1) steps = 1;
    Input::pointerDown(kPointer, from);
    for (int i = 1; i <= steps; ++i) {
        // With 5 steps from x = 0 to x = 100 the moves land on 20, 40, 60, 80 and 100, so the last
        // one is already at `to` and the release adds no travel.
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        Input::pointerMove(kPointer, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    Input::pointerUp(kPointer, to);
}

void UIAutomation::backKey() {
    Input::backKey();
}

}  // namespace engine
