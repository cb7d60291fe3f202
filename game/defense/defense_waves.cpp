/*
 * Derives a wave's attacker lists, stats and release period from its number.
 */
#include "game/defense/defense_waves.h"

#include <algorithm>

#include "engine/core/random.h"

namespace defense_waves {

void readDayInfo(std::int64_t wave, DayInfo& plan) {
    plan.dayEnemylist.clear();
    plan.daySmallBosslist.clear();
    plan.dayBosslist.clear();
    // Wave 30 gives t = 2, a = 4, n = 35 and, as a multiple of 10, one boss entry of 103.
    const std::int64_t t = wave / 15;
    const auto a = static_cast<std::int32_t>(std::min<std::int64_t>(t + 2, 30));
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(wave / 2 + 20, 100));
    for (std::int32_t i = 0; i < n; ++i) plan.dayEnemylist.push_back(engine::Random::range(1, a));
    for (int i = 0; i < 3; ++i) plan.daySmallBosslist.push_back(a);
    if (wave % 10 == 0)
        plan.dayBosslist.push_back(static_cast<std::int32_t>(std::min<std::int64_t>(t + 101, 160)));
}

bool joinStats(const EnemyExcel& row, std::int64_t wave, wave_plan::EnemyStats& out) {
    if (!wave_plan::joinStats(row, wave, out)) return false;
    // Replaces the speed of the shared join, so it must follow that call.
    out.mspd = row.mspd * 1.5f;
    return true;
}

// Falls from 0.2 by 0.001 per wave and stays at 0.05 from wave 150.
float releasePeriod(std::int64_t wave) {
    return std::max(0.2f - 0.001f * static_cast<float>(wave), 0.05f);
}

}  // namespace defense_waves
