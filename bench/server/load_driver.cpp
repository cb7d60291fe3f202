// Load on the hosted backend over loopback: N simulated players doing what the game does, over
// a fixed number of kept-alive connections, against one or more robot-battle-server processes
// that the driver starts (or against --url servers already running).
//
// A player signs in (sign-in, server time, device key, display name, the nine record keys,
// balances, friends), then every 5 s runs the save loop (server time; the device key read and
// the records written), posts a "day" statistic per stage clear (every 30 s), visits the hub
// every 60 s (balances, its own rank twice, the top of a board) and chats every 120 s (its tags,
// one tag added, the chat counter, the chat board read). Players start spread over the first
// --ramp seconds (5) and keep their own schedule; --saturate drops the schedule and sends as fast
// as the connections allow. A player's requests follow one another; the connections of a server
// serve whichever of its players is due first, so one player's slow answer delays only that
// player (and takes one connection), as with devices of their own.
//
// Reports requests a second, p50 and p99 latency (answer minus send), how late requests went
// out against their schedule (p99), and errors, over the run after a warm-up (by default the
// ramp and one second more), and the machine's load average.
//
// --server-cpus pins the servers it starts to CPUs, one list a server separated by '/' (e.g.
// 0-1/2-3); pin the driver itself with taskset, so that servers, store and driver do not take
// each other's cores.
//
//   bench_server_load [--players N (1000)] [--seconds S (20)] [--ramp S (5)] [--warmup S]
//                     [--connections C (64)] [--servers K (1)] [--threads T (64)]
//                     [--store-connections N (one a thread)]
//                     [--store URL (sqlite in a temporary folder)] [--saturate]
//                     [--server-bin PATH] [--server-cpus LIST[/LIST]...] [--url URL]...
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <queue>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backend/remote.h"

namespace {

using Clock = std::chrono::steady_clock;
using backend::RemoteService;

struct Args {
    int players = 1000;
    double seconds = 20;
    double ramp = 5;
    double warmup = -1;  // none given: the ramp and a second
    int connections = 64;
    int servers = 1;
    int threads = 64;
    int storeConnections = 0;  // 0: the server's default
    std::string store;
    bool saturate = false;
    std::string serverBin;
    std::vector<std::string> serverCpus;
    std::vector<std::string> urls;
};

const std::vector<std::string> kRecordKeys = {"lobbyData", "userData",     "researchData",
                                              "QuestList", "TreasureList", "robotList",
                                              "pilotList", "towerList",    "invenList"};

std::string recordText(int player, int round, std::size_t size) {
    std::string s = "{\"gold\":" + std::to_string(round * 37 + player) + ",\"pad\":\"";
    s.append(size, 'r');
    return s + "\"}";
}

struct Player {
    std::string customId;
    std::string ticket;
    std::string playerId;
    int round = 0;
    int step = 0;  // within the current action
};

struct Stats {
    std::vector<double> latencyMs;
    // The latencies by request.
    std::map<std::string, std::vector<double>> byRequest;
    std::vector<double> lagMs;
    long requests = 0;
    long errors = 0;
    std::string firstError;
};

// The players of one server, waiting for their next request: a connection takes the player
// whose request is due first, so a player waits for a free connection but never behind another
// player's slow answer (each device keeps its own order of requests, as the game's client does).
class Schedule {
  public:
    using Entry = std::pair<Clock::time_point, Player*>;

    Schedule(const Args& args, Clock::time_point end) : args_(args), end_(end) {}

    void add(Player* p, Clock::time_point due) {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push({due, p});
    }
    // The next due player and when it was due; none once the run has ended. One waiting
    // connection sleeps until the first player is due; the others wait to be called.
    std::optional<Entry> take() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (now >= end_) {
                timed_.notify_all();
                idle_.notify_all();
                return std::nullopt;
            }
            if (!queue_.empty() && (args_.saturate || queue_.top().first <= now)) {
                Entry e = queue_.top();
                queue_.pop();
                if (!queue_.empty() && !timedWaiter_) idle_.notify_one();
                return e;
            }
            if (timedWaiter_) {
                idle_.wait(lock);
                continue;
            }
            timedWaiter_ = true;
            timed_.wait_until(lock, queue_.empty() ? end_ : std::min(end_, queue_.top().first));
            timedWaiter_ = false;
        }
    }
    // The player's request answered: it waits for its next one.
    void back(Player* p, Clock::time_point due) {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool first = queue_.empty() || due < queue_.top().first;
        queue_.push({due, p});
        if (!timedWaiter_)
            idle_.notify_one();
        else if (first)
            timed_.notify_one();
    }

  private:
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const { return a.first > b.first; }
    };
    const Args& args_;
    Clock::time_point end_;
    std::mutex mutex_;
    std::condition_variable timed_, idle_;
    std::priority_queue<Entry, std::vector<Entry>, Later> queue_;
    bool timedWaiter_ = false;
};

