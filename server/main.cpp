// robot-battle-server: the game's backend as a hosted service (server/server.h).
// SIGTERM or SIGINT: requests in flight finish, then the store closes and the process exits 0.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "server/options.h"
#include "server/server.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const char* resources = std::getenv("RB_RESOURCES");
    const std::string seed =
        std::string(resources && *resources ? resources : RB_RESOURCE_DIR) + "/backend";
    std::string error;
    auto line = server::parseCommandLine(args, seed, &error);
    if (!line) {
        std::fprintf(stderr, "robot-battle-server: %s\n%s", error.c_str(), server::usageText());
        return 2;
    }
    if (line->help) {
        std::fputs(server::usageText(), stdout);
        return 0;
    }

    // The signals are taken by one waiting thread, never inside a request.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that goes away mid-answer is no reason to die.
    signal(SIGPIPE, SIG_IGN);

    server::Server srv(line->server);
    if (!srv.open(&error)) {
        std::fprintf(stderr, "robot-battle-server: %s\n", error.c_str());
        return 1;
    }
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        if (sig == SIGTERM || sig == SIGINT) srv.stop();
    });
    srv.run();
    // run() also returns when serving failed; the waiter is released either way.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return 0;
}
