/*
 * Builds the full set of stored records for a made-up player from a short TeamSpec. teamRecords
 * turns the robots and the level into eight JSON texts, and makePlayer adds names, avatar and
 * statistics for one player. Crowd::player does the same for the i-th player of a crowd, with the
 * spec from crowdSpec, and reuses the texts of teams it has built before.
 */
#include "app/admin/team_records.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace admin {

namespace {

using Json = nlohmann::ordered_json;  // members stay in the order written

// Amounts follow the spec: level 10 gives 10000 bolts and 5000 gold, and three robots give 6
// draws. The level is used as given here, while the robots' records use the clamped one.
Json userData(const TeamSpec& spec) {
    Json j;
    j["tower"] = "1";
    j["stage"] = spec.stage;
    j["wave"] = spec.wave;
    j["max_wave"] = spec.wave;
    j["max_stage"] = spec.stage;
    j["max_boss_stage"] = spec.bossStage;
    j["bolt"] = 1000 * spec.level;
    j["bolts"] = 1000 * spec.level;
    j["gold"] = 500 * spec.level;
    j["booster"] = 3;
    j["shield"] = 3;
    j["fuel"] = spec.fuel;
    j["bomb"] = 3;
    j["ticket4"] = 0;
    j["ticket5"] = 0;
    j["invensize"] = 20;
    j["boxlist"] = Json::array();
    j["teamlist"] = spec.robots;
    j["treasures"] = 0;
    j["kills"] = 40 * spec.stage;
    j["videoday"] = 0;
    j["videonum"] = 0;
    j["pickupnum"] = 0;
    j["recallnum"] = 0;
    j["pvpnum"] = spec.pvp / 5;
    j["killsOn24"] = 0;
    j["upgradeOn1"] = 0;
    j["draws"] = static_cast<int>(spec.robots.size()) * 2;
    j["t1"] = spec.tutorialsDone ? 1 : 0;
    j["t2"] = spec.tutorialsDone ? 1 : 0;
    return j;
}

// Takes nothing from the spec, so the text is the same for every player and can be shared within a
// crowd.
Json lobbyData() {
    Json j;
    j["agree"] = 1;
    j["lastCheckInTime"] = 0;
    for (const char* pass : {"month_ruby2", "month_gold2", "month_bolt2", "month_fuel2",
                             "month_speed2", "month_speed3", "month_speed4"}) {
        j[pass] = 0;
    }
    j["totaltime"] = 0;
    j["checkInDay"] = 0;
    j["pvpday"] = 0;
    j["pvpdaynum"] = 0;
    j["bossday"] = 0;
    j["bossdaynum"] = 0;
    j["pvpversion"] = 0;
    j["pvprewards"] = 0;
    j["usedcouponlist"] = Json::array();
    j["hideNewslist"] = Json::array();
    return j;
}

// Counts AA, AB, ... AZ, BA: 27 gives BB. After 675 it starts again at AA; a team of five uses 20
// keys, AA to AT.
std::string partKey(int n) {
    return {static_cast<char>('A' + n / 26 % 26), static_cast<char>('A' + n % 26)};
}

int clampLevel(int level) {
    return std::clamp(level, 0, 30);
}

}  // namespace

int estimatedPower(const TeamSpec& spec) {
    // A robot of the starting grade is worth a few thousand points and grows with its levels.
    int perRobot = 6300 + 900 * clampLevel(spec.level);
    return perRobot * static_cast<int>(spec.robots.size());
}

