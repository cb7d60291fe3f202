// Rankings of seeded players, the own-rank line and the weekly duel reward.

#include <gtest/gtest.h>

#include "engine/text/format.h"
#include "game/lobby/screens/rank_page.h"
#include "game/lobby/screens/screen_paths.h"
#include "game/roster/register.h"
#include "screens_fixture.h"

namespace {

namespace paths = rank_paths;

// Checks the duel reward and the shown name as plain functions, then fills a leaderboard through
// the service and opens the rankings page on it. The first tab is loaded on opening and the others
// when clicked, each into the grid of the same index. The player's own line is read next to the
// list, since the player can be outside it. The weekly reward belongs to the third tab and moves
// from lobbyData to the ruby balance.
struct TierCase {
    std::int32_t rank;
    std::int32_t rubies;
};

class DuelTiers : public ::testing::TestWithParam<TierCase> {};

TEST_P(DuelTiers, PayByRank) {
    EXPECT_EQ(weeklyDuelReward(GetParam().rank), GetParam().rubies);
}

// Both sides of each limit are tried: rank 10 still pays 500 and rank 11 pays 300, rank 100 pays
// 50 and rank 101 pays 10. Ranks past 1000 pay nothing, and neither does 0.
INSTANTIATE_TEST_SUITE_P(Weekly, DuelTiers,
                         ::testing::Values(TierCase{1, 3000}, TierCase{2, 2000}, TierCase{3, 1000},
                                           TierCase{4, 500}, TierCase{10, 500}, TierCase{11, 300},
                                           TierCase{20, 300}, TierCase{21, 100}, TierCase{50, 100},
                                           TierCase{51, 50}, TierCase{100, 50}, TierCase{101, 10},
                                           TierCase{1000, 10}, TierCase{1001, 0}, TierCase{0, 0}));

// Length is counted in characters, not bytes: "김철." is three characters but seven bytes in UTF-8.
// A fourth character or a missing dot leaves the name as it is.
TEST(ShownName, DropsTheDotOfAThreeCharacterName) {
    EXPECT_EQ(shownName("Jo."), "Jo");
    EXPECT_EQ(shownName("김철."), "김철");
    EXPECT_EQ(shownName("Joe."), "Joe.");
    EXPECT_EQ(shownName("Ace"), "Ace");
}

class Rankings : public ScreensTest {
  protected:
    // `count` players on "day" with values count+10 down to 11, named P1.. in that order.
    void seed(int count, const char* stat = "day") {
        std::vector<backend::NewPlayer> players;
        for (int i = 1; i <= count; ++i) {
            backend::NewPlayer p;
            p.customId = engine::format("seed-{0}", i);
            // The second player gets a three-character name with a dot, so that the list shows
            // whether its rows use the shortened form.
            p.displayName = i == 2 ? "Jo." : engine::format("Player{0}", i);
            // Keeps the number between 1 and 30 however many players are made: player 30 gets 1
            // again.
            p.avatarUrl = engine::format("{0}", (i % 30) + 1);
            p.statistics = {{stat, count + 11 - i}};
            players.push_back(p);
        }
        // All players go in with one request, and the page must be opened after it to list them.
        ASSERT_TRUE(service().createPlayers(players).ok());
    }
    RankPage& openRanks() {
        RankPage& r = open<RankPage>(RankPage::kTemplate, "rankPage");
        settle();
        return r;
    }
};

TEST_F(Rankings, ListsTheTopPlayersWithRibbonsNamesAndStages) {
    seed(12);
    RankPage& r = openRanks();
    engine::GameObject& grid = *r.grids[0];
    ASSERT_EQ(grid.childCount(), 12u);
    engine::GameObject& first = *grid.child(0);
    EXPECT_TRUE(at(first, paths::kIconRibbon).activeSelf());
    // The top place has a ribbon instead of a number; the fourth place below has the number and no
    // ribbon.
    EXPECT_EQ(text(first, paths::kIconRank), "");
    // Ten stages make an episode and both parts count from one: (22 - 1) / 10 + 1 = 3 and (22 - 1)
    // % 10 + 1 = 2.
    EXPECT_EQ(text(first, paths::kPoint), "에피소드 3 - 2");  // 22
    EXPECT_EQ(text(*grid.child(1), paths::kName), "Jo");
    engine::GameObject& fourth = *grid.child(3);
    EXPECT_FALSE(at(fourth, paths::kIconRibbon).activeSelf());
    EXPECT_EQ(text(fourth, paths::kIconRank), "4");
    // The last stage of an episode stays in it: 20 is 2 - 10, not 3 - 0.
    EXPECT_EQ(text(*grid.child(2), paths::kPoint), "에피소드 2 - 10");  // 20
    // The player has no entry: no place.
    EXPECT_EQ(text(r.gameObject(), paths::kMyRank), "내순위 : -");
}

TEST_F(Rankings, APlayerOutsideTheTopHundredGetsItsPlaceFromAroundItself) {
    // The seeded values run from 159 down to 11, so the player's 5 comes after all of them, in
    // place 150.
    seed(149);
    ASSERT_TRUE(service().updateStatistics(ticketOf("tester"), {{"day", 5}}).ok());
    RankPage& r = openRanks();
    // The list ends at 100 rows, so the place below cannot be counted from it.
    EXPECT_EQ(r.grids[0]->childCount(), 100u);
    EXPECT_EQ(text(r.gameObject(), paths::kMyRank), "내순위 : 150");
    EXPECT_EQ(text(r.gameObject(), paths::kMyText), "최고 에피소드 : 1 - 5");
}

TEST_F(Rankings, TheOwnRowIsCyanAndEachTabIsRequestedOnce) {
    // The three others have 13, 12 and 11, so the player's 20 is first of four.
    seed(3, "wave");
    ASSERT_TRUE(service().updateStatistics(ticketOf("tester"), {{"wave", 20}}).ok());
    RankPage& r = openRanks();
    // Cleared after the opening, whose own requests would otherwise be counted with those of the
    // tab.
    gm_->client().clearSentRequests();
    r.TabBtnClick(*r.TabBtn[1]);
    settle();
    ASSERT_EQ(r.grids[1]->childCount(), 4u);
    engine::GameObject& mine = *r.grids[1]->child(0);
    EXPECT_EQ(mine.name(), gm_->BackendId);
    // Cyan has no red, which sets the own row's name apart.
    EXPECT_EQ(at(mine, paths::kName).getComponent<engine::UILabel>()->color().r, 0.0f);
    EXPECT_EQ(text(r.gameObject(), paths::kMyRank), "내순위 : 1");
    EXPECT_EQ(text(r.gameObject(), paths::kMyText), "최고 웨이브 : 20");
    // A tab already loaded sends nothing, so the count of requests stays at one.
    r.TabBtnClick(*r.TabBtn[1]);
    settle();
    EXPECT_EQ(sentCount(*gm_, backend::request::GetLeaderboard), 1);
}

TEST_F(Rankings, TheWeeklyDuelRewardIsPaidOnceOnTheDuelTab) {
    gm_->lobbyData.pvprewards = 500;
    hub_->markers["newRank"] = true;
    RankPage& r = openRanks();
    // The reward is waiting, but the button is hidden on the tab the page opens with.
    EXPECT_FALSE(r.rewardBtn->activeSelf());
    r.TabBtnClick(*r.TabBtn[2]);
    settle();
    ASSERT_TRUE(r.rewardBtn->activeSelf());
    EXPECT_EQ(text(*r.rewardBtn, paths::kRubyNum), "500");
    const int rubies = gm_->RB;
    r.rewardBtnClick(*r.rewardBtn);
    // A second click before any answer can arrive: the reward must already be taken by then, or
    // 1000 would be paid.
    r.rewardBtnClick(*r.rewardBtn);
    settle(1.0f);
    EXPECT_EQ(gm_->RB, rubies + 500);
    EXPECT_EQ(balance("tester", "RB"), rubies + 500);
    // The stored amount is cleared too, so that a later session does not find it again.
    EXPECT_EQ(storedRecord<LobbyData>("lobbyData").pvprewards, 0);
    EXPECT_FALSE(r.rewardBtn->activeSelf());
    EXPECT_FALSE(hub_->markers["newRank"]);
}

TEST_F(Rankings, ARowTapOpensTheProfileViewOfThatPlayer) {
    registerRoster();
    seed(1);
    RankPage& r = openRanks();
    // The handler is given the node inside the row, not the row, and has to find the player from
    // there.
    r.rankClick(at(*r.grids[0]->child(0), paths::kDetail));
    world().step();
    EXPECT_NE(cameraChild("userCharPopup"), nullptr);
    EXPECT_EQ(alertText(), "");
}

// The paths the controller and the cases take through the screen and one of its rows, each as
// the builder makes it.
TEST_F(Rankings, EveryPathOfTheRankingsTableFindsItsNode) {
    // One player is enough to have a row whose paths can be followed.
    seed(1);
    RankPage& r = openRanks();
    const std::string screen[] = {
        paths::kChild / paths::tabName(3),
        paths::kChild / paths::listName(3) / paths::kGrid,
        paths::kMyRank,
        paths::kMyText,
        paths::kChild / paths::kMyInfo / paths::kBg,
        paths::kChild / paths::kReward / paths::kBg,
        paths::kChild / paths::kReward / paths::kTitle,
        paths::kChild / paths::kReward / paths::kDetails,
        paths::kChild / paths::kReward / paths::kRewardBtn / paths::kRubyNum,
    };
    for (const std::string& path : screen) EXPECT_NE(r.gameObject().find(path), nullptr) << path;
    ASSERT_EQ(r.gameObject().find(paths::kChild / paths::listName(0) / paths::kGrid),
              r.grids[0].get());
    // Stops the case here if the list is empty, because child(0) is used below without a check.
    ASSERT_EQ(r.grids[0]->childCount(), 1u);
    const std::string row[] = {paths::kBg,       paths::kDetail, paths::kIconRibbon,
                               paths::kIconRank, paths::kName,   paths::kPoint};
    for (const std::string& path : row)
        EXPECT_NE(r.grids[0]->child(0)->find(path), nullptr) << path;
}

}  // namespace
