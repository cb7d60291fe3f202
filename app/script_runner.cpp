/*
 * Plays parsed commands in order against a ScriptHost, which does the actual work on the running
 * game. Run turns each Command into host calls; where the game has to move on, it does so frame by
 * frame through stepOnce, and a host that refuses to step makes the current line fail. An empty
 * answer means success, otherwise the answer is the reason, which the two run functions at the end
 * pair with the line's number and source. Run keeps nothing between commands but the host, so
 * whatever one line leaves for the next lives in the game itself.
 */
#include "app/script_runner.h"

#include <cmath>
#include <cstdio>

#include "engine/core/object.h"

namespace app {

namespace {

// Frame times are summed in single precision steps; this keeps `wait 1` at 40 frames of 1/40 s.
constexpr double kTimeSlack = 1e-6;

// %g drops needless zeros: 30.0 becomes "30 s" and 0.5 becomes "0.5 s".
std::string seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g s", s);
    return buf;
}

// Holds the host by reference, so the host must outlive it.
class Run {
  public:
    Run(ScriptHost& host) : host_(host) {}

    // Answers the reason of a failure, or nothing.
    std::optional<std::string> execute(const Command& c) {
        switch (c.kind) {
            case CommandKind::Wait:
                return wait(c.seconds);
            case CommandKind::Until:
                return until(c);
            case CommandKind::Tap:
                return tap(c);
            case CommandKind::Back:
                host_.back();
                // The frame gives the game a chance to act on the key before the next line looks
                // at it.
                return stepOnce();
            case CommandKind::Type:
                return type(c);
            case CommandKind::Expect:
                return expect(c);
            case CommandKind::ExpectText:
                return expectText(c);
            case CommandKind::Dump:
                return dump(c);
            case CommandKind::Prefs:
                host_.print(host_.prefs());
                return std::nullopt;
            case CommandKind::Screenshot: {
                std::string why;
                if (!host_.screenshot(c.text, &why)) return "screenshot failed: " + why;
                return std::nullopt;
            }
            case CommandKind::Log:
                host_.print(c.text);
                return std::nullopt;
            case CommandKind::Scene: {
                std::string why;
                if (!host_.loadScene(c.text, &why)) return "scene failed: " + why;
                return stepOnce();
            }
            case CommandKind::ExpectField:
                return expectField(c);
            case CommandKind::ExpectStored:
                return expectStored(c);
            case CommandKind::Drag: {
                // A plain lookup: unlike tap and type, an inactive object is not turned away at
                // this point.
                engine::GameObject* target = host_.find(c.path);
                if (!target) return "no object at " + c.path;
                std::string why;
                if (!host_.drag(*target, c.dx, c.dy, &why)) return "drag failed: " + why;
                return std::nullopt;
            }
            case CommandKind::Open: {
                std::string why;
                if (!host_.openTemplate(c.path, c.text, &why)) return "open failed: " + why;
                return stepOnce();
            }
            case CommandKind::Clock: {
                std::string why;
                std::optional<std::int64_t> to;
                // rfind from position 0 is a starts-with test, and 4 is the length of "set ". For
                // "advance" `to` stays empty and c.seconds holds the distance; for "set" c.seconds
                // is still 0.
                if (c.text.rfind("set ", 0) == 0) to = parseClockTime(c.text.substr(4));
                if (!host_.moveClock(c.seconds, to, &why)) return "clock failed: " + why;
                return stepOnce();
            }
        }
        return "unknown command";
    }

  private:
    // The way out of the loops in wait and until: once the host will not step any more, its stop
    // reason becomes the failure of the current line.
    std::optional<std::string> stepOnce() {
        if (!host_.step()) return host_.stopReason();
        return std::nullopt;
    }

    std::optional<std::string> wait(double s) {
        const double end = host_.now() + s;
        // Whole frames are played until the time is covered, so with frames of 0.025 s "wait 0.03"
        // plays two. The slack matters when the sum of 40 frames comes to 0.9999999: without it
        // "wait 1" would play a 41st.
        while (host_.now() < end - kTimeSlack) {
            if (auto failed = stepOnce()) return failed;
        }
        return std::nullopt;
    }

    std::optional<std::string> until(const Command& c) {
        const double end = host_.now() + c.seconds;
        for (;;) {
            ObjectState st = objectState(host_, c.path);
            // Waiting for "inactive" is also satisfied by a missing object, so a destroyed window
            // counts as closed.
            bool reached = c.state == ObjectState::Active ? st == ObjectState::Active
                                                          : st != ObjectState::Active;
            if (reached) return std::nullopt;
            // Tested after the state, so an object that gets there on the very last frame still
            // passes, and a timeout of 0 looks once without stepping.
            if (host_.now() >= end - kTimeSlack)
                return "'" + c.path + "' was still " + std::string(stateName(st)) + " after " +
                       seconds(c.seconds);
            if (auto failed = stepOnce()) return failed;
        }
    }

    // The common precondition of tap and type. Returns null with `why` filled when the object is
    // missing or inactive; the pointer is used within the one command and not kept, as later
    // frames may destroy the object.
    engine::GameObject* activeObject(const std::string& path, std::string* why) {
        engine::GameObject* obj = host_.find(path);
        if (!obj) {
            *why = "no object at '" + path + "'";
            return nullptr;
        }
        if (!obj->activeInHierarchy()) {
            *why = "'" + path + "' is inactive";
            return nullptr;
        }
        return obj;
    }

