/*
 * Turns stage numbers and table text into plans, stats and timings without keeping any state of
 * its own; the only shared state it touches is the game's random generator. A plan is filled by
 * readStagePlan or generatePlan, and joinInReleaseOrder then turns it into enemies through a
 * callback that does the creating. joinStats and templateNumber give the numbers for a single
 * enemy. Malformed table text is reported through return values, and by then the output may be
 * partly filled, so callers must check the result before using it.
 */
#include "game/battle/wave_plan.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/random.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/number_text.h"
#include "game/core/data/rules_tables.h"

namespace wave_plan {

namespace {

// Returns a view into the caller's text, which must outlive it; text of blanks alone gives an
// empty view.
std::string_view trim(std::string_view s) {
    constexpr std::string_view blanks = " \t\r\n";
    auto b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

// Always returns at least one part, even for empty text, so callers may read parts[0] unchecked. A
// trailing separator yields a final empty part: "a,b," gives "a", "b" and "".
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        auto at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

// A count of zero or below adds nothing and is not treated as an error.
void addCopies(std::vector<std::int32_t>& list, std::int32_t type, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) list.push_back(type);
}

}  // namespace

bool addPlanItems(std::string_view enemys, DayInfo& plan) {
    for (std::string_view raw : split(trim(enemys), ',')) {
        std::string_view item = trim(raw);
        if (item.empty()) continue;
        std::vector<std::string_view> parts = split(item, ':');
        for (auto& p : parts) p = trim(p);
        // Without a letter the type is the first part; after "B" or "S" it is the second. "1:4"
        // adds type 1 four times to the normal list, "S:4:1" adds type 4 once to the small bosses.
        // Parts beyond the count are ignored.
        std::vector<std::int32_t>* list = &plan.dayEnemylist;
        std::size_t typeAt = 0;
        if (parts[0] == "B") {
            list = &plan.dayBosslist;
            typeAt = 1;
        } else if (parts[0] == "S") {
            list = &plan.daySmallBosslist;
            typeAt = 1;
        }
        if (parts.size() < typeAt + 2) return false;
        auto type = number_text::parseTableInt(parts[typeAt]);
        auto count = number_text::parseTableInt(parts[typeAt + 1]);
        if (!type || !count) return false;
        addCopies(*list, *type, *count);
    }
    return true;
}

StageRead readStagePlan(std::string_view stageXml, std::int64_t stage, DayInfo& plan) {
    plan.dayEnemylist.clear();
    plan.daySmallBosslist.clear();
    plan.dayBosslist.clear();
    StageRead result;
    // Stays NoRow until a matching row is met, which lets the code after the loop tell a table
    // without the stage from one that was cut short.
    result.status = StageRead::Status::NoRow;
    std::int32_t day = 0;
    TableStatus status = forEachTableRow(stageXml, [&](const TableRow& row) {
        // Reset for every row, so a row with an unreadable day is reported as 0 and not as the day
        // of the row before it.
        day = 0;
        auto dayText = row.attribute("day");
        auto parsed = dayText ? number_text::parseTableInt(*dayText) : std::nullopt;
        // An unreadable day stops the reading even if the wanted stage comes later in the table.
        if (!parsed) return false;
        day = *parsed;
        if (day != stage) return true;
        result.status = StageRead::Status::Ok;
        if (!addPlanItems(row.attribute("enemys").value_or(""), plan)) {
            result.status = StageRead::Status::Failed;
            return false;
        }
        return false;  // the first matching row is the plan: stop reading
    });
    // The row callback returns false both on success and on failure, so the table status alone
    // cannot tell them apart; a row already marked Ok means the stop was intended.
    if (status == TableStatus::Ok || result.status == StageRead::Status::Ok) return result;
    result.status = StageRead::Status::Failed;
    result.failedDay = status == TableStatus::Broken ? 0 : day;
    return result;
}

void generatePlan(std::int64_t stage, DayInfo& plan) {
    plan.dayEnemylist.clear();
    plan.daySmallBosslist.clear();
    plan.dayBosslist.clear();
    // The division drops the remainder, so difficulty rises every ten stages. Stage 150 gives i =
    // 5: 17 normal enemies of types 1 to 24, a small boss of type 25 and a boss of type 115. The
    // normal count stops growing at stage 180, k at 200 and the boss type at 600.
    const std::int64_t i = (stage - 100) / 10;
    const auto k = static_cast<std::int32_t>(std::min<std::int64_t>(i + 20, 30));
    const auto j = static_cast<std::int32_t>(std::min<std::int64_t>(i + 12, 20));
    for (std::int32_t n = 0; n < j; ++n) plan.dayEnemylist.push_back(engine::Random::range(1, k));
    plan.daySmallBosslist.push_back(k);
    if (stage % 10 == 0) {
        plan.dayBosslist.push_back(static_cast<std::int32_t>(std::min<std::int64_t>(i + 110, 160)));
    }
}

std::string stageAlertText(std::int32_t failedDay) {
    return RulesTables::alertText("stage.xml") + "\n wave:" + std::to_string(failedDay);
}

std::size_t planSize(const DayInfo& plan) {
    return plan.dayEnemylist.size() + plan.daySmallBosslist.size() + plan.dayBosslist.size();
}

bool joinInReleaseOrder(const DayInfo& plan, const EnemyJoin& join,
                        std::vector<engine::Ref<engine::GameObject>>& list) {
    // Bosses are collected apart, so that the shuffle below touches only what is in `list`. The
    // list should come in empty, as enemies already there would be shuffled too.
    std::vector<engine::Ref<engine::GameObject>> small, bosses;
    for (std::int32_t type : plan.dayEnemylist) {
        engine::GameObject* e = join(type, kNormal);
        if (!e) return false;
        list.emplace_back(e);
    }
    for (std::int32_t type : plan.daySmallBosslist) {
        engine::GameObject* e = join(type, kSmallBoss);
        if (!e) return false;
        small.emplace_back(e);
    }
    for (std::int32_t type : plan.dayBosslist) {
        engine::GameObject* e = join(type, kBoss);
        if (!e) return false;
        bosses.emplace_back(e);
    }
    std::size_t n = list.size();
    // Each round swaps the last open place with a random one up to and including itself, then
    // closes it, which makes every order equally likely. A list of one draws nothing.
    while (n > 1) {
        const auto k = static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(n)));
        --n;
        std::swap(list[k], list[n]);
    }
    list.insert(list.end(), small.begin(), small.end());
    list.insert(list.end(), bosses.begin(), bosses.end());
    return true;
}

