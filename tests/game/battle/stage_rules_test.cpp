/*
 * Checks the campaign's stage rules as plain functions, without a scene: rewards, grades, stage
 * labels, speed levels, video counts, the artefact bonus and fuel. Most cases are table rows with
 * inputs followed by expected results, chosen on both sides of a limit. The records test joins two
 * steps, since stageClearReward() only works out what a clear gives and applyStageClear() then
 * writes it into the user data and the tally.
 */
#include "game/battle/stage_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "game/core/data/records.h"

namespace {

// Inputs come first, then the expected reward. stage is the stage the player stands on afterwards:
// played + 1, or played itself when repeat is set.
struct ClearCase {
    const char* name;
    std::int64_t played;
    std::int64_t maxStage;
    bool repeat;
    bool goldPass;
    bool rubyPass;
    // expected
    std::int64_t stage;
    std::int64_t gold;
    std::int32_t rubies;
    std::int32_t treasures;
    std::int32_t boxes;
    bool firstClear;
};

class StageClearRewards : public ::testing::TestWithParam<ClearCase> {};

TEST_P(StageClearRewards, ByTheStageReached) {
    const ClearCase& c = GetParam();
    StageClearReward r = stageClearReward(c.played, c.maxStage, c.repeat, c.goldPass, c.rubyPass);
    EXPECT_EQ(r.stage, c.stage);
    EXPECT_EQ(r.gold, c.gold);
    EXPECT_EQ(r.rubies, c.rubies);
    EXPECT_EQ(r.treasures, c.treasures);
    EXPECT_EQ(r.boxes, c.boxes);
    EXPECT_EQ(r.firstClear, c.firstClear);
}

// Milestones go by the stage reached, so BoxAt4 plays stage 3. Reaching 11 for the first time pays
// 8 rubies, or 16 with the ruby pass; a replay over the same border pays 2, or 4 with the pass,
// and boxes and draws are not given again. A repeat reaches no new stage and pays gold alone,
// which the gold pass still doubles from 2 to 4. The names become test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, StageClearRewards,
    ::testing::Values(
        // name                played max rep  gold  ruby   stage g  r  t  b  first
        ClearCase{"Stage1GoldOnly", 1, 1, false, false, false, 2, 2, 0, 0, 0, true},
        ClearCase{"BoxAt4", 3, 3, false, false, false, 4, 2, 0, 0, 1, true},
        ClearCase{"DrawAt6", 5, 5, false, false, false, 6, 2, 0, 1, 0, true},
        ClearCase{"BoxAt7", 6, 6, false, false, false, 7, 2, 0, 0, 1, true},
        ClearCase{"BoxAt10", 9, 9, false, false, false, 10, 2, 0, 0, 1, true},
        ClearCase{"RubiesAt11NoBox", 10, 10, false, false, false, 11, 2, 8, 0, 0, true},
        ClearCase{"RubyPassDoubles", 10, 10, false, false, true, 11, 2, 16, 0, 0, true},
        ClearCase{"GoldPassDoubles", 1, 1, false, true, false, 2, 4, 0, 0, 0, true},
        ClearCase{"BoxAt13", 12, 12, false, false, false, 13, 2, 0, 0, 1, true},
        ClearCase{"DrawAt14", 13, 13, false, false, false, 14, 2, 0, 1, 0, true},
        ClearCase{"RubiesAt21", 20, 20, false, false, false, 21, 2, 8, 0, 0, true},
        ClearCase{"DrawAt27", 26, 26, false, false, false, 27, 2, 0, 1, 0, true},
        ClearCase{"BoxAt46", 45, 45, false, false, false, 46, 2, 0, 0, 1, true},
        ClearCase{"NoMilestoneAt5", 4, 4, false, false, false, 5, 2, 0, 0, 0, true},
        ClearCase{"ReplayAcrossEpisodeEnd", 10, 25, false, false, false, 11, 2, 2, 0, 0, false},
        ClearCase{"ReplayRubyPass", 20, 25, false, false, true, 21, 2, 4, 0, 0, false},
        ClearCase{"ReplayBoxStageGivesNoBox", 3, 25, false, false, false, 4, 2, 0, 0, 0, false},
        ClearCase{"RepeatGoldOnly", 10, 25, true, true, true, 10, 4, 0, 0, 0, false},
        ClearCase{"RepeatAtTheBestStage", 3, 3, true, false, false, 3, 2, 0, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct GradeCase {
    std::int64_t played;
    float lapsecs;
    const char* comment;
    const char* stamp;
};

TEST(StageClearGrade, ByTheClockAgainstThePlayedStagesPar) {
    // Each limit belongs to the worse grade: 39.9 is still an "S" and 40.0 already an "A", and the
    // next grades follow at 50 and 60. The tenth stage of an episode starts from 80 instead, so
    // stage 20 at 99.0 is a "B", while stage 11 is judged like stage 1.
    const GradeCase cases[] = {
        {1, 39.9f, "PERFECT!", "S"},  {1, 40.0f, "GREAT!", "A"},  {1, 49.9f, "GREAT!", "A"},
        {1, 50.0f, "NICE!", "B"},     {1, 59.9f, "NICE!", "B"},   {1, 60.0f, "BAD!", "C"},
        {10, 79.9f, "PERFECT!", "S"}, {10, 80.0f, "GREAT!", "A"}, {11, 45.0f, "GREAT!", "A"},
        {20, 99.0f, "NICE!", "B"},    {9, 0.0f, "PERFECT!", "S"},
    };
    for (const GradeCase& c : cases) {
        StageGrade g = stageGrade(stageParTime(c.played), c.lapsecs);
        EXPECT_STREQ(g.comment, c.comment) << "stage " << c.played << " at " << c.lapsecs;
        EXPECT_STREQ(g.stamp, c.stamp) << "stage " << c.played << " at " << c.lapsecs;
    }
}

TEST(StageLabel, EpisodeAndStageWithin) {
    // Each row holds the stage, its episode and its number within the episode. Both count from 1,
    // so stage 20 closes episode 2 as number 10: (20 - 1) / 10 + 1 is 2, and (20 - 1) % 10 + 1 is
    // 10.
    const std::int64_t cases[][3] = {{1, 1, 1},   {10, 1, 10}, {11, 2, 1},  {15, 2, 5},
                                     {20, 2, 10}, {25, 3, 5},  {101, 11, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(episodeOf(c[0]), c[1]) << c[0];
        EXPECT_EQ(stageInEpisode(c[0]), c[2]) << c[0];
    }
}

TEST(SpeedLevels, ThePassWithTheMostLevelsWins) {
    const std::int64_t now = 1000;
    // s2, s3 and s4 are the end times of the passes for 2, 3 and 4 levels. A pass counts only
    // while its end is later than now: in {999, 1000, 1001} just the last one is running, which
    // gives 4, and an end of exactly 1000 is already over. Without a running pass one level
    // remains.
    struct Case {
        std::int64_t s2, s3, s4;
        int count;
    } cases[] = {
        {0, 0, 0, 1},         {2000, 0, 0, 2},    {0, 2000, 0, 3},
        {0, 0, 2000, 4},      {2000, 2000, 0, 3}, {0, 2000, 900, 3},
        {999, 1000, 1001, 4}, {1000, 0, 0, 1},    {5000, 0, 1000, 2},
    };
    for (const Case& c : cases) {
        LobbyData lobby;
        lobby.month_speed2 = c.s2;
        lobby.month_speed3 = c.s3;
        lobby.month_speed4 = c.s4;
        EXPECT_EQ(speedLevelCount(lobby, now), c.count) << c.s2 << " " << c.s3 << " " << c.s4;
    }
}

TEST(SpeedLevels, StoredLevelIsClampedToTheLevelsOffered) {
    // Levels are counted from 0, so with 3 levels offered the highest is 2. Negative stored values
    // become 0.
    EXPECT_EQ(clampSpeedLevel(3, 3), 2);
    EXPECT_EQ(clampSpeedLevel(3, 1), 0);
    EXPECT_EQ(clampSpeedLevel(1, 4), 1);
    EXPECT_EQ(clampSpeedLevel(-2, 4), 0);
    EXPECT_FLOAT_EQ(playSpeedOfLevel(0), 1.2f);
    EXPECT_FLOAT_EQ(playSpeedOfLevel(3), 2.4f);
    // The clock runs 1.44 units per real second at the lowest level, 2.88 at the top one.
    EXPECT_NEAR(stageClockStep(0.1f, playSpeedOfLevel(0)) * 10.0f, 1.44f, 1e-5f);
    // The clock gains the time step times the play speed times a further 1.2: 0.1 * 2.4 * 1.2 is
    // 0.288 a step, and ten steps make 2.88.
    EXPECT_NEAR(stageClockStep(0.1f, playSpeedOfLevel(3)) * 10.0f, 2.88f, 1e-5f);
}

TEST(RewardedVideo, CountsPerDayOfTheMonth) {
    std::int32_t day = 3, num = 2;
    countRewardedVideo(3, day, num);
    EXPECT_EQ(day, 3);
    EXPECT_EQ(num, 3);
    // day and num are updated in place. On a new day the count restarts at 1, not 0, because the
    // video just watched is included.
    countRewardedVideo(4, day, num);
    EXPECT_EQ(day, 4);
    EXPECT_EQ(num, 1);
}

TEST(StageClearRecords, AFirstClearOfStage3AddsABoxAndRaisesTheBest) {
    UserData u;
    u.stage = 3;
    u.max_stage = 3;
    u.gold = 10;
    StageTally tally;
    addToTally(tally, "i_bolt", 5);  // an enemy's drop came first
    applyStageClear(stageClearReward(u.stage, u.max_stage, false, false, false), u, tally);
    EXPECT_EQ(u.stage, 4);
    EXPECT_EQ(u.max_stage, 4);
    EXPECT_EQ(u.gold, 12);
    EXPECT_EQ(u.boxlist, std::vector<std::string>{"1"});
    std::vector<std::pair<std::string, std::int32_t>> order(tally.begin(), tally.end());
    // The tally keeps the order in which names were first added, so the earlier bolts stay ahead
    // of the gold and the box.
    EXPECT_EQ(order, (std::vector<std::pair<std::string, std::int32_t>>{
                         {"i_bolt", 5}, {"i_gold", 2}, {"i_box", 1}}));

    // A repeat keeps the stage and the best one and pays only the gold.
    applyStageClear(stageClearReward(u.stage, u.max_stage, true, false, false), u, tally);
    EXPECT_EQ(u.stage, 4);
    EXPECT_EQ(u.max_stage, 4);
    EXPECT_EQ(u.boxlist.size(), 1u);
    // The second clear adds its 2 gold to the existing entry, which makes 4.
    EXPECT_EQ(tally.find("i_gold")->second, 4);
}

TEST(StageClearRecords, ArtefactBoltBonus) {
    TreasureMap owned;
    OrderedMap<std::string, TreasureExcel> table;
    TreasureExcel row;
    row.value = 10.0f;
    table.insert_or_assign("25", row);
    StageTally tally;
    addToTally(tally, "i_bolt", 40);
    EXPECT_EQ(artefactBoltBonus(owned, table, tally), 0) << "not owned";
    TreasureData lv3;
    lv3.lv = 3;
    owned.insert_or_assign("25", lv3);
    // The bonus is a percentage of the bolts gathered, value times level: 10 * 3 is 30 percent,
    // and 30 percent of 40 is 12. The artefact and its table row are matched by the same key,
    // "25".
    EXPECT_EQ(artefactBoltBonus(owned, table, tally), 12);
    StageTally none;
    EXPECT_EQ(artefactBoltBonus(owned, table, none), 0) << "no bolts gathered";
}

TEST(Fuel, MovingOnTakesOne) {
    EXPECT_FALSE(hasFuelToMoveOn(0));
    // A negative amount counts as empty, just like 0.
    EXPECT_FALSE(hasFuelToMoveOn(-1));
    EXPECT_TRUE(hasFuelToMoveOn(1));
}

}  // namespace
