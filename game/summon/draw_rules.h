#pragma once
// The rules of the robot and pilot draw that do not depend on the screen: the week's pickup,
// the guarantee gauge, the countdown text, the rates of the rates panel, and the roll of one
// result (kind, grade, entry) with its booking into a copy of the player's records.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/time.h"
#include "game/core/data/excel_rows.h"
#include "game/core/data/ordered_map.h"
#include "game/core/data/records.h"
#include "game/summon/weighted_randomizer.h"

namespace draw_rules {

// Week number of a date: week 1 holds 1 January, every later week starts on a Monday.
int weekNumber(backend::TimePoint t);

// The week's pickup: a pilot when the week number leaves 1 divided by 3, else a robot.
struct Pickup {
    bool pilot = false;
    std::string key;  // robot key or pilot key
};
Pickup weeklyPickup(int week);

// The Sunday that closes the Monday-to-Sunday week of `t` (the day itself on a Sunday).
struct MonthDay {
    int month = 0, day = 0;
};
MonthDay weekEnd(backend::TimePoint t);

// Draws until the gauge is full: ceil(100 / star5); 0 when star5 is 0 or less (no guarantee).
int gaugeSize(float star5);
// A counter fills its gauge once it reaches the size (never for a size of 0).
inline bool gaugeFull(std::int32_t counter, int size) {
    return size > 0 && counter >= size;
}

// "HH:MM:SS" of whole hours (days counted in), minutes and seconds.
std::string clock(std::int64_t seconds);

// The pages of the draw screen.
enum Page { Normal = 0, Ticket4 = 1, Ticket5 = 2, PickupPage = 3 };

// What a draw reads and changes, copied from the manager so that nothing changes before the
// payment is through.
struct Book {
    UserData user;
    RobotMap robots;
    PilotMap pilots;
};

// One result, as booked.
struct Result {
    bool robot = true;
    std::string key;
    std::int32_t rank = 0;
    bool isNew = false;
    std::int32_t have = 0;                      // spare copies after the booking
    std::int32_t recallnum = 0, pickupnum = 0;  // the gauge counters after the booking
};

// The draw's inputs besides the book.
struct Draw {
    int page = Normal;
    bool pickupPilot = false;  // the week's pickup kind
    std::string pickupKey;
    int gauge = 0;          // gauge size
    bool tenDraw = false;   // the ten-draw's kind rule holds on every page
    bool tutorial = false;  // during the hub tutorial a robot not owned yet is preferred
    const OrderedMap<std::string, RobotExcel>* robotTable = nullptr;
    const OrderedMap<std::string, PilotExcel>* pilotTable = nullptr;
};

// Rolls one result and books it into `book` (tickets are spent by the caller). `forcedGrade`
// 4 or 5 is the ticket pages' grade; 0 rolls it. Nothing when the randomizer's weights are
// broken or the table has no entry to give (the book is unchanged then).
std::optional<Result> roll(const Draw& draw, Book& book,
                           WeightedRandomization::WeightedRandomizer<std::int32_t>& grades,
                           WeightedRandomization::WeightedRandomizer<bool>& kinds, int forcedGrade);

// The figures of the rates panel.
struct RateRow {
    std::string title;  // untranslated
    float rate = 0;     // percent
};
struct Rates {
    float robotGrade[3] = {0, 0, 0};  // grades 3, 4, 5
    float pilotGrade[3] = {0, 0, 0};
    std::vector<RateRow> robots, pilots;  // five-star rows, the pickup first on its page
};
inline constexpr float kRobotShare = 0.67f;
Rates rates(const DrawExcel& row, const OrderedMap<std::string, RobotExcel>& robots,
            const OrderedMap<std::string, PilotExcel>& pilots, int page, bool pickupPilot,
            const std::string& pickupKey);

}  // namespace draw_rules
