// The automation script language and its runner, against a small fake game.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/script_runner.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/testing/world.h"

namespace {

using app::CommandKind;
using app::ObjectState;

// One script line and the command it must parse to. The state matters only for `until` and
// `expect`, so the other rows just fill in Active and the test does not compare it. The seconds
// hold a wait, an `until` timeout or a clock advance, and are 0 for the rest.
struct ParseCase {
    const char* line;
    CommandKind kind;
    const char* path;
    const char* text;
    ObjectState state;
    double seconds;
};

class ParseGood : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseGood, ReadsTheCommand) {
    const ParseCase& c = GetParam();
    app::ScriptError err;
    auto script = app::parseScript(c.line, &err);
    ASSERT_TRUE(script) << err.reason;
    ASSERT_EQ(script->commands.size(), 1u);
    const app::Command& cmd = script->commands[0];
    EXPECT_EQ(cmd.kind, c.kind);
    EXPECT_EQ(cmd.path, c.path);
    EXPECT_EQ(cmd.text, c.text);
    EXPECT_EQ(cmd.line, 1);
    if (c.kind == CommandKind::Until || c.kind == CommandKind::Expect) {
        EXPECT_EQ(cmd.state, c.state);
    }
    EXPECT_DOUBLE_EQ(cmd.seconds, c.seconds);
}

// `until` without a number takes kDefaultUntilTimeout, and a path with spaces needs quotes. The
// text of `type` runs to the end of the line: quotes keep its outer spaces, a backslash keeps an
// inner quote, and no text gives an empty string. A # inside the text belongs to it, as `100 # not
// a comment` shows. For `drag` and `expect-field` the test compares only the path or the record
// key, not the distances or the field and value.
INSTANTIATE_TEST_SUITE_P(
    Commands, ParseGood,
    ::testing::Values(
        ParseCase{"wait 1.5", CommandKind::Wait, "", "", ObjectState::Active, 1.5},
        ParseCase{"  wait 0  ", CommandKind::Wait, "", "", ObjectState::Active, 0},
        ParseCase{"until UI/Start active", CommandKind::Until, "UI/Start", "", ObjectState::Active,
                  app::kDefaultUntilTimeout},
        ParseCase{"until UI/Start inactive 5", CommandKind::Until, "UI/Start", "",
                  ObjectState::Inactive, 5},
        ParseCase{"until \"UI Root/Camera/Start\" active 2", CommandKind::Until,
                  "UI Root/Camera/Start", "", ObjectState::Active, 2},
        ParseCase{"tap \"UI Root/Camera/Start\"", CommandKind::Tap, "UI Root/Camera/Start", "",
                  ObjectState::Active, 0},
        ParseCase{"back", CommandKind::Back, "", "", ObjectState::Active, 0},
        ParseCase{"type A/input 홍길동 님", CommandKind::Type, "A/input", "홍길동 님",
                  ObjectState::Active, 0},
        ParseCase{"type A/input \"  padded \"", CommandKind::Type, "A/input", "  padded ",
                  ObjectState::Active, 0},
        ParseCase{"type A/input", CommandKind::Type, "A/input", "", ObjectState::Active, 0},
        ParseCase{"type A/input \"say \\\"hi\\\"\"", CommandKind::Type, "A/input", "say \"hi\"",
                  ObjectState::Active, 0},
        ParseCase{"expect A/b missing", CommandKind::Expect, "A/b", "", ObjectState::Missing, 0},
        ParseCase{"expect-text A/label 100 # not a comment", CommandKind::ExpectText, "A/label",
                  "100 # not a comment", ObjectState::Active, 0},
        ParseCase{"dump lobbyData", CommandKind::Dump, "", "lobbyData", ObjectState::Active, 0},
        ParseCase{"prefs", CommandKind::Prefs, "", "", ObjectState::Active, 0},
        ParseCase{"screenshot out/title.png", CommandKind::Screenshot, "", "out/title.png",
                  ObjectState::Active, 0},
        ParseCase{"scene Game", CommandKind::Scene, "", "Game", ObjectState::Active, 0},
        ParseCase{"drag \"UI Root/A/b\" 120 -8", CommandKind::Drag, "UI Root/A/b", "",
                  ObjectState::Active, 0},
        ParseCase{"expect-field userData stage 2", CommandKind::ExpectField, "", "userData",
                  ObjectState::Active, 0},
        ParseCase{"clock advance 86400", CommandKind::Clock, "", "advance", ObjectState::Active,
                  86400},
        ParseCase{"clock set 2027-01-04T00:00:00Z", CommandKind::Clock, "",
                  "set 2027-01-04T00:00:00Z", ObjectState::Active, 0},
        ParseCase{"log reached the hub", CommandKind::Log, "", "reached the hub",
                  ObjectState::Active, 0}));

