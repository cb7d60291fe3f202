#pragma once
// Rows of the rules tables (XML under "XmlData/"). Each row type lists its fields with the
// attribute that fills each (TableFields<Row>::list, in declaration order); the key attribute
// is kept in the first field. Integers are int32, floats single precision; a text attribute
// that is absent leaves its field empty.
//
// Cost strings ("hpcost", ...) hold the raw table text: a currency letter (r rubies, g gold,
// b bolts), a colon and a base amount; several joined by "&".

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

template <class Row, class T>
struct TableField {
    std::string_view attribute;
    T Row::*member;
};

template <class Row, class T>
constexpr TableField<Row, T> tableField(std::string_view attribute, T Row::*member) {
    return {attribute, member};
}

// Specialised for every row type: `static constexpr auto list = std::make_tuple(...)`.
template <class Row>
struct TableFields;

// One robot type ("XmlData/robot", key "index").
struct RobotExcel {
    std::string index;
    std::string title;
    std::string des;
    std::int32_t rank = 0;
    std::int32_t job = 0;
    float hp = 0;
    std::string hpcost;
    float atk = 0;
    std::string atkcost;
    float def = 0;
    std::string defcost;
    float mspd = 0;
    float avoid = 0;
    float crtpwr = 0;
    float crt = 0;
    float pierce = 0;
    float range = 0;
    float aspd = 0;
    float skillspd = 1.4f;  // the same for every robot; not read from the table
    float skillpwr = 0;

    bool operator==(const RobotExcel&) const = default;
};

// One pilot ("XmlData/pilot", key "name").
struct PilotExcel {
    std::string name;
    std::int32_t rank = 0;
    std::int32_t boy = 0;
    std::string title;
    std::string des;
    std::string buff;
    float hp = 0;
    std::string hpcost;
    float atk = 0;
    std::string atkcost;
    float def = 0;
    std::string defcost;
    float bombpwr = 0;
    std::int32_t bombnum = 0;
    float bombspd = 0;
    float shieldduraiton = 0;
    float shieldspd = 0;
    float boosterduraiton = 0;
    float boosterspd = 0;

    bool operator==(const PilotExcel&) const = default;
};

// One quest ("XmlData/quest", key "name" "0".."7").
struct QuestExcel {
    std::string name;
    std::string title;
    std::string des;
    float hour = 0;
    std::int32_t init = 0;
    std::string increase;
    std::string reward;
    float rplus = 0;

    bool operator==(const QuestExcel&) const = default;
};

// One part kind and grade ("XmlData/equipment", key "name" = EquipmentData::f).
struct EquipmentExcel {
    std::string name;
    std::string title;
    float rate = 0;
    std::string stat;
    std::string cost;
    float bonus = 0;
    std::string crt;

    bool operator==(const EquipmentExcel&) const = default;
};

// One artefact ("XmlData/treasure", key "name").
struct TreasureExcel {
    std::string name;
    std::string title;
    std::string des;
    float value = 0;
    std::int32_t max = 0;

    bool operator==(const TreasureExcel&) const = default;
};

// One draw offer ("XmlData/draw", key "name"): rows "1".."4" part boxes, "5" the robot and
// pilot draw; grade chances in percent.
struct DrawExcel {
    std::string name;
    std::string title;
    std::int32_t price = 0;
    float star6 = 0;
    float star5 = 0;
    float star4 = 0;
    float star3 = 0;
    float star2 = 0;

    bool operator==(const DrawExcel&) const = default;
};

// One enemy type of the enemy and boss tables; the type number (attribute "enemy") is the
// key of the battle's map, not a field.
struct EnemyExcel {
    float hp = 0;
    float atk = 0;
    float def = 0;
    float pierce = 0;
    float aspd = 0;
    float mspd = 0;
    std::string attack_type;

    bool operator==(const EnemyExcel&) const = default;
};

// One tower ("XmlData/tower", key "name").
struct TowerExcel {
    std::string name;
    std::string title;  // not read from the table: stays empty
    float hp = 0;
    std::string hpcost;
    float atk = 0;
    std::string atkcost;
    float aspd = 0;
    std::string aspdcost;
    float def = 0;
    std::string defcost;

    bool operator==(const TowerExcel&) const = default;
};

