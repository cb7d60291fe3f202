#pragma once
// The player's stored records. Each record is a plain struct of public fields with its
// constructor defaults; its one field list (RecordFields<R>::list, names and members in
// declaration order) is what the JSON form is derived from (record_json.h).
//
// Per-item records live in string-keyed OrderedMaps stored under their own keys:
//   robotList  robot key (robot table index) -> RobotData
//   pilotList  pilot key (pilot table name)  -> PilotData
//   invenList  two capital letters           -> EquipmentData
//   towerList  tower key (UserData::tower)   -> TowerData
//   QuestList  quest key "0".."7"            -> QuestData
//   TreasureList artefact key "1".."25"    -> TreasureData

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "game/core/data/ordered_map.h"

// One member of a record's field list. A nullable text field is written as null while it
// holds no text (and null reads back as no text).
template <class R, class T>
struct RecordField {
    std::string_view name;
    T R::*member;
    bool nullWhenEmpty = false;
};

template <class R, class T>
constexpr RecordField<R, T> recordField(std::string_view name, T R::*member) {
    return {name, member, false};
}
template <class R>
constexpr RecordField<R, std::string> nullableText(std::string_view name, std::string R::*member) {
    return {name, member, true};
}

// Specialised for every record: `static constexpr auto list = std::make_tuple(...)`.
template <class R>
struct RecordFields;

// The player's progress and inventory counters ("userData").
struct UserData {
    std::string tower = "1";
    std::int64_t stage = 1;
    std::int64_t wave = 1;
    std::int64_t max_wave = 1;
    std::int64_t max_stage = 1;
    std::int64_t max_boss_stage = 1;
    std::int64_t bolt = 0;
    std::int64_t bolts = 0;
    std::int64_t gold = 0;
    std::int64_t booster = 3;
    std::int64_t shield = 3;
    std::int64_t fuel = 0;
    std::int32_t bomb = 3;
    std::int32_t ticket4 = 0;
    std::int32_t ticket5 = 0;
    std::int32_t invensize = 20;
    std::vector<std::string> boxlist;
    std::vector<std::string> teamlist;
    std::int64_t treasures = 0;
    std::int64_t kills = 0;
    std::int32_t videoday = 0;
    std::int32_t videonum = 0;
    std::int32_t pickupnum = 0;
    std::int32_t recallnum = 0;
    std::int64_t pvpnum = 0;
    std::int64_t killsOn24 = 0;
    std::int64_t upgradeOn1 = 0;
    std::int64_t draws = 0;
    std::int32_t t1 = 0;
    std::int32_t t2 = 0;

    bool operator==(const UserData&) const = default;
};

// Account state the hub keeps ("lobbyData"). Pass ends are server seconds, 0 for none.
struct LobbyData {
    std::int32_t agree = 0;
    std::int64_t lastCheckInTime = 0;
    std::int64_t month_ruby2 = 0;
    std::int64_t month_gold2 = 0;
    std::int64_t month_bolt2 = 0;
    std::int64_t month_fuel2 = 0;
    std::int64_t month_speed2 = 0;
    std::int64_t month_speed3 = 0;
    std::int64_t month_speed4 = 0;
    std::int64_t totaltime = 0;
    std::int32_t checkInDay = 0;
    std::int32_t pvpday = 0;
    std::int32_t pvpdaynum = 0;
    std::int32_t bossday = 0;
    std::int32_t bossdaynum = 0;
    std::int32_t pvpversion = 0;
    std::int32_t pvprewards = 0;
    std::vector<std::string> usedcouponlist;
    std::vector<std::string> hideNewslist;

    bool operator==(const LobbyData&) const = default;
};

// One owned robot. The slot keys name parts of invenList ("" = none).
struct RobotData {
    std::int32_t rank = 4;
    std::int32_t have = 0;
    std::int32_t over = 0;
    std::int32_t pilot = 0;
    std::int32_t hp = 0;
    std::int32_t atk = 0;
    std::int32_t def = 0;
    std::string wkey;
    std::string skey;
    std::string hkey;
    std::string akey;

    bool operator==(const RobotData&) const = default;
};

// One owned pilot.
struct PilotData {
    std::int32_t rank = 0;
    std::int32_t have = 0;
    std::int32_t over = 0;
    std::int32_t hp = 0;
    std::int32_t atk = 0;
    std::int32_t def = 0;

    bool operator==(const PilotData&) const = default;
};

// One part. `f` is its part-table key ("cpu_4_2"); a new record has none (stored as null).
struct EquipmentData {
    std::string f;
    std::int32_t l = 0;
    float s = 0;
    float c = 0;
    float r1 = 0;
    float r2 = 0;
    float r3 = 0;

    bool operator==(const EquipmentData&) const = default;
};

// Upgrade levels of one tower.
struct TowerData {
    std::int32_t hp = 0;
    std::int32_t atk = 0;
    std::int32_t aspd = 0;
    std::int32_t def = 0;

    bool operator==(const TowerData&) const = default;
};

// One quest: end of its time-attack window in server seconds, and its completions.
struct QuestData {
    std::int64_t sec = 0;
    std::int32_t num = 0;

    bool operator==(const QuestData&) const = default;
};

// One owned artefact: level and spare copies.
struct TreasureData {
    std::int32_t lv = 0;
    std::int32_t h = 0;

    bool operator==(const TreasureData&) const = default;
};

// The record maps (the manager's fields robotList, pilotList, invenList, towerList,
// QuestList and TreasureList).
using RobotMap = OrderedMap<std::string, RobotData>;
using PilotMap = OrderedMap<std::string, PilotData>;
using InvenMap = OrderedMap<std::string, EquipmentData>;
using TowerMap = OrderedMap<std::string, TowerData>;
using QuestMap = OrderedMap<std::string, QuestData>;
using TreasureMap = OrderedMap<std::string, TreasureData>;

