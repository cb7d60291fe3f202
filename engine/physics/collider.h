#pragma once
// Colliders: 2D circles and boxes (triggers and hit areas of the UI) and 3D boxes for the
// ray casts some widgets make.
//
// Shapes live in the object's local space (offset, size, radius) and are placed in the world
// by the object's transform: a box takes the world scale on each axis (rotation is ignored
// for overlaps between colliders, not for point tests), a circle's radius takes the larger of
// the absolute x and y world scales.
//
// Trigger contacts: each frame, in the trigger phase, every pair of enabled 2D colliders on
// active objects of which at least one is a trigger, whose layers each other's contact mask
// holds, and whose shapes newly overlap calls onTriggerEnter2D(other) on every TriggerReceiver
// component of both objects, once per new overlap (the first object's receivers first). A pair
// that stops overlapping, or whose collider is disabled, removed or deactivated, may enter
// again later.
//
// Layers: a collider is on its object's layer (GameObject::setLayer, 0 to 31). Queries (point,
// ray, circle, box) and a UI camera's hit test see only the layers of their mask; by default
// every layer but IgnoreRaycast and Projectiles, so a projectile's trigger never takes a tap
// meant for a button.
//
// Fast colliders (setFast): the contact pass checks the whole way such a collider moved since
// the previous pass (its shape swept along the straight path, against the other's shape where
// it is now, or along the other's path too when that one is fast as well), so a shot that
// crosses a target within one frame still touches it. The path starts again when the collider
// is enabled or activated, and at resetPath() (call it after placing a fast collider
// somewhere new by a jump rather than by moving it).

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/world_frame.h"

namespace engine {

class Collider2D;

// A set of layers: bit n holds layer n.
using LayerMask = std::uint32_t;

namespace Layers {
inline constexpr int Default = 0;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int UI = 5;
inline constexpr int Units = 8;
inline constexpr int Projectiles = 9;

inline constexpr LayerMask All = 0xffffffffu;
constexpr LayerMask bit(int layer) {
    return layer >= 0 && layer < 32 ? LayerMask{1} << layer : LayerMask{0};
}
constexpr bool holds(LayerMask mask, int layer) {
    return (mask & bit(layer)) != 0;
}
// What queries and UI cameras see unless given a mask.
inline constexpr LayerMask DefaultRaycast = All & ~bit(IgnoreRaycast) & ~bit(Projectiles);
}  // namespace Layers

// Implemented by components that want trigger contacts of their object's colliders.
class TriggerReceiver {
  public:
    virtual ~TriggerReceiver() = default;
    virtual void onTriggerEnter2D(Collider2D& other) = 0;
};

struct WorldCircle {
    Vec2 center;
    float radius = 0.0f;
};

struct WorldBox {
    Vec2 min;
    Vec2 max;
};

class Collider2D : public Behaviour {
  public:
    enum class Shape { Circle, Box };

    explicit Collider2D(Shape shape);
    ~Collider2D() override;
    // A copy takes the shape and settings; its way and contacts start afresh.
    Collider2D(const Collider2D& other)
        : Behaviour(other),
          shape_(other.shape_),
          isTrigger_(other.isTrigger_),
          fast_(other.fast_),
          offset_(other.offset_),
          contactMask_(other.contactMask_) {}

    Shape shape() const { return shape_; }
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger) { isTrigger_ = trigger; }
    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 offset) {
        offset_ = offset;
        shapeChanged();
    }

    // The object's layer.
    int layer() const { return gameObject().layer(); }
    // The layers this collider meets in the contact pass (every layer by default).
    LayerMask contactMask() const { return contactMask_; }
    void setContactMask(LayerMask mask) { contactMask_ = mask; }
    // Whether this collider and `other` meet by their layers and masks.
    bool meets(const Collider2D& other) const {
        return Layers::holds(contactMask_, other.layer()) &&
               Layers::holds(other.contactMask_, layer());
    }

    // Swept checks in the contact pass (see above).
    bool isFast() const { return fast_; }
    void setFast(bool fast);
    void resetPath() { hasPath_ = false; }

    // Enabled and on an object active in the hierarchy.
    bool isActive() const { return isActiveAndEnabled(); }

    // Whether a world point lies inside the shape.
    virtual bool overlapPoint(Vec2 world) const = 0;
    // The same with the object's world frame already known.
    virtual bool overlapPointIn(const WorldFrame& frame, Vec2 world) const = 0;
    // The shape's bounds in the world.
    virtual WorldBox worldBounds() const = 0;
    // The shape's centre in the world.
    Vec2 worldCenter() const;

    // Whether two colliders' shapes overlap (touching counts).
    static bool overlaps(const Collider2D& a, const Collider2D& b);

    void onEnable() override;
    void onDisable() override;

  protected:
    // A change of the shape (offset, radius, size): counted, and noted for the contact pass.
    void shapeChanged() {
        detail::placementChanged();
        shapeAt_ = detail::placementVersion;
    }

  private:
    friend class Physics2D;
    Shape shape_;
    bool isTrigger_ = false;
    bool fast_ = false;
    bool hasPath_ = false;
    Vec2 offset_{};
    Vec2 pathStart_{};  // the world centre at the previous contact pass (fast colliders)
    LayerMask contactMask_ = Layers::All;
    // The colliders of higher instance id this one touched at the end of contact pass
    // `touchingPass_` (their ids, sorted when the list is long); stale when it missed a pass.
    std::vector<std::uint64_t> touching_;
    std::vector<std::uint64_t> touchingNext_;
    std::uint64_t touchingPass_ = 0;
    // The shape as the contact pass last placed it (colliders that are not fast), at
    // detail::placementVersion `placedAt_`: it holds while neither the shape (`shapeAt_`) nor
    // the object or an ancestor (GameObject::placedSince) changed since.
    std::uint64_t shapeAt_ = 0;
    std::uint64_t placedAt_ = 0;
    bool placed_ = false;
    WorldBox placedBounds_;
    WorldCircle placedCircle_;
};

