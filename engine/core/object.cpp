/*
 * Carries out the behaviour of the object tree: placement, parenting, lookup by path, messages and
 * destruction. Transforms store local values, and world values are computed on request by walking
 * up the parents. The roots, the registry lists and the destruction queues live in one shared
 * detail::State. Objects and components queued for destruction get their callbacks in
 * processDestroyPhase, then move to a graveyard that is freed last, so pointers held during the
 * callbacks stay usable. Code that runs callbacks therefore works on copies or Refs.
 */
#include "engine/core/object.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/core/detail/access.h"
#include "engine/core/detail/state.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace detail {
State& state() {
    static State* s = new State();  // never freed: objects stay reachable at exit
    return *s;
}
}  // namespace detail

using detail::state;

// ---- Object --------------------------------------------------------------------------------

Object::Object() : life_(new detail::Life()), id_(state().nextObjectId++) {}

Object::~Object() {
    // The flag is cleared before the release, because the block may be gone afterwards; anyone
    // still holding it then reads a dead object.
    life_->alive = false;
    detail::release(life_);
}

// ---- Transform -----------------------------------------------------------------------------

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Turns x towards y for positive degrees: (1, 0) by 90 gives (0, 1), and z is kept. The zero case
// returns the point untouched, free of rounding.
Vec3 rotatedZ(Vec3 p, float degrees) {
    if (degrees == 0.0f) return p;
    float r = degrees * kDegToRad;
    float c = std::cos(r);
    float s = std::sin(r);
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

// An axis scaled to zero cannot be inverted; answering 0 keeps infinities and NaN out of the
// transforms.
float safeDiv(float a, float b) {
    return b == 0.0f ? 0.0f : a / b;
}
}  // namespace

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

// At each level the point is scaled, then rotated, then shifted, from this transform up to the
// root. With scale 2, rotation 90 and position (5, 0), local (1, 0) becomes (2, 0), then (0, 2),
// then (5, 2).
Vec3 Transform::localToWorld(Vec3 local) const {
    Vec3 p = local;
    for (const GameObject* o = owner_; o; o = o->parent()) {
        const Transform& t = o->transform();
        p = t.localPosition_ + rotatedZ(scaled(t.localScale_, p), t.localRotationZ_);
    }
    return p;
}

// The exact reverse order of localToWorld: shift back, rotate back, divide by the scale. With
// scale 2, rotation 90 and position (5, 0), world (5, 2) becomes (0, 2), then (2, 0), then (1, 0).
// An axis with zero scale comes back as 0.
Vec3 Transform::worldToLocal(Vec3 world) const {
    // Undo the chain from the root down to this transform (held on the stack unless deep).
    const Transform* near[32];
    std::vector<const Transform*> deep;
    std::size_t n = 0;
    for (const GameObject* o = owner_; o; o = o->parent()) {
        if (n < std::size(near)) {
            near[n] = &o->transform();
        } else {
            // At the 33rd level the 32 saved entries are copied once, so from here on the vector
            // holds the whole chain and the array is no longer read.
            if (deep.empty()) deep.assign(near, near + n);
            deep.push_back(&o->transform());
        }
        ++n;
    }
    const Transform* const* chain = deep.empty() ? near : deep.data();
    Vec3 p = world;
    // The chain was gathered from this transform upwards, so the root is the last entry; testing
    // before the decrement lets the unsigned index stop at 0.
    for (std::size_t i = n; i-- > 0;) {
        const Transform& t = *chain[i];
        Vec3 q = rotatedZ(p - t.localPosition_, -t.localRotationZ_);
        p = {safeDiv(q.x, t.localScale_.x), safeDiv(q.y, t.localScale_.y),
             safeDiv(q.z, t.localScale_.z)};
    }
    return p;
}

