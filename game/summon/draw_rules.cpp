/*
 * Rolls one draw against a book of the player's records and counters, and works out the calendar
 * week, weekly pickup, gauge length and odds. A roll settles kind and grade first, then takes the
 * pickup or a random table row, and only then writes to the book. It reads the counters and owned
 * robots left by the roll before it, so the draws of a ten-draw belong in sequence on the same
 * book. A roll that yields nothing leaves the book as it was.
 */
#include "game/summon/draw_rules.h"

#include <chrono>
#include <cmath>

#include "engine/core/random.h"
#include "engine/text/format.h"

namespace draw_rules {

namespace {

using namespace std::chrono;

int weekday(sys_days d) {
    return static_cast<int>(std::chrono::weekday(d).c_encoding());
}

}  // namespace

// Weeks start on Monday and the one holding January 1 is week 1. o counts the days from that
// week's Monday to January 1: if January 1 is a Wednesday, o is 2, and January 6 with d = 5 gives
// (5 + 2) / 7 + 1 = 2.
int weekNumber(backend::TimePoint t) {
    const sys_days day = floor<days>(t);
    const year_month_day ymd(day);
    const sys_days jan1 = sys_days(ymd.year() / January / 1);
    const int d = static_cast<int>((day - jan1).count());
    const int o = (weekday(jan1) - 1 + 7) % 7;
    return (d + o) / 7 + 1;
}

Pickup weeklyPickup(int week) {
    static constexpr int robots[10] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    static constexpr int pilots[4] = {1, 9, 3, 15};
    Pickup p;
    // Every third week features a pilot: weeks 1, 4, 7 and 10 give pilots 9, 1, 15 and 3, while
    // week 5 gives robot 26. A negative week would index before the arrays.
    p.pilot = week % 3 == 1;
    p.key = std::to_string(p.pilot ? pilots[week % 4] : robots[week % 10]);
    return p;
}

MonthDay weekEnd(backend::TimePoint t) {
    sys_days day = floor<days>(t);
    const int wd = weekday(day);
    // Sunday is 0 and already ends the week; a Wednesday (3) moves on by 4 days.
    if (wd != 0) day += days(7 - wd);
    const year_month_day ymd(day);
    return {static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

int gaugeSize(float star5) {
    // The negated test also turns NaN into 0. A rate of 3 percent gives ceil(33.3) = 34 draws; the
    // cap below keeps a tiny rate from overflowing the int.
    if (!(star5 > 0.0f)) return 0;
    const float n = std::ceil(100.0f / star5);
    return n > 1e6f ? 1000000 : static_cast<int>(n);
}

std::string clock(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    return engine::format("{0:00}:{1:00}:{2:00}", seconds / 3600, (seconds / 60) % 60,
                          seconds % 60);
}

namespace {

// The roll's kind (robot or pilot) and grade, before the page's rules bend them.
struct Kind {
    bool robot = true;
    int grade = 0;
    // The page's guarantee gauge is full.
    bool full = false;
};

std::optional<Kind> rollKind(const Draw& draw, const Book& book,
                             WeightedRandomization::WeightedRandomizer<std::int32_t>& grades,
                             WeightedRandomization::WeightedRandomizer<bool>& kinds,
                             int forcedGrade) {
    const std::int32_t counter = draw.page == Normal       ? book.user.recallnum
                                 : draw.page == PickupPage ? book.user.pickupnum
                                                           : 0;
    Kind k;
    k.full = (draw.page == Normal || draw.page == PickupPage) && gaugeFull(counter, draw.gauge);
    k.grade = forcedGrade;
    try {
        k.robot = kinds.GetNext();
        // A forced grade of 4 or 5 skips the grade roll; other values are replaced by it, or by 5
        // when the gauge is full.
        if (forcedGrade != 4 && forcedGrade != 5) {
            const std::int32_t r = grades.GetNext();
            k.grade = k.full ? 5 : r;
        }
    } catch (const WeightedRandomization::WeightSumError&) {
        return std::nullopt;
    }
    // Order matters, as later rules win: a team of fewer than five robots gets a robot, but a full
    // gauge on the pickup page or in a ten-draw takes the pickup's kind, and a ticket page
    // overrides rolled and forced grades alike.
    if (book.robots.size() < 5) k.robot = true;
    if ((draw.tenDraw || draw.page == PickupPage) && k.full) k.robot = !draw.pickupPilot;
    if (draw.page == Ticket4) k.grade = 4;
    if (draw.page == Ticket5) k.grade = 5;
    return k;
}

// A key of the kind and grade at random (during the hub tutorial a robot the team does not
// own yet, where there is one); false when the tables have none.
bool pickFromTable(const Draw& draw, const Book& book, const Kind& k, Result& res) {
    std::vector<std::pair<std::string, std::int32_t>> all, fresh;
    auto consider = [&](const std::string& key, std::int32_t rank, bool owned) {
        if (rank != k.grade) return;
        all.emplace_back(key, rank);
        if (!owned) fresh.emplace_back(key, rank);
    };
    if (k.robot) {
        for (const auto& [key, row] : *draw.robotTable)
            consider(row.index, row.rank, book.robots.contains(row.index));
    } else {
        for (const auto& [key, row] : *draw.pilotTable)
            consider(row.name, row.rank, book.pilots.contains(row.name));
    }
    // During the hub tutorial the drawn robot must be one the team can take in.
    const auto& pool = draw.tutorial && k.robot && !fresh.empty() ? fresh : all;
    if (pool.empty()) return false;
    const auto& pick =
        pool[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(pool.size())))];
    res.key = pick.first;
    res.rank = pick.second;
    return true;
}

// One more of `key` in `owned`, or a new record of `rank`.
template <class Map>
void addOne(Map& owned, Result& res) {
    if (auto* r = owned.get(res.key)) {
        r->have += 1;
        res.have = r->have;
    } else {
        typename Map::mapped_type fresh;
        fresh.rank = res.rank;
        owned.insert_or_assign(res.key, fresh);
        res.isNew = true;
        res.have = fresh.have;
    }
}

// The booking: the drawn robot or pilot and the counters.
void bookDraw(const Draw& draw, Book& book, bool pickupKind, Result& res) {
    // Counted before the reset below, so drawing the pickup leaves the counter at 0, not 1.
    if (draw.page == PickupPage) book.user.pickupnum += 1;
    if (res.robot)
        addOne(book.robots, res);
    else
        addOne(book.pilots, res);
    book.user.draws += 1;
    // The key alone is not enough, since a robot and a pilot may share one; the kind must match
    // too.
    if (res.key == draw.pickupKey && pickupKind) book.user.pickupnum = 0;
    if (draw.page == Normal) book.user.recallnum = res.rank == 5 ? 0 : book.user.recallnum + 1;
    res.recallnum = book.user.recallnum;
    res.pickupnum = book.user.pickupnum;
}

}  // namespace

std::optional<Result> roll(const Draw& draw, Book& book,
                           WeightedRandomization::WeightedRandomizer<std::int32_t>& grades,
                           WeightedRandomization::WeightedRandomizer<bool>& kinds,
                           int forcedGrade) {
    if (!draw.robotTable || !draw.pilotTable) return std::nullopt;
    const auto k = rollKind(draw, book, grades, kinds, forcedGrade);
    if (!k) return std::nullopt;
    const bool robot = k->robot;

    Result res;
    res.robot = robot;
    const bool pickupKind = robot != draw.pickupPilot;
    bool pickup = false;
    // A full gauge skips the chance roll; otherwise a five-star of the pickup's kind has an 80
    // percent chance to be the pickup outright. If its table lacks the key, the draw falls through
    // to the table pick.
    if (draw.page == PickupPage && k->grade == 5 && pickupKind &&
        (k->full || engine::Random::value() < 0.8f)) {
        pickup = robot ? draw.robotTable->contains(draw.pickupKey)
                       : draw.pilotTable->contains(draw.pickupKey);
    }
    if (pickup) {
        res.key = draw.pickupKey;
        res.rank =
            robot ? draw.robotTable->get(res.key)->rank : draw.pilotTable->get(res.key)->rank;
    } else if (!pickFromTable(draw, book, *k, res)) {
        return std::nullopt;
    }
    bookDraw(draw, book, pickupKind, res);
    return res;
}

Rates rates(const DrawExcel& row, const OrderedMap<std::string, RobotExcel>& robots,
            const OrderedMap<std::string, PilotExcel>& pilots, int page, bool pickupPilot,
            const std::string& pickupKey) {
    const float r = kRobotShare;
    const float q = 1.0f - kRobotShare;
    Rates out;
    const float grade[3] = {row.star3, row.star4, row.star5};
    for (int i = 0; i < 3; ++i) {
        out.robotGrade[i] = grade[i] * r;
        out.pilotGrade[i] = grade[i] * q;
    }
    auto fill = [&](auto& table, bool pilotKind, float share, auto keyOf,
                    std::vector<RateRow>& rows) {
        // With a five-star rate of 3 and four other titles, the pickup's row gets 2.4 and the
        // others 0.15 each, before the kind's share is applied. Without a pickup, five titles get
        // 0.6 each.
        const bool withPickup = page >= PickupPage && pickupPilot == pilotKind;
        std::vector<std::string> titles;
        if (withPickup) {
            if (const auto* p = table.get(pickupKey))
                rows.push_back({p->title, (0.8f * row.star5) * share});
        }
        for (const auto& [key, e] : table)
            if (e.rank == 5 && !(withPickup && keyOf(e) == pickupKey)) titles.push_back(e.title);
        // n may be 0, but then the loop below does not run and nothing is divided by it.
        const float n = static_cast<float>(titles.size());
        for (const auto& t : titles) {
            const float rate =
                withPickup ? (row.star5 * 0.2f / n) * share : (row.star5 / n) * share;
            rows.push_back({t, rate});
        }
    };
    fill(
        robots, false, r, [](const RobotExcel& e) { return e.index; }, out.robots);
    fill(
        pilots, true, q, [](const PilotExcel& e) { return e.name; }, out.pilots);
    return out;
}

}  // namespace draw_rules
