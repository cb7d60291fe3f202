/*
 * Adds a gift to a player's stored JSON records in memory, without touching the store itself.
 * GiftTables::load scans four XML tables with regular expressions into lookup maps, and applyGift
 * checks the gift's keys against them while it edits parsed copies of five records. The caller's
 * map is replaced at the very end by just the records that changed, so a gift refused part way
 * leaves the map as it was.
 */
#include "app/admin/give.h"

#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

namespace admin {

namespace {

using Json = nlohmann::ordered_json;

// A file that can't be opened gives an empty string, not an error. Its table then has no rows, and
// a gift naming a key of that table is refused as unknown.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The word boundary keeps a name from matching the tail of a longer one, so "rank" is not found in
// "xrank=". The name goes into the pattern as it stands and must hold no regex special characters.
// A missing attribute gives an empty string.
std::string attr(const std::string& row, const std::string& name) {
    const std::regex re("\\b" + name + "=\"([^\"]*)\"");
    std::smatch m;
    return std::regex_search(row, m, re) ? m[1].str() : std::string();
}

// The first number of a range text "a~b".
double low(const std::string& range) {
    // "12.5~20" gives 12.5. Without a tilde, find returns npos and the whole text is read, so a
    // single number works too. Text that is no number gives 0.
    try {
        return std::stod(range.substr(0, range.find('~')));
    } catch (const std::exception&) {
        return 0.0;
    }
}

// Calls f with the text of each self-closing t element. The iterators point into text, so it must
// live through the loop; the temporary that load passes does, as it lasts until the call ends.
template <class F>
void eachRow(const std::string& text, F&& f) {
    const std::regex row("<t [^>]*/>");
    for (std::sregex_iterator it(text.begin(), text.end(), row), end; it != end; ++it) f(it->str());
}

// An absent or unreadable number counts as 0, so one odd row does not stop the load.
int toInt(const std::string& s) {
    try {
        return std::stoi(s);
    } catch (const std::exception&) {
        return 0;
    }
}

// Tries AA, AB, ... AZ, BA and so on, and takes the first gap: with AA and AC in use it gives AB.
// The caller must insert the part before asking again, or it gets the same key twice. An empty
// result means all 676 keys are taken.
std::string nextPartKey(const Json& inven) {
    for (int n = 0; n < 26 * 26; ++n) {
        std::string key{static_cast<char>('A' + n / 26), static_cast<char>('A' + n % 26)};
        if (!inven.contains(key)) return key;
    }
    return {};
}

}  // namespace

// Rows are stored by assignment, so when a key is repeated its last row wins.
GiftTables GiftTables::load(const std::string& resourceDir) {
    GiftTables t;
    eachRow(readFile(resourceDir + "/XmlData/robot.xml"),
            [&](const std::string& r) { t.robotRank[attr(r, "index")] = toInt(attr(r, "rank")); });
    eachRow(readFile(resourceDir + "/XmlData/pilot.xml"),
            [&](const std::string& r) { t.pilotRank[attr(r, "name")] = toInt(attr(r, "rank")); });
    eachRow(readFile(resourceDir + "/XmlData/treasure.xml"),
            [&](const std::string& r) { t.artefactMax[attr(r, "name")] = toInt(attr(r, "max")); });
    eachRow(readFile(resourceDir + "/XmlData/equipment.xml"), [&](const std::string& r) {
        t.partValues[attr(r, "name")] = {low(attr(r, "stat")), low(attr(r, "crt"))};
    });
    return t;
}

bool applyGift(const Gift& gift, const GiftTables& tables,
               std::map<std::string, std::string>& stored, std::string* error) {
    // An absent or empty record starts as an empty object. Parsing runs with exceptions off, so
    // broken text comes back as a discarded value and is reported through the result, as is JSON
    // that is not an object.
    auto parse = [&](const char* key, Json* out) {
        auto it = stored.find(key);
        *out = it == stored.end() || it->second.empty() ? Json::object()
                                                        : Json::parse(it->second, nullptr, false);
        return !out->is_discarded() && out->is_object();
    };
    Json user, robots, pilots, inven, artefacts;
    if (stored.count("userData") == 0 || !parse("userData", &user)) {
        *error = "the player has no stored userData (play the first launch first)";
        return false;
    }
    if (!parse("robotList", &robots) || !parse("pilotList", &pilots) ||
        !parse("invenList", &inven) || !parse("TreasureList", &artefacts)) {
        *error = "a stored record does not read as JSON";
        return false;
    }
    // Only the presence of a key counts here; it decides which records are written back at the
    // end.
    std::map<std::string, bool> changed;
    // A zero amount returns before marking userData, so a gift without currencies does not rewrite
    // that record. A field the player lacks counts as 0.
    auto addNumber = [&](const char* field, std::int64_t amount) {
        if (amount == 0) return;
        user[field] = user.value(field, std::int64_t{0}) + amount;
        changed["userData"] = true;
    };
    addNumber("gold", gift.gold);
    addNumber("bolt", gift.bolts);
    addNumber("ticket4", gift.ticket4);
    addNumber("ticket5", gift.ticket5);
    addNumber("treasures", gift.treasures);
    // An artefact given for the first time is owned at level 0 with the copies given.
    for (const auto& [key, copies] : gift.artefacts) {
        if (tables.artefactMax.count(key) == 0) {
            *error = "no artefact " + key + " in the artefact table";
            return false;
        }
        if (artefacts.contains(key)) {
            artefacts[key]["h"] = artefacts[key].value("h", 0) + copies;
        } else {
            Json a;
            a["lv"] = 0;
            a["h"] = copies;
            artefacts[key] = a;
        }
        changed["TreasureList"] = true;
    }
    // A robot not yet owned starts with the given copies, and an owned one has them added. With
    // "7:2,7:3" for a new robot 7, the first entry creates it with 2 and the second raises it to
    // 5.
    for (const auto& [key, copies] : gift.robots) {
        auto rank = tables.robotRank.find(key);
        if (rank == tables.robotRank.end()) {
            *error = "no robot " + key + " in the robot table";
            return false;
        }
        if (robots.contains(key)) {
            robots[key]["have"] = robots[key].value("have", 0) + copies;
        } else {
            Json r;
            r["rank"] = rank->second;
            r["have"] = copies;
            r["over"] = 0;
            r["pilot"] = 0;
            r["hp"] = 0;
            r["atk"] = 0;
            r["def"] = 0;
            r["wkey"] = "";
            r["skey"] = "";
            r["hkey"] = "";
            r["akey"] = "";
            robots[key] = r;
        }
        changed["robotList"] = true;
    }
    for (const auto& [key, copies] : gift.pilots) {
        auto rank = tables.pilotRank.find(key);
        if (rank == tables.pilotRank.end()) {
            *error = "no pilot " + key + " in the pilot table";
            return false;
        }
        if (pilots.contains(key)) {
            pilots[key]["have"] = pilots[key].value("have", 0) + copies;
        } else {
            Json p;
            p["rank"] = rank->second;
            p["have"] = copies;
            p["over"] = 0;
            p["hp"] = 0;
            p["atk"] = 0;
            p["def"] = 0;
            pilots[key] = p;
        }
        changed["pilotList"] = true;
    }
    for (const std::string& f : gift.parts) {
        auto row = tables.partValues.find(f);
        if (row == tables.partValues.end()) {
            *error = "no part " + f + " in the part table";
            return false;
        }
        const std::string key = nextPartKey(inven);
        if (key.empty()) {
            *error = "the inventory has no free key";
            return false;
        }
        Json p;
        p["f"] = f;
        p["l"] = 0;
        // Rounding through float first gives the text a single-precision value has when written as
        // a double: 0.1 becomes 0.10000000149011612.
        p["s"] = static_cast<double>(static_cast<float>(row->second.first));
        p["c"] = static_cast<double>(static_cast<float>(row->second.second));
        p["r1"] = 0;
        p["r2"] = 0;
        p["r3"] = 0;
        inven[key] = p;
        changed["invenList"] = true;
    }
    for (const std::string& box : gift.boxes) {
        if (box != "1" && box != "2" && box != "3" && box != "4") {
            *error = "a part box is 1, 2, 3 or 4, not " + box;
            return false;
        }
        // Boxes are appended as strings, and a missing or non-array list is replaced by an empty
        // one first, since push_back needs an array.
        if (!user.contains("boxlist") || !user["boxlist"].is_array())
            user["boxlist"] = Json::array();
        user["boxlist"].push_back(box);
        changed["userData"] = true;
    }
    // No failure return follows this point, so the input can be dropped. What remains in the map
    // is the set of changed records, which the caller writes and lists.
    stored.clear();
    if (changed.count("userData")) stored["userData"] = user.dump();
    if (changed.count("robotList")) stored["robotList"] = robots.dump();
    if (changed.count("pilotList")) stored["pilotList"] = pilots.dump();
    if (changed.count("invenList")) stored["invenList"] = inven.dump();
    if (changed.count("TreasureList")) stored["TreasureList"] = artefacts.dump();
    return true;
}

}  // namespace admin
