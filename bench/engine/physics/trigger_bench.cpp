// Trigger detection among 200 moving colliders: one frame (with every collider moved) must
// stay under 0.1 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"

namespace {

// Times a full engine step after moving 200 trigger circles, 20 large ones and 180 small ones,
// each with a receiver that counts its enter events. Positions are set by hand before each step,
// and this moving is part of the measured time. Odd and even objects drift opposite ways, so the
// overlaps keep changing.
class Counter : public engine::Behaviour, public engine::TriggerReceiver {
  public:
    void onTriggerEnter2D(engine::Collider2D&) override { ++hits; }
    int hits = 0;
};

void BM_Triggers200Moving(benchmark::State& state) {
    state.SetLabel("goal: under 0.1 ms");
    engine::Engine::instance().reset();
    std::vector<engine::GameObject*> objs;
    for (int i = 0; i < 200; ++i) {
        auto& o = engine::GameObject::create(i < 20 ? "robot" : "enemy_shoot_arrow1");
        o.transform().setLocalPosition(
            {static_cast<float>(i * 6 - 600), static_cast<float>((i % 5) * 25 - 50), 0});
        auto& c = o.addComponent<engine::CircleCollider2D>(i < 20 ? 42.0f : 12.0f);
        c.setTrigger(true);
        o.addComponent<Counter>();
        objs.push_back(&o);
    }
    engine::Engine& e = engine::Engine::instance();
    // Keeps the first step after the setup out of the timing.
    e.step(1.0f / 40.0f);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (std::size_t i = 0; i < objs.size(); ++i) {
            engine::Vec3 p = objs[i]->transform().localPosition();
            p.x += (i % 2 ? 3.0f : -3.0f);
            if (p.x > 640) p.x = -640;
            // An object just put at -640 is not thrown back here, since the test is strict.
            if (p.x < -640) p.x = 640;
            objs[i]->transform().setLocalPosition(p);
        }
        e.step(1.0f / 40.0f);
    }
    state.counters["budget_ms"] = 0.1;
    engine::Engine::instance().reset();
}
BENCHMARK(BM_Triggers200Moving)->Unit(benchmark::kMicrosecond);

}  // namespace
