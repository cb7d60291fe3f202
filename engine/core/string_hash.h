#pragma once
// A hash of text for maps keyed by std::string that are also looked up by string_view or by
// literal (with std::equal_to<>), without making a string for each lookup.

#include <cstddef>
#include <functional>
#include <string_view>

namespace engine {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace engine
