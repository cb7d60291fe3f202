/*
 * Turns the text of an automation script into a list of Commands. parseScript cuts the text into
 * lines, and the branch for each command takes words off the front of `rest` with nextWord, turns
 * them into numbers or states with the small helpers, and refuses leftover words where the command
 * has a fixed form. The whole text is parsed before a Script is handed out, so a mistake on the
 * last line means that nothing is played. Paths and record keys are only checked for being
 * present, because what they name is looked up during the run.
 */
#include "app/script.h"

#include "backend/time.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {

// '\r' counts as a blank, so files with Windows line ends parse like others. '\n' is not in the
// set because parseScript has already split the text on it.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The result is a view into the caller's text, not a copy.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Reads one word from the front of `rest`: a run of non-blanks, or a double-quoted text.
// Answers false on an unterminated quote.
bool nextWord(std::string_view& rest, std::string* word) {
    rest = trim(rest);
    word->clear();
    // The end of the line is not an error: it answers true with an empty word. Callers that
    // require a word must test for empty themselves, and optional words rely on this.
    if (rest.empty()) return true;
    if (rest.front() != '"') {
        std::size_t n = 0;
        while (n < rest.size() && !isBlank(rest[n])) ++n;
        word->assign(rest.substr(0, n));
        rest.remove_prefix(n);
        return true;
    }
    std::size_t i = 1;
    for (; i < rest.size(); ++i) {
        char c = rest[i];
        // A backslash is dropped only before a quote or another backslash, so "C:\dir" keeps its
        // own.
        if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
            word->push_back(rest[++i]);
        } else if (c == '"') {
            break;
        } else {
            word->push_back(c);
        }
    }
    // The loop leaves `i` on the closing quote; reaching the end of the text means there was none.
    if (i >= rest.size()) return false;
    rest.remove_prefix(i + 1);
    if (!rest.empty() && !isBlank(rest.front())) return false;  // "abc"def
    return true;
}

// The rest of the line as TEXT: one quoted word unquoted, else the trimmed rest as written.
std::string restText(std::string_view rest) {
    rest = trim(rest);
    if (!rest.empty() && rest.front() == '"') {
        // Read through a copy, so that a line which merely starts with a quoted word can fall back
        // to the raw text: "a" b stays as typed, quotes included, while " a " alone gives the a
        // with its outer blanks.
        std::string_view probe = rest;
        std::string word;
        if (nextWord(probe, &word) && trim(probe).empty()) return word;
    }
    return std::string(rest);
}

// Zero is allowed: "wait 0" runs no frame, and an until with timeout 0 tests the state once. `out`
// keeps its old value on failure.
bool parseSeconds(const std::string& word, double* out) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(word.c_str(), &end);
    if (errno != 0 || end != word.c_str() + word.size() || !std::isfinite(v) || v < 0) return false;
    *out = v;
    return true;
}

// `until` does not accept "missing", since its "inactive" is already met by an object that is
// gone; `expect` tells the two apart and allows it.
std::optional<ObjectState> parseState(const std::string& word, bool allowMissing) {
    if (word == "active") return ObjectState::Active;
    if (word == "inactive") return ObjectState::Inactive;
    if (allowMissing && word == "missing") return ObjectState::Missing;
    return std::nullopt;
}

}  // namespace

// --server-clock and "clock set" both come through here, so they accept the same spellings of a
// time.
std::optional<std::int64_t> parseClockTime(std::string_view text) {
    return backend::parseUtcSeconds(text);
}

// These are the same words that parseState reads, so failure messages speak the script's language.
std::string_view stateName(ObjectState state) {
    switch (state) {
        case ObjectState::Active:
            return "active";
        case ObjectState::Inactive:
            return "inactive";
        case ObjectState::Missing:
            return "missing";
    }
    return "?";
}

