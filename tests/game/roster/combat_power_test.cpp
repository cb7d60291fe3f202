/*
 * Pins the combat power figure of a robot, along with the stat build and the upgrade rows that
 * rest on the same data. A made-up robot row with round values goes into the table under key "99",
 * so the expected numbers can be worked out by hand. power() hands the manager's current tables to
 * the game's own calculation, so a test changes a row or a record and simply asks again. Further
 * tests take the same row through the battle build, parts, artefacts and a pilot, the team sum and
 * the upgrade screen.
 */
#include <gtest/gtest.h>

#include "game/battle/stats.h"
#include "game/core/data/brelko_utils.h"
#include "game/roster/robot_stats.h"
#include "roster_fixture.h"

namespace {

// The worked robot: hp 1000, attack 100, defence 0.1, critical 0.05, pierce 0.1, evasion 0.05.
RobotExcel workedRow(const std::string& key) {
    RobotExcel t;
    t.index = key;
    t.title = "테스트";
    t.rank = 4;
    t.hp = 1000;
    t.atk = 100;
    t.def = 0.1f;
    t.crt = 0.05f;
    t.pierce = 0.1f;
    t.avoid = 0.05f;
    t.hpcost = "g:100";
    t.atkcost = "b:100";
    t.defcost = "g:100";
    return t;
}

}  // namespace

class CombatPowerTest : public RosterTest {
  protected:
    void SetUp() override {
        RosterTest::SetUp();
        // Added after the base set-up, so the row lands on top of the tables which that step
        // leaves in gm_.
        gm_->RobotExcels.insert_or_assign("99", workedRow("99"));
    }
    // Reads the tables from gm_ at the moment of the call, so a replaced row counts at once. The
    // robot is passed in and need not be in robotList.
    int power(const RobotData& r) {
        return RobotUpgradePopup::GetTotalStat(gm_->userData, "99", r, gm_->invenList,
                                               gm_->TreasureList, gm_->pilotList);
    }
};

TEST_F(CombatPowerTest, WorkedExampleAndWhatEachTermIsWorth) {
    RobotData r;
    // Worked sum: 1000 hp, 100 attack × 50, and 1000 times defence, critical, pierce and evasion:
    // 1000 + 5000 + 100 + 50 + 100 + 50.
    EXPECT_EQ(power(r), 6300);

    struct Case {
        const char* what;
        void (*change)(RobotExcel&);
        int expected;
    };
    const Case cases[] = {
        {"one more hp", [](RobotExcel& t) { t.hp = 1001; }, 6301},
        {"one more attack", [](RobotExcel& t) { t.atk = 101; }, 6350},
        {"0.001 more critical", [](RobotExcel& t) { t.crt = 0.051f; }, 6301},
        {"defence above 0.95 counts whole", [](RobotExcel& t) { t.def = 1.2f; }, 7400},
        {"a fraction is cut", [](RobotExcel& t) { t.hp = 1000.9f; }, 6300},
    };
    for (const Case& c : cases) {
        // A new row for each case, so a single term differs from the 6300 above. With defence at
        // 1.2 its term goes from 100 to 1200, hence 7400.
        RobotExcel t = workedRow("99");
        c.change(t);
        gm_->RobotExcels.insert_or_assign("99", t);
        EXPECT_EQ(power(r), c.expected) << c.what;
    }
}

TEST_F(CombatPowerTest, SharesTheBattleBuildButNotItsDefenceCap) {
    RobotExcel t = workedRow("99");
    t.def = 1.2f;
    gm_->RobotExcels.insert_or_assign("99", t);
    RobotData r;
    const auto battle = buildRobotStats(StatTables::of(*gm_), "99", r, gm_->invenList,
                                        gm_->TreasureList, gm_->pilotList);
    ASSERT_TRUE(battle);
    // The same 1.2 is cut to kMaxDefence for battle, while the power below still counts it as
    // 1200.
    EXPECT_FLOAT_EQ(battle->def, kMaxDefence);
    EXPECT_EQ(power(r), 7400);
}

TEST_F(CombatPowerTest, TranscendenceRaisesOnlyHpAndAttack) {
    RobotData r;
    r.over = 2;
    // hp 1400, attack 140 × 50, the rest unchanged: 1400 + 7000 + 100 + 50 + 100 + 50.
    EXPECT_EQ(power(r), 8700);
}

