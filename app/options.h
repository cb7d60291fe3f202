#pragma once
// Command line of the game executable.
//
//   robot-battle [--headless] [--data-dir DIR] [--seed N] [--script FILE] [--max-seconds S]
//                [--speed X] [--screenshot FILE] [--server-clock TIME] [--keep-going]
//                [--server URL] [--server-ca FILE]

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    // Preferences and the backend store live here; empty: the user's data directory.
    std::string dataDir;
    // Preferences live here instead (another device on the same store); empty: the data folder.
    std::string prefsDir;
    std::optional<std::uint32_t> seed;
    std::string scriptFile;
    // Game seconds after which the run stops; 0: no limit.
    double maxSeconds = 0;
    // Frames per real second; 0: as fast as possible (headless) or 40 (window).
    double speed = 0;
    // Written after the run ends.
    std::string screenshotFile;
    // Test runs: the local backend's clock starts at this UTC time (seconds since 1970) and
    // runs with the game's frames; scripts move it with "clock". None: the system clock.
    std::optional<std::int64_t> serverClock;
    // Plays a failed script line's followers too (the failures are all reported).
    bool keepGoing = false;
    // The hosted backend service ("http://HOST:PORT" or "https://..."); empty: the local store
    // in the data folder.
    std::string server;
    // HTTPS: the certificates to trust for it (a self-signed server's own); empty: the system's.
    std::string serverCa;
    bool help = false;
};

// Reads the arguments after the program name. On a bad argument answers nothing and sets
// `error` to a one-line reason.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error);

// The usage text printed by --help and after a bad argument.
const char* usageText();

// The default data directory: $XDG_DATA_HOME/robot-battle, else $HOME/.local/share/robot-battle,
// else "./robot-battle-data".
std::string defaultDataDir();

}  // namespace app
