// One frame of the real campaign scene in full fight, at 1, 2, 4 and 8 times the units: stage 10
// with its five robots and its enemies, every unit copied k - 1 more times, every enemy but the
// boss released at once and kept alive, 6 game seconds into the fight; then the frames of 5 game
// seconds are timed (thread CPU time).
//   Goal: the cost a unit stays flat, within 1.2 of linear: "per_unit_over_1x" (the frame's
//   cost divided by k, over that of 1x) at most 1.2 at every k.

#include <benchmark/benchmark.h>

#include <time.h>

#include <string>
#include <vector>

#include "bench/game/bench_player.h"
#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/core/scene.h"
#include "engine/core/templates.h"
#include "game/battle/enemy_unit.h"
#include "game/battle/game_scene.h"
#include "game/battle/register.h"
#include "game/battle/wave_manager.h"
#include "game/battle/wave_plan.h"
#include "game/core/manager/game_manager.h"
#include "game/core/testing/game_test_world.h"

namespace {

constexpr float kWarmUpSeconds = 6.0f;
constexpr int kTimedFrames = 200;  // 5 game seconds
// The frame cost at 1x, for the other scales.
double gBaseMs = 0;

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

int countActive(const engine::GameObject* layer) {
    int n = 0;
    if (layer)
        for (const engine::GameObject* c : layer->children()) n += c->activeSelf() ? 1 : 0;
    return n;
}

void BM_BattleFrame(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    double ms = 0;
    int robots = 0, enemies = 0, left = 0;
    bool ok = true;
    for (auto _ : state) {
        GameTestWorld w;
        registerBattle();
        if (!bench_player::readyForStage10(w)) break;
        engine::Scenes::load(kGameSceneName);
        GameScene* scene = nullptr;
        for (int i = 0; i < 400; ++i) {
            w.step();
            scene = GameScene::current();
            if (scene && scene->waveManager && !scene->waveManager->enemyList.empty() &&
                scene->RobotLayer && scene->RobotLayer->childCount() >= 5)
                break;
        }
        if (!scene || !scene->waveManager || scene->waveManager->enemyList.empty()) {
            ok = false;
            break;
        }
        // k times the units: copies of every robot and of every waiting enemy.
        WaveManager& waves = *scene->waveManager;
        const std::vector<engine::GameObject*> team(scene->RobotLayer->children().begin(),
                                                    scene->RobotLayer->children().end());
        std::vector<engine::GameObject*> foes;
        for (auto& e : waves.enemyList)
            if (e) foes.push_back(e.get());
        for (int copy = 1; copy < k; ++copy) {
            for (engine::GameObject* r : team) {
                engine::GameObject* c = engine::instantiate(*r, r->parent());
                c->setName(r->name());
            }
            for (engine::GameObject* e : foes) {
                engine::GameObject* c = engine::instantiate(*e, e->parent());
                c->setName(e->name());
                waves.enemyList.emplace_back(c);
            }
        }
        // The whole crowd on the field at once (the boss keeps waiting for the last ones).
        for (auto& ref : waves.enemyList) {
            engine::GameObject* e = ref.get();
            EnemyUnit* unit = e ? EnemyUnit::of(e) : nullptr;
            if (!unit || e->activeSelf() || unit->bossType == wave_plan::kBoss) continue;
            e->setActive(true);
            unit->summon();
            // Every enemy stays in the fight for the whole timed window.
            unit->MaxHealth = unit->curHealth = 1e9f;
        }
        // Into the fight: the crowd walks in and the shooting starts.
        w.stepSeconds(kWarmUpSeconds);
        robots = countActive(scene->RobotLayer.get());
        enemies = countActive(scene->EnemyLayer.get());
        const double start = threadCpuSeconds();
        for (int f = 0; f < kTimedFrames; ++f) w.step();
        ms += (threadCpuSeconds() - start) * 1000.0 / kTimedFrames;
        left += countActive(scene->EnemyLayer.get());
    }
    if (!ok) state.SkipWithError("the stage did not start");
    ms /= static_cast<double>(state.iterations());
    if (k == 1) gBaseMs = ms;
    state.counters["ms_per_frame"] = ms;
    state.counters["robots"] = robots;
    state.counters["enemies"] = enemies;
    state.counters["enemies_left"] = left / static_cast<double>(state.iterations());
    if (gBaseMs > 0) state.counters["per_unit_over_1x"] = ms / k / gBaseMs;
    state.counters["goal"] = 1.2;
    state.SetLabel("goal: per_unit_over_1x <= 1.2");
}
BENCHMARK(BM_BattleFrame)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
