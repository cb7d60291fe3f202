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
    // Contact passes run so far (a reset skips one, so every kept contact list is stale). The
    // pairs touching at the end of a pass are kept by the collider of the smaller instance id.
    std::uint64_t contactPass = 0;
    bool everyPair = false;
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

// Contact lists of up to this many are searched in place rather than kept sorted.
constexpr std::size_t kShortList = 16;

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
        if (auto* receiver = detail::componentAs<TriggerReceiver>(c))
            receiver->onTriggerEnter2D(*otherRef);
    }
}

// The pair test of the contact pass: shapes where they are now, or swept along the way a fast
// one moved since the previous pass.
struct Placed {
    Collider2D* collider;
    WorldBox bounds;     // of the shape where it is now
    WorldCircle circle;  // circles
    WorldBox sweep;      // bounds of the whole way moved (= bounds unless fast)
    Vec2 move;           // the way moved since the previous pass (fast colliders)
    std::size_t order;
    // Read once for the contact pass.
    const GameObject* object = nullptr;
    std::uint64_t id = 0;
    LayerMask mask = 0;
    int layer = 0;
    bool trigger = false;
};

Vec2 centerOf(const Placed& p) {
    if (p.collider->shape() == Collider2D::Shape::Circle) return p.circle.center;
    return {(p.bounds.min.x + p.bounds.max.x) * 0.5f, (p.bounds.min.y + p.bounds.max.y) * 0.5f};
}

Vec2 halfOf(const WorldBox& b) {
    return {(b.max.x - b.min.x) * 0.5f, (b.max.y - b.min.y) * 0.5f};
}

// Whether the segment p0-p1 meets the circle (c, r).
bool segmentCircle(Vec2 p0, Vec2 p1, Vec2 c, float r) {
    const float dx = p1.x - p0.x;
    const float dy = p1.y - p0.y;
    const float fx = p0.x - c.x;
    const float fy = p0.y - c.y;
    const float len2 = dx * dx + dy * dy;
    float t = 0.0f;
    if (len2 > 0.0f) t = std::clamp(-(fx * dx + fy * dy) / len2, 0.0f, 1.0f);
    const float qx = fx + dx * t;
    const float qy = fy + dy * t;
    return qx * qx + qy * qy <= r * r;
}

