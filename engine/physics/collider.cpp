#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/engine.h"
#include "engine/physics/world_frame.h"
#include "engine/systems/systems.h"

namespace engine {

namespace {

struct Registry {
    std::vector<Collider2D*> colliders2d;
    std::vector<BoxCollider*> colliders3d;
    // Pairs (by instance id, smaller first) that overlapped at the end of the last contact pass.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> touching;
};

Registry& registry() {
    static Registry r;
    return r;
}

void ensureSystem() {
    installSystems();
}

template <class T>
void eraseFrom(std::vector<T*>& v, T* item) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it != v.end()) v.erase(it);
}

template <class T>
void addOnce(std::vector<T*>& v, T* item) {
    if (std::find(v.begin(), v.end(), item) == v.end()) v.push_back(item);
}

float absf(float v) {
    return v < 0 ? -v : v;
}

bool circleCircle(const WorldCircle& a, const WorldCircle& b) {
    const float dx = a.center.x - b.center.x;
    const float dy = a.center.y - b.center.y;
    const float r = a.radius + b.radius;
    return dx * dx + dy * dy <= r * r;
}

bool boxBox(const WorldBox& a, const WorldBox& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

bool circleBox(const WorldCircle& c, const WorldBox& b) {
    const float cx = std::clamp(c.center.x, b.min.x, b.max.x);
    const float cy = std::clamp(c.center.y, b.min.y, b.max.y);
    const float dx = c.center.x - cx;
    const float dy = c.center.y - cy;
    return dx * dx + dy * dy <= c.radius * c.radius;
}

bool usable(const Collider2D* c) {
    return c && c->isAlive() && c->isActive();
}

void deliver(Collider2D& self, Collider2D& other) {
    GameObject& obj = self.gameObject();
    // A copy: a receiver may add or remove components.
    const std::vector<Component*> components = obj.components();
    Ref<Collider2D> selfRef(self);
    Ref<Collider2D> otherRef(other);
    for (Component* c : components) {
        if (!selfRef || !otherRef) return;
        if (!c->isAlive()) continue;
        if (auto* receiver = dynamic_cast<TriggerReceiver*>(c))
            receiver->onTriggerEnter2D(*otherRef);
    }
}

}  // namespace

void Physics2D::resetContacts() {
    registry().touching.clear();
}

void Physics2D::runContacts() {
    Registry& r = registry();
    struct Entry {
        Collider2D* collider;
        WorldBox bounds;
        WorldCircle circle;  // for circles
        std::size_t order;
    };
    static std::vector<Entry> entries;
    entries.clear();
    entries.reserve(r.colliders2d.size());
    WorldFrameCache frames;
    for (std::size_t i = 0; i < r.colliders2d.size(); ++i) {
        Collider2D* c = r.colliders2d[i];
        if (!usable(c)) continue;
        const WorldFrame f = frames.of(c->gameObject());
        Entry e{c, {}, {}, i};
        if (c->shape() == Collider2D::Shape::Circle) {
            e.circle = static_cast<CircleCollider2D*>(c)->worldCircleIn(f);
            e.bounds = {{e.circle.center.x - e.circle.radius, e.circle.center.y - e.circle.radius},
                        {e.circle.center.x + e.circle.radius, e.circle.center.y + e.circle.radius}};
        } else {
            e.bounds = static_cast<BoxCollider2D*>(c)->worldBoundsIn(f);
        }
        entries.push_back(e);
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.bounds.min.x < b.bounds.min.x; });

    struct NewPair {
        std::size_t orderA, orderB;
        Ref<Collider2D> a, b;
    };
    std::vector<std::pair<std::uint64_t, std::uint64_t>> now;
    std::vector<NewPair> entered;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& a = entries[i];
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            const Entry& b = entries[j];
            if (b.bounds.min.x > a.bounds.max.x) break;
            if (!a.collider->isTrigger() && !b.collider->isTrigger()) continue;
            if (b.bounds.min.y > a.bounds.max.y || a.bounds.min.y > b.bounds.max.y) continue;
            if (&a.collider->gameObject() == &b.collider->gameObject()) continue;
            const bool ca = a.collider->shape() == Collider2D::Shape::Circle;
            const bool cb = b.collider->shape() == Collider2D::Shape::Circle;
            const bool touching = ca && cb     ? circleCircle(a.circle, b.circle)
                                  : !ca && !cb ? true  // boxes: the bounds test above
                                  : ca         ? circleBox(a.circle, b.bounds)
                                               : circleBox(b.circle, a.bounds);
            if (!touching) continue;
            std::uint64_t ia = a.collider->instanceId();
            std::uint64_t ib = b.collider->instanceId();
            if (ia > ib) std::swap(ia, ib);
            now.emplace_back(ia, ib);
            if (!std::binary_search(r.touching.begin(), r.touching.end(), std::make_pair(ia, ib))) {
                const bool aFirst = a.order < b.order;
                entered.push_back({aFirst ? a.order : b.order, aFirst ? b.order : a.order,
                                   Ref<Collider2D>(aFirst ? a.collider : b.collider),
                                   Ref<Collider2D>(aFirst ? b.collider : a.collider)});
            }
        }
    }
    std::sort(now.begin(), now.end());
    r.touching = std::move(now);
    std::sort(entered.begin(), entered.end(), [](const NewPair& x, const NewPair& y) {
        return x.orderA != y.orderA ? x.orderA < y.orderA : x.orderB < y.orderB;
    });
    for (auto& p : entered) {
        if (!usable(p.a) || !usable(p.b)) continue;
        deliver(*p.a, *p.b);
        if (!usable(p.a) || !usable(p.b)) continue;
        deliver(*p.b, *p.a);
    }
}

