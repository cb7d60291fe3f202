#pragma once
// Scene objects, their transforms and components, behaviours with their lifecycle, calls by
// name, named timers and routines, and destruction.
//
// Lifecycle of a component (all on the main thread):
// - awake: once, when the component is added to an object that is active in the hierarchy, or
//   at the first activation of an object that was inactive. Components added by a template
//   builder are woken after the whole template is built, in the order they were added.
//   An object created inactive (or under an inactive parent) therefore has no woken components
//   and no handlers until it is first active: then each component wakes (awake, which
//   registers its handlers) exactly once; later activations only enable it again.
// - onEnable / onDisable: on every change of "active in hierarchy and enabled".
// - start: once, in the start phase of the frame after the component was added (or of the
//   first frame it is active and enabled), before its first update; so fields set by the code
//   that created it are in place.
// - update / lateUpdate: every frame while active and enabled, once started.
// - onDestroy: when the component or its object is destroyed (only if it was woken).
//
// Messages by name (sendMessage, broadcastMessage, broadcast) reach only objects active in the
// hierarchy. A message to an inactive object (itself or an ancestor hidden) is not delivered,
// silently: a hidden target is normal in play, so this is no error and writes no log line. A
// disabled behaviour on an active object does get its messages; being disabled stops only its
// per-frame calls.
//
// Destroying: destroy(obj) detaches the object from its parent at once, so child counts and
// lookups no longer see it, turns every Ref to it (and to its children and components) null,
// and delivers onDisable / onDestroy and frees it at the end of the frame. destroyImmediate
// delivers those calls at once. Both are safe inside the object's own callbacks: memory is only
// released after the current frame phase.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/value.h"

namespace engine {

class GameObject;
class Component;
class Behaviour;

namespace detail {
struct TimerEntry;
template <class T>
std::unique_ptr<Component> copyComponent(const Component& original);
// dynamic_cast<T*>(component), remembered per dynamic type (below).
template <class T>
T* componentAs(Component* c);

// Counts every change of a local transform, a parent, a layer or an activation (and of a
// collider's shape): a cache of world placements (the collider queries keep one) is valid while
// it stays the same.
inline std::uint64_t placementVersion = 0;
inline void placementChanged() {
    ++placementVersion;
}

// Counts every change of what a pass over the hierarchy sees: objects made, moved, reordered,
// shown, hidden or destroyed, components added, enabled, disabled or destroyed (and, from the
// UI toolkit, a depth or sorting order). The UI draw order is worked out again only after it
// moved.
inline std::uint64_t hierarchyVersion = 0;
inline void hierarchyChanged() {
    ++hierarchyVersion;
}
}  // namespace detail

// Position, scale and rotation about z of one object, relative to its parent. World values
// compose the chain: world = parent.position + rotate(parent.rotation, parent.scale * local).
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const;

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        moved();
    }
    void setLocalX(float x) {
        localPosition_.x = x;
        moved();
    }
    void setLocalY(float y) {
        localPosition_.y = y;
        moved();
    }
    void setLocalZ(float z) { localPosition_.z = z; }

    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        moved();
    }
    void setLocalScale(float s) { setLocalScale(Vec3{s, s, s}); }

    // Rotation about the view (z) axis in degrees, counter-clockwise positive.
    float localRotationZ() const { return localRotationZ_; }
    void setLocalRotationZ(float degrees) {
        localRotationZ_ = degrees;
        moved();
    }
    // Adds `degrees` to the rotation about z.
    void rotateZ(float degrees) { setLocalRotationZ(localRotationZ_ + degrees); }

    // World values.
    Vec3 position() const;
    void setPosition(Vec3 world);
    float rotationZ() const;
    Vec3 lossyScale() const;

    // Converts a point between this transform's local space and the world.
    Vec3 localToWorld(Vec3 local) const;
    Vec3 worldToLocal(Vec3 world) const;

  private:
    // A change of the placement in the plane (not of z): counted, and noted on the object.
    void moved();
    GameObject* owner_;
    Vec3 localPosition_{};
    Vec3 localScale_ = Vec3::one();
    float localRotationZ_ = 0.0f;
};

