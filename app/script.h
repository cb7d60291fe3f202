#pragma once
// Automation scripts: one command a line; blank lines and lines starting with '#' are skipped.
//
//   wait SECONDS                     let the game run that long
//   until PATH active|inactive [T]   run until the object is active (or no longer active:
//                                    hidden or gone), at most T seconds (30)
//   tap PATH                         press, release and click at the object's centre
//   back                             the device's back key
//   type PATH TEXT                   put TEXT into the text input at PATH
//   expect PATH active|inactive|missing
//   expect-text PATH TEXT            the label at PATH shows TEXT
//   dump KEY                         print the stored JSON text of a record key
//   expect-stored KEY FIELD VALUE    the record as the backend stores it has FIELD = VALUE
//                                    (FIELD a dotted path: "gold", "4.num", "boxlist.0"; KEY
//                                    "currencies" reads the balances: "currencies RB 100")
//   prefs                            print the stored preferences
//   screenshot FILE                  save the current frame as a PNG
//   log TEXT                         print TEXT
//   clock advance SECONDS            move the local backend's clock on (test runs started with
//                                    --server-clock only)
//   clock set TIME                   put it at TIME ("2027-01-04T00:00:00Z")
//
// PATH is a slash path whose first segment names a root object ("UI Root/Camera/Start").
// A word holding blanks can be written in double quotes, with \" and \\ inside; TEXT is the
// rest of the line, or one quoted word when it must keep outer blanks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class CommandKind {
    Wait,
    Until,
    Tap,
    Back,
    Type,
    Expect,
    ExpectText,
    Dump,
    Prefs,
    Screenshot,
    Log,
    Scene,
    Drag,
    Open,
    ExpectField,
    Clock,
    ExpectStored,
};

enum class ObjectState { Active, Inactive, Missing };

struct Command {
    CommandKind kind = CommandKind::Log;
    int line = 0;        // 1-based line number in the file
    std::string source;  // the line as written, trimmed
    std::string path;    // object path (until, tap, type, expect, expect-text)
    std::string text;    // TEXT, KEY or FILE; open: the name of the copy
    std::string field;   // expect-field: the record field
    std::string value;   // expect-field: its JSON value as written
    ObjectState state = ObjectState::Active;
    double seconds = 0;    // wait: how long; until: the timeout; clock advance: how far
    double dx = 0;         // drag: screen pixels to the right
    double dy = 0;         // drag: screen pixels down
    std::string contains;  // dump: a text the record's JSON must hold (none: only printed)
};

struct Script {
    std::vector<Command> commands;
};

struct ScriptError {
    int line = 0;
    std::string source;
    std::string reason;
};

inline constexpr double kDefaultUntilTimeout = 30.0;

// Parses a whole script; on the first bad line answers nothing and fills `error`.
std::optional<Script> parseScript(std::string_view text, ScriptError* error);

std::string_view stateName(ObjectState state);

// A UTC time "YYYY-MM-DDTHH:MM:SS" (with or without a final "Z") as seconds since 1970-01-01;
// nothing when the text is no such time.
std::optional<std::int64_t> parseClockTime(std::string_view text);

}  // namespace app
