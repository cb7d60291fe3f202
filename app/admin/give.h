// Gifts to an existing account for tests: currencies, robots with spare copies, pilots, parts and
// part boxes, written into the stored records as the game keeps them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace admin {

struct Gift {
    std::int64_t gold = 0, bolts = 0;
    std::int32_t ticket4 = 0, ticket5 = 0;
    std::vector<std::pair<std::string, int>> robots;     // robot key, spare copies
    std::vector<std::pair<std::string, int>> pilots;     // pilot key, spare copies
    std::vector<std::string> parts;                      // part identities ("engine_3_1")
    std::vector<std::string> boxes;                      // box keys "1" to "4"
    std::vector<std::pair<std::string, int>> artefacts;  // artefact key, copies
    std::int64_t treasures = 0;                          // free artefact draws
};

// Grades of the robot and pilot tables and the part rows, read from the packaged tables.
struct GiftTables {
    std::map<std::string, int> robotRank, pilotRank;
    std::map<std::string, std::pair<double, double>> partValues;  // identity -> s, c
    std::map<std::string, int> artefactMax;                       // artefact key -> max
    static GiftTables load(const std::string& resourceDir);
};

// The records after the gift: `stored` holds the account's "userData", "robotList",
// "pilotList", "invenList" and "TreasureList" texts (absent keys start empty); answers the keys
// that changed. Fails (with `error`) on an unknown robot, pilot, part, box or artefact, or a
// missing "userData".
bool applyGift(const Gift& gift, const GiftTables& tables,
               std::map<std::string, std::string>& stored, std::string* error);

}  // namespace admin
