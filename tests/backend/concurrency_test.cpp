// Several services on one store at once (several server processes on one database, or several
// devices on one file): each request stays whole and the answers are those of the requests run
// one after another, on either store.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "tests/backend/support.h"

namespace backend {
namespace {

using testing::signIn;

constexpr int kServices = 4;

// Runs `work(service index, service)` on kServices services of one store, one thread each.
template <typename F>
void onEveryService(const ServiceOptions& options, F work) {
    std::vector<std::unique_ptr<Service>> services;
    for (int i = 0; i < kServices; ++i) services.push_back(std::make_unique<Service>(options));
    std::vector<std::thread> threads;
    for (int i = 0; i < kServices; ++i) {
        threads.emplace_back([&, i] { work(i, *services[static_cast<std::size_t>(i)]); });
    }
    for (auto& t : threads) t.join();
}

template <typename F>
void onEveryService(const testing::SharedStore& store, F work) {
    onEveryService(store.options(), work);
}

// Writes of the services that join wait before their commit until kServices of them have come
// there (or a while has passed), so that they run at once unless the store makes them take turns.
class CommitMeeting {
  public:
    void join(Service& s) {
        s.setBeforeCommitHook([this](std::string_view) {
            std::unique_lock<std::mutex> lock(mutex_);
            ++waiting_;
            arrived_.notify_all();
            arrived_.wait_for(lock, std::chrono::milliseconds(300),
                              [&] { return waiting_ >= kServices; });
        });
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    int waiting_ = 0;
};

// Every entry of the board once, in order, at the positions the windows around players give,
// and a player without a value after them all.
void expectWholeBoard(Service& s, const std::string& board, std::size_t entries) {
    std::string t = signIn(s, "board-reader");
    std::vector<std::int32_t> values;
    std::vector<std::string> ids;
    for (std::size_t start = 0; start <= entries; start += 100) {
        auto r =
            s.getLeaderboard(t, LeaderboardRequest{board, static_cast<int>(start), 100, {}, {}});
        ASSERT_TRUE(r.ok()) << r.error().message;
        for (const auto& e : r->entries) {
            EXPECT_EQ(e.position, static_cast<int>(values.size())) << board;
            values.push_back(e.statValue);
            ids.push_back(e.playerId);
        }
    }
    ASSERT_EQ(values.size(), entries) << board;
    EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend())) << board;
    std::vector<std::string> distinct = ids;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end()) << board;
    for (std::size_t k = 0; k < ids.size(); k += 7) {
        auto own = s.getLeaderboardAroundPlayer(t, {board, 1, ids[k], {}, {}});
        ASSERT_TRUE(own.ok()) << own.error().message;
        EXPECT_EQ(own->entries.at(0).position, static_cast<int>(k)) << board;
    }
    // The reader holds no value: it stands after every entry the tree counts.
    auto last = s.getLeaderboardAroundPlayer(t, {board, 1, {}, {}, {}});
    ASSERT_TRUE(last.ok());
    EXPECT_EQ(last->entries.at(0).position, static_cast<int>(entries)) << board;
}

TEST(Concurrency, EveryAnsweredCurrencyChangeCountsOnce) {
    testing::SharedStore store;
    constexpr int kAdds = 40;
    std::atomic<int> failed{0};
    onEveryService(store, [&](int, Service& s) {
        std::string t = signIn(s, "shared-wallet");
        for (int n = 0; n < kAdds; ++n) {
            if (!s.addVirtualCurrency(t, CurrencyChange{"RB", 1, {}}).ok()) ++failed;
        }
    });
    EXPECT_EQ(failed.load(), 0);
    Service s(store.options());
    auto inv = s.getInventory(signIn(s, "shared-wallet"));
    ASSERT_TRUE(inv.ok());
    Service fresh(testing::memoryOptions());
    auto start = fresh.getInventory(signIn(fresh, "someone"));
    EXPECT_EQ(inv->virtualCurrency.at("RB"), start->virtualCurrency.at("RB") + kServices * kAdds);
}

