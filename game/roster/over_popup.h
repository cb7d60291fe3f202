#pragma once
// The confirmation of a transcendence, shared by the robot and pilot screens: template
// "Prefabs/OverPopup" with the labels "Child/text" and "Child/ruby/num" and yes/no buttons.

#include <cstdint>
#include <functional>

#include "engine/core/object.h"

namespace over_popup {

inline constexpr const char* kTemplate = "Prefabs/OverPopup";

// Opens the confirmation under `screen` for a transcendence that spends `copies` spare copies
// with `chance` for `price` rubies, towards step `nextOver`; `onYes` runs on yes (no and close
// only close it). Answers the popup's object, or null when the template is missing.
engine::GameObject* open(engine::GameObject& screen, std::int32_t copies, float chance,
                         std::int32_t nextOver, std::int32_t price, std::function<void()> onYes);

// Registers the template.
void registerTemplate();

}  // namespace over_popup
