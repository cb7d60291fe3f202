// robot-battle: the game. A window where there is a display, or the headless runner.
#include <cstdio>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::parseOptions(args, &error);
    if (!options) {
        std::fprintf(stderr, "robot-battle: %s\n%s", error.c_str(), app::usageText());
        return 2;
    }
    if (options->help) {
        std::fputs(app::usageText(), stdout);
        return 0;
    }
    return app::runGame(*options);
}
