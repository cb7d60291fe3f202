/*
 * Formats log lines as "[category] message", prints them to stderr and keeps the latest 256 in
 * memory for reading back or counting. One mutex guards the lines and the mute flag. Readers get
 * copies, so later logging cannot disturb them.
 */
#include "engine/platform/kit_log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace engine::kit {

namespace {

struct LogState {
    std::mutex mutex;
    std::deque<std::string> lines;
    bool muted = false;
};

LogState& state() {
    // Built on first use, so logging works even during static initialisation elsewhere.
    static LogState s;
    return s;
}

}  // namespace

void logLine(std::string_view category, std::string_view message) {
    std::string line;
    line.reserve(category.size() + message.size() + 3);
    line.push_back('[');
    line.append(category);
    line.append("] ");
    line.append(message);
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Muting stops only the printing; the line is still stored and counted.
    if (!s.muted) std::fprintf(stderr, "%s\n", line.c_str());
    s.lines.push_back(std::move(line));
    while (s.lines.size() > 256) s.lines.pop_front();
}

std::vector<std::string> loggedLines() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return {s.lines.begin(), s.lines.end()};
}

void clearLog() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lines.clear();
}

std::size_t countLogged(std::string_view needle) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::size_t n = 0;
    for (const auto& l : s.lines) {
        // Counts lines rather than occurrences, and the needle may match the bracketed category
        // too.
        if (l.find(needle) != std::string::npos) ++n;
    }
    return n;
}

void setLogMuted(bool muted) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.muted = muted;
}

}  // namespace engine::kit
