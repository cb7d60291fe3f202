#pragma once
// The base defense's wave numbers, as plain functions: the plan of a wave (the defense has no
// stage table: a formula of the wave number), an attacker's stats at a wave, the release
// period and the boss hold. The defense's wave manager (DefenseManager) uses these; the stats
// growth, the attack parsing and the boss pictures are the campaign's (wave_plan.h).

#include <cstdint>

#include "game/battle/wave_plan.h"
#include "game/core/data/excel_rows.h"

namespace defense_waves {

// Empties `plan` and fills it for wave `wave` (1 or more), with t = wave / 15 and
// A = min(t + 2, 30): min(wave / 2 + 20, 100) normal attackers of types drawn from 1 to A - 1
// (one draw of the game's random generator each), three small bosses of type A and, on every
// tenth wave, one boss of type min(t + 101, 160).
void readDayInfo(std::int64_t wave, DayInfo& plan);

// What an attacker of this table row receives at a wave: the campaign's join (health and
// attack grown by PercentValue(2, wave - 100) from wave 100 on, attack speed by
// PercentValue(0.2, wave - 100) limited to 10..300, the attacks and the projectile power), with
// the walking speed × 1.5. False when an attack's reach does not read as a number.
bool joinStats(const EnemyExcel& row, std::int64_t wave, wave_plan::EnemyStats& out);

// Seconds between two releases before the division by the play speed:
// max(0.2 - 0.001 × wave, 0.05).
float releasePeriod(std::int64_t wave);

// A boss at the head of the waiting attackers stays back while more than four attackers of
// the wave are not dead (itself included).
inline bool bossWaits(std::int32_t left) {
    return left > 4;
}

}  // namespace defense_waves
