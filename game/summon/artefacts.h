#pragma once
// Artefacts: one record per artefact key ("1" to "25") with its level and spare copies, and
// what each key does at its level. Keys "1" to "15" raise the owner's robots, "16" to "25"
// weaken the enemies (even keys ordinary enemies, odd keys bosses).
//
// On robots the bonus is base × lv × value × 0.01 of the robot table's stat (keys "1" to "12")
// or of the riding pilot's share (keys "13" to "15"); on enemies the stat loses
// stat × lv × value × 0.01. An artefact without a record, at level 0, or without a table row
// does nothing.

#include <string_view>

#include "game/core/data/excel_rows.h"
#include "game/core/data/ordered_map.h"
#include "game/core/data/records.h"

namespace artefact {

// Robot-side keys.
inline constexpr std::string_view Hp = "1", Atk = "2", Def = "3", Avoid = "4", Crt = "5",
                                  CrtPwr = "6", Pierce = "7", Range = "8", Mspd = "9", Aspd = "10",
                                  SkillSpd = "11", SkillPwr = "12", PilotHp = "13", PilotAtk = "14",
                                  PilotDef = "15";

// The stats an enemy artefact weakens; the key is 16 + 2 × stat for ordinary enemies and one
// more for bosses.
enum class EnemyStat { Hp = 0, Def = 1, Pierce = 2, Aspd = 3, Mspd = 4 };

}  // namespace artefact

// One player's artefacts with the artefact table.
class Artefacts {
  public:
    Artefacts(const TreasureMap& owned, const OrderedMap<std::string, TreasureExcel>& table)
        : owned_(owned), table_(table) {}

    // The bonus of artefact `key` on `base`: ((base × lv) × value) × 0.01 in single precision,
    // 0 when the artefact does nothing.
    float term(std::string_view key, float base) const;
    // base + term(key, base): the stat raised by the artefact.
    float raised(std::string_view key, float base) const { return base + term(key, base); }

    // An enemy's stat after the local player's artefacts: stat − stat × lv × value × 0.01 with
    // the key of that stat for the enemy's boss type (0 ordinary, 2 boss; type 1 takes none).
    float weakenEnemy(artefact::EnemyStat stat, int bossType, float value) const;

  private:
    const TreasureMap& owned_;
    const OrderedMap<std::string, TreasureExcel>& table_;
};
