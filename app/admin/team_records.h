// Stored records of a made-up player, written as the game stores them, for duels, raids and
// rankings on a local store.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "backend/types.h"

namespace admin {

struct TeamSpec {
    std::vector<std::string> robots{"1", "2", "3"};  // robot table keys; the first leads
    int level = 5;                                   // stat levels of robots and pilots, 0..30
    int stage = 21;                                  // campaign stage reached
    int wave = 5;                                    // defense wave reached
    int bossStage = 1;                               // highest raid stage unlocked
    int pvp = 0;                                     // duel score
    int power = 0;  // team combat power for the "stat" board; 0: an estimate from the team
    int fuel = 10;  // fuel in the player's records
    // The hub's and the battle's tutorials were played (false: both still to come).
    bool tutorialsDone = true;
};

// The records under their keys ("userData", "lobbyData", "robotList", "pilotList",
// "invenList", "TreasureList", "towerList", "QuestList"), each one JSON object with the record
// fields in declaration order.
std::map<std::string, std::string> teamRecords(const TeamSpec& spec);

// A rough combat power for a team when none is given.
int estimatedPower(const TeamSpec& spec);

// Everything the admin command stores for one player: records, name, avatar (the leader's key)
// and the board statistics "stat", "day", "wave" and "pvp".
backend::NewPlayer makePlayer(const std::string& customId, const std::string& displayName,
                              const TeamSpec& spec);

// The team and progress of the i-th player of a generated crowd: both grow with i.
TeamSpec crowdSpec(int i);

// The players of a generated crowd, custom id and name `prefix` and i (1, 2, ...), each as
// makePlayer makes it from crowdSpec(i). The records of a team are written once for every
// player with that team; only the progress record is written for each.
class Crowd {
  public:
    explicit Crowd(std::string prefix) : prefix_(std::move(prefix)) {}
    backend::NewPlayer player(int i);

  private:
    std::string prefix_;
    std::map<std::pair<std::vector<std::string>, int>, std::map<std::string, std::string>> teams_;
};

}  // namespace admin
