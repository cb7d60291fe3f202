/*
 * Exercises the boards a Service keeps for its statistics: their order, paging, windows around a
 * player, weekly versions, limits, and how they survive reopening a store of an earlier schema.
 * Most tests fill a board through the fixture's makePlayers, then read it back with getLeaderboard
 * or getLeaderboardAroundPlayer. Order among equal values depends on when a value was reached, so
 * time comes from a manual clock that moves only when a test moves it. Players are known by index:
 * tickets[i] and ids[i] belong to the same one. The bulk test checks its own services against a
 * sorted model, and the last test alters the store directly between two openings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <tuple>

#include "tests/backend/support.h"

namespace backend {
namespace {

using std::chrono::seconds;
using testing::signIn;

class Leaderboard : public ::testing::Test {
  protected:
    // The service is handed a pointer to the clock, so the clock has to be built first and outlive
    // it; the declaration order of the members below sees to both.
    Leaderboard() : clock(testing::testStart()), s(testing::memoryOptions(&clock)) {}

    // Players p0..p(n-1); player i posts `values[i]` to `stat`, one second apart.
    void makePlayers(const std::string& stat, const std::vector<int>& values) {
        // Each player is signed in, named and posted before the clock moves, so equal values
        // differ in time and a lower index ranks first among them. After the last player the clock
        // stands one second past that player's post.
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::string id;
            std::string t = signIn(s, testing::numbered("p", i), &id);
            ASSERT_TRUE(s.updateDisplayName(t, testing::numbered("Pilot", i)).ok());
            ASSERT_TRUE(s.updateStatistics(t, {{stat, values[i]}}).ok());
            tickets.push_back(t);
            ids.push_back(id);
            clock.advance(seconds(1));
        }
    }

    // Names in the order of the entries; an entry without a display name becomes "?" so that it
    // still shows up as a wrong place in a comparison.
    std::vector<std::string> order(const LeaderboardResult& r) {
        std::vector<std::string> names;
        for (const auto& e : r.entries) names.push_back(e.displayName.value_or("?"));
        return names;
    }

    // Pages and windows of a board of thousands moving in bulk, against a sorted model.
    void checkLargeBoard(Service& s);

    // Keep this ahead of the service: members are built in this order and destroyed in reverse,
    // and the service's options point at the clock.
    ManualClock clock;
    Service s;
    std::vector<std::string> tickets, ids;
};

// Of the values 30, 50, 30, 10, 50, players 1 and 4 tie at 50 and player 1 posted three seconds
// earlier, so it leads; the tie at 30 puts player 0 before player 2 in the same way.
TEST_F(Leaderboard, TopListIsOrderedByValueThenByWhoReachedItFirst) {
    makePlayers("day", {30, 50, 30, 10, 50});
    auto r = s.getLeaderboard(tickets[0], LeaderboardRequest{"day", 0, 10, {}, {}});
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(order(*r),
              (std::vector<std::string>{"Pilot1", "Pilot4", "Pilot0", "Pilot2", "Pilot3"}));
    for (std::size_t i = 0; i < r->entries.size(); ++i) {
        EXPECT_EQ(r->entries[i].position, static_cast<int>(i));
    }
    EXPECT_EQ(r->entries[0].statValue, 50);
    EXPECT_EQ(r->entries[0].playerId, ids[1]);

    // Posting the same value again keeps a player's place among equals.
    ASSERT_TRUE(s.updateStatistics(tickets[1], {{"day", 50}}).ok());
    r = s.getLeaderboard(tickets[0], LeaderboardRequest{"day", 0, 2, {}, {}});
    EXPECT_EQ(order(*r), (std::vector<std::string>{"Pilot1", "Pilot4"}));
    // A changed value takes the new time: moving down and back up ranks after the equal one.
    ASSERT_TRUE(s.updateStatistics(tickets[1], {{"day", 49}}).ok());
    // Players posted at seconds 0 to 4 and the clock now stands at 5, so the return to 50 counts
    // as reached at second 5, after Pilot4's second 4.
    ASSERT_TRUE(s.updateStatistics(tickets[1], {{"day", 50}}).ok());
    r = s.getLeaderboard(tickets[0], LeaderboardRequest{"day", 0, 2, {}, {}});
    EXPECT_EQ(order(*r), (std::vector<std::string>{"Pilot4", "Pilot1"}));
}

TEST_F(Leaderboard, StartPositionAndCountPageThroughTheList) {
    makePlayers("wave", {1, 2, 3, 4, 5, 6, 7});
    // The board reads 7, 6, 5, 4, 3, 2, 1, so skipping two and taking three gives 5, 4, 3.
    // Positions count from 0 over the whole board, not within the page.
    auto r = s.getLeaderboard(tickets[0], LeaderboardRequest{"wave", 2, 3, {}, {}});
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->entries.size(), 3u);
    EXPECT_EQ(r->entries[0].position, 2);
    EXPECT_EQ(r->entries[0].statValue, 5);
    EXPECT_EQ(r->entries[2].statValue, 3);
    // Only one entry is left from position 6 on; a page running past the end comes back short and
    // does not fail.
    r = s.getLeaderboard(tickets[0], LeaderboardRequest{"wave", 6, 3, {}, {}});
    EXPECT_EQ(r->entries.size(), 1u);
    r = s.getLeaderboard(tickets[0], LeaderboardRequest{"wave", 0, 1, {}, {}});
    ASSERT_EQ(r->entries.size(), 1u);
    EXPECT_EQ(r->entries[0].statValue, 7);
}

// One window request and the slice expected for it: where it begins and how many entries it holds.
struct AroundCase {
    int player;  // index into the players, whose values are 100, 90, ..., 10 (ranks 0..9)
    int count;
    int firstPosition;
    int entries;
};

TEST_F(Leaderboard, AroundPlayerAlwaysHoldsThePlayer) {
    makePlayers("stat", {100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
    // A window begins count/2 above the player and is then pushed back inside the board. Player 5
    // with count 3 begins at 5 - 1 = 4; player 9 would begin at 8 but only 10 - 3 = 7 leaves room
    // for three entries; player 0 cannot begin above 0.
    const AroundCase cases[] = {
        {0, 1, 0, 1},   {5, 1, 5, 1}, {9, 1, 9, 1},  // the player alone
        {5, 3, 4, 3},   {0, 3, 0, 3}, {9, 3, 7, 3},  // centred, or shifted at the ends
        {4, 30, 0, 10},                              // fewer players than asked
    };
    for (const AroundCase& c : cases) {
        LeaderboardAroundPlayerRequest req{"stat", c.count, {}, {}, {}};
        auto r = s.getLeaderboardAroundPlayer(tickets[static_cast<std::size_t>(c.player)], req);
        ASSERT_TRUE(r.ok()) << r.error().message;
        ASSERT_EQ(static_cast<int>(r->entries.size()), c.entries) << c.player << "/" << c.count;
        EXPECT_EQ(r->entries.front().position, c.firstPosition) << c.player << "/" << c.count;
        bool found = false;
        for (const auto& e : r->entries) {
            if (e.playerId == ids[static_cast<std::size_t>(c.player)]) {
                found = true;
                // The values fall by ten from player to player, so a player's index is also its
                // rank: player 5 stands at position 5 with 100 - 50 = 50.
                EXPECT_EQ(e.position, c.player);
                EXPECT_EQ(e.statValue, 100 - 10 * c.player);
            }
        }
        EXPECT_TRUE(found) << c.player << "/" << c.count;
    }
}

// The top list here is players 2, 0, 1, 3, 4, 5: the single 70, then the five equal values by time
// of posting. A window that broke ties by another rule than the top list would disagree with it.
TEST_F(Leaderboard, AroundPlayerAmongEqualValuesKeepsTheTopListsOrder) {
    makePlayers("stat", {50, 50, 70, 50, 50, 50});
    auto top = s.getLeaderboard(tickets[0], LeaderboardRequest{"stat", 0, 10, {}, {}});
    ASSERT_TRUE(top.ok());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // No count exceeds the six players, so each window must come back full, wherever its
        // player stands.
        for (int count : {1, 2, 3, 6}) {
            auto r = s.getLeaderboardAroundPlayer(
                tickets[i], LeaderboardAroundPlayerRequest{"stat", count, {}, {}, {}});
            ASSERT_TRUE(r.ok());
            ASSERT_EQ(static_cast<int>(r->entries.size()), count) << i << "/" << count;
            // Every window is a slice of the top list, positions included.
            for (const LeaderboardEntry& e : r->entries) {
                // The position serves as an index into the top list, which holds the whole board
                // because its count of 10 is above the number of players.
                const LeaderboardEntry& same = top->entries[static_cast<std::size_t>(e.position)];
                EXPECT_EQ(e.playerId, same.playerId) << i << "/" << count;
            }
        }
    }
}

TEST_F(Leaderboard, APlayerWithoutAValueStandsLastWithZero) {
    makePlayers("pvp", {15, 5});
    std::string newcomerId;
    std::string newcomer = signIn(s, "newcomer", &newcomerId);
    auto r = s.getLeaderboardAroundPlayer(newcomer,
                                          LeaderboardAroundPlayerRequest{"pvp", 1, {}, {}, {}});
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->entries.size(), 1u);
    EXPECT_EQ(r->entries[0].playerId, newcomerId);
    EXPECT_EQ(r->entries[0].statValue, 0);
    // Two players have values and hold positions 0 and 1, so the one without a value stands at 2,
    // just past the last real entry.
    EXPECT_EQ(r->entries[0].position, 2);

    r = s.getLeaderboardAroundPlayer(newcomer,
                                     LeaderboardAroundPlayerRequest{"pvp", 30, {}, {}, {}});
    // The two real entries and the newcomer's added one: the window counts an entry that the board
    // does not hold.
    ASSERT_EQ(r->entries.size(), 3u);
    EXPECT_EQ(r->entries.back().playerId, newcomerId);
    // The newcomer is not on the board itself until it posts.
    auto top = s.getLeaderboard(newcomer, LeaderboardRequest{"pvp", 0, 10, {}, {}});
    EXPECT_EQ(top->entries.size(), 2u);
}

TEST_F(Leaderboard, EntriesCarryProfileFieldsOnRequest) {
    makePlayers("Chat_ko", {3, 4});
    ASSERT_TRUE(s.updateAvatarUrl(tickets[1], "21").ok());
    ASSERT_TRUE(s.addPlayerTag(tickets[1], "638000000000000000◇[FFFFFF]hi").ok());

    ProfileOptions all{true, true, true};
    auto r = s.getLeaderboard(tickets[0], LeaderboardRequest{"Chat_ko", 0, 100, {}, all});
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->entries.size(), 2u);
    // This refers into the result held by r, so it may not be used once r is assigned again below.
    const PlayerProfile& p = r->entries[0].profile;
    EXPECT_EQ(p.playerId, ids[1]);
    EXPECT_EQ(p.displayName.value_or(""), "Pilot1");
    EXPECT_EQ(p.avatarUrl.value_or(""), "21");
    ASSERT_EQ(p.tags.size(), 1u);
    // The tag reads back with the service's prefix in front of the text that was sent in.
    EXPECT_EQ(p.tags[0], s.tagPrefix() + "638000000000000000◇[FFFFFF]hi");
    // Player 0 has the lower value and so comes second; it set neither tag nor avatar, which shows
    // that the fields are taken per player.
    EXPECT_TRUE(r->entries[1].profile.tags.empty());
    EXPECT_FALSE(r->entries[1].profile.avatarUrl.has_value());

    // Without the options the profile stays bare.
    r = s.getLeaderboard(tickets[0],
                         LeaderboardRequest{"Chat_ko", 0, 100, {}, {false, false, false}});
    EXPECT_FALSE(r->entries[0].profile.avatarUrl.has_value());
    EXPECT_TRUE(r->entries[0].profile.tags.empty());
    // The entry has a display name of its own, filled whatever the profile options ask for.
    EXPECT_EQ(r->entries[0].displayName.value_or(""), "Pilot1");
}

TEST_F(Leaderboard, WeeklyBoardStartsANewVersionEveryMonday) {
    // The test clock starts on a Wednesday.
    makePlayers("pvp", {20, 10});
    auto r = s.getLeaderboardAroundPlayer(tickets[1],
                                          LeaderboardAroundPlayerRequest{"pvp", 1, {}, {}, {}});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->version, 0);
    ASSERT_TRUE(r->nextReset.has_value());
    // Midnight on Monday 10 March 2025, the first reset after the start of the test clock.
    TimePoint monday = std::chrono::sys_days{std::chrono::year{2025} / 3 / 10};
    EXPECT_EQ(*r->nextReset, monday);

    // The last second before the reset still belongs to the old week, and the reset moment itself
    // to the new one.
    clock.set(monday - seconds(1));
    EXPECT_EQ(s.getLeaderboard(tickets[0], LeaderboardRequest{"pvp", 0, 5, {}, {}})->version, 0);
    clock.set(monday);
    r = s.getLeaderboardAroundPlayer(tickets[1],
                                     LeaderboardAroundPlayerRequest{"pvp", 1, {}, {}, {}});
    EXPECT_EQ(r->version, 1);
    // The new week starts empty: the player stands with 0.
    ASSERT_EQ(r->entries.size(), 1u);
    EXPECT_EQ(r->entries[0].statValue, 0);
    // Last week's board is still there by version, with the player second.
    r = s.getLeaderboardAroundPlayer(tickets[1],
                                     LeaderboardAroundPlayerRequest{"pvp", 1, {}, 0, {}});
    ASSERT_EQ(r->entries.size(), 1u);
    EXPECT_EQ(r->version, 0);
    EXPECT_EQ(r->entries[0].position, 1);
    EXPECT_EQ(r->entries[0].statValue, 10);

    // Posting writes the current week only.
    ASSERT_TRUE(s.updateStatistics(tickets[1], {{"pvp", 5}}).ok());
    auto now = s.getLeaderboard(tickets[0], LeaderboardRequest{"pvp", 0, 5, {}, {}});
    // Only player 1 has posted since the reset, so the new week has one entry while version 0
    // keeps its two.
    ASSERT_EQ(now->entries.size(), 1u);
    EXPECT_EQ(now->entries[0].statValue, 5);
    auto last = s.getLeaderboard(tickets[0], LeaderboardRequest{"pvp", 0, 5, 0, {}});
    EXPECT_EQ(last->entries.size(), 2u);

    // Statistics that do not reset keep version 0 for ever.
    clock.advance(seconds(86400 * 30));
    EXPECT_EQ(s.getLeaderboard(tickets[0], LeaderboardRequest{"day", 0, 5, {}, {}})->version, 0);
    // The clock stood on 10 March, so thirty days lead to 9 April. Version 1 began on 10 March,
    // and the Mondays 17, 24 and 31 March and 7 April bring it to 5.
    EXPECT_EQ(s.getLeaderboard(tickets[0], LeaderboardRequest{"pvp", 0, 5, {}, {}})->version, 5);
}

// A request to be refused, with a label that names the case when a check fails.
struct BadLeaderboard {
    const char* what;
    LeaderboardRequest req;
};

TEST_F(Leaderboard, MalformedRequestsFail) {
    makePlayers("day", {1});
    // Each case breaks one rule and is otherwise well formed. Version 3 is in the future because
    // this statistic does not reset and stays at version 0.
    const BadLeaderboard cases[] = {
        {"zero count", {"day", 0, 0, {}, {}}},       {"count above 100", {"day", 0, 101, {}, {}}},
        {"negative start", {"day", -1, 10, {}, {}}}, {"bad name", {"day; DROP", 0, 10, {}, {}}},
        {"future version", {"day", 0, 10, 3, {}}},   {"negative version", {"day", 0, 10, -1, {}}},
    };
    for (const BadLeaderboard& c : cases) {
        auto r = s.getLeaderboard(tickets[0], c.req);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error().code, errc::InvalidParams) << c.what;
    }
    // An update that names no statistic is refused too, not taken as a write of nothing.
    auto r = s.updateStatistics(tickets[0], {});
    EXPECT_FALSE(r.ok());
}

TEST_F(Leaderboard, StatisticValuesStayWhereAddingOneCannotOverflow) {
    makePlayers("Chat_ko", {1});
    // Both ends of the int range, and the first value beyond the limit on either side.
    const int refused[] = {INT32_MAX, limits::kMaxStatisticValue + 1, INT32_MIN,
                           -limits::kMaxStatisticValue - 1};
    for (int v : refused) {
        auto r = s.updateStatistics(tickets[0], {{"Chat_ko", v}});
        ASSERT_FALSE(r.ok()) << v;
        EXPECT_EQ(r.error().code, errc::InvalidParams) << v;
    }
    for (int v : {limits::kMaxStatisticValue, -limits::kMaxStatisticValue}) {
        EXPECT_TRUE(s.updateStatistics(tickets[0], {{"Chat_ko", v}}).ok()) << v;
    }
    auto top = s.getLeaderboard(tickets[0], LeaderboardRequest{"Chat_ko", 0, 1, {}, {}});
    ASSERT_TRUE(top.ok());
    ASSERT_EQ(top->entries.size(), 1u);
    // The largest value was written first and the smallest second; the board shows the last value
    // posted, not the best one.
    EXPECT_EQ(top->entries[0].statValue, -limits::kMaxStatisticValue);
}

TEST_F(Leaderboard, APlayerWritesABoundedNumberOfStatistics) {
    makePlayers("day", {1});
    const std::string& t = tickets[0];
    // "day" is held already; 31 more fill the player's room, 25 to a request.
    std::vector<StatisticUpdate> batch;
    // Counting from 1 leaves one place for the statistic already held. With 31 to add, the loop
    // sends 25 and leaves 6 in the batch for the request after it.
    for (std::size_t i = 1; i < limits::kMaxStatisticsPerPlayer; ++i) {
        batch.push_back({testing::numbered("board", static_cast<long long>(i)), 1});
        if (batch.size() == 25) {
            ASSERT_TRUE(s.updateStatistics(t, batch).ok());
            batch.clear();
        }
    }
    ASSERT_TRUE(s.updateStatistics(t, batch).ok());
    auto r = s.updateStatistics(t, {{"one_too_many", 1}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, errc::ValueTooLarge);
    // The refused request made no board, and boards the player holds still take values.
    auto board = s.getLeaderboard(t, LeaderboardRequest{"one_too_many", 0, 10, {}, {}});
    ASSERT_TRUE(board.ok());
    EXPECT_TRUE(board->entries.empty());
    EXPECT_TRUE(s.updateStatistics(t, {{"day", 5}, {"board3", 7}}).ok());
    // A board that was never made also reads as empty without an error, so the reading above
    // cannot tell the two apart; the list of definitions can.
    auto defs = s.statisticSettings();
    ASSERT_TRUE(defs.ok());
    for (const auto& d : *defs) EXPECT_NE(d.name, "one_too_many");
}

// Thousands of entries, many of them equal, moving up and down the board in bulk: every page and
// every window around a player holds what sorting all entries gives.
// The boards' rank trees, of the store's own shape and of one many levels deep, count alike.
TEST_F(Leaderboard, ALargeBoardKeepsItsOrderThroughManyMoves) {
    // The two sizes that shape a board's rank tree, and a label for failures.
    struct Shape {
        const char* what;
        int leafEntries;
        int fanout;
    };
    const Shape shapes[] = {
        {"the store's shape", ServiceOptions{}.rankLeafEntries, ServiceOptions{}.rankFanout},
        {"many levels", 16, 8}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        // Each shape runs on a service of its own rather than the fixture's. They share the
        // fixture's clock, which simply runs on from one shape to the next.
        ServiceOptions o = testing::memoryOptions(&clock);
        o.rankLeafEntries = shape.leafEntries;
        o.rankFanout = shape.fanout;
        Service board(o);
        checkLargeBoard(board);
    }
}

// Every write goes to both the service and the model, and after each phase the model is sorted
// afresh and compared with what the service returns. The parameter s and the local tickets hide
// the fixture's members of the same names, so nothing here touches the fixture's own service.
void Leaderboard::checkLargeBoard(Service& s) {
    constexpr int kPlayers = 6000;
    std::vector<NewPlayer> crowd(kPlayers);
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 rng(27);
    // player id -> (value, time of reaching it)
    std::map<std::string, std::pair<int, std::int64_t>> model;
    for (int i = 0; i < kPlayers; ++i) {
        crowd[static_cast<std::size_t>(i)].customId = testing::numbered("c", i);
        // Fifty possible values among 6000 players put about 120 on each, so most places are
        // decided by the tie rules.
        crowd[static_cast<std::size_t>(i)].statistics = {{"day", static_cast<int>(rng() % 50)}};
    }
    auto made = s.createPlayers(crowd);
    ASSERT_TRUE(made.ok()) << made.error().message;
    std::vector<std::string> tickets;
    for (int i = 0; i < kPlayers; ++i) {
        const std::string& id = made.value()[static_cast<std::size_t>(i)];
        // The ids come back in the order of the crowd. All were made at one moment, so 0 can stand
        // for that time: it is equal for all of them and earlier than any later move, which leaves
        // ties between them to the player id.
        model[id] = {crowd[static_cast<std::size_t>(i)].statistics[0].value, 0};
        tickets.push_back(signIn(s, testing::numbered("c", i)));
    }
    auto post = [&](std::size_t i, int value, std::int64_t time) {
        ASSERT_TRUE(s.updateStatistics(tickets[i], {{"day", value}}).ok());
        auto& entry = model[made.value()[i]];
        // Posting an unchanged value keeps its old time, as the service does; taking the new time
        // here would move the player behind its equals in the model only.
        if (entry.first != value) entry = {value, time};
    };
    auto sorted = [&] {
        std::vector<std::tuple<int, std::int64_t, std::string>> order;
        // Negating the value lets one ascending sort put high values first, then earlier times,
        // then smaller ids: 49 becomes -49 and sorts ahead of -10.
        for (const auto& [id, e] : model) order.emplace_back(-e.first, e.second, id);
        std::sort(order.begin(), order.end());
        return order;
    };
    auto check = [&](const char* phase) {
        auto order = sorted();
        for (int start : {0, 1, 999, 2047, 2048, 3000, kPlayers - 100, kPlayers - 1}) {
            auto r = s.getLeaderboard(tickets[0], LeaderboardRequest{"day", start, 100, {}, {}});
            ASSERT_TRUE(r.ok()) << r.error().message;
            // Full pages hold 100 entries, as does the one from 5900, but from 5999 only a single
            // entry remains.
            std::size_t want = std::min<std::size_t>(100, order.size() - start);
            ASSERT_EQ(r->entries.size(), want) << phase << " from " << start;
            for (std::size_t k = 0; k < want; ++k) {
                EXPECT_EQ(r->entries[k].playerId, std::get<2>(order[start + k]))
                    << phase << " at " << start + k;
                EXPECT_EQ(r->entries[k].position, static_cast<int>(start + k));
            }
        }
        std::map<std::string, int> rank;
        // Turns the sorted list round, from place to player into player to place, so the entries
        // of a window can be checked by id.
        for (std::size_t k = 0; k < order.size(); ++k) rank[std::get<2>(order[k])] = k;
        // A sample of 62 players, since a window for each of the 6000 after every phase would cost
        // far more.
        for (std::size_t i = 0; i < tickets.size(); i += 97) {
            auto r = s.getLeaderboardAroundPlayer(
                tickets[i], LeaderboardAroundPlayerRequest{"day", 5, {}, {}, {}});
            ASSERT_TRUE(r.ok()) << r.error().message;
            for (const LeaderboardEntry& e : r->entries) {
                EXPECT_EQ(e.position, rank[e.playerId]) << phase;
            }
        }
    };
    check("made");
    // Small moves, several a second, so equal values and equal times meet.
    for (int n = 0; n < 3000; ++n) {
        // The clock moves before the very first post, so no move shares the moment the players
        // were made, which the model records as 0. After that up to seven posts fall in one second
        // and only the id can part equal values.
        if (n % 7 == 0) clock.advance(seconds(1));
        std::int64_t now = toTicks(clock.now());
        post(rng() % kPlayers, static_cast<int>(rng() % 50), now);
    }
    check("moved");
    // A third of the board rises above everyone, draining the chunks they came from.
    for (std::size_t i = 0; i < tickets.size(); i += 3) {
        clock.advance(seconds(1));
        // 1000 is above every other value, so these 2000 players take places 0 to 1999 in the
        // order they were moved, one second apart.
        post(i, 1000, toTicks(clock.now()));
    }
    check("risen");
    for (std::size_t i = 0; i < tickets.size(); i += 3) {
        clock.advance(seconds(1));
        // The same 2000 now go below the lowest value, 0, and fill places 4000 to 5999, again in
        // the order of their moves. This also takes the board through negative values.
        post(i, -5, toTicks(clock.now()));
    }
    check("fallen");
}

// Reading a statistic nobody has posted succeeds with no entries and version 0; it is not an
// error.
TEST_F(Leaderboard, UnknownStatisticReadsAsAnEmptyBoard) {
    makePlayers("day", {1});
    auto r = s.getLeaderboard(tickets[0], LeaderboardRequest{"nothing", 0, 10, {}, {}});
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r->entries.empty());
    EXPECT_EQ(r->version, 0);
}

// A store of a schema before the boards were written and read by the store's own functions
// (PostgreSQL) takes them on opening, and its boards answer as they did.
TEST(LeaderboardStore, AStoreOfAnEarlierSchemaKeepsItsBoardsOnOpening) {
    // PostgreSQL tells functions apart by their argument types as well as their names, so the
    // types listed in these statements must match the functions as the store declares them.
    const char* const kReads =
        "DROP FUNCTION read_board(TEXT, BIGINT, BIGINT, BIGINT, BIGINT, BIGINT, BIGINT, BIGINT); "
        "DROP FUNCTION read_around(TEXT, BIGINT, BIGINT, BIGINT, TEXT, BIGINT, BIGINT, BIGINT); "
        "DROP FUNCTION board_version(BIGINT, BIGINT, BIGINT, BIGINT, BIGINT)";
    const char* const kWrites =
        "DROP FUNCTION write_statistics(TEXT, TEXT[], BIGINT[], BIGINT, BIGINT, BIGINT, BIGINT, "
        "BIGINT, BIGINT); DROP FUNCTION rank_move(TEXT, BIGINT, BIGINT, BIGINT, BIGINT, TEXT, "
        "BIGINT)";
    const char* const kTogether =
        "DROP FUNCTION write_statistics_together(TEXT[], INT[], TEXT[], BIGINT[], BIGINT, BIGINT, "
        "BIGINT, BIGINT, BIGINT, BIGINT)";
    const char* const kGroups = "DROP FUNCTION take_statistic_turns(TEXT[], TEXT[])";
    const char* const kNodes =
        "DROP FUNCTION add_to_rank_nodes(TEXT, BIGINT, BIGINT, BIGINT[], BIGINT[], TEXT[], "
        "BIGINT[])";
    // Each turns a store of this schema back into one of the earlier schema.
    struct Case {
        // The label for failures, the version number written back into the store, and the
        // statements that remove the functions that schema did not have yet.
        const char* schema;
        int version;
        std::vector<const char*> postgres;
    };
    // The later the schema, the more functions it already had and the fewer are dropped: version 5
    // keeps the functions for writing, version 7 those for reading as well. The functions for rank
    // nodes are dropped in every case.
    const Case cases[] = {
        {"fourth (rank trees)", 4, {kReads, kWrites, kTogether, kGroups, kNodes}},
        {"fifth (writes in the store)", 5, {kReads, kTogether, kGroups, kNodes}},
        {"seventh (reads planned once)", 7, {kTogether, kGroups, kNodes}},
        {"eighth (turns of a group)", 8, {kTogether, kNodes}},
        {"ninth (a group in one call)", 9, {kNodes}},
    };
    // Positions of a few players, a page, and one write that moves a player to the top.
    auto answers = [](Service& s) {
        // Only positions and values are collected, no player ids. That matters for the second
        // reading, when c5 has its old value but a newer time and so another place among its
        // equals. A failed read returns an empty list, which the size check on the first reading
        // catches.
        std::vector<std::int32_t> out;
        for (const char* player : {"c0", "c7", "c150", "c299"}) {
            auto r = s.getLeaderboardAroundPlayer(signIn(s, player), {"wave", 3, {}, {}, {}});
            if (!r.ok()) return std::vector<std::int32_t>{};
            for (const auto& e : r->entries) out.push_back(e.position);
        }
        const std::string t = signIn(s, "c5");
        // The 300 players have the values 0 to 39, seven each from 20 up and eight each below. The
        // upper twenty values fill places 0 to 139, so this page starts exactly at 19 and holds
        // eight 19s, eight 18s and four 17s.
        auto page = s.getLeaderboard(t, {"wave", 140, 20, {}, {}});
        if (!page.ok()) return std::vector<std::int32_t>{};
        for (const auto& e : page->entries) out.push_back(e.statValue);
        if (!s.updateStatistics(t, {{"wave", 5000}}).ok()) return std::vector<std::int32_t>{};
        // The write has put c5 first with 5000, followed by a player with 39. This read shows that
        // the write reached the order of the board and not just the stored value.
        auto top = s.getLeaderboard(t, {"wave", 0, 2, {}, {}});
        for (const auto& e : top->entries) out.push_back(e.statValue);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        testing::SharedStore store;
        ServiceOptions small = store.options();
        // Small nodes make even 300 entries spread over several, so the rank tree has inner
        // structure to carry across. The reopened service below uses the same options.
        small.rankLeafEntries = 16;
        small.rankFanout = 8;
        std::vector<std::int32_t> before;
        {
            // The block ends this service before the store is changed underneath it.
            Service s(small);
            std::vector<NewPlayer> crowd(300);
            for (std::size_t i = 0; i < crowd.size(); ++i) {
                crowd[i].customId = testing::numbered("c", static_cast<long long>(i));
                crowd[i].statistics = {{"wave", static_cast<int>(i % 40)}};
            }
            ASSERT_TRUE(s.createPlayers(crowd).ok());
            before = answers(s);
            // Four windows of three positions, the page of twenty values and the top two: 34
            // numbers. Without this check, two empty lists from failed reads would compare as
            // equal.
            ASSERT_EQ(before.size(), 4u * 3 + 20 + 2);
            // c5 goes back to its value for the second reading.
            ASSERT_TRUE(s.updateStatistics(signIn(s, "c5"), {{"wave", 5}}).ok());
        }
        {
            // A plain connection to the same store, without a service; it is closed at the end of
            // the block, before the store is opened again.
            std::unique_ptr<sql::Db> db = testing::onPostgres()
                                              ? sql::openPostgres(small.postgresUri)
                                              : sql::openSqlite(small.databasePath, 1000);
            // Only PostgreSQL has these functions to drop; on SQLite setting the version back is
            // the whole change.
            if (db->dialect() == sql::Dialect::Postgres) {
                for (const char* back : c.postgres) db->exec(back);
            }
            // The recorded version is what makes the next opening treat the store as one of the
            // earlier schema.
            const std::string version =
                "UPDATE schema_version SET version = " + std::to_string(c.version);
            db->exec(version.c_str());
        }
        Service s(small);
        // Repeats the same reads and the write of c5 on the reopened store, so both reading and
        // writing have to work after the change of schema.
        EXPECT_EQ(answers(s), before);
    }
}

}  // namespace
}  // namespace backend
