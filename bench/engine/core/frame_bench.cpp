// A battle-sized frame: per scale unit 500 objects with a behaviour each, 300 running tweens and
// 200 named repeating timers. Reports the cost of one frame and its ratio to the 1x frame, to
// show that the cost grows linearly with the world.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/testing/world.h"
#include "engine/core/tween.h"

namespace {

// Measures one engine frame of a world that grows with the scale. Each unit moves itself in
// update; the first 300 per scale unit also carry an endless tween and the first 200 a repeating
// "playerUpdate" call, so those 200 do all three. After a warm-up the engine is stepped by a fixed
// 1/40 s, and the mean goes into a map shared by the runs, where later scales find the 1x result.
class Unit : public engine::Behaviour {
  public:
    Unit() {
        handle("playerUpdate", [this] {
            hp -= 0.5f;
            if (hp < 0.0f) hp = 100.0f;
        });
    }
    void update() override {
        auto p = transform().localPosition();
        p.x += speed * engine::Time::deltaTime();
        if (p.x > 640.0f) p.x = -640.0f;
        // Writes back the y just read, so the tween on local y is kept while x moves here.
        transform().setLocalPosition(p);
    }
    float speed = 40.0f;
    float hp = 100.0f;
};

// Static, so a result outlives the run that made it; a scale run again overwrites its own entry.
std::map<int, double>& perFrameByScale() {
    static std::map<int, double> m;
    return m;
}

void BM_BattleFrame(benchmark::State& state) {
    state.SetLabel("goal: ratio_to_1x equal to the scale (linear)");
    const int scale = static_cast<int>(state.range(0));
    engine::testing::World world;
    engine::tweens().setCapacity(300 * scale, 50);
    auto& field = world.create("field");
    std::vector<Unit*> units;
    for (int i = 0; i < 500 * scale; ++i) {
        auto& obj = world.create("unit", &field);
        obj.transform().setLocalPosition({static_cast<float>(i % 1280) - 640.0f, 0.0f, 0.0f});
        units.push_back(&obj.addComponent<Unit>());
    }
    for (int i = 0; i < 300 * scale; ++i) {
        auto& t = units[static_cast<std::size_t>(i)]->transform();
        // Durations spread from 0.5 to 0.599 s, so the tweens do not all turn in the same frame.
        engine::tweens()
            .moveLocalY(t, 50.0f, 0.5f + 0.001f * static_cast<float>(i % 100))
            .setLoops(-1, engine::LoopType::Yoyo)
            .setEase(engine::Ease::InOutQuad);
    }
    for (int i = 0; i < 200 * scale; ++i)
        units[static_cast<std::size_t>(i)]->invokeRepeating("playerUpdate", 0.1f, 0.1f);
    world.step(10);  // past the starts

    double totalNs = 0.0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        engine::Engine::instance().step(1.0f / 40.0f);
        auto t1 = std::chrono::steady_clock::now();
        totalNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        ++frames;
    }
    const double perFrame = totalNs / static_cast<double>(frames);
    perFrameByScale()[scale] = perFrame;
    state.counters["frame_ms"] = perFrame / 1e6;
    state.counters["per_unit_ms"] = perFrame / 1e6 / scale;
    // Needs the 1x run to come first, as the Arg order gives; with 1x filtered out the counter is
    // left off.
    if (auto it = perFrameByScale().find(1); it != perFrameByScale().end() && scale != 1)
        state.counters["ratio_to_1x"] = perFrame / it->second;
    if (engine::tweens().activeCount() != 300 * scale) state.SkipWithError("tweens ended");
}

BENCHMARK(BM_BattleFrame)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
