#pragma once
// Robot parts: the part identity "kind_grade_variant" (such as "cpu_4_2"), the four kinds with
// the robot slot each fits, a fitted part's effective values, the reinforcement class letters
// and the roll of a new part out of a part box.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/core/data/excel_rows.h"
#include "game/core/data/ordered_map.h"
#include "game/core/data/records.h"

class GameManager;

namespace part {

// The kind word of an identity: the text before the first "_".
std::string kindOf(std::string_view f);
// The grade piece of an identity as text (the second "_"-piece), "" when there is none.
std::string gradeTextOf(std::string_view f);
// The grade as a number, 0 when it does not read as one.
int gradeOf(std::string_view f);

// Level growth rate of a kind's main stat: engine 5, battery 1, cpu 2, metal 5 (0 otherwise).
float growthRate(std::string_view kind);

// The robot's slot field for a kind (wkey engine, skey battery, hkey cpu, akey metal); null for
// an unknown kind.
std::string RobotData::*slotOf(std::string_view kind);

// The part fitted in a slot: the record when the slot holds a key of the inventory, else null.
const EquipmentData* fitted(const InvenMap& inven, const std::string& slotKey);

// Main stat added by a fitted part: s × PercentValue(k, l) + s × r1.
float mainStat(const EquipmentData& p, float k);
// Critical chance added by a fitted part: c + c × r2.
float critical(const EquipmentData& p);
// Attack range an engine adds: bonus + bonus × r3.
float rangeBonus(const EquipmentData& p, float bonus);
// Move speed a battery, cpu or metal part takes away: bonus − bonus × r3.
float speedPenalty(const EquipmentData& p, float bonus);

// "SS" above 2, "S" above 1.5, "A" above 0.5, "B" above 0, else "C".
std::string reinforceClass(float f);

// A value from a range text: "a~b" a uniform float from the engine's generator in [a, b], both
// included; "a" exactly a. Pieces after the second are ignored; a piece that is no number
// counts as 0.
float rollRange(std::string_view text);

// Whether box row `boxKey` exists and its grade weights add up to 1 (a roll can be made).
bool boxRolls(const GameManager& gm, const std::string& boxKey);

// Re-orders the inventory by the grade piece of `f` (as text), highest first; parts of one grade
// keep their order.
void sortByGrade(InvenMap& inven);

// Rolls a new part from box row `boxKey` into `inven` under a key that is free there and
// re-orders it by grade; nothing is saved. Nothing when the box has no row, its weights do not
// add up to 1, or the rolled identity has no part-table row.
std::optional<std::string> rollInto(const GameManager& gm, InvenMap& inven,
                                    const std::string& boxKey);

// A new part of identity `f` with its values rolled from the row's ranges; nothing when the
// part table has no row `f`.
std::optional<EquipmentData> rollPart(const GameManager& gm, const std::string& f);

// Rolls a new part from box row `boxKey` into `gm.invenList` (sorted by grade afterwards) and
// queues "invenList" for saving. Nothing when the box has no row, its weights do not add up to
// 1, or the rolled identity has no part-table row.
std::optional<std::string> rollFromBox(GameManager& gm, const std::string& boxKey);

}  // namespace part