// The local position is expressed in the parent's space, so the walk starts at the parent; this
// transform's own rotation and scale play no part.
Vec3 Transform::position() const {
    Transform* p = parent();
    return p ? p->localToWorld(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 world) {
    Transform* p = parent();
    localPosition_ = p ? p->worldToLocal(world) : world;
    moved();
}

// The sum is not wrapped: 270 under a parent at 180 gives 450.
float Transform::rotationZ() const {
    float r = 0.0f;
    for (const GameObject* o = owner_; o; o = o->parent()) r += o->transform().localRotationZ_;
    return r;
}

// Multiplies the scales per axis and leaves rotation out, so below a rotated parent with unequal
// scales the result is only an approximation.
Vec3 Transform::lossyScale() const {
    Vec3 s = Vec3::one();
    for (const GameObject* o = owner_; o; o = o->parent())
        s = scaled(s, o->transform().localScale_);
    return s;
}

// ---- GameObject ----------------------------------------------------------------------------

namespace detail {
BuildScope::BuildScope() {
    ++state().buildDepth;
}
BuildScope::~BuildScope() {
    // Scopes nest, and only the end of the outermost one flushes. The depth is already zero during
    // the flush, so a scope opened inside it flushes again at its own end.
    if (--state().buildDepth == 0) EngineAccess::flushDeferredAwake();
}
}  // namespace detail

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

// A GameObject owns its components and children. These loops walk the live lists, so a destructor
// run from here must not add to or remove from them.
GameObject::~GameObject() {
    for (Component* c : components_) delete c;
    for (GameObject* g : children_) delete g;
}

void GameObject::setCopier(Component& c, std::unique_ptr<Component> (*copier)(const Component&)) {
    c.copier_ = copier;
}

GameObject& GameObject::create(std::string name, GameObject* parent) {
    return *EngineAccess::make(std::move(name), parent);
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A destroyed object still records the flag, but nothing is propagated from it.
    if (!isAlive()) return;
    detail::placementChanged();
    EngineAccess::refreshHierarchy(*this);
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
    if (parent == parent_) return;
    if (!isAlive()) return;
    if (parent && !parent->isAlive()) {
        log("setParent: the new parent of \"" + name_ + "\" is destroyed; nothing changes");
        return;
    }
    // A cycle would make every walk up the parents, such as root() or localToWorld(), run forever.
    if (parent && (parent == this || parent->isChildOf(*this))) {
        log("setParent: \"" + name_ + "\" cannot become a child of its own descendant");
        return;
    }
    Vec3 worldPos{};
    float worldRot = 0.0f;
    Vec3 worldScale{};
    // Read before the detach, since these values are computed through the old parents.
    if (keepWorld) {
        worldPos = transform_.position();
        worldRot = transform_.rotationZ();
        worldScale = transform_.lossyScale();
    }
    EngineAccess::detach(*this);
    EngineAccess::attachTo(*this, parent);
    detail::placementChanged();
    // Local values are chosen to cancel the new parent: world rotation 90 under a parent at 30
    // becomes 60, and world scale 6 under scale 2 becomes 3. The position goes through the new
    // parent's inverse, so this must follow attachTo.
    if (keepWorld) {
        float parentRot = parent ? parent->transform().rotationZ() : 0.0f;
        Vec3 parentScale = parent ? parent->transform().lossyScale() : Vec3::one();
        transform_.setLocalRotationZ(worldRot - parentRot);
        transform_.setLocalScale(Vec3{safeDiv(worldScale.x, parentScale.x),
                                      safeDiv(worldScale.y, parentScale.y),
                                      safeDiv(worldScale.z, parentScale.z)});
        transform_.setPosition(worldPos);
    }
    // Comes last, so that whatever the refresh sets off sees the final placement.
    EngineAccess::refreshHierarchy(*this);
}

int GameObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : state().roots;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The index is the final place, counted after the object is taken out: moving A to 1 in A, B, C
// leaves B, C and then gives B, A, C. A negative index means first, and one that is too large
// means last.
void GameObject::setSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : state().roots;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + clamped, this);
    detail::hierarchyChanged();
}

