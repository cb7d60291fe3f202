#pragma once
// The game as an automation script sees it: the real engine, scenes and manager, stepped in
// fixed frames (headless) or on the wall clock (window).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/script_runner.h"
#include "backend/remote.h"

namespace app {

class GameHost : public ScriptHost {
  public:
    explicit GameHost(Options options);
    ~GameHost() override;
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // Prepares the data directory, the random seed, the scenes and the display, and asks
    // for the first scene ("Title"). False with the reason when the game cannot start.
    bool open(std::string* why);
    // Ends the run: delivers the quit to the game, saves the preferences and tears the world
    // down.
    void close();

    bool step() override;
    std::string stopReason() const override { return stopReason_; }
    double now() const override;
    engine::GameObject* find(std::string_view path) override;
    bool tap(engine::GameObject& target, std::string* why) override;
    void back() override;
    bool type(engine::GameObject& target, const std::string& text, std::string* why) override;
    bool labelText(engine::GameObject& target, std::string* text, std::string* why) override;
    bool dump(const std::string& key, std::string* json, std::string* why) override;
    bool storedField(const std::string& key, const std::string& field, std::string* value,
                     std::string* why) override;
    std::string prefs() override;
    bool screenshot(const std::string& file, std::string* why) override;
    bool loadScene(const std::string& name, std::string* why) override;
    bool drag(engine::GameObject& target, double dx, double dy, std::string* why) override;
    bool moveClock(double seconds, std::optional<std::int64_t> setTo, std::string* why) override;
    void print(const std::string& line) override;
    bool openTemplate(const std::string& path, const std::string& name, std::string* why) override;

    const std::string& dataDir() const { return dataDir_; }

  private:
    struct Display;
    struct TestClock;

    Options options_;
    std::string dataDir_;
    std::string stopReason_;
    bool opened_ = false;
    bool closed_ = false;
    std::uint64_t sceneListener_ = 0;
    std::unique_ptr<Display> display_;
    std::unique_ptr<TestClock> clock_;
    // The hosted backend of the run (--server); empty URL: the local store.
    backend::RemoteOptions remote_;
    std::int64_t nextFrameNanos_ = 0;
};

}  // namespace app