std::map<std::string, std::string> teamRecords(const TeamSpec& spec) {
    int level = clampLevel(spec.level);
    // Six levels make a grade: levels 0 to 5 give 1, level 13 gives 3 and level 30 gives 6.
    int grade = std::clamp(1 + level / 6, 1, 6);
    Json robots = Json::object(), pilots = Json::object(), parts = Json::object();
    int nextPart = 0;
    for (std::size_t i = 0; i < spec.robots.size(); ++i) {
        // Pilots are numbered by place in the team, from 1, so every place has a pilot of its own
        // and the robot's "pilot" matches a key of pilotList.
        int pilotKey = static_cast<int>(i) + 1;
        // One part of each kind, fitted in its slot. Values are exact in binary, so their text
        // is the same in every writer.
        std::string keys[4];
        // The order of kinds, stats and keys belongs together: index 0 is the engine and goes to
        // wkey, 1 to skey, 2 to hkey and 3 to akey further down. Reordering one of them puts parts
        // in the wrong slots.
        const char* kinds[4] = {"engine", "battery", "cpu", "metal"};
        const double stats[4] = {40.5, 0.0625, 0.03125, 400.5};
        for (int k = 0; k < 4; ++k) {
            // The counter runs on across robots, so the second robot gets AE to AH and no part is
            // fitted twice.
            keys[k] = partKey(nextPart++);
            Json part;
            // The second robot of a level 13 team gets "engine_3_2": grade 3, then the place in
            // the team counted 1, 2, 3, 1, 2. Its "s" is 40.5 * 3 = 121.5.
            part["f"] = std::string(kinds[k]) + "_" + std::to_string(grade) + "_" +
                        std::to_string(1 + static_cast<int>(i) % 3);
            part["l"] = level;
            part["s"] = stats[k] * grade;
            part["c"] = 0.015625 * grade;
            part["r1"] = 0;
            part["r2"] = 0;
            part["r3"] = 0;
            parts[keys[k]] = part;
        }
        Json robot;
        robot["rank"] = 4;
        robot["have"] = 0;
        robot["over"] = level / 10;
        robot["pilot"] = pilotKey;
        robot["hp"] = level;
        robot["atk"] = level;
        robot["def"] = level;
        robot["wkey"] = keys[0];
        robot["skey"] = keys[1];
        robot["hkey"] = keys[2];
        robot["akey"] = keys[3];
        robots[spec.robots[i]] = robot;

        Json pilot;
        pilot["rank"] = 3;
        pilot["have"] = 0;
        pilot["over"] = 0;
        pilot["hp"] = level;
        pilot["atk"] = level;
        pilot["def"] = level;
        pilots[std::to_string(pilotKey)] = pilot;
    }
    Json treasures = Json::object();
    for (int k = 1; k <= 5; ++k) {
        Json t;
        // Level 13 gives 4; below level 6 the result stays at 1.
        t["lv"] = std::max(1, level / 3);
        t["h"] = 0;
        treasures[std::to_string(k)] = t;
    }
    Json towers = Json::object();
    Json tower;
    tower["hp"] = level;
    tower["atk"] = level;
    tower["aspd"] = level / 2;
    tower["def"] = level / 2;
    // The key matches the "tower" value "1" that userData writes.
    towers["1"] = tower;
    Json quests = Json::object();
    for (int q = 0; q < 8; ++q) {
        Json quest;
        quest["sec"] = 0;
        quest["num"] = 0;
        quests[std::to_string(q)] = quest;
    }
    return {
        {"userData", userData(spec).dump()}, {"lobbyData", lobbyData().dump()},
        {"robotList", robots.dump()},        {"pilotList", pilots.dump()},
        {"invenList", parts.dump()},         {"TreasureList", treasures.dump()},
        {"towerList", towers.dump()},        {"QuestList", quests.dump()},
    };
}

backend::NewPlayer makePlayer(const std::string& customId, const std::string& displayName,
                              const TeamSpec& spec) {
    backend::NewPlayer p;
    p.customId = customId;
    p.displayName = displayName;
    if (!spec.robots.empty()) p.avatarUrl = spec.robots.front();
    p.publicData = teamRecords(spec);
    // A power of 0 means none was asked for, and the estimate is used.
    int power = spec.power > 0 ? spec.power : estimatedPower(spec);
    p.statistics = {{"stat", power}, {"day", spec.stage}, {"wave", spec.wave}, {"pvp", spec.pvp}};
    return p;
}

backend::NewPlayer Crowd::player(int i) {
    TeamSpec spec = crowdSpec(i);
    // Apart from userData, teamRecords depends on the robots and the level alone, so these two
    // make the key. Should another record come to use a further field of the spec, that field must
    // join the key, or players would get each other's values.
    auto key = std::make_pair(spec.robots, spec.level);
    auto team = teams_.find(key);
    if (team == teams_.end()) team = teams_.emplace(key, teamRecords(spec)).first;
    std::string tag = prefix_ + std::to_string(i);
    backend::NewPlayer p;
    p.customId = tag;
    p.displayName = tag;
    if (!spec.robots.empty()) p.avatarUrl = spec.robots.front();
    p.publicData = team->second;
    // Stage, wave and the like differ between players with the same team, so this record is
    // written anew. It replaces the entry in the player's own copy and leaves the cached one
    // alone.
    p.publicData["userData"] = userData(spec).dump();
    p.statistics = {{"stat", estimatedPower(spec)},
                    {"day", spec.stage},
                    {"wave", spec.wave},
                    {"pvp", spec.pvp}};
    return p;
}

// The same i always gives the same player. For i = 7: robots 8, 11 and 14, level 7, stage 50, wave
// 22, boss stage 8 and pvp 35. The remainders keep the level within 0 to 30 and the stage within 1
// to 400.
TeamSpec crowdSpec(int i) {
    TeamSpec s;
    int size = 1 + i % 5;
    s.robots.clear();
    for (int r = 0; r < size; ++r) s.robots.push_back(std::to_string(1 + (i + r * 3) % 20));
    // The keys are strings, so 8, 11, 14 sort as "11", "14", "8" and the avatar, taken from the
    // front, is "11". unique removes neighbours only and relies on this sort.
    std::sort(s.robots.begin(), s.robots.end());
    s.robots.erase(std::unique(s.robots.begin(), s.robots.end()), s.robots.end());
    s.level = i % 31;
    s.stage = 1 + 7 * i % 400;
    s.wave = 1 + 3 * i % 120;
    s.bossStage = 1 + i % 20;
    s.pvp = 5 * (i % 40);
    return s;
}

}  // namespace admin
