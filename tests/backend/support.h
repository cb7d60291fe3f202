// Helpers for the backend tests: the seed folder, a frame queue standing in for the engine's
// main-thread queue, a temporary folder and a controlled clock.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backend/client.h"
#include "backend/service.h"
#include "backend/sql.h"

namespace backend::testing {

inline std::string seedDir() {
    const char* res = std::getenv("RB_RESOURCES");
    std::string base = res != nullptr ? res : std::string(RB_SOURCE_DIR) + "/resources";
    return base + "/backend";
}

// 2025-03-05 12:00:00 UTC, a Wednesday.
inline TimePoint testStart() {
    return std::chrono::sys_days{std::chrono::year{2025} / 3 / 5} + std::chrono::hours{12};
}

// Work posted now runs when the next frame is run, never inside the post.
class FrameQueue {
  public:
    Poster poster() {
        return [this](std::function<void()> f) { pending_.push_back(std::move(f)); };
    }
    // Runs what was posted before this frame began; returns how many ran.
    std::size_t frame() {
        std::vector<std::function<void()>> now = std::move(pending_);
        pending_.clear();
        for (auto& f : now) f();
        return now.size();
    }
    // Runs frames until nothing is left (at most `limit`); returns the frames run.
    int drain(int limit = 1000) {
        int n = 0;
        while (!pending_.empty() && n < limit) {
            frame();
            ++n;
        }
        return n;
    }
    std::size_t size() const { return pending_.size(); }

  private:
    std::vector<std::function<void()>> pending_;
};

class TempDir {
  public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "rb-backend-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        char* made = mkdtemp(buf.data());
        path_ = made != nullptr ? made : "";
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// "p" and 3 -> "p3" (built by appending: GCC 12 warns falsely on literal + string at -O3).
inline std::string numbered(const char* prefix, long long n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

// The cases run on SQLite unless RB_TEST_STORE is "postgres" (on the PostgreSQL server of the URI
// in RB_TEST_POSTGRES) or a PostgreSQL URI itself (one variable, as a test's environment in the
// build takes only one); every case skips when the server cannot be reached.
inline std::string storeChoice() {
    const char* store = std::getenv("RB_TEST_STORE");
    return store != nullptr ? store : "";
}

inline bool onPostgres() {
    const std::string store = storeChoice();
    return store == "postgres" || store.rfind("postgresql:", 0) == 0;
}

inline std::string postgresUri() {
    const std::string store = storeChoice();
    if (store.rfind("postgresql:", 0) == 0) return store;
    const char* uri = std::getenv("RB_TEST_POSTGRES");
    return uri != nullptr ? uri : "";
}

// A new empty PostgreSQL schema; the URI connects to it.
inline std::string freshPostgresSchema() {
    static int made = 0;
    std::string schema = "t" + std::to_string(getpid()) + "_" + std::to_string(++made);
    std::string uri = postgresUri();
    sql::openPostgres(uri)->exec(("CREATE SCHEMA " + schema).c_str());
    uri += uri.find('?') == std::string::npos ? "?" : "&";
    return uri + "options=-csearch_path%3D" + schema;
}

// A store of its own, empty but for the seed: in memory on SQLite, a new schema on PostgreSQL.
inline ServiceOptions memoryOptions(ManualClock* clock = nullptr) {
    ServiceOptions o;
    o.databasePath = ":memory:";
    if (onPostgres()) o.postgresUri = freshPostgresSchema();
    o.seedDirectory = seedDir();
    if (clock != nullptr) o.clock = clock->clock();
    return o;
}

// A store several services open at once: a file on SQLite, a new schema on PostgreSQL.
class SharedStore {
  public:
    SharedStore() {
        if (onPostgres()) uri_ = freshPostgresSchema();
    }
    ServiceOptions options(ManualClock* clock = nullptr) const {
        ServiceOptions o;
        o.seedDirectory = seedDir();
        o.databasePath = dir_.file("backend.db");
        o.postgresUri = uri_;
        // The services of a shared file take turns at writing; on a loaded machine with slow
        // disk syncs a turn can come later than the default wait. These cases are about what the
        // store keeps, not how fast, so a writer waits as long as its turn takes.
        o.busyTimeoutMs = 120000;
        if (clock != nullptr) o.clock = clock->clock();
        return o;
    }

  private:
    TempDir dir_;
    std::string uri_;
};

// Signs in on the service directly and returns the session ticket.
inline std::string signIn(Service& s, const std::string& customId,
                          std::string* playerId = nullptr) {
    auto r = s.loginWithCustomId(customId, true);
    if (!r.ok()) return {};
    if (playerId != nullptr) *playerId = r->playerId;
    return r->sessionTicket;
}

}  // namespace backend::testing
