/*
 * Builds a robot's battle stats in a fixed sequence over one RobotStats: the row's values, the
 * artefacts on them, the upgraded stats with their parts, the pilot's share, then the defence cap.
 * The steps read the tables and the owner's maps through pointers and references and change
 * nothing but the stats. Their order matters, because later steps add to or copy what earlier ones
 * left. applyPilotBuff stands apart and works directly on the caller's fields.
 */
#include "game/battle/stats.h"

#include "game/core/data/brelko_utils.h"
#include "game/core/data/number_text.h"
#include "game/core/manager/game_manager.h"

StatTables StatTables::of(const GameManager& manager) {
    // These are borrowed pointers into the manager, which must outlive the returned tables.
    return {&manager.RobotExcels, &manager.PilotExcels, &manager.EquipmentExcels,
            &manager.TreasureExcels};
}

namespace {

using PV = float (*)(float, std::int64_t);
constexpr PV kPV = &BrelkoUtils::PercentValue;

// The level and table value of an owned artefact, or nothing.
struct Artefact {
    float lv = 0;
    float value = 0;
};

std::optional<Artefact> artefact(const StatTables& t, const TreasureMap& owned,
                                 std::string_view key) {
    const TreasureData* d = owned.get(key);
    // An artefact at level 0 or below counts as not owned, so callers need no level check of their
    // own.
    if (!d || d->lv <= 0 || !t.treasures) return std::nullopt;
    const TreasureExcel* row = t.treasures->get(key);
    if (!row) return std::nullopt;
    return Artefact{static_cast<float>(d->lv), row->value};
}

// ((base × lv) × value) × 0.01, or 0 without the artefact.
float artefactBonus(const StatTables& t, const TreasureMap& owned, std::string_view key,
                    float base) {
    auto a = artefact(t, owned, key);
    if (!a) return 0.0f;
    // Returns the increase alone, for the caller to add: base 200, level 5 and value 2 give 20.
    return ((base * a->lv) * a->value) * 0.01f;
}

// A fitted part of a slot, with its row's bonus.
struct Part {
    // Points into the inventory map, so a Part must not outlive that map's entry.
    const EquipmentData* data = nullptr;
    float bonus = 0;
};

std::optional<Part> fitted(const StatTables& t, const InvenMap& inven, const std::string& key) {
    if (key.empty()) return std::nullopt;
    const EquipmentData* d = inven.get(key);
    if (!d) return std::nullopt;
    // The bonus stays 0 when the part's kind has no table row, but the part is still returned and
    // its own main and crit stats count.
    Part p{d, 0.0f};
    if (t.equipment)
        if (const EquipmentExcel* row = t.equipment->get(d->f)) p.bonus = row->bonus;
    return p;
}

// The main stat of a part: s × PV(a, l) + s × r1.
float mainStat(const Part& p, float a) {
    const EquipmentData& e = *p.data;
    return e.s * kPV(a, e.l) + e.s * e.r1;
}
float critStat(const Part& p) {
    // The r2 roll raises crit by a share of itself: c 4 with r2 0.5 gives 6.
    return p.data->c + p.data->c * p.data->r2;
}
float speedLoss(const Part& p) {
    // Here the roll works in the robot's favour by shrinking the loss: bonus 10 with r3 0.2 costs
    // 8 speed.
    return p.bonus - p.bonus * p.data->r3;
}

// The row's values.
void readRow(RobotStats& s, const RobotExcel& row) {
    s.crt = row.crt;
    s.crtpwr = row.crtpwr;
    s.pierce = row.pierce;
    s.aspd = row.aspd;
    s.skillspd = row.skillspd;
    s.skillpwr = row.skillpwr;
    s.range = row.range;
    s.origin_mspd = row.mspd;
    s.job = row.job;
}

// Artefacts "5" to "12" on the row's values.
void applyRowArtefacts(RobotStats& s, const StatTables& tables, const TreasureMap& owned) {
    struct Keyed {
        const char* key;
        float* stat;
    };
    // Each key is paired with the field it raises. This runs before the parts are added, so it
    // scales the row's value alone: crt 10 with level 3 and value 2 becomes 10.6, and a part's
    // crit comes on top unscaled.
    const Keyed onRow[] = {{"5", &s.crt},       {"6", &s.crtpwr},      {"7", &s.pierce},
                           {"8", &s.range},     {"9", &s.origin_mspd}, {"10", &s.aspd},
                           {"11", &s.skillspd}, {"12", &s.skillpwr}};
    for (const Keyed& k : onRow)
        if (auto a = artefact(tables, owned, k.key))
            *k.stat = *k.stat + ((*k.stat * a->lv) * a->value) * 0.01f;
}

// The four upgraded stats, each with its artefact and its fitted part: attack and the engine,
// health and the metal, defence (no transcendence) and the battery, dodge and the cpu.
void applyParts(RobotStats& s, const StatTables& tables, const RobotExcel& row,
                const RobotData& robo, const InvenMap& inven, const TreasureMap& owned) {
    const float u = RobotUpgradeRates::charUpRate;
    // Each transcendence step adds a fifth of the base: over 2 gives a factor of 1.4.
    const float over = static_cast<float>(robo.over) * 0.2f + 1.0f;

    s.atk = (row.atk * over) * kPV(u, robo.atk);
    // The artefact takes the raw row value as its base, so neither transcendence nor upgrade
    // levels enlarge its bonus. The same holds for artefacts "1", "3" and "4" below.
    s.atk += artefactBonus(tables, owned, "2", row.atk);
    if (auto p = fitted(tables, inven, robo.wkey)) {
        // For this slot the table bonus extends range, and r3 adds to it; in the other three slots
        // the bonus is a speed loss that r3 reduces.
        s.range = s.range + (p->bonus + p->bonus * p->data->r3);
        s.atk = s.atk + mainStat(*p, 5.0f);
        s.crt = s.crt + critStat(*p);
    }

    s.MaxHealth = (row.hp * over) * kPV(u, robo.hp);
    s.MaxHealth += artefactBonus(tables, owned, "1", row.hp);
    if (auto p = fitted(tables, inven, robo.akey)) {
        s.MaxHealth += mainStat(*p, 5.0f);
        s.crt += critStat(*p);
        s.origin_mspd = s.origin_mspd - speedLoss(*p);
    }

    // Defence grows at half the rate of attack and health.
    s.def = row.def * kPV(u * 0.5f, robo.def);
    s.def += artefactBonus(tables, owned, "3", row.def);
    if (auto p = fitted(tables, inven, robo.skey)) {
        s.def += mainStat(*p, 1.0f);
        s.crt += critStat(*p);
        s.origin_mspd -= speedLoss(*p);
    }

    // Dodge has no upgrade level, so the row's value is taken as it stands.
    s.avoid = row.avoid;
    s.avoid += artefactBonus(tables, owned, "4", row.avoid);
    if (auto p = fitted(tables, inven, robo.hkey)) {
        s.avoid += mainStat(*p, 2.0f);
        s.crt += critStat(*p);
        s.origin_mspd -= speedLoss(*p);
    }
}

// The pilot's items and its own upgraded stats (with artefacts "13" to "15"), added to the
// robot's.
void applyPilot(RobotStats& s, const StatTables& tables, const RobotData& robo,
                const TreasureMap& owned, const PilotMap& pilotList) {
    if (robo.pilot < 1 || !tables.pilots) return;
    const std::string key = std::to_string(robo.pilot);
    const PilotData* pd = pilotList.get(key);
    const PilotExcel* prow = tables.pilots->get(key);
    // A pilot needs both the owner's record and a table row. Leaving here keeps hasPilot false and
    // the pilot shares at 0, with the robot's stats unchanged.
    if (!pd || !prow) return;
    s.hasPilot = true;
    s.pilotKey = key;
    s.pilotData = *pd;
    s.boy = prow->boy;
    s.buff = prow->buff;
    // A higher speed means a shorter time, as a reciprocal: speed 20 gives 5, speed 50 gives 2.
    s.origin_booster_ctime = 100.0f / prow->boosterspd;
    s.origin_shield_ctime = 100.0f / prow->shieldspd;
    s.origin_bomb_ctime = 100.0f / prow->bombspd;
    s.bombnum = prow->bombnum;
    s.shieldduraiton = prow->shieldduraiton;
    s.boosterduraiton = prow->boosterduraiton;

    const float u = RobotUpgradeRates::charUpRate;
    const float pover = static_cast<float>(pd->over) * 0.2f + 1.0f;
    float P_hp = (prow->hp * pover) * kPV(u, pd->hp);
    float P_atk = (prow->atk * pover) * kPV(u, pd->atk);
    float P_def = prow->def * kPV(u * 0.5f, pd->def);
    // Unlike the robot's artefacts, these take the already grown value as their base, so
    // transcendence and upgrades enlarge the bonus.
    P_hp += artefactBonus(tables, owned, "13", P_hp);
    P_atk += artefactBonus(tables, owned, "14", P_atk);
    P_def += artefactBonus(tables, owned, "15", P_def);

    s.pilotHp = P_hp;
    s.pilotAtk = P_atk;
    s.pilotDef = P_def;
    s.MaxHealth = P_hp + s.MaxHealth;
    s.atk = P_atk + s.atk;
    s.def = P_def + s.def;
    // Must follow the attack sum above, because bomb power includes the robot's attack together
    // with the pilot's share.
    s.bombpower = prow->bombpwr + s.atk;
}

// The defence as built, then capped.
void finishStats(RobotStats& s) {
    // Saved before the cap, so a defence of 1.2 stays readable here while def becomes 0.95.
    s.uncappedDef = s.def;
    if (s.def > kMaxDefence) s.def = kMaxDefence;
}

}  // namespace