// Whether the segment p0-p1 meets the box of half extents h centred on c (slab test).
bool segmentBox(Vec2 p0, Vec2 p1, Vec2 c, Vec2 h) {
    float tmin = 0.0f;
    float tmax = 1.0f;
    const float o[2] = {p0.x, p0.y};
    const float d[2] = {p1.x - p0.x, p1.y - p0.y};
    const float lo[2] = {c.x - h.x, c.y - h.y};
    const float hi[2] = {c.x + h.x, c.y + h.y};
    for (int a = 0; a < 2; ++a) {
        if (d[a] == 0.0f) {
            if (o[a] < lo[a] || o[a] > hi[a]) return false;
            continue;
        }
        float t1 = (lo[a] - o[a]) / d[a];
        float t2 = (hi[a] - o[a]) / d[a];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    return true;
}

// Whether the segment meets the box of half extents h around c grown by a radius r (the shape
// a circle's centre sweeps through while it touches the box).
bool segmentRoundedBox(Vec2 p0, Vec2 p1, Vec2 c, Vec2 h, float r) {
    if (segmentBox(p0, p1, c, {h.x + r, h.y}) || segmentBox(p0, p1, c, {h.x, h.y + r})) return true;
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            if (segmentCircle(p0, p1, {c.x + sx * h.x, c.y + sy * h.y}, r)) return true;
    return false;
}

bool touchingNow(const Placed& a, const Placed& b) {
    const bool ca = a.collider->shape() == Collider2D::Shape::Circle;
    const bool cb = b.collider->shape() == Collider2D::Shape::Circle;
    if (ca && cb) return circleCircle(a.circle, b.circle);
    if (!ca && !cb) return boxBox(a.bounds, b.bounds);
    return ca ? circleBox(a.circle, b.bounds) : circleBox(b.circle, a.bounds);
}

// A's way relative to B, against B's shape where it is now.
bool touchingSwept(const Placed& a, const Placed& b) {
    const Vec2 rel(a.move.x - b.move.x, a.move.y - b.move.y);
    const Vec2 end = centerOf(a);
    const Vec2 start(end.x - rel.x, end.y - rel.y);
    const Vec2 cb = centerOf(b);
    const bool circleA = a.collider->shape() == Collider2D::Shape::Circle;
    const bool circleB = b.collider->shape() == Collider2D::Shape::Circle;
    if (circleA && circleB) return segmentCircle(start, end, cb, a.circle.radius + b.circle.radius);
    if (circleA) return segmentRoundedBox(start, end, cb, halfOf(b.bounds), a.circle.radius);
    const Vec2 ha = halfOf(a.bounds);
    if (circleB) return segmentRoundedBox(start, end, cb, ha, b.circle.radius);
    const Vec2 hb = halfOf(b.bounds);
    return segmentBox(start, end, cb, {ha.x + hb.x, ha.y + hb.y});
}

// Fills `p` with the shape of `c` placed by `f` (its other fields are left as they are).
void placeInto(Placed& p, Collider2D* c, const WorldFrame& f, std::size_t order) {
    p.collider = c;
    p.order = order;
    if (c->shape() == Collider2D::Shape::Circle) {
        p.circle = static_cast<CircleCollider2D*>(c)->worldCircleIn(f);
        p.bounds = {{p.circle.center.x - p.circle.radius, p.circle.center.y - p.circle.radius},
                    {p.circle.center.x + p.circle.radius, p.circle.center.y + p.circle.radius}};
    } else {
        p.bounds = static_cast<BoxCollider2D*>(c)->worldBoundsIn(f);
        p.circle = {};
    }
    p.sweep = p.bounds;
}

Placed place(Collider2D* c, const WorldFrame& f, std::size_t order) {
    Placed p{c, {}, {}, {}, {}, order};
    placeInto(p, c, f, order);
    return p;
}

// The placed shapes of every active collider, kept while nothing has moved (queries).
struct QueryCache {
    std::uint64_t version = ~std::uint64_t{0};
    std::vector<Placed> byMinX;  // sorted by bounds.min.x
    float maxWidth = 0.0f;
};

QueryCache& queryCache() {
    static QueryCache q;
    return q;
}

const QueryCache& placedShapes() {
    QueryCache& q = queryCache();
    if (q.version == detail::placementVersion) return q;
    Registry& r = registry();
    q.byMinX.clear();
    q.maxWidth = 0.0f;
    WorldFrameCache frames;
    for (std::size_t i = 0; i < r.colliders2d.size(); ++i) {
        Collider2D* c = r.colliders2d[i];
        if (!usable(c)) continue;
        q.byMinX.push_back(place(c, frames.of(c->gameObject()), i));
        q.maxWidth =
            std::max(q.maxWidth, q.byMinX.back().bounds.max.x - q.byMinX.back().bounds.min.x);
    }
    std::stable_sort(q.byMinX.begin(), q.byMinX.end(), [](const Placed& a, const Placed& b) {
        return a.bounds.min.x < b.bounds.min.x;
    });
    q.version = detail::placementVersion;
    return q;
}

// Visits the placed shapes whose bounds meet `area` and whose layer is in the mask.
template <class F>
void forEachNear(const WorldBox& area, LayerMask mask, F&& f) {
    const QueryCache& q = placedShapes();
    const float from = area.min.x - q.maxWidth;
    auto it = std::lower_bound(q.byMinX.begin(), q.byMinX.end(), from,
                               [](const Placed& p, float x) { return p.bounds.min.x < x; });
    for (; it != q.byMinX.end() && it->bounds.min.x <= area.max.x; ++it) {
        const Placed& p = *it;
        if (p.bounds.max.x < area.min.x || p.bounds.min.y > area.max.y ||
            p.bounds.max.y < area.min.y)
            continue;
        if (!usable(p.collider) || !Layers::holds(mask, p.collider->layer())) continue;
        f(p);
    }
}

std::vector<Collider2D*> inOrder(std::vector<std::pair<std::size_t, Collider2D*>>& found) {
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Collider2D*> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(f.second);
    return out;
}

}  // namespace

