/*
 * Finds the UI object under a point and delivers pointer, key and text events to its handlers. A
 * press stores the hit object in a PointerState kept by pointer id; moves turn it into a drag past
 * a threshold, and the lift removes the entry, then sends drop, drag end, release and click. The
 * raycasts map the screen point to world units, collect hits from both collider lists and sort
 * them topmost first. One static CameraState holds the cameras, pointers, hover and selection, and
 * CurrentScope marks which pointer the static queries answer for while handlers run.
 */
#include "engine/ui/camera.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/world_frame.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/widget.h"

namespace engine {

namespace {

// Lives from a pointer's down to its up. The objects are held as Refs because a handler may
// destroy them in the middle of a gesture; the code tests them again after deliveries.
struct PointerState {
    Ref<GameObject> pressed;
    Ref<GameObject> current;
    Vec2 start;
    Vec2 last;
    bool dragStarted = false;
    bool clickCancelled = false;
    // The scroll view that the pressed object's drags move (see events.h).
    Ref<UIScrollView> scroll;
};

struct CameraState {
    std::vector<UICamera*> cameras;
    // An id is in the map only while that pointer is down, which is how handlePointerMove tells a
    // drag from a hovering mouse.
    std::map<int, PointerState> pointers;
    Ref<GameObject> hovered;  // under the primary pointer
    // The object last told onHover(true) and not yet onHover(false). It follows `hovered` when
    // the primary pointer goes down or up and when a mouse moves with no button down, but not
    // while a press is dragged over other objects.
    Ref<GameObject> hoverNotified;
    Ref<GameObject> selected;
    // The pointer being handled.
    int currentId = 0;
    // Set by CurrentScope for the length of a delivery and null otherwise; it points into the map,
    // or at the local copy that handlePointerUp makes.
    PointerState* current = nullptr;
    Vec2 lastPosition;
};

CameraState& state() {
    static CameraState s;
    return s;
}

bool usable2d(const Collider2D* c) {
    return c && c->isAlive() && c->isActive();
}

// The object's own widget decides even when it is disabled; the widgets below count only when
// enabled. With children at depths 3 and 7 the result is 3. INT_MAX marks that none was found and
// becomes INT_MIN, so an object without widgets sorts behind the others of its panel.
int widgetDepthOf(const GameObject& obj) {
    if (const UIWidget* w = obj.getComponent<UIWidget>()) return w->depth();
    int depth = INT_MAX;
    for (const UIWidget* w : obj.getComponentsInChildren<UIWidget>()) {
        if (w->enabled()) depth = std::min(depth, w->depth());
    }
    return depth == INT_MAX ? INT_MIN : depth;
}

// Whether `a` comes after `b` in the hierarchy (depth first, child order): drawn later.
bool laterInHierarchy(const GameObject* a, const GameObject* b) {
    if (a == b) return false;
    // Both chains are turned to run from the root down, so i ends at the first level where they
    // part. For Root/A/x and Root/B that is level 1, and the sibling indices of A and B decide.
    std::vector<const GameObject*> ca, cb;
    for (const GameObject* o = a; o; o = o->parent()) ca.push_back(o);
    for (const GameObject* o = b; o; o = o->parent()) cb.push_back(o);
    std::reverse(ca.begin(), ca.end());
    std::reverse(cb.begin(), cb.end());
    std::size_t i = 0;
    while (i < ca.size() && i < cb.size() && ca[i] == cb[i]) ++i;
    if (i == ca.size()) return false;  // a is an ancestor of b
    if (i == cb.size()) return true;   // a is below b
    if (i == 0) {
        // Different roots: their order among the roots.
        const auto& r = roots();
        auto ia = std::find(r.begin(), r.end(), ca[0]);
        auto ib = std::find(r.begin(), r.end(), cb[0]);
        return ia > ib;
    }
    return ca[i]->siblingIndex() > cb[i]->siblingIndex();
}

void addHit(std::vector<UIHit>& hits, GameObject& obj, Vec2 world) {
    for (const UIHit& h : hits) {
        if (h.object == &obj) return;
    }
    UIPanel* panel = UIPanel::find(obj);
    if (panel && !panel->isVisible(world)) return;
    hits.push_back({&obj, panel ? panel->depth() : 0, widgetDepthOf(obj)});
}

template <class Fn>
void deliver(GameObject* obj, Fn&& fn) {
    notifyHandlers(obj, std::forward<Fn>(fn));
}

// The scroll view a press on `obj` drags: the nearest enabled one above it, unless a handler of
// the object takes the drags itself.
UIScrollView* scrollCarrying(GameObject* obj) {
    // The search below starts at the parent, so a scroll view on `obj` itself is not chosen. A
    // disabled handler cannot claim the drags, since it would not receive them either.
    if (!obj) return nullptr;
    for (Component* c : obj->components()) {
        auto* b = dynamic_cast<Behaviour*>(c);
        if (b && !b->enabled()) continue;
        auto* h = dynamic_cast<UIEventHandler*>(c);
        if (h && h->handlesDrag()) return nullptr;
    }
    for (GameObject* o = obj->parent(); o; o = o->parent()) {
        auto* sv = o->getComponent<UIScrollView>();
        if (sv && sv->enabled()) return sv;
    }
    return nullptr;
}

// Moves the hover to `hit`: onHover(false) to the object that had it, onHover(true) to `hit`.
void notifyHover(GameObject* hit) {
    CameraState& s = state();
    GameObject* old = s.hoverNotified;
    if (old == hit) return;
    // Recorded before the handlers run, so a handler that causes another hover change starts from
    // the new owner. Either object may be null; deliver ignores it.
    s.hoverNotified = Ref<GameObject>(hit);
    deliver(old, [](UIEventHandler& h) { h.onHover(false); });
    deliver(hit, [](UIEventHandler& h) { h.onHover(true); });
}

}  // namespace

// ---- UIRoot

GameObject& UIRoot::create(std::string name) {
    GameObject& root = GameObject::create(std::move(name));
    root.addComponent<UIRoot>();
    root.addComponent<UIPanel>();
    GameObject& cam = GameObject::create("Camera", &root);
    cam.addComponent<UICamera>();
    return root;
}

UIRoot* UIRoot::find() {
    return findObjectOfType<UIRoot>();
}

// ---- UICamera

UICamera::UICamera() {
    Input::install();
    state().cameras.push_back(this);
}

// A copied camera has to enter the list too, or main() would never find it.
UICamera::UICamera(const UICamera& other) : Behaviour(other), eventMask_(other.eventMask_) {
    Input::install();
    state().cameras.push_back(this);
}

UICamera::~UICamera() {
    auto& v = state().cameras;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

UICamera* UICamera::main() {
    for (UICamera* c : state().cameras) {
        if (c->isAlive() && c->isActiveAndEnabled()) return c;
    }
    return nullptr;
}

// Height alone sets the scale; the width only centres the view. In a 1920 x 1080 window k is 720 /
// 1080 = 2/3, so with the camera at the origin the screen's top left corner (0, 0) becomes (-640,
// 360). The y term is reversed because world y points up.
Vec3 UICamera::screenToWorld(Vec2 screen) const {
    const float w = static_cast<float>(Input::screenWidth());
    const float h = static_cast<float>(Input::screenHeight());
    const float k = static_cast<float>(UIRoot::kDesignHeight) / h;
    const Vec3 cam = transform().position();
    return {cam.x + (screen.x - w * 0.5f) * k, cam.y + (h * 0.5f - screen.y) * k, 0.0f};
}

Vec2 UICamera::worldToScreen(Vec3 world) const {
    const float w = static_cast<float>(Input::screenWidth());
    const float h = static_cast<float>(Input::screenHeight());
    const float k = h / static_cast<float>(UIRoot::kDesignHeight);
    const Vec3 cam = transform().position();
    return {(world.x - cam.x) * k + w * 0.5f, h * 0.5f - (world.y - cam.y) * k};
}

Vec3 UICamera::toWorld(Vec2 screen) {
    if (UICamera* c = main()) return c->screenToWorld(screen);
    const float w = static_cast<float>(Input::screenWidth());
    const float h = static_cast<float>(Input::screenHeight());
    const float k = static_cast<float>(UIRoot::kDesignHeight) / h;
    return {(screen.x - w * 0.5f) * k, (h * 0.5f - screen.y) * k, 0.0f};
}

Vec2 UICamera::toScreen(Vec3 world) {
    if (UICamera* c = main()) return c->worldToScreen(world);
    const float w = static_cast<float>(Input::screenWidth());
    const float h = static_cast<float>(Input::screenHeight());
    const float k = h / static_cast<float>(UIRoot::kDesignHeight);
    return {world.x * k + w * 0.5f, h * 0.5f - world.y * k};
}

std::vector<UIHit> UICamera::raycastAllWorld(Vec2 world) {
    const UICamera* cam = main();
    return raycastAllWorld(world, cam ? cam->eventMask() : Layers::DefaultRaycast);
}

std::vector<UIHit> UICamera::raycastAllWorld(Vec2 world, LayerMask mask) {
    std::vector<UIHit> hits;
    WorldFrameCache frames;
    for (Collider2D* c : Physics2D::colliders()) {
        if (usable2d(c) && Layers::holds(mask, c->layer()) &&
            c->overlapPointIn(frames.of(c->gameObject()), world)) {
            addHit(hits, c->gameObject(), world);
        }
    }
    for (BoxCollider* b : Physics::colliders()) {
        if (!b || !b->isAlive() || !b->isActive() || !Layers::holds(mask, b->layer())) continue;
        // Only x and y of the box's world bounds are compared, edges included; its z plays no part
        // in the hit or in the order.
        Vec3 mn, mx;
        b->worldBounds(mn, mx);
        if (world.x >= mn.x && world.x <= mx.x && world.y >= mn.y && world.y <= mx.y) {
            addHit(hits, b->gameObject(), world);
        }
    }
    std::sort(hits.begin(), hits.end(), [](const UIHit& a, const UIHit& b) {
        if (a.panelDepth != b.panelDepth) return a.panelDepth > b.panelDepth;
        if (a.widgetDepth != b.widgetDepth) return a.widgetDepth > b.widgetDepth;
        return laterInHierarchy(a.object, b.object);
    });
    return hits;
}

GameObject* UICamera::raycastWorld(Vec2 world) {
    std::vector<UIHit> hits = raycastAllWorld(world);
    return hits.empty() ? nullptr : hits.front().object;
}

GameObject* UICamera::raycast(Vec2 screen) {
    const Vec3 w = toWorld(screen);
    return raycastWorld({w.x, w.y});
}

GameObject* UICamera::hoveredObject() {
    CameraState& s = state();
    if (s.current) return s.current->current;
    return s.hovered;
}

GameObject* UICamera::pressedObject() {
    CameraState& s = state();
    return s.current ? s.current->pressed.get() : nullptr;
}

Vec2 UICamera::lastEventPosition() {
    return state().lastPosition;
}

Vec2 UICamera::totalDelta() {
    const PointerState* p = state().current;
    return p ? p->last - p->start : Vec2{};
}

float UICamera::worldPerPixel() {
    return static_cast<float>(UIRoot::kDesignHeight) / static_cast<float>(Input::screenHeight());
}
int UICamera::currentTouchId() {
    return state().currentId;
}

bool UICamera::isDragging() {
    for (const auto& [id, p] : state().pointers) {
        if (p.dragStarted) return true;
    }
    return false;
}

GameObject* UICamera::selectedObject() {
    return state().selected;
}

void UICamera::setSelectedObject(GameObject* obj) {
    CameraState& s = state();
    GameObject* old = s.selected;
    if (old == obj) return;
    // Set before the deliveries, so handlers that ask for selectedObject() already get the new
    // one. Selecting the same object again returned above and sends nothing.
    s.selected = Ref<GameObject>(obj);
    deliver(old, [](UIEventHandler& h) { h.onSelect(false); });
    deliver(obj, [](UIEventHandler& h) { h.onSelect(true); });
}

void UICamera::cancelClick() {
    // Outside a delivery there is no current pointer and the call does nothing. The flag lasts
    // until that pointer is lifted.
    if (PointerState* p = state().current) p->clickCancelled = true;
}

namespace {

// Makes one pointer current while its handlers run and puts the previous one back, so events
// handled from inside a handler nest. lastPosition is not put back, so lastEventPosition() keeps
// answering between events. The PointerState must outlive the scope.
struct CurrentScope {
    CurrentScope(int id, PointerState* p, Vec2 pos) {
        CameraState& s = state();
        prevId = s.currentId;
        prev = s.current;
        s.currentId = id;
        s.current = p;
        s.lastPosition = pos;
    }
    ~CurrentScope() {
        CameraState& s = state();
        s.currentId = prevId;
        s.current = prev;
    }
    int prevId;
    PointerState* prev;
};

}  // namespace

void UICamera::handlePointerDown(int id, Vec2 screen) {
    CameraState& s = state();
    PointerState& p = s.pointers[id];
    p = PointerState{};
    GameObject* hit = raycast(screen);
    p.pressed = Ref<GameObject>(hit);
    p.current = Ref<GameObject>(hit);
    p.start = p.last = screen;
    CurrentScope scope(id, &p, screen);
    // The primary pointer is id 0 or, failing that, the only one down; a second finger leaves the
    // hover alone. Hover comes before onPress, so a button's pressed colour is the last one set.
    if (id == 0 || s.pointers.size() == 1) {
        s.hovered = Ref<GameObject>(hit);
        notifyHover(hit);
    }
    setSelectedObject(hit);
    p.scroll = Ref<UIScrollView>(scrollCarrying(hit));
    deliver(hit, [](UIEventHandler& h) { h.onPress(true); });
    if (UIScrollView* sv = p.scroll) sv->press(true);
}

void UICamera::handlePointerMove(int id, Vec2 screen) {
    CameraState& s = state();
    auto it = s.pointers.find(id);
    if (it == s.pointers.end()) {
        // Hover of a mouse with no button down.
        GameObject* hit = raycast(screen);
        s.lastPosition = screen;
        s.hovered = Ref<GameObject>(hit);
        notifyHover(hit);
        return;
    }
    PointerState& p = it->second;
    // Measured from the previous event, even for moves under the threshold. Two moves of 3 pixels
    // in one direction start the drag on the second, whose onDrag then carries 3, not 6;
    // totalDelta() gives the 6.
    const Vec2 delta = screen - p.last;
    p.last = screen;
    GameObject* before = p.current;
    GameObject* hit = raycast(screen);
    p.current = Ref<GameObject>(hit);
    if (id == 0 || s.pointers.size() == 1) s.hovered = Ref<GameObject>(hit);
    CurrentScope scope(id, &p, screen);
    GameObject* pressed = p.pressed;
    if (!pressed) return;
    if (!p.dragStarted) {
        const Vec2 moved = screen - p.start;
        // A move of (3, 2) is about 3.6 pixels long and still a tap; (3, 4) is 5 and starts the
        // drag. Once started, moving back to the start does not end it.
        if (std::sqrt(moved.x * moved.x + moved.y * moved.y) <= kDragThreshold) return;
        p.dragStarted = true;
        deliver(pressed, [](UIEventHandler& h) { h.onDragStart(); });
        // Read again, since onDragStart may have destroyed the object; the same reason stands
        // behind the checks of p.pressed below.
        pressed = p.pressed;
        if (!pressed) return;
    }
    if (before != hit) {
        deliver(before, [pressed](UIEventHandler& h) { h.onDragOut(*pressed); });
        if (!p.pressed) return;
        deliver(hit, [pressed](UIEventHandler& h) { h.onDragOver(*pressed); });
        if (!p.pressed) return;
    }
    deliver(pressed, [delta](UIEventHandler& h) { h.onDrag(delta); });
    if (UIScrollView* sv = p.scroll) sv->drag(delta);
}

void UICamera::handlePointerUp(int id, Vec2 screen) {
    CameraState& s = state();
    auto it = s.pointers.find(id);
    if (it == s.pointers.end()) return;
    PointerState p = it->second;  // a copy: handlers may start new presses
    // Erased before any handler runs, so isDragging() no longer counts this pointer, and a new
    // press that a handler makes under the same id is kept.
    s.pointers.erase(it);
    GameObject* hit = raycast(screen);
    p.current = Ref<GameObject>(hit);
    p.last = screen;
    // The entry is gone already, so empty() here matches size() == 1 in the other two handlers.
    if (id == 0 || s.pointers.empty()) s.hovered = Ref<GameObject>(hit);
    CurrentScope scope(id, &p, screen);
    Ref<GameObject> pressed = p.pressed;
    if (p.dragStarted) {
        // The target hears onDrop before the dragged object hears onDragEnd. Letting go over the
        // pressed object itself, or over nothing, gives no onDrop.
        if (hit && hit != pressed.get() && pressed) {
            GameObject* dragged = pressed;
            deliver(hit, [dragged](UIEventHandler& h) { h.onDrop(*dragged); });
        }
        deliver(pressed, [](UIEventHandler& h) { h.onDragEnd(); });
    }
    deliver(pressed, [](UIEventHandler& h) { h.onPress(false); });
    if (UIScrollView* sv = p.scroll) sv->press(false);
    // The click: only when lifted over the object pressed, and no list or item took the drag.
    if (pressed && hit == pressed.get() && !p.clickCancelled) {
        deliver(pressed, [](UIEventHandler& h) { h.onClick(); });
    }
    p.dragStarted = false;
    // A press dragged onto another object leaves the hover where the pointer was lifted.
    if (id == 0 || s.pointers.empty()) notifyHover(s.hovered);
}

void UICamera::handleKey(KeyCode key) {
    GameObject* sel = state().selected;
    deliver(sel, [key](UIEventHandler& h) { h.onKey(key); });
}

void UICamera::handleText(std::string_view text) {
    GameObject* sel = state().selected;
    deliver(sel, [text](UIEventHandler& h) { h.onText(text); });
}

void UICamera::resetState() {
    // Drops presses without sending releases. The camera list stays, since living cameras enter it
    // only when constructed.
    CameraState& s = state();
    s.pointers.clear();
    s.hovered.reset();
    s.hoverNotified.reset();
    s.selected.reset();
    s.current = nullptr;
    s.currentId = 0;
}

// ---- UIEventListener

UIEventListener& UIEventListener::get(GameObject& obj) {
    // Repeated calls for one object give the same listener, so all callers share its single set of
    // callbacks.
    if (auto* l = obj.getComponent<UIEventListener>()) return *l;
    return obj.addComponent<UIEventListener>();
}

void UIEventListener::onPress(bool pressed) {
    if (onPressed) onPressed(gameObject(), pressed);
}
void UIEventListener::onClick() {
    if (onClicked) onClicked(gameObject());
}
void UIEventListener::onDragStart() {
    if (onDragStarted) onDragStarted(gameObject());
}
void UIEventListener::onDrag(Vec2 delta) {
    if (onDragged) onDragged(gameObject(), delta);
}
void UIEventListener::onDragEnd() {
    if (onDragEnded) onDragEnded(gameObject());
}
void UIEventListener::onDragOver(GameObject& dragged) {
    if (onDraggedOver) onDraggedOver(gameObject(), dragged);
}
void UIEventListener::onDragOut(GameObject& dragged) {
    if (onDraggedOut) onDraggedOut(gameObject(), dragged);
}
void UIEventListener::onDrop(GameObject& dragged) {
    if (onDropped) onDropped(gameObject(), dragged);
}
void UIEventListener::onHover(bool over) {
    if (onHovered) onHovered(gameObject(), over);
}
void UIEventListener::onSelect(bool selected) {
    if (onSelected) onSelected(gameObject(), selected);
}

}  // namespace engine
