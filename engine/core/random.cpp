/*
 * Turns a 64-bit seed into two words of state and derives each result from next(). The order and
 * number of draws are therefore part of the result: one extra call shifts everything that follows
 * for the same seed. Random forwards to one shared Rng, created on first use with the default
 * seed.
 */
#include "engine/core/random.h"

namespace engine {

namespace {
std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
}  // namespace

void Rng::seed64(std::uint64_t seed) {
    std::uint64_t x = seed;
    s0_ = splitmix64(x);
    s1_ = splitmix64(x);
    // An all-zero state would make next() return 0 forever.
    if (s0_ == 0 && s1_ == 0) s1_ = 1;
}

std::uint64_t Rng::next() {
    std::uint64_t a = s0_;
    const std::uint64_t b = s1_;
    s0_ = b;
    a ^= a << 23;
    s1_ = a ^ b ^ (a >> 17) ^ (b >> 26);
    return s1_ + b;
}

float Rng::value() {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable, every step exact.
    const std::uint32_t bits = static_cast<std::uint32_t>(next() >> 40);
    return static_cast<float>(bits) / 16777215.0f;
}

float Rng::range(float a, float b) {
    float t = value();
    float r = a + (b - a) * t;
    // Keep the ends exact despite rounding.
    if (t == 1.0f) return b;
    return r;
}

int Rng::range(int a, int b) {
    if (b <= a) return a;
    // Widened first, because b - a can exceed the range of int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // The high 64 bits of the product scale the draw to 0..span-1 without a division. For range(3,
    // 7) span is 4, and a draw of 2^63 gives 2^65 >> 64 = 2, so the result is 5.
    const unsigned __int128 m = static_cast<unsigned __int128>(next()) * span;
    return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(m >> 64));
}

Vec3 Rng::insideUnitSphere() {
    for (;;) {
        // Points of the cube outside the ball are drawn again, which keeps the density even.
        // Braces fix the order of the draws as x, y, z.
        Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

Vec2 Rng::insideUnitCircle() {
    for (;;) {
        Vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

Rng& Random::generator() {
    static Rng rng;
    return rng;
}

void Random::initState(int seed) {
    generator().seed64(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed)));
}
float Random::value() {
    return generator().value();
}
float Random::range(float a, float b) {
    return generator().range(a, b);
}
int Random::range(int a, int b) {
    return generator().range(a, b);
}
Vec3 Random::insideUnitSphere() {
    return generator().insideUnitSphere();
}
Vec2 Random::insideUnitCircle() {
    return generator().insideUnitCircle();
}

}  // namespace engine
