// The game launched headless up to its title screen and closed again, as a player's device
// starts it: the whole process, from the exec to its exit, medians of 7 launches.
//   BM_FirstLaunch   on a new data folder (the store is created).     Goal: 40 ms or less.
//   BM_SecondLaunch  on the folder a first launch left.               Goal: 25 ms or less.
// Counter "ms" is the launch's wall time (the machine may be busy: "cpu_ms" is the time the
// process and its threads ran).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Launch {
    double ms = 0;
    double cpuMs = 0;
    bool ok = false;
};

fs::path scratch() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("rb-launch-bench-" + std::to_string(getpid()));
        fs::create_directories(d);
        std::ofstream(d / "title.script") << "until \"UI Root/Camera/TitleScene\" active 5\n";
        return d;
    }();
    return dir;
}

Launch launch(const fs::path& data) {
    const std::string exe = RB_GAME_EXE;
    const std::string script = (scratch() / "title.script").string();
    const std::string dataDir = data.string();
    std::vector<std::string> args = {exe,        "--headless", "--data-dir", dataDir,
                                     "--script", script,       "--seed",     "1"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Launch l;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return l;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    l.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const auto tv = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3;
    };
    l.cpuMs = tv(usage.ru_utime) + tv(usage.ru_stime);
    l.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return l;
}

void run(benchmark::State& state, bool second, double goalMs) {
    Launch total;
    bool ok = true;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path data = scratch() / ("data-" + std::to_string(n++));
        fs::remove_all(data);
        fs::create_directories(data);
        if (second) ok = launch(data).ok && ok;
        state.ResumeTiming();
        const Launch l = launch(data);
        total.ms += l.ms;
        total.cpuMs += l.cpuMs;
        ok = ok && l.ok;
        state.PauseTiming();
        fs::remove_all(data);
        state.ResumeTiming();
    }
    if (!ok) state.SkipWithError("the game did not reach its title");
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms"] = total.ms / runs;
    state.counters["cpu_ms"] = total.cpuMs / runs;
    state.counters["goal_ms"] = goalMs;
    state.SetLabel(second ? "goal: ms <= 25" : "goal: ms <= 40");
}

void BM_FirstLaunch(benchmark::State& state) {
    run(state, false, 40);
}
BENCHMARK(BM_FirstLaunch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_SecondLaunch(benchmark::State& state) {
    run(state, true, 25);
}
BENCHMARK(BM_SecondLaunch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