TEST_F(CombatPowerTest, PartsArtefactsAndPilotFollowTheirOrder) {
    gm_->TreasureExcels.insert_or_assign("2", TreasureExcel{"2", "", "", 2.0f, 10});
    gm_->TreasureList.insert_or_assign("2", TreasureData{3, 0});
    gm_->TreasureList.insert_or_assign("13", TreasureData{2, 0});
    gm_->TreasureExcels.insert_or_assign("13", TreasureExcel{"13", "", "", 5.0f, 10});
    // The engine gives s × (1 + r1) = 100 × 1.5 = 150 attack and c × (1 + r2) = 0.05 × 2 = 0.1
    // critical.
    EquipmentData engine;
    engine.f = "engine_1_1";
    engine.s = 100;
    engine.r1 = 0.5f;
    engine.c = 0.05f;
    engine.r2 = 1.0f;
    gm_->invenList.insert_or_assign("AB", engine);
    RobotData r;
    r.wkey = "AB";
    // Built once and used for three builds: the later change of r.pilot and the new pilotList
    // entry have to show through it, so it must refer to these objects and not copy them.
    const RobotStatInput in{*gm_, "99", r, gm_->invenList, gm_->TreasureList, gm_->pilotList};
    CombatStats s = combatStats(in);
    // Artefact "2" at level 3 with value 2 adds 6 attack; the engine adds 100 + 50 and 0.1.
    EXPECT_FLOAT_EQ(s.atk, 100 + 6 + 150);
    EXPECT_FLOAT_EQ(s.crt, 0.05f + 0.1f);

    // A pilot the map does not hold adds nothing.
    r.pilot = 5;
    EXPECT_FLOAT_EQ(combatStats(in).hp, 1000.0f);
    PilotData d;
    d.rank = 3;
    gm_->pilotList.insert_or_assign("5", d);
    const PilotExcel* p = gm_->PilotExcels.get("5");
    ASSERT_NE(p, nullptr);
    s = combatStats(in);
    // Artefact "13" at level 2 with value 5: 10 % more of the pilot's own hp.
    EXPECT_FLOAT_EQ(s.pilotHp, p->hp + p->hp * 2 * 5.0f * 0.01f);
    EXPECT_FLOAT_EQ(s.hp, 1000.0f + s.pilotHp);
    // robotAtk is the 256 of robot, artefact and engine; the pilot aboard does not change it.
    EXPECT_FLOAT_EQ(s.robotAtk, 256.0f);
}

TEST_F(CombatPowerTest, TeamSumSkipsKeysWithoutARobotAndIsPosted) {
    gm_->robotList.insert_or_assign("99", RobotData{});
    // "77" has no entry in robotList, so the sum has to pass over it and stay at the 6300 of "99".
    team({"99", "77"});
    EXPECT_EQ(RobotUpgradePopup::getTeamStat(), 6300);
    RobotUpgradePopup::updateStatRank();
    EXPECT_EQ(statValue(), 6300);
}

TEST_F(CombatPowerTest, UpgradeRowsShowChancePriceAndNextValue) {
    own("99");
    team({"99"});
    auto& screen = open<RobotUpgradePopup>(RobotUpgradePopup::kTemplate, RobotUpgradePopup::kName);
    engine::GameObject& rows = screen.upgradegrid->gameObject();
    EXPECT_EQ(text(rows, "0_hp/rate"), "[성공 확률] : 100%");
    EXPECT_EQ(text(rows, "0_hp/up/num"), "100");
    EXPECT_EQ(text(rows, "0_hp/level"), "lv 0");
    // Worked out with the same PercentValue step as one more level, then formatted like the label,
    // so rounding to two digits is compared too.
    const float next = 100.0f * (0.1f * BrelkoUtils::PercentValue(2.5f, 1));
    EXPECT_EQ(text(rows, "2_defense/des"),
              engine::format("[F6FF00FF]{0:0.##}% ► {1:0.##}%", 10.0f, next));

    struct Case {
        int level;
        const char* rate;
        const char* price;
    };
    // The price starts from the 100 in workedRow. At level 29 the case looks for the percent sign
    // alone and leaves the exact chance open.
    const Case cases[] = {{1, "96", "116"}, {10, "66.46", "441"}, {29, "%", "7315"}};
    for (const Case& c : cases) {
        // hp in the owned record is the level of the hp row, not hit points. The labels follow
        // once refreshRobot() has run.
        gm_->robotList.get("99")->hp = c.level;
        screen.refreshRobot();
        EXPECT_NE(text(rows, "0_hp/rate").find(c.rate), std::string::npos) << c.level;
        EXPECT_EQ(text(rows, "0_hp/up/num"), c.price) << c.level;
    }
    // Level 30 is the cap for this robot: no next step, so no price and no button.
    gm_->robotList.get("99")->hp = 30;
    screen.refreshRobot();
    EXPECT_EQ(text(rows, "0_hp/level"), "Max");
    EXPECT_FALSE(rows.find("0_hp/up")->activeSelf());
}