GameObject& GameObject::root() {
    GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return *g;
}

// True at any depth below the ancestor, but false for the object itself.
bool GameObject::isChildOf(const GameObject& ancestor) const {
    for (const GameObject* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

// Descends one name per segment, inactive children included. The first child with a matching name
// is taken without backtracking, so "a/b" fails if only a second "a" holds "b". Empty segments are
// skipped, and a path with no names gives null rather than this object.
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (seg.empty()) continue;
        const GameObject* next = nullptr;
        for (GameObject* c : cur->children_)
            if (c->name_ == seg) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return cur == this ? nullptr : const_cast<GameObject*>(cur);
}

void GameObject::attach(std::unique_ptr<Component> component) {
    EngineAccess::attachComponent(*this, std::move(component));
}

void GameObject::sendMessage(std::string_view name, const Value& arg) {
    if (!activeInHierarchy_) return;
    EngineAccess::callHandlers(*this, name, arg);
}

void GameObject::broadcastMessage(std::string_view name, const Value& arg) {
    // Targets are collected as Refs before the first handler runs, since handlers may destroy,
    // disable or move objects. Each one is checked again just before its turn; objects added
    // meanwhile are not reached.
    std::vector<Ref<GameObject>> targets;
    EngineAccess::collectActive(*this, targets);
    for (auto& r : targets)
        if (GameObject* g = r.get(); g && g->activeInHierarchy_)
            EngineAccess::callHandlers(*g, name, arg);
}

// ---- Behaviour -----------------------------------------------------------------------------

Behaviour::~Behaviour() {
    // Normally already done when the behaviour was destroyed; kept for objects freed directly.
    EngineAccess::unregister(*this);
    if (timerCount_ > 0) cancelInvoke();
    if (routineCount_ > 0) stopAllRoutines();
}

// Reached only when a class does not override it, or when an override calls it. Such a call would
// take the behaviour out of the updates, so overrides must not forward to this version.
void Behaviour::update() {
    EngineAccess::leaveUpdates(*this);  // nothing to do, now or later
}

void Behaviour::lateUpdate() {
    EngineAccess::leaveLateUpdates(*this);
}

void Behaviour::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    detail::hierarchyChanged();
    EngineAccess::syncEnable(*this);
}

void Behaviour::addHandler(std::string name, HandlerKind kind,
                           std::function<void(const Value&)> fn) {
    auto shared = std::make_shared<const std::function<void(const Value&)>>(std::move(fn));
    // A name has at most one handler; adding it again replaces kind and function but keeps its
    // place in the list.
    for (auto& h : handlers_)
        if (h.name == name) {
            h.kind = kind;
            h.fn = std::move(shared);
            return;
        }
    handlers_.push_back({std::move(name), kind, std::move(shared)});
}

bool Behaviour::hasHandler(std::string_view name) const {
    for (const auto& h : handlers_)
        if (h.name == name) return true;
    return false;
}

void Behaviour::removeHandler(std::string_view name) {
    auto it = std::find_if(handlers_.begin(), handlers_.end(),
                           [&](const Handler& h) { return h.name == name; });
    if (it != handlers_.end()) handlers_.erase(it);
}

// Returns whether a handler ran. A destroyed behaviour, an unknown name, or a handler of kind
// Object given an argument without an object all yield false.
bool Behaviour::callHandler(std::string_view name, const Value& arg) {
    if (!isAlive()) return false;
    for (auto& h : handlers_) {
        if (h.name != name) continue;
        if (h.kind == HandlerKind::Object && !arg.object()) return false;
        // Held: the handler may replace or remove itself while it runs.
        const auto fn = h.fn;
        (*fn)(arg);
        // Leaving at once matters: the handler may have changed handlers_, so neither h nor the
        // loop can be used any more.
        return true;
    }
    return false;
}

// ---- free functions ------------------------------------------------------------------------

void destroy(Object* target) {
    if (target) destroy(*target);
}

