#pragma once
// The stats of one robot as the robot screens count them: combat power's terms, the derived
// battle stats of the detail panel and the three level-upgrade rows. Combat power and the panel
// take their figures from the battle's stat build (buildRobotStats), so a robot is built one way
// everywhere; combat power keeps the defence before the battle's cap.

#include <string>

#include "game/core/data/records.h"

class GameManager;

struct RobotStatInput {
    GameManager& gm;  // the tables
    const std::string& key;
    const RobotData& robo;
    const InvenMap& inven;
    const TreasureMap& treasures;
    const PilotMap& pilots;
};

// Combat power's stats: defence uncapped, no team bonus of the pilots.
struct CombatStats {
    bool valid = false;  // the robot has a table row
    float hp = 0, atk = 0, def = 0, crt = 0, pierce = 0, avoid = 0;
    float robotAtk = 0;  // attack before the pilot's share
    float pilotHp = 0, pilotAtk = 0, pilotDef = 0;
};
CombatStats combatStats(const RobotStatInput& in);

// The detail panel's derived stats: table values, artefacts and the parts' critical, range and
// speed terms.
struct DerivedStats {
    float avoid = 0, crt = 0, crtpwr = 0, pierce = 0, range = 0, aspd = 0, skillspd = 0,
          skillpwr = 0, mspd = 0;
};
DerivedStats derivedStats(GameManager& gm, const std::string& key, const RobotData& robo,
                          const InvenMap& inven, const TreasureMap& treasures);

// The upgrade rows hp (0), attack (1) and defence (2): value(n) = S + ((B × PV(g, n) + P) + A).
struct UpgradeRows {
    float B[3] = {0, 0, 0}, g[3] = {0, 0, 0}, S[3] = {0, 0, 0}, P[3] = {0, 0, 0}, A[3] = {0, 0, 0};
    float value(int row, int level) const;
};
UpgradeRows upgradeRows(const RobotStatInput& in);
