// One battle frame: 5 robots, 30 enemies, 40 projectiles in flight and 60 damage numbers
// rising, against the bare engine frame of the same object count.
//   Goal: under 0.1 ms a battle frame (counter "ms_per_frame"); "ratio" is the battle frame
//   over the bare frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/templates.h"
#include "game/core/services/game_services.h"
#include "tests/game/battle/unit_fixture.h"

namespace {

using battle_test::Battle;

constexpr int kRobots = 5;
constexpr int kEnemies = 30;
constexpr int kProjectiles = 40;
constexpr int kNumbers = 60;

// Filled by the battle frame for the bare one.
int gObjects = 0;
double gBattleMs = 0;

int countObjects(const engine::GameObject& o) {
    int n = 1;
    for (const engine::GameObject* c : o.children()) n += countObjects(*c);
    return n;
}

// Services that drop every sound, as a game whose effect sources are all busy.
class QuietServices : public GameServices {
  public:
    void Effect_sound(std::string_view, float) override {}
    void Effect_sound(engine::AudioClipRef, float) override {}
    void Btn_sound() override {}
    std::string getString(std::string_view ko) override { return std::string(ko); }
    int language() override { return 23; }
    void Toast(const std::string&) override {}
    void AlertDialog(const std::string&, std::function<void()>, bool) override {}
    void Dialog(const std::string&, const std::string&, std::function<void()>) override {}
};

struct BattleFrame {
    // The units' sounds and texts go to stub services, as in a game whose manager is up.
    QuietServices services;
    Battle b{99, kNumbers + 10};
    std::vector<Player*> robots;

    BattleFrame() {
        setGameServices(&services);
        const int jobs[kRobots] = {0, 1, 2, 3, 4};
        for (int i = 0; i < kRobots; ++i)
            robots.push_back(&b.addRobot(std::to_string(i + 1), jobs[i], i == 0));
        for (int i = 0; i < kEnemies; ++i)
            b.addEnemy(-200.0f + 25.0f * static_cast<float>(i), 28.0f * (i % 6) - 32.0f, 1e12f);
        b.runIn();
        refill();
    }

    ~BattleFrame() { setGameServices(nullptr); }

    // Keeps 40 robot shots in the air and 60 numbers on screen.
    void refill() {
        int flying = 0;
        for (engine::GameObject* c : b.field->arrows->children())
            if (c->getComponent<Arrow>() && !c->getComponent<Arrow>()->dead) ++flying;
        for (int i = flying; i < kProjectiles; ++i) {
            engine::GameObject* o =
                engine::Templates::instantiate("Prefabs/range/rbullet1", b.field->arrows.get());
            o->setName("player_shoot_rbullet1");
            o->transform().setLocalPosition({-650.0f, 40.0f + 3.0f * static_cast<float>(i), 0});
            o->getComponent<Arrow>()->shoot("rbullet1", {1500.0f, 40.0f, 0}, 1, 300);
        }
        int shown = 0;
        for (engine::GameObject* c : b.field->damage->children()) shown += c->activeSelf() ? 1 : 0;
        for (int i = shown; i < kNumbers; ++i)
            robots[static_cast<std::size_t>(i) % robots.size()]->showAttackDamage(12.5, false, {});
    }
};

void BM_BattleFrame(benchmark::State& state) {
    BattleFrame f;
    double seconds = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        f.refill();
        const auto t0 = std::chrono::steady_clock::now();
        f.b.world.step();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
    }
    gBattleMs = frames ? seconds * 1000.0 / static_cast<double>(frames) : 0;
    gObjects = 0;
    for (engine::GameObject* r : engine::roots()) gObjects += countObjects(*r);
    state.counters["ms_per_frame"] = gBattleMs;
    state.counters["objects"] = gObjects;
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

// The same number of objects (units with their bodies, projectiles, labels) without behaviour.
void BM_BareFrame(benchmark::State& state) {
    engine::testing::World world(99);
    engine::GameObject& root = world.create("GameChild");
    const int objects = gObjects > 0 ? gObjects : 400;
    for (int i = 1; i < objects; ++i) world.create("o" + std::to_string(i), &root);
    double seconds = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        world.step();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
    }
    const double bareMs = frames ? seconds * 1000.0 / static_cast<double>(frames) : 0;
    state.counters["ms_per_frame"] = bareMs;
    state.counters["objects"] = objects;
    if (bareMs > 0 && gBattleMs > 0) state.counters["battle_over_bare"] = gBattleMs / bareMs;
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