// ---- Collider2D

Collider2D::Collider2D(Shape shape) : shape_(shape) {
    ensureSystem();
}

Collider2D::~Collider2D() {
    eraseFrom(registry().colliders2d, this);
}

void Collider2D::onEnable() {
    addOnce(registry().colliders2d, this);
}

void Collider2D::onDisable() {
    eraseFrom(registry().colliders2d, this);
}

Vec2 Collider2D::worldCenter() const {
    return WorldFrame::of(gameObject()).apply(offset_);
}

bool Collider2D::overlaps(const Collider2D& a, const Collider2D& b) {
    if (a.shape() == Shape::Circle && b.shape() == Shape::Circle) {
        return circleCircle(static_cast<const CircleCollider2D&>(a).worldCircle(),
                            static_cast<const CircleCollider2D&>(b).worldCircle());
    }
    if (a.shape() == Shape::Box && b.shape() == Shape::Box) {
        return boxBox(a.worldBounds(), b.worldBounds());
    }
    const auto& circle = static_cast<const CircleCollider2D&>(a.shape() == Shape::Circle ? a : b);
    const auto& box = a.shape() == Shape::Box ? a : b;
    return circleBox(circle.worldCircle(), box.worldBounds());
}

// ---- circle

WorldCircle CircleCollider2D::worldCircle() const {
    return worldCircleIn(WorldFrame::of(gameObject()));
}

WorldCircle CircleCollider2D::worldCircleIn(const WorldFrame& f) const {
    const float k = std::max(f.scaleX(), f.scaleY());
    return {f.apply(offset()), radius_ * k};
}

bool CircleCollider2D::overlapPoint(Vec2 world) const {
    return overlapPointIn(WorldFrame::of(gameObject()), world);
}

bool CircleCollider2D::overlapPointIn(const WorldFrame& frame, Vec2 world) const {
    const WorldCircle c = worldCircleIn(frame);
    const float dx = world.x - c.center.x;
    const float dy = world.y - c.center.y;
    return dx * dx + dy * dy <= c.radius * c.radius;
}

WorldBox CircleCollider2D::worldBounds() const {
    const WorldCircle c = worldCircle();
    return {{c.center.x - c.radius, c.center.y - c.radius},
            {c.center.x + c.radius, c.center.y + c.radius}};
}

// ---- box

bool BoxCollider2D::overlapPoint(Vec2 world) const {
    return overlapPointIn(WorldFrame::of(gameObject()), world);
}

bool BoxCollider2D::overlapPointIn(const WorldFrame& frame, Vec2 world) const {
    // In local space, so rotation and scale of the object apply.
    Vec2 local;
    if (!frame.invert(world, local)) return false;
    const float hx = size_.x * 0.5f;
    const float hy = size_.y * 0.5f;
    return local.x >= offset().x - hx && local.x <= offset().x + hx && local.y >= offset().y - hy &&
           local.y <= offset().y + hy;
}