TEST(Concurrency, OnePlayersWritesMeetingAtTheirCommitKeepItsKeyLimit) {
    testing::SharedStore store;
    {
        // 63 keys held: room for one more.
        Service s(store.options());
        UpdateUserDataRequest first, second;
        for (int k = 0; k < 63; ++k) (k < 32 ? first : second).data["k" + std::to_string(k)] = "1";
        const std::string t = signIn(s, "many-keys");
        ASSERT_TRUE(s.updateUserData(t, first).ok());
        ASSERT_TRUE(s.updateUserData(t, second).ok());
    }
    CommitMeeting meeting;
    std::atomic<int> written{0};
    onEveryService(store, [&](int i, Service& s) {
        const std::string t = signIn(s, "many-keys");
        meeting.join(s);
        UpdateUserDataRequest w;
        w.data["new" + std::to_string(i)] = "2";
        auto r = s.updateUserData(t, w);
        if (r.ok()) {
            ++written;
        } else {
            EXPECT_EQ(r.error().code, errc::ValueTooLarge) << r.error().message;
        }
    });
    EXPECT_EQ(written.load(), 1);
    Service s(store.options());
    auto all = s.getUserData(signIn(s, "many-keys"), GetUserDataRequest{});
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all->data.size(), 64u);
}

TEST(Concurrency, OnePlayersTagsAddedAtOnceKeepItsTagLimit) {
    testing::SharedStore store;
    {
        // 30 tags held: room for two more.
        Service s(store.options());
        const std::string t = signIn(s, "chatty");
        for (int k = 0; k < 30; ++k) ASSERT_TRUE(s.addPlayerTag(t, testing::numbered("t", k)).ok());
    }
    CommitMeeting meeting;
    std::atomic<int> added{0};
    onEveryService(store, [&](int i, Service& s) {
        const std::string t = signIn(s, "chatty");
        meeting.join(s);
        auto r = s.addPlayerTag(t, testing::numbered("new", i));
        if (r.ok()) {
            ++added;
        } else {
            EXPECT_EQ(r.error().code, errc::ValueTooLarge) << r.error().message;
        }
    });
    EXPECT_EQ(added.load(), 2);
    Service s(store.options());
    auto tags = s.getPlayerTags(signIn(s, "chatty"));
    ASSERT_TRUE(tags.ok());
    EXPECT_EQ(tags->tags.size(), 32u);
}

TEST(Concurrency, ACouponOfFewUsesIsRedeemedByAsManyPlayers) {
    testing::SharedStore store;
    std::atomic<int> redeemed{0}, refused{0};
    {
        Service s(store.options());
        ASSERT_TRUE(s.putCoupon("FEW", {"morvidan_gold1999"}, 50).ok());
    }
    // A coupon of 50 uses; a crowd of four times 20 players asks for it at once.
    onEveryService(store, [&](int i, Service& s) {
        for (int n = 0; n < 20; ++n) {
            auto login = s.loginWithCustomId(testing::numbered("g", i * 1000 + n), true);
            ASSERT_TRUE(login.ok()) << login.error().message;
            const std::string& t = login->sessionTicket;
            auto r = s.redeemCoupon(t, "FEW");
            if (r.ok()) {
                ++redeemed;
            } else if (r.error().code == errc::CouponNotFound) {
                ++refused;
            } else {
                ADD_FAILURE() << r.error().message;
            }
        }
    });
    EXPECT_EQ(redeemed.load(), 50);
    EXPECT_EQ(refused.load(), 30);
}

TEST(Concurrency, NewPlayersSigningInAtOnceGetOneAccountEachOnEveryService) {
    testing::SharedStore store;
    constexpr int kPlayers = 40;
    // Every service signs in the same new players at once, each starting at another one, and
    // puts a hosted session for each account it is answered.
    std::vector<std::vector<LoginResult>> answered(kServices);
    onEveryService(store, [&](int i, Service& s) {
        for (int n = 0; n < kPlayers; ++n) {
            const int player = (n + i * kPlayers / kServices) % kPlayers;
            auto login = s.loginWithCustomId(testing::numbered("new", player), true);
            ASSERT_TRUE(login.ok()) << login.error().message;
            auto put =
                s.putHostedSession(testing::numbered("h", i * kPlayers + player), login->playerId);
            ASSERT_TRUE(put.ok()) << put.error().message;
            answered[static_cast<std::size_t>(i)].push_back(*login);
        }
    });
    std::map<std::string, std::string> accountOf;
    std::map<std::string, int> created;
    for (int i = 0; i < kServices; ++i) {
        for (int n = 0; n < kPlayers; ++n) {
            const int player = (n + i * kPlayers / kServices) % kPlayers;
            const LoginResult& r =
                answered[static_cast<std::size_t>(i)].at(static_cast<std::size_t>(n));
            auto [it, first] = accountOf.emplace(testing::numbered("new", player), r.playerId);
            EXPECT_EQ(it->second, r.playerId) << "service " << i << " player " << player;
            if (r.newlyCreated) ++created[r.playerId];
        }
    }
    Service s(store.options());
    auto all = s.listAccounts(10 * kPlayers);
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all->size(), static_cast<std::size_t>(kPlayers));
    ASSERT_EQ(created.size(), static_cast<std::size_t>(kPlayers));
    for (const auto& [id, times] : created) EXPECT_EQ(times, 1) << id;
    for (int i = 0; i < kServices; ++i) {
        auto found = s.useHostedSession(testing::numbered("h", i * kPlayers + 7),
                                        std::chrono::hours(24), std::chrono::seconds(60));
        ASSERT_TRUE(found.ok());
        EXPECT_EQ(found->playerId, accountOf.at(testing::numbered("new", 7)));
    }
}