class CircleCollider2D : public Collider2D {
  public:
    CircleCollider2D() : Collider2D(Shape::Circle) {}
    explicit CircleCollider2D(float radius) : Collider2D(Shape::Circle), radius_(radius) {}

    float radius() const { return radius_; }
    void setRadius(float radius) {
        radius_ = radius < 0 ? 0 : radius;
        shapeChanged();
    }

    WorldCircle worldCircle() const;
    WorldCircle worldCircleIn(const WorldFrame& frame) const;
    bool overlapPoint(Vec2 world) const override;
    bool overlapPointIn(const WorldFrame& frame, Vec2 world) const override;
    WorldBox worldBounds() const override;

  private:
    float radius_ = 0.5f;
};

class BoxCollider2D : public Collider2D {
  public:
    BoxCollider2D() : Collider2D(Shape::Box) {}
    explicit BoxCollider2D(Vec2 size) : Collider2D(Shape::Box), size_(size) {}

    Vec2 size() const { return size_; }
    void setSize(Vec2 size) {
        size_ = {size.x < 0 ? 0 : size.x, size.y < 0 ? 0 : size.y};
        shapeChanged();
    }

    bool overlapPoint(Vec2 world) const override;
    bool overlapPointIn(const WorldFrame& frame, Vec2 world) const override;
    WorldBox worldBounds() const override;
    WorldBox worldBoundsIn(const WorldFrame& frame) const;

  private:
    Vec2 size_{1.0f, 1.0f};
};

// A 3D box (centre and size in local space), hit by 3D ray casts.
class BoxCollider : public Behaviour {
  public:
    BoxCollider() = default;
    explicit BoxCollider(Vec3 size) : size_(size) {}
    ~BoxCollider() override;

    Vec3 center() const { return center_; }
    void setCenter(Vec3 c) { center_ = c; }
    Vec3 size() const { return size_; }
    void setSize(Vec3 s) { size_ = s; }
    bool isActive() const { return isActiveAndEnabled(); }
    int layer() const { return gameObject().layer(); }

    // World bounds (axis-aligned, rotation ignored).
    void worldBounds(Vec3& min, Vec3& max) const;

    void onEnable() override;
    void onDisable() override;

  private:
    Vec3 center_{};
    Vec3 size_{1.0f, 1.0f, 1.0f};
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point;
    float distance = 0.0f;  // from the ray's origin to `point`
    explicit operator bool() const { return collider != nullptr; }
};

struct RaycastHit {
    BoxCollider* collider = nullptr;
    Vec3 point;
    float distance = 0.0f;
    explicit operator bool() const { return collider != nullptr; }
};

// Queries over the active 2D colliders of the layers in `mask`. Where several match, the first
// in the order they were enabled wins; the "All" forms list them in that order.
class Physics2D {
  public:
    // The first collider that holds the point.
    static Collider2D* overlapPoint(Vec2 world, LayerMask mask = Layers::DefaultRaycast);
    static std::vector<Collider2D*> overlapPointAll(Vec2 world,
                                                    LayerMask mask = Layers::DefaultRaycast);
    // Colliders whose shape meets a circle (skill areas, splashes); touching counts.
    static Collider2D* overlapCircle(Vec2 center, float radius,
                                     LayerMask mask = Layers::DefaultRaycast);
    static std::vector<Collider2D*> overlapCircleAll(Vec2 center, float radius,
                                                     LayerMask mask = Layers::DefaultRaycast);
    // Colliders whose shape meets an axis-aligned box of `size` centred on `center`.
    static Collider2D* overlapBox(Vec2 center, Vec2 size, LayerMask mask = Layers::DefaultRaycast);
    static std::vector<Collider2D*> overlapBoxAll(Vec2 center, Vec2 size,
                                                  LayerMask mask = Layers::DefaultRaycast);
    // The nearest collider along a ray from `origin` along `direction` up to `distance` (one
    // that holds the origin is hit at distance 0); a zero direction (or distance) tests the
    // origin point alone, as a zero-length ray at a screen point does. Boxes are hit as they
    // are rotated and scaled.
    static RaycastHit2D raycast(Vec2 origin, Vec2 direction, float distance = 1e9f,
                                LayerMask mask = Layers::DefaultRaycast);
    // Every active 2D collider, in the order they were enabled.
    static const std::vector<Collider2D*>& colliders();

    // Engine internals: the trigger pass of the frame and its reset. The pass finds its pairs
    // by sorting the shapes along x; tests can have it try every pair instead, which must
    // give the same contacts in the same order.
    static void runContacts();
    static void resetContacts();
    static void setContactsTryEveryPair(bool everyPair);

  private:
    struct ContactPass;  // the steps of one trigger pass (collider.cpp)
};

class Physics {
  public:
    // The nearest active 3D box of the mask's layers along the ray (origin inside a box
    // counts, at distance 0).
    static RaycastHit raycast(Vec3 origin, Vec3 direction, float maxDistance = 1e9f,
                              LayerMask mask = Layers::DefaultRaycast);
    static const std::vector<BoxCollider*>& colliders();
};

}  // namespace engine
