/*
 * Holds the arithmetic and dice of an enemy's life: weakening at summon, flinching when hit, and
 * loot at death. Nothing is stored between calls; results depend on the arguments and, for
 * flinches and drops, on the shared random generator. The boss kind selects the key table and the
 * odds.
 */
#include "game/battle/enemy_rules.h"

#include "engine/core/random.h"

namespace enemy_rules {

namespace {
// Position matters: entry i of either table lowers target i in applyDebuffs, so reordering one
// side alone would weaken the wrong stat.
constexpr std::string_view kNormalKeys[5] = {"16", "18", "20", "22", "24"};
constexpr std::string_view kBossKeys[5] = {"17", "19", "21", "23", "25"};
}  // namespace

const std::string_view* debuffKeys(std::int32_t bossType) {
    if (bossType == 0) return kNormalKeys;
    if (bossType == 2) return kBossKeys;
    return nullptr;
}

// A stat of 100 at level 5 and value 3 becomes 85; at level 40 it would be -20 and is raised to
// 10.
float debuffed(float stat, std::int32_t lv, float value) {
    float v = stat + stat * static_cast<float>(lv) * value * -0.01f;
    if (stat > 0) {
        const float least = stat * 0.1f;
        // Written as a negation so that a NaN result also falls back to the floor.
        if (!(v >= least)) v = least;
    }
    return v;
}

void applyDebuffs(DebuffedStats& stats, std::int32_t bossType, const TreasureMap& owned,
                  const OrderedMap<std::string, TreasureExcel>& table) {
    const std::string_view* keys = debuffKeys(bossType);
    if (!keys) return;
    float* targets[5] = {&stats.MaxHealth, &stats.def, &stats.pierce, &stats.aspd, &stats.mspd};
    for (int i = 0; i < 5; ++i) {
        auto have = owned.find(std::string(keys[i]));
        if (have == owned.end()) continue;
        auto row = table.find(std::string(keys[i]));
        // An owned artefact with no table row counts as value 0 and leaves the stat unchanged.
        const float value = row == table.end() ? 0.0f : row->second.value;
        *targets[i] = debuffed(*targets[i], have->second.lv, value);
    }
}

float flinchChance(std::int32_t bossType) {
    if (bossType == 2) return 0.2f;
    if (bossType == 1) return 0.3f;
    return 0.5f;
}

bool rollFlinch(std::int32_t bossType) {
    return engine::Random::value() <= flinchChance(bossType);
}

std::int32_t boltAmount(std::int32_t enemyType, bool boltPass) {
    // Integer division: type 37 gives 3 + 1 = 4 bolts, or 8 with the pass.
    std::int32_t n = enemyType / 10 + 1;
    return boltPass ? n * 2 : n;
}

float baseChance(const DropInput& in) {
    float a = in.stage >= in.max_stage ? 0.016f : 0.008f;
    // Replaces the stage's chance; a boss in a repeated battle keeps 0.016 or 0.008.
    if (in.bossType == 2 && !in.repeatBattle) a = 0.1f;
    return a;
}

Drops rollDrops(const DropInput& in) {
    const float a = baseChance(in);
    Drops d;
    d.bomb = engine::Random::value() < a / 2;
    d.booster = engine::Random::value() < a;
    d.shield = engine::Random::value() < a;
    d.fuel = engine::Random::value() < a / 2;
    if (!d.bomb && !d.booster && !d.shield && !d.fuel)
        d.bolts = boltAmount(in.enemyType, in.boltPass);
    // Drawn before the conditions are tested, so short-circuiting cannot skip it and each death
    // uses six draws.
    const bool boxRoll = engine::Random::value() < a / 10;
    d.box = boxRoll && in.boxesWaiting <= 80 && !in.stageGaveBox;
    const bool drawRoll = engine::Random::value() < a / 50;
    d.artefactDraw = drawRoll && !in.stageGaveArtefact;
    return d;
}

}  // namespace enemy_rules
