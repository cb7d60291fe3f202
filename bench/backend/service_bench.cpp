// Speed of the requests the game makes most: sign-in with the record read, the one-update save
// of every record, and leaderboard reads among many players.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/service.h"

namespace {

using nlohmann::json;

const char* const kRecordKeys[] = {"lobbyData", "userData",     "researchData",
                                   "QuestList", "TreasureList", "robotList",
                                   "pilotList", "towerList",    "invenList"};

std::string seedDir() {
    const char* res = std::getenv("RB_RESOURCES");
    return std::string(res != nullptr ? res : RB_BENCH_RESOURCES) + "/backend";
}

// The nine records of a large account: 100 robots, 200 parts, about 50 KB of JSON in all.
std::map<std::string, std::string> largeAccount(int variant) {
    json robots = json::object();
    for (int i = 1; i <= 100; ++i) {
        robots[std::to_string(i)] = {{"rank", 4 + i % 3}, {"have", i % 5},     {"over", i % 4},
                                     {"pilot", i % 7},    {"hp", 10 + i % 20}, {"atk", 9},
                                     {"def", 8},          {"wkey", "AB"},      {"skey", "CD"},
                                     {"hkey", ""},        {"akey", "EF"}};
    }
    json parts = json::object();
    for (int i = 0; i < 200; ++i) {
        std::string key{static_cast<char>('A' + i / 26 % 26), static_cast<char>('A' + i % 26)};
        parts[key + std::to_string(i / 676)] = {{"f", "engine_" + std::to_string(i % 5) + "_1"},
                                                {"l", i % 15},
                                                {"s", 12.5f + variant + i * 0.1371f},
                                                {"c", 0.0125f + i * 0.000713f},
                                                {"r1", 0.05f + i * 0.00271f},
                                                {"r2", 0.1f + i * 0.00313f},
                                                {"r3", 0.125f + i * 0.00177f}};
    }
    json pilots = json::object();
    for (int i = 1; i <= 100; ++i) {
        pilots[std::to_string(i)] = {{"rank", 3}, {"have", 1}, {"over", 0},
                                     {"hp", 2},   {"atk", 3},  {"def", 1}};
    }
    json quests = json::object(), treasures = json::object();
    for (int i = 0; i < 8; ++i) quests[std::to_string(i)] = {{"sec", 63876729600 + i}, {"num", i}};
    for (int i = 1; i <= 25; ++i) treasures[std::to_string(i)] = {{"lv", i % 9}, {"h", 1}};
    json user = {{"tower", "1"},
                 {"stage", 120 + variant},
                 {"wave", 40},
                 {"max_wave", 41},
                 {"max_stage", 121},
                 {"max_boss_stage", 8},
                 {"bolt", 99999},
                 {"bolts", 123456},
                 {"gold", 1234567},
                 {"booster", 12},
                 {"shield", 9},
                 {"fuel", 77},
                 {"bomb", 5},
                 {"ticket4", 1},
                 {"ticket5", 0},
                 {"invensize", 220},
                 {"boxlist", {"1", "2", "3", "1"}},
                 {"teamlist", {"1", "2", "3", "4", "5"}},
                 {"treasures", 2},
                 {"kills", 987654},
                 {"videoday", 5},
                 {"videonum", 3},
                 {"pickupnum", 44},
                 {"recallnum", 71},
                 {"pvpnum", 310},
                 {"killsOn24", 1200},
                 {"upgradeOn1", 33},
                 {"draws", 540},
                 {"t1", 1},
                 {"t2", 1}};
    json lobby = {{"agree", 1}, {"lastCheckInTime", 63876729600}, {"hideNewslist", {"a", "b"}}};
    return {{"lobbyData", lobby.dump()},
            {"userData", user.dump()},
            {"QuestList", quests.dump()},
            {"TreasureList", treasures.dump()},
            {"robotList", robots.dump()},
            {"pilotList", pilots.dump()},
            {"towerList", R"({"1":{"hp":3,"atk":2,"aspd":1,"def":0}})"},
            {"invenList", parts.dump()},
            {"researchData", "{}"}};
}

std::size_t totalBytes(const std::map<std::string, std::string>& data) {
    std::size_t n = 0;
    for (const auto& [k, v] : data) n += v.size();
    return n;
}

struct TempFile {
    std::filesystem::path dir;
    TempFile() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "rb-bench-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        dir = mkdtemp(buf.data());
    }
    ~TempFile() { std::filesystem::remove_all(dir); }
    std::string path() const { return (dir / "backend.db").string(); }
};