    std::optional<std::string> tap(const Command& c) {
        std::string why;
        engine::GameObject* obj = activeObject(c.path, &why);
        if (!obj) return "cannot tap: " + why;
        if (!host_.tap(*obj, &why)) return "cannot tap '" + c.path + "': " + why;
        return std::nullopt;
    }

    std::optional<std::string> type(const Command& c) {
        std::string why;
        engine::GameObject* obj = activeObject(c.path, &why);
        if (!obj) return "cannot type: " + why;
        if (!host_.type(*obj, c.text, &why)) return "cannot type into '" + c.path + "': " + why;
        return stepOnce();
    }

    // Looks at the present moment without playing a frame, and demands the exact state: expecting
    // "inactive" fails for a missing object, although until would accept it.
    std::optional<std::string> expect(const Command& c) {
        ObjectState st = objectState(host_, c.path);
        if (st == c.state) return std::nullopt;
        return "expected '" + c.path + "' " + std::string(stateName(c.state)) + ", it is " +
               std::string(stateName(st));
    }

    std::optional<std::string> expectText(const Command& c) {
        engine::GameObject* obj = host_.find(c.path);
        if (!obj) return "no object at '" + c.path + "'";
        std::string shown, why;
        if (!host_.labelText(*obj, &shown, &why)) return "no text at '" + c.path + "': " + why;
        // An exact comparison: case and outer blanks count, which is why the script can quote its
        // text.
        if (shown == c.text) return std::nullopt;
        return "'" + c.path + "' shows \"" + shown + "\", expected \"" + c.text + "\"";
    }

    std::optional<std::string> dump(const Command& c) {
        std::string json, why;
        if (!host_.dump(c.text, &json, &why)) return "cannot dump '" + c.text + "': " + why;
        // Printed before the check, so the record is in the output when the check fails too.
        host_.print(c.text + ": " + json);
        if (!c.contains.empty() && json.find(c.contains) == std::string::npos)
            return "'" + c.text + "' does not hold " + c.contains;
        return std::nullopt;
    }

    std::optional<std::string> expectStored(const Command& c) {
        std::string value, why;
        if (!host_.storedField(c.text, c.field, &value, &why))
            return "cannot read stored " + c.text + " " + c.field + ": " + why;
        host_.print("stored " + c.text + " " + c.field + ": " + value);
        // Compared as text, not as numbers: 100 and 100.0 differ.
        if (value == c.value) return std::nullopt;
        return "stored " + c.text + " " + c.field + " is " + value + ", expected " + c.value;
    }

    // The field's value in the record's JSON text, as written there (records are flat
    // objects, so the value ends at the next comma or brace outside a string or list).
    std::optional<std::string> expectField(const Command& c) {
        std::string json, why;
        if (!host_.dump(c.text, &json, &why)) return "cannot dump '" + c.text + "': " + why;
        // The quotes and the colon keep "gold" from matching inside "goldmax". In
        // {"gold":50,"num":3} the key is found at 1 and is 7 characters long, so the value starts
        // at 8, the comma at 10 ends it, and 50 is cut out.
        const std::string key = "\"" + c.field + "\":";
        const std::size_t at = json.find(key);
        if (at == std::string::npos) return c.text + " has no field '" + c.field + "'";
        std::size_t end = at + key.size();
        int depth = 0;
        bool quoted = false;
        for (; end < json.size(); ++end) {
            const char ch = json[end];
            if (quoted) {
                // Steps over the escaped character, so that \" inside a string does not end it.
                if (ch == '\\')
                    ++end;
                else if (ch == '"')
                    quoted = false;
            } else if (ch == '"') {
                quoted = true;
            } else if (ch == '[' || ch == '{') {
                ++depth;
            } else if (ch == ']' || ch == '}') {
                // At depth 0 this bracket closes the record itself, which ends the value of its
                // last field.
                if (depth == 0) break;
                --depth;
            } else if (ch == ',' && depth == 0) {
                // Only a comma outside strings and nested lists ends the value: "boxlist":[1,2]
                // yields [1,2] whole.
                break;
            }
        }
        const std::string value = json.substr(at + key.size(), end - at - key.size());
        if (value != c.value)
            return c.text + "." + c.field + " is " + value + ", expected " + c.value;
        return std::nullopt;
    }

    ScriptHost& host_;
};

}  // namespace

// Looks the path up afresh on each call, which lets until notice an object that is created or
// destroyed while it waits.
ObjectState objectState(ScriptHost& host, std::string_view path) {
    engine::GameObject* obj = host.find(path);
    if (!obj) return ObjectState::Missing;
    return obj->activeInHierarchy() ? ObjectState::Active : ObjectState::Inactive;
}

// Stops at the first failure and leaves the remaining lines unplayed; an empty answer means that
// every line passed.
std::optional<ScriptFailure> runScript(const Script& script, ScriptHost& host) {
    Run run(host);
    for (const Command& c : script.commands) {
        if (auto reason = run.execute(c)) return ScriptFailure{c.line, c.source, *reason};
    }
    return std::nullopt;
}

// A failed line is not undone, so later entries may simply follow from an earlier one; the first
// is the best place to start reading. The list is in script order and empty when all lines passed.
std::vector<ScriptFailure> runWholeScript(const Script& script, ScriptHost& host) {
    Run run(host);
    std::vector<ScriptFailure> failures;
    for (const Command& c : script.commands) {
        if (auto reason = run.execute(c)) failures.push_back({c.line, c.source, *reason});
    }
    return failures;
}

}  // namespace app