// One kept-alive connection to a server, serving whichever of its players is due.
class Connection {
  public:
    Connection(const std::string& url, Schedule& schedule, const Args& args,
               Clock::time_point measureFrom)
        : service_(backend::RemoteOptions(url)),
          schedule_(schedule),
          args_(args),
          measureFrom_(measureFrom) {}

    void run() {
        while (auto next = schedule_.take()) {
            auto [due, p] = *next;
            const Clock::time_point sent = Clock::now();
            if (sent >= measureFrom_)
                stats.lagMs.push_back(
                    std::chrono::duration<double, std::milli>(sent - due).count());
            act(*p);
            const Clock::time_point answered = Clock::now();
            schedule_.back(p, args_.saturate ? answered : due + nextPause(*p));
        }
    }

    Stats stats;

  private:
    bool check(bool ok, const backend::Error& e) {
        if (!ok && stats.firstError.empty()) {
            stats.firstError = e.message;
            while (!stats.firstError.empty() && std::isspace(stats.firstError.back()))
                stats.firstError.pop_back();
        }
        return ok;
    }
    // Sends one request and counts it (after the warm-up).
    template <typename F>
    bool done(const char* name, F request) {
        const Clock::time_point sent = Clock::now();
        auto out = request();
        const Clock::time_point answered = Clock::now();
        const bool ok = check(out.ok(), out.ok() ? backend::Error{} : out.error());
        if (sent >= measureFrom_) {
            ++stats.requests;
            const double ms = std::chrono::duration<double, std::milli>(answered - sent).count();
            stats.latencyMs.push_back(ms);
            stats.byRequest[name].push_back(ms);
            if (!ok) ++stats.errors;
        }
        return ok;
    }

    // The pause before the player's next request: requests of one action follow at once, the
    // next action comes when its period is due.
    std::chrono::milliseconds nextPause(const Player& p) const {
        if (p.step != 0) return std::chrono::milliseconds(1);
        return std::chrono::milliseconds(5000);
    }

