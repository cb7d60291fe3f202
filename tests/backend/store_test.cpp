#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/backend/support.h"

namespace backend {
namespace {

using testing::signIn;
using testing::TempDir;

ServiceOptions fileOptions(const std::string& path) {
    ServiceOptions o;
    o.databasePath = path;
    o.seedDirectory = testing::seedDir();
    return o;
}

std::string readKey(Service& s, const std::string& ticket, const std::string& key) {
    auto r = s.getUserData(ticket, GetUserDataRequest{{key}, {}});
    if (!r.ok() || r->data.count(key) == 0) return "<absent>";
    return r->data.at(key).value;
}

// Runs `work` in a process of its own (which may end itself with _exit); answers the
// process's exit status, -1 when it did not exit.
int exitOfChild(const std::function<void()>& work) {
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string pragma(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

TEST(Store, TwoServicesOnOneFileSeeEachOthersWrites) {
    TempDir dir;
    std::string path = dir.file("backend.db");
    Service phone1(fileOptions(path));
    Service phone2(fileOptions(path));

    std::string id1, id2;
    std::string t1 = signIn(phone1, "same-account", &id1);
    std::string t2 = signIn(phone2, "same-account", &id2);
    ASSERT_FALSE(t1.empty());
    EXPECT_EQ(id1, id2);  // the second device finds the account the first one made

    UpdateUserDataRequest req;
    req.data = {{"phonekey", "\"AB\""}};
    ASSERT_TRUE(phone1.updateUserData(t1, req).ok());
    EXPECT_EQ(readKey(phone2, t2, "phonekey"), "\"AB\"");
    req.data = {{"phonekey", "\"CD\""}};
    ASSERT_TRUE(phone2.updateUserData(t2, req).ok());
    EXPECT_EQ(readKey(phone1, t1, "phonekey"), "\"CD\"");

    ASSERT_TRUE(phone1.addVirtualCurrency(t1, CurrencyChange{"RB", 40, {}}).ok());
    auto sub = phone2.subtractVirtualCurrency(t2, CurrencyChange{"RB", 15, {}});
    ASSERT_TRUE(sub.ok());
    EXPECT_EQ(sub->balance, 25);

    // A session belongs to the service instance that made it.
    EXPECT_FALSE(phone2.getAccountInfo(t1).ok());
}

TEST(Store, ContentSurvivesReopeningAndTheSeedIsLoadedOnce) {
    TempDir dir;
    std::string path = dir.file("backend.db");
    std::string id;
    {
        Service s(fileOptions(path));
        std::string t = signIn(s, "keeper", &id);
        UpdateUserDataRequest req;
        req.data = {{"userData", "{\"gold\":9}"}};
        req.permission = Permission::Public;
        ASSERT_TRUE(s.updateUserData(t, req).ok());
        ASSERT_TRUE(s.redeemCoupon(t, "GOLDRUSH").ok());
    }
    Service s(fileOptions(path));
    auto again = s.loginWithCustomId("keeper", false);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->playerId, id);
    EXPECT_EQ(readKey(s, again->sessionTicket, "userData"), "{\"gold\":9}");
    // Reloading the seed would have reset the coupon's redemptions.
    auto r = s.redeemCoupon(again->sessionTicket, "GOLDRUSH");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, errc::CouponAlreadyRedeemed);
    // News are not doubled by a second seeding either.
    std::ifstream in(testing::seedDir() + "/news.json");
    auto seeded = nlohmann::json::parse(in);
    EXPECT_EQ(s.getTitleNews(again->sessionTicket, 100)->news.size(), seeded.size());
}

TEST(Store, FileUsesWriteAheadLogAndRecordsItsSchemaVersion) {
    TempDir dir;
    std::string path = dir.file("backend.db");
    { Service s(fileOptions(path)); }
    EXPECT_EQ(pragma(path, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(pragma(path, "SELECT version FROM schema_version"), "10");
    EXPECT_EQ(pragma(path, "PRAGMA integrity_check"), "ok");
}

// A player's larger stored keys (an inventory of about 1,500 bytes) stay on the pages of the
// table in a new store, instead of each taking a page of its own, mostly empty.
TEST(Store, ANewFileKeepsAPlayersLargerKeysOnItsLeaves) {
    TempDir dir;
    std::string path = dir.file("backend.db");
    {
        Service s(fileOptions(path));
        for (int i = 0; i < 20; ++i) {
            std::string t = signIn(s, testing::numbered("player", i));
            UpdateUserDataRequest req;
            req.data = {{"invenList", std::string(1500, 'i')}, {"userData", std::string(400, 'u')}};
            ASSERT_TRUE(s.updateUserData(t, req).ok());
        }
    }
    EXPECT_EQ(pragma(path,
                     "SELECT COUNT(*) FROM dbstat WHERE name = 'user_data' AND "
                     "pagetype = 'overflow'"),
              "0");
}

// Turns the boards' rank trees back into the one level of rank chunks of schemas 2 and 3.
const char* const kRankChunks =
    "DROP TABLE rank_nodes; CREATE TABLE rank_chunks (name TEXT NOT NULL, version INTEGER "
    "NOT NULL, lo_key INTEGER NOT NULL, lo_at INTEGER NOT NULL, lo_player TEXT NOT NULL, "
    "entries INTEGER NOT NULL, PRIMARY KEY (name, version, lo_key, lo_at, lo_player)) "
    "WITHOUT ROWID; INSERT INTO rank_chunks VALUES ('day', 0, -4611686018427387904, 0, '', "
    "3000)";

TEST(Store, AStoreOfAnEarlierSchemaGetsItsBoardsRankedOnOpening) {
    // Each turns a store of this schema back into one of the earlier schema.
    struct Case {
        const char* schema;
        const char* back;
        const char* more = "";
    };
    const Case cases[] = {
        {"first",
         "DROP TABLE rank_nodes; DROP INDEX statistics_player; "
         "DROP TABLE hosted_sessions; UPDATE schema_version SET version = 1"},
        {"second (one level of rank chunks)", kRankChunks,
         "DROP TABLE hosted_sessions; UPDATE schema_version SET version = 2"},
        {"third (hosted sessions)", kRankChunks, "UPDATE schema_version SET version = 3"},
    };
    // Positions of a few players on two boards, and the last page of one.
    auto answers = [](Service& s) {
        std::vector<std::int32_t> out;
        for (const char* player : {"c0", "c7", "c1500", "c2999"}) {
            std::string t = signIn(s, player);
            for (const char* board : {"day", "wave"}) {
                auto r = s.getLeaderboardAroundPlayer(t, {board, 3, {}, {}, {}});
                if (!r.ok()) return std::vector<std::int32_t>{};
                for (const auto& e : r->entries) out.push_back(e.position);
            }
            auto last = s.getLeaderboard(t, {"wave", 2990, 20, {}, {}});
            for (const auto& e : last->entries) out.push_back(e.statValue);
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        TempDir dir;
        std::string path = dir.file("backend.db");
        std::vector<std::int32_t> before;
        ServiceOptions small = fileOptions(path);
        small.rankLeafEntries = 64;
        small.rankFanout = 8;
        {
            Service s(small);
            std::vector<NewPlayer> crowd(3000);
            for (std::size_t i = 0; i < crowd.size(); ++i) {
                crowd[i].customId = testing::numbered("c", static_cast<long long>(i));
                crowd[i].statistics = {{"day", static_cast<int>(i % 7)},
                                       {"wave", static_cast<int>(i)}};
            }
            ASSERT_TRUE(s.createPlayers(crowd).ok());
            before = answers(s);
            ASSERT_EQ(before.size(), 4u * (3 + 3 + 10));
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.back, nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.more, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        Service s(small);
        EXPECT_EQ(pragma(path, "SELECT version FROM schema_version"), "10");
        EXPECT_EQ(answers(s), before);
        // c2999 holds wave 2999, the top of that board.
        auto top = s.getLeaderboardAroundPlayer(signIn(s, "c2999"), {"wave", 1, {}, {}, {}});
        EXPECT_EQ(top->entries.at(0).position, 0);
        // The rebuilt tree goes on counting moves.
        ASSERT_TRUE(s.updateStatistics(signIn(s, "c0"), {{"wave", 5000}}).ok());
        auto first = s.getLeaderboardAroundPlayer(signIn(s, "c0"), {"wave", 1, {}, {}, {}});
        EXPECT_EQ(first->entries.at(0).position, 0);
        auto second = s.getLeaderboardAroundPlayer(signIn(s, "c2999"), {"wave", 1, {}, {}, {}});
        EXPECT_EQ(second->entries.at(0).position, 1);
    }
}

TEST(Store, AStoreMadeBeforeHostedSessionsTakesThemOnOpening) {
    TempDir dir;
    std::string path = dir.file("backend.db");
    std::string player;
    {
        Service s(fileOptions(path));
        signIn(s, "kept", &player);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, kRankChunks, nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE hosted_sessions; UPDATE schema_version SET version = 2",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Service s(fileOptions(path));
    EXPECT_EQ(pragma(path, "SELECT version FROM schema_version"), "10");
    ASSERT_TRUE(s.putHostedSession("h", player).ok());
    auto found = s.useHostedSession("h", std::chrono::hours(24), std::chrono::seconds(60));
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found->playerId, player);
}

TEST(Store, ANewerSchemaIsRefused) {
    TempDir dir;
    std::string path = dir.file("backend.db");
    { Service s(fileOptions(path)); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "UPDATE schema_version SET version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_THROW(Service{fileOptions(path)}, std::runtime_error);
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string randomBytes(std::size_t n, unsigned seed) {
    std::string out(n, '\0');
    for (char& c : out) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return out;
}

// A store file with a few players and their data, closed (its log folded into the file).
void makeStore(const std::string& path) {
    Service s(fileOptions(path));
    for (int i = 0; i < 40; ++i) {
        std::string t = signIn(s, testing::numbered("player", i));
        UpdateUserDataRequest req;
        req.data = {{"userData", std::string(300, 'u')}, {"robotList", std::string(500, 'r')}};
        ASSERT_TRUE(s.updateUserData(t, req).ok());
        ASSERT_TRUE(s.updateStatistics(t, {{"day", i}}).ok());
    }
}

// Random bytes over the root page of the board's rank index: the file opens, the check finds it.
void scrambleRankIndex(const std::string& path) {
    int root = std::stoi(
        pragma(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'statistics_rank'"));
    int pageSize = std::stoi(pragma(path, "PRAGMA page_size"));
    std::string b = fileBytes(path);
    b.replace(static_cast<std::size_t>(root - 1) * pageSize, static_cast<std::size_t>(pageSize),
              randomBytes(pageSize, 11));
    writeBytes(path, b);
}

// The reason a store at `path` fails to open with, or nothing when it opens.
std::optional<StoreOpenError::Reason> openFailure(const ServiceOptions& o) {
    try {
        Service s(o);
        return std::nullopt;
    } catch (const StoreOpenError& e) {
        return e.reason();
    }
}

TEST(Store, ADamagedFileIsRefusedAndLeftAsItWas) {
    using Reason = StoreOpenError::Reason;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
        Reason reason;
    };
    const Case cases[] = {
        {"random bytes", [](const std::string& p) { writeBytes(p, randomBytes(16384, 7)); },
         Reason::Damaged},
        {"cut short",
         [](const std::string& p) {
             std::string b = fileBytes(p);
             writeBytes(p, b.substr(0, b.size() / 2 + 1000));
         },
         Reason::Damaged},
        {"an index page of random bytes", scrambleRankIndex, Reason::Damaged},
        {"a directory in its place",
         [](const std::string& p) {
             std::filesystem::remove(p);
             std::filesystem::create_directory(p);
         },
         Reason::Unusable},
    };
    TempDir made;
    makeStore(made.file("backend.db"));
    for (const Case& c : cases) {
        TempDir dir;
        std::string path = dir.file("backend.db");
        std::filesystem::copy_file(made.file("backend.db"), path);
        c.damage(path);
        const bool isDir = std::filesystem::is_directory(path);
        const std::string before = isDir ? "" : fileBytes(path);
        EXPECT_EQ(openFailure(fileOptions(path)), c.reason) << c.what;
        // Again: a second attempt finds the same file and the same answer.
        EXPECT_EQ(openFailure(fileOptions(path)), c.reason) << c.what;
        if (isDir) {
            EXPECT_TRUE(std::filesystem::is_directory(path)) << c.what;
        } else {
            EXPECT_EQ(fileBytes(path), before) << c.what;
        }
    }
}

// A store closed cleanly opens without the whole check, but only while it is the file the
// service left: damage done to it in place afterwards is still found.
TEST(Store, AStoreChangedSinceItsCleanCloseIsCheckedWhole) {
    TempDir dir;
    std::string path = dir.file("backend.db");
    makeStore(path);
    ASSERT_TRUE(std::filesystem::exists(path + "-closed"));
    {
        Service s(fileOptions(path));
        // Open: the mark is taken, so a crash now would leave the store to be checked.
        EXPECT_FALSE(std::filesystem::exists(path + "-closed"));
    }
    ASSERT_TRUE(std::filesystem::exists(path + "-closed"));
    // Past the file system's clock step, so the damage shows in the file's time.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    scrambleRankIndex(path);
    EXPECT_EQ(openFailure(fileOptions(path)), StoreOpenError::Reason::Damaged);
}

// A store not closed cleanly, opened to be checked in the background: it opens at once, every
// request waits for the check, and damage the check finds refuses every request and leaves the
// file as it was, without the mark of a clean close.
TEST(Store, AStoreCheckedInTheBackgroundServesNothingUntilFoundSound) {
    struct Case {
        const char* what;
        bool damaged;
    };
    const Case cases[] = {{"sound", false}, {"an index page of random bytes", true}};
    TempDir made;
    makeStore(made.file("backend.db"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = dir.file("backend.db");
        // A copy without the mark: as after a crash.
        std::filesystem::copy_file(made.file("backend.db"), path);
        if (c.damaged) scrambleRankIndex(path);
        const std::string before = fileBytes(path);
        ServiceOptions o = fileOptions(path);
        o.checkInBackground = true;
        {
            Service s(o);
            auto login = s.loginWithCustomId("newcomer", true);
            EXPECT_EQ(login.ok(), !c.damaged);
            EXPECT_EQ(s.storeCheck(), c.damaged ? StoreCheck::Damaged : StoreCheck::Sound);
            if (c.damaged) {
                EXPECT_EQ(login.error().code, errc::StoreError);
                EXPECT_FALSE(s.loginWithCustomId("player3", false).ok());
            }
        }
        EXPECT_EQ(std::filesystem::exists(path + "-closed"), !c.damaged);
        if (c.damaged) {
            EXPECT_EQ(fileBytes(path), before);
            std::error_code ec;
            EXPECT_EQ(std::filesystem::file_size(path + "-wal", ec) > 0 && !ec, false);
            // Opened again the usual way, it is refused as damaged.
            EXPECT_EQ(openFailure(fileOptions(path)), StoreOpenError::Reason::Damaged);
        } else {
            Service s(fileOptions(path));
            EXPECT_TRUE(s.loginWithCustomId("newcomer", false).ok());
        }
    }
}

TEST(Store, AStoreHeldByAnotherWriterIsBusyAndOpensOnceFreed) {
    TempDir dir;
    std::string path = dir.file("backend.db");
    makeStore(path);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ServiceOptions o = fileOptions(path);
    o.busyTimeoutMs = 50;
    EXPECT_EQ(openFailure(o), StoreOpenError::Reason::Busy);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    Service s(o);
    auto r = s.loginWithCustomId("player3", false);
    EXPECT_TRUE(r.ok());  // the stored account, not a new one
}

TEST(Store, ABrokenSeedIsReportedAndLeavesNothingHalfMade) {
    using Reason = StoreOpenError::Reason;
    struct Case {
        const char* what;
        const char* file;
        std::string text;  // empty: the file is removed
    };
    const Case cases[] = {
        {"cut short", "coupons.json", R"([{"code": "WELCOME", "items": ["ruby_)"},
        {"missing", "currencies.json", ""},
        {"a text where a number belongs", "currencies.json", R"([{"code": "RB", "initial": "a"}])"},
        {"an object where a list belongs", "news.json", R"({"a": 1})"},
        {"a coupon twice", "coupons.json",
         R"([{"code": "A", "items": []}, {"code": "A", "items": []}])"},
        {"a bad time", "news.json", R"([{"timestamp": "yesterday", "title": "t", "body": "b"}])"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string seed = dir.file("seed");
        std::filesystem::copy(testing::seedDir(), seed);
        if (c.text.empty()) {
            std::filesystem::remove(seed + "/" + c.file);
        } else {
            writeBytes(seed + "/" + c.file, c.text);
        }
        ServiceOptions o = fileOptions(dir.file("backend.db"));
        o.seedDirectory = seed;
        EXPECT_EQ(openFailure(o), Reason::BadSeed) << c.what;
        // With the seed mended, the same file becomes a whole new store.
        o.seedDirectory = testing::seedDir();
        Service s(o);
        auto currencies = s.currencySettings();
        ASSERT_TRUE(currencies.ok()) << c.what;
        EXPECT_EQ(currencies->size(), 6u) << c.what;
    }
}

TEST(Store, AMissingSeedFolderIsReported) {
    ServiceOptions o;
    o.seedDirectory = "/nonexistent/seed";
    EXPECT_THROW(Service{o}, std::runtime_error);
}

TEST(Store, ACrashInTheMiddleOfARequestLeavesTheFileWhole) {
    TempDir dir;
    std::string path = dir.file("backend.db");
    {
        Service s(fileOptions(path));
        std::string t = signIn(s, "crash");
        UpdateUserDataRequest req;
        req.data = {{"userData", "before"}, {"robotList", "before"}};
        ASSERT_TRUE(s.updateUserData(t, req).ok());
    }
    ASSERT_EQ(exitOfChild([&] {
                  // The process dies with the write transaction open and half its rows written.
                  Service s(fileOptions(path));
                  std::string t = signIn(s, "crash");
                  s.setBeforeCommitHook([](std::string_view) { _exit(7); });
                  UpdateUserDataRequest req;
                  req.data = {{"userData", "after"}, {"robotList", std::string(200000, 'x')}};
                  s.updateUserData(t, req);
              }),
              7);

    EXPECT_EQ(pragma(path, "PRAGMA integrity_check"), "ok");
    Service s(fileOptions(path));
    std::string t = signIn(s, "crash");
    EXPECT_EQ(readKey(s, t, "userData"), "before");
    EXPECT_EQ(readKey(s, t, "robotList"), "before");
}

// A crowd goes in batch by batch, each one transaction, its log folded into the file on a
// thread of its own meanwhile. A process that dies at a batch's commit leaves a sound file
// holding the batches before it, whole, with every index, and the boards counting them.
TEST(Store, ACrowdCutOffAtABatchLeavesTheBatchesBeforeItWhole) {
    constexpr int kBatch = 300, kLanded = 5;
    auto batch = [](int b) {
        std::vector<NewPlayer> crowd(kBatch);
        for (int n = 0; n < kBatch; ++n) {
            NewPlayer& p = crowd[static_cast<std::size_t>(n)];
            p.customId = testing::numbered("crowd", b * kBatch + n);
            p.displayName = p.customId;
            p.publicData = {{"userData", std::string(900, 'u')}, {"robotList", "{}"}};
            p.statistics = {{"stat", (n * 37 + b) % 101}, {"day", n % 7}};
        }
        return crowd;
    };
    TempDir dir;
    const std::string path = dir.file("backend.db");
    { Service opened(fileOptions(path)); }
    const char* const indexes =
        "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_schema WHERE type = "
        "'index' ORDER BY name)";
    const std::string made = pragma(path, indexes);
    ASSERT_EQ(exitOfChild([&] {
                  Service s(fileOptions(path));
                  int commits = 0;
                  s.setBeforeCommitHook([&](std::string_view) {
                      if (++commits > kLanded) _exit(7);
                  });
                  for (int b = 0; b < 2 * kLanded; ++b) {
                      if (!s.createPlayers(batch(b)).ok()) _exit(1);
                  }
              }),
              7);

    EXPECT_EQ(pragma(path, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(pragma(path, indexes), made);
    EXPECT_EQ(pragma(path, "SELECT COUNT(*) FROM accounts"), std::to_string(kLanded * kBatch));
    EXPECT_EQ(pragma(path, "SELECT COUNT(*) FROM user_data"), std::to_string(2 * kLanded * kBatch));
    Service s(fileOptions(path));
    std::string t = signIn(s, "reader");
    for (const char* board : {"stat", "day"}) {
        SCOPED_TRACE(board);
        std::vector<std::int32_t> values;
        for (int start = 0; start < kLanded * kBatch; start += 100) {
            auto r = s.getLeaderboard(t, LeaderboardRequest{board, start, 100, {}, {}});
            ASSERT_TRUE(r.ok()) << r.error().message;
            for (const auto& e : r->entries) {
                EXPECT_EQ(e.position, static_cast<int>(values.size()));
                values.push_back(e.statValue);
            }
        }
        EXPECT_EQ(values.size(), static_cast<std::size_t>(kLanded * kBatch));
        EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
        // The reader holds no value: it stands after every entry the tree counts.
        auto last = s.getLeaderboardAroundPlayer(t, {board, 1, {}, {}, {}});
        ASSERT_TRUE(last.ok());
        EXPECT_EQ(last->entries.at(0).position, kLanded * kBatch);
    }
    // The batch cut off went nowhere: it can be made again, and the rest after it.
    for (int b = kLanded; b < 2 * kLanded; ++b) {
        auto again = s.createPlayers(batch(b));
        EXPECT_TRUE(again.ok()) << again.error().message;
    }
}

TEST(Store, AWriterOfAnotherProcessMakesTheSecondWaitNotFail) {
    TempDir dir;
    std::string path = dir.file("backend.db");
    { Service s(fileOptions(path)); }
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        // Holds the write lock for a moment, as a slow request of another device would.
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        char c = 'x';
        if (write(ready[1], &c, 1) != 1) _exit(1);
        usleep(300 * 1000);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    Service s(fileOptions(path));
    std::string t = signIn(s, "waiter");
    ASSERT_FALSE(t.empty());
    UpdateUserDataRequest req;
    req.data = {{"userData", "x"}};
    auto r = s.updateUserData(t, req);
    EXPECT_TRUE(r.ok()) << r.error().message;
    int status = 0;
    waitpid(child, &status, 0);
}

}  // namespace
}  // namespace backend

namespace backend {
namespace {

TEST(Store, TwoDevicesThroughTheirClientsShareOneAccount) {
    testing::TempDir dir;
    std::string path = databasePathIn(dir.file(""));
    EXPECT_EQ(path, dir.file("backend.db"));
    Service service1(fileOptions(path)), service2(fileOptions(path));
    testing::FrameQueue queue;
    Client phone1(service1, queue.poster()), phone2(service2, queue.poster());
    phone1.loginWithCustomId("shared", true, nullptr);
    phone2.loginWithCustomId("shared", true, nullptr);
    queue.drain();
    ASSERT_TRUE(phone1.isSignedIn() && phone2.isSignedIn());
    EXPECT_EQ(phone1.playerId(), phone2.playerId());

    // The second phone's device key replaces the first one's; the first sees it on its next read.
    phone1.updateUserData(UpdateUserDataRequest{{{"phonekey", "\"AA\""}}, {}, {}, {}});
    queue.drain();
    phone2.updateUserData(UpdateUserDataRequest{{{"phonekey", "\"BB\""}}, {}, {}, {}});
    queue.drain();
    std::string seen;
    phone1.getUserData(GetUserDataRequest{{"phonekey"}, {}},
                       [&](const UserDataResult& r) { seen = r.data.at("phonekey").value; });
    queue.drain();
    EXPECT_EQ(seen, "\"BB\"");
}

}  // namespace
}  // namespace backend