TEST(Concurrency, BoardsWrittenAtOnceRankEveryEntryOnce) {
    testing::SharedStore store;
    constexpr int kPlayers = 60;
    onEveryService(store, [&](int i, Service& s) {
        for (int n = 0; n < kPlayers; ++n) {
            auto login = s.loginWithCustomId(testing::numbered("p", i * kPlayers + n), true);
            ASSERT_TRUE(login.ok()) << login.error().message;
            const std::string& t = login->sessionTicket;
            // Each player posts twice: up the board, then a little down.
            for (int value : {(n * 37 + i) % 60, (n * 37 + i) % 60 - 3}) {
                auto r = s.updateStatistics(t, {{"wave", value}});
                ASSERT_TRUE(r.ok()) << r.error().message;
            }
        }
    });
    Service s(store.options());
    std::string t = signIn(s, "p0");
    std::vector<std::int32_t> values;
    for (int start = 0; start < kServices * kPlayers; start += 100) {
        auto r = s.getLeaderboard(t, LeaderboardRequest{"wave", start, 100, {}, {}});
        ASSERT_TRUE(r.ok());
        for (const auto& e : r->entries) {
            EXPECT_EQ(e.position, static_cast<int>(values.size()));
            values.push_back(e.statValue);
        }
    }
    ASSERT_EQ(values.size(), static_cast<std::size_t>(kServices * kPlayers));
    EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
    // Every player's own window puts it where the top list has it.
    for (int p = 0; p < kServices * kPlayers; p += 37) {
        std::string id;
        std::string pt = signIn(s, testing::numbered("p", p), &id);
        auto r = s.getLeaderboardAroundPlayer(pt, {"wave", 1, {}, {}, {}});
        ASSERT_TRUE(r.ok());
        auto top =
            s.getLeaderboard(t, LeaderboardRequest{"wave", r->entries[0].position, 1, {}, {}});
        EXPECT_EQ(top->entries.at(0).playerId, id);
    }
}

TEST(Concurrency, WritesToTwoBoardsGoThroughAtOnce) {
    testing::SharedStore store;
    // Each write waits before its commit until the other has come there too (or a while has
    // passed): on PostgreSQL each board takes its own turns, so both come there together.
    // Both writers are signed in before either writes. SQLite's first writer waits the whole
    // while (the other cannot come), so it is short there; on a loaded machine PostgreSQL's
    // second writer may take a while to come. The boards are named apart from the other cases':
    // a board's turn on PostgreSQL is one for its name in the whole database, and the cases
    // run at once, each in a schema of its own.
    std::mutex mutex;
    std::condition_variable arrived;
    int waiting = 0, signedIn = 0;
    const auto wait = testing::onPostgres() ? std::chrono::seconds(10) : std::chrono::seconds(1);
    std::atomic<int> met{0}, written{0};
    std::vector<std::unique_ptr<Service>> services;
    for (int i = 0; i < 2; ++i) services.push_back(std::make_unique<Service>(store.options()));
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            Service& s = *services[static_cast<std::size_t>(i)];
            const std::string t = signIn(s, testing::numbered("writer", i));
            {
                std::unique_lock<std::mutex> lock(mutex);
                ++signedIn;
                arrived.notify_all();
                arrived.wait(lock, [&] { return signedIn >= 2; });
            }
            s.setBeforeCommitHook([&](std::string_view) {
                std::unique_lock<std::mutex> lock(mutex);
                ++waiting;
                arrived.notify_all();
                if (arrived.wait_for(lock, wait, [&] { return waiting >= 2; })) ++met;
            });
            auto r = s.updateStatistics(t, {{i == 0 ? "north" : "south", 10 + i}});
            if (r.ok()) ++written;
            s.setBeforeCommitHook({});
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(written.load(), 2);
    // SQLite has one writer at a time.
    if (testing::onPostgres()) {
        EXPECT_EQ(met.load(), 2);
    }
    Service s(store.options());
    expectWholeBoard(s, "north", 1);
    expectWholeBoard(s, "south", 1);
}

