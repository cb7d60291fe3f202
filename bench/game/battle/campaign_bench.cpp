// A whole campaign stage simulated headless: stage 10 (its boss included) with a team of five
// robots with their pilots, auto mode on, from the scene's start to the clear panel.
//   Goal: 2,000 game seconds or more per wall second (counter "game_s_per_wall_s"; on a busy
//   machine "game_s_per_cpu_s" counts only the time this thread ran).

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <string>

#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/core/scene.h"
#include "game/battle/game_scene.h"
#include "game/battle/register.h"
#include "game/core/manager/game_manager.h"
#include "game/core/testing/game_test_world.h"

namespace {

// One simulated stage's result. The defaults stand for a run that never started: no time counted
// and not cleared.
struct StageRun {
    double gameSeconds = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    bool cleared = false;
};

// Adds whole seconds and nanoseconds, so 2 s and 500,000,000 ns give 2.5. The clock belongs to the
// calling thread, so two readings can be subtracted only when the same thread took both.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

StageRun playStage10() {
    GameTestWorld w;
    registerBattle();
    engine::Prefs::setString("privateKey", "bench-device");
    engine::Prefs::setString("playerId", "bench");
    engine::Prefs::setInt("Launguage", 23);
    engine::Prefs::setInt("autoOn", 1);
    GameManager* gm = GameManager::Instance();
    StageRun run;
    if (!gm) return run;
    // Waits at most 400 steps for the lobby. Reaching the limit is not reported here; the account
    // is filled in either way.
    for (int i = 0; i < 400 && !gm->lobbyReady; ++i) w.step();
    UserData& u = gm->userData;
    u.stage = 10;
    u.max_stage = 10;
    u.t2 = 1;
    u.fuel = 5;
    u.teamlist = {"1", "2", "3", "4", "5"};
    // The keys "1" to "5" must match the team list above, and each robot's pilot number is the key
    // of the pilot stored beside it.
    for (int k = 1; k <= 5; ++k) {
        RobotData robot;
        robot.pilot = k;
        robot.hp = robot.atk = robot.def = 10;
        gm->robotList.insert_or_assign(std::to_string(k), robot);
        PilotData pilot;
        pilot.hp = pilot.atk = pilot.def = 10;
        gm->pilotList.insert_or_assign(std::to_string(k), pilot);
    }

    engine::Scenes::load(kGameSceneName);
    const float dt = w.world().dt();
    // Both clocks start after the load call, so sign-in and set-up stay out of the speed counters.
    // They still count in the benchmark's own reported time, which covers the whole function.
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuSeconds();
    // The cap is 36,000 steps, so a stage that reaches neither panel still ends, with cleared left
    // false.
    for (int frame = 0; frame < 40 * 900; ++frame) {
        w.step();
        run.gameSeconds += dt;
        if (engine::findObject("UI Root/Camera/DarkEffect/Day_clear", true)) {
            run.cleared = true;
            break;
        }
        // Finding the defeat panel is not enough, as it can be present but inactive; the clear
        // panel above counts as soon as it is found.
        if (engine::GameObject* over = engine::findObject("UI Root/Camera/Game_Over", true);
            over && over->activeSelf())
            break;
    }
    run.cpuSeconds = threadCpuSeconds() - cpuStart;
    run.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

void BM_CampaignStage10(benchmark::State& state) {
    double game = 0, wall = 0, cpu = 0;
    bool cleared = true;
    for (auto _ : state) {
        StageRun run = playStage10();
        game += run.gameSeconds;
        wall += run.wallSeconds;
        cpu += run.cpuSeconds;
        cleared = cleared && run.cleared;
    }
    if (!cleared) state.SkipWithError("the team did not clear stage 10");
    // Divides the sums rather than averaging each run's ratio: 300 game seconds in 0.1 s and 300
    // in 0.2 s give 600 / 0.3 = 2,000, not 2,250. The zero test covers runs that returned before
    // the clocks started.
    state.counters["game_s_per_wall_s"] = wall > 0 ? game / wall : 0;
    state.counters["game_s_per_cpu_s"] = cpu > 0 ? game / cpu : 0;
    state.counters["game_s"] = game / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CampaignStage10)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