std::optional<Script> parseScript(std::string_view text, ScriptError* error) {
    Script script;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        // The last line may lack a newline. Taking the end of the text as one puts `pos` past the
        // size, which ends the loop.
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = trim(text.substr(pos, nl - pos));
        pos = nl + 1;
        // Counted before blank lines and remarks are skipped, so the number matches the one an
        // editor shows.
        ++lineNo;
        if (line.empty() || line.front() == '#') continue;
        Command cmd;
        cmd.line = lineNo;
        // A copy, because `line` only points into the caller's text and the command may outlive
        // it.
        cmd.source.assign(line);
        auto fail = [&](std::string reason) -> std::optional<Script> {
            if (error) *error = {lineNo, std::string(line), std::move(reason)};
            return std::nullopt;
        };
        std::string_view rest = line;
        std::string name;
        nextWord(rest, &name);
        std::string word;
        // True only for a word that is there and not empty, so tap "" fails just like a bare tap.
        auto needPath = [&]() { return nextWord(rest, &cmd.path) && !cmd.path.empty(); };
        auto nothingMore = [&]() { return trim(rest).empty(); };

        if (name == "wait") {
            cmd.kind = CommandKind::Wait;
            if (!nextWord(rest, &word) || !parseSeconds(word, &cmd.seconds))
                return fail("wait needs a number of seconds (0 or more)");
            if (!nothingMore()) return fail("wait takes one number");
        } else if (name == "until") {
            cmd.kind = CommandKind::Until;
            if (!needPath()) return fail("until needs an object path");
            if (!nextWord(rest, &word)) return fail("unterminated quote");
            auto st = parseState(word, false);
            if (!st) return fail("until needs 'active' or 'inactive' after the path");
            cmd.state = *st;
            // Set before the optional word is read: with no word the 30 seconds stay, and "until
            // A/B active 5" replaces them with 5.
            cmd.seconds = kDefaultUntilTimeout;
            if (!nextWord(rest, &word)) return fail("unterminated quote");
            if (!word.empty() && !parseSeconds(word, &cmd.seconds))
                return fail("the timeout of until must be a number of seconds");
            if (!nothingMore()) return fail("until takes a path, a state and a timeout");
        } else if (name == "tap") {
            cmd.kind = CommandKind::Tap;
            if (!needPath()) return fail("tap needs an object path");
            if (!nothingMore()) return fail("tap takes one path (quote a path with blanks)");
        } else if (name == "back") {
            cmd.kind = CommandKind::Back;
            if (!nothingMore()) return fail("back takes nothing");
        } else if (name == "type" || name == "expect-text") {
            cmd.kind = name == "type" ? CommandKind::Type : CommandKind::ExpectText;
            if (!needPath()) return fail(name + " needs an object path");
            // Nothing after the path is allowed and gives an empty text, so expect-text can check
            // for an empty label.
            cmd.text = restText(rest);
        } else if (name == "expect") {
            cmd.kind = CommandKind::Expect;
            if (!needPath()) return fail("expect needs an object path");
            if (!nextWord(rest, &word)) return fail("unterminated quote");
            auto st = parseState(word, true);
            if (!st) return fail("expect needs 'active', 'inactive' or 'missing' after the path");
            cmd.state = *st;
            if (!nothingMore()) return fail("expect takes a path and a state");
        } else if (name == "dump") {
            cmd.kind = CommandKind::Dump;
            if (!nextWord(rest, &cmd.text) || cmd.text.empty())
                return fail("dump needs a record key");
            // dump KEY "TEXT": the record must hold TEXT as well.
            if (!nextWord(rest, &cmd.contains)) return fail("unterminated quote");
            if (!nothingMore()) return fail("dump takes a key and an optional text");
        } else if (name == "prefs") {
            cmd.kind = CommandKind::Prefs;
            if (!nothingMore()) return fail("prefs takes nothing");
        } else if (name == "screenshot") {
            cmd.kind = CommandKind::Screenshot;
            // Blanks need no quotes here: "screenshot my shot.png" names the single file "my
            // shot.png".
            cmd.text = restText(rest);
            if (cmd.text.empty()) return fail("screenshot needs a file");
        } else if (name == "scene") {
            cmd.kind = CommandKind::Scene;
            if (!nextWord(rest, &cmd.text) || cmd.text.empty())
                return fail("scene needs a scene name");
            if (!nothingMore()) return fail("scene takes one name");
        } else if (name == "drag") {
            cmd.kind = CommandKind::Drag;
            if (!needPath()) return fail("drag needs an object path");
            std::string x, y;
            char* end = nullptr;
            // Empty words must be refused before the conversion: strtod would stop at once on the
            // terminating zero, and the tests of *end below would take that for a complete number.
            if (!nextWord(rest, &x) || !nextWord(rest, &y) || x.empty() || y.empty())
                return fail("drag needs a path and two distances in screen pixels");
            cmd.dx = std::strtod(x.c_str(), &end);
            if (*end != '\0') return fail("drag: the distances must be numbers");
            cmd.dy = std::strtod(y.c_str(), &end);
            if (*end != '\0') return fail("drag: the distances must be numbers");
            if (!nothingMore()) return fail("drag takes a path and two distances");
        } else if (name == "open") {
            // open TEMPLATE NAME: a screen opened on its own under the UI camera (screens whose
            // opener is not built yet).
            cmd.kind = CommandKind::Open;
            if (!needPath()) return fail("open needs a template path");
            if (!nextWord(rest, &cmd.text) || cmd.text.empty())
                return fail("open needs the name of the copy");
            if (!nothingMore()) return fail("open takes a template path and a name");
        } else if (name == "expect-stored") {
            cmd.kind = CommandKind::ExpectStored;
            // The value is read as a word, so its surrounding quotes are removed. This differs
            // from expect-field, which keeps them.
            if (!nextWord(rest, &cmd.text) || cmd.text.empty() || !nextWord(rest, &cmd.field) ||
                cmd.field.empty() || !nextWord(rest, &cmd.value) || cmd.value.empty())
                return fail("expect-stored needs a record key, a field and a value");
            if (!nothingMore()) return fail("expect-stored takes a key, a field and a value");
        } else if (name == "expect-field") {
            cmd.kind = CommandKind::ExpectField;
            if (!nextWord(rest, &cmd.text) || cmd.text.empty() || !nextWord(rest, &cmd.field) ||
                cmd.field.empty())
                return fail("expect-field needs a record key, a field and a value");
            // Kept exactly as written, quotes included, because the runner compares it with the
            // raw JSON: a stored string must appear in the script as "Bob", a number as 50.
            cmd.value = std::string(trim(rest));
            if (cmd.value.empty())
                return fail("expect-field needs a record key, a field and a value");
        } else if (name == "log") {
            cmd.kind = CommandKind::Log;
            cmd.text = restText(rest);
        } else if (name == "clock") {
            cmd.kind = CommandKind::Clock;
            if (!nextWord(rest, &word)) return fail("unterminated quote");
            if (word == "advance") {
                std::string amount;
                if (!nextWord(rest, &amount) || !parseSeconds(amount, &cmd.seconds))
                    return fail("clock advance needs a number of seconds (0 or more)");
                // The text tells the runner which form was used; the amount itself travels in
                // `seconds`.
                cmd.text = "advance";
            } else if (word == "set") {
                std::string when;
                // Parsed here only as a check, so that a bad time fails before the run. The
                // command keeps the time as text behind "set ", and the runner parses it again
                // from there.
                if (!nextWord(rest, &when) || !parseClockTime(when))
                    return fail("clock set needs a UTC time such as 2027-01-04T00:00:00Z");
                cmd.text = "set " + when;
            } else {
                return fail("clock needs 'advance SECONDS' or 'set TIME'");
            }
            if (!nothingMore()) return fail("clock takes an action and one value");
        } else {
            return fail("unknown command '" + name + "'");
        }
        script.commands.push_back(std::move(cmd));
    }
    return script;
}

}  // namespace app
