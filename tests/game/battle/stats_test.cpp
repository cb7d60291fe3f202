// The stat build: one table of records and tables with the single-precision results.
#include "game/battle/stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "game/core/data/brelko_utils.h"

namespace {

struct Tables {
    OrderedMap<std::string, RobotExcel> robots;
    OrderedMap<std::string, PilotExcel> pilots;
    OrderedMap<std::string, EquipmentExcel> equipment;
    OrderedMap<std::string, TreasureExcel> treasures;
    // Hands out pointers to the four members, so the view is good only while this Tables object
    // lives; rows added later show through it.
    StatTables view() const { return {&robots, &pilots, &equipment, &treasures}; }
};

// With round figures a percentage can be read off the result: 10 % of atk 100 is 10. hp, atk and
// def are amounts here, but levels in RobotData.
RobotExcel row() {
    RobotExcel r;
    r.index = "7";
    r.job = 1;
    r.hp = 1000;
    r.atk = 100;
    r.def = 0.2f;
    r.mspd = 100;
    r.avoid = 0.05f;
    r.crtpwr = 0.5f;
    r.crt = 0.1f;
    r.pierce = 0.1f;
    r.range = 120;
    r.aspd = 100;
    r.skillpwr = 50;
    return r;
}

PilotExcel pilotRow(std::string name, std::string buff) {
    PilotExcel p;
    p.name = std::move(name);
    p.boy = 1;
    p.buff = std::move(buff);
    p.hp = 200;
    p.atk = 20;
    p.def = 0.05f;
    p.bombpwr = 150;
    p.bombnum = 4;
    // Item speeds become cooldowns as 100 divided by the speed: 2.5 here gives a bomb cooldown of
    // 40, shieldspd 2 gives 50 and boosterspd 4 gives 25.
    p.bombspd = 2.5f;
    p.shieldduraiton = 6;
    p.shieldspd = 2;
    p.boosterduraiton = 5;
    p.boosterspd = 4;
    return p;
}

struct Inputs {
    Tables t;
    RobotData robo;
    InvenMap inven;
    TreasureMap treasure;
    PilotMap pilots;
};

// An artefact has two halves under one key: the table row with its value and the owned record with
// its level. The stat rises by level times value in percent, so lv 3 and value 5 make 15 %.
void owned(Inputs& in, const std::string& key, int lv, float value) {
    TreasureExcel e;
    e.name = key;
    e.value = value;
    in.t.treasures.insert_or_assign(key, e);
    TreasureData d;
    d.lv = lv;
    in.treasure.insert_or_assign(key, d);
}

// Three links make a fitted part: the robot's slot field holds the inventory key, the record under
// that key names its kind in f, and the equipment table holds that kind's bonus. The member
// pointer picks the slot of RobotData to fill.
void part(Inputs& in, const std::string& slotKey, std::string RobotData::*slot, float s, int l,
          float c, float r1, float r2, float r3, float bonus) {
    EquipmentData e;
    e.f = "kind_" + slotKey;
    e.l = l;
    e.s = s;
    e.c = c;
    e.r1 = r1;
    e.r2 = r2;
    e.r3 = r3;
    in.inven.insert_or_assign(slotKey, e);
    EquipmentExcel x;
    x.name = e.f;
    x.bonus = bonus;
    in.t.equipment.insert_or_assign(e.f, x);
    in.robo.*slot = slotKey;
}

struct Expect {
    float MaxHealth, atk, def, crt, range, origin_mspd, avoid, aspd, bombpower;
};

struct Case {
    const char* name;
    std::function<void(Inputs&)> setUp;
    Expect want;
};

// These come from the growth helper and not from literals, so a change to the curve moves the
// expected values with it; the cases check which base and level are used.
const float PV5 = BrelkoUtils::PercentValue(5.0f, 3);     // hp and atk at level 3
const float PV25 = BrelkoUtils::PercentValue(2.5f, 2);    // def at level 2
const float PVpart = BrelkoUtils::PercentValue(5.0f, 4);  // an engine or metal at level 4

class StatBuild : public ::testing::TestWithParam<Case> {};

TEST_P(StatBuild, GivesTheSinglePrecisionStats) {
    const Case& c = GetParam();
    Inputs in;
    in.t.robots.insert_or_assign("7", row());
    c.setUp(in);
    auto s = buildRobotStats(in.t.view(), "7", in.robo, in.inven, in.treasure, in.pilots);
    ASSERT_TRUE(s.has_value());
    EXPECT_FLOAT_EQ(s->MaxHealth, c.want.MaxHealth) << "MaxHealth";
    EXPECT_FLOAT_EQ(s->atk, c.want.atk) << "atk";
    EXPECT_FLOAT_EQ(s->def, c.want.def) << "def";
    EXPECT_FLOAT_EQ(s->crt, c.want.crt) << "crt";
    EXPECT_FLOAT_EQ(s->range, c.want.range) << "range";
    EXPECT_FLOAT_EQ(s->origin_mspd, c.want.origin_mspd) << "origin_mspd";
    EXPECT_FLOAT_EQ(s->avoid, c.want.avoid) << "avoid";
    EXPECT_FLOAT_EQ(s->aspd, c.want.aspd) << "aspd";
    EXPECT_FLOAT_EQ(s->bombpower, c.want.bombpower) << "bombpower";
}

const Expect kRow{1000, 100, 0.2f, 0.1f, 120, 100, 0.05f, 100, 0};

INSTANTIATE_TEST_SUITE_P(
    Cases, StatBuild,
    ::testing::Values(
        Case{"RowOnly", [](Inputs&) {}, kRow},
        Case{"OverTwoRaisesHpAndAtkFortyPercentNotDef",
             [](Inputs& in) { in.robo.over = 2; },
             {1400, 140, 0.2f, 0.1f, 120, 100, 0.05f, 100, 0}},
        Case{"LevelsFollowTheGrowthCurve",
             [](Inputs& in) {
                 in.robo.hp = 3;
                 in.robo.atk = 3;
                 in.robo.def = 2;
             },
             {1000 * PV5, 100 * PV5, 0.2f * PV25, 0.1f, 120, 100, 0.05f, 100, 0}},
        Case{"AtkArtefactTakesTheRowsAtkNotTheLevelled",
             [](Inputs& in) {
                 // Level 3 lifts the base to 100 * PV5, but the artefact's 15 % is taken from the
                 // row's 100 and adds a flat 15.
                 in.robo.atk = 3;
                 owned(in, "2", 3, 5);
             },
             {1000, 100 * PV5 + 15.0f, 0.2f, 0.1f, 120, 100, 0.05f, 100, 0}},
        Case{"ArtefactAtLevelZeroAddsNothing", [](Inputs& in) { owned(in, "10", 0, 50); }, kRow},
        Case{"RowArtefactsRaiseTheirStat",
             [](Inputs& in) {
                 owned(in, "10", 2, 10);  // aspd + 20 %
                 owned(in, "9", 1, 10);   // mspd + 10 %
                 owned(in, "5", 5, 10);   // crt + 50 %
             },
             {1000, 100, 0.2f, 0.15f, 120, 110, 0.05f, 120, 0}},
        Case{"EngineAddsAtkCritAndRange",
             [](Inputs& in) {
                 // The strength 10 grows with level 4, and a share of 0.5 adds half of the ungrown
                 // 10, so atk gains 10 * PVpart + 5. Crit gains 0.02 and half of that again,
                 // giving 0.13, and range climbs from 120 to 156.
                 part(in, "AA", &RobotData::wkey, 10, 4, 0.02f, 0.5f, 0.5f, 0.2f, 30);
             },
             {1000, 100 + (10 * PVpart + 10 * 0.5f), 0.2f, 0.1f + (0.02f + 0.02f * 0.5f), 156, 100,
              0.05f, 100, 0}},
        Case{"MetalAddsHpAndSlowsByBonusLessItsShare",
             [](Inputs& in) {
                 // The bonus of 10 slows the robot, and r3 takes a quarter of it back: 10 * (1 -
                 // 0.25) = 7.5, so 100 falls to 92.5.
                 part(in, "BB", &RobotData::akey, 50, 4, 0.01f, 0.0f, 0.0f, 0.25f, 10);
             },
             {1000 + 50 * PVpart, 100, 0.2f, 0.11f, 120, 92.5f, 0.05f, 100, 0}},
        Case{"PartKeyMissingFromTheInventoryIsSkipped", [](Inputs& in) { in.robo.wkey = "ZZ"; },
             kRow},
        Case{"PilotAddsItsBonusesAndBombPowerTakesTheFinalAtk",
             [](Inputs& in) {
                 // The buff text "atk_10" does not touch the built atk: it is 100 + 20 = 120, not
                 // 132. Bomb power is the pilot's 150 plus that final 120, hence 270.
                 in.t.pilots.insert_or_assign("3", pilotRow("3", "atk_10"));
                 in.pilots.insert_or_assign("3", PilotData{});
                 in.robo.pilot = 3;
             },
             {1200, 120, 0.25f, 0.1f, 120, 100, 0.05f, 100, 270}},
        Case{"PilotArtefactsRaiseThePilotsBonus",
             [](Inputs& in) {
                 in.t.pilots.insert_or_assign("3", pilotRow("3", "atk_10"));
                 in.pilots.insert_or_assign("3", PilotData{});
                 in.robo.pilot = 3;
                 // The 50 % applies to the pilot's 20 alone, making 30 and atk 130; bomb power
                 // follows to 150 + 130 = 280.
                 owned(in, "14", 5, 10);  // pilot atk bonus + 50 %
             },
             {1200, 130, 0.25f, 0.1f, 120, 100, 0.05f, 100, 280}},
        Case{"PilotNotOwnedMeansNoPilot",
             [](Inputs& in) {
                 // The table row alone is not enough: without a record among the owned pilots, the
                 // robot's pilot number has no effect.
                 in.t.pilots.insert_or_assign("3", pilotRow("3", "atk_10"));
                 in.robo.pilot = 3;
             },
             kRow},
        Case{"DefenceEndsCappedAt095",
             [](Inputs& in) { part(in, "CC", &RobotData::skey, 0.9f, 0, 0, 0, 0, 0, 0); },
             {1000, 100, 0.95f, 0.1f, 120, 100, 0.05f, 100, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatBuild, UnknownRobotKeyGivesNothing) {
    Tables t;
    EXPECT_FALSE(buildRobotStats(t.view(), "99", RobotData{}, {}, {}, {}).has_value());
}

TEST(StatBuild, PilotGivesItemCooldownsAndDurations) {
    Inputs in;
    in.t.robots.insert_or_assign("7", row());
    in.t.pilots.insert_or_assign("3", pilotRow("3", "hp_12"));
    in.pilots.insert_or_assign("3", PilotData{});
    in.robo.pilot = 3;
    auto s = buildRobotStats(in.t.view(), "7", in.robo, in.inven, in.treasure, in.pilots);
    ASSERT_TRUE(s && s->hasPilot);
    EXPECT_FLOAT_EQ(s->origin_booster_ctime, 25.0f);
    EXPECT_FLOAT_EQ(s->origin_shield_ctime, 50.0f);
    EXPECT_FLOAT_EQ(s->origin_bomb_ctime, 40.0f);
    EXPECT_EQ(s->bombnum, 4);
    EXPECT_EQ(s->boy, 1);
    EXPECT_EQ(s->buff, "hp_12");
}

// The floats are changed in place, so the second call starts from the first one's result: 100 *
// 1.1 * 1.1 = 121. The returned text names the stat that was raised.
TEST(PilotBuff, TwoAtkBuffsOfTenCompoundToTwentyOnePercent) {
    float hp = 1000, atk = 100, def = 0.2f, crt = 0.1f;
    EXPECT_EQ(applyPilotBuff("atk_10", hp, atk, def, crt), "atk");
    EXPECT_EQ(applyPilotBuff("atk_10", hp, atk, def, crt), "atk");
    EXPECT_FLOAT_EQ(atk, 121.0f);
    EXPECT_FLOAT_EQ(hp, 1000.0f);
}

TEST(PilotBuff, DefenceBuffsGoPastTheCapAndCompound) {
    struct Row {
        int pilots;
        float def;
    };
    // At the set-up's cap: one "def_5" pilot, then two, raise it past the cap each time.
    for (const Row& r : {Row{1, 0.9975f}, Row{2, 1.047375f}}) {
        // 0.95 * 1.05 = 0.9975 after one pilot and 0.9975 * 1.05 = 1.047375 after two, so the cap
        // is not applied again here.
        float hp = 1000, atk = 100, def = kMaxDefence, crt = 0.1f;
        for (int i = 0; i < r.pilots; ++i)
            EXPECT_EQ(applyPilotBuff("def_5", hp, atk, def, crt), "def");
        EXPECT_FLOAT_EQ(def, r.def) << r.pilots << " pilots";
    }
    float hp = 1000, atk = 100, def = 0.5f, crt = 0.1f;
    // A stat the buff does not handle and a text with no amount both yield an empty name and leave
    // the values as they were.
    EXPECT_EQ(applyPilotBuff("mspd_10", hp, atk, def, crt), "");
    EXPECT_EQ(applyPilotBuff("atk", hp, atk, def, crt), "");
    EXPECT_FLOAT_EQ(atk, 100.0f);
    EXPECT_FLOAT_EQ(def, 0.5f);
}

}  // namespace