namespace {

// Destroys an object or a component at the end of the frame, or at once when `immediate`.
void destroyAs(Object& target, bool immediate) {
    // Picks the path by the real type; a target that is neither an object nor a component is left
    // alone.
    if (auto* g = dynamic_cast<GameObject*>(&target))
        EngineAccess::destroyObject(*g, immediate);
    else if (auto* c = dynamic_cast<Component*>(&target))
        EngineAccess::destroyComponent(*c, immediate);
}

}  // namespace

void destroy(Object& target) {
    destroyAs(target, false);
}

void destroy(Object& target, float seconds) {
    if (!target.isAlive()) return;
    // The negated test also catches NaN, along with zero and negative delays; infinity needs the
    // second test. All of these fall back to the undelayed destroy.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        if (!std::isfinite(seconds)) log("destroy: a non-finite delay; destroyed at once");
        destroy(target);
        return;
    }
    // Due in scaled time: a delay of 2.5 set at 10 falls due at 12.5, and a time scale of 0 holds
    // it back. The Ref lets the target die earlier by other means.
    state().delayedDestroys.push_back(
        {Ref<Object>(&target), Engine::instance().timeSeconds() + static_cast<double>(seconds)});
}

void destroyImmediate(Object* target) {
    if (target) destroyImmediate(*target);
}

void destroyImmediate(Object& target) {
    destroyAs(target, true);
}

void dontDestroyOnLoad(GameObject& obj) {
    // Applied to the root, so asking for a nested object affects the tree it belongs to.
    EngineAccess::setDontDestroy(obj.root());
}

void sendMessage(GameObject& obj, std::string_view name, const Value& arg) {
    obj.sendMessage(name, arg);
}

void broadcast(std::string_view name, const Value& arg) {
    std::vector<Ref<GameObject>> targets;
    std::vector<GameObject*> rootsNow = state().roots;
    // Every tree is gathered before any handler runs, so an object that a handler moves to another
    // root is not called twice.
    for (GameObject* r : rootsNow) EngineAccess::collectActive(*r, targets);
    for (auto& r : targets)
        if (GameObject* g = r.get(); g && g->activeInHierarchy())
            EngineAccess::callHandlers(*g, name, arg);
}

const std::vector<GameObject*>& roots() {
    // This is the live list; copy it before a loop that may create, destroy or reparent roots.
    return state().roots;
}

GameObject* findRoot(std::string_view name, bool includeInactive) {
    for (GameObject* r : state().roots)
        if (r->name() == name && (includeInactive || r->activeInHierarchy())) return r;
    return nullptr;
}

// The first segment selects the root and the rest is searched below it, so "/A/B" equals "A/B".
// Only the first matching root is tried, and "A/" gives null because nothing is named after the
// slash.
GameObject* findObject(std::string_view path, bool includeInactive) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    std::size_t slash = path.find('/');
    GameObject* r = findRoot(path.substr(0, slash), includeInactive);
    if (!r || slash == std::string_view::npos) return r;
    GameObject* g = r->find(path.substr(slash + 1));
    // An active root can still have the target below an inactive parent, hence this second check.
    if (g && !includeInactive && !g->activeInHierarchy()) return nullptr;
    return g;
}

// ---- destruction phase and graveyard -------------------------------------------------------