backend::ServiceOptions fileOptions(const std::string& path) {
    backend::ServiceOptions o;
    o.databasePath = path;
    o.seedDirectory = seedDir();
    return o;
}

void BM_SignInAndReadNineRecordKeys(benchmark::State& state) {
    TempFile tmp;
    backend::Service s(fileOptions(tmp.path()));
    auto login = s.loginWithCustomId("large-account", true);
    auto records = largeAccount(0);
    s.updateUserData(login->sessionTicket, {records, {}, backend::Permission::Public, {}});
    std::vector<std::string> keys(std::begin(kRecordKeys), std::end(kRecordKeys));
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto r = s.loginWithCustomId("large-account", true);
        auto data = s.getUserData(r->sessionTicket, {keys, {}});
        bytes = 0;
        for (const auto& [k, v] : data->data) bytes += v.value.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
    state.SetLabel("goal: under 1 ms");
}
BENCHMARK(BM_SignInAndReadNineRecordKeys)->Unit(benchmark::kMillisecond);

void BM_WriteNineRecordKeysDurably(benchmark::State& state) {
    TempFile tmp;
    backend::Service s(fileOptions(tmp.path()));
    auto login = s.loginWithCustomId("large-account", true);
    auto a = largeAccount(0), b = largeAccount(1);
    int i = 0;
    for (auto _ : state) {
        auto r = s.updateUserData(login->sessionTicket,
                                  {(i++ % 2) ? a : b, {}, backend::Permission::Public, {}});
        if (!r.ok()) state.SkipWithError(r.error().message.c_str());
    }
    state.counters["json_bytes"] = static_cast<double>(totalBytes(a));
    state.SetLabel("goal: under 2 ms, synchronous=FULL in WAL");
}
BENCHMARK(BM_WriteNineRecordKeysDurably)->Unit(benchmark::kMillisecond);

// One store of 100,000 ranked players, made once for the leaderboard benchmarks.
class Ranked {
  public:
    static Ranked& get() {
        static Ranked r;
        return r;
    }
    backend::Service& service() { return *service_; }
    const std::string& ticket() const { return ticket_; }

  private:
    Ranked() {
        service_ = std::make_unique<backend::Service>(fileOptions(tmp_.path()));
        std::vector<backend::NewPlayer> players;
        players.reserve(100000);
        for (int i = 0; i < 100000; ++i) {
            backend::NewPlayer p;
            p.customId = "ranked-" + std::to_string(i);
            p.displayName = "Pilot" + std::to_string(i);
            p.avatarUrl = std::to_string(1 + i % 40);
            p.statistics = {{"stat", (i * 7919) % 1000003}, {"day", i % 500}};
            players.push_back(std::move(p));
        }
        service_->createPlayers(players);
        ticket_ = service_->loginWithCustomId("ranked-50000", false)->sessionTicket;
    }
    TempFile tmp_;
    std::unique_ptr<backend::Service> service_;
    std::string ticket_;
};

void BM_Top100AmongOneHundredThousand(benchmark::State& state) {
    Ranked& r = Ranked::get();
    backend::LeaderboardRequest req{"stat", 0, 100, {}, {true, true, false}};
    for (auto _ : state) {
        auto board = r.service().getLeaderboard(r.ticket(), req);
        if (!board.ok() || board->entries.size() != 100) state.SkipWithError("short board");
        benchmark::DoNotOptimize(board);
    }
    state.SetLabel("goal: under 1 ms");
}
BENCHMARK(BM_Top100AmongOneHundredThousand)->Unit(benchmark::kMillisecond);

void BM_ThirtyAroundAPlayerAmongOneHundredThousand(benchmark::State& state) {
    Ranked& r = Ranked::get();
    backend::LeaderboardAroundPlayerRequest req{"stat", 30, {}, {}, {true, true, false}};
    for (auto _ : state) {
        auto board = r.service().getLeaderboardAroundPlayer(r.ticket(), req);
        if (!board.ok() || board->entries.size() != 30) state.SkipWithError("short board");
        benchmark::DoNotOptimize(board);
    }
}
BENCHMARK(BM_ThirtyAroundAPlayerAmongOneHundredThousand)->Unit(benchmark::kMillisecond);

}  // namespace
