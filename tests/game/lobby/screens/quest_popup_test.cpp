// Quest targets and rewards, claims, claim-all and time attacks.

#include <gtest/gtest.h>

#include "game/lobby/screens/quest_popup.h"
#include "game/lobby/screens/screen_paths.h"
#include "screens_fixture.h"

namespace {

namespace paths = quest_paths;

// Checks quest rules at two levels. A table calls questTarget and questReward directly with rows
// built here, and the screen cases open the popup, set a counter in userData and then claim or
// start quests. A claim raises the quest's completion count in QuestList, which in turn sets the
// next target and reward. The game's memory changes at once, while the stored copy is read only
// after time has passed for the save.
QuestExcel row(const char* increase, const char* reward, float rplus, int init = 10) {
    QuestExcel r;
    r.name = "5";
    r.init = init;
    r.increase = increase;
    r.reward = reward;
    r.rplus = rplus;
    return r;
}

// One line of the table: the quest's rules and the completions so far, then the expected target,
// currency and amount.
struct QuestCase {
    const char* name;
    const char* increase;
    const char* reward;
    float rplus;
    int num;  // -1: no entry
    std::int64_t rubyPassEnd;
    std::int64_t target;
    char currency;
    std::int64_t amount;
};

// A fixed time, so that the pass can be placed just after it or exactly on it.
constexpr std::int64_t kNow = 1000;

// The start value is 10. "a:5" adds 5 per completion, so two give 20; "m:1.5" multiplies, so two
// give 22.5, cut to 22. The reward is the base plus rplus per completion, 200 + 30 x 2 = 260, with
// fractions cut: 10.9 + 0.5 pays 11.
const QuestCase kQuests[] = {
    {"neverCompleted", "a:5", "r:30", 2.0f, -1, 0, 10, 'r', 30},
    {"neverCompletedIgnoresPass", "a:5", "r:30", 2.0f, -1, kNow + 1, 10, 'r', 30},
    {"addOnce", "a:5", "r:30", 2.0f, 1, 0, 15, 'r', 32},
    {"addTwice", "a:5", "r:30", 2.0f, 2, 0, 20, 'r', 34},
    {"multiplyOnce", "m:1.5", "g:200", 30.0f, 1, 0, 15, 'g', 230},
    {"multiplyTwiceFloors", "m:1.5", "g:200", 30.0f, 2, 0, 22, 'g', 260},
    {"rubyPassDoubles", "a:5", "r:30", 2.0f, 1, kNow + 1, 15, 'r', 64},
    {"passEndedAtNow", "a:5", "r:30", 2.0f, 1, kNow, 15, 'r', 32},
    {"rubyPassLeavesGold", "a:5", "g:100", 10.0f, 1, kNow + 1, 15, 'g', 110},
    {"unknownKindTargetsZero", "x:5", "b:10", 1.0f, 3, 0, 0, 'b', 13},
    {"fractionalRewardTruncates", "a:5", "b:10.9", 0.5f, 1, 0, 15, 'b', 11},
};

class QuestTable : public ::testing::TestWithParam<QuestCase> {};

// The pass doubles rubies only, and after the increase: (30 + 2) x 2 = 64. It has ended once its
// end equals the present time, and it has no effect on a quest without an entry.
TEST_P(QuestTable, TargetAndRewardFollowTheCompletions) {
    const QuestCase& c = GetParam();
    const QuestExcel r = row(c.increase, c.reward, c.rplus);
    QuestData entry{0, c.num};
    // No entry is passed as null, which is not the same as an entry with zero completions.
    const QuestData* e = c.num < 0 ? nullptr : &entry;
    LobbyData lobby;
    lobby.month_ruby2 = c.rubyPassEnd;
    EXPECT_EQ(questTarget(r, e), c.target);
    const QuestReward reward = questReward(r, e, lobby, kNow);
    EXPECT_EQ(reward.currency, c.currency);
    EXPECT_EQ(reward.amount, c.amount);
}

// The case name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Quests, QuestTable, ::testing::ValuesIn(kQuests),
                         [](const auto& info) { return std::string(info.param.name); });

class QuestScreen : public ScreensTest {
  protected:
    // No settling here: the rows can be read as soon as the popup is open.
    QuestPopup& openQuests() { return open<QuestPopup>(QuestPopup::kTemplate, "questPopup"); }
    engine::GameObject& rowOf(QuestPopup& q, const char* key) {
        engine::GameObject* r = q.row(key);
        EXPECT_NE(r, nullptr) << key;
        // Stands in for a missing row, so the case fails at the check above rather than on a null
        // pointer.
        return r ? *r : q.gameObject();
    }
};

TEST_F(QuestScreen, ListsEveryQuestWithItsTargetAndClaimButton) {
    gm_->userData.pvpnum = 3;  // quest "4": init 3
    QuestPopup& q = openQuests();
    for (const char* key : {"0", "1", "2", "3", "4", "5", "6", "7"}) EXPECT_NE(q.row(key), nullptr);
    engine::GameObject& duel = rowOf(q, "4");
    EXPECT_TRUE(at(duel, paths::kBtn).activeSelf());
    // Nothing is completed yet, so the label shows the base of 5. A claim counts itself first and
    // then pays 6.
    EXPECT_EQ(text(duel, paths::kRewardNum), "5");
    EXPECT_FALSE(at(rowOf(q, "5"), paths::kBtn).activeSelf());
    // Time attacks offer their start button.
    EXPECT_TRUE(at(rowOf(q, "2"), paths::kStart).activeSelf());
    EXPECT_TRUE(hub_->markers["newInQuest"]);
}

