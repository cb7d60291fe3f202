#pragma once
// Plays an automation script against a running game through a host that owns the frames.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/script.h"

namespace engine {
class GameObject;
}

namespace app {

// What the runner needs of the game. The game's host drives the real engine; tests give
// their own.
class ScriptHost {
  public:
    virtual ~ScriptHost() = default;

    // Runs one frame; false when the game cannot go on (it quit, or its time ran out), with
    // the reason in stopReason().
    virtual bool step() = 0;
    virtual std::string stopReason() const = 0;
    // Seconds of game time run so far (the sum of the frames' real durations).
    virtual double now() const = 0;

    // The object at a slash path from a root of the scene or of the manager, inactive ones
    // included; null when there is none.
    virtual engine::GameObject* find(std::string_view path) = 0;

    // A finger's tap at the object's centre (press, release, click); false with the reason
    // when the object cannot be hit there.
    virtual bool tap(engine::GameObject& target, std::string* why) = 0;
    virtual void back() = 0;
    virtual bool type(engine::GameObject& target, const std::string& text, std::string* why) = 0;
    // The text the label at (or under) the object shows.
    virtual bool labelText(engine::GameObject& target, std::string* text, std::string* why) = 0;
    // The JSON text of a record key as it would be stored.
    virtual bool dump(const std::string& key, std::string* json, std::string* why) = 0;
    // The value of a field of a record key as the backend stores it (text as written, numbers
    // in decimal); KEY "currencies" reads the balances by code.
    virtual bool storedField(const std::string& key, const std::string& field, std::string* value,
                             std::string* why) {
        (void)key;
        (void)field;
        (void)value;
        *why = "this host cannot read the store";
        return false;
    }
    // The stored preferences as text.
    virtual std::string prefs() = 0;
    virtual bool screenshot(const std::string& file, std::string* why) = 0;
    // Starts the fading change to a scene; false with the reason when there is no such scene.
    virtual bool loadScene(const std::string& name, std::string* why) {
        (void)name;
        *why = "this host cannot change scenes";
        return false;
    }
    // A finger pressed at the object's centre, moved by (dx, dy) screen pixels and lifted.
    virtual bool drag(engine::GameObject& target, double dx, double dy, std::string* why) {
        (void)target;
        (void)dx;
        (void)dy;
        *why = "this host cannot drag";
        return false;
    }

    // Copies the template under the UI camera and names the copy; false with the reason when
    // it cannot.
    virtual bool openTemplate(const std::string& path, const std::string& name, std::string* why) {
        (void)path;
        (void)name;
        *why = "this host opens no templates";
        return false;
    }

    // Moves the local backend's test clock: on by `seconds`, or (`setTo`) to that many seconds
    // since 1970. False with the reason when the run has no test clock.
    virtual bool moveClock(double seconds, std::optional<std::int64_t> setTo, std::string* why) {
        (void)seconds;
        (void)setTo;
        *why = "the run has no test clock (start it with --server-clock)";
        return false;
    }

    // One line of the run's output.
    virtual void print(const std::string& line) = 0;
};

struct ScriptFailure {
    int line = 0;
    std::string source;
    std::string reason;
};

// Runs every command in order; stops at the first that fails and answers it.
std::optional<ScriptFailure> runScript(const Script& script, ScriptHost& host);
// Plays every line, a failed one included, and answers the failures in order (the gallery
// photographs every screen in every language, where texts checked in Korean differ).
std::vector<ScriptFailure> runWholeScript(const Script& script, ScriptHost& host);

// The state of the object at `path` as `expect` and `until` see it.
ObjectState objectState(ScriptHost& host, std::string_view path);

}  // namespace app
