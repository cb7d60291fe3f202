/*
 * Turns an artefact's owned level and table value into a share of a stat, which term returns and
 * weakenEnemy subtracts.
 */
#include "game/summon/artefacts.h"

#include <string>

float Artefacts::term(std::string_view key, float base) const {
    const TreasureData* rec = owned_.get(key);
    const TreasureExcel* row = table_.get(key);
    if (rec == nullptr || row == nullptr || rec->lv == 0) return 0.0f;
    return base * static_cast<float>(rec->lv) * row->value * 0.01f;
}

float Artefacts::weakenEnemy(artefact::EnemyStat stat, int bossType, float value) const {
    // Pierce (2) on a boss gives 16 + 4 + 1 = 21.
    int key = 16 + 2 * static_cast<int>(stat);
    if (bossType == 2) {
        key += 1;
    } else if (bossType != 0) {
        return value;
    }
    return value - term(std::to_string(key), value);
}
