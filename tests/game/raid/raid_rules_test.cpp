// The raid's loot and win rules: the credit of each loot item with the monthly passes, the
// drop, box and unlock rules of a win, the bolt bonus of artefact "25", and the time bar.
#include <gtest/gtest.h>

#include <deque>

#include "game/raid/raid_rules.h"

namespace {

using raid_rules::LootTarget;
using Loot = OrderedMap<std::string, std::int32_t>;

// Scripted draws: values and integer picks in the order the rules ask for them; once a
// script runs out, values are 0.99 (nothing falls) and picks 0.
struct Script {
    std::deque<float> values;
    std::deque<int> picks;
    // The returned functions capture this Script, so it must outlive them. Each draw removes the
    // front value, so the values left over tell a case how many draws were made.
    raid_rules::Draws draws() {
        return {[this] {
                    if (values.empty()) return 0.99f;
                    const float v = values.front();
                    values.pop_front();
                    return v;
                },
                [this](int, int) {
                    if (picks.empty()) return 0;
                    const int v = picks.front();
                    picks.pop_front();
                    return v;
                }};
    }
};

constexpr std::int64_t kNow = 1'000'000;

// One row: a key and the pass state, then what addLoot must produce for an amount of 10. `listed`
// is the amount after doubling. The fields after it are totals, not changes, so 10 shields on top
// of the starting 3 show as 13.
struct LootCase {
    const char* key;
    bool passes;  // every 30-day pass runs
    std::int32_t listed;
    std::int64_t gold, bolt, treasures, fuel, shield, booster;
    std::int32_t bomb, rubies;
    std::size_t boxes;
};

class LootTable : public ::testing::TestWithParam<LootCase> {};

TEST_P(LootTable, CreditsEachKeyAndDoublesRubiesGoldAndBoltsWhileTheirPassRuns) {
    const LootCase& c = GetParam();
    UserData u;
    LobbyData l;
    // The branches sit on either side of the limit: a pass ending at kNow + 1 still doubles 10 to
    // 20, while one ending at kNow itself leaves 10.
    if (c.passes)
        l.month_ruby2 = l.month_gold2 = l.month_bolt2 = kNow + 1;
    else
        l.month_ruby2 = l.month_gold2 = l.month_bolt2 = kNow;  // ended at this second
    std::int32_t rubies = 0;
    LootTarget t{&u, &l, kNow, [&](std::int32_t n) { rubies += n; }};
    Loot list;
    EXPECT_EQ(raid_rules::addLoot(c.key, 10, t, list), c.listed);
    EXPECT_EQ(list.at(c.key), c.listed) << "every key is listed, unknown ones too";
    EXPECT_EQ(u.gold, c.gold);
    EXPECT_EQ(u.bolt, c.bolt);
    EXPECT_EQ(u.bolts, 0) << "loot bolts are not counted as earned";
    EXPECT_EQ(u.treasures, c.treasures);
    EXPECT_EQ(u.fuel, c.fuel);
    EXPECT_EQ(u.shield, c.shield);
    EXPECT_EQ(u.booster, c.booster);
    EXPECT_EQ(u.bomb, c.bomb);
    EXPECT_EQ(rubies, c.rubies);
    EXPECT_EQ(u.boxlist.size(), c.boxes);
}

// A new UserData holds 3 shields, boosters and bombs.
const LootCase kLoot[] = {
    {"i_ruby", false, 10, 0, 0, 0, 0, 3, 3, 3, 10, 0},
    {"i_ruby", true, 20, 0, 0, 0, 0, 3, 3, 3, 20, 0},
    {"i_gold", false, 10, 10, 0, 0, 0, 3, 3, 3, 0, 0},
    {"i_gold", true, 20, 20, 0, 0, 0, 3, 3, 3, 0, 0},
    {"i_bolt", false, 10, 0, 10, 0, 0, 3, 3, 3, 0, 0},
    {"i_bolt", true, 20, 0, 20, 0, 0, 3, 3, 3, 0, 0},
    {"i_oopats", true, 10, 0, 0, 10, 0, 3, 3, 3, 0, 0},
    {"i_fuel", true, 10, 0, 0, 0, 10, 3, 3, 3, 0, 0},
    {"i_shield", true, 10, 0, 0, 0, 0, 13, 3, 3, 0, 0},
    {"i_booster", true, 10, 0, 0, 0, 0, 3, 13, 3, 0, 0},
    {"i_bomb", true, 10, 0, 0, 0, 0, 3, 3, 13, 0, 0},
    {"box_3", true, 10, 0, 0, 0, 0, 3, 3, 3, 0, 1},
    {"i_unknown", true, 10, 0, 0, 0, 0, 3, 3, 3, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Keys, LootTable, ::testing::ValuesIn(kLoot));

TEST(Loot, ABoxIsAppendedByItsNumberWhateverTheAmount) {
    UserData u;
    LootTarget t{&u, nullptr, 0, nullptr};
    Loot list;
    raid_rules::addLoot("box_4", 3, t, list);
    raid_rules::addLoot("box_1", 1, t, list);
    // An amount of 3 still appends a single "4", and the boxes keep the order in which they were
    // won.
    EXPECT_EQ(u.boxlist, (std::vector<std::string>{"4", "1"}));
}

// ---- the win --------------------------------------------------------------------------------

struct Win {
    UserData u;
    LobbyData l;
    TreasureMap owned;
    OrderedMap<std::string, TreasureExcel> table;
    Loot list;
    std::int32_t rubies = 0;
    // `u`, `list` and `rubies` add up over calls, so each case builds a new Win. Draws come in a
    // fixed order: five drop rolls, with one extra draw right after a roll that picks outcome 5,
    // then the box draw.
    void run(std::vector<std::string> rewards, std::int64_t stage, Script& s) {
        LootTarget t{&u, &l, kNow, [this](std::int32_t n) { rubies += n; }};
        raid_rules::creditWin(rewards, stage, owned, table, t, list, s.draws());
    }
};

TEST(WinCredit, RewardAndADropOfTheSameKeyShowAsOneRowWithTheTotal) {
    Win w;
    Script s;
    // Roll 1 drops (0.0 + 0.008 < 0.2) outcome 4: gold 10; rolls 2..5 miss; the box misses.
    s.values = {0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.99f};
    s.picks = {4};
    w.run({"i_gold", "200"}, 1, s);
    ASSERT_EQ(w.list.size(), 1u);
    EXPECT_EQ(w.list.at("i_gold"), 210);
    EXPECT_EQ(w.u.gold, 210);
}

TEST(WinCredit, EachDropOutcomeCreditsItsItem) {
    struct Row {
        int outcome;
        float further;  // the draw of outcome 5
        const char* key;
        std::int32_t amount;
    };
    // Outcome 5 appears twice to pin its limit: a further draw of 0.01 gives the artefact key,
    // while 0.02 gives nothing because the limit is exclusive.
    const Row rows[] = {{0, 0, "i_bomb", 1},    {1, 0, "i_fuel", 1},  {2, 0, "i_booster", 1},
                        {3, 0, "i_shield", 1},  {4, 0, "i_gold", 10}, {5, 0.01f, "i_oopats", 1},
                        {5, 0.02f, nullptr, 0}, {6, 0, "i_bolt", 50}};
    for (const Row& r : rows) {
        Win w;
        Script s;
        // The first roll falls. After the scripted values the answer is 0.99, so the other rolls
        // and the box miss. The one-part reward below credits nothing either, which leaves the
        // drop alone in the list.
        s.values = {0.0f};
        if (r.outcome == 5) s.values.push_back(r.further);
        s.picks = {r.outcome};
        w.run({"none"}, 1, s);
        if (r.key) {
            EXPECT_EQ(w.list.size(), 1u) << r.outcome;
            EXPECT_EQ(w.list.at(r.key), r.amount) << r.outcome;
        } else {
            EXPECT_TRUE(w.list.empty()) << "an artefact draw needs a draw below 0.02";
        }
    }
}

TEST(WinCredit, DropChanceShrinksWithTheStageAndEndsAtStage25) {
    struct Row {
        float r;
        std::int64_t stage;
        bool falls;
    };
    // A roll falls when r + 0.008 × stage < 0.2. At stage 1, 0.191 makes 0.199 and falls, 0.193
    // makes 0.201 and misses. At stage 24 a draw of 0 makes 0.192; at stage 25 it reaches 0.2, so
    // even the lowest draw misses.
    const Row rows[] = {{0.191f, 1, true},  {0.193f, 1, false}, {0.0f, 24, true},
                        {0.0f, 25, false},  {0.0f, 40, false},  {0.119f, 10, true},
                        {0.121f, 10, false}};
    for (const Row& r : rows)
        EXPECT_EQ(raid_rules::dropFalls(r.r, r.stage), r.falls) << r.r << " " << r.stage;
    // From stage 25 on no roll drops, the reward and the box still come.
    Win w;
    Script s;
    s.values = {0, 0, 0, 0, 0, 0.0f};
    w.run({"i_bolt", "100"}, 25, s);
    EXPECT_EQ(w.list.size(), 2u);
    EXPECT_EQ(w.list.at("i_bolt"), 100);
    EXPECT_EQ(w.list.at("box_4"), 1);
}

TEST(WinCredit, PartBoxChanceAndNumberFollowTheStageAndStopAtEightyBoxes) {
    struct Row {
        std::int64_t stage;
        float chance;
        std::int32_t box;
    };
    // The rows follow a chance of 0.10 + 0.02 × ((stage − 1) mod 5) and a number of stage / 5 + 1,
    // at most 4. The two turn over one stage apart: stage 5 already gives box 2 at the highest
    // chance, 0.18, and stage 6 keeps box 2 but starts again at 0.10.
    const Row rows[] = {{1, 0.10f, 1},  {2, 0.12f, 1}, {4, 0.16f, 1},  {5, 0.18f, 2},
                        {6, 0.10f, 2},  {9, 0.16f, 2}, {10, 0.18f, 3}, {14, 0.16f, 3},
                        {15, 0.18f, 4}, {30, 0.18f, 4}};
    for (const Row& r : rows) {
        EXPECT_FLOAT_EQ(raid_rules::boxChance(r.stage), r.chance) << r.stage;
        EXPECT_EQ(raid_rules::boxNumber(r.stage), r.box) << r.stage;
    }
    Win w;
    w.u.boxlist.assign(80, "1");
    Script s;
    // The five rolls miss on 0.9, and the final 0.0 would win a box if it were drawn. Finding it
    // still in the script shows that the limit is checked before the draw.
    s.values = {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.0f};
    w.run({"box_2", "1"}, 3, s);
    EXPECT_EQ(w.u.boxlist.size(), 81u) << "the reward box still comes, the rolled one not";
    EXPECT_FALSE(w.list.contains("box_1"));
    EXPECT_EQ(s.values.size(), 1u) << "no box draw is made at 80 boxes";
}

TEST(WinCredit, WinningTheHighestStageUnlocksTheNextOnce) {
    struct Row {
        std::int64_t stage, maxBefore, maxAfter;
    };
    // Winning stage 3 with 3 as the highest moves it to 4; winning stage 2 again leaves it at 3.
    const Row rows[] = {{3, 3, 4}, {2, 3, 3}, {1, 1, 2}};
    for (const Row& r : rows) {
        Win w;
        w.u.max_boss_stage = r.maxBefore;
        Script s;
        w.run({"i_gold", "1"}, r.stage, s);
        EXPECT_EQ(w.u.max_boss_stage, r.maxAfter) << r.stage;
    }
}

TEST(WinCredit, ArtefactTwentyFiveAddsItsShareOfEveryListedBolt) {
    struct Row {
        bool owned;
        std::int32_t lv;
        float value;
        bool boltPass;
        std::int32_t listed;  // i_bolt listed after the bonus (0: absent)
        std::int64_t bolt, bolts;
    };
    // Reward 150 bolts and one drop of 50 (100 with the pass).
    const Row rows[] = {
        {false, 3, 5, false, 200, 200, 0},
        {true, 3, 5, false, 230, 230, 30},    // floor(5 × 3 × 200 × 0.01) = 30
        {true, 3, 5, true, 460, 460, 60},     // doubled bolts count: 400 → 60
        {true, 0, 5, false, 200, 200, 0},     // a bonus below 1 changes nothing
        {true, 1, 0.4f, false, 200, 200, 0},  // floor(0.8) = 0
    };
    // The bonus is worked out from the listed total, reward and drop together, and the pass does
    // not double it again: 400 gives 60, not 120. It goes to the list and to `bolt`, and it is the
    // one part counted in `bolts`.
    for (const Row& r : rows) {
        Win w;
        if (r.owned) w.owned.insert_or_assign("25", TreasureData{r.lv, 0});
        TreasureExcel row;
        row.value = r.value;
        w.table.insert_or_assign("25", row);
        if (r.boltPass) w.l.month_bolt2 = kNow + 10;
        Script s;
        s.values = {0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.99f};
        s.picks = {6};
        w.run({"i_bolt", "150"}, 1, s);
        EXPECT_EQ(w.list.at("i_bolt"), r.listed) << r.lv << " " << r.value;
        EXPECT_EQ(w.u.bolt, r.bolt) << r.lv << " " << r.value;
        EXPECT_EQ(w.u.bolts, r.bolts) << r.lv << " " << r.value;
    }
}

TEST(WinCredit, AMalformedRewardCreditsAndListsNothing) {
    // In turn: no amount, an amount that is not a whole number, an empty amount, and no parts at
    // all. The script is empty, so no drop or box can mix with the result.
    for (std::vector<std::string> rewards :
         {std::vector<std::string>{"i_gold"}, {"i_gold", "1.5"}, {"i_gold", ""}, {}}) {
        Win w;
        Script s;
        w.run(rewards, 1, s);
        EXPECT_TRUE(w.list.empty());
        EXPECT_EQ(w.u.gold, 0);
    }
    EXPECT_EQ(raid_rules::splitReward("i_bolt:150"), (std::vector<std::string>{"i_bolt", "150"}));
}

TEST(RaidTexts, TimeBarAndNames) {
    EXPECT_EQ(raid_rules::timerText(60), "60/60");
    EXPECT_EQ(raid_rules::timerText(59), "59/60");
    EXPECT_EQ(raid_rules::timerText(0), "0/60");
    // A name of three characters ending in a dot loses the dot, while the four characters of
    // "abc." stay. Length is counted in characters: "가나." takes 7 bytes in UTF-8 and is still cut.
    EXPECT_EQ(raid_rules::shownName("ab."), "ab");
    EXPECT_EQ(raid_rules::shownName("가나."), "가나");
    EXPECT_EQ(raid_rules::shownName("abc."), "abc.");
    EXPECT_EQ(raid_rules::shownName("가나다"), "가나다");
    EXPECT_EQ(raid_rules::shownName(""), "");
}

}  // namespace
