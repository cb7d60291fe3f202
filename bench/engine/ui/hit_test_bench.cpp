// Hit testing over a screen of 2,000 widgets: one pointer hit test per frame must stay under
// 0.1 ms.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/ui/camera.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"

namespace {

// Times one UI raycast at a time over 20 overlapping panels of 100 buttons. The screen is built
// once after an engine reset, with the panels under the camera and each button given a sprite and
// a box collider of the same size; the benchmark then sweeps a point across it.
void buildScreen() {
    engine::Engine::instance().reset();
    engine::GameObject& root = engine::UIRoot::create();
    engine::GameObject& camera = *root.find("Camera");
    // 20 panels of 100 buttons each, overlapping in a 1280 x 720 screen.
    for (int p = 0; p < 20; ++p) {
        auto& panel = engine::GameObject::create("panel" + std::to_string(p), &camera);
        panel.addComponent<engine::UIPanel>().setDepth(p);
        for (int i = 0; i < 100; ++i) {
            auto& item = engine::GameObject::create("item", &panel);
            // Each panel is a 10 x 10 grid shifted 3 units from the last, so panel 19 sits 57 to
            // the right of panel 0.
            item.transform().setLocalPosition({static_cast<float>((i % 10) * 120 - 540 + p * 3),
                                               static_cast<float>((i / 10) * 70 - 315), 0});
            auto& sprite = item.addComponent<engine::UISprite>("Common", "slot");
            sprite.setSize(100, 60);
            sprite.setDepth(i % 7);
            item.addComponent<engine::BoxCollider2D>(engine::Vec2{100, 60});
        }
    }
}

void BM_HitTest2000Widgets(benchmark::State& state) {
    state.SetLabel("goal: under 0.1 ms");
    buildScreen();
    float x = 0;
    for (auto _ : state) {
        // Goes 37, 74 and so on up to 629, then restarts at -600, so successive tests meet
        // different places.
        x = x > 600 ? -600 : x + 37;
        benchmark::DoNotOptimize(engine::UICamera::raycastWorld({x, 10}));
    }
    state.counters["budget_ms"] = 0.1;
    engine::Engine::instance().reset();
}
BENCHMARK(BM_HitTest2000Widgets)->Unit(benchmark::kMicrosecond);

}  // namespace
