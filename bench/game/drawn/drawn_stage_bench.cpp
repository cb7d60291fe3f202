// A campaign stage played with a frame drawn every 0.1 s of game time (stage 10, five robots,
// auto on, to the clear panel) off-screen at 1280 x 720, as the window draws it: the peak
// resident memory of the process.
//   Goal: at most 64 MiB resident (counter "peak_rss_mib"). Run alone in its own process, so
//   the figure is this stage's and no other benchmark's.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/game/bench_player.h"
#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/core/scene.h"
#include "engine/render/canvas.h"
#include "engine/render/letterbox.h"
#include "engine/render/scene_renderer.h"
#include "game/battle/game_scene.h"
#include "game/battle/register.h"
#include "game/core/manager/game_manager.h"
#include "game/core/testing/game_test_world.h"

namespace {

// A line of /proc/self/status ("VmHWM", "VmRSS") in MiB, or -1.
double statusMiB(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    double kib = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            kib = std::strtod(line + n + 1, nullptr);
            break;
        }
    }
    std::fclose(f);
    return kib < 0 ? -1 : kib / 1024.0;
}

void BM_DrawnCampaignStage(benchmark::State& state) {
    bool cleared = true;
    int drawn = 0;
    double spriteMiB = 0, textMiB = 0, figureMiB = 0;
    for (auto _ : state) {
        GameTestWorld w;
        registerBattle();
        if (!bench_player::readyForStage10(w)) break;
        engine::render::SceneRenderer renderer;
        engine::render::Canvas canvas(1280, 720);
        const auto box = engine::render::Letterbox::fit(1280, 720);
        engine::Scenes::load(kGameSceneName);
        bool done = false;
        for (int frame = 0; frame < 40 * 900 && !done; ++frame) {
            w.step();
            if (frame % 4 == 0) {
                renderer.draw(canvas, box);
                ++drawn;
            }
            done = engine::findObject("UI Root/Camera/DarkEffect/Day_clear", true) != nullptr;
            if (engine::GameObject* over = engine::findObject("UI Root/Camera/Game_Over", true);
                over && over->activeSelf())
                break;
        }
        cleared = cleared && done;
        spriteMiB = static_cast<double>(renderer.sprites().cachedBytes()) / (1 << 20);
        textMiB = static_cast<double>(renderer.text().cachedBytes()) / (1 << 20);
        figureMiB = static_cast<double>(renderer.figureBytes()) / (1 << 20);
    }
    if (!cleared) state.SkipWithError("the team did not clear stage 10");
    state.counters["peak_rss_mib"] = statusMiB("VmHWM");
    state.counters["goal_mib"] = 64;
    state.counters["frames_drawn"] = drawn;
    // What the renderer's caches hold at the end.
    state.counters["sprites_mib"] = spriteMiB;
    state.counters["text_mib"] = textMiB;
    state.counters["figures_mib"] = figureMiB;
    state.SetLabel("goal: peak_rss_mib <= 64");
}
BENCHMARK(BM_DrawnCampaignStage)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
