#pragma once
// A world for tests of game code (widgets, battle units, screens) without the whole game:
//   - the engine test world (engine reset, seeded random generator, fresh preferences, fixed
//     1/40 s frames), with the engine's systems installed so the platform services are pumped
//     every frame;
//   - the platform test doubles (engine::testing::PlatformDoubles);
//   - a backend service on an in-memory store with a manual clock, handed to the game manager
//     (GameManager::useBackend), so code that does start the manager signs in there;
//   - StubGameServices installed as the game services;
//   - the core's templates and scenes registered (registerCore()).
// Destruction resets the engine (the manager, if one was made, goes first), then takes the
// backend away from the manager and puts the default game services back. One at a time.
//
//   GameTestWorld w;
//   auto& robot = w.createWith<Player>("Player");
//   w.stepSeconds(1.0f);
//   EXPECT_EQ(w.services().soundCount("Sounds/shoot"), 1);

#include <memory>
#include <string>
#include <utility>

#include "backend/service.h"
#include "backend/time.h"
#include "engine/core/object.h"
#include "engine/core/testing/world.h"
#include "engine/platform/testing.h"
#include "game/core/testing/stub_game_services.h"

// A backend service on an in-memory store seeded from resources/backend, on `clock`.
std::unique_ptr<backend::Service> inMemoryService(backend::ManualClock& clock);

class GameTestWorld {
  public:
    explicit GameTestWorld(int seed = 1234, float dt = 1.0f / 40.0f);
    ~GameTestWorld();
    GameTestWorld(const GameTestWorld&) = delete;
    GameTestWorld& operator=(const GameTestWorld&) = delete;

    engine::testing::World& world() { return *world_; }
    StubGameServices& services() { return services_; }
    engine::testing::PlatformDoubles& platform() { return *doubles_; }
    backend::Service& backend() { return *service_; }
    backend::ManualClock& clock() { return clock_; }

    void step(int frames = 1) { world_->step(frames); }
    void stepSeconds(float seconds) { world_->stepSeconds(seconds); }
    engine::GameObject& create(std::string name = "GameObject",
                               engine::GameObject* parent = nullptr) {
        return world_->create(std::move(name), parent);
    }
    template <class T, class... Args>
    T& createWith(std::string name, Args&&... args) {
        return world_->createWith<T>(std::move(name), std::forward<Args>(args)...);
    }

  private:
    StubGameServices services_;
    std::unique_ptr<engine::testing::PlatformDoubles> doubles_;
    backend::ManualClock clock_;
    std::unique_ptr<backend::Service> service_;
    std::unique_ptr<engine::testing::World> world_;
};
