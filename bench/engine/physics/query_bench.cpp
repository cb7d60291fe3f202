// Fast colliders and area queries: 200 triggers of which 40 fast shots crossing the field in
// big steps, one contact pass a frame under 0.1 ms; 1,000 overlap-circle queries among 200
// colliders under 0.2 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"

namespace {

class Counter : public engine::Behaviour, public engine::TriggerReceiver {
  public:
    void onTriggerEnter2D(engine::Collider2D&) override { ++hits; }
    int hits = 0;
};

std::vector<engine::GameObject*> field(int fast) {
    engine::Engine::instance().reset();
    std::vector<engine::GameObject*> objs;
    for (int i = 0; i < 200; ++i) {
        const bool shot = i < fast;
        auto& o = engine::GameObject::create(shot ? "player_shoot_arrow1" : "enemy");
        o.setLayer(shot ? engine::Layers::Projectiles : engine::Layers::Units);
        o.transform().setLocalPosition(
            {static_cast<float>((i * 37) % 1280 - 640), static_cast<float>((i % 5) * 25 - 50), 0});
        auto& c = o.addComponent<engine::CircleCollider2D>(shot ? 10.0f : 30.0f);
        c.setTrigger(true);
        c.setFast(shot);
        o.addComponent<Counter>();
        objs.push_back(&o);
    }
    return objs;
}

void BM_Contacts200With40Fast(benchmark::State& state) {
    state.SetLabel("goal: under 0.1 ms");
    std::vector<engine::GameObject*> objs = field(40);
    engine::Physics2D::runContacts();
    for (auto _ : state) {
        // Shots jump 34 units (1,344 a second at 40 fps), units walk 3.
        for (std::size_t i = 0; i < objs.size(); ++i) {
            engine::Vec3 p = objs[i]->transform().localPosition();
            p.x += i < 40 ? 33.6f : (i % 2 ? 3.0f : -3.0f);
            const bool wrapped = p.x > 640 || p.x < -640;
            if (p.x > 640) p.x -= 1280;
            if (p.x < -640) p.x += 1280;
            objs[i]->transform().setLocalPosition(p);
            // Back at the other side by a jump, as a pooled shot shown anew: no way between.
            if (wrapped && i < 40) objs[i]->getComponent<engine::CircleCollider2D>()->resetPath();
        }
        engine::Physics2D::runContacts();
    }
    state.counters["budget_ms"] = 0.1;
    engine::Engine::instance().reset();
}
BENCHMARK(BM_Contacts200With40Fast)->Unit(benchmark::kMicrosecond);

void BM_OverlapCircle1000Among200(benchmark::State& state) {
    state.SetLabel("goal: under 0.2 ms");
    field(0);
    const engine::LayerMask units = engine::Layers::bit(engine::Layers::Units);
    int found = 0;
    for (auto _ : state) {
        for (int q = 0; q < 1000; ++q) {
            const engine::Vec2 at(static_cast<float>((q * 53) % 1280 - 640),
                                  static_cast<float>((q % 7) * 20 - 60));
            found += engine::Physics2D::overlapCircle(at, 80.0f, units) != nullptr;
        }
    }
    benchmark::DoNotOptimize(found);
    state.counters["budget_ms"] = 0.2;
    engine::Engine::instance().reset();
}
BENCHMARK(BM_OverlapCircle1000Among200)->Unit(benchmark::kMicrosecond);

}  // namespace
