/*
 * Small helpers shared by the game: searches and bulk changes over an object's direct children,
 * colour parsing, growth formulas, language codes and random letters. They keep no state apart
 * from one random generator, which RandomString advances and seedRandomString restarts. Bad input
 * mostly gives a neutral result such as null, black or an empty string instead of an error.
 */
#include "game/core/data/brelko_utils.h"

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "game/core/data/translation.h"

namespace {

// One generator for the process, seeded once from the clock and the system's entropy:
// reseeding a new generator from the millisecond clock at every call would hand out the same
// letters to calls made within one millisecond, which key-drawing loops rely on not to do.
std::mt19937_64& randomStringGenerator() {
    // Built on first use. The two entropy draws fill the upper and lower 32 bits, and the clock is
    // mixed in on top.
    static std::mt19937_64 gen([] {
        std::random_device rd;
        auto now =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return now ^ (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    }());
    return gen;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A pair that is cut short or holds a character that is no hex digit counts as 0, so colour
// parsing cannot fail. "FF" gives 15 * 16 + 15 = 255.
int hexByte(std::string_view hex, std::size_t at) {
    if (at + 2 > hex.size()) return 0;
    int hi = hexDigit(hex[at]);
    int lo = hexDigit(hex[at + 1]);
    if (hi < 0 || lo < 0) return 0;
    return hi * 16 + lo;
}

}  // namespace

void BrelkoUtils::BroadcastAll(std::string_view fun, const engine::Value& msg) {
    engine::broadcast(fun, msg);
}

void BrelkoUtils::BroadcastAll(std::string_view fun) {
    engine::broadcast(fun);
}

// Looks at direct children only and returns the first of that name, or null.
engine::GameObject* BrelkoUtils::getChildObject(engine::Transform& parent,
                                                std::string_view withName) {
    for (engine::GameObject* child : parent.gameObject().children()) {
        if (child->name() == withName) return child;
    }
    return nullptr;
}

// The test includes the ancestors: under a hidden parent the first child qualifies even if its own
// flag is on.
engine::GameObject* BrelkoUtils::getInActiveObject(engine::Transform& parent) {
    for (engine::GameObject* child : parent.gameObject().children()) {
        if (!child->activeInHierarchy()) return child;
    }
    return nullptr;
}

engine::GameObject* BrelkoUtils::getInActiveObject(engine::Transform& parent,
                                                   std::string_view withName) {
    for (engine::GameObject* child : parent.gameObject().children()) {
        if (!child->activeInHierarchy() && child->name() == withName) return child;
    }
    return nullptr;
}

void BrelkoUtils::DestroyAllChild(engine::Transform& t) {
    // A copy: destroying detaches the child from the list being walked.
    std::vector<engine::GameObject*> children = t.gameObject().children();
    // Children go last to first and are gone on return, so a caller can refill the parent right
    // away.
    for (auto it = children.rbegin(); it != children.rend(); ++it) engine::destroyImmediate(*it);
}

void BrelkoUtils::MakeInActiveAllChild(engine::Transform& t) {
    // Walks a copy, so a child list that changes while children are being hidden does not break
    // the loop.
    std::vector<engine::GameObject*> children = t.gameObject().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->setActive(false);
}

// Reads red, green and blue from the first six characters and ignores the rest; alpha is fixed at
// 1. "FF8000" gives 1, about 0.5 and 0. The digits must start at the first character, as a leading
// "#" is not skipped.
engine::Color BrelkoUtils::HexToColor(std::string_view hex) {
    auto channel = [&](std::size_t at) { return static_cast<float>(hexByte(hex, at)) / 255.0f; };
    return engine::Color(channel(0), channel(2), channel(4), 1.0f);
}

// Compound growth of `uppercent` percent over `step` steps, with a rate that falls slightly as
// steps increase. For 2 percent and 50 steps the rate is 1.99, the base 1.0199 and the result
// about 2.68. Zero steps or zero percent give 1. A positive rate is used up at step 10000.
float BrelkoUtils::PercentValue(float uppercent, std::int64_t step) {
    const float s = static_cast<float>(step);
    float r;
    if (uppercent > 0) {
        r = uppercent + (s * uppercent) * -0.0001f;
    } else {
        // Here the product is negative, so adding it lowers the rate too: -2 percent at step 100
        // becomes -2.02.
        r = (s * uppercent) * 0.0001f + uppercent;
    }
    const float base = r * 0.01f + 1.0f;
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(s)));
}

float BrelkoUtils::powValue(float initvalue, float rate, float n) {
    return initvalue *
           static_cast<float>(std::pow(static_cast<double>(rate), static_cast<double>(n)));
}

std::string BrelkoUtils::getContryCode(int launguage) {
    switch (launguage) {
        case Translation::Japanese:
            return "ja";
        case Translation::Korean:
            return "ko";
        case Translation::ChineseSimplified:
            return "zh_cn";
        case Translation::ChineseTraditional:
            return "zh_tw";
        default:
            return "en";
    }
}

std::string BrelkoUtils::RandomString(std::int32_t size) {
    std::string out;
    // A size of zero or below returns before the generator is touched, so the sequence does not
    // move.
    if (size <= 0) return out;
    out.reserve(static_cast<std::size_t>(size));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto& gen = randomStringGenerator();
    for (std::int32_t i = 0; i < size; ++i) {
        auto k = static_cast<int>(std::floor(26.0 * unit(gen)));
        // The draw lies below 1, but rounding can bring it up to 1, which would give the character
        // after Z.
        if (k > 25) k = 25;
        out += static_cast<char>('A' + k);
    }
    return out;
}

void BrelkoUtils::seedRandomString(std::uint64_t seed) {
    // Restarts the sequence for every later RandomString call in the process, so equal seeds
    // repeat equal strings.
    randomStringGenerator().seed(seed);
}