class GameObject final : public Object {
  public:
    // Creates an object at the root of the scene, or under `parent` (keeping local values).
    static GameObject& create(std::string name = "GameObject", GameObject* parent = nullptr);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    int layer() const { return layer_; }
    // The layer (0 to 31) its colliders are on: see Layers in engine/physics/collider.h.
    void setLayer(int layer) {
        layer_ = layer;
        detail::placementChanged();
    }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    // Moves the object under `parent` (null: to the root). With keepWorld the world position,
    // rotation and scale stay as they are; otherwise the local values stay.
    void setParent(GameObject* parent, bool keepWorld = true);
    const std::vector<GameObject*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    GameObject* child(std::size_t index) const {
        return index < children_.size() ? children_[index] : nullptr;
    }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsLastSibling() { setSiblingIndex(1 << 30); }
    void setAsFirstSibling() { setSiblingIndex(0); }
    GameObject& root();
    bool isChildOf(const GameObject& ancestor) const;
    // Whether neither this object nor any of its ancestors moved in the plane (position x and
    // y, scale, rotation, parent) since detail::placementVersion was `version`.
    bool placedSince(std::uint64_t version) const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (o->movedAt_ > version) return false;
        return true;
    }

    // The descendant at a slash path relative to this object ("Child/text"), inactive ones
    // included; the first match in child order at each step. Null when there is none.
    GameObject* find(std::string_view path) const;

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        setCopier(ref, &detail::copyComponent<T>);
        attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (Component* c : components_)
            if (auto* t = detail::componentAs<T>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (auto* t = detail::componentAs<T>(c)) out.push_back(t);
        return out;
    }
    // This object first, then descendants depth first in child order. Inactive objects are
    // skipped unless includeInactive.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (GameObject* c : children_)
            if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // This object first, then its ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<Component*>& components() const { return components_; }

    // Calls the handler `name` on every component of this object, disabled behaviours
    // included. Not delivered, silently, when the object is inactive in the hierarchy.
    void sendMessage(std::string_view name, const Value& arg = {});
    // The same on this object and every active descendant.
    void broadcastMessage(std::string_view name, const Value& arg = {});

    bool survivesSceneLoad() const { return dontDestroy_; }
    // The resource path of the template this object was instantiated from, if any.
    const std::string& templatePath() const { return templatePath_; }

    GameObject(const GameObject&) = delete;

  private:
    friend class Engine;
    friend struct EngineAccess;
    friend class Transform;
    friend class WorldFrameCache;
    explicit GameObject(std::string name);
    static void setCopier(Component& c, std::unique_ptr<Component> (*copier)(const Component&));

    void attach(std::unique_ptr<Component> component);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (Component* c : components_)
            if (auto* t = detail::componentAs<T>(c)) out.push_back(t);
        for (GameObject* c : children_) c->collectInChildren<T>(out, includeInactive);
    }

    std::string name_;
    std::string tag_ = "Untagged";
    std::string templatePath_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool dontDestroy_ = false;
    bool destroying_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;   // owned
    std::vector<Component*> components_;  // owned
    Transform transform_{*this};
    // The world frame (engine/physics/world_frame.h) a pass of a WorldFrameCache worked out for
    // this object as a parent, and the number of that pass.
    mutable std::uint64_t framePass_ = 0;
    alignas(float) mutable unsigned char frame_[32];
    // detail::placementVersion as of the last change of this object's placement in the plane
    // relative to its parent (position x and y, scale, rotation, the parent itself): a
    // placement worked out at a version this object and each of its ancestors have not passed
    // since still holds.
    std::uint64_t movedAt_ = 0;
};

inline void Transform::moved() {
    detail::placementChanged();
    owner_->movedAt_ = detail::placementVersion;
}

class Component : public Object {
  public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const { return owner_->transform(); }
    const std::string& name() const { return owner_->name(); }

    template <class T>
    T* getComponent() const {
        return owner_->getComponent<T>();
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        return owner_->getComponentInChildren<T>(includeInactive);
    }

    // Called once when the component wakes (see the lifecycle above).
    virtual void awake() {}
    // Called once when the component or its object is destroyed, if it was woken.
    virtual void onDestroy() {}

    bool awoken() const { return awoken_; }

    // This component as a behaviour, or null: the engine asks it on every call by name, where
    // a cast would cost more than the call.
    virtual Behaviour* asBehaviour() { return nullptr; }

