// The formatter: it never throws, a pattern without braces comes back as it is, "{{" and "}}"
// are single braces, numbers written plainly read back as the same value, and a URL escape is
// undone by the unescape.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/text/format.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size < 16) return 0;
    std::int64_t i = 0;
    double d = 0;
    std::memcpy(&i, data, 8);
    std::memcpy(&d, data + 8, 8);
    const float f = static_cast<float>(d);
    const std::string_view rest = fuzzText(data + 16, size - 16);
    const std::size_t cut = rest.find('\x01');
    const std::string_view pattern = rest.substr(0, cut);
    const std::string_view spec = cut == std::string_view::npos ? "" : rest.substr(cut + 1);

    // Any pattern and any number format, with every kind of argument.
    const std::string out = engine::formatArgs(
        pattern, {engine::FormatArg(i), engine::FormatArg(d), engine::FormatArg(f),
                  engine::FormatArg(spec), engine::FormatArg(engine::DateTicks{i})});
    if (pattern.find_first_of("{}") == std::string_view::npos) FUZZ_CHECK(out == pattern);
    (void)engine::formatNumber(i, spec);
    (void)engine::formatNumber(d, spec);
    (void)engine::formatNumber(f, spec);
    (void)engine::formatDate(i, spec);

    FUZZ_CHECK(engine::format("{{{0}}}", i) == "{" + std::to_string(i) + "}");
    if (std::isfinite(d)) {
        const std::string text = engine::format("{0}", d);
        double back = 0;
        auto r = std::from_chars(text.data(), text.data() + text.size(), back);
        FUZZ_CHECK(r.ec == std::errc() && r.ptr == text.data() + text.size());
        FUZZ_CHECK(back == d);
    }
    if (std::isfinite(f)) {
        const std::string text = engine::format("{0}", f);
        float back = 0;
        auto r = std::from_chars(text.data(), text.data() + text.size(), back);
        FUZZ_CHECK(r.ec == std::errc() && r.ptr == text.data() + text.size());
        FUZZ_CHECK(back == f);
    }
    FUZZ_CHECK(engine::unescapeUrl(engine::escapeUrl(pattern)) == pattern);
    const std::string trimmed = engine::trim(pattern);
    FUZZ_CHECK(engine::trim(trimmed) == trimmed);
    return 0;
}
