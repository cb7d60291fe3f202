#pragma once
// The placement of an object in the world as one affine map of the plane (plus z), composed
// from the root down in one pass. Faster than asking the transform for position, scale and
// rotation one by one; used by hit tests and contacts that visit many objects per frame.

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class GameObject;

struct WorldFrame {
    // world = M * local + t, with M = [a b; c d].
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0, tz = 0;
    float sz = 1;

    static WorldFrame of(const GameObject& obj);
    // The frame of an object whose parent's frame is known.
    static WorldFrame child(const WorldFrame& parent, const GameObject& obj);

    Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    // The local point of a world point; false when the map cannot be undone (a zero scale).
    bool invert(Vec2 world, Vec2& local) const;
    // The lengths of the local x and y unit vectors in the world.
    float scaleX() const;
    float scaleY() const;
};

// Frames of many objects in one query, reusing their parents' frames: each cache is one pass,
// and a parent's frame is worked out once in it and kept on the parent. Objects are not to move
// while the cache is in use.
class WorldFrameCache {
  public:
    WorldFrameCache();
    WorldFrame of(const GameObject& obj);

  private:
    WorldFrame parentFrame(const GameObject& parent);
    std::uint64_t pass_;
    const GameObject* lastParent_ = nullptr;
    WorldFrame lastFrame_;
};

}  // namespace engine
