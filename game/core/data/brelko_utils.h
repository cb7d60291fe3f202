#pragma once
// Small shared operations: the growth curve, broadcasts by name, child lookups and clean-up,
// and a few conversions. No state of its own.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/value.h"

class BrelkoUtils {
  public:
    BrelkoUtils() = delete;

    // Calls the method `fun` (with `msg`) on every component of every active root object and
    // its active descendants; objects without such a method are skipped.
    static void BroadcastAll(std::string_view fun, const engine::Value& msg);
    static void BroadcastAll(std::string_view fun);

    // The first direct child of `parent`, in child order, with this name, active or not.
    static engine::GameObject* getChildObject(engine::Transform& parent, std::string_view withName);
    // The first direct child that is not active in the scene.
    static engine::GameObject* getInActiveObject(engine::Transform& parent);
    // The first direct child that is not active and has this name.
    static engine::GameObject* getInActiveObject(engine::Transform& parent,
                                                 std::string_view withName);
    // Destroys every child at once, the last first: the transform has none afterwards.
    static void DestroyAllChild(engine::Transform& t);
    // Deactivates every child, the last first.
    static void MakeInActiveAllChild(engine::Transform& t);

    // Characters 1-2, 3-4 and 5-6 as hexadecimal red, green and blue; alpha 1. A pair that is
    // missing or not hexadecimal reads as 0.
    static engine::Color HexToColor(std::string_view hex);

    // The growth curve, in single precision: with s = step,
    // r = uppercent + (s × uppercent) × −0.0001 when uppercent > 0, else
    // (s × uppercent) × 0.0001 + uppercent; the result is (r × 0.01 + 1) to the power s.
    static float PercentValue(float uppercent, std::int64_t step);
    // initvalue × rate to the power n.
    static float powValue(float initvalue, float rate, float n);

    // Country code of a language code: Japanese "ja", Korean "ko", ChineseSimplified "zh_cn",
    // ChineseTraditional "zh_tw", any other "en".
    static std::string getContryCode(int launguage);

    // `size` capital letters, each uniformly from A to Z.
    static std::string RandomString(std::int32_t size);
    // Makes RandomString repeatable (tests and scripted runs).
    static void seedRandomString(std::uint64_t seed);
};
