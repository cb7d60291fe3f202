#pragma once
// The stat build of a robot: from its table row, its record (transcendence and upgrade levels),
// its fitted parts, the owner's artefacts and its pilot to the effective battle stats. Every
// robot family of every battle mode and the roster's combat power use this one function.
// All arithmetic is single precision, in the order the comments give.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/core/data/excel_rows.h"
#include "game/core/data/ordered_map.h"
#include "game/core/data/records.h"

class GameManager;

// The growth factor of robot and pilot stats. The robot screen's RobotUpgradePopup derives
// from this class, so RobotUpgradePopup::charUpRate names the same value everywhere: hp and
// atk grow by BrelkoUtils::PercentValue(charUpRate, level), def by
// PercentValue(charUpRate × 0.5, level).
class RobotUpgradeRates {
  public:
    static inline const float charUpRate = 5.0f;
};

// The rules tables the stat build reads (null maps read as empty).
struct StatTables {
    const OrderedMap<std::string, RobotExcel>* robots = nullptr;
    const OrderedMap<std::string, PilotExcel>* pilots = nullptr;
    const OrderedMap<std::string, EquipmentExcel>* equipment = nullptr;
    const OrderedMap<std::string, TreasureExcel>* treasures = nullptr;

    // The manager's tables.
    static StatTables of(const GameManager& manager);
};

// The effective stats of one robot. Names follow the unit fields they fill.
struct RobotStats {
    std::int32_t job = 0;
    float MaxHealth = 0;
    float atk = 0;
    float def = 0;
    float crt = 0;
    float crtpwr = 0;
    float pierce = 0;
    float aspd = 0;
    float skillspd = 0;
    float skillpwr = 0;
    float origin_mspd = 0;
    float avoid = 0;
    float range = 0;
    // Combat power's figures: the defence before the cap, the attack before the pilot's share,
    // and the pilot's hp, attack and defence shares (0 without a pilot).
    float uncappedDef = 0;
    float robotAtk = 0;
    float pilotHp = 0;
    float pilotAtk = 0;
    float pilotDef = 0;

    // The pilot, when the record names one that the owner has.
    bool hasPilot = false;
    std::string pilotKey;
    PilotData pilotData;
    std::int32_t boy = 0;
    // The pilot's team bonus text ("atk_10").
    std::string buff;
    float origin_booster_ctime = 0;
    float origin_shield_ctime = 0;
    float origin_bomb_ctime = 0;
    std::int32_t bombnum = 0;
    float bombpower = 0;
    float shieldduraiton = 0;
    float boosterduraiton = 0;
};

// The highest defence a robot reaches: a hit always does at least 5 % before pierce.
inline constexpr float kMaxDefence = 0.95f;

// Builds the stats of robot `herokey` from its record `robo`. Nothing when the robot table has
// no row for the key. A part slot whose key is "" or missing from `invenList` is skipped, as is
// a part whose kind the part table lacks (its bonus reads 0); an artefact counts when the
// owner has it at a level above 0 and the artefact table has its row; the pilot counts when
// `robo.pilot` ≥ 1 and both `pilotList` and the pilot table hold its key. The defence ends
// capped at kMaxDefence.
std::optional<RobotStats> buildRobotStats(const StatTables& tables, std::string_view herokey,
                                          const RobotData& robo, const InvenMap& invenList,
                                          const TreasureMap& TreasureList,
                                          const PilotMap& pilotList);

// One pilot team bonus on one robot's stats: "hp_12" raises MaxHealth by 12 % (the caller
// refills the health), "atk", "def" and "crt" their field. Any other text changes nothing.
// Answers the stat it changed ("" for none). It comes after the set-up's cap, so a defence
// bonus may raise the defence above kMaxDefence (the damage taken still floors at 0).
std::string applyPilotBuff(std::string_view buff, float& MaxHealth, float& atk, float& def,
                           float& crt);
