#pragma once
// The small text and launch helpers the robot unit's files share (robot_unit.cpp and its
// parts: robot_entry.cpp, robot_fight.cpp, robot_skills.cpp, robot_items.cpp,
// robot_damage.cpp). Not for use outside the robot unit.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/battle/unit_target.h"
#include "game/core/data/number_text.h"

namespace robot_unit_detail {

inline bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

inline std::vector<std::string> split(std::string_view text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(sep, start);
        out.emplace_back(text.substr(start, at == std::string_view::npos ? text.npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

inline float number(std::string_view text) {
    auto v = number_text::parseTableFloat(text);
    return v ? *v : 0.0f;
}

inline UnitTarget* targetOf(engine::GameObject* obj) {
    return obj ? obj->getComponent<UnitTarget>() : nullptr;
}

// The projectile types a robot launches, with their speed factor and whether they fly an arc.
struct Launch {
    bool arc = false;
    float speed = 0;
};
inline std::optional<Launch> robotLaunch(std::string_view type) {
    auto in = [&](std::string_view prefix) {
        if (type.size() != prefix.size() + 1 || type.substr(0, prefix.size()) != prefix)
            return false;
        const char n = type.back();
        return n >= '1' && n <= '4';
    };
    if (in("rarrow")) return Launch{true, 0.064f};
    if (in("rbullet")) return Launch{false, 1120.0f};
    if (in("rlaser")) return Launch{false, 1200.0f};
    return std::nullopt;
}

constexpr engine::Color kCyan{0.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr engine::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

}  // namespace robot_unit_detail