// A script that must be refused, the line the error must name, and a piece of the reason. Matching
// a piece leaves the rest of the wording free to change.
struct BadCase {
    const char* text;
    int line;
    const char* reasonPart;
};

class ParseBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(ParseBad, NamesTheLineAndTheReason) {
    const BadCase& c = GetParam();
    app::ScriptError err;
    EXPECT_FALSE(app::parseScript(c.text, &err));
    EXPECT_EQ(err.line, c.line);
    EXPECT_NE(err.reason.find(c.reasonPart), std::string::npos) << err.reason;
}

// `until` refuses `missing`, although `expect` accepts it. Values are checked while parsing, not
// while playing, so `wait -1`, `clock advance -5` and the impossible date 2027-02-30 fail before a
// frame runs. Surplus words are errors too, which is how an unquoted path with a space, `tap UI
// Root/Camera`, gets noticed.
INSTANTIATE_TEST_SUITE_P(
    Errors, ParseBad,
    ::testing::Values(
        BadCase{"jump A", 1, "unknown command 'jump'"}, BadCase{"# start\n\nwait", 3, "wait needs"},
        BadCase{"wait -1", 1, "wait needs"}, BadCase{"wait soon", 1, "wait needs"},
        BadCase{"wait 1 2", 1, "one number"},
        BadCase{"until A visible", 1, "'active' or 'inactive'"},
        BadCase{"until A missing", 1, "'active' or 'inactive'"},
        BadCase{"until A active later", 1, "timeout"}, BadCase{"tap", 1, "needs an object path"},
        BadCase{"tap UI Root/Camera", 1, "quote a path"},
        BadCase{"tap \"UI Root", 1, "needs an object path"},
        BadCase{"expect A shown", 1, "'missing'"}, BadCase{"back now", 1, "takes nothing"},
        BadCase{"dump", 1, "record key"}, BadCase{"expect-stored userData gold", 1, "a value"},
        BadCase{"expect-stored userData gold 1 2", 1, "a key, a field and a value"},
        BadCase{"screenshot", 1, "needs a file"}, BadCase{"scene", 1, "needs a scene name"},
        BadCase{"scene Game Lobby", 1, "one name"}, BadCase{"drag A 10", 1, "two distances"},
        BadCase{"drag A far 3", 1, "must be numbers"},
        BadCase{"expect-field userData stage", 1, "a value"},
        BadCase{"clock", 1, "'advance SECONDS' or 'set"},
        BadCase{"clock advance -5", 1, "number of seconds"},
        BadCase{"clock set tomorrow", 1, "UTC time"},
        BadCase{"clock set 2027-02-30T00:00:00Z", 1, "UTC time"},
        BadCase{"clock advance 5 10", 1, "one value"}));

// 2027-01-04 is 20822 days after 1970-01-01, and 20822 * 86400 = 1799020800; 01:02:03 adds 3600 +
// 120 + 3 = 3723. The final Z may be left out, but a space in place of the T, or hour 24, gives no
// value.
TEST(ClockTime, ReadsUtcTimesAsSecondsSince1970) {
    EXPECT_EQ(app::parseClockTime("1970-01-01T00:00:00Z"), 0);
    EXPECT_EQ(app::parseClockTime("2027-01-04T00:00:00Z"), 1799020800);
    EXPECT_EQ(app::parseClockTime("2027-01-04T01:02:03"), 1799020800 + 3723);
    EXPECT_EQ(app::parseClockTime("2027-01-04 01:02:03"), std::nullopt);
    EXPECT_EQ(app::parseClockTime("2027-01-04T24:00:00Z"), std::nullopt);
}

