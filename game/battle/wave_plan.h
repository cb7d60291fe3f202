#pragma once
// The campaign's stage plans and the numbers the waves are built from, as plain functions:
// reading a stage's plan from the stage table, the plan generated beyond stage 100, the
// stats and attacks an enemy of a table row gets at a stage, its template number, the
// release period and the boss hold. The wave manager and the balance check both use these.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "game/core/data/excel_rows.h"

namespace wave_plan {

// The last stage whose plan comes from the stage table.
inline constexpr std::int64_t kLastTableStage = 100;

// Outcome of reading a stage's plan from the stage table text.
struct StageRead {
    enum class Status {
        Ok,      // the stage's row was found and read
        NoRow,   // no row for the stage: the plan is empty
        Failed,  // the text or a row is malformed; the plan holds what was added so far
    };
    Status status = Status::Ok;
    // The day of the row being read when it failed (0 before that row's "day" was read).
    std::int32_t failedDay = 0;
};

// Adds the items of a plan text ("1:4, S:4:1, B:101 : 1") to `plan`: "S" small bosses,
// "B" bosses, otherwise normal enemies, each type as many times as its count. Blanks around
// items and parts are ignored and empty items skipped. False on a malformed item (the items
// before it stay added).
bool addPlanItems(std::string_view enemys, DayInfo& plan);

// Empties `plan` and fills it from the first row of the stage table text whose "day" is
// `stage`; rows of other stages are skipped.
StageRead readStagePlan(std::string_view stageXml, std::int64_t stage, DayInfo& plan);

// Empties `plan` and fills it with the generated plan of a stage above 100: J normal
// enemies of types drawn from 1 to K - 1 (one draw of the game's random generator each),
// one small boss of type K and, on every tenth stage, one boss of type min(I + 110, 160),
// with I = (stage - 100) / 10, K = min(I + 20, 30), J = min(I + 12, 20).
void generatePlan(std::int64_t stage, DayInfo& plan);

// The alert of a failed stage table read: "Error : stage.xml\n wave:" and the day.
std::string stageAlertText(std::int32_t failedDay);

// Every enemy of a plan, normal enemies, small bosses and bosses.
std::size_t planSize(const DayInfo& plan);

// Joins every enemy of `plan` through `join(type, boss kind)` into `list` in release order:
// the normal enemies shuffled (one draw of the game's random generator per swap), then the
// small bosses, then the bosses. False, with the list as far as it got, when one cannot join.
using EnemyJoin = std::function<engine::GameObject*(std::int32_t type, std::int32_t bossType)>;
bool joinInReleaseOrder(const DayInfo& plan, const EnemyJoin& join,
                        std::vector<engine::Ref<engine::GameObject>>& list);

// ---- one enemy -------------------------------------------------------------------------

// Boss kinds of an enemy.
inline constexpr std::int32_t kNormal = 0;
inline constexpr std::int32_t kSmallBoss = 1;
inline constexpr std::int32_t kBoss = 2;

// The template an enemy of this type and boss kind is drawn with: bosses above 120 reuse
// 101..120 (100 + type mod 20, or 120 when that is 0); every other enemy its own type.
std::int32_t templateNumber(std::int32_t enemytype, std::int32_t bossType);

// What a new enemy receives from its table row at a stage.
struct EnemyStats {
    float MaxHealth = 0;
    float atk = 0;
    float def = 0;
    float pierce = 0;
    float aspd = 0;
    float mspd = 0;
    float range_power = 0;
    bool hasRangePower = false;  // set only by a ranged attack
    std::vector<std::string> attack_types;
    std::vector<float> ranges;
};

// The row's stats, grown from stage 100 on (health and attack by PercentValue(2, S - 100),
// attack speed by PercentValue(0.2, S - 100) limited to 10..300), and its attacks: each
// "&"-joined attack is its kind letter ("n" melee, "r" ranged) and its reach; a ranged attack
// carries "_" and the divisor of its projectile damage (range_power = atk / divisor). A
// divisor that is not above 0, or missing, counts as 1, so a ranged attack never deals an
// endless or negative hit. False when a reach does not read as a number.
bool joinStats(const EnemyExcel& row, std::int64_t stage, EnemyStats& out);

// Attack speed the attack timer runs on: the enemy's own when above 0, else 10, the lowest
// speed the stage growth allows; a timer on 0 would never fire.
float attackTimerAspd(float aspd);

// Seconds between two releases before the division by the play speed:
// max(1 - 0.005 × stage, 0.3).
float releasePeriod(std::int64_t stage);

// Whether a boss at the head of the waiting enemies must stay back. `left` counts the
// enemies not dead (waiting ones and itself included), `bossesLeft` the bosses among them.
// A boss waits while three or more are left and some of them are not bosses, so it enters
// once at most two are left, or when only bosses are left (three bosses never wait forever).
bool bossWaits(std::int32_t left, std::int32_t bossesLeft);

}  // namespace wave_plan
