// Whole battles simulated headless, from the scene's start to their end, in game seconds per
// CPU second of this thread (the machine may be shared: CPU time counts only the time this
// thread ran; "game_s_per_wall_s" is beside it). Medians of 7 runs.
//   BM_CampaignStage10    stage 10 (its boss included), five robots with their pilots, auto on,
//                         to the clear panel.                      Goal: 2,000x or more.
//   BM_DefenseWaves1To17  the defense from wave 1 until wave 17 is cleared, six robots.
//                                                                  Goal: 2,000x or more.
//   BM_Duel3v3            a duel of three robots against another player's three, to the
//                         result.                                  Goal: 2,000x or more.

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "backend/service.h"
#include "bench/game/bench_player.h"
#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/core/scene.h"
#include "game/battle/game_scene.h"
#include "game/battle/register.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/testing/game_test_world.h"
#include "game/defense/defense_scene.h"
#include "game/defense/register.h"
#include "game/pvp/pvp_scene.h"
#include "game/pvp/register.h"

namespace {

constexpr double kGoal = 2000.0;

struct BattleRun {
    double gameSeconds = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    bool finished = false;
};

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Loads `scene` and steps until `done` (or `maxGameSeconds`), timing only the battle.
BattleRun play(GameTestWorld& w, const char* scene, const std::function<bool()>& done,
               float maxGameSeconds) {
    BattleRun run;
    engine::Scenes::load(scene);
    const float dt = w.world().dt();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuSeconds();
    const int frames = static_cast<int>(maxGameSeconds / dt);
    for (int frame = 0; frame < frames; ++frame) {
        w.step();
        run.gameSeconds += dt;
        if (done()) {
            run.finished = true;
            break;
        }
    }
    run.cpuSeconds = threadCpuSeconds() - cpuStart;
    run.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

void report(benchmark::State& state, const std::function<BattleRun()>& once, const char* fault) {
    double game = 0, wall = 0, cpu = 0;
    bool finished = true;
    for (auto _ : state) {
        BattleRun run = once();
        game += run.gameSeconds;
        wall += run.wallSeconds;
        cpu += run.cpuSeconds;
        finished = finished && run.finished;
    }
    if (!finished) state.SkipWithError(fault);
    state.counters["game_s_per_cpu_s"] = cpu > 0 ? game / cpu : 0;
    state.counters["game_s_per_wall_s"] = wall > 0 ? game / wall : 0;
    state.counters["goal"] = kGoal;
    state.counters["game_s"] = game / static_cast<double>(state.iterations());
    state.SetLabel("goal: game_s_per_cpu_s >= 2000");
}

BattleRun playStage10() {
    GameTestWorld w;
    registerBattle();
    if (!bench_player::readyForStage10(w)) return {};
    return play(
        w, kGameSceneName,
        [] {
            if (engine::findObject("UI Root/Camera/DarkEffect/Day_clear", true)) return true;
            engine::GameObject* over = engine::findObject("UI Root/Camera/Game_Over", true);
            return over && over->activeSelf();
        },
        900.0f);
}

void BM_CampaignStage10(benchmark::State& state) {
    report(state, playStage10, "the team did not clear stage 10");
}
BENCHMARK(BM_CampaignStage10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

BattleRun playDefense() {
    GameTestWorld w;
    registerBattle();
    registerDefense();
    GameManager* gm = bench_player::signIn(w, 6, 40);
    if (!gm) return {};
    UserData& u = gm->userData;
    u.teamlist = {"1", "2", "3"};
    u.wave = 1;
    u.max_wave = 1;
    u.fuel = 40;
    u.t1 = 1;
    u.t2 = 1;
    gm->repeatBattle = 0;
    engine::Prefs::setInt("defensetip", 1);
    BattleRun run = play(
        w, kDefenseSceneName,
        [gm] {
            const DefenseScene* s = DefenseScene::current();
            return gm->userData.wave > 17 || (s && s->runOver());
        },
        4000.0f);
    run.finished = run.finished && gm->userData.wave > 17;
    return run;
}

void BM_DefenseWaves1To17(benchmark::State& state) {
    report(state, playDefense, "the robots did not clear waves 1 to 17");
}
BENCHMARK(BM_DefenseWaves1To17)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

BattleRun playDuel() {
    GameTestWorld w;
    registerBattle();
    registerPvp();
    GameManager* gm = bench_player::signIn(w, 3, 20);
    if (!gm) return {};
    gm->userData.teamlist = {"1", "2", "3"};
    auto login = w.backend().loginWithCustomId("bench", true);
    if (!login.ok()) return {};
    if (!w.backend().updateStatistics(login.value().sessionTicket, {{"stat", 1000}}).ok())
        return {};
    // The opponent: another player of three robots next to the player on the "stat" board.
    UserData rival;
    rival.teamlist = {"4", "5", "6"};
    RobotMap robots;
    for (const auto& k : rival.teamlist) {
        RobotData r;
        r.hp = r.atk = r.def = 20;
        robots.insert_or_assign(k, r);
    }
    backend::NewPlayer p;
    p.customId = "rival";
    p.displayName = "rival";
    p.publicData = {{"userData", RecordJson::write(rival)},
                    {"robotList", RecordJson::writeMap(robots)}};
    p.statistics = {{"stat", 1100}};
    if (!w.backend().createPlayers({p}).ok()) return {};
    return play(
        w, kPvpSceneName,
        [] {
            const PvpScene* s = PvpScene::current();
            return s && s->game_over;
        },
        900.0f);
}

void BM_Duel3v3(benchmark::State& state) {
    report(state, playDuel, "the duel did not end");
}
BENCHMARK(BM_Duel3v3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
