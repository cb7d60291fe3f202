/*
 * Runs the game once from its options and turns the outcome into an exit code. The script is read
 * and parsed before the host exists, so a bad script ends the run before a data folder or window
 * is made. After that the script, or without one a plain loop of frames, drives the host until it
 * stops.
 */
#include "app/game_app.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/game_host.h"
#include "app/script.h"
#include "app/script_runner.h"

namespace app {

namespace {

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

int runGame(const Options& options) {
    std::optional<Script> script;
    if (!options.scriptFile.empty()) {
        auto text = readFile(options.scriptFile);
        if (!text) {
            std::fprintf(stderr, "robot-battle: cannot read the script %s\n",
                         options.scriptFile.c_str());
            return 1;
        }
        ScriptError error;
        script = parseScript(*text, &error);
        if (!script) {
            std::fprintf(stderr, "%s:%d: %s\n  %s\n", options.scriptFile.c_str(), error.line,
                         error.reason.c_str(), error.source.c_str());
            return 1;
        }
    }

    GameHost host(options);
    std::string why;
    if (!host.open(&why)) {
        std::fprintf(stderr, "robot-battle: %s\n", why.c_str());
        return 1;
    }

    int code = 0;
    if (script) {
        std::vector<ScriptFailure> failures;
        // With keepGoing the run may gather many failures; otherwise runScript gives at most one.
        // Both go into the same list, so reporting is shared.
        if (options.keepGoing) {
            failures = runWholeScript(*script, host);
        } else if (auto failed = runScript(*script, host)) {
            failures.push_back(*failed);
        }
        for (const ScriptFailure& failed : failures)
            std::fprintf(stderr, "%s:%d: %s\n  %s\n", options.scriptFile.c_str(), failed.line,
                         failed.reason.c_str(), failed.source.c_str());
        if (!failures.empty()) code = 1;
    } else {
        while (host.step()) {
        }
    }

    // Has to come before close(), which frees the display. A failed screenshot makes the exit code
    // 1 even when the script passed.
    if (!options.screenshotFile.empty() && !host.screenshot(options.screenshotFile, &why)) {
        std::fprintf(stderr, "robot-battle: no screenshot: %s\n", why.c_str());
        code = 1;
    }
    host.close();
    return code;
}

}  // namespace app