TEST(Parse, SkipsCommentsAndBlankLinesAndKeepsLineNumbers) {
    app::ScriptError err;
    auto script = app::parseScript("# first launch\r\n\r\nwait 1\r\n  # note\nback\n", &err);
    ASSERT_TRUE(script) << err.reason;
    ASSERT_EQ(script->commands.size(), 2u);
    EXPECT_EQ(script->commands[0].line, 3);
    EXPECT_EQ(script->commands[0].source, "wait 1");
    EXPECT_EQ(script->commands[1].line, 5);
}

// A fake game: a few objects in a test world; tapping flips a flag after one frame.
class FakeHost : public app::ScriptHost {
  public:
    // Runs one frame, or returns false once stopAfter frames have run. The limit is tested before
    // counting, so steps never passes it.
    bool step() override {
        if (stopAfter >= 0 && steps >= stopAfter) return false;
        ++steps;
        // A frame is a fortieth of a second, so one scripted second costs 40 steps; the frame
        // counts in the tests below rest on this.
        engine::Engine::instance().step(1.0f / 40.0f);
        return true;
    }
    std::string stopReason() const override { return "the game quit"; }
    double now() const override { return engine::Engine::instance().realtimeSeconds(); }
    engine::GameObject* find(std::string_view path) override {
        // Inactive objects must be found as well, otherwise the runner could not tell `inactive`
        // from `missing`.
        return engine::findObject(path, true);
    }
    bool tap(engine::GameObject& target, std::string* why) override {
        // The name alone triggers the refusal, so a script can reach the runner's message for a
        // tap that the host turns down.
        if (target.name() == "Covered") {
            *why = "another object takes the touch";
            return false;
        }
        // Noted before the frame runs, so the tap is on record even if step() then reports that
        // the game stopped.
        taps.push_back(target.name());
        return step();
    }
    void back() override { ++backs; }
    bool type(engine::GameObject& target, const std::string& text, std::string*) override {
        // Typed text goes into the map that labelText() reads, so `expect-text` can check what
        // `type` wrote. The key is the object's name, not its path: two objects with the same name
        // would share one text.
        texts[target.name()] = text;
        return true;
    }
    bool labelText(engine::GameObject& target, std::string* text, std::string* why) override {
        auto it = texts.find(target.name());
        if (it == texts.end()) {
            *why = "no label";
            return false;
        }
        *text = it->second;
        return true;
    }
    bool dump(const std::string& key, std::string* json, std::string* why) override {
        // One key is known, and any other fails with a reason that the runner puts into its own
        // message. `expect-field` cases also read their values out of this JSON.
        if (key != "lobbyData") {
            *why = "not a record key";
            return false;
        }
        *json = dumpText;
        return true;
    }
    // Public so that a test can put in another record before it runs its script.
    std::string dumpText = "{\"agree\":1}";
    bool storedField(const std::string& key, const std::string& field, std::string* value,
                     std::string* why) override {
        if (key != "userData" || field != "gold") {
            *why = "no field " + field;
            return false;
        }
        *value = "350";
        return true;
    }
    std::string prefs() override { return "{}"; }
    // Fails each time, which lets a test see how the runner passes on a host's reason.
    bool screenshot(const std::string&, std::string* why) override {
        *why = "no renderer";
        return false;
    }
    void print(const std::string& line) override { printed.push_back(line); }

    int steps = 0;
    // Frames allowed before the game counts as stopped; a negative number means no limit.
    int stopAfter = -1;
    int backs = 0;
    std::vector<std::string> taps;
    std::vector<std::string> printed;
    std::map<std::string, std::string> texts;
};

// Shows its object's child "Later" after a delay, as a scene would.
class ShowLater : public engine::Behaviour {
  public:
    explicit ShowLater(float delay) : delay_(delay) {}
    // awake() has registered "show" by the time start() runs, so the timer finds its handler.
    void start() override { invoke("show", delay_); }
    void awake() override {
        handle("show", [this] {
            // Looked up when the timer fires, not when the component is made, so the child may be
            // created afterwards; if there is none, nothing happens.
            if (auto* later = gameObject().find("Later")) later->setActive(true);
        });
    }

  private:
    float delay_;
};

