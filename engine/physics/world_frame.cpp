/*
 * Turns the local position, rotation and scale of an object and its ancestors into one world map.
 * Both routes to a frame end in the same per-level step. One walks the whole parent chain on each
 * call; the other recurses upwards and stores parents' frames on the objects, stamped with the
 * pass that wrote them.
 */
#include "engine/physics/world_frame.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/core/object.h"

namespace engine {

WorldFrame WorldFrame::of(const GameObject& obj) {
    const GameObject* chain[64];
    int n = 0;
    for (const GameObject* o = &obj; o && n < 64; o = o->parent()) chain[n++] = o;
    WorldFrame f;
    for (int i = n - 1; i >= 0; --i) f = child(f, *chain[i]);
    return f;
}

WorldFrame WorldFrame::child(const WorldFrame& f, const GameObject& obj) {
    {
        const Transform& t = obj.transform();
        const Vec3 p = t.localPosition();
        const Vec3 s = t.localScale();
        const float r = t.localRotationZ();
        // Local map of this level: L = R(r) * S(s) and offset p.
        float la = s.x, lb = 0, lc = 0, ld = s.y;
        // Scale applies before rotation: with r = 90 and s = (2, 3), local (1, 0) lands at about
        // (0, 2).
        if (r != 0.0f) {
            const float rad = r * 3.14159265358979f / 180.0f;
            const float cs = std::cos(rad);
            const float sn = std::sin(rad);
            la = cs * s.x;
            lb = -sn * s.y;
            lc = sn * s.x;
            ld = cs * s.y;
        }
        // world = F * (L * x + p) = (F.M * L) x + F.M p + F.t
        WorldFrame g;
        g.a = f.a * la + f.b * lc;
        g.b = f.a * lb + f.b * ld;
        g.c = f.c * la + f.d * lc;
        g.d = f.c * lb + f.d * ld;
        g.tx = f.a * p.x + f.b * p.y + f.tx;
        g.ty = f.c * p.x + f.d * p.y + f.ty;
        g.tz = f.sz * p.z + f.tz;
        g.sz = f.sz * s.z;
        return g;
    }
}

bool WorldFrame::invert(Vec2 world, Vec2& local) const {
    const float det = a * d - b * c;
    // A refused inversion leaves `local` untouched, so callers must check the result.
    if (det == 0.0f || !std::isfinite(det)) return false;
    const float x = world.x - tx;
    const float y = world.y - ty;
    local = {(d * x - b * y) / det, (-c * x + a * y) / det};
    return true;
}

float WorldFrame::scaleX() const {
    // The length of the matrix's first column, so a mirrored scale of -2 gives 2.
    return std::sqrt(a * a + c * c);
}
float WorldFrame::scaleY() const {
    return std::sqrt(b * b + d * d);
}

WorldFrame WorldFrameCache::of(const GameObject& obj) {
    const GameObject* parent = obj.parent();
    if (!parent) return WorldFrame::child(WorldFrame{}, obj);
    return WorldFrame::child(parentFrame(*parent), obj);
}

namespace {
std::uint64_t passes = 0;
}  // namespace

WorldFrameCache::WorldFrameCache() : pass_(++passes) {
    // Frames are copied into the object's raw storage with memcpy, which needs them to fit and be
    // trivially copyable.
    static_assert(sizeof(WorldFrame) <= sizeof(GameObject::frame_) &&
                  alignof(WorldFrame) <= alignof(float) &&
                  std::is_trivially_copyable_v<WorldFrame>);
}

WorldFrame WorldFrameCache::parentFrame(const GameObject& parent) {
    if (&parent == lastParent_) return lastFrame_;
    WorldFrame f;
    if (parent.framePass_ == pass_) {
        std::memcpy(&f, parent.frame_, sizeof f);
    } else {
        // Recurses towards the root until an ancestor already carries this pass's stamp. The
        // recursion overwrites lastParent_, so it is set again below.
        f = of(parent);
        std::memcpy(parent.frame_, &f, sizeof f);
        parent.framePass_ = pass_;
    }
    lastParent_ = &parent;
    lastFrame_ = f;
    return f;
}

}  // namespace engine
