// The raid table reader that the hub's raid list and the raid share: the row of a stage, the
// row of day 20 for the stages beyond, and the rows that cannot be read.
#include <gtest/gtest.h>

#include <string>

#include "game/battle/boss_table.h"

namespace {

// Hands findBossRow small XML tables put together from strings and checks the status and the row
// it returns. The helpers wrap rows in a boss element and number the enemies so that a result
// shows which row was picked. A parameterized suite covers the choice of row by stage, and single
// tests cover the reading of fields and the packaged table.
std::string table(const std::string& rows) {
    return "<?xml version=\"1.0\"?><boss>" + rows + "</boss>";
}

// The stats are the same for each row, so tests tell rows apart by day and enemy alone. The
// ampersand in attack_type must be written as an entity to keep the XML well formed; the reader
// gives it back as a plain one.
std::string row(int day, int enemy, const std::string& extra = "") {
    return "<t day=\"" + std::to_string(day) + "\" enemy=\"" + std::to_string(enemy) +
           "\" hp=\"5000\" atk=\"80\" def=\"0.1\" pierce=\"0.05\" aspd=\"45\" mspd=\"12\" "
           "attack_type=\"n160&amp;r550_2\" reward=\"i_bolt:150\" " +
           extra + "/>";
}

// The enemy is 100 plus the day, so a result of 107 can only come from the row of day 7.
std::string ascending(int last) {
    std::string rows;
    for (int d = 1; d <= last; ++d) rows += row(d, 100 + d);
    return rows;
}

using Status = BossRowLookup::Status;

struct StageCase {
    const char* name;
    std::string rows;
    std::int64_t stage;
    Status status;
    std::int32_t enemy;
};

class BossTableStages : public ::testing::TestWithParam<StageCase> {};

TEST_P(BossTableStages, FindsTheFirstMatchingRow) {
    const StageCase& c = GetParam();
    const BossRowLookup r = findBossRow(table(c.rows), c.stage, BossRowFields::Full);
    EXPECT_EQ(r.status, c.status);
    // A case that expects no row carries enemy 0 as a filler, which is not compared.
    if (c.status == Status::Found) {
        EXPECT_EQ(r.row.enemy, c.enemy);
    }
}

// The first row in document order that fits wins, be it the stage's own day or day 20 for a later
// stage: for stage 22, a row 22 placed first gives 222, but placed after day 20 it gives 120. Day
// 20 does not stand in for earlier stages, so stage 9 in a table of five days finds nothing.
const StageCase kStages[] = {
    {"OwnDay", ascending(20), 7, Status::Found, 107},
    {"Stage25UsesDay20", ascending(20), 25, Status::Found, 120},
    {"Stage21UsesDay20", ascending(20), 21, Status::Found, 120},
    {"OwnRowBeforeDay20Wins", row(22, 222) + ascending(20), 22, Status::Found, 222},
    {"Day20BeforeOwnRowWins", ascending(20) + row(22, 222), 22, Status::Found, 120},
    {"FirstOfTwoRowsOfADay", row(3, 1) + row(3, 2), 3, Status::Found, 1},
    {"NoRow", ascending(5), 9, Status::NoRow, 0},
    {"NoDay20ForStage30", ascending(19), 30, Status::NoRow, 0},
    {"UnreadableDayBeforeTheMatch", row(1, 1) + "<t day=\"x\" enemy=\"2\"/>" + row(3, 3), 3,
     Status::Malformed, 0},
    {"UnreadableDayAfterTheMatchIsNeverRead", row(3, 3) + "<t day=\"x\"/>", 3, Status::Found, 3},
    {"OtherElementsAreSkipped", "<note day=\"x\"/>" + row(2, 9), 2, Status::Found, 9},
    {"UpperCaseRowName",
     "<T day=\"4\" enemy=\"44\" hp=\"1\" atk=\"1\" def=\"0\" pierce=\"0\" "
     "aspd=\"1\" mspd=\"1\" attack_type=\"n1\" reward=\"i_gold:1\"/>",
     4, Status::Found, 44},
};
// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, BossTableStages, ::testing::ValuesIn(kStages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BossTable, ReadsEveryFieldOfTheMatchingRow) {
    const BossRowLookup r = findBossRow(table(row(1, 101)), 1, BossRowFields::Full);
    ASSERT_EQ(r.status, Status::Found);
    EXPECT_EQ(r.row.day, 1);
    EXPECT_FLOAT_EQ(r.row.stats.hp, 5000);
    EXPECT_FLOAT_EQ(r.row.stats.atk, 80);
    EXPECT_FLOAT_EQ(r.row.stats.def, 0.1f);
    EXPECT_FLOAT_EQ(r.row.stats.pierce, 0.05f);
    EXPECT_FLOAT_EQ(r.row.stats.aspd, 45);
    EXPECT_FLOAT_EQ(r.row.stats.mspd, 12);
    EXPECT_EQ(r.row.stats.attack_type, "n160&r550_2");
    EXPECT_EQ(r.row.reward, "i_bolt:150");
}

TEST(BossTable, TheMatchingRowMustHoldWhatIsRead) {
    // The hub reads day and enemy only; the raid every field.
    const std::string noHp = table(
        "<t day=\"2\" enemy=\"7\" atk=\"1\" def=\"0\" pierce=\"0\" aspd=\"1\" mspd=\"1\" "
        "attack_type=\"n1\" reward=\"i_gold:1\"/>");
    EXPECT_EQ(findBossRow(noHp, 2, BossRowFields::EnemyOnly).status, Status::Found);
    const BossRowLookup full = findBossRow(noHp, 2, BossRowFields::Full);
    EXPECT_EQ(full.status, Status::Malformed);
    // badDay tells which row could not be read.
    EXPECT_EQ(full.badDay, 2);
    // The enemy is needed in both modes, so a bad one fails even the short read.
    EXPECT_EQ(findBossRow(table("<t day=\"2\" enemy=\"x\"/>"), 2, BossRowFields::EnemyOnly).status,
              Status::Malformed);
    EXPECT_EQ(findBossRow(table(row(2, 7, "")), 2, BossRowFields::Full).status, Status::Found);
    const std::string badNumber = table(
        "<t day=\"2\" enemy=\"7\" hp=\"lots\" atk=\"1\" def=\"0\" pierce=\"0\" aspd=\"1\" "
        "mspd=\"1\" attack_type=\"n1\" reward=\"i_gold:1\"/>");
    EXPECT_EQ(findBossRow(badNumber, 2, BossRowFields::Full).status, Status::Malformed);
    // Text that does not parse counts as a table without rows, not as a malformed row.
    EXPECT_EQ(findBossRow("not xml", 1, BossRowFields::Full).status, Status::NoRow);
}

TEST(BossTable, ThePackagedTableHasABossForEveryListedStage) {
    for (std::int64_t stage = 1; stage <= 25; ++stage) {
        const BossRowLookup r = findBossRow(stage, BossRowFields::Full);
        ASSERT_EQ(r.status, Status::Found) << stage;
        EXPECT_GT(r.row.stats.hp, 0) << stage;
        EXPECT_NE(r.row.reward.find(':'), std::string::npos) << stage;
    }
}

}  // namespace
