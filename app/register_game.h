#pragma once

namespace app {

// Registers every library's templates and scenes, in one fixed list: the upper subsystems
// first, so a real scene registered by one of them is never replaced by a stand-in of the core.
void registerGame();

}  // namespace app
