/*
 * Turns the program's arguments into the options the server is built from, or into a one-line
 * reason for refusing them. A single pass over the arguments fills the result in place, while the
 * data folder and store URL are held aside, because the store can only be settled once all the
 * arguments are read. The first problem ends the parse with no result, so a caller never gets
 * half-read options.
 */
#include "server/options.h"

#include "backend/store_url.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace server {

namespace {

// The whole text must be a number within `lo` and `hi`, both included: "80x" fails because parsing
// stops before the end. `*out` is written only on success.
bool parseInt(const std::string& text, int lo, int hi, int* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

}  // namespace

// The defaults in parentheses are plain text, so a changed default must be changed here too.
const char* usageText() {
    return "usage: robot-battle-server [options]\n"
           "  --listen HOST:PORT  where to take requests (127.0.0.1:8480)\n"
           "  --data-dir DIR      folder of the default store backend.sqlite (.)\n"
           "  --store URL         the store: sqlite:PATH, or a PostgreSQL URI where the build\n"
           "                      keeps one (postgresql://USER@HOST/DB, ?host=SOCKET_DIR)\n"
           "  --seed-dir DIR      seed content of a new store (the packaged one)\n"
           "  --tls-cert FILE     HTTPS with this certificate (PEM) ...\n"
           "  --tls-key FILE      ... and this private key (PEM)\n"
           "  --threads N         requests served at once (8)\n"
           "  --store-connections N  connections to the store (one a thread); requests\n"
           "                      beyond them wait for one\n"
           "  --rate N            requests a second one session may send on average (50)\n"
           "  --clock TIME        tests: the clock starts at TIME (2027-01-04T00:00:00Z or now)\n"
           "                      and POST /test/clock moves it\n";
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            const std::string& packagedSeed, std::string* error) {
    CommandLine c;
    auto fail = [&](std::string why) -> std::optional<CommandLine> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Kept out of the result until the loop ends, so --store wins over --data-dir in either order.
    std::string dataDir = ".";
    std::string store;
    c.server.service.seedDirectory = packagedSeed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        // Takes the next argument and moves `i` past it, so the loop doesn't read it as an option.
        // Whatever follows is taken, even text starting with dashes; a missing or empty one fails.
        auto value = [&]() -> bool {
            if (i + 1 >= args.size() || args[i + 1].empty()) return false;
            v = args[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            c.help = true;
        } else if (a == "--listen") {
            // The last colon splits, so "::1:8480" gives host "::1" and port 8480. A missing value
            // becomes npos and shares the error below.
            const std::size_t colon = value() ? v.rfind(':') : std::string::npos;
            int port = 0;
            if (colon == std::string::npos || colon == 0 ||
                !parseInt(v.substr(colon + 1), 0, 65535, &port))
                return fail("--listen needs HOST:PORT");
            c.server.host = v.substr(0, colon);
            c.server.port = port;
        } else if (a == "--data-dir") {
            if (!value()) return fail("--data-dir needs a folder");
            dataDir = v;
        } else if (a == "--store") {
            if (!value()) return fail("--store needs a URL");
            store = v;
        } else if (a == "--seed-dir") {
            if (!value()) return fail("--seed-dir needs a folder");
            c.server.service.seedDirectory = v;
        } else if (a == "--tls-cert") {
            if (!value()) return fail("--tls-cert needs a file");
            c.server.tlsCert = v;
        } else if (a == "--tls-key") {
            if (!value()) return fail("--tls-key needs a file");
            c.server.tlsKey = v;
        } else if (a == "--threads") {
            if (!value() || !parseInt(v, 1, 512, &c.server.threads))
                return fail("--threads needs a number from 1 to 512");
        } else if (a == "--store-connections") {
            // Without this option, a count of 0 or less makes Server::open use the thread count.
            if (!value() || !parseInt(v, 1, 512, &c.server.storeConnections))
                return fail("--store-connections needs a number from 1 to 512");
        } else if (a == "--rate") {
            int rate = 0;
            if (!value() || !parseInt(v, 1, 1'000'000, &rate))
                return fail("--rate needs a positive number of requests a second");
            c.server.sessions.ratePerSecond = rate;
            // The burst is six seconds' worth of requests but at least 300: a rate of 10 gives
            // 300, a rate of 100 gives 600.
            c.server.sessions.burst = std::max(6.0 * rate, 300.0);
        } else if (a == "--clock") {
            if (!value()) return fail("--clock needs a UTC time or 'now'");
            if (v == "now") {
                // Even "now" sets a start time, and that alone makes the server use its test clock
                // and add the /test/clock route.
                c.server.clockStart = std::chrono::duration_cast<std::chrono::seconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count();
            } else if (auto t = backend::parseUtcSeconds(v)) {
                c.server.clockStart = *t;
            } else {
                return fail("--clock needs a UTC time such as 2027-01-04T00:00:00Z");
            }
        } else {
            return fail("unknown argument '" + a + "'");
        }
    }
    // True when exactly one of the two is set; checked after the loop because they may come in
    // either order.
    if ((c.server.tlsCert.empty()) != (c.server.tlsKey.empty()))
        return fail("TLS needs both --tls-cert and --tls-key");
    // With neither option given, this is "sqlite:./backend.sqlite".
    if (store.empty()) store = "sqlite:" + dataDir + "/backend.sqlite";
    std::string why;
    if (!backend::applyStoreUrl(store, c.server.service, why)) return fail(why);
    return c;
}

}  // namespace server
