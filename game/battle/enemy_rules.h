#pragma once
// The enemy unit's rules that need no scene: the player's artefact debuffs at summon, the
// flinch chance of a hit, and the drops of a death with the bolt amount. Random draws come
// from the game's generator, in the order the rules roll them.

#include <cstdint>
#include <string_view>

#include "game/core/data/excel_rows.h"
#include "game/core/data/ordered_map.h"
#include "game/core/data/records.h"

namespace enemy_rules {

// The stats the artefact debuffs lower.
struct DebuffedStats {
    float MaxHealth = 0;
    float def = 0;
    float pierce = 0;
    float aspd = 0;
    float mspd = 0;
};

// The artefact keys that lower MaxHealth, def, pierce, aspd and mspd, in that order, for a
// boss kind: normal enemies "16", "18", "20", "22", "24"; bosses "17", "19", "21", "23",
// "25"; small bosses none (null).
const std::string_view* debuffKeys(std::int32_t bossType);

// One debuff: stat + stat × lv × value × -0.01, never below a tenth of the stat, so a
// strong artefact leaves an enemy weak but never without health, speed or attack rate.
float debuffed(float stat, std::int32_t lv, float value);

// Applies, in key order, each artefact of the boss kind's keys that the player owns.
void applyDebuffs(DebuffedStats& stats, std::int32_t bossType, const TreasureMap& owned,
                  const OrderedMap<std::string, TreasureExcel>& table);

// Chance that a hit which leaves the enemy alive makes it flinch: 0.2 for a boss, 0.3 for
// a small boss, 0.5 for a normal enemy.
float flinchChance(std::int32_t bossType);
// Rolls the flinch (one draw, flinching when it is at most the chance).
bool rollFlinch(std::int32_t bossType);

// Bolts of a death that dropped nothing else: type / 10 + 1, doubled by the bolt pass.
std::int32_t boltAmount(std::int32_t enemyType, bool boltPass);

// What a death's rolls depend on.
struct DropInput {
    std::int64_t stage = 1;
    std::int64_t max_stage = 1;
    std::int32_t bossType = 0;
    bool repeatBattle = false;
    std::int32_t enemyType = 0;
    bool boltPass = false;
    std::size_t boxesWaiting = 0;    // unopened part boxes
    bool stageGaveBox = false;       // a part box was already found this stage
    bool stageGaveArtefact = false;  // a free artefact draw was already found this stage
};

// The base chance: 0.016 on the player's newest stage, 0.008 on one already passed; a boss
// 0.1 unless the battle repeats.
float baseChance(const DropInput& in);

struct Drops {
    bool bomb = false;
    bool booster = false;
    bool shield = false;
    bool fuel = false;
    std::int32_t bolts = 0;  // when none of the four above dropped
    bool box = false;
    bool artefactDraw = false;
};

// Rolls the drops of one death: bomb A/2, booster A, shield A, fuel A/2, then bolts when
// those four all failed, a part box A/10 (only with 80 boxes or fewer waiting and none found
// this stage) and a free artefact draw A/50 (only when none was found this stage). Every row
// rolls its own draw, also when its condition keeps it from dropping.
Drops rollDrops(const DropInput& in);

}  // namespace enemy_rules
