/*
 * Checks how owned artefact levels become percentages of a base value, added for the player's side
 * and taken off for enemies. Both cases build an Artefacts from a map of owned levels and a
 * generated 25-row table.
 */
#include "game/summon/artefacts.h"

#include <gtest/gtest.h>

namespace {

// Keys 2 and 13 get values of their own, so a result shows which row it came from.
OrderedMap<std::string, TreasureExcel> table() {
    OrderedMap<std::string, TreasureExcel> t;
    for (int k = 1; k <= 25; ++k) {
        TreasureExcel row;
        row.name = std::to_string(k);
        row.value = k == 2 ? 2.0f : (k == 13 ? 5.0f : 10.0f);
        row.max = 10;
        t.insert_or_assign(row.name, row);
    }
    return t;
}

}  // namespace

TEST(Artefacts, RobotBonusCountsOnlyOwnedLevels) {
    const auto rows = table();
    TreasureMap owned;
    owned.insert_or_assign("2", TreasureData{3, 0});
    owned.insert_or_assign("1", TreasureData{0, 1});  // drawn, never raised
    owned.insert_or_assign("13", TreasureData{2, 0});
    owned.insert_or_assign("30", TreasureData{5, 0});  // no table row
    const Artefacts a(owned, rows);
    // Three levels at 2 percent each give 6 percent of 100. Below, two levels at 5 percent raise
    // 400 by 40.
    EXPECT_FLOAT_EQ(a.term(artefact::Atk, 100.0f), 6.0f);
    EXPECT_FLOAT_EQ(a.term(artefact::Hp, 1000.0f), 0.0f);
    EXPECT_FLOAT_EQ(a.term(artefact::Def, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(a.raised(artefact::PilotHp, 400.0f), 440.0f);
    EXPECT_FLOAT_EQ(a.term("30", 100.0f), 0.0f);
}

TEST(Artefacts, EnemyKeysSplitOrdinaryEnemiesAndBosses) {
    const auto rows = table();
    TreasureMap owned;
    owned.insert_or_assign("16", TreasureData{1, 0});
    const Artefacts a(owned, rows);
    using artefact::EnemyStat;
    EXPECT_FLOAT_EQ(a.weakenEnemy(EnemyStat::Hp, 0, 1000.0f), 900.0f);
    EXPECT_FLOAT_EQ(a.weakenEnemy(EnemyStat::Hp, 2, 1000.0f), 1000.0f);
    EXPECT_FLOAT_EQ(a.weakenEnemy(EnemyStat::Hp, 1, 1000.0f), 1000.0f);
    // The rows go into the map after the Artefacts was built, and the same object must take them
    // into account.
    owned.insert_or_assign("17", TreasureData{1, 0});
    owned.insert_or_assign("24", TreasureData{2, 0});
    EXPECT_FLOAT_EQ(a.weakenEnemy(EnemyStat::Hp, 2, 1000.0f), 900.0f);
    EXPECT_FLOAT_EQ(a.weakenEnemy(EnemyStat::Mspd, 0, 50.0f), 40.0f);
    EXPECT_FLOAT_EQ(a.weakenEnemy(EnemyStat::Mspd, 2, 50.0f), 50.0f);
}
