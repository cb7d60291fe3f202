#pragma once
// Reading the rules tables.
//
// One reading rule for every table: the text is read in document order; every element whose
// name, lower-cased, is "t" is one row (nesting is not considered, other nodes are skipped).
// Attributes are taken by their exact names; integer fields parse as int32, float fields as
// single precision, and an absent or unparsable number fails the row. The row goes into its
// map under its key; a missing key or one already there fails the row too. A failed row
// shows the alert "Error : {file}.xml" and reading stops there: rows before it stay.
// A document that is not well-formed XML (or a missing resource) fails the reading at the
// point of the fault without an alert; rows whose start tag lies wholly before the fault
// have been read.

#include <cstdint>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <tuple>

#include "game/core/data/excel_rows.h"
#include "game/core/data/number_text.h"
#include "game/core/data/ordered_map.h"

enum class TableStatus {
    Ok,
    RowFailed,  // a row's number or key was bad: the caller shows the alert
    Broken,     // the text is not well-formed XML or the resource is missing: no alert
};

// Shows an alert text (GameManager::AlertDialog with one closable button and no callback).
using TableAlert = std::function<void(const std::string&)>;

// One element of a table document.
class TableRow {
  public:
    explicit TableRow(pugi::xml_node node) : node_(node) {}
    std::string_view name() const { return node_.name(); }
    // The attribute of exactly this name, or nothing.
    std::optional<std::string_view> attribute(std::string_view name) const;

  private:
    pugi::xml_node node_;
};

// Walks the rows of a document ("t" elements in any letter case); stops when `onRow`
// returns false (RowFailed).
TableStatus forEachTableRow(std::string_view xml,
                            const std::function<bool(const TableRow&)>& onRow);
// Walks every element of a document, whatever its name.
TableStatus forEachElement(std::string_view xml, const std::function<bool(const TableRow&)>& onRow);

namespace rules_detail {

inline bool readValue(std::string_view text, std::int32_t& out) {
    auto v = number_text::parseTableInt(text);
    if (!v) return false;
    out = *v;
    return true;
}
inline bool readValue(std::string_view text, float& out) {
    auto v = number_text::parseTableFloat(text);
    if (!v) return false;
    out = *v;
    return true;
}

template <class Row, class T>
bool readField(const TableRow& row, Row& out, const TableField<Row, T>& f) {
    auto text = row.attribute(f.attribute);
    if constexpr (std::is_same_v<T, std::string>) {
        out.*(f.member) = text ? std::string(*text) : std::string();
        return true;
    } else {
        return text && readValue(*text, out.*(f.member));
    }
}

// Rates that divide a period must be above 0: a robot's attack rate and a pilot's item
// speeds (a 0 would make an endless attack or cooldown period). Other rows have none.
inline bool soundRow(const RobotExcel& r) {
    return r.aspd > 0;
}
inline bool soundRow(const PilotExcel& p) {
    return p.bombspd > 0 && p.shieldspd > 0 && p.boosterspd > 0;
}
template <class Row>
bool soundRow(const Row&) {
    return true;
}

}  // namespace rules_detail

// Fills a row from its attributes; false when a number is absent or does not parse.
template <class Row>
bool readTableRow(const TableRow& row, Row& out) {
    return std::apply(
        [&](const auto&... f) { return (rules_detail::readField(row, out, f) && ...); },
        TableFields<Row>::list);
}

class RulesTables {
  public:
    // "Error : robot.xml" for the file name "robot.xml".
    static std::string alertText(std::string_view fileName);
    // The file name of a resource path: "XmlData/robot" -> "robot.xml".
    static std::string fileNameOf(std::string_view resource);

    // Rows of a string-keyed table, keyed by the row's first field (its attribute must be
    // present and new). Adds to what `into` holds.
    template <class Row>
    static TableStatus readText(std::string_view xml, OrderedMap<std::string, Row>& into) {
        constexpr std::string_view keyAttribute = std::get<0>(TableFields<Row>::list).attribute;
        return forEachTableRow(xml, [&](const TableRow& t) {
            Row row;
            if (!readTableRow(t, row) || !rules_detail::soundRow(row)) return false;
            if (!t.attribute(keyAttribute)) return false;
            const std::string& key = row.*(std::get<0>(TableFields<Row>::list).member);
            if (into.contains(key)) return false;
            into.insert_or_assign(key, std::move(row));
            return true;
        });
    }

    // Rows of the enemy or boss table, keyed by the int32 attribute "enemy".
    static TableStatus readEnemyText(std::string_view xml,
                                     OrderedMap<std::int32_t, EnemyExcel>& into);

    // A table resource read by the rule; a failed row alerts with the resource's file name.
    // Returns false on any failure.
    template <class Row>
    static bool read(std::string_view resource, OrderedMap<std::string, Row>& into,
                     const TableAlert& alert) {
        auto text = loadResource(resource);
        if (!text) return false;
        return finish(readText(*text, into), fileNameOf(resource), alert);
    }

    // The enemy table ("XmlData/enemy", alert file name "eneny.xml") or the boss table
    // ("XmlData/boss", "boss.xml"). A failed row alerts; with `alertWhenBroken` (the enemy
    // table's readers) a missing resource or a broken document alerts as well.
    static bool readEnemies(std::string_view resource, std::string_view alertFileName,
                            OrderedMap<std::int32_t, EnemyExcel>& into, const TableAlert& alert,
                            bool alertWhenBroken);

    // The tower table "XmlData/tower" (alert "Error : tower.xml").
    static bool readTowers(OrderedMap<std::string, TowerExcel>& into, const TableAlert& alert);

    // Re-orders the robot rows by rank, highest first, keeping table order within a rank.
    static void orderRobotsByRank(OrderedMap<std::string, RobotExcel>& robots);

    // The robot table, then ordered by rank (not when the reading failed).
    static bool readRobots(OrderedMap<std::string, RobotExcel>& into, const TableAlert& alert);

    // The six tables the manager owns, in the order robot, quest, equipment, treasure, draw,
    // pilot, adding to the maps; stops at the first table that fails (the later maps stay as
    // they were). Returns false on failure.
    static bool readExels(OrderedMap<std::string, RobotExcel>& RobotExcels,
                          OrderedMap<std::string, QuestExcel>& QuestExcels,
                          OrderedMap<std::string, EquipmentExcel>& EquipmentExcels,
                          OrderedMap<std::string, TreasureExcel>& TreasureExcels,
                          OrderedMap<std::string, DrawExcel>& DrawExcels,
                          OrderedMap<std::string, PilotExcel>& PilotExcels,
                          const TableAlert& alert);

    // The text of a resource under the resource root, or nothing when it is missing.
    static std::optional<std::string> loadResource(std::string_view resource);

  private:
    static bool finish(TableStatus status, std::string_view fileName, const TableAlert& alert);
};