TEST(Concurrency, BoardsSharedAndApartCountEveryEntryExactly) {
    testing::SharedStore store;
    // Small leaves: the trees cut and join their nodes while the writes run.
    ServiceOptions o = store.options();
    o.rankLeafEntries = 16;
    o.rankFanout = 8;
    constexpr int kPlayers = 40;
    onEveryService(o, [&](int i, Service& s) {
        // Two services on each side board; every request writes its side and the shared board,
        // in either order.
        const char* side = i < kServices / 2 ? "left" : "right";
        for (int n = 0; n < kPlayers; ++n) {
            auto login = s.loginWithCustomId(testing::numbered("p", i * kPlayers + n), true);
            ASSERT_TRUE(login.ok()) << login.error().message;
            const std::string& t = login->sessionTicket;
            for (int value : {(n * 37 + i) % 50, (n * 37 + i) % 50 - 3, n % 5}) {
                std::vector<StatisticUpdate> both = {{side, value}, {"shared", 50 - value}};
                if (i % 2 == 1) std::swap(both[0], both[1]);
                auto r = s.updateStatistics(t, both);
                ASSERT_TRUE(r.ok()) << r.error().message;
            }
        }
    });
    Service s(o);
    expectWholeBoard(s, "left", kServices / 2 * kPlayers);
    expectWholeBoard(s, "right", kServices / 2 * kPlayers);
    expectWholeBoard(s, "shared", kServices * kPlayers);
}

// Statistic writes of several players in one transaction, as the hosted server gathers them:
// each write stands or falls whole on its own and is answered in its place, the sound ones go
// in, and two writes of one player in the group follow one another.
TEST(Concurrency, AStatisticGroupKeepsItsSoundWritesAndAnswersEachFailureAlone) {
    testing::SharedStore store;
    Service s(store.options());
    std::string a, b, c, full;
    signIn(s, "group-a", &a);
    signIn(s, "group-b", &b);
    signIn(s, "group-c", &c);
    const std::string fullTicket = signIn(s, "group-full", &full);
    // `full` holds values of as many statistics as a player may.
    for (int from = 0; from < 32; from += 16) {
        std::vector<StatisticUpdate> some;
        for (int k = from; k < from + 16; ++k) some.push_back({testing::numbered("held", k), 1});
        ASSERT_TRUE(s.updateStatistics(fullTicket, some).ok());
    }
    struct Case {
        std::string player;
        std::vector<StatisticUpdate> updates;
        int code;  // 0: written
    };
    const std::vector<Case> cases = {
        {a, {{"glade", 5}}, 0},
        // Its first value is one it holds; the second would be one too many: neither is kept.
        {full, {{"held0", 99}, {"glade", 8}}, errc::ValueTooLarge},
        // Its sound first value goes with the bad second one.
        {b, {{"glade", 9}, {"bad name!", 1}}, errc::InvalidParams},
        // The store refuses an entry of no account, after the board has moved for it.
        {"no-such-player", {{"glade", 3}}, errc::StoreError},
        {c, {{"glade", 7}}, 0},
        {a, {{"glade", 6}}, 0},
        {c, {}, errc::InvalidParams},
    };
    std::vector<Service::StatisticWrite> group;
    for (const Case& k : cases) group.push_back({k.player, k.updates});
    const std::vector<Outcome<Unit>> answers = s.updateStatisticsTogether(group);
    ASSERT_EQ(answers.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(answers[i].ok() ? 0 : answers[i].error().code, cases[i].code) << "write " << i;
    }
    // The board holds c's 7 and a's later 6, counted once each.
    expectWholeBoard(s, "glade", 2);
    auto top = s.getLeaderboard(signIn(s, "reader"), LeaderboardRequest{"glade", 0, 10, {}, {}});
    ASSERT_TRUE(top.ok());
    ASSERT_EQ(top->entries.size(), 2u);
    EXPECT_EQ(top->entries[0].playerId, c);
    EXPECT_EQ(top->entries[1].playerId, a);
    EXPECT_EQ(top->entries[1].statValue, 6);
    auto held = s.getLeaderboardAroundPlayer(fullTicket, {"held0", 1, {}, {}, {}});
    ASSERT_TRUE(held.ok());
    EXPECT_EQ(held->entries.at(0).statValue, 1);
}

