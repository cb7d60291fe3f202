#pragma once
// The UI root and camera, hit testing and the delivery of pointer events.
//
// UIRoot::create() builds "UI Root" (a UIRoot and the root panel) with a child "Camera" (the
// UICamera); popups are made children of the camera object. World units under the root are
// pixels of the 1280 x 720 design screen; the window is mapped onto it by height.
//
// Hit test: among the enabled 2D colliders and 3D boxes on active objects of the layers in the
// main camera's event mask that hold the point (and are not clipped away by a panel above
// them), the topmost wins: the highest panel depth,
// then the highest widget depth (the widget on the collider's object, else the lowest depth
// among the widgets below it), then the one later in the hierarchy (drawn later).

#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/ui/events.h"

namespace engine {

class UIPanel;

class UIRoot : public Behaviour {
  public:
    static constexpr int kDesignWidth = 1280;
    static constexpr int kDesignHeight = 720;

    // Builds "UI Root" with its panel and the child "Camera" with a UICamera.
    static GameObject& create(std::string name = "UI Root");
    // The first live UI root, or null.
    static UIRoot* find();
};

// One candidate of a hit test.
struct UIHit {
    GameObject* object = nullptr;
    int panelDepth = 0;
    int widgetDepth = 0;
};

class UICamera : public Behaviour {
  public:
    UICamera();
    UICamera(const UICamera& other);
    ~UICamera() override;

    // The first live, enabled UI camera (the main camera), or null.
    static UICamera* main();

    // Screen pixels (origin top left, y down) to world units and back.
    Vec3 screenToWorld(Vec2 screen) const;
    Vec2 worldToScreen(Vec3 world) const;
    // Through the main camera (identity-like mapping when there is none).
    static Vec3 toWorld(Vec2 screen);
    static Vec2 toScreen(Vec3 world);

    // ---- hit testing -------------------------------------------------------------------
    // The layers this camera's hit test sees (Layers::DefaultRaycast unless set).
    LayerMask eventMask() const { return eventMask_; }
    void setEventMask(LayerMask mask) { eventMask_ = mask; }

    // The topmost hit object at a screen point, or null (with the main camera's event mask).
    static GameObject* raycast(Vec2 screen);
    // At a world point.
    static GameObject* raycastWorld(Vec2 world);
    // Every hit at a world point, topmost first: of the main camera's event mask, or of `mask`.
    static std::vector<UIHit> raycastAllWorld(Vec2 world);
    static std::vector<UIHit> raycastAllWorld(Vec2 world, LayerMask mask);

    // ---- state during event delivery --------------------------------------------------
    // The object under the pointer of the event being delivered (also between events: the
    // object under the primary pointer as of its last event).
    static GameObject* hoveredObject();
    // The object the pointer being handled pressed, or null.
    static GameObject* pressedObject();
    // The screen position of the pointer being handled and its id.
    static Vec2 lastEventPosition();
    // How far the pointer being handled has moved since it went down (screen pixels).
    static Vec2 totalDelta();
    static int currentTouchId();
    // While a finger drags.
    static bool isDragging();
    // The object last pressed (keyboard and text go to it).
    static GameObject* selectedObject();
    static void setSelectedObject(GameObject* obj);
    // Keeps the press being handled from producing a click (drags of lists and items).
    static void cancelClick();

    // Screen pixels a finger moves before a drag starts.
    static constexpr float kDragThreshold = 4.0f;
    // Screen pixels a list is dragged before the press gives no click any more.
    static constexpr float kClickThreshold = 10.0f;
    // World units per screen pixel.
    static float worldPerPixel();

    // Delivery of queued pointer events (the input phase calls these through Input).
    static void handlePointerDown(int id, Vec2 screen);
    static void handlePointerMove(int id, Vec2 screen);
    static void handlePointerUp(int id, Vec2 screen);
    static void handleKey(KeyCode key);
    static void handleText(std::string_view text);
    static void resetState();

  private:
    LayerMask eventMask_ = Layers::DefaultRaycast;
};

// Delivery helpers: call the handler on every enabled UIEventHandler component of `obj`.
template <class F>
void notifyHandlers(GameObject* obj, F&& fn) {
    if (!obj || !obj->isAlive() || !obj->activeInHierarchy()) return;
    const std::vector<Component*> components = obj->components();
    Ref<GameObject> keep(obj);
    for (Component* c : components) {
        if (!keep) return;
        if (!c->isAlive()) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->enabled()) continue;
        if (auto* h = dynamic_cast<UIEventHandler*>(c)) fn(*h);
    }
}

}  // namespace engine