    // Marks of a few of the engine's own component kinds, so a pass over every object (the UI
    // ordering pass) tests a bit instead of casting each component.
    enum KindMark : std::uint8_t { kUiWidgetMark = 1, kUiPanelMark = 2 };
    std::uint8_t kindMarks() const { return kindMarks_; }

    // The copy of this component for a copy of its object (Templates::instantiate of a live
    // object), not yet on any object; null when it cannot be copied (the copy of the object
    // goes without it, logged). By default, for a component added with addComponent<T>, a copy
    // made by T's copy constructor: every field is copied, and Refs into the copied tree point
    // at the copies (ref.h). A class whose fields cannot be copied (a std::unique_ptr, ...) is
    // left out unless it overrides this. The copy wakes like a new component (awake registers
    // its handlers again); timers, routines and tweens of the original are not copied.
    virtual std::unique_ptr<Component> clone() const { return copier_ ? copier_(*this) : nullptr; }

  protected:
    Component(const Component& other) : Object(other), copier_(other.copier_) {}
    void addKindMark(std::uint8_t mark) { kindMarks_ |= mark; }

  private:
    friend class GameObject;
    friend class Engine;
    friend struct EngineAccess;
    GameObject* owner_ = nullptr;
    std::unique_ptr<Component> (*copier_)(const Component&) = nullptr;
    std::uint8_t kindMarks_ = 0;
    bool awoken_ = false;
    bool destroying_ = false;
};

namespace detail {
template <class T>
std::unique_ptr<Component> copyComponent(const Component& original) {
    if constexpr (std::is_copy_constructible_v<T>) {
        return std::make_unique<T>(static_cast<const T&>(original));
    } else {
        (void)original;
        return nullptr;
    }
}

// Lookups by component type cast every component they pass, and a failed cast walks the whole
// class tree. No class here has a virtual base, so within an object of one dynamic type the T
// part lies at a fixed distance from the Component part (or there is none): the answer of the
// first cast of a type serves every later component of that type. Types are remembered in a
// small table by their type_info; one that is not there is cast again and takes the place.
template <class T>
struct ComponentCast {
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool found = false;
    };
    static constexpr std::size_t kEntries = 32;
    static inline thread_local Entry known[kEntries];
};

template <class T>
T* componentAs(Component* c) {
    const std::type_info* type = &typeid(*c);
    auto& e = ComponentCast<T>::known[(reinterpret_cast<std::uintptr_t>(type) >> 4) %
                                      ComponentCast<T>::kEntries];
    if (e.type != type) {
        T* t = dynamic_cast<T*>(c);
        e.type = type;
        e.found = t != nullptr;
        e.offset = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : 0;
        return t;
    }
    return e.found ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e.offset) : nullptr;
}
}  // namespace detail

// A component with an enabled flag, per-frame calls, handlers by name, named timers and
// routines.
class Behaviour : public Component {
  public:
    Behaviour() = default;
    ~Behaviour() override;