// Gives each test a tree of UI with the children Later (hidden), Start and Covered. Only Start has
// a label text, so reading any other label fails until something is typed there.
class Runner : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& root = world.create("UI");
        // A delay of 1 s is about 40 frames, which separates the `until` cases that pass from
        // those that time out.
        root.addComponent<ShowLater>(1.0f);
        world.create("Later", &root).setActive(false);
        world.create("Start", &root);
        world.create("Covered", &root);
        host.texts["Start"] = "시작";
    }

    // Parses and plays a script, stopping at the first failure. An empty result means success, so
    // EXPECT_FALSE(run(...)) reads as "it passed". A script that does not parse fails the test
    // here and comes back as a failure too, so the caller still gets a line and a reason.
    std::optional<app::ScriptFailure> run(const char* text) {
        app::ScriptError err;
        auto script = app::parseScript(text, &err);
        EXPECT_TRUE(script) << err.reason;
        if (!script) return app::ScriptFailure{err.line, err.source, err.reason};
        return app::runScript(*script, host);
    }

    engine::testing::World world;
    FakeHost host;
};

// 1 s is 40 frames, 0.5 s is 20 and 0 s is none, 60 in total; a `wait 0` that cost a frame would
// make it 61.
TEST_F(Runner, WaitRunsThatManyFixedFrames) {
    EXPECT_FALSE(run("wait 1\nwait 0.5\nwait 0"));
    EXPECT_EQ(host.steps, 60);
}

// Kept going, a failed line is reported and the lines after it still play.
TEST_F(Runner, AWholeRunPlaysOnPastFailuresAndReportsEach) {
    app::ScriptError err;
    auto script = app::parseScript(
        "expect-text UI/Start \"Start\"\ntap UI/Start\nexpect UI/Nothing active\ntap UI/Start",
        &err);
    ASSERT_TRUE(script) << err.reason;
    const std::vector<app::ScriptFailure> failures = app::runWholeScript(*script, host);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].line, 1);
    EXPECT_EQ(failures[1].line, 3);
    EXPECT_EQ(host.taps, (std::vector<std::string>{"Start", "Start"}));
}

struct UntilCase {
    const char* script;
    bool passes;
    int maxSteps;  // frames the run may take at most
};

// Runner is already a gtest fixture, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class RunnerUntil : public Runner, public ::testing::WithParamInterface<UntilCase> {};

TEST_P(RunnerUntil, WaitsForTheStateOrTimesOut) {
    const UntilCase& c = GetParam();
    auto failed = run(c.script);
    // The reason is read only when there is a failure, since an empty optional has none.
    EXPECT_EQ(!failed, c.passes) << (failed ? failed->reason : "");
    // An upper bound, not an exact count, which leaves a frame or two for timers and timeouts to
    // fall due.
    EXPECT_LE(host.steps, c.maxSteps);
}

// Later appears after 1 s, so a 2 s limit passes within 40 + 2 frames, while 0.5 s gives up within
// 20 + 1 and 0.25 s within 10 + 1. A limit of 0 frames shows that the state is tested before any
// frame runs. An object that does not exist satisfies `inactive`.
INSTANTIATE_TEST_SUITE_P(States, RunnerUntil,
                         ::testing::Values(UntilCase{"until UI/Later active 2", true, 42},
                                           UntilCase{"until UI/Later active 0.5", false, 21},
                                           UntilCase{"until UI/Start active", true, 0},
                                           UntilCase{"until UI/Nothing inactive 1", true, 0},
                                           UntilCase{"until UI/Nothing active 0.25", false, 11}));

// Later would appear only after 1 s, so it is still hidden at 0.5 s. The reason must give the
// state last seen and the limit, and the failure carries the script's own line as its source.
TEST_F(Runner, TimeoutNamesTheObjectAndItsState) {
    auto failed = run("log start\nuntil UI/Later active 0.5");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->line, 2);
    EXPECT_EQ(failed->source, "until UI/Later active 0.5");
    EXPECT_EQ(failed->reason, "'UI/Later' was still inactive after 0.5 s");
    EXPECT_EQ(host.printed, std::vector<std::string>{"start"});
}

struct ExpectCase {
    const char* script;
    const char* reason;  // "" when it passes
};

class RunnerChecks : public Runner, public ::testing::WithParamInterface<ExpectCase> {};

TEST_P(RunnerChecks, PassOrFailWithAReason) {
    const ExpectCase& c = GetParam();
    auto failed = run(c.script);
    // An empty reason marks a script that must pass; the check looks at the first character
    // because the field is a C string.
    if (*c.reason == '\0') {
        // gtest evaluates the streamed part only when the check fails, and then failed holds a
        // value, so reading its reason is allowed.
        EXPECT_FALSE(failed) << failed->reason;
    } else {
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->reason, c.reason);
    }
}