std::optional<RobotStats> buildRobotStats(const StatTables& tables, std::string_view herokey,
                                          const RobotData& robo, const InvenMap& invenList,
                                          const TreasureMap& TreasureList,
                                          const PilotMap& pilotList) {
    if (!tables.robots) return std::nullopt;
    const RobotExcel* row = tables.robots->get(herokey);
    if (!row) return std::nullopt;
    RobotStats s;
    readRow(s, *row);
    applyRowArtefacts(s, tables, TreasureList);
    applyParts(s, tables, *row, robo, invenList, TreasureList);
    // Has to sit between the two calls: parts and artefacts are in the attack by now, the pilot's
    // share is not.
    s.robotAtk = s.atk;
    applyPilot(s, tables, robo, TreasureList, pilotList);
    // Comes last so that the cap covers the pilot's defence too.
    finishStats(s);
    return s;
}

std::string applyPilotBuff(std::string_view buff, float& MaxHealth, float& atk, float& def,
                           float& crt) {
    const auto cut = buff.find('_');
    // Without an underscore this is the whole text, and the else branch below then gives up.
    const std::string_view stat = buff.substr(0, cut);
    float pct = 0.0f;
    if (cut != std::string_view::npos) {
        auto v = number_text::parseTableFloat(buff.substr(cut + 1));
        // An unreadable number leaves before any field is touched, so the empty answer reliably
        // means no change.
        if (!v) return {};
        pct = *v;
    } else {
        return {};
    }
    float* field = nullptr;
    if (stat == "hp")
        field = &MaxHealth;
    else if (stat == "atk")
        field = &atk;
    else if (stat == "def")
        field = &def;
    else if (stat == "crt")
        field = &crt;
    // "atk_10" on an attack of 200 picks atk and raises it to 220; an unknown stat name ends here.
    if (!field) return {};
    *field = *field + (pct * *field) * 0.01f;
    return std::string(stat);
}
