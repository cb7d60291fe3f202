/*
 * Converts a loosely typed call argument to the type the callee asks for, switching on kind(),
 * which is the variant's index, so Kind and the variant's alternatives must keep the same order.
 */
#include "engine/core/value.h"

#include <cstdlib>

#include "engine/core/object.h"

namespace engine {

Value::Value(GameObject* v) {
    // A null pointer leaves the variant at its first alternative, so the value is None, not an
    // Object holding null.
    if (v) data_ = Ref<GameObject>(v);
}

Value::Value(GameObject& v) : data_(Ref<GameObject>(&v)) {}

bool Value::asBool(bool fallback) const {
    switch (kind()) {
        case Kind::Bool:
            return std::get<bool>(data_);
        case Kind::Int:
            return std::get<std::int64_t>(data_) != 0;
        case Kind::Float:
            return std::get<double>(data_) != 0.0;
        default:
            return fallback;
    }
}

std::int64_t Value::asInt(std::int64_t fallback) const {
    switch (kind()) {
        case Kind::Bool:
            return std::get<bool>(data_) ? 1 : 0;
        case Kind::Int:
            return std::get<std::int64_t>(data_);
        case Kind::Float:
            // Truncates toward zero: 2.9 reads as 2 and -2.9 as -2.
            return static_cast<std::int64_t>(std::get<double>(data_));
        default:
            return fallback;
    }
}

double Value::asDouble(double fallback) const {
    switch (kind()) {
        case Kind::Int:
            return static_cast<double>(std::get<std::int64_t>(data_));
        case Kind::Float:
            return std::get<double>(data_);
        // A Bool lands here too: Value(true) gives the fallback, though asInt gives 1.
        default:
            return fallback;
    }
}

std::string Value::asString(std::string fallback) const {
    if (kind() == Kind::String) return std::get<std::string>(data_);
    return fallback;
}

GameObject* Value::object() const {
    // std::get throws on the wrong alternative, so the kind is checked first.
    if (kind() != Kind::Object) return nullptr;
    return std::get<Ref<GameObject>>(data_).get();
}

}  // namespace engine
