// The speed broadcast: 200 units with 5 named repeating calls each re-arm them on
// "updateTimeBuf"; linear in the units, under 0.05 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace {

// Times a broadcast that makes each unit cancel and re-arm its five named repeating calls. On
// awake a unit registers an empty handler for every name and starts the repeats; the broadcast
// then flips the speed and restarts them at the new interval. The engine is not stepped in the
// loop, so no frame work is timed.
const char* const kTimers[] = {"AIUpdate", "attackUpdate", "skillUpdate", "itemUpdate",
                               "buffUpdate"};

class Unit : public engine::Behaviour {
  public:
    void awake() override {
        for (const char* n : kTimers) handle(n, [] {});
        handle("updateTimeBuf", [this] {
            // From 1.2 the first broadcast goes to 2.0 (0.05 s interval), the next back to 1.2
            // (about 0.083 s), so each one changes the interval.
            speed = speed > 1.5f ? 1.2f : 2.0f;
            for (const char* n : kTimers) {
                cancelInvoke(n);
                invokeRepeating(n, 0.1f / speed, 0.1f / speed);
            }
        });
        for (const char* n : kTimers) invokeRepeating(n, 0.1f, 0.1f);
    }
    float speed = 1.2f;
};

void BM_SpeedBroadcast(benchmark::State& state) {
    state.SetLabel("goal: under 0.05 ms, linear in the units");
    engine::Engine::instance().reset();
    const int units = static_cast<int>(state.range(0));
    auto& layer = engine::GameObject::create("RobotLayer");
    for (int i = 0; i < units; ++i)
        engine::GameObject::create("robot", &layer).addComponent<Unit>();
    for (auto _ : state) engine::broadcast("updateTimeBuf");
    state.SetComplexityN(units);
    state.counters["budget_ms_at_200"] = 0.05;
    engine::Engine::instance().reset();
}
BENCHMARK(BM_SpeedBroadcast)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
