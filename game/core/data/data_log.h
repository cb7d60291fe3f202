#pragma once
// Debug lines of the data layer.

#include <string_view>

namespace data_log {
void debug(std::string_view line);
}
