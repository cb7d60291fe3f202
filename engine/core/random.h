#pragma once
// The game's one random generator (xorshift128+, seeded through splitmix64), identical on every
// platform for the same seed.

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

// A generator instance; Random below is the shared one.
class Rng {
  public:
    explicit Rng(std::uint64_t seed = 0x5eedULL) { seed64(seed); }
    void seed64(std::uint64_t seed);
    std::uint64_t next();
    // Float in [0, 1], both ends included.
    float value();
    // Float in [a, b], both ends included.
    float range(float a, float b);
    // Integer in [a, b), b excluded; a when b <= a.
    int range(int a, int b);
    Vec3 insideUnitSphere();
    Vec2 insideUnitCircle();

  private:
    std::uint64_t s0_ = 0;
    std::uint64_t s1_ = 0;
};

struct Random {
    static void initState(int seed);
    static float value();
    static float range(float a, float b);
    static int range(int a, int b);
    static Vec3 insideUnitSphere();
    static Vec2 insideUnitCircle();
    static Rng& generator();
};

}  // namespace engine
