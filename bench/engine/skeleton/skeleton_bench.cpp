// Skeleton stepping for 100 skeletons: one frame must stay under 0.05 ms.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/skeleton/skeleton_animation.h"

namespace {

// Times SkeletonAnimation::stepAll over 100 looping animations, half punching robots and half
// attacking enemies, with event listeners attached. The engine itself steps only once, before the
// timing, so other frame work is left out.
void BM_Step100Skeletons(benchmark::State& state) {
    state.SetLabel("goal: under 0.05 ms");
    engine::Engine::instance().reset();
    int events = 0;
    for (int i = 0; i < 100; ++i) {
        auto& o = engine::GameObject::create("unit");
        auto& s = o.addComponent<engine::SkeletonAnimation>(i % 2 ? "robot" : "enemy");
        // The listener holds a reference to the local count, so the reset at the end has to come
        // before this function returns.
        s.state().onEvent.add([&](engine::TrackEntry&, const engine::SkeletonEvent&) { ++events; });
        auto e = s.state().setAnimation(0, i % 2 ? "punch" : "attack1", true);
        if (e) e->timeScale = 1.6f;
        s.timeScale = 1.2f;
    }
    engine::Engine::instance().step(1.0f / 40.0f);
    for (auto _ : state) {
        for (int k = 0; k < 1; ++k) engine::SkeletonAnimation::stepAll();
    }
    benchmark::DoNotOptimize(events);
    state.counters["budget_ms"] = 0.05;
    engine::Engine::instance().reset();
}
BENCHMARK(BM_Step100Skeletons)->Unit(benchmark::kMicrosecond);

}  // namespace