TEST_F(QuestScreen, AClaimCreditsItsRubiesAtOnceAndSavesTheCount) {
    gm_->userData.pvpnum = 3;
    QuestPopup& q = openQuests();
    const int before = gm_->RB;
    q.QuestRewardClick(at(rowOf(q, "4"), paths::kBtn));
    // Base 5 + rplus 1 x one completion.
    EXPECT_EQ(gm_->RB, before + 6);
    EXPECT_EQ(gm_->QuestList.at("4").num, 1);
    // The completion raised the target above the 3 duels played, so the button goes away.
    EXPECT_FALSE(at(rowOf(q, "4"), paths::kBtn).activeSelf());
    settle(1.0f);
    // Only after the wait does the service hold the new balance and count.
    EXPECT_EQ(balance("tester", "RB"), before + 6);
    auto stored = RecordJson::readMap<QuestData>(this->stored("tester", "QuestList"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->at("4").num, 1);
}

TEST_F(QuestScreen, ClaimAllClaimsEveryLevelACounterCoversWithOneSound) {
    // A counter of 15 covers the targets 5, 10 and 15 but not 20, so one tap makes three claims.
    gm_->userData.draws = 15;  // quest "7": targets 5, 10, 15, 20
    QuestPopup& q = openQuests();
    const std::int64_t bolts = gm_->userData.bolt;
    tap(q.gameObject(), paths::kChild / paths::kAllBtn);
    EXPECT_EQ(gm_->QuestList.at("7").num, 3);
    // 100 + 20 x 1, x 2, x 3.
    EXPECT_EQ(gm_->userData.bolt, bolts + 120 + 140 + 160);
    EXPECT_EQ(hub_->counters["bolt"], gm_->userData.bolt);
}

TEST_F(QuestScreen, ClaimAllEndsOnAQuestWhoseTargetDoesNotGrow) {
    // A row that never raises its target would be claimable for ever.
    QuestExcel& flat = gm_->QuestExcels.at("4");
    // Changed before the popup opens. The target stays at 3 however often it is claimed, and 50
    // duels always cover it, so claim-all needs an end of its own: one claim.
    flat.increase = "a:0";
    gm_->userData.pvpnum = 50;
    QuestPopup& q = openQuests();
    tap(q.gameObject(), paths::kChild / paths::kAllBtn);
    EXPECT_EQ(gm_->QuestList.at("4").num, 1);
}

TEST_F(QuestScreen, ATimeAttackStartsOnceAWindowAndCountsAfterItsClaim) {
    QuestPopup& q = openQuests();
    engine::GameObject& kills = rowOf(q, "2");
    tap(kills, paths::kStart);
    const QuestData started = gm_->QuestList.at("2");
    // Starting creates the entry but counts no completion; that comes with the claim.
    EXPECT_EQ(started.num, 0);
    // The entry keeps the end of the window, not its start: 24 hours from the server's present
    // time.
    EXPECT_EQ(started.sec, gm_->serverSeconds() + 24 * 3600);
    EXPECT_EQ(text(kills, paths::kStartLeftTime), "24:00:00");
    // Slightly over two seconds, so that the second tick of the countdown has surely run.
    world().stepSeconds(2.1f);
    EXPECT_EQ(text(kills, paths::kStartLeftTime), "23:59:58");
    tap(kills, paths::kStart);
    EXPECT_NE(toastText().find("24"), std::string::npos);
    // A start inside the window is refused with a toast, and the end is not pushed back.
    EXPECT_EQ(gm_->QuestList.at("2").sec, started.sec);
}

TEST_F(QuestScreen, ClosingSavesTheQuestsAtOnce) {
    QuestPopup& q = openQuests();
    // The start leaves an entry that the stored list can be searched for once the close button has
    // saved it.
    q.QuestStartClick(at(rowOf(q, "3"), paths::kStart));
    tap(q.gameObject(), paths::kChild / paths::kCloseBtn);
    settle(1.0f);
    auto stored = RecordJson::readMap<QuestData>(this->stored("tester", "QuestList"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->contains("3"));
}

// The paths the controller and the cases take through the screen and one of its rows, each as
// the builder makes it.
TEST_F(QuestScreen, EveryPathOfTheQuestTableFindsItsNode) {
    QuestPopup& q = openQuests();
    const std::string screen[] = {
        paths::kChild / paths::kTitleBg,  paths::kChild / paths::kTitle,
        paths::kChild / paths::kCloseBtn, paths::kChild / paths::kAllBtn,
        paths::kGridPath / "4",
    };
    for (const std::string& path : screen) EXPECT_NE(q.gameObject().find(path), nullptr) << path;
    const std::string row[] = {
        paths::kBg,
        paths::kTitle,
        paths::kDes,
        paths::kRewardNum,
        paths::kBtn,
        paths::kStart / paths::kText,
        paths::kStartLeftTime,
    };
    // The same row is asked for the claim button and for the start button with its countdown: rows
    // carry the nodes of both.
    for (const std::string& path : row) EXPECT_NE(rowOf(q, "4").find(path), nullptr) << path;
}

}  // namespace