    Behaviour* asBehaviour() final { return this; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    // Called every frame while started and enabled. The engine's own do nothing and take the
    // behaviour off that phase's list the first time they run, so a frame calls only the
    // behaviours that override them.
    virtual void update();
    virtual void lateUpdate();
    virtual void onApplicationPause(bool paused) { (void)paused; }
    virtual void onApplicationQuit() {}

    // ---- handlers by name -------------------------------------------------------------
    // Registers (or replaces) the handler `name`. `fn` takes no argument, a GameObject& (the
    // sender; called only when the argument is an object) or a const Value&.
    template <class F>
    void handle(std::string name, F&& fn) {
        using Fn = std::decay_t<F>;
        if constexpr (std::is_invocable_v<Fn&>) {
            addHandler(std::move(name), HandlerKind::None,
                       [f = Fn(std::forward<F>(fn))](const Value&) mutable { f(); });
        } else if constexpr (std::is_invocable_v<Fn&, const Value&>) {
            addHandler(std::move(name), HandlerKind::Value,
                       [f = Fn(std::forward<F>(fn))](const Value& v) mutable { f(v); });
        } else {
            static_assert(std::is_invocable_v<Fn&, GameObject&>,
                          "a handler takes nothing, a GameObject& or a const Value&");
            addHandler(std::move(name), HandlerKind::Object,
                       [f = Fn(std::forward<F>(fn))](const Value& v) mutable { f(*v.object()); });
        }
    }
    // Member function forms: handle("OnClick", &MyScreen::onClick).
    template <class C>
    void handle(std::string name, void (C::*method)()) {
        C* self = static_cast<C*>(this);
        handle(std::move(name), [self, method] { (self->*method)(); });
    }
    template <class C>
    void handle(std::string name, void (C::*method)(GameObject&)) {
        C* self = static_cast<C*>(this);
        handle(std::move(name), [self, method](GameObject& go) { (self->*method)(go); });
    }
    template <class C>
    void handle(std::string name, void (C::*method)(const Value&)) {
        C* self = static_cast<C*>(this);
        handle(std::move(name), [self, method](const Value& v) { (self->*method)(v); });
    }
    bool hasHandler(std::string_view name) const;
    void removeHandler(std::string_view name);
    // Calls the handler `name` if there is one; answers whether one was called.
    bool callHandler(std::string_view name, const Value& arg = {});

    // ---- named timers (scaled game time) ----------------------------------------------
    // Calls the handler `name` after `delay` seconds (0 or less: next frame).
    void invoke(std::string_view name, float delay);
    // Calls the handler `name` after `first` seconds and then every `period` seconds. A period
    // shorter than a frame fires as many times as it fits in the frame. A negative or
    // non-finite period (or first delay) is refused with a log line.
    void invokeRepeating(std::string_view name, float first, float period);
    void cancelInvoke(std::string_view name);
    void cancelInvoke();
    bool isInvoking(std::string_view name) const;
    bool isInvoking() const;

    // ---- routines ---------------------------------------------------------------------
    // Starts a routine owned by this behaviour; runs it at once up to its first wait. Refused
    // (0) when the object is inactive or destroyed.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

  protected:
    // A copy keeps the enabled flag only: handlers, timers and routines stay with the original.
    Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}

  private:
    friend class Engine;
    friend struct EngineAccess;
    enum class HandlerKind : std::uint8_t { None, Object, Value };
    struct Handler {
        std::string name;
        HandlerKind kind;
        // Shared, so a call holds its handler alive by a count rather than by a copy of it.
        std::shared_ptr<const std::function<void(const Value&)>> fn;
    };
    void addHandler(std::string name, HandlerKind kind, std::function<void(const Value&)> fn);

    std::vector<Handler> handlers_;
    bool enabled_ = true;
    bool enableNotified_ = false;  // onEnable delivered and onDisable not yet
    bool started_ = false;
    bool startQueued_ = false;
    std::int32_t registryIndex_ = -1;
    std::int32_t updateIndex_ = -1;      // its place in the update list, -1: not on it
    std::int32_t lateUpdateIndex_ = -1;  // the same for the late-update list
    std::int32_t timerCount_ = 0;
    std::int32_t routineCount_ = 0;
    std::vector<detail::TimerEntry*> timers_;  // its live timers, in no particular order
};

// ---- free functions ---------------------------------------------------------------------

void destroy(Object* target);
void destroy(Object& target);
// Destroys `target` once `seconds` of scaled game time have passed.
void destroy(Object& target, float seconds);
void destroyImmediate(Object* target);
void destroyImmediate(Object& target);
// Marks the root of `obj` to survive scene loads.
void dontDestroyOnLoad(GameObject& obj);

// Calls the handler `name` on every component of `obj`; a missing handler is no error, and a
// message to an inactive object is not delivered (silently), as GameObject::sendMessage.
void sendMessage(GameObject& obj, std::string_view name, const Value& arg = {});
// Calls the handler on every active root object and its active descendants.
void broadcast(std::string_view name, const Value& arg = {});

// The root objects of the scene, in creation order.
const std::vector<GameObject*>& roots();
// The first root object with this name (active only, unless includeInactive).
GameObject* findRoot(std::string_view name, bool includeInactive = false);
// Finds by slash path from the roots ("UI Root/Camera"): the first segment names a root.
GameObject* findObject(std::string_view path, bool includeInactive = false);

template <class T>
T* findObjectOfType(bool includeInactive = false) {
    for (GameObject* r : roots())
        if (T* t = r->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}
template <class T>
std::vector<T*> findObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (GameObject* r : roots()) {
        auto part = r->getComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

}  // namespace engine
