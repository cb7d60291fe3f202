/*
 * Turns the battle's stat build of one robot into the figures of the robot screens. combatStats
 * and derivedStats copy their fields out of buildRobotStats and return defaults when it yields
 * nothing. upgradeRows takes the pilot's share from combatStats and splits the rest into terms, so
 * that value can work out another level without a new build.
 */
#include "game/roster/robot_stats.h"

#include "game/battle/stats.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/manager/game_manager.h"
#include "game/equipment/part_record.h"
#include "game/roster/robot_upgrade_popup.h"
#include "game/summon/artefacts.h"

namespace {

const float kUp = RobotUpgradePopup::charUpRate;

float PV(float u, std::int64_t n) {
    return BrelkoUtils::PercentValue(u, n);
}

// A fifth is added per transcendence: over 0 gives 1.0, over 2 gives 1.4.
float overFactor(std::int32_t over) {
    return static_cast<float>(over) * 0.2f + 1.0f;
}

}  // namespace

CombatStats combatStats(const RobotStatInput& in) {
    CombatStats s;
    // The battle's stat build; combat power takes its defence before the cap and adds no team
    // bonus of the pilots.
    const auto b =
        buildRobotStats(StatTables::of(in.gm), in.key, in.robo, in.inven, in.treasures, in.pilots);
    // Leaves valid false, which GetTotalStat turns into a power of 0.
    if (!b) return s;
    s.valid = true;
    s.hp = b->MaxHealth;
    s.atk = b->atk;
    s.def = b->uncappedDef;
    s.crt = b->crt;
    s.pierce = b->pierce;
    s.avoid = b->avoid;
    s.robotAtk = b->robotAtk;
    s.pilotHp = b->pilotHp;
    s.pilotAtk = b->pilotAtk;
    s.pilotDef = b->pilotDef;
    return s;
}

DerivedStats derivedStats(GameManager& gm, const std::string& key, const RobotData& robo,
                          const InvenMap& inven, const TreasureMap& treasures) {
    DerivedStats d;
    // The panel shows no pilot values: the stat build runs without the pilot map.
    const PilotMap noPilots;
    const auto b = buildRobotStats(StatTables::of(gm), key, robo, inven, treasures, noPilots);
    if (!b) return d;
    d.avoid = b->avoid;
    d.crt = b->crt;
    d.crtpwr = b->crtpwr;
    d.pierce = b->pierce;
    d.range = b->range;
    d.aspd = b->aspd;
    d.skillspd = b->skillspd;
    d.skillpwr = b->skillpwr;
    d.mspd = b->origin_mspd;
    return d;
}

// Only the PV term depends on the level, so the same rows serve the current level and the next.
float UpgradeRows::value(int row, int level) const {
    return S[row] + ((B[row] * PV(g[row], level) + P[row]) + A[row]);
}

UpgradeRows upgradeRows(const RobotStatInput& in) {
    UpgradeRows u;
    const RobotExcel* T = in.gm.RobotExcels.get(in.key);
    if (T == nullptr) return u;
    const RobotData& r = in.robo;
    const Artefacts art(in.treasures, in.gm.TreasureExcels);
    const CombatStats cs = combatStats(in);
    u.S[0] = cs.pilotHp;
    u.S[1] = cs.pilotAtk;
    u.S[2] = cs.pilotDef;
    u.B[0] = T->hp * overFactor(r.over);
    u.B[1] = T->atk * overFactor(r.over);
    // Defence takes no transcendence factor and grows at half the rate of the other two rows.
    u.B[2] = T->def;
    u.g[0] = kUp;
    u.g[1] = kUp;
    u.g[2] = kUp * 0.5f;
    // akey feeds hp, wkey attack and skey defence; a slot without a fitted part leaves its P at 0.
    if (const EquipmentData* p = part::fitted(in.inven, r.akey)) u.P[0] = part::mainStat(*p, 5.0f);
    if (const EquipmentData* p = part::fitted(in.inven, r.wkey)) u.P[1] = part::mainStat(*p, 5.0f);
    if (const EquipmentData* p = part::fitted(in.inven, r.skey)) u.P[2] = part::mainStat(*p, 1.0f);
    u.A[0] = art.term(artefact::Hp, T->hp);
    u.A[1] = art.term(artefact::Atk, T->atk);
    u.A[2] = art.term(artefact::Def, T->def);
    return u;
}
