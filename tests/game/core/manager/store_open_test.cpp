// The manager's start-up with a store file that cannot be opened: busy, damaged, or a new store
// whose seed content is broken.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/platform.h"
#include "engine/platform/testing.h"
#include "tests/backend/support.h"
#include "ui_fixture.h"

namespace {

const char* const kBusyText =
    "다른 곳에서 실행 중인 게임이 저장 데이터를 사용하고 있어 기다리는 중입니다.\n"
    "확인을 누르면 게임을 종료합니다.";
const char* const kDamagedText =
    "저장된 게임 데이터를 열 수 없습니다. 파일은 바꾸지 않고 그대로 두었습니다.\n"
    "확인을 누르면 게임을 종료합니다.";
const char* const kSeedText =
    "게임 설치 파일이 손상되어 시작할 수 없습니다. 게임을 다시 설치해 주세요.\n"
    "확인을 누르면 게임을 종료합니다.";

// Reads the whole file unformatted, so two results can be compared byte for byte. A file that
// can't be opened gives an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The manager opens its own store in a data folder of the test, under a scene's UI camera.
class StoreOpen : public ManagerTest {
  protected:
    // Unlike UiTest, this doesn't launch the manager: each test first has to prepare, damage or
    // lock the store, and calls launch() itself.
    void SetUp() override {
        // Kept so that TearDown can put the resource root back after a test that points it at a
        // copy.
        resources_ = engine::Resources::root();
        GameManager::useBackend(nullptr);
        GameManager::setDataDirectory(dir_.file("data"));
        // SQLite creates a missing database file but not a missing folder, and makeStoredAccount()
        // opens the store before any manager runs.
        std::filesystem::create_directories(dir_.file("data"));
        engine::Prefs::setString("privateKey", "test-device-0001");
        engine::Prefs::setInt("Launguage", 23);
        // The same identifier that makeStoredAccount() stores under, so a sign-in that works has
        // to arrive at that account.
        engine::Prefs::setString("playerId", "tester");
        root_ = &engine::UIRoot::create();
        camera_ = root_->find("Camera");
    }
    void TearDown() override {
        GameManager::setDataDirectory("");
        engine::Resources::setRoot(resources_);
    }

    std::string storePath() const { return dir_.file("data") + "/backend.sqlite"; }

    // Makes the stored account "tester" with a record, as an earlier session of the game would.
    std::string makeStoredAccount() {
        // The service is a local, so it is gone when this returns and the store is closed before a
        // test damages, locks or launches on it. The result is the account's id, to compare with
        // the manager's BackendId, or an empty string if the account can't be read.
        backend::ServiceOptions o;
        o.databasePath = storePath();
        o.seedDirectory = engine::Resources::root() + "/backend";
        backend::Service s(o);
        const std::string ticket = account_store::ticketOf(s, "tester");
        account_store::store(s, "tester", "phonekey", "\"ZZ\"");
        auto info = s.getAccountInfo(ticket);
        return info.ok() ? info.value().playerId : std::string();
    }

    // The visible alert under the camera, or nullptr. A dialog that exists but is inactive doesn't
    // count as shown.
    engine::GameObject* alert() const {
        for (engine::GameObject* c : camera_->children())
            if (c->name() == "AlertDialog" && c->activeInHierarchy()) return c;
        return nullptr;
    }
    static std::string text(engine::GameObject& a) {
        auto* l = a.find("Child/text")->getComponent<engine::UILabel>();
        return l ? l->text() : "<none>";
    }
    void tap(engine::GameObject& a, std::string_view path) {
        // A failed ASSERT leaves this helper only, and the calling test goes on. The step
        // afterwards runs the frame that handles the tap.
        ASSERT_TRUE(engine::UIAutomation::tapObject(*a.find(path))) << path;
        world().step();
    }
    static engine::testing::FakeApplication& app() {
        return static_cast<engine::testing::FakeApplication&>(engine::Platform::application());
    }

    // The alert stays through its close button and the back key; its OK quits.
    void expectAlertOnlyQuits(const char* expected) {
        engine::GameObject* a = alert();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(text(*a), expected);
        tap(*a, "Child/closeButton");
        engine::UIAutomation::backKey();
        world().stepSeconds(1.0f);
        // Comparing the pointer, not just the presence of an alert, shows that the same dialog
        // stayed and wasn't closed and opened again.
        ASSERT_EQ(alert(), a);
        EXPECT_EQ(app().quitCount, 0);
        tap(*a, "Child/yesButton");
        // Exactly one: the close button and the back key added nothing before, and OK asks to quit
        // once.
        EXPECT_EQ(app().quitCount, 1);
    }

