#include "game/roster/robot_stats.h"

#include "game/core/data/brelko_utils.h"
#include "game/core/manager/game_manager.h"
#include "game/equipment/part_record.h"
#include "game/roster/robot_upgrade_popup.h"
#include "game/summon/artefacts.h"

namespace {

constexpr float kUp = RobotUpgradePopup::charUpRate;

float PV(float u, std::int64_t n) {
    return BrelkoUtils::PercentValue(u, n);
}

float overFactor(std::int32_t over) {
    return static_cast<float>(over) * 0.2f + 1.0f;
}

}  // namespace

PilotShare pilotShare(GameManager& gm, const RobotData& robo, const TreasureMap& treasures,
                      const PilotMap& pilots) {
    PilotShare s;
    if (robo.pilot < 1) return s;
    const std::string key = std::to_string(robo.pilot);
    const PilotData* D = pilots.get(key);
    const PilotExcel* P = gm.PilotExcels.get(key);
    if (D == nullptr || P == nullptr) return s;
    const Artefacts art(treasures, gm.TreasureExcels);
    s.hp = P->hp * overFactor(D->over) * PV(kUp, D->hp);
    s.hp = art.raised(artefact::PilotHp, s.hp);
    s.atk = P->atk * overFactor(D->over) * PV(kUp, D->atk);
    s.atk = art.raised(artefact::PilotAtk, s.atk);
    s.def = P->def * PV(kUp * 0.5f, D->def);
    s.def = art.raised(artefact::PilotDef, s.def);
    return s;
}

CombatStats combatStats(const RobotStatInput& in) {
    CombatStats s;
    const RobotExcel* T = in.gm.RobotExcels.get(in.key);
    if (T == nullptr) return s;
    s.valid = true;
    const Artefacts art(in.treasures, in.gm.TreasureExcels);
    const RobotData& r = in.robo;

    s.crt = art.raised(artefact::Crt, T->crt);
    s.pierce = art.raised(artefact::Pierce, T->pierce);

    s.atk = T->atk * overFactor(r.over) * PV(kUp, r.atk);
    s.atk = s.atk + art.term(artefact::Atk, T->atk);
    if (const EquipmentData* p = part::fitted(in.inven, r.wkey)) {
        s.atk = s.atk + part::mainStat(*p, 5.0f);
        s.crt = s.crt + part::critical(*p);
    }
    s.hp = T->hp * overFactor(r.over) * PV(kUp, r.hp);
    s.hp = s.hp + art.term(artefact::Hp, T->hp);
    if (const EquipmentData* p = part::fitted(in.inven, r.akey)) {
        s.hp = s.hp + part::mainStat(*p, 5.0f);
        s.crt = s.crt + part::critical(*p);
    }
    s.def = T->def * PV(kUp * 0.5f, r.def);
    s.def = s.def + art.term(artefact::Def, T->def);
    if (const EquipmentData* p = part::fitted(in.inven, r.skey)) {
        s.def = s.def + part::mainStat(*p, 1.0f);
        s.crt = s.crt + part::critical(*p);
    }
    s.avoid = T->avoid;
    s.avoid = s.avoid + art.term(artefact::Avoid, T->avoid);
    if (const EquipmentData* p = part::fitted(in.inven, r.hkey)) {
        s.avoid = s.avoid + part::mainStat(*p, 2.0f);
        s.crt = s.crt + part::critical(*p);
    }
    s.robotAtk = s.atk;
    const PilotShare ps = pilotShare(in.gm, r, in.treasures, in.pilots);
    s.pilotHp = ps.hp;
    s.pilotAtk = ps.atk;
    s.pilotDef = ps.def;
    if (r.pilot >= 1 && in.pilots.contains(std::to_string(r.pilot))) {
        s.def = s.def + ps.def;
        s.atk = s.atk + ps.atk;
        s.hp = s.hp + ps.hp;
    }
    return s;
}

DerivedStats derivedStats(GameManager& gm, const std::string& key, const RobotData& robo,
                          const InvenMap& inven, const TreasureMap& treasures) {
    DerivedStats d;
    const RobotExcel* T = gm.RobotExcels.get(key);
    if (T == nullptr) return d;
    d = {T->avoid, T->crt,      T->crtpwr,   T->pierce, T->range,
         T->aspd,  T->skillspd, T->skillpwr, T->mspd};
    const Artefacts art(treasures, gm.TreasureExcels);
    d.avoid = art.raised(artefact::Avoid, d.avoid);
    d.crt = art.raised(artefact::Crt, d.crt);
    d.crtpwr = art.raised(artefact::CrtPwr, d.crtpwr);
    d.pierce = art.raised(artefact::Pierce, d.pierce);
    d.range = art.raised(artefact::Range, d.range);
    d.aspd = art.raised(artefact::Aspd, d.aspd);
    d.skillspd = art.raised(artefact::SkillSpd, d.skillspd);
    d.skillpwr = art.raised(artefact::SkillPwr, d.skillpwr);
    d.mspd = art.raised(artefact::Mspd, d.mspd);
    auto bonusOf = [&](const EquipmentData& p) {
        const EquipmentExcel* row = gm.EquipmentExcels.get(p.f);
        return row ? row->bonus : 0.0f;
    };
    if (const EquipmentData* p = part::fitted(inven, robo.wkey)) {
        d.crt = d.crt + part::critical(*p);
        d.range = d.range + part::rangeBonus(*p, bonusOf(*p));
    }
    for (const std::string* k : {&robo.akey, &robo.skey, &robo.hkey}) {
        if (const EquipmentData* p = part::fitted(inven, *k)) {
            d.crt = d.crt + part::critical(*p);
            d.mspd = d.mspd - part::speedPenalty(*p, bonusOf(*p));
        }
    }
    return d;
}

float UpgradeRows::value(int row, int level) const {
    return S[row] + ((B[row] * PV(g[row], level) + P[row]) + A[row]);
}

UpgradeRows upgradeRows(const RobotStatInput& in) {
    UpgradeRows u;
    const RobotExcel* T = in.gm.RobotExcels.get(in.key);
    if (T == nullptr) return u;
    const RobotData& r = in.robo;
    const Artefacts art(in.treasures, in.gm.TreasureExcels);
    const PilotShare ps = pilotShare(in.gm, r, in.treasures, in.pilots);
    u.S[0] = ps.hp;
    u.S[1] = ps.atk;
    u.S[2] = ps.def;
    u.B[0] = T->hp * overFactor(r.over);
    u.B[1] = T->atk * overFactor(r.over);
    u.B[2] = T->def;
    u.g[0] = kUp;
    u.g[1] = kUp;
    u.g[2] = kUp * 0.5f;
    if (const EquipmentData* p = part::fitted(in.inven, r.akey)) u.P[0] = part::mainStat(*p, 5.0f);
    if (const EquipmentData* p = part::fitted(in.inven, r.wkey)) u.P[1] = part::mainStat(*p, 5.0f);
    if (const EquipmentData* p = part::fitted(in.inven, r.skey)) u.P[2] = part::mainStat(*p, 1.0f);
    u.A[0] = art.term(artefact::Hp, T->hp);
    u.A[1] = art.term(artefact::Atk, T->atk);
    u.A[2] = art.term(artefact::Def, T->def);
    return u;
}