// The enemy plan of one campaign stage or defense wave; never stored.
struct DayInfo {
    std::vector<std::int32_t> dayEnemylist;
    std::vector<std::int32_t> daySmallBosslist;
    std::vector<std::int32_t> dayBosslist;
};

template <>
struct TableFields<RobotExcel> {
    using R = RobotExcel;
    static constexpr auto list = std::make_tuple(
        tableField("index", &R::index), tableField("title", &R::title), tableField("des", &R::des),
        tableField("rank", &R::rank), tableField("job", &R::job), tableField("hp", &R::hp),
        tableField("hpcost", &R::hpcost), tableField("atk", &R::atk),
        tableField("atkcost", &R::atkcost), tableField("def", &R::def),
        tableField("defcost", &R::defcost), tableField("mspd", &R::mspd),
        tableField("avoid", &R::avoid), tableField("crtpwr", &R::crtpwr),
        tableField("crt", &R::crt), tableField("pierce", &R::pierce),
        tableField("range", &R::range), tableField("aspd", &R::aspd),
        tableField("skillpwr", &R::skillpwr));
};

template <>
struct TableFields<PilotExcel> {
    using R = PilotExcel;
    static constexpr auto list = std::make_tuple(
        tableField("name", &R::name), tableField("rank", &R::rank), tableField("boy", &R::boy),
        tableField("title", &R::title), tableField("des", &R::des), tableField("buff", &R::buff),
        tableField("hp", &R::hp), tableField("hpcost", &R::hpcost), tableField("atk", &R::atk),
        tableField("atkcost", &R::atkcost), tableField("def", &R::def),
        tableField("defcost", &R::defcost), tableField("bombpwr", &R::bombpwr),
        tableField("bombnum", &R::bombnum), tableField("bombspd", &R::bombspd),
        tableField("shieldduraiton", &R::shieldduraiton), tableField("shieldspd", &R::shieldspd),
        tableField("boosterduraiton", &R::boosterduraiton),
        tableField("boosterspd", &R::boosterspd));
};

template <>
struct TableFields<QuestExcel> {
    using R = QuestExcel;
    static constexpr auto list =
        std::make_tuple(tableField("name", &R::name), tableField("title", &R::title),
                        tableField("des", &R::des), tableField("hour", &R::hour),
                        tableField("init", &R::init), tableField("increase", &R::increase),
                        tableField("reward", &R::reward), tableField("rplus", &R::rplus));
};

template <>
struct TableFields<EquipmentExcel> {
    using R = EquipmentExcel;
    static constexpr auto list = std::make_tuple(
        tableField("name", &R::name), tableField("title", &R::title), tableField("rate", &R::rate),
        tableField("stat", &R::stat), tableField("cost", &R::cost), tableField("bonus", &R::bonus),
        tableField("crt", &R::crt));
};

template <>
struct TableFields<TreasureExcel> {
    using R = TreasureExcel;
    static constexpr auto list = std::make_tuple(
        tableField("name", &R::name), tableField("title", &R::title), tableField("des", &R::des),
        tableField("value", &R::value), tableField("max", &R::max));
};

template <>
struct TableFields<DrawExcel> {
    using R = DrawExcel;
    static constexpr auto list =
        std::make_tuple(tableField("name", &R::name), tableField("title", &R::title),
                        tableField("price", &R::price), tableField("star6", &R::star6),
                        tableField("star5", &R::star5), tableField("star4", &R::star4),
                        tableField("star3", &R::star3), tableField("star2", &R::star2));
};

template <>
struct TableFields<EnemyExcel> {
    using R = EnemyExcel;
    static constexpr auto list = std::make_tuple(
        tableField("hp", &R::hp), tableField("atk", &R::atk), tableField("def", &R::def),
        tableField("pierce", &R::pierce), tableField("aspd", &R::aspd),
        tableField("mspd", &R::mspd), tableField("attack_type", &R::attack_type));
};

template <>
struct TableFields<TowerExcel> {
    using R = TowerExcel;
    static constexpr auto list = std::make_tuple(
        tableField("name", &R::name), tableField("hp", &R::hp), tableField("hpcost", &R::hpcost),
        tableField("atk", &R::atk), tableField("atkcost", &R::atkcost),
        tableField("aspd", &R::aspd), tableField("aspdcost", &R::aspdcost),
        tableField("def", &R::def), tableField("defcost", &R::defcost));
};
