#pragma once
// The tower's numbers, as plain functions: the upgrade growth rate and level cap, the
// effective stats of a tower from its table row and the player's upgrade levels, the damage a
// hit does to it, the text of its floating damage number and the reading of the tower table.
// The tower, the defense scene and the tower upgrade screen all use these.

#include <functional>
#include <optional>
#include <string>

#include "game/core/data/excel_rows.h"
#include "game/core/data/ordered_map.h"
#include "game/core/data/records.h"

// The growth of the tower's stats per upgrade level and the highest level of each stat. The
// tower upgrade screen (TowerPopup) derives from this, so TowerPopup::charUpRate and
// TowerPopup::MaxLevel name these values.
struct TowerUpgradeRates {
    static constexpr float charUpRate = 2.0f;
    static constexpr int MaxLevel = 30;
};

// The tower's effective stats.
struct TowerStats {
    float MaxHealth = 0;
    float atk = 0;
    float aspd = 0;
    float def = 0;
};

namespace tower_rules {

// The highest defence fraction a standing tower keeps: every hit does at least 5 %.
inline constexpr float kMaxDef = 0.95f;

// Each stat of the row grown by PercentValue(charUpRate, its level). The defence is not cut
// here (the tower cuts it to kMaxDef at set-up).
TowerStats stats(const TowerExcel& row, const TowerData& levels);
// The health part alone (a health upgrade during a run).
float maxHealth(const TowerExcel& row, const TowerData& levels);

// The damage of a hit of `damage` with `pierce` on a tower of defence `def`:
// damage + damage × (pierce − def), never below 0.
float damage(float damage, float pierce, float def);

// The floating number of a hit: the ceiling for 1 and more ("{0:F0}"), one decimal below 1
// ("{0:0.#}"), nothing for 0 (the label keeps its text).
std::optional<std::string> damageText(double damage);

// Reads the tower table "XmlData/tower" into `into` (emptied first). A failing row (no name, a
// missing or malformed number, a name already read) and a missing or broken table both show
// "Error : tower.xml" through `alert` and answer false; the rows before the fault stay.
bool readTable(OrderedMap<std::string, TowerExcel>& into,
               const std::function<void(const std::string&)>& alert);

}  // namespace tower_rules
