// The automation script parser: it answers the same for the same text, every command it reads
// names its own line as written, and a refusal names a line of the text.
#include <cmath>
#include <string>
#include <vector>

#include "app/script.h"
#include "engine/text/format.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text = fuzzText(data, size);
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }

    app::ScriptError error;
    auto script = app::parseScript(text, &error);
    app::ScriptError again;
    auto second = app::parseScript(text, &again);
    FUZZ_CHECK(script.has_value() == second.has_value());
    if (!script) {
        // Lines count from 1, so the last valid number equals the size of the list.
        FUZZ_CHECK(error.line >= 1 && static_cast<std::size_t>(error.line) <= lines.size());
        FUZZ_CHECK(!error.reason.empty());
        FUZZ_CHECK(again.line == error.line && again.reason == error.reason);
        return 0;
    }
    FUZZ_CHECK(script->commands.size() == second->commands.size());
    int previous = 0;
    for (std::size_t i = 0; i < script->commands.size(); ++i) {
        const app::Command& c = script->commands[i];
        // Strictly rising numbers allow at most one command per line. As previous starts at 0, the
        // first must be at least 1, which together with the next check keeps the index below in
        // range.
        FUZZ_CHECK(c.line > previous);
        FUZZ_CHECK(static_cast<std::size_t>(c.line) <= lines.size());
        previous = c.line;
        std::string_view line = lines[static_cast<std::size_t>(c.line - 1)];
        // The split was on line feeds alone, so a line ending in CR LF still carries its carriage
        // return.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        FUZZ_CHECK(engine::trim(line) == c.source || line.find(c.source) != std::string_view::npos);
        FUZZ_CHECK(std::isfinite(c.seconds) && c.seconds >= 0);
        FUZZ_CHECK(std::isfinite(c.dx) && std::isfinite(c.dy));
        const app::Command& d = second->commands[i];
        FUZZ_CHECK(c.kind == d.kind && c.path == d.path && c.text == d.text && c.line == d.line);
    }
    return 0;
}
