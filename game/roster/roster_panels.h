#pragma once
// Pieces of the robot and pilot panels that the robot screen, the pilot screen and the other
// player's view fill alike: labels, the figure's punch, the riding pilot, the pilot's battle
// items and the level rows.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/skeleton/skeleton_data.h"
#include "game/core/data/records.h"
#include "game/roster/robot_stats.h"

namespace engine {
class SkeletonAnimation;
}  // namespace engine
struct PilotExcel;

namespace roster_panels {

// The Korean caption of a robot job (0 defence .. 4 sniper), null for another.
const char* jobLabel(int job);

// The currency picture of a cost letter: "i_ruby", "i_gold", "i_bolt"; "" for another letter.
std::string currencySprite(std::string_view letter);

// The front and back reach of a "skill_end_{front}_{back}" event name, in skeleton units.
void skillReach(const std::string& name, float& front, float& back);

// The skeleton data of the figure in template `path`; none when there is no such template.
engine::SkeletonDataRef figureData(const std::string& path);

// Shows the figure of template `path` (kept as it is when there is none), punching once and
// then idling.
void punchOnce(engine::SkeletonAnimation& skel, const std::string& path);

// The slot of the pilot a robot carries: its picture, or the slot's "empty" one for none.
void showRidingPilot(engine::GameObject& slot, std::int32_t pilot, const std::string& atlas);

// The battle-item values of a pilot under `des` ("bombpwr/num" .. "boosterspd/num").
void showPilotItems(engine::GameObject& des, const PilotExcel& T);

// A robot's speed, critical chance and power, attack speed and pierce under `des`
// ("mspd/num" .. "pierce/num"), as the robot screen and the other player's view show them.
void showRobotBaseStats(engine::GameObject& des, const DerivedStats& d);

// A level row: the value text "des", the gauge "hp" and the level "level" against the cap.
void showLevelRow(engine::GameObject& row, const std::string& des, std::int32_t level,
                  std::int32_t cap);

// A level row with its upgrade button: as showLevelRow, plus the success rate "rate" and the
// price "up" of the table cost ("r:40", "g:1000"...; a row whose cost names no known currency
// cannot be bought). Returns the success rate.
float showUpgradeRow(engine::GameObject& row, const std::string& des, std::int32_t level,
                     std::int32_t cap, const std::string& cost);

// Re-orders a robot or pilot map: grade, then transcendence, highest first; equal records keep
// their order.
template <class Record>
void sortByGrade(OrderedMap<std::string, Record>& list) {
    std::vector<std::pair<std::string, Record>> entries;
    for (const auto& [k, v] : list) entries.emplace_back(k, v);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (a.second.rank != b.second.rank) return a.second.rank > b.second.rank;
        return a.second.over > b.second.over;
    });
    OrderedMap<std::string, Record> sorted;
    for (auto& [k, v] : entries) sorted.insert_or_assign(k, std::move(v));
    list = std::move(sorted);
}

// The identities ("engine_3_1"...) of the parts a robot wears, "{kind}_0_0" for an empty slot.
struct FittedParts {
    std::string engine, cpu, metal, battery;
};
FittedParts fittedParts(const RobotData& robot, const InvenMap& inven);

}  // namespace roster_panels