// The backend keys of the records, in the order the sign-in asks for them.
struct ServerDataKeys {
    static constexpr std::string_view lobbyData = "lobbyData";
    static constexpr std::string_view userData = "userData";
    static constexpr std::string_view researchData = "researchData";
    static constexpr std::string_view QuestList = "QuestList";
    static constexpr std::string_view TreasureList = "TreasureList";
    static constexpr std::string_view robotList = "robotList";
    static constexpr std::string_view pilotList = "pilotList";
    static constexpr std::string_view towerList = "towerList";
    static constexpr std::string_view invenList = "invenList";

    static constexpr std::array<std::string_view, 9> All = {lobbyData, userData,     researchData,
                                                            QuestList, TreasureList, robotList,
                                                            pilotList, towerList,    invenList};
    // The backend key of this device's key for the one-device rule (not a record).
    static constexpr std::string_view phonekey = "phonekey";
};

// The leaderboard statistic names.
struct RankBoard {
    RankBoard() = delete;
    static constexpr std::string_view RANK_DAY = "day";
    static constexpr std::string_view RANK_WAVE = "wave";
    static constexpr std::string_view RANK_PVP = "pvp";
    static constexpr std::string_view RANK_STAT = "stat";
};

// Field lists: names letter for letter as stored, in declaration order.
template <>
struct RecordFields<UserData> {
    using R = UserData;
    static constexpr auto list = std::make_tuple(
        recordField("tower", &R::tower), recordField("stage", &R::stage),
        recordField("wave", &R::wave), recordField("max_wave", &R::max_wave),
        recordField("max_stage", &R::max_stage), recordField("max_boss_stage", &R::max_boss_stage),
        recordField("bolt", &R::bolt), recordField("bolts", &R::bolts),
        recordField("gold", &R::gold), recordField("booster", &R::booster),
        recordField("shield", &R::shield), recordField("fuel", &R::fuel),
        recordField("bomb", &R::bomb), recordField("ticket4", &R::ticket4),
        recordField("ticket5", &R::ticket5), recordField("invensize", &R::invensize),
        recordField("boxlist", &R::boxlist), recordField("teamlist", &R::teamlist),
        recordField("treasures", &R::treasures), recordField("kills", &R::kills),
        recordField("videoday", &R::videoday), recordField("videonum", &R::videonum),
        recordField("pickupnum", &R::pickupnum), recordField("recallnum", &R::recallnum),
        recordField("pvpnum", &R::pvpnum), recordField("killsOn24", &R::killsOn24),
        recordField("upgradeOn1", &R::upgradeOn1), recordField("draws", &R::draws),
        recordField("t1", &R::t1), recordField("t2", &R::t2));
};

template <>
struct RecordFields<LobbyData> {
    using R = LobbyData;
    static constexpr auto list = std::make_tuple(
        recordField("agree", &R::agree), recordField("lastCheckInTime", &R::lastCheckInTime),
        recordField("month_ruby2", &R::month_ruby2), recordField("month_gold2", &R::month_gold2),
        recordField("month_bolt2", &R::month_bolt2), recordField("month_fuel2", &R::month_fuel2),
        recordField("month_speed2", &R::month_speed2),
        recordField("month_speed3", &R::month_speed3),
        recordField("month_speed4", &R::month_speed4), recordField("totaltime", &R::totaltime),
        recordField("checkInDay", &R::checkInDay), recordField("pvpday", &R::pvpday),
        recordField("pvpdaynum", &R::pvpdaynum), recordField("bossday", &R::bossday),
        recordField("bossdaynum", &R::bossdaynum), recordField("pvpversion", &R::pvpversion),
        recordField("pvprewards", &R::pvprewards),
        recordField("usedcouponlist", &R::usedcouponlist),
        recordField("hideNewslist", &R::hideNewslist));
};

template <>
struct RecordFields<RobotData> {
    using R = RobotData;
    static constexpr auto list = std::make_tuple(
        recordField("rank", &R::rank), recordField("have", &R::have), recordField("over", &R::over),
        recordField("pilot", &R::pilot), recordField("hp", &R::hp), recordField("atk", &R::atk),
        recordField("def", &R::def), recordField("wkey", &R::wkey), recordField("skey", &R::skey),
        recordField("hkey", &R::hkey), recordField("akey", &R::akey));
};

template <>
struct RecordFields<PilotData> {
    using R = PilotData;
    static constexpr auto list = std::make_tuple(
        recordField("rank", &R::rank), recordField("have", &R::have), recordField("over", &R::over),
        recordField("hp", &R::hp), recordField("atk", &R::atk), recordField("def", &R::def));
};

template <>
struct RecordFields<EquipmentData> {
    using R = EquipmentData;
    static constexpr auto list =
        std::make_tuple(nullableText("f", &R::f), recordField("l", &R::l), recordField("s", &R::s),
                        recordField("c", &R::c), recordField("r1", &R::r1),
                        recordField("r2", &R::r2), recordField("r3", &R::r3));
};

template <>
struct RecordFields<TowerData> {
    using R = TowerData;
    static constexpr auto list =
        std::make_tuple(recordField("hp", &R::hp), recordField("atk", &R::atk),
                        recordField("aspd", &R::aspd), recordField("def", &R::def));
};

template <>
struct RecordFields<QuestData> {
    using R = QuestData;
    static constexpr auto list =
        std::make_tuple(recordField("sec", &R::sec), recordField("num", &R::num));
};

template <>
struct RecordFields<TreasureData> {
    using R = TreasureData;
    static constexpr auto list =
        std::make_tuple(recordField("lv", &R::lv), recordField("h", &R::h));
};