    // The player's next request; the actions follow the game's own.
    bool act(Player& p) {
        if (p.ticket.empty()) return signIn(p);
        // The round's action: the save loop every round; a clear every 6th (30 s), a hub visit
        // every 12th (60 s), a chat every 24th (120 s) after the save loop's requests.
        std::vector<int> plan = {0, 1, 2};
        if (p.round % 6 == 3) plan.push_back(3);
        if (p.round % 12 == 5) plan.insert(plan.end(), {4, 5, 5, 6});
        if (p.round % 24 == 11) plan.insert(plan.end(), {7, 8, 9, 10});
        const int what = plan[p.step];
        if (++p.step >= static_cast<int>(plan.size())) {
            p.step = 0;
            ++p.round;
        }
        const std::string& t = p.ticket;
        switch (what) {
            case 0:
                return done("getTime", [&] { return service_.getTime(); });
            case 1:
                return done("getUserData", [&] {
                    return service_.getUserData(t, backend::GetUserDataRequest{{"phonekey"}, ""});
                });
            case 2: {
                backend::UpdateUserDataRequest w;
                w.data["userData"] = recordText(p.round, p.round, 600);
                w.data["robotList"] = recordText(p.round, p.round, 2400);
                w.permission = backend::Permission::Public;
                return done("updateUserData", [&] { return service_.updateUserData(t, w); });
            }
            case 3:
                return done("updateStatistics", [&] {
                    return service_.updateStatistics(t, {{"day", p.round / 6 + 1}});
                });
            case 4:
                return done("getInventory", [&] { return service_.getInventory(t); });
            case 5: {
                backend::LeaderboardAroundPlayerRequest r;
                r.statisticName = "stat";
                r.maxResultsCount = 1;
                return done("getLeaderboardAroundPlayer",
                            [&] { return service_.getLeaderboardAroundPlayer(t, r); });
            }
            case 6: {
                backend::LeaderboardRequest r;
                r.statisticName = "day";
                r.maxResultsCount = 30;
                return done("getLeaderboard", [&] { return service_.getLeaderboard(t, r); });
            }
            case 7: {
                std::vector<std::string> tags;
                const bool ok = done("getPlayerTags", [&] {
                    auto r = service_.getPlayerTags(t);
                    if (r.ok()) tags = r->tags;
                    return r;
                });
                if (ok && tags.size() >= 5)
                    done("removePlayerTag",
                         [&] { return service_.removePlayerTag(t, tags.front()); });
                return ok;
            }
            case 8:
                return done("addPlayerTag", [&] {
                    return service_.addPlayerTag(
                        t, std::to_string(638'000'000'000'000'000LL + p.round) + "◇hello " +
                               p.customId);
                });
            case 9:
                return done("updateStatistics", [&] {
                    return service_.updateStatistics(t, {{"Chat_ko", p.round + 1}});
                });
            default: {
                backend::LeaderboardRequest r;
                r.statisticName = "Chat_ko";
                r.maxResultsCount = 20;
                r.profile.showTags = true;
                return done("getLeaderboard", [&] { return service_.getLeaderboard(t, r); });
            }
        }
    }

    // The sign-in burst, as one action of nine requests (counted as one each).
    bool signIn(Player& p) {
        std::optional<backend::LoginResult> login;
        if (!done("loginWithCustomId", [&] {
                auto r = service_.loginWithCustomId(p.customId, true);
                if (r.ok()) login = r.value();
                return r;
            }))
            return false;
        p.ticket = login->sessionTicket;
        p.playerId = login->playerId;
        const std::string& t = p.ticket;
        bool ok = done("getTime", [&] { return service_.getTime(); });
        backend::UpdateUserDataRequest key;
        key.data["phonekey"] = "\"AB\"";
        key.permission = backend::Permission::Public;
        ok = done("updateUserData", [&] { return service_.updateUserData(t, key); }) && ok;
        ok = done("getAccountInfo", [&] { return service_.getAccountInfo(t); }) && ok;
        ok = done("getUserData",
                  [&] {
                      return service_.getUserData(t, backend::GetUserDataRequest{kRecordKeys, ""});
                  }) &&
             ok;
        ok = done("getInventory", [&] { return service_.getInventory(t); }) && ok;
        ok =
            done("getFriends", [&] { return service_.getFriends(t, backend::ProfileOptions{}); }) &&
            ok;
        ok = done("updateStatistics",
                  [&] {
                      return service_.updateStatistics(
                          t, {{"stat", 1000 + static_cast<int>(p.customId.size()) * 13}});
                  }) &&
             ok;
        return ok;
    }

    RemoteService service_;
    Schedule& schedule_;
    const Args& args_;
    Clock::time_point measureFrom_;
};

double percentile(std::vector<double>& v, double q) {
    if (v.empty()) return 0;
    const std::size_t k =
        std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

std::optional<Args> parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        const std::string k = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (k == "--players")
            a.players = std::max(1, std::atoi(next().c_str()));
        else if (k == "--seconds")
            a.seconds = std::max(1.0, std::atof(next().c_str()));
        else if (k == "--ramp")
            a.ramp = std::max(0.0, std::atof(next().c_str()));
        else if (k == "--warmup")
            a.warmup = std::max(0.0, std::atof(next().c_str()));
        else if (k == "--connections")
            a.connections = std::max(1, std::atoi(next().c_str()));
        else if (k == "--servers")
            a.servers = std::max(1, std::atoi(next().c_str()));
        else if (k == "--threads")
            a.threads = std::max(1, std::atoi(next().c_str()));
        else if (k == "--store-connections")
            a.storeConnections = std::max(0, std::atoi(next().c_str()));
        else if (k == "--store")
            a.store = next();
        else if (k == "--saturate")
            a.saturate = true;
        else if (k == "--server-bin")
            a.serverBin = next();
        else if (k == "--server-cpus") {
            const std::string lists = next();
            for (std::size_t at = 0; at <= lists.size();) {
                const std::size_t slash = std::min(lists.find('/', at), lists.size());
                a.serverCpus.push_back(lists.substr(at, slash - at));
                at = slash + 1;
            }
        } else if (k == "--url")
            a.urls.push_back(next());
        else {
            std::fprintf(stderr, "bench_server_load: unknown argument %s\n", k.c_str());
            return std::nullopt;
        }
    }
    if (a.warmup < 0) a.warmup = a.ramp + 1;
    return a;
}

