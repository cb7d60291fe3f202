/*
 * Sets up and tears down the engine for one test: the constructor resets it, fixes the step and
 * the random seed and gives the preferences their own folder, and the destructor resets the engine
 * again and deletes that folder.
 */
#include "engine/core/testing/world.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/prefs.h"
#include "engine/core/random.h"

namespace engine::testing {

namespace {
std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rb-world-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so pattern holds the real
    // path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        pattern = (std::filesystem::temp_directory_path() / "rb-world-fallback").string();
        std::filesystem::create_directories(pattern);
    }
    return pattern;
}
}  // namespace

World::World(int seed, float dt) : dt_(dt) {
    Engine::instance().reset();
    Engine::instance().setFixedDeltaTime(dt);
    Random::initState(seed);
    prefsDir_ = makeTempDir();
    Prefs::setFaultForTesting(Prefs::Fault::None);
    Prefs::setDirectory(prefsDir_);
}

World::~World() {
    Engine::instance().reset();
    Engine::instance().setFixedDeltaTime(1.0f / 40.0f);
    Prefs::setFaultForTesting(Prefs::Fault::None);
    std::error_code ec;
    std::filesystem::remove_all(prefsDir_, ec);
}

void World::step(int frames) {
    for (int i = 0; i < frames; ++i) Engine::instance().step(dt_);
}

void World::stepSeconds(float seconds) {
    // Written as negated comparisons so that NaN is turned away too. At 1/40 s, 0.06 s is 2.4
    // frames and runs 2.
    if (!(seconds > 0.0f) || !(dt_ > 0.0f)) return;
    step(static_cast<int>(std::lround(static_cast<double>(seconds) / dt_)));
}

void World::restartPrefs() {
    Prefs::reload();
}

}  // namespace engine::testing
