#pragma once
// The game's run: sets up the data directory, the random seed, the scenes and the display
// (a window, or an off-screen frame when headless), then runs frames until the game quits,
// the time limit is reached or the script ends.

#include "app/options.h"

namespace app {

// Answers the process exit code: 0 when the run ended normally and every script line passed,
// 1 when a script line failed or the game could not start.
int runGame(const Options& options);

}  // namespace app