    backend::testing::TempDir dir_;
    std::string resources_;
    engine::Ref<engine::GameObject> root_;
    engine::Ref<engine::GameObject> camera_;
};

// Each case makes a good store, damages it, remembers the damaged state, launches on it and
// compares afterwards. An equal file shows that the start neither repaired nor reseeded it.
TEST_F(StoreOpen, ADamagedStoreIsNeverReplacedByAFreshAccount) {
    struct Case {
        const char* what;
        void (*damage)(const std::string& path);
    };
    const Case cases[] = {
        {"random bytes",
         [](const std::string& p) {
             std::string junk(20000, '\0');
             // A fixed pattern, so a failure repeats: the bytes begin 7, 138, 13 (269 - 256). An
             // SQLite file begins with the letter S (83), so this can't pass for one.
             for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>(i * 131 + 7);
             std::ofstream(p, std::ios::binary | std::ios::trunc) << junk;
         }},
        {"cut short",
         [](const std::string& p) {
             // The 100 extra bytes make the cut fall inside a page. With 4096-byte pages, a file
             // of 40960 bytes becomes 20580, which is five pages and 100 bytes. The start of the
             // file, with its header, survives.
             std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2 + 100);
         }},
        {"a directory in its place",
         [](const std::string& p) {
             // create_directory() doesn't replace a file, so the store has to go first.
             std::filesystem::remove(p);
             std::filesystem::create_directory(p);
         }},
        // Opens, and is found by the check that runs once the title shows.
        {"an index page of random bytes",
         [](const std::string& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_stmt* q = nullptr;
             // Asks the store itself where the page lies, so the case doesn't depend on a fixed
             // layout: one row with the root page number of user_data and the page size in bytes.
             sqlite3_prepare_v2(db,
                                "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM "
                                "sqlite_schema WHERE name = 'user_data'",
                                -1, &q, nullptr);
             sqlite3_step(q);
             const long root = sqlite3_column_int(q, 0), size = sqlite3_column_int(q, 1);
             sqlite3_finalize(q);
             // Closed before the file is rewritten underneath, so this connection holds no lock or
             // cached page of it.
             sqlite3_close(db);
             std::string bytes = fileBytes(p);
             for (long i = 0; i < size; ++i) {
                 // SQLite counts pages from 1, hence root - 1. Root page 5 with 4096-byte pages
                 // covers bytes 16384 to 20479; the header and the other pages keep their content.
                 bytes[static_cast<std::size_t>((root - 1) * size + i)] =
                     static_cast<char>(i * 37 + 5);
             }
             std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all() because the directory case leaves a directory at this path; it also accepts
        // a path that doesn't exist, as in the first round.
        std::filesystem::remove_all(storePath());
        makeStoredAccount();
        c.damage(storePath());
        const bool isDir = std::filesystem::is_directory(storePath());
        // Taken after the damage and before the launch, since the damaged bytes are what must
        // survive. A directory has no bytes to read, so that case just checks that it is still
        // there.
        const std::string before = isDir ? "" : fileBytes(storePath());

        GameManager& gm = launch();
        world().stepSeconds(25.0f);  // past the platform sign-in's 20 s
        EXPECT_FALSE(gm.storeOpen());
        EXPECT_FALSE(gm.lobbyReady);
        // No request at all, so no sign-in was sent that could have created a new account.
        EXPECT_TRUE(gm.client().sentRequests().empty());
        expectAlertOnlyQuits(kDamagedText);
        if (isDir) {
            EXPECT_TRUE(std::filesystem::is_directory(storePath()));
        } else {
            EXPECT_EQ(fileBytes(storePath()), before);
        }
        // The next launch of the test starts from a new manager and a fresh quit count.
        engine::destroyImmediate(gm.gameObject());
        GameManager::_instance = nullptr;
        app().quitCount = 0;
    }
}

// A store not closed cleanly (the game was killed) is checked while the title shows, and
// the sign-in then goes to the stored account.
TEST_F(StoreOpen, AStoreNotClosedCleanlyIsCheckedAndSignsInToTheStoredAccount) {
    const std::string stored = makeStoredAccount();
    // The "-closed" file beside the store marks a clean close. remove() returns false for a
    // missing file, so the ASSERT also proves that closing the service had written it.
    ASSERT_TRUE(std::filesystem::remove(storePath() + "-closed"));
    GameManager& gm = launch();
    ASSERT_TRUE(stepUntil([&] { return gm.lobbyReady; }));
    EXPECT_TRUE(gm.storeOpen());
    EXPECT_EQ(alert(), nullptr);
    // The id of the earlier session, so the check kept the account and no second one was made.
    EXPECT_EQ(gm.BackendId, stored);
}

TEST_F(StoreOpen, ABusyStoreIsWaitedForAndThenSignsInToTheStoredAccount) {
    const std::string stored = makeStoredAccount();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock right away; a plain BEGIN would take none until its first
    // statement, and the store wouldn't be busy.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    GameManager& gm = launch();
    world().stepSeconds(3.0f);
    EXPECT_FALSE(gm.storeOpen());
    engine::GameObject* waiting = alert();
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(text(*waiting), kBusyText);
    EXPECT_TRUE(gm.client().sentRequests().empty());

    // Ending the transaction releases the lock. Nothing taps the alert from here on, so the
    // manager has to notice by itself, take the alert down and sign in.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    ASSERT_TRUE(stepUntil([&] { return gm.lobbyReady; }));
    EXPECT_TRUE(gm.storeOpen());
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(gm.BackendId, stored);
    EXPECT_EQ(app().quitCount, 0);
}

TEST_F(StoreOpen, ABrokenSeedOnAFirstLaunchIsAClearErrorNotACrash) {
    const std::string res = dir_.file("resources");
    // The seed is damaged in a copy, leaving the resources that other tests read as they are.
    std::filesystem::copy(resources_, res, std::filesystem::copy_options::recursive);
    // The JSON ends in the middle of a string, so it can't be parsed. No account was stored
    // before, so the launch has to build a new store from this seed.
    std::ofstream(res + "/backend/coupons.json", std::ios::trunc) << R"([{"code": "WEL)";
    engine::Resources::setRoot(res);

    GameManager& gm = launch();
    world().stepSeconds(2.0f);
    EXPECT_FALSE(gm.storeOpen());
    EXPECT_TRUE(gm.client().sentRequests().empty());
    expectAlertOnlyQuits(kSeedText);
}

}  // namespace
