/*
 * Builds the surroundings game code needs in a test and takes them down in a fixed order. The
 * world is destroyed first, while the backend service and the stub services that its objects may
 * call still exist.
 */
#include "game/core/testing/game_test_world.h"

#include "engine/core/resources.h"
#include "engine/systems/systems.h"
#include "game/core/manager/game_manager.h"
#include "game/core/register.h"

std::unique_ptr<backend::Service> inMemoryService(backend::ManualClock& clock) {
    backend::ServiceOptions o;
    o.databasePath = ":memory:";
    o.seedDirectory = engine::Resources::root() + "/backend";
    o.clock = clock.clock();
    return std::make_unique<backend::Service>(o);
}

GameTestWorld::GameTestWorld(int seed, float dt)
    : doubles_(std::make_unique<engine::testing::PlatformDoubles>()),
      clock_(backend::fromTickSeconds(63'850'000'000)),
      service_(inMemoryService(clock_)),
      world_(std::make_unique<engine::testing::World>(seed, dt)) {
    engine::installSystems();
    // This flag is static and outlives a world; left set, it would stop existingManager() from
    // searching the scene.
    GameManager::isShuttingDown = false;
    GameManager::useBackend(service_.get());
    registerCore();
    setGameServices(&services_);
}

GameTestWorld::~GameTestWorld() {
    world_.reset();
    GameManager::useBackend(nullptr);
    GameManager::isShuttingDown = false;
    setGameServices(nullptr);
}