// Groups of statistic writes from two services and single writes from two others, all at once
// on one shared board and two side boards, the side first or second: none waits for another in
// a circle (or the store's wait for one is met), every write is answered as written, and each
// board counts every entry once.
TEST(Concurrency, StatisticGroupsBesideSingleWritesCountEveryEntryExactly) {
    testing::SharedStore store;
    ServiceOptions o = store.options();
    o.rankLeafEntries = 16;
    o.rankFanout = 8;
    constexpr int kPlayers = 40, kGroup = 10;
    std::atomic<int> failed{0};
    onEveryService(o, [&](int i, Service& s) {
        const char* side = i < kServices / 2 ? "left" : "right";
        std::vector<std::string> tickets, ids;
        for (int n = 0; n < kPlayers; ++n) {
            std::string id;
            tickets.push_back(signIn(s, testing::numbered("p", i * kPlayers + n), &id));
            ids.push_back(id);
        }
        for (int round = 0; round < 3; ++round) {
            for (int from = 0; from < kPlayers; from += kGroup) {
                std::vector<Service::StatisticWrite> group;
                for (int n = from; n < from + kGroup; ++n) {
                    const int value = (n * 37 + i + round * 11) % 50;
                    std::vector<StatisticUpdate> both = {{side, value}, {"shared", 50 - value}};
                    if (round % 2 == 1) std::swap(both[0], both[1]);
                    if (i % 2 == 0) {
                        group.push_back({ids[static_cast<std::size_t>(n)], both});
                    } else if (!s.updateStatistics(tickets[static_cast<std::size_t>(n)], both)
                                    .ok()) {
                        ++failed;
                    }
                }
                if (group.empty()) continue;
                for (const Outcome<Unit>& r : s.updateStatisticsTogether(group)) {
                    if (!r.ok()) {
                        ADD_FAILURE() << r.error().message;
                        ++failed;
                    }
                }
            }
        }
    });
    EXPECT_EQ(failed.load(), 0);
    Service s(o);
    expectWholeBoard(s, "left", kServices / 2 * kPlayers);
    expectWholeBoard(s, "right", kServices / 2 * kPlayers);
    expectWholeBoard(s, "shared", kServices * kPlayers);
}

// Crowds made on two connections at once, while players of a third and fourth post to the same
// board: each crowd lands whole or not at all, and the board counts every entry once.
TEST(Concurrency, CrowdsMadeAtOnceBesidePostsRankEveryEntryOnce) {
    testing::SharedStore store;
    ServiceOptions o = store.options();
    o.rankLeafEntries = 16;
    o.rankFanout = 8;
    constexpr int kBatches = 6, kCrowd = 50, kPosters = 30;
    std::atomic<int> landed[2] = {0, 0};
    onEveryService(o, [&](int i, Service& s) {
        if (i < 2) {
            for (int b = 0; b < kBatches; ++b) {
                std::vector<NewPlayer> crowd(kCrowd);
                for (int n = 0; n < kCrowd; ++n) {
                    NewPlayer& p = crowd[static_cast<std::size_t>(n)];
                    p.customId = testing::numbered(i == 0 ? "first" : "second", b * kCrowd + n);
                    p.displayName = p.customId;
                    p.publicData = {{"userData", "{}"}};
                    p.statistics = {{"shared", (n * 31 + b) % 40}, {i == 0 ? "left" : "right", n}};
                }
                // The last batch of the second crowd takes the name of a player of the first
                // crowd's first batch: whichever of the two comes second is refused whole.
                if (i == 1 && b == kBatches - 1) crowd.back().displayName = "first0";
                auto r = s.createPlayers(crowd);
                if (r.ok()) {
                    ++landed[i];
                } else {
                    EXPECT_EQ(r.error().code, errc::NameNotAvailable) << r.error().message;
                }
            }
            return;
        }
        for (int n = 0; n < kPosters; ++n) {
            auto login = s.loginWithCustomId(testing::numbered("p", i * kPosters + n), true);
            ASSERT_TRUE(login.ok()) << login.error().message;
            for (int value : {(n * 37 + i) % 40, n % 5}) {
                auto r = s.updateStatistics(login->sessionTicket, {{"shared", value}});
                ASSERT_TRUE(r.ok()) << r.error().message;
            }
        }
    });
    Service s(o);
    EXPECT_EQ(landed[0] + landed[1], 2 * kBatches - 1);
    const std::size_t left = static_cast<std::size_t>(landed[0]) * kCrowd;
    const std::size_t right = static_cast<std::size_t>(landed[1]) * kCrowd;
    expectWholeBoard(s, "shared", left + right + 2 * kPosters);
    expectWholeBoard(s, "left", left);
    expectWholeBoard(s, "right", right);
}

}  // namespace
}  // namespace backend