void Physics2D::resetContacts() {
    registry().contactPass += 2;  // no list is of the pass just before the next one
}

void Physics2D::setContactsTryEveryPair(bool everyPair) {
    registry().everyPair = everyPair;
}

// One trigger pass: the usable colliders placed (`entries`, in the order they were enabled),
// the pairs that touch, each collider's list of what it touches, and the contacts that began.
struct Physics2D::ContactPass {
    Registry& r;
    std::vector<Placed>& entries;
    // New contacts by entry: the earlier one in the high half, so sorting the keys sorts them
    // as they are delivered.
    std::vector<std::uint64_t>& entered;
    // Entries by x, and the entries in that order at the end of the previous pass.
    std::vector<std::pair<float, std::uint32_t>>& byX;
    std::vector<std::uint32_t>& lastOrder;
    std::uint64_t pass = 0;

    void place();
    void tryPair(std::uint32_t xi, std::uint32_t yi);
    void sortByX(std::uint32_t count);
    void findPairs();
    void keepTouching();
    void deliverEntered();
};

// Every usable collider where it is now; a fast one's sweep also covers its way since the
// previous pass.
void Physics2D::ContactPass::place() {
    // The entries of the previous pass are written over: every field of an entry is set below.
    entries.resize(r.colliders2d.size());
    std::size_t count = 0;
    WorldFrameCache frames;
    for (std::size_t i = 0; i < r.colliders2d.size(); ++i) {
        Collider2D* c = r.colliders2d[i];
        if (!usable(c)) continue;
        Placed& e = entries[count++];
        e.move = {};
        if (!c->fast_ && c->placed_ && c->shapeAt_ <= c->placedAt_ &&
            c->gameObject().placedSince(c->placedAt_)) {
            // Nothing it stands on moved since it was placed: the same shape where it was.
            e.collider = c;
            e.order = i;
            e.bounds = c->placedBounds_;
            e.circle = c->placedCircle_;
            e.sweep = e.bounds;
        } else {
            placeInto(e, c, frames.of(c->gameObject()), i);
            c->placed_ = !c->fast_;
            c->placedAt_ = detail::placementVersion;
            c->placedBounds_ = e.bounds;
            c->placedCircle_ = e.circle;
        }
        if (c->fast_) {
            const Vec2 now = centerOf(e);
            if (c->hasPath_) {
                e.move = {now.x - c->pathStart_.x, now.y - c->pathStart_.y};
                e.sweep = {{std::min(e.bounds.min.x, e.bounds.min.x - e.move.x),
                            std::min(e.bounds.min.y, e.bounds.min.y - e.move.y)},
                           {std::max(e.bounds.max.x, e.bounds.max.x - e.move.x),
                            std::max(e.bounds.max.y, e.bounds.max.y - e.move.y)}};
            }
            c->pathStart_ = now;
            c->hasPath_ = true;
        }
        e.object = &c->gameObject();
        e.id = c->instanceId();
        e.mask = c->contactMask_;
        e.layer = e.object->layer();
        e.trigger = c->isTrigger();
    }
    entries.resize(count);
}

// One candidate pair: the same tests, in the same orientation (the earlier enabled first),
// however the pair was found.
void Physics2D::ContactPass::tryPair(std::uint32_t xi, std::uint32_t yi) {
    const Placed& x = entries[xi];
    const Placed& y = entries[yi];
    if (!x.trigger && !y.trigger) return;
    if (y.sweep.min.y > x.sweep.max.y || x.sweep.min.y > y.sweep.max.y) return;
    if (y.sweep.min.x > x.sweep.max.x || x.sweep.min.x > y.sweep.max.x) return;
    if (x.object == y.object) return;
    if (!Layers::holds(x.mask, y.layer) || !Layers::holds(y.mask, x.layer)) return;
    const bool xFirst = xi < yi;
    const Placed& a = xFirst ? x : y;
    const Placed& b = xFirst ? y : x;
    const bool moved = a.move.x != 0.0f || a.move.y != 0.0f || b.move.x != 0.0f || b.move.y != 0.0f;
    if (!(moved ? touchingSwept(a, b) : touchingNow(a, b))) return;
    // The pair is kept by the collider of the smaller id.
    Collider2D* keeper = a.id < b.id ? a.collider : b.collider;
    const std::uint64_t other = a.id < b.id ? b.id : a.id;
    keeper->touchingNext_.push_back(other);
    bool was = false;
    if (keeper->touchingPass_ + 1 == pass) {
        const std::vector<std::uint64_t>& before = keeper->touching_;
        // Short lists (the usual few neighbours) are searched in place, long ones sorted.
        was = before.size() <= kShortList
                  ? std::find(before.begin(), before.end(), other) != before.end()
                  : std::binary_search(before.begin(), before.end(), other);
    }
    if (!was) {
        const std::uint64_t first = xFirst ? xi : yi;
        const std::uint64_t second = xFirst ? yi : xi;
        entered.push_back(first << 32 | second);
    }
}

