// Internals shared by the parts of the service (not for the game).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

#include "backend/service.h"
#include "backend/sql.h"

namespace backend {

// A refusal raised inside a request; turned into the request's error and a rollback.
struct RequestError {
    int code;
    std::string message;
};

[[noreturn]] inline void refuse(int code, std::string message) {
    throw RequestError{code, std::move(message)};
}

// Refuses a request that names another player than the caller as its target ("" = the caller).
inline void checkOwnTarget(const std::string& target, const std::string& caller, const char* what) {
    if (!target.empty() && target != caller) {
        refuse(errc::PermissionDenied, std::string("cannot ") + what + " for another player");
    }
}

// Checks on text from requests.
namespace text {
// Valid UTF-8 without overlong forms or surrogates; `units` gets the UTF-16 length.
bool validUtf8(std::string_view s, int* units = nullptr);
// Any C0 control, DEL or C1 control character (the text must be valid UTF-8).
bool hasControl(std::string_view s);
bool isBlankAt(std::string_view s, bool atEnd);
// Characters that show as nothing or turn the direction of the text around (zero-width space
// and joiners, word joiner, byte order mark, soft hyphen, direction marks, embeddings,
// overrides and isolates, Hangul fillers): a name made of or holding them looks like another.
bool hasInvisible(std::string_view s);
// Data, title-data and statistic keys: 1..limits::kMaxKeyBytes of [A-Za-z0-9_.-].
bool validKey(std::string_view key);
}  // namespace text

struct Service::Impl {
    ServiceOptions options;
    std::unique_ptr<sql::Db> store;
    sql::Db& db;
    std::string titleId;
    std::unordered_map<std::string, std::string> sessions;  // ticket -> player id
    // The ticket hostedTicketFor rebinds (drawn on first use).
    std::string hostedTicket;
    std::mt19937_64 rng;
    std::function<void(std::string_view)> beforeCommit;

    explicit Impl(ServiceOptions opts);
    ~Impl() {
        if (checker.joinable()) checker.join();
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    TimePoint now() const { return options.clock ? options.clock() : systemNow(); }
    std::int64_t nowTicks() const { return toTicks(now()); }
    std::string randomHex(int digits);
    // A short random pause before a request given up for a concurrent one runs again.
    void backOff(int attempt);

    // How often a request given up for a concurrent one (PostgreSQL) runs again.
    static constexpr int kMaxAttempts = 30;

    // Runs `body` in one transaction and turns refusals and store failures into errors. A
    // transaction the store gave up for a concurrent one runs again whole, so every request
    // acts as if the requests ran one after another.
    template <typename T, typename F>
    Outcome<T> run(const char* name, sql::Transaction::Kind kind, F&& body) {
        const auto start = std::chrono::steady_clock::now();
        for (int attempt = 1;; ++attempt) {
            try {
                awaitCheck();
                sql::Transaction tx(db, kind);
                T result = body();
                if (kind != sql::Transaction::Kind::Read &&
                    kind != sql::Transaction::Kind::ReadOneCall && beforeCommit)
                    beforeCommit(name);
                tx.commit();
                return result;
            } catch (const RequestError& e) {
                return Error{e.code, e.message};
            } catch (const sql::DbError& e) {
                const auto waited = std::chrono::steady_clock::now() - start;
                if (e.retry() && attempt < kMaxAttempts &&
                    waited < std::chrono::milliseconds(options.busyTimeoutMs)) {
                    backOff(attempt);
                    continue;
                }
                return Error{errc::StoreError, std::string(name) + ": " + e.what()};
            } catch (const std::exception& e) {
                return Error{errc::StoreError, std::string(name) + ": " + e.what()};
            }
        }
    }

    // The player of a session ticket; refuses an unknown ticket.
    const std::string& authenticate(const std::string& ticket) const;
    bool accountExists(const std::string& playerId);
    void requireAccount(const std::string& playerId);
    // The first statement of a Kind::WriteLocked request: the player's turn, which waits for
    // the player's write before it and then reads what that left (see sql.h).
    void takePlayerTurn(const std::string& playerId);

    // Schema and seed. checkStore runs SQLite's quick check on an existing file before anything
    // is written to it, and refuses a damaged one.
    void checkStore();
    // The quick check on a connection of its own, on a thread: started when the store was not
    // closed cleanly and its schema is current. awaitCheck() waits for its end and refuses
    // every request after damage.
    bool schemaCurrent();
    void startBackgroundCheck();
    void awaitCheck();
    StoreCheck finishCheck();
    std::thread checker;
    std::atomic<StoreCheck> checkState{StoreCheck::Sound};
    std::string checkProblem;
    // The mark a service leaves beside the file when it closes the store cleanly (the last one
    // out, the log folded in): the file's identity, size and time. Taking it (at opening,
    // before anything is written) answers whether the file is still exactly as it was left.
    bool takeCleanCloseMark();
    static void markCleanClose(const std::string& path);
    void migrate();
    void loadSeed();
    // The rank trees of every board built anew from its entries (a store made before them).
    void rebuildRankTrees();

    // Shared pieces.
    PlayerProfile profileOf(const std::string& playerId, const std::optional<std::string>& name,
                            const std::optional<std::string>& avatar,
                            const ProfileOptions& options);
    std::vector<std::string> tagsOf(const std::string& playerId);
    FriendsResult friendsOf(const std::string& ownerId, const ProfileOptions& profile);
    std::int64_t friendCount(const std::string& ownerId);
    std::string checkedDisplayName(const std::string& name);
    std::string createAccount(const std::string& customId);
    void writeStatistic(const std::string& playerId, const StatisticUpdate& update);
    // The statistics of players just made (`ids`, holding none yet), written in bulk and ranked
    // a board leaf at a time.
    void writeNewStatistics(const std::vector<std::string>& ids,
                            const std::vector<NewPlayer>& players);
    // The players of a crowd, made in bulk; answers their identifiers.
    std::vector<std::string> makePlayers(const std::vector<NewPlayer>& players);
    // A display name compared as the store compares them (ASCII letters without case).
    const char* nameEquals() const;
    void writeUserData(const std::string& playerId, const std::string& key,
                       const std::string& value, bool isPublic);
    // PostgreSQL: an update that only writes, as one statement (false: not such an update, or
    // not that store; nothing was written).
    bool writeUserDataAtOnce(const std::string& playerId, const UpdateUserDataRequest& req,
                             bool isPublic);
    // The checks and writes of a data update, inside the caller's transaction.
    void applyUserData(const std::string& playerId, const UpdateUserDataRequest& req);
    // The stored-value preconditions, the currency changes and the records of a paid update.
    PaidUpdateResult applyPaidUpdate(const std::string& playerId, const PaidUpdateRequest& req);
    // One signed currency change, inside the caller's transaction; refuses a balance below
    // zero or past int32.
    CurrencyResult applyCurrencyChange(const std::string& playerId, const std::string& currency,
                                       std::int64_t signedAmount);
};

}  // namespace backend