WorldBox BoxCollider2D::worldBounds() const {
    return worldBoundsIn(WorldFrame::of(gameObject()));
}

WorldBox BoxCollider2D::worldBoundsIn(const WorldFrame& f) const {
    const Vec2 c = f.apply(offset());
    const float hx = size_.x * 0.5f * f.scaleX();
    const float hy = size_.y * 0.5f * f.scaleY();
    return {{c.x - hx, c.y - hy}, {c.x + hx, c.y + hy}};
}

// ---- 3D box

BoxCollider::~BoxCollider() {
    eraseFrom(registry().colliders3d, this);
}

void BoxCollider::onEnable() {
    addOnce(registry().colliders3d, this);
}

void BoxCollider::onDisable() {
    eraseFrom(registry().colliders3d, this);
}

void BoxCollider::worldBounds(Vec3& min, Vec3& max) const {
    const Vec3 c = transform().localToWorld(center_);
    const Vec3 s = transform().lossyScale();
    const Vec3 h(size_.x * 0.5f * absf(s.x), size_.y * 0.5f * absf(s.y),
                 size_.z * 0.5f * absf(s.z));
    min = c - h;
    max = c + h;
}

// ---- queries

const std::vector<Collider2D*>& Physics2D::colliders() {
    return registry().colliders2d;
}

Collider2D* Physics2D::overlapPoint(Vec2 world) {
    for (Collider2D* c : registry().colliders2d) {
        if (usable(c) && c->overlapPoint(world)) return c;
    }
    return nullptr;
}

std::vector<Collider2D*> Physics2D::overlapPointAll(Vec2 world) {
    std::vector<Collider2D*> out;
    for (Collider2D* c : registry().colliders2d) {
        if (usable(c) && c->overlapPoint(world)) out.push_back(c);
    }
    return out;
}

RaycastHit2D Physics2D::raycast(Vec2 origin, Vec2 direction, float distance) {
    const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (len == 0 || distance <= 0 || !std::isfinite(len)) {
        Collider2D* c = overlapPoint(origin);
        return {c, origin};
    }
    // March along the ray in small steps: the game's rays are short.
    const Vec2 d(direction.x / len, direction.y / len);
    const float limit = std::min(distance, 100000.0f);
    const float stepLen = 1.0f;
    for (float t = 0; t <= limit; t += stepLen) {
        const Vec2 p(origin.x + d.x * t, origin.y + d.y * t);
        if (Collider2D* c = overlapPoint(p)) return {c, p};
    }
    return {};
}

const std::vector<BoxCollider*>& Physics::colliders() {
    return registry().colliders3d;
}

RaycastHit Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance) {
    RaycastHit best;
    const float len = direction.magnitude();
    if (len == 0 || !std::isfinite(len)) return best;
    const Vec3 d = direction / len;
    for (BoxCollider* c : registry().colliders3d) {
        if (!c || !c->isAlive() || !c->isActive()) continue;
        Vec3 mn, mx;
        c->worldBounds(mn, mx);
        // Slab test.
        float tmin = 0.0f;
        float tmax = maxDistance;
        bool hit = true;
        const float o[3] = {origin.x, origin.y, origin.z};
        const float dir[3] = {d.x, d.y, d.z};
        const float lo[3] = {mn.x, mn.y, mn.z};
        const float hi[3] = {mx.x, mx.y, mx.z};
        for (int a = 0; a < 3 && hit; ++a) {
            if (dir[a] == 0) {
                if (o[a] < lo[a] || o[a] > hi[a]) hit = false;
            } else {
                float t1 = (lo[a] - o[a]) / dir[a];
                float t2 = (hi[a] - o[a]) / dir[a];
                if (t1 > t2) std::swap(t1, t2);
                tmin = std::max(tmin, t1);
                tmax = std::min(tmax, t2);
                if (tmin > tmax) hit = false;
            }
        }
        if (hit && (!best.collider || tmin < best.distance)) {
            best.collider = c;
            best.distance = tmin;
            best.point = origin + d * tmin;
        }
    }
    return best;
}

}  // namespace engine