// The entries by the left edge of their sweeps (ties by entry), into `byX`. The order of the
// previous pass is where the sort starts (entries that came since go last): shapes move
// little from one pass to the next, so it is all but sorted already, and from any start the
// sorted order is the same one. A start far from sorted (or a left edge that is not a number)
// is sorted afresh.
void Physics2D::ContactPass::sortByX(std::uint32_t count) {
    if (lastOrder.size() != count) {
        static std::vector<std::uint8_t> seen;
        seen.assign(count, 0);
        std::size_t kept = 0;
        for (const std::uint32_t i : lastOrder) {
            if (i >= count || seen[i]) continue;
            seen[i] = 1;
            lastOrder[kept++] = i;
        }
        lastOrder.resize(kept);
        for (std::uint32_t i = 0; i < count; ++i)
            if (!seen[i]) lastOrder.push_back(i);
    }
    byX.resize(count);
    bool numbers = true;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t i = lastOrder[k];
        const float x = entries[i].sweep.min.x;
        numbers = numbers && x == x;
        byX[k] = {x, i};
    }
    if (!numbers) {
        for (std::uint32_t i = 0; i < count; ++i) byX[i] = {entries[i].sweep.min.x, i};
        std::sort(byX.begin(), byX.end());
    } else {
        // The order of the pairs themselves, for numbers.
        auto before = [](const std::pair<float, std::uint32_t>& a,
                         const std::pair<float, std::uint32_t>& b) {
            return a.first < b.first || (a.first == b.first && a.second < b.second);
        };
        std::size_t budget = 4 * static_cast<std::size_t>(count) + 64;
        for (std::size_t i = 1; i < count && budget > 0; ++i) {
            const auto item = byX[i];
            std::size_t j = i;
            for (; j > 0 && budget > 0 && before(item, byX[j - 1]); --j, --budget)
                byX[j] = byX[j - 1];
            byX[j] = item;
        }
        if (budget == 0) std::sort(byX.begin(), byX.end(), before);
    }
    for (std::uint32_t k = 0; k < count; ++k) lastOrder[k] = byX[k].second;
}

// Every pair (tests), or only the shapes whose spans on x meet, found by sweeping along x.
void Physics2D::ContactPass::findPairs() {
    const auto count = static_cast<std::uint32_t>(entries.size());
    if (r.everyPair) {
        for (std::uint32_t i = 0; i < count; ++i)
            for (std::uint32_t j = i + 1; j < count; ++j) tryPair(i, j);
        return;
    }
    sortByX(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const WorldBox& span = entries[byX[i].second].sweep;
        for (std::uint32_t j = i + 1; j < count && byX[j].first <= span.max.x; ++j) {
            const WorldBox& other = entries[byX[j].second].sweep;
            if (other.min.y > span.max.y || span.min.y > other.max.y) continue;
            tryPair(byX[i].second, byX[j].second);
        }
    }
}

// What each collider touches now becomes what it touched for the next pass.
void Physics2D::ContactPass::keepTouching() {
    for (const Placed& e : entries) {
        Collider2D* c = e.collider;
        std::swap(c->touching_, c->touchingNext_);
        if (c->touching_.size() > kShortList) std::sort(c->touching_.begin(), c->touching_.end());
        c->touchingPass_ = pass;
    }
}

