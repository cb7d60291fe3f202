// Start-up table reading and the records of a large account.
//   Goal: all rules tables plus the localization table read in under 20 ms;
//   a large account (100 robots, 200 parts) written and read back in under 1 ms.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "game/core/data/record_json.h"
#include "game/core/data/rules_tables.h"
#include "game/core/data/stored_records.h"
#include "game/core/data/translation.h"
#include "tests/game/core/data/excel_tables.h"

namespace {

// The tables are made inside the loop so that each pass fills empty ones; making and destroying
// them is part of the measured time.
void BM_StartupTables(benchmark::State& state) {
    state.SetLabel("goal: under 20 ms");
    for (auto _ : state) {
        ExcelTables tables;
        Translation translation;
        bool ok = translation.lanuageInit(Translation::English) && tables.readAll({});
        if (!ok) state.SkipWithError("the packaged tables did not load");
        benchmark::DoNotOptimize(tables.robots);
        benchmark::DoNotOptimize(translation);
    }
}
BENCHMARK(BM_StartupTables)->Unit(benchmark::kMillisecond);

// Every rules table the game reads, battles included.
void BM_AllTables(benchmark::State& state) {
    state.SetLabel("goal: under 20 ms");
    for (auto _ : state) {
        ExcelTables tables;
        OrderedMap<std::int32_t, EnemyExcel> enemies, bosses;
        OrderedMap<std::string, TowerExcel> towers;
        Translation translation;
        // The chain stops at the first reader that fails, so a failed pass may have read just some
        // of the tables and its time means nothing.
        bool ok = translation.lanuageInit(Translation::English) && tables.readAll({}) &&
                  RulesTables::readEnemies("XmlData/enemy", "eneny.xml", enemies, {}, true) &&
                  RulesTables::readTowers(towers, {});
        auto stage = RulesTables::loadResource("XmlData/stage");
        int rows = 0;
        // One expression counts the row and gives the callback's true result: rows is 1 after the
        // first row and grows from there. A missing stage table leaves it at 0 and is reported
        // below.
        if (stage) forEachTableRow(*stage, [&](const TableRow&) { return ++rows > 0; });
        if (!ok || !stage) state.SkipWithError("the packaged tables did not load");
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_AllTables)->Unit(benchmark::kMillisecond);

// Account data computed from the loop index, so every run writes and reads the same records.
// BM_ReadLargeAccount checks for 100 robots and 200 parts; change those numbers together with the
// loops here.
struct LargeAccount {
    UserData user;
    RobotMap robots;
    InvenMap parts;
    PilotMap pilots;
    TreasureMap treasures;
    LargeAccount() {
        for (int i = 0; i < 100; ++i) {
            RobotData r;
            // The remainders vary the values within fixed ranges: rank 3 to 5, pilot 1 to 15,
            // matching the fifteen pilot keys made below. For i = 16 the rank is 4, have is 2,
            // over is 0 and the pilot is 2.
            r.rank = 3 + i % 3;
            r.have = i % 7;
            r.over = i % 4;
            r.pilot = i % 15 + 1;
            r.hp = r.atk = r.def = i % 31;
            r.wkey = "AB";
            r.skey = "CD";
            robots.insert_or_assign(std::to_string(i + 1), r);
            user.teamlist.push_back(std::to_string(i + 1));
        }
        for (int i = 0; i < 200; ++i) {
            EquipmentData p;
            // As 3 divides 6, the two remainders give six different names in all; i = 4 gives
            // "engine_5_2".
            p.f = "engine_" + std::to_string(i % 6 + 1) + "_" + std::to_string(i % 3 + 1);
            p.l = i % 30;
            p.s = 12.5f + static_cast<float>(i) * 0.37f;
            p.c = 0.0123f * static_cast<float>(i % 9);
            // Gives fractions such as 1/3 that have no short decimal form. Adding 3 keeps the
            // divisor above zero at i = 0.
            p.r1 = 1.0f / static_cast<float>(i + 3);
            p.r2 = 0.5f;
            p.r3 = 0.05f * static_cast<float>(i % 5);
            // Two letters count in base 26: 0 is "AA", 26 is "BA" and 199 is "HR". Keys repeat
            // from 676 parts on, where insert_or_assign would overwrite earlier parts and the map
            // would stay smaller than the loop count.
            std::string key{char('A' + i / 26 % 26), char('A' + i % 26)};
            parts.insert_or_assign(key, p);
        }
        for (int i = 1; i <= 15; ++i) pilots.insert_or_assign(std::to_string(i), PilotData{});
        for (int i = 1; i <= 25; ++i) treasures.insert_or_assign(std::to_string(i), TreasureData{});
    }
    // Serializes everything anew on each call, which is the work BM_WriteLargeAccount times. There
    // is no text for quests or towers, so the read benchmark decodes with those two absent.
    std::map<std::string, std::string> texts() const {
        return {{"userData", RecordJson::write(user)},
                {"robotList", RecordJson::writeMap(robots)},
                {"invenList", RecordJson::writeMap(parts)},
                {"pilotList", RecordJson::writeMap(pilots)},
                {"TreasureList", RecordJson::writeMap(treasures)},
                {"lobbyData", RecordJson::write(LobbyData{})}};
    }
};

void BM_WriteLargeAccount(benchmark::State& state) {
    state.SetLabel("goal: under 1 ms");
    LargeAccount account;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto texts = account.texts();
        // Reset on each pass so that the counter is the size of one write, not a sum over all
        // passes. The record names are not counted.
        bytes = 0;
        for (const auto& [k, v] : texts) bytes += v.size();
        benchmark::DoNotOptimize(texts);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteLargeAccount)->Unit(benchmark::kMicrosecond);

void BM_ReadLargeAccount(benchmark::State& state) {
    state.SetLabel("goal: under 1 ms");
    // The temporary account is gone after this statement; the map owns its strings, so the loop
    // can go on reading them.
    auto texts = LargeAccount().texts();
    for (auto _ : state) {
        // New, empty targets on each pass, so no pass finds records left by the one before; their
        // construction and destruction are timed too.
        LobbyData lobby;
        UserData user;
        QuestMap quests;
        TreasureMap treasures;
        RobotMap robots;
        PilotMap pilots;
        TowerMap towers;
        InvenMap parts;
        RecordLoad load = decodeStoredRecords(
            texts, {lobby, user, quests, treasures, robots, pilots, towers, parts});
        // The counts are checked as well as completeness, so a quick decode that lost robots or
        // parts is not reported as a good time.
        if (!load.complete() || robots.size() != 100 || parts.size() != 200) {
            state.SkipWithError("the account did not decode");
        }
        benchmark::DoNotOptimize(parts);
    }
}
BENCHMARK(BM_ReadLargeAccount)->Unit(benchmark::kMicrosecond);

void BM_GetString(benchmark::State& state) {
    state.SetLabel("no goal: a lookup for reference");
    Translation t;
    // An error set before the loop makes the library skip the loop, so no lookup runs without its
    // table.
    if (!t.lanuageInit(Translation::English)) state.SkipWithError("no localization table");
    const std::string texts[] = {"시스템", "서버에 접속할 수 없습니다. 다시 시도해 주세요",
                                 "번역이 없는 문장"};
    std::size_t i = 0;
    for (auto _ : state) {
        // The index cycles 0, 1, 2, 0, so the reported time is an average over the three texts,
        // the last of which says it has no translation.
        benchmark::DoNotOptimize(t.getString(texts[i++ % 3]));
    }
}
BENCHMARK(BM_GetString);

}  // namespace
