#pragma once
// The six rules tables that RulesTables::readExels fills, side by side, for the tests and
// benchmarks that read them.

#include <string>

#include "game/core/data/rules_tables.h"

struct ExcelTables {
    OrderedMap<std::string, RobotExcel> robots;
    OrderedMap<std::string, QuestExcel> quests;
    OrderedMap<std::string, EquipmentExcel> parts;
    OrderedMap<std::string, TreasureExcel> treasures;
    OrderedMap<std::string, DrawExcel> draws;
    OrderedMap<std::string, PilotExcel> pilots;

    // Reads all six into the maps above, as the manager does.
    bool readAll(const TableAlert& alert) {
        return RulesTables::readExels(robots, quests, parts, treasures, draws, pilots, alert);
    }
};