// The contacts that began, in entry order, to both colliders (a receiver may destroy either).
void Physics2D::ContactPass::deliverEntered() {
    if (entered.empty()) return;
    std::sort(entered.begin(), entered.end());
    std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> pairs;
    pairs.reserve(entered.size());
    for (std::uint64_t k : entered)
        pairs.emplace_back(Ref<Collider2D>(entries[k >> 32].collider),
                           Ref<Collider2D>(entries[k & 0xffffffffu].collider));
    for (auto& [a, b] : pairs) {
        if (!usable(a) || !usable(b)) continue;
        deliver(*a, *b);
        if (!usable(a) || !usable(b)) continue;
        deliver(*b, *a);
    }
}

void Physics2D::runContacts() {
    static std::vector<Placed> entries;
    static std::vector<std::uint64_t> entered;
    static std::vector<std::pair<float, std::uint32_t>> byX;
    static std::vector<std::uint32_t> lastOrder;
    ContactPass p{registry(), entries, entered, byX, lastOrder};
    p.place();
    p.pass = ++p.r.contactPass;
    for (const Placed& e : entries) e.collider->touchingNext_.clear();
    entered.clear();
    p.findPairs();
    p.keepTouching();
    p.deliverEntered();
}

// ---- Collider2D

Collider2D::Collider2D(Shape shape) : shape_(shape) {
    ensureSystem();
}

Collider2D::~Collider2D() {
    eraseFrom(registry().colliders2d, this);
    detail::placementChanged();
}

void Collider2D::onEnable() {
    addOnce(registry().colliders2d, this);
    hasPath_ = false;
    detail::placementChanged();
}

void Collider2D::onDisable() {
    eraseFrom(registry().colliders2d, this);
    detail::placementChanged();
}

