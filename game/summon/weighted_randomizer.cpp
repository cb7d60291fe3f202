#include "game/summon/weighted_randomizer.h"

#include <cstdio>
#include <cstdlib>
#include <random>

#include "engine/core/random.h"

namespace WeightedRandomization {

double EngineRandomizationProvider::NextRandomValue() {
    return static_cast<double>(engine::Random::value());
}

std::shared_ptr<IRandomizationProvider> EngineRandomizationProvider::Default() {
    return std::make_shared<EngineRandomizationProvider>();
}

struct SystemRandomizationProvider::Impl {
    std::mt19937_64 gen;
    std::uniform_real_distribution<double> dist{0.0, 1.0};
};

SystemRandomizationProvider::SystemRandomizationProvider() : impl_(std::make_unique<Impl>()) {}
SystemRandomizationProvider::~SystemRandomizationProvider() = default;

double SystemRandomizationProvider::NextRandomValue() {
    return impl_->dist(impl_->gen);
}

std::shared_ptr<IRandomizationProvider> SystemRandomizationProvider::Default() {
    return std::make_shared<SystemRandomizationProvider>();
}

namespace {

// Decimal numbers as whole multiples of 10^-kScale.
constexpr int kScale = 28;

__int128 pow10(int n) {
    __int128 r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

// The float at seven significant digits (ties to even, as printf rounds the exact value), as a
// multiple of 10^-28. Values too small for that scale count as 0; too large as a huge value
// that can never make the sum 1.
__int128 toDecimal(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(f));
    // d.dddddde±XX
    const bool negative = buf[0] == '-';
    const char* p = buf + (negative ? 1 : 0);
    __int128 mantissa = 0;
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') mantissa = mantissa * 10 + (*p - '0');
    const int exp = std::atoi(p + 1);
    // value = mantissa × 10^(exp - 6); as multiples of 10^-28: mantissa × 10^(exp - 6 + 28)
    const int shift = exp - 6 + kScale;
    __int128 v = 0;
    if (shift >= 0) {
        v = shift > 30 ? pow10(30) * 1000 : mantissa * pow10(shift);
    } else if (shift > -8) {
        v = mantissa / pow10(-shift);
    }
    return negative ? -v : v;
}

}  // namespace

bool weightsSumToOne(const std::vector<float>& weights) {
    __int128 total = 0;
    for (float w : weights) total += toDecimal(w);
    return total == pow10(kScale);
}

}  // namespace WeightedRandomization
