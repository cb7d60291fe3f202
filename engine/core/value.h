#pragma once
// An argument of a call by name: nothing, a bool, an integer, a number, a text or an object.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/ref.h"

namespace engine {

class GameObject;

class Value {
  public:
    enum class Kind { None, Bool, Int, Float, String, Object };

    Value() = default;
    Value(bool v) : data_(v) {}
    Value(int v) : data_(static_cast<std::int64_t>(v)) {}
    Value(long v) : data_(static_cast<std::int64_t>(v)) {}
    Value(long long v) : data_(static_cast<std::int64_t>(v)) {}
    Value(unsigned v) : data_(static_cast<std::int64_t>(v)) {}
    Value(unsigned long v) : data_(static_cast<std::int64_t>(v)) {}
    Value(unsigned long long v) : data_(static_cast<std::int64_t>(v)) {}
    Value(float v) : data_(static_cast<double>(v)) {}
    Value(double v) : data_(v) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(std::string_view v) : data_(std::string(v)) {}
    Value(const char* v) : data_(std::string(v ? v : "")) {}
    Value(GameObject* v);
    Value(GameObject& v);
    Value(Ref<GameObject> v) : data_(std::move(v)) {}

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isNone() const { return kind() == Kind::None; }

    // Typed reads; a value of another kind reads as the fallback (numbers convert).
    bool asBool(bool fallback = false) const;
    std::int64_t asInt(std::int64_t fallback = 0) const;
    double asDouble(double fallback = 0.0) const;
    float asFloat(float fallback = 0.0f) const { return static_cast<float>(asDouble(fallback)); }
    std::string asString(std::string fallback = {}) const;
    // The object held, or null (also when the object was destroyed meanwhile).
    GameObject* object() const;

  private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Ref<GameObject>> data_;
};

}  // namespace engine