// `tap` and `type` on a hidden object are refused with its state, while `expect-text` on it still
// asks the host and reports the host's "no label". Where the host refuses, its reason follows the
// runner's own words after a colon. FakeHost does not override scene changes, so the last row
// shows the answer for a host without them.
INSTANTIATE_TEST_SUITE_P(
    Commands, RunnerChecks,
    ::testing::Values(
        ExpectCase{"expect UI/Start active\nexpect UI/Later inactive\nexpect UI/No missing", ""},
        ExpectCase{"expect UI/Later active", "expected 'UI/Later' active, it is inactive"},
        ExpectCase{"expect UI/Start missing", "expected 'UI/Start' missing, it is active"},
        ExpectCase{"expect-text UI/Start 시작", ""},
        ExpectCase{"expect-text UI/Start 끝", "'UI/Start' shows \"시작\", expected \"끝\""},
        ExpectCase{"expect-text UI/None x", "no object at 'UI/None'"},
        ExpectCase{"expect-text UI/Later x", "no text at 'UI/Later': no label"},
        ExpectCase{"tap UI/Later", "cannot tap: 'UI/Later' is inactive"},
        ExpectCase{"tap UI/None", "cannot tap: no object at 'UI/None'"},
        ExpectCase{"tap UI/Covered", "cannot tap 'UI/Covered': another object takes the touch"},
        ExpectCase{"type UI/Later abc", "cannot type: 'UI/Later' is inactive"},
        ExpectCase{"dump userData", "cannot dump 'userData': not a record key"},
        ExpectCase{"expect-stored userData gold 350", ""},
        ExpectCase{"expect-stored userData gold 300", "stored userData gold is 350, expected 300"},
        ExpectCase{"expect-stored userData bolt 1",
                   "cannot read stored userData bolt: no field bolt"},
        ExpectCase{"screenshot a.png", "screenshot failed: no renderer"},
        ExpectCase{"expect-field lobbyData agree 1", ""},
        ExpectCase{"expect-field lobbyData agree 0", "lobbyData.agree is 1, expected 0"},
        ExpectCase{"expect-field lobbyData stage 1", "lobbyData has no field 'stage'"},
        ExpectCase{"scene Game", "scene failed: this host cannot change scenes"}));

// The commas inside the text and the list must not end the value early. Numbers are compared whole
// as well: 12 does not match an expected 1, although it begins with it.
TEST_F(Runner, ExpectFieldReadsListsAndTextsWhole) {
    host.dumpText = "{\"name\":\"a,b\",\"boxlist\":[\"1\",\"1\"],\"stage\":12}";
    EXPECT_FALSE(
        run("expect-field lobbyData boxlist [\"1\",\"1\"]\n"
            "expect-field lobbyData name \"a,b\"\nexpect-field lobbyData stage 12"));
    auto failed = run("expect-field lobbyData stage 1");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->reason, "lobbyData.stage is 12, expected 1");
}

// The `expect-text` passes only if `type` has replaced the label "시작" from SetUp(). `dump` prints
// the key before the JSON, while `prefs` prints the JSON alone.
TEST_F(Runner, TapTypeBackAndDumpReachTheGame) {
    EXPECT_FALSE(
        run("tap UI/Start\ntype UI/Start 홍길동\nexpect-text UI/Start 홍길동\nback\n"
            "dump lobbyData\nprefs"));
    EXPECT_EQ(host.taps, std::vector<std::string>{"Start"});
    EXPECT_EQ(host.backs, 1);
    EXPECT_EQ(host.printed, (std::vector<std::string>{"lobbyData: {\"agree\":1}", "{}"}));
}

TEST_F(Runner, AGameThatStopsFailsTheWaitingLine) {
    host.stopAfter = 10;
    auto failed = run("wait 0.1\nwait 1\nlog never");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->line, 2);
    EXPECT_EQ(failed->reason, "the game quit");
    EXPECT_TRUE(host.printed.empty());
}

TEST_F(Runner, StopsAtTheFirstFailure) {
    auto failed = run("expect UI/No active\nlog after");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->line, 1);
    EXPECT_TRUE(host.printed.empty());
}

}  // namespace