// A CPU list as taskset writes it ("0-3,8"); false when it is not one.
bool parseCpus(const std::string& list, cpu_set_t* set) {
    CPU_ZERO(set);
    std::size_t at = 0;
    while (at < list.size()) {
        char* end = nullptr;
        const long lo = std::strtol(list.c_str() + at, &end, 10);
        long hi = lo;
        if (end == list.c_str() + at) return false;
        if (*end == '-') {
            const char* from = end + 1;
            hi = std::strtol(from, &end, 10);
            if (end == from) return false;
        }
        if (lo < 0 || hi < lo || hi >= CPU_SETSIZE) return false;
        for (long c = lo; c <= hi; ++c) CPU_SET(static_cast<int>(c), set);
        at = static_cast<std::size_t>(end - list.c_str());
        if (at < list.size() && list[at] != ',') return false;
        ++at;
    }
    return CPU_COUNT(set) > 0;
}

// The CPU time a process has taken (user and system), in seconds; 0 when it cannot be read.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12) ticks += std::atof(field.c_str());
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Started {
    pid_t pid;
    std::string url;
};

// Starts a server on a free loopback port; answers its pid and URL once it takes requests.
std::optional<Started> startServer(const Args& a, const std::string& store, const std::string& log,
                                   const cpu_set_t* cpus) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::FILE* out = std::freopen(log.c_str(), "w", stderr);
        (void)out;
        if (cpus && sched_setaffinity(0, sizeof(cpu_set_t), cpus) != 0) _exit(126);
        const std::string threads = std::to_string(a.threads);
        const std::string connections = std::to_string(a.storeConnections);
        std::vector<const char*> argv = {a.serverBin.c_str(), "--listen",    "127.0.0.1:0",
                                         "--store",           store.c_str(), "--threads",
                                         threads.c_str(),     "--rate",      "1000"};
        if (a.storeConnections > 0)
            argv.insert(argv.end(), {"--store-connections", connections.c_str()});
        argv.push_back(nullptr);
        execv(a.serverBin.c_str(), const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    for (int i = 0; i < 400; ++i) {
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line)) {
            const auto at = line.find("listening on ");
            if (at != std::string::npos) return Started{pid, line.substr(at + 13)};
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    kill(pid, SIGKILL);
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = parse(argc, argv);
    if (!parsed) return 2;
    Args args = *parsed;
    std::vector<Started> started;
    std::filesystem::path tmp;
    if (args.urls.empty()) {
        if (args.serverBin.empty()) {
            args.serverBin =
                (std::filesystem::path(argv[0]).parent_path() / "../../server/robot-battle-server")
                    .string();
        }
        tmp = std::filesystem::temp_directory_path() / ("rb-load-" + std::to_string(getpid()));
        std::filesystem::create_directories(tmp);
        const std::string store =
            args.store.empty() ? "sqlite:" + (tmp / "load.sqlite").string() : args.store;
        std::vector<cpu_set_t> pins(args.serverCpus.size());
        for (std::size_t i = 0; i < pins.size(); ++i) {
            if (!parseCpus(args.serverCpus[i], &pins[i])) {
                std::fprintf(stderr, "bench_server_load: --server-cpus: '%s' is no CPU list\n",
                             args.serverCpus[i].c_str());
                return 2;
            }
        }
        for (int i = 0; i < args.servers; ++i) {
            const cpu_set_t* pin =
                pins.empty() ? nullptr : &pins[static_cast<std::size_t>(i) % pins.size()];
            auto s = startServer(args, store,
                                 (tmp / ("server" + std::to_string(i) + ".log")).string(), pin);
            if (!s) {
                std::fprintf(stderr, "bench_server_load: the server %s did not start\n",
                             args.serverBin.c_str());
                for (const Started& st : started) kill(st.pid, SIGTERM);
                return 1;
            }
            started.push_back(*s);
            args.urls.push_back(s->url);
        }
    }

    const Clock::time_point start = Clock::now();
    const Clock::time_point measureFrom =
        start + std::chrono::milliseconds(static_cast<long>(args.warmup * 1000));
    const Clock::time_point end =
        measureFrom + std::chrono::milliseconds(static_cast<long>(args.seconds * 1000));
    // Each server has its players and its connections (a player's device keeps its server);
    // the players start spread over the ramp.
    const std::size_t servers = args.urls.size();
    std::vector<std::unique_ptr<Schedule>> schedules;
    for (std::size_t s = 0; s < servers; ++s)
        schedules.push_back(std::make_unique<Schedule>(args, end));
    std::vector<Player> players(static_cast<std::size_t>(args.players));
    std::mt19937 rng(7919);
    const auto rampMs = static_cast<unsigned>(std::max(1.0, args.ramp * 1000));
    for (int i = 0; i < args.players; ++i) {
        Player& p = players[static_cast<std::size_t>(i)];
        p.customId = "load-" + std::to_string(i);
        schedules[static_cast<std::size_t>(i) % servers]->add(
            &p, start + std::chrono::milliseconds(rng() % rampMs));
    }
    const int conns = std::min(args.connections, args.players);
    std::vector<std::unique_ptr<Connection>> connections;
    for (int c = 0; c < conns; ++c) {
        const std::size_t s = static_cast<std::size_t>(c) % servers;
        connections.push_back(
            std::make_unique<Connection>(args.urls[s], *schedules[s], args, measureFrom));
    }
    double loadBefore[1] = {0}, loadAfter[1] = {0};
    getloadavg(loadBefore, 1);
    std::vector<std::thread> threads;
    for (auto& c : connections) threads.emplace_back([&c] { c->run(); });
    // The CPU the servers and the driver take over the measured time: at saturation the
    // servers' should be the cores they are given, with the driver's well below its own.
    std::this_thread::sleep_until(measureFrom);
    std::vector<double> serverCpu;
    for (const Started& s : started) serverCpu.push_back(-cpuSeconds(s.pid));
    const double driverCpuFrom = cpuSeconds(getpid());
    for (auto& t : threads) t.join();
    const double measured =
        std::chrono::duration<double>(Clock::now() - std::max(measureFrom, start)).count();
    const double driverCpu = (cpuSeconds(getpid()) - driverCpuFrom) / measured;
    for (std::size_t i = 0; i < serverCpu.size(); ++i)
        serverCpu[i] = (serverCpu[i] + cpuSeconds(started[i].pid)) / measured;
    getloadavg(loadAfter, 1);

    Stats all;
    for (auto& c : connections) {
        all.requests += c->stats.requests;
        all.errors += c->stats.errors;
        if (all.firstError.empty()) all.firstError = c->stats.firstError;
        all.latencyMs.insert(all.latencyMs.end(), c->stats.latencyMs.begin(),
                             c->stats.latencyMs.end());
        all.lagMs.insert(all.lagMs.end(), c->stats.lagMs.begin(), c->stats.lagMs.end());
        for (auto& [name, ms] : c->stats.byRequest)
            all.byRequest[name].insert(all.byRequest[name].end(), ms.begin(), ms.end());
    }
    std::printf(
        "players %d, connections %d, servers %zu, %s, %s: %ld requests in %.0f s = %.0f req/s, "
        "p50 %.2f ms, p99 %.2f ms, send lag p99 %.1f ms, errors %ld%s%s; load average %.1f "
        "before, %.1f after\n",
        args.players, conns, args.urls.size(), args.saturate ? "saturated" : "game rate",
        started.empty()      ? "servers given"
        : args.store.empty() ? "sqlite"
                             : args.store.c_str(),
        all.requests, args.seconds, static_cast<double>(all.requests) / args.seconds,
        percentile(all.latencyMs, 0.5), percentile(all.latencyMs, 0.99),
        percentile(all.lagMs, 0.99), all.errors, all.firstError.empty() ? "" : " (first: ",
        all.firstError.empty() ? "" : (all.firstError + ")").c_str(), loadBefore[0], loadAfter[0]);

    if (!started.empty()) {
        std::printf("  CPU: servers");
        for (double c : serverCpu) std::printf(" %.2f", c);
        std::printf(" cores, driver %.2f cores\n", driverCpu);
    }
    for (auto& [name, ms] : all.byRequest)
        std::printf("  %-28s %8zu  p50 %7.2f ms  p99 %7.2f ms\n", name.c_str(), ms.size(),
                    percentile(ms, 0.5), percentile(ms, 0.99));

    for (const Started& s : started) kill(s.pid, SIGTERM);
    for (const Started& s : started) waitpid(s.pid, nullptr, 0);
    if (!tmp.empty()) std::filesystem::remove_all(tmp);
    return all.errors == 0 ? 0 : 1;
}
