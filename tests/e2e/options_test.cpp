// The game's command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"

namespace {

// A command line and the options expected from it. An option that is not given is expected as 0 or
// an empty text, and a missing seed as -1, which is free because a seed cannot be negative.
struct GoodCase {
    std::vector<std::string> args;
    bool headless;
    const char* dataDir;
    long long seed;  // -1: none
    const char* script;
    double maxSeconds;
    double speed;
    const char* screenshot;
};

class OptionsGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(OptionsGood, AreRead) {
    const GoodCase& c = GetParam();
    std::string error;
    auto o = app::parseOptions(c.args, &error);
    // Fatal on purpose: the lines below dereference the result.
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->headless, c.headless);
    EXPECT_EQ(o->dataDir, c.dataDir);
    EXPECT_EQ(o->seed.has_value(), c.seed >= 0);
    if (o->seed) {
        // Widened to long long so that 4294967295 compares as a positive number.
        EXPECT_EQ(static_cast<long long>(*o->seed), c.seed);
    }
    EXPECT_EQ(o->scriptFile, c.script);
    EXPECT_DOUBLE_EQ(o->maxSeconds, c.maxSeconds);
    EXPECT_DOUBLE_EQ(o->speed, c.speed);
    EXPECT_EQ(o->screenshotFile, c.screenshot);
}

// The empty line fixes the defaults, the long one sets seven options together, and 4294967295 is
// the largest seed accepted, one below the value refused among the bad cases.
INSTANTIATE_TEST_SUITE_P(
    Lines, OptionsGood,
    ::testing::Values(GoodCase{{}, false, "", -1, "", 0, 0, ""},
                      GoodCase{{"--headless", "--data-dir", "/tmp/x", "--seed", "7", "--script",
                                "a.script", "--max-seconds", "90", "--speed", "120", "--screenshot",
                                "end.png"},
                               true,
                               "/tmp/x",
                               7,
                               "a.script",
                               90,
                               120,
                               "end.png"},
                      GoodCase{{"--seed", "4294967295"}, false, "", 4294967295LL, "", 0, 0, ""},
                      GoodCase{{"--max-seconds", "0.5"}, false, "", -1, "", 0.5, 0, ""}));

struct BadCase {
    std::vector<std::string> args;
    // Only a part of the message, here mostly the option's name, so the rest of the wording can
    // change without breaking the case.
    const char* reasonPart;
};

class OptionsBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(OptionsBad, AreRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(app::parseOptions(GetParam().args, &error));
    EXPECT_NE(error.find(GetParam().reasonPart), std::string::npos) << error;
}

TEST(Options, APreferencesFolderOfItsOwn) {
    // The error pointer may be null for a line that parses.
    auto o = app::parseOptions({"--data-dir", "/tmp/x", "--prefs-dir", "/tmp/x/second"}, nullptr);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->dataDir, "/tmp/x");
    EXPECT_EQ(o->prefsDir, "/tmp/x/second");
}

// Covers an unknown argument, options without a value, and values that are empty, out of range or
// not finite. "12abc" shows that the whole text must be a number. "--max-seconds 0" is refused
// although the field holds 0 when the option is absent.
INSTANTIATE_TEST_SUITE_P(
    Lines, OptionsBad,
    ::testing::Values(
        BadCase{{"--fast"}, "unknown argument '--fast'"}, BadCase{{"--data-dir"}, "--data-dir"},
        BadCase{{"--prefs-dir"}, "--prefs-dir"}, BadCase{{"--seed", "-1"}, "--seed"},
        BadCase{{"--seed", "4294967296"}, "--seed"}, BadCase{{"--seed", "12abc"}, "--seed"},
        BadCase{{"--max-seconds", "0"}, "--max-seconds"},
        BadCase{{"--max-seconds", "inf"}, "--max-seconds"}, BadCase{{"--speed", "-3"}, "--speed"},
        BadCase{{"--speed", "nan"}, "--speed"}, BadCase{{"--script"}, "--script"},
        BadCase{{"--screenshot", ""}, "--screenshot"},
        BadCase{{"--server-clock"}, "--server-clock"},
        BadCase{{"--server-clock", "monday"}, "--server-clock"}));

TEST(ServerClockOption, StartsTheTestClockAtTheGivenTime) {
    std::string error;
    auto o = app::parseOptions({"--server-clock", "2027-01-04T00:00:00Z"}, &error);
    ASSERT_TRUE(o) << error;
    // Seconds since 1970 in UTC: 20822 days of 86400 seconds make 1799020800.
    EXPECT_EQ(o->serverClock, 1799020800);
    auto none = app::parseOptions({}, &error);
    ASSERT_TRUE(none);
    // Without the option there is no value at all, which keeps it apart from a clock set to 0.
    EXPECT_EQ(none->serverClock, std::nullopt);
}

struct DirCase {
    const char* xdg;   // null: unset
    const char* home;  // null: unset
    const char* expected;
};

// The environment belongs to the whole process, so both variables are saved before each case and
// put back after it, even when an expectation fails; otherwise later tests would see the altered
// values.
class DefaultDataDir : public ::testing::TestWithParam<DirCase> {
  protected:
    void SetUp() override {
        save("XDG_DATA_HOME", xdg_);
        save("HOME", home_);
    }
    void TearDown() override {
        restore("XDG_DATA_HOME", xdg_);
        restore("HOME", home_);
    }
    // Copies the text, because a later setenv may invalidate the pointer from getenv. An unset
    // variable leaves the optional empty, which restore() takes as the sign to unset it again.
    static void save(const char* name, std::optional<std::string>& into) {
        if (const char* v = std::getenv(name)) into = v;
    }
    static void restore(const char* name, const std::optional<std::string>& v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    }
    // Null removes the variable and "" sets it to an empty text, two states the cases need to tell
    // apart.
    static void put(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> xdg_, home_;
};

TEST_P(DefaultDataDir, FollowsTheXdgDataHome) {
    // Both variables are put in place for every case, so the real home folder of the machine
    // cannot affect the result.
    put("XDG_DATA_HOME", GetParam().xdg);
    put("HOME", GetParam().home);
    EXPECT_EQ(app::defaultDataDir(), GetParam().expected);
}

// An absolute XDG_DATA_HOME wins over HOME, and HOME gets .local/share added. With an empty
// XDG_DATA_HOME and no HOME, the result is a relative folder name.
INSTANTIATE_TEST_SUITE_P(
    Environments, DefaultDataDir,
    ::testing::Values(DirCase{"/data", "/home/p", "/data/robot-battle"},
                      DirCase{nullptr, "/home/p", "/home/p/.local/share/robot-battle"},
                      // A relative XDG_DATA_HOME is not valid and is ignored.
                      DirCase{"rel", "/home/p", "/home/p/.local/share/robot-battle"},
                      DirCase{"", nullptr, "robot-battle-data"}));

}  // namespace
