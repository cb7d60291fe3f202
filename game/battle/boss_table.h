#pragma once
// The raid table "XmlData/boss": one row per raid stage with the boss's enemy number, its
// stats, its attacks and the reward of a win. The hub's raid list reads the enemy numbers
// (day and enemy only), the raid reads the whole row; both go through this one reader.
//
// Rows are the elements whose lower-cased name is "t", read in file order. A row matches a
// stage when its day equals the stage, or when its day is 20 and the stage is 21 or more, so
// stages beyond 20 fight the boss of day 20 unless a row of their own day comes first. The
// first matching row is used and reading stops there.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/core/data/excel_rows.h"

struct BossRow {
    std::int32_t day = 0;
    // The boss's enemy number: template "Prefabs/enemy/enemy{enemy}".
    std::int32_t enemy = 0;
    // hp, atk, def, pierce, aspd, mspd and attack_type.
    EnemyExcel stats;
    // An item key, ":" and an amount.
    std::string reward;
};

// What the lookup reads of the matching row.
enum class BossRowFields {
    EnemyOnly,  // day and enemy (the hub's list)
    Full,       // every attribute (the raid)
};

struct BossRowLookup {
    enum class Status {
        Found,
        NoRow,      // no row matches the stage (or the table is missing or not XML)
        Malformed,  // a row before the match has no readable day, or the match lacks a field
    };
    Status status = Status::NoRow;
    BossRow row;
    // The day of the row that failed (0 when its day did not read).
    std::int32_t badDay = 0;
};

// Whether a row of `day` is the row of raid stage `stage`.
bool bossRowMatches(std::int32_t day, std::int64_t stage);

// Looks the stage's row up in the table's text.
BossRowLookup findBossRow(std::string_view xml, std::int64_t stage, BossRowFields fields);
// The same on the packaged table "XmlData/boss".
BossRowLookup findBossRow(std::int64_t stage, BossRowFields fields);