std::int32_t templateNumber(std::int32_t enemytype, std::int32_t bossType) {
    // Type 125 becomes 105 and type 140, with remainder 0, becomes 120. Small bosses and normal
    // enemies keep their number even above 120.
    if (enemytype > 120 && bossType == kBoss) {
        std::int32_t r = enemytype % 20;
        return r == 0 ? 120 : 100 + r;
    }
    return enemytype;
}

bool joinStats(const EnemyExcel& row, std::int64_t stage, EnemyStats& out) {
    out = EnemyStats{};
    out.mspd = row.mspd;
    out.def = row.def;
    out.pierce = row.pierce;
    out.aspd = row.aspd;
    if (stage >= kLastTableStage) {
        // At stage 100 the step is 0 and the factor 1, so growth joins the table values without a
        // jump. At stage 150 it is about 2.68, turning 1000 health into about 2680.
        const float grow = BrelkoUtils::PercentValue(2.0f, stage - kLastTableStage);
        out.MaxHealth = row.hp * grow;
        out.atk = row.atk * grow;
        out.aspd = std::clamp(row.aspd * BrelkoUtils::PercentValue(0.2f, stage - kLastTableStage),
                              10.0f, 300.0f);
    } else {
        out.MaxHealth = row.hp;
        out.atk = row.atk;
    }
    for (std::string_view attack : split(row.attack_type, '&')) {
        // An empty attack, from an empty column or a doubled "&", fails the whole row.
        if (attack.empty()) return false;
        const char kind = attack[0];
        std::string rest;
        // The kind letter is dropped wherever it occurs. "r300_2" leaves "300_2": reach 300, and
        // range_power is half of atk.
        for (char c : attack)
            if (c != kind) rest += c;
        std::optional<float> reach;
        if (kind == 'r') {
            auto us = rest.find('_');
            reach = number_text::parseTableFloat(std::string_view(rest).substr(0, us));
            std::optional<float> divisor;
            if (us != std::string::npos)
                divisor = number_text::parseTableFloat(std::string_view(rest).substr(us + 1));
            const float d = divisor && *divisor > 0 && std::isfinite(*divisor) ? *divisor : 1.0f;
            // Uses the attack already grown for the stage. With several ranged attacks the last
            // one's value stays.
            out.range_power = out.atk / d;
            out.hasRangePower = true;
        } else {
            reach = number_text::parseTableFloat(rest);
        }
        if (!reach) return false;
        out.attack_types.emplace_back(1, kind);
        out.ranges.push_back(*reach);
    }
    return true;
}

float attackTimerAspd(float aspd) {
    // The comparison is also false for a speed that is not a number, so that falls back to 10 as
    // well, as does an endless one.
    return aspd > 0 && std::isfinite(aspd) ? aspd : 10.0f;
}

float releasePeriod(std::int64_t stage) {
    // Stage 60 gives 0.7 seconds; the floor of 0.3 is reached at stage 140.
    return std::max(1.0f - 0.005f * static_cast<float>(stage), 0.3f);
}

bool bossWaits(std::int32_t left, std::int32_t bossesLeft) {
    // With three left and one of them a boss, it waits; with two left it enters, and so does the
    // first of three when all three are bosses.
    return left >= 3 && left > bossesLeft;
}

}  // namespace wave_plan
