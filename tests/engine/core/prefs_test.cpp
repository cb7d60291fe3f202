/*
 * Checks that Prefs keeps values and their types across restarts, and that failed saves, damaged
 * files and other processes don't spoil the stored file. The usual path is to set values, write
 * them with Prefs::save() or world.step(), call world.restartPrefs(), and read again, so the final
 * reads reflect the file and not memory. Several tests also work on the folder directly, planting
 * files before a load or listing what a save left behind.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/testing/world.h"

namespace {

using engine::Prefs;

// Binary mode keeps the bytes as they are for exact comparison. A file that can't be opened reads
// as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before a test compares them.
    std::sort(names.begin(), names.end());
    return names;
}

class PrefsTest : public ::testing::Test {
  protected:
    engine::testing::World world;
};

TEST_F(PrefsTest, ValuesSurviveARestart) {
    Prefs::setInt("music", 1);
    Prefs::setFloat("volume", 0.75f);
    Prefs::setString("playerId", "하늘 robot");
    Prefs::setInt("Launguage", 23);
    // Set and deleted before anything is written; the key must not come back with the restart.
    Prefs::deleteKey("Launguage");
    world.step();  // written at the end of the frame
    world.restartPrefs();
    EXPECT_EQ(Prefs::getInt("music"), 1);
    EXPECT_FLOAT_EQ(Prefs::getFloat("volume"), 0.75f);
    EXPECT_EQ(Prefs::getString("playerId"), "하늘 robot");
    EXPECT_FALSE(Prefs::hasKey("Launguage"));
}

struct ReadCase {
    const char* name;
    void (*set)();
    int asInt;
    float asFloat;
    std::string asString;
};

class PrefsReads : public ::testing::TestWithParam<ReadCase> {};

// There is no conversion between types: an int 5 read as a float gives the default -1, and the
// string "5" isn't parsed as a number. A stored empty string counts as present, so it wins over
// "none".
TEST_P(PrefsReads, AKeyOfAnotherTypeReadsAsTheDefault) {
    engine::testing::World world;
    GetParam().set();
    EXPECT_EQ(Prefs::getInt("k", -1), GetParam().asInt);
    EXPECT_FLOAT_EQ(Prefs::getFloat("k", -1.0f), GetParam().asFloat);
    EXPECT_EQ(Prefs::getString("k", "none"), GetParam().asString);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsReads,
    ::testing::Values(ReadCase{"Missing", [] {}, -1, -1.0f, "none"},
                      ReadCase{"Int", [] { Prefs::setInt("k", 5); }, 5, -1.0f, "none"},
                      ReadCase{"WholeFloat", [] { Prefs::setFloat("k", 2.0f); }, -1, 2.0f, "none"},
                      ReadCase{"String", [] { Prefs::setString("k", "5"); }, -1, -1.0f, "5"},
                      ReadCase{"EmptyString", [] { Prefs::setString("k", ""); }, -1, -1.0f, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// If the file lost the difference between 3.0 and 3, the value would return as an int and getFloat
// would give its default.
TEST_F(PrefsTest, WholeFloatStaysAFloatAfterARestart) {
    Prefs::setFloat("f", 3.0f);
    Prefs::save();
    world.restartPrefs();
    EXPECT_FLOAT_EQ(Prefs::getFloat("f"), 3.0f);
    EXPECT_EQ(Prefs::getInt("f", -1), -1);
}

struct FaultCase {
    const char* name;
    Prefs::Fault fault;
};

class PrefsFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PrefsFaults, AFailedSaveLeavesTheOldFileWhole) {
    engine::testing::World world;
    Prefs::setString("playerId", "first");
    Prefs::setInt("music", 1);
    ASSERT_TRUE(Prefs::save());
    const std::string before = readFile(Prefs::filePath());

    // Much longer than the first value, so even a partly replaced file would differ from the bytes
    // kept in before.
    Prefs::setString("playerId", std::string(4000, 'x'));
    Prefs::setFaultForTesting(GetParam().fault);
    {
        engine::LogCapture logs;
        EXPECT_FALSE(Prefs::save());
        EXPECT_GE(logs.count("failed"), 1);
    }
    EXPECT_TRUE(Prefs::dirty());  // still pending
    EXPECT_EQ(readFile(Prefs::filePath()), before);

    // What a restart after the crash sees: the old values, and no leftover temporary file.
    Prefs::setFaultForTesting(Prefs::Fault::None);
    // The restart drops the unsaved 4000 characters and reads the file again, which still holds
    // the first save.
    world.restartPrefs();
    EXPECT_EQ(Prefs::getString("playerId"), "first");
    EXPECT_EQ(Prefs::getInt("music"), 1);
    EXPECT_EQ(filesIn(world.prefsDir()), std::vector<std::string>{"prefs.json"});

    // A later save goes through.
    Prefs::setString("playerId", "second");
    EXPECT_TRUE(Prefs::save());
    world.restartPrefs();
    EXPECT_EQ(Prefs::getString("playerId"), "second");
}

// Whichever step fails, the result must be the same: save() returns false, the change stays
// pending and the old file is untouched.
INSTANTIATE_TEST_SUITE_P(Cases, PrefsFaults,
                         ::testing::Values(FaultCase{"Write", Prefs::Fault::FailWrite},
                                           FaultCase{"Sync", Prefs::Fault::FailSync},
                                           FaultCase{"Rename", Prefs::Fault::FailRename}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, UnreadableFileStartsEmptyWithALogLine) {
    {
        // The inner scope closes the stream, so the text is in the file before the restart reads
        // it.
        std::ofstream out(Prefs::filePath(), std::ios::binary);
        out << "{\"music\": 1, broken";
    }
    engine::LogCapture logs;
    world.restartPrefs();
    // The "music" entry comes before the broken part, yet nothing is salvaged from a damaged file.
    EXPECT_FALSE(Prefs::hasKey("music"));
    EXPECT_GE(logs.count("unreadable"), 1);
}

TEST_F(PrefsTest, AnUnreadableFileIsKeptAsideNotWrittenOver) {
    const std::string damaged = "{\"playerId\": \"hero\", \"music\": 1, bro";
    {
        std::ofstream out(Prefs::filePath(), std::ios::binary);
        out << damaged;
    }
    world.restartPrefs();
    Prefs::setInt("music", 0);
    // This save creates a new prefs.json, so the damaged text survives only if it was moved aside
    // first.
    ASSERT_TRUE(Prefs::save());
    const std::string aside = Prefs::filePath() + ".unreadable-1";
    EXPECT_EQ(readFile(aside), damaged);
    world.restartPrefs();
    EXPECT_EQ(Prefs::getInt("music", -1), 0);
    // A second damaged file goes beside the first.
    {
        std::ofstream out(Prefs::filePath(), std::ios::binary);
        out << "x";
    }
    world.restartPrefs();
    EXPECT_EQ(readFile(aside), damaged);
    EXPECT_EQ(readFile(Prefs::filePath() + ".unreadable-2"), "x");
}

TEST_F(PrefsTest, LoadingLeavesAnotherRunningProcesssSaveAlone) {
    // A child that is gone stands for a process that crashed in the middle of a save.
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string dir = world.prefsDir();
    // The process that started this test is still running, so its id stands for a live saver. The
    // id in the file name is what lets a load tell the two temporary files apart.
    const std::string live = "prefs.json." + std::to_string(getppid()) + ".1.tmp";
    const std::string dead = "prefs.json." + std::to_string(gone) + ".1.tmp";
    for (const std::string& name : {live, dead}) std::ofstream(dir + "/" + name) << "{";
    Prefs::setInt("music", 1);
    ASSERT_TRUE(Prefs::save());
    world.restartPrefs();
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + live));
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + dead));
    EXPECT_EQ(Prefs::getInt("music"), 1);
}

TEST_F(PrefsTest, TwoProcessesSavingAndStartingOnOneFolderNeverBreakIt) {
    // Each process saves its own values again and again and now and then starts afresh (a
    // load), as two copies of the game on one data folder do.
    constexpr int kSaves = 300;
    auto run = [](const char* who) {
        int failures = 0;
        for (int i = 0; i < kSaves; ++i) {
            Prefs::setString("writer", who);
            // The length grows from 2000 to 2299, which makes the last save of either process
            // recognisable.
            Prefs::setString("payload", std::string(2000 + i, who[0]));
            Prefs::setInt("round", i);
            if (!Prefs::save()) ++failures;
            // Loads right after a save, at rounds 0, 25 and so on up to 275, while the other
            // process may be in the middle of its own save.
            if (i % 25 == 0) Prefs::reload();
        }
        return failures;
    };
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The exit status carries only 8 bits, so a raw count of 256 failures would look like 0; it's
    // reduced to 0 or 1. _exit keeps the child from running the rest of the test.
    if (child == 0) _exit(run("child") == 0 ? 0 : 1);
    const int parentFailures = run("parent");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(parentFailures, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other process's saves failed";

    world.restartPrefs();
    const std::string writer = Prefs::getString("writer");
    EXPECT_TRUE(writer == "child" || writer == "parent") << writer;
    // Either process may finish last, but both end with round 299, so the size is 2299 in both
    // cases.
    EXPECT_EQ(Prefs::getString("payload").size(), 2000u + kSaves - 1);
    EXPECT_EQ(filesIn(world.prefsDir()), std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefsTest, DeleteAllEmptiesTheFile) {
    Prefs::setString("privateKey", "device");
    Prefs::setInt("music", 1);
    Prefs::save();
    Prefs::deleteAll();
    // No explicit save here: deleteAll itself must mark the store as changed, so that the end of
    // the frame writes it.
    world.step();
    world.restartPrefs();
    EXPECT_FALSE(Prefs::hasKey("privateKey"));
    EXPECT_FALSE(Prefs::hasKey("music"));
}

TEST_F(PrefsTest, KeysWithQuotesAndSlashesStayKeys) {
    // Quotes would break the file's text if not escaped, and the path-like part must stay plain
    // text: the folder still holds a single entry afterwards.
    const std::string key = "coupon_\"../../x\"";
    Prefs::setInt(key, 1);
    Prefs::save();
    world.restartPrefs();
    EXPECT_EQ(Prefs::getInt(key), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(world.prefsDir()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