namespace detail {

void freeGraveyard() {
    auto& s = state();
    // Destructors may fill the lists again, so each round swaps them out and the loop runs until
    // both stay empty. Components go first, while owners from the same batch still exist.
    while (!s.deadObjects.empty() || !s.deadComponents.empty()) {
        std::vector<GameObject*> objs;
        objs.swap(s.deadObjects);
        std::vector<Component*> comps;
        comps.swap(s.deadComponents);
        for (Component* c : comps) delete c;
        for (GameObject* g : objs) delete g;
    }
}

void processDestroyPhase(double now) {
    auto& s = state();
    if (!s.delayedDestroys.empty()) {
        std::vector<Ref<Object>> due;
        auto& list = s.delayedDestroys;
        // The index advances only past entries that stay. Entries with a dead target are dropped,
        // and the 1e-9 slack absorbs rounding in summed frame times: due 12.5 fires at
        // 12.4999999999.
        for (std::size_t i = 0; i < list.size();) {
            if (!list[i].target) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            } else if (list[i].due <= now + 1e-9) {
                due.push_back(list[i].target);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        // Done after the scan, so the list is not changed under it; a Ref is null here if an
        // earlier destroy already took the target.
        for (auto& r : due)
            if (Object* o = r.get()) destroy(*o);
    }
    // Callbacks may destroy more; deliver until nothing is left.
    while (!s.pendingObjects.empty() || !s.pendingComponents.empty()) {
        // Swapping lets callbacks queue more work in the emptied list while this batch is walked;
        // the outer loop picks it up.
        std::vector<Component*> comps;
        comps.swap(s.pendingComponents);
        for (Component* c : comps) {
            EngineAccess::deliverComponentDestroy(*c);
            s.deadComponents.push_back(c);
        }
        std::vector<GameObject*> objs;
        objs.swap(s.pendingObjects);
        for (GameObject* g : objs) {
            EngineAccess::deliverTreeDestroy(*g);
            s.deadObjects.push_back(g);
        }
    }
    freeGraveyard();
}

namespace {
// Closes the holes of `list` (and of its marks, if any), keeping its order; `setIndex` tells
// each behaviour its new place.
void compactList(std::vector<Behaviour*>& list, std::vector<std::uint8_t>* marks,
                 void (*setIndex)(Behaviour&, std::int32_t)) {
    // The write place never passes the read place, so packing in place is sound: A, null, B, null,
    // C becomes A, B, C with places 0, 1, 2.
    std::size_t w = 0;
    for (std::size_t r = 0; r < list.size(); ++r) {
        Behaviour* b = list[r];
        if (!b) continue;
        setIndex(*b, static_cast<std::int32_t>(w));
        if (marks) (*marks)[w] = (*marks)[r];
        list[w++] = b;
    }
    list.resize(w);
    if (marks) marks->resize(w);
}
}  // namespace

// Shifts entries and their stored indexes, so it must not run while one of the three lists is
// being walked.
void compactRegistry() {
    auto& s = state();
    if (s.behaviourHoles == 0) return;
    compactList(s.behaviours, nullptr, &EngineAccess::setRegistryIndex);
    compactList(s.updaters, &s.updaterMarks, &EngineAccess::setUpdateIndex);
    compactList(s.lateUpdaters, &s.lateUpdaterMarks, &EngineAccess::setLateUpdateIndex);
    s.behaviourHoles = 0;
}

void compactRegistrySometimes() {
    auto& s = state();
    const std::size_t entries = s.behaviours.size() + s.updaters.size() + s.lateUpdaters.size();
    // Compacts once holes exceed an eighth of the entries: with 100 entries, 12 holes (96) wait
    // and 13 (104) trigger it.
    if (s.behaviourHoles * 8 > entries) compactRegistry();
}

void destroyEverything() {
    auto& s = state();
    // Callbacks may create new roots, so passes repeat until none are left; the limit of 100 stops
    // a callback that creates one every time.
    for (int guard = 0; guard < 100; ++guard) {
        std::vector<GameObject*> rootsNow = s.roots;
        for (GameObject* r : rootsNow) EngineAccess::destroyObject(*r, true);
        // A time this far in the past makes no delayed destroy due; what remains of them is
        // dropped below.
        processDestroyPhase(-1e300);
        if (s.roots.empty()) break;
    }
    // Cleared after the passes, because callbacks during them could still add entries.
    s.delayedDestroys.clear();
    s.startQueue.clear();
    s.deferredAwake.clear();
    s.buildDepth = 0;
    compactRegistry();
}

}  // namespace detail
}  // namespace engine
