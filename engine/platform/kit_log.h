#pragma once
// The log of the engine kit: one line per event worth telling (an unknown sprite, clip,
// skeleton or animation, a refused link, ...). Lines go to the standard error stream, unless
// muted, and the last few are kept so tests can check what was told.

#include <string>
#include <string_view>
#include <vector>

namespace engine::kit {

void logLine(std::string_view category, std::string_view message);

// The lines logged since the last clearLog(), oldest first (at most the last 256).
std::vector<std::string> loggedLines();
void clearLog();
// Counts the kept lines that contain `needle`.
std::size_t countLogged(std::string_view needle);

// Mutes the standard error output (lines are still kept).
void setLogMuted(bool muted);

}  // namespace engine::kit
