// Speed of the requests the game makes most: sign-in with the record read, the one-update save
// of every record, and leaderboard reads among many players.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/service.h"
#include "backend/sql.h"

namespace {

using nlohmann::json;

// The same nine keys that largeAccount fills, so the timed read returns the whole account.
const char* const kRecordKeys[] = {"lobbyData", "userData",     "researchData",
                                   "QuestList", "TreasureList", "robotList",
                                   "pilotList", "towerList",    "invenList"};

// The environment variable wins over the folder compiled in, so a built benchmark can be pointed
// at other resources without a rebuild.
std::string seedDir() {
    const char* res = std::getenv("RB_RESOURCES");
    return std::string(res != nullptr ? res : RB_BENCH_RESOURCES) + "/backend";
}

// The nine records of a large account: 100 robots, 200 parts, about 50 KB of JSON in all.
std::map<std::string, std::string> largeAccount(int variant) {
    // `variant` shifts the stage in userData and the "s" value of the parts in invenList; the
    // other seven records come out the same for each variant. Two variants therefore give saves of
    // similar size with different content.
    json robots = json::object();
    for (int i = 1; i <= 100; ++i) {
        robots[std::to_string(i)] = {{"rank", 4 + i % 3}, {"have", i % 5},     {"over", i % 4},
                                     {"pilot", i % 7},    {"hp", 10 + i % 20}, {"atk", 9},
                                     {"def", 8},          {"wkey", "AB"},      {"skey", "CD"},
                                     {"hkey", ""},        {"akey", "EF"}};
    }
    json parts = json::object();
    for (int i = 0; i < 200; ++i) {
        // Two letters count in base 26 and a digit follows: 0 gives "AA0", 27 gives "BB0", 199
        // gives "HR0". Keys must differ, or later parts would overwrite earlier ones and shrink
        // the record.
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

// Counts the values alone, without the keys, as the sign-in benchmark does for its own byte
// counter.
std::size_t totalBytes(const std::map<std::string, std::string>& data) {
    std::size_t n = 0;
    for (const auto& [k, v] : data) n += v.size();
    return n;
}

// A fresh folder for one store, removed with everything in it at the end, including files SQLite
// puts beside the database. Declare it before the service that uses it: locals are destroyed in
// reverse order, so the service closes its store before the folder goes.
struct TempFile {
    std::filesystem::path dir;
    TempFile() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "rb-bench-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated
        // copy.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        dir = mkdtemp(buf.data());
    }
    ~TempFile() { std::filesystem::remove_all(dir); }
    std::string path() const { return (dir / "backend.db").string(); }
};

// The starting options for both engines; Ranked then changes the path for a kept store and adds
// the URI for PostgreSQL.
backend::ServiceOptions fileOptions(const std::string& path) {
    backend::ServiceOptions o;
    o.databasePath = path;
    o.seedDirectory = seedDir();
    return o;
}

// The account is made and filled before the loop. Each timed pass signs in anew and reads with the
// ticket that sign-in returned, as a starting game would.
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
        // Reset on each pass, so the counter reports the size of one read and not the sum of all
        // passes.
        bytes = 0;
        for (const auto& [k, v] : data->data) bytes += v.value.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
    state.SetLabel("goal: under 1 ms");
}
BENCHMARK(BM_SignInAndReadNineRecordKeys)->Unit(benchmark::kMillisecond);

// Times one update that carries all nine records; sign-in and building the JSON stay outside the
// loop.
void BM_WriteNineRecordKeysDurably(benchmark::State& state) {
    TempFile tmp;
    backend::Service s(fileOptions(tmp.path()));
    auto login = s.loginWithCustomId("large-account", true);
    auto a = largeAccount(0), b = largeAccount(1);
    int i = 0;
    for (auto _ : state) {
        // Alternates two variants, b first and then a, so each pass writes content that differs
        // from what the pass before it stored.
        auto r = s.updateUserData(login->sessionTicket,
                                  {(i++ % 2) ? a : b, {}, backend::Permission::Public, {}});
        if (!r.ok()) state.SkipWithError(r.error().message.c_str());
    }
    state.counters["json_bytes"] = static_cast<double>(totalBytes(a));
    state.SetLabel("goal: under 2 ms, synchronous=FULL in WAL");
}
BENCHMARK(BM_WriteNineRecordKeysDurably)->Unit(benchmark::kMillisecond);

// One store of 1,000,000 ranked players per engine, made once for the leaderboard benchmarks:
// an SQLite file, or a new schema on the PostgreSQL server of RB_BENCH_POSTGRES (make bench
// starts a private one). With RB_BENCH_KEEP naming a folder, the stores are kept there (the file)
// and in a schema named after the folder, and a later run with the same folder uses them again
// instead of making the players anew (a store whose making was cut short: delete the folder).
constexpr int kRankedPlayers = 1000000;

// Chooses the store behind a ranked benchmark; each value has its own Ranked instance.
enum class Engine { Sqlite, Postgres };

// Empty when the variable is unset, which skipWithoutEngine takes as "no server".
std::string benchPostgres() {
    const char* uri = std::getenv("RB_BENCH_POSTGRES");
    return uri != nullptr ? uri : "";
}

// Empty means the stores are made for this run alone; both the database path and the schema name
// depend on it.
std::string keptFolder() {
    const char* keep = std::getenv("RB_BENCH_KEEP");
    return keep != nullptr ? keep : "";
}

// "ranked", or for a kept store "kept_" and the folder's name in lower-case letters, digits and
// underscores.
std::string rankedSchema() {
    const std::string keep = keptFolder();
    if (keep.empty()) return "ranked";
    std::string schema = "kept_";
    // The name goes unquoted into SQL and into the connection URI, so it is reduced to characters
    // that need no escaping in either. A folder called "Rb-Store 1" gives "kept_rb_store_1".
    // Folders that differ in case or punctuation alone share a schema.
    for (char c : std::filesystem::path(keep).filename().string()) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            schema += c;
        } else if (c >= 'A' && c <= 'Z') {
            schema += static_cast<char>(c - 'A' + 'a');
        } else {
            schema += '_';
        }
    }
    return schema;
}