void Collider2D::setFast(bool fast) {
    if (fast_ == fast) return;
    fast_ = fast;
    hasPath_ = false;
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

namespace {

bool inMask(const Collider2D* c, LayerMask mask) {
    return usable(c) && Layers::holds(mask, c->layer());
}

// The distance along the unit ray (o, d) at which it enters the collider's shape, within
// [0, limit]; negative when it does not.
float entryDistance(const Collider2D& c, const WorldFrame& f, Vec2 o, Vec2 d, float limit) {
    if (c.shape() == Collider2D::Shape::Circle) {
        const WorldCircle wc = static_cast<const CircleCollider2D&>(c).worldCircleIn(f);
        const float fx = o.x - wc.center.x;
        const float fy = o.y - wc.center.y;
        const float cc = fx * fx + fy * fy - wc.radius * wc.radius;
        if (cc <= 0.0f) return 0.0f;
        const float b = fx * d.x + fy * d.y;
        const float disc = b * b - cc;
        if (b > 0.0f || disc < 0.0f) return -1.0f;
        const float t = -b - std::sqrt(disc);
        return t <= limit ? std::max(t, 0.0f) : -1.0f;
    }
    // A box in its own space, so rotation and scale apply: the map is affine, so distances
    // along the ray carry over.
    Vec2 lo, l1;
    if (!f.invert(o, lo) || !f.invert({o.x + d.x, o.y + d.y}, l1)) return -1.0f;
    const auto& box = static_cast<const BoxCollider2D&>(c);
    const float ld[2] = {l1.x - lo.x, l1.y - lo.y};
    const float lp[2] = {lo.x, lo.y};
    const float mn[2] = {c.offset().x - box.size().x * 0.5f, c.offset().y - box.size().y * 0.5f};
    const float mx[2] = {c.offset().x + box.size().x * 0.5f, c.offset().y + box.size().y * 0.5f};
    float tmin = 0.0f;
    float tmax = limit;
    for (int a = 0; a < 2; ++a) {
        if (ld[a] == 0.0f) {
            if (lp[a] < mn[a] || lp[a] > mx[a]) return -1.0f;
            continue;
        }
        float t1 = (mn[a] - lp[a]) / ld[a];
        float t2 = (mx[a] - lp[a]) / ld[a];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return -1.0f;
    }
    return tmin;
}

}  // namespace

Collider2D* Physics2D::overlapPoint(Vec2 world, LayerMask mask) {
    for (Collider2D* c : registry().colliders2d) {
        if (inMask(c, mask) && c->overlapPoint(world)) return c;
    }
    return nullptr;
}

std::vector<Collider2D*> Physics2D::overlapPointAll(Vec2 world, LayerMask mask) {
    std::vector<Collider2D*> out;
    for (Collider2D* c : registry().colliders2d) {
        if (inMask(c, mask) && c->overlapPoint(world)) out.push_back(c);
    }
    return out;
}

std::vector<Collider2D*> Physics2D::overlapCircleAll(Vec2 center, float radius, LayerMask mask) {
    std::vector<std::pair<std::size_t, Collider2D*>> found;
    if (!(radius >= 0.0f) || !std::isfinite(radius)) return {};
    const WorldCircle q{center, radius};
    const WorldBox area{{center.x - radius, center.y - radius},
                        {center.x + radius, center.y + radius}};
    forEachNear(area, mask, [&](const Placed& p) {
        const bool hit = p.collider->shape() == Collider2D::Shape::Circle
                             ? circleCircle(q, p.circle)
                             : circleBox(q, p.bounds);
        if (hit) found.emplace_back(p.order, p.collider);
    });
    return inOrder(found);
}

Collider2D* Physics2D::overlapCircle(Vec2 center, float radius, LayerMask mask) {
    Collider2D* best = nullptr;
    std::size_t bestOrder = 0;
    if (!(radius >= 0.0f) || !std::isfinite(radius)) return nullptr;
    const WorldCircle q{center, radius};
    const WorldBox area{{center.x - radius, center.y - radius},
                        {center.x + radius, center.y + radius}};
    forEachNear(area, mask, [&](const Placed& p) {
        if (best && p.order > bestOrder) return;
        const bool hit = p.collider->shape() == Collider2D::Shape::Circle
                             ? circleCircle(q, p.circle)
                             : circleBox(q, p.bounds);
        if (hit) {
            best = p.collider;
            bestOrder = p.order;
        }
    });
    return best;
}

std::vector<Collider2D*> Physics2D::overlapBoxAll(Vec2 center, Vec2 size, LayerMask mask) {
    std::vector<std::pair<std::size_t, Collider2D*>> found;
    if (!(size.x >= 0.0f) || !(size.y >= 0.0f)) return {};
    const WorldBox area{{center.x - size.x * 0.5f, center.y - size.y * 0.5f},
                        {center.x + size.x * 0.5f, center.y + size.y * 0.5f}};
    forEachNear(area, mask, [&](const Placed& p) {
        const bool hit = p.collider->shape() == Collider2D::Shape::Circle
                             ? circleBox(p.circle, area)
                             : boxBox(p.bounds, area);
        if (hit) found.emplace_back(p.order, p.collider);
    });
    return inOrder(found);
}

Collider2D* Physics2D::overlapBox(Vec2 center, Vec2 size, LayerMask mask) {
    std::vector<Collider2D*> all = overlapBoxAll(center, size, mask);
    return all.empty() ? nullptr : all.front();
}

RaycastHit2D Physics2D::raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (len == 0 || !(distance > 0) || !std::isfinite(len)) {
        Collider2D* c = overlapPoint(origin, mask);
        return {c, origin, 0.0f};
    }
    const Vec2 d(direction.x / len, direction.y / len);
    RaycastHit2D best;
    float bestT = 0.0f;
    WorldFrameCache frames;
    for (Collider2D* c : registry().colliders2d) {
        if (!inMask(c, mask)) continue;
        const float t = entryDistance(*c, frames.of(c->gameObject()), origin, d, distance);
        if (t < 0.0f || (best.collider && t >= bestT)) continue;
        best.collider = c;
        bestT = t;
    }
    if (best.collider) {
        best.point = {origin.x + d.x * bestT, origin.y + d.y * bestT};
        best.distance = bestT;
    }
    return best;
}

const std::vector<BoxCollider*>& Physics::colliders() {
    return registry().colliders3d;
}

RaycastHit Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask) {
    RaycastHit best;
    const float len = direction.magnitude();
    if (len == 0 || !std::isfinite(len)) return best;
    const Vec3 d = direction / len;
    for (BoxCollider* c : registry().colliders3d) {
        if (!c || !c->isAlive() || !c->isActive() || !Layers::holds(mask, c->layer())) continue;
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
