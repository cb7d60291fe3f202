/*
 * Turns the words of the command line into an Options value, and supplies the usage text and the
 * fallback data folder. parseOptions walks the words once from left to right; an option with a
 * value consumes the word after it as well, and the number helpers accept a word only when all of
 * it was understood. The first bad word ends the parse with a reason and no Options, so callers do
 * not see half-filled settings. Folders and files are not opened here, only their names are taken
 * over.
 */
#include "app/options.h"
#include "app/script.h"
#include "backend/remote.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace app {

namespace {

// strtod stops at the first character it cannot read, so `end` must reach the end of the text:
// "1.5x" leaves it on the x and is refused. The finite check drops "inf" and "nan", which strtod
// accepts as numbers. `out` is written only on success.
bool parseNumber(const std::string& text, double* out) {
    if (text.empty()) return false;
    // strtod reports a range error such as 1e999 through errno but does not clear it, so an older
    // error would otherwise count against this number.
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// A leading sign is refused because strtoull takes "-1" and wraps it to a huge value. The range is
// checked before the cast, so 4294967296 fails instead of being cut to 0.
bool parseSeed(const std::string& text, std::uint32_t* out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || v > 0xffffffffULL) return false;
    *out = static_cast<std::uint32_t>(v);
    return true;
}

}  // namespace

const char* usageText() {
    return "usage: robot-battle [--headless] [--data-dir DIR] [--seed N] [--script FILE]\n"
           "                    [--max-seconds S] [--speed X] [--screenshot FILE]\n"
           "  --headless         run without a window, in fixed frames of 1/40 s\n"
           "  --data-dir DIR     where preferences and the backend store are kept\n"
           "  --prefs-dir DIR    keep the preferences here instead (a second device)\n"
           "  --seed N           seed of the game's random generator\n"
           "  --script FILE      play an automation script; exit 0 when every line passed\n"
           "  --max-seconds S    stop after S seconds of game time\n"
           "  --speed X          frames per real second (headless: unlimited by default)\n"
           "  --screenshot FILE  save the last frame as a PNG when the run ends\n"
           "  --server-clock T   tests: the local backend's clock starts at the UTC time T\n"
           "                     (2027-01-04T00:00:00Z or now) and scripts may move it\n"
           "  --keep-going       play a script's lines after a failed one too\n"
           "  --server URL       play against the hosted backend at URL (http://HOST:PORT)\n"
           "                     instead of the local store\n"
           "  --server-ca FILE   trust this certificate file for an https:// server\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error) {
    // A repeated option overwrites its earlier value, so the last one counts.
    Options o;
    auto fail = [&](std::string why) -> std::optional<Options> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves the loop's own index on, so the value is not read again as an option. The next
        // word is taken whatever it looks like: "--data-dir --headless" names a folder called
        // "--headless".
        auto value = [&](std::string* out) -> bool {
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--keep-going") {
            o.keepGoing = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so "--help --bogus" still ends as an error.
            o.help = true;
        } else if (a == "--data-dir") {
            if (!value(&v) || v.empty()) return fail("--data-dir needs a folder");
            o.dataDir = v;
        } else if (a == "--prefs-dir") {
            if (!value(&v) || v.empty()) return fail("--prefs-dir needs a folder");
            o.prefsDir = v;
        } else if (a == "--seed") {
            std::uint32_t seed = 0;
            if (!value(&v) || !parseSeed(v, &seed))
                return fail("--seed needs a whole number from 0 to 4294967295");
            o.seed = seed;
        } else if (a == "--script") {
            if (!value(&v) || v.empty()) return fail("--script needs a file");
            o.scriptFile = v;
        } else if (a == "--max-seconds") {
            double s = 0;
            // Zero is refused because it stands for "no limit" in Options.
            if (!value(&v) || !parseNumber(v, &s) || s <= 0)
                return fail("--max-seconds needs a positive number of seconds");
            o.maxSeconds = s;
        } else if (a == "--speed") {
            double s = 0;
            if (!value(&v) || !parseNumber(v, &s) || s <= 0)
                return fail("--speed needs a positive number of frames per second");
            o.speed = s;
        } else if (a == "--screenshot") {
            if (!value(&v) || v.empty()) return fail("--screenshot needs a file");
            o.screenshotFile = v;
        } else if (a == "--server-clock") {
            if (!value(&v)) return fail("--server-clock needs a UTC time or 'now'");
            if (v == "now") {
                o.serverClock = std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
            } else if (auto t = parseClockTime(v)) {
                o.serverClock = *t;
            } else {
                return fail("--server-clock needs a UTC time such as 2027-01-04T00:00:00Z");
            }
        } else if (a == "--server") {
            std::string why;
            // When --server is the last word, validServerUrl is not called, `why` stays empty and
            // the message carries no bracketed reason.
            if (!value(&v) || !backend::validServerUrl(v, &why))
                return fail("--server needs a URL such as http://127.0.0.1:8480" +
                            (why.empty() ? std::string() : " (" + why + ")"));
            o.server = v;
        } else if (a == "--server-ca") {
            if (!value(&v) || v.empty()) return fail("--server-ca needs a file");
            o.serverCa = v;
        } else {
            return fail("unknown argument '" + a + "'");
        }
    }
    return o;
}

// A relative XDG_DATA_HOME is passed over in favour of HOME, and an empty HOME counts as unset.
// The last fallback is relative, so it depends on the folder the game is started from.
std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/robot-battle";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/robot-battle";
    return "robot-battle-data";
}

}  // namespace app