// Holds the ranked store of one engine: its service, a signed-in player's ticket and the time the
// making took. The benchmarks of an engine share it, so what one writes the later ones see.
class Ranked {
  public:
    // Function-local statics build each store on the first call for its engine, so a run filtered
    // to one engine never makes the other's players. Benchmarks that must not time the making call
    // this before their loop.
    static Ranked& get(Engine engine) {
        if (engine == Engine::Sqlite) {
            static Ranked sqlite(Engine::Sqlite);
            return sqlite;
        }
        static Ranked postgres(Engine::Postgres);
        return postgres;
    }
    backend::Service& service() { return *service_; }
    // The seconds the players took to make; 0 for a kept store that had them.
    double madeIn() const { return madeIn_; }
    const std::string& ticket() const { return ticket_; }

  private:
    // The order matters: settle the path, prepare the schema, open the service on it, fill it if
    // needed, and sign in last, since the player must exist by then.
    explicit Ranked(Engine engine) {
        const bool keep = !keptFolder().empty();
        backend::ServiceOptions o = fileOptions(tmp_.path());
        if (keep) {
            std::filesystem::create_directories(keptFolder());
            o.databasePath = (std::filesystem::path(keptFolder()) / "backend.db").string();
        }
        if (engine == Engine::Postgres) {
            const std::string schema = rankedSchema();
            o.postgresUri = benchPostgres();
            // A connection of its own prepares the schema before the service opens, because the
            // service is told to work inside it.
            auto db = backend::sql::openPostgres(o.postgresUri);
            // Without a kept folder, a "ranked" schema left by an earlier run is dropped, so the
            // making starts empty. A kept schema must survive, so it is created just when absent.
            db->exec(keep ? ("CREATE SCHEMA IF NOT EXISTS " + schema).c_str()
                          : "DROP SCHEMA IF EXISTS ranked CASCADE; CREATE SCHEMA ranked");
            // A URI that already carries parameters, such as a socket folder in "?host=DIR", is
            // extended with "&"; a second "?" would not start a new parameter.
            o.postgresUri += o.postgresUri.find('?') == std::string::npos ? "?" : "&";
            // libpq passes this option to the server for each connection made with the URI, so
            // unqualified table names resolve in the chosen schema. %3D is the escaped "=" inside
            // the parameter's value, giving "options=-csearch_path%3Dranked".
            o.postgresUri += "options=-csearch_path%3D" + schema;
        }
        service_ = std::make_unique<backend::Service>(o);
        // A kept store holds its last player already.
        const std::string last = "ranked-" + std::to_string(kRankedPlayers - 1);
        // Batches are made in ascending order, so finding "ranked-999999" shows that the last one
        // went in. For a store that isn't kept, the first test settles it and no sign-in is tried.
        if (!keep || !service_->loginWithCustomId(last, false).ok()) {
            // Starts after the service is open, so the figure covers making the players and not
            // opening the store. The steady clock is unaffected by changes to the system time.
            const auto start = std::chrono::steady_clock::now();
            makePlayers();
            madeIn_ =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        // This player is the one that the around-player reads and statistic writes act on. The
        // number must stay below kRankedPlayers.
        ticket_ = service_->loginWithCustomId("ranked-500000", false)->sessionTicket;
    }

    void makePlayers() {
        std::vector<backend::NewPlayer> players;
        constexpr int kBatch = 50000;
        // A million divides into 20 whole batches. The inner loop doesn't check the total, so
        // kRankedPlayers must stay a multiple of kBatch or extra players would be made.
        for (int first = 0; first < kRankedPlayers; first += kBatch) {
            players.clear();
            for (int i = first; i < first + kBatch; ++i) {
                backend::NewPlayer p;
                p.customId = "ranked-" + std::to_string(i);
                p.displayName = "Pilot" + std::to_string(i);
                p.avatarUrl = std::to_string(1 + i % 40);
                // "day" takes 500 values, so 2,000 players tie on each; the deep-page and own-rank
                // benchmarks read this statistic.
                p.statistics = {{"stat", (i * 7919) % 1000003}, {"day", i % 500}};
                players.push_back(std::move(p));
            }
            auto made = service_->createPlayers(players);
            // Stops the run, since timings against a partly filled store would mean nothing.
            if (!made.ok()) throw std::runtime_error(made.error().message);
        }
    }

    // Declared before the service so that it is destroyed after it: the database is closed before
    // its folder is removed. It is made for a kept store too, though the database then lies
    // elsewhere.
    TempFile tmp_;
    std::unique_ptr<backend::Service> service_;
    std::string ticket_;
    // Keeps 0 when the making is skipped, and BM_MakeAMillionRankedPlayers relies on that to tell
    // the two cases apart.
    double madeIn_ = 0;
};

// On true the benchmark is already marked as skipped and must return before calling Ranked::get,
// whose constructor would open a connection.
bool skipWithoutEngine(benchmark::State& state, Engine engine) {
    if (engine == Engine::Postgres && benchPostgres().empty()) {
        state.SkipWithError("no PostgreSQL server (RB_BENCH_POSTGRES)");
        return true;
    }
    return false;
}

// The making of the ranked store itself: a million players in batches of 50,000 into an
// empty store (the first benchmark of each engine makes it).
void BM_MakeAMillionRankedPlayers(benchmark::State& state, Engine engine) {
    if (skipWithoutEngine(state, engine)) return;
    for (auto _ : state) {
        // Reports the time the constructor measured, not the time of this call, so the figure
        // holds even if another benchmark built the store first.
        const double seconds = Ranked::get(engine).madeIn();
        // An exact comparison works here, because 0 is the untouched initial value and not a
        // rounded result.
        if (seconds == 0) {
            state.SkipWithError("the kept store had its players already");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.SetLabel("goal: under a minute");
}

void BM_Top100AmongAMillion(benchmark::State& state, Engine engine) {
    if (skipWithoutEngine(state, engine)) return;
    Ranked& r = Ranked::get(engine);
    // Positions 0 to 99 of the current version, with display names and avatars but no tags.
    backend::LeaderboardRequest req{"stat", 0, 100, {}, {true, true, false}};
    for (auto _ : state) {
        auto board = r.service().getLeaderboard(r.ticket(), req);
        // A board with fewer rows would be quicker to read and give a misleading time, so it
        // counts as an error.
        if (!board.ok() || board->entries.size() != 100) state.SkipWithError("short board");
        benchmark::DoNotOptimize(board);
    }
    state.SetLabel("goal: at most 2 ms");
}

void BM_PageDeepInAMillion(benchmark::State& state, Engine engine) {
    if (skipWithoutEngine(state, engine)) return;
    Ranked& r = Ranked::get(engine);
    // Starts at position 700,000, to show whether a page far down the board costs more than the
    // top one.
    backend::LeaderboardRequest req{"day", 700000, 100, {}, {true, true, false}};
    for (auto _ : state) {
        auto board = r.service().getLeaderboard(r.ticket(), req);
        if (!board.ok() || board->entries.size() != 100) state.SkipWithError("short board");
        benchmark::DoNotOptimize(board);
    }
    state.SetLabel("goal: at most 2 ms");
}

// The board's window around the player (30), and the hub's own-rank read (1), among ties too.
void BM_AroundAPlayerAmongAMillion(benchmark::State& state, Engine engine, const char* board,
                                   int count) {
    if (skipWithoutEngine(state, engine)) return;
    Ranked& r = Ranked::get(engine);
    // The empty player field means the signed-in one, so the window is centred on "ranked-500000".
    backend::LeaderboardAroundPlayerRequest req{board, count, {}, {}, {true, true, false}};
    for (auto _ : state) {
        auto got = r.service().getLeaderboardAroundPlayer(r.ticket(), req);
        if (!got.ok() || static_cast<int>(got->entries.size()) != count) {
            state.SkipWithError("short board");
        }
        benchmark::DoNotOptimize(got);
    }
    state.SetLabel("goal: at most 2 ms");
}

// A statistic write that moves the player far up or down the board, each time.
void BM_StatisticWriteAmongAMillion(benchmark::State& state, Engine engine) {
    if (skipWithoutEngine(state, engine)) return;
    Ranked& r = Ranked::get(engine);
    int i = 0;
    for (auto _ : state) {
        // The first pass writes 1000, the next 999000, and so on. Both are multiples of 500, so
        // "day" is written as 0 each time, the value this player was made with, and "stat" alone
        // moves.
        int value = (i++ % 2) ? 999000 : 1000;
        auto w = r.service().updateStatistics(r.ticket(), {{"stat", value}, {"day", value % 500}});
        if (!w.ok()) state.SkipWithError(w.error().message.c_str());
    }
    state.SetLabel("goal: at most 2 ms");
}

// Registers the ranked benchmarks once per engine. The suffix in the name lets a filter select one
// engine, and a missing PostgreSQL server shows up as skipped entries instead of absent ones.
void registerBoards() {
    for (Engine e : {Engine::Sqlite, Engine::Postgres}) {
        std::string tail = e == Engine::Sqlite ? "/sqlite" : "/postgres";
        // A single iteration, because the store is made once per process and a repeat would report
        // the same figure. Manual time makes the library use the value given to SetIterationTime.
        benchmark::RegisterBenchmark(("BM_MakeAMillionRankedPlayers" + tail).c_str(),
                                     BM_MakeAMillionRankedPlayers, e)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("BM_Top100AmongAMillion" + tail).c_str(),
                                     BM_Top100AmongAMillion, e)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_PageDeepInAMillion" + tail).c_str(),
                                     BM_PageDeepInAMillion, e)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_ThirtyAroundAPlayerAmongAMillion" + tail).c_str(),
                                     BM_AroundAPlayerAmongAMillion, e, "stat", 30)
            ->Unit(benchmark::kMillisecond);
        // The same function as the entry above, asking for one row on the statistic with many
        // ties.
        benchmark::RegisterBenchmark(("BM_OwnRankAmongTiesAmongAMillion" + tail).c_str(),
                                     BM_AroundAPlayerAmongAMillion, e, "day", 1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_StatisticWriteAmongAMillion" + tail).c_str(),
                                     BM_StatisticWriteAmongAMillion, e)
            ->Unit(benchmark::kMillisecond);
    }
}

// Registers during static initialisation, before main runs the benchmarks; the comma expression
// supplies the value for the constant. No store is made here, since Ranked::get is first called
// from a running benchmark.
const int kRegistered = (registerBoards(), 0);

}  // namespace
