// The SQLite engine of the store layer.
#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "backend/sql.h"

namespace backend::sql {

namespace {

class SqliteDb;

// A store busy at the start of a transaction may be tried again, in a new transaction, while
// the request's busy timeout lasts; the busy handler alone hands the lock to no one in
// particular and gives up now and then while writers of the same process take turns.
bool busy(int rc) {
    return (rc & 0xFF) == SQLITE_BUSY;
}

[[noreturn]] void failOn(sqlite3* db, int rc, const char* what) {
    throw DbError(rc, std::string(what) + ": " + sqlite3_errmsg(db), busy(rc));
}

class SqliteStatement final : public Statement {
  public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }

    void bindInt(int index, std::int64_t value) override {
        int rc = sqlite3_bind_int64(stmt_, index, value);
        if (rc != SQLITE_OK) failOn(db_, rc, "bind");
    }
    void bindText(int index, std::string_view text) override {
        int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        if (rc != SQLITE_OK) failOn(db_, rc, "bind");
    }
    void bindNull(int index) override {
        int rc = sqlite3_bind_null(stmt_, index);
        if (rc != SQLITE_OK) failOn(db_, rc, "bind");
    }
    bool step() override {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        failOn(db_, rc, "step");
    }
    std::int64_t int64(int column) const override { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) const override {
        const unsigned char* p = sqlite3_column_text(stmt_, column);
        int n = sqlite3_column_bytes(stmt_, column);
        if (p == nullptr) return {};
        return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
    }
    bool isNull(int column) const override {
        return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
    }
    void reset() override {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    sqlite3_stmt* handle() const { return stmt_; }

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

// Bulk rows on SQLite: rows gathered kRowsAtOnce at a time and inserted by one prepared
// INSERT of that many rows, so the statement's start and end (its cursors on the table and
// each of its indexes) come once for many rows; the rows left at the end go in one at a time.
// A refused row rolls the whole transaction back (OR ROLLBACK), so a statement of many rows
// keeps no journal of its own to take back the rows before it.
class SqliteRows final : public RowWriter {
  public:
    static constexpr int kRowsAtOnce = 64;

    SqliteRows(sqlite3* db, SqliteStatement* many, SqliteStatement* one, int columns)
        : db_(db),
          many_(many),
          one_(one),
          columns_(columns),
          values_(static_cast<std::size_t>(kRowsAtOnce * columns)) {}
    ~SqliteRows() override {
        many_->reset();
        one_->reset();
    }
    void text(std::string_view value) override {
        Value& v = next();
        v.kind = Kind::Text;
        v.text.assign(value);
    }
    void integer(std::int64_t value) override {
        Value& v = next();
        v.kind = Kind::Integer;
        v.integer = value;
    }
    void null() override { next().kind = Kind::Null; }
    void endRow() override {
        if (++rows_ == kRowsAtOnce) {
            insert(many_->handle(), 0, kRowsAtOnce);
            rows_ = 0;
        }
        filled_ = rows_ * columns_;
    }
    void finish() override {
        for (int row = 0; row < rows_; ++row) insert(one_->handle(), row, 1);
        rows_ = 0;
        filled_ = 0;
    }

  private:
    enum class Kind { Text, Integer, Null };
    struct Value {
        Kind kind = Kind::Null;
        std::int64_t integer = 0;
        std::string text;
    };

    Value& next() { return values_.at(static_cast<std::size_t>(filled_++)); }

    // The gathered rows from `first`, `count` of them, bound to `insert` and inserted.
    void insert(sqlite3_stmt* insert, int first, int count) {
        int rc = SQLITE_OK;
        for (int i = 0; i < count * columns_ && rc == SQLITE_OK; ++i) {
            const Value& v = values_[static_cast<std::size_t>(first * columns_ + i)];
            switch (v.kind) {
                case Kind::Text:
                    // The value stays put until the step below is done with it.
                    rc = sqlite3_bind_text64(insert, i + 1, v.text.data(), v.text.size(),
                                             SQLITE_STATIC, SQLITE_UTF8);
                    break;
                case Kind::Integer:
                    rc = sqlite3_bind_int64(insert, i + 1, v.integer);
                    break;
                case Kind::Null:
                    rc = sqlite3_bind_null(insert, i + 1);
                    break;
            }
        }
        if (rc != SQLITE_OK) failOn(db_, rc, "bind");
        rc = sqlite3_step(insert);
        sqlite3_reset(insert);
        if (rc != SQLITE_DONE) failOn(db_, rc == SQLITE_ROW ? SQLITE_MISUSE : rc, "step");
    }

    sqlite3* db_;
    SqliteStatement* many_;
    SqliteStatement* one_;
    int columns_;
    std::vector<Value> values_;
    int rows_ = 0;    // gathered whole
    int filled_ = 0;  // values gathered
};

// Folds the log into the file on a connection and thread of its own while the writer goes on
// (a checkpoint that waits for no one), so a long bulk run does not stop for each fold. Asked
// after each commit; the fold takes every frame committed by then.
class LogFolder {
  public:
    // None when the file cannot be opened again, or is not in WAL mode.
    static std::unique_ptr<LogFolder> open(const std::string& path) {
        sqlite3* db = nullptr;
        bool wal = false;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) == SQLITE_OK) {
            sqlite3_stmt* mode = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
                sqlite3_step(mode) == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(mode, 0);
                wal = text != nullptr &&
                      std::string_view(reinterpret_cast<const char*>(text)) == "wal";
            }
            sqlite3_finalize(mode);
        }
        if (!wal) {
            sqlite3_close(db);
            return nullptr;
        }
        return std::unique_ptr<LogFolder>(new LogFolder(db));
    }
    ~LogFolder() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

    void ask() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            ++asked_;
        }
        wake_.notify_all();
    }
    // The frames in the log when the last fold ended (the log starts anew from the first
    // transaction that begins after a fold that took every frame).
    std::int64_t frames() {
        std::lock_guard<std::mutex> hold(mutex_);
        return frames_;
    }
    // Until every fold asked for so far has ended.
    void await() {
        std::unique_lock<std::mutex> hold(mutex_);
        done_.wait(hold, [this] { return folded_ == asked_; });
    }

  private:
    explicit LogFolder(sqlite3* db) : db_(db), thread_([this] { run(); }) {}

    void run() {
        std::unique_lock<std::mutex> hold(mutex_);
        for (;;) {
            wake_.wait(hold, [this] { return stop_ || folded_ < asked_; });
            if (folded_ == asked_) break;  // stopped
            const std::uint64_t upTo = asked_;
            hold.unlock();
            // A fold that cannot take every frame now leaves the rest to the next one.
            int frames = 0;
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, nullptr);
            hold.lock();
            frames_ = frames;
            folded_ = upTo;
            done_.notify_all();
        }
        hold.unlock();
        sqlite3_close(db_);
    }

    sqlite3* db_;  // the thread's own
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::uint64_t asked_ = 0, folded_ = 0;
    std::int64_t frames_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

class SqliteDb final : public Db {
  public:
    SqliteDb(const std::string& path, int busyTimeoutMs) {
        inMemory_ = path == ":memory:" || path.empty();
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        int rc = sqlite3_open_v2(inMemory_ ? ":memory:" : path.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw DbError(rc, "cannot open " + path + ": " + msg);
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, busyTimeoutMs);
        if (!inMemory_) path_ = path;
    }
    ~SqliteDb() override {
        folder_.reset();  // its connection closes first: the last one out folds what is left
        cache_.clear();
        sqlite3_close(db_);
    }

    Dialect dialect() const override { return Dialect::Sqlite; }

    void exec(const char* sql) override {
        char* err = nullptr;
        int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            std::string msg = err != nullptr ? err : sqlite3_errstr(rc);
            sqlite3_free(err);
            throw DbError(rc, msg, busy(rc));
        }
        if (folder_ && std::string_view(sql) == "COMMIT") committedInBulk_ = true;
    }
    std::unique_ptr<RowWriter> appendRows(const char* table, const char* columns) override {
        int count = 1;
        std::string row = "(?";
        for (const char* c = columns; *c != '\0'; ++c) {
            if (*c == ',') {
                row += ", ?";
                ++count;
            }
        }
        row += ")";
        std::string one =
            std::string("INSERT OR ROLLBACK INTO ") + table + " (" + columns + ") VALUES ";
        std::string many = one + row;
        for (int i = 1; i < SqliteRows::kRowsAtOnce; ++i) many += ", " + row;
        one += row;
        return std::make_unique<SqliteRows>(db_, cached(many.c_str()), cached(one.c_str()), count);
    }
    // In bulk: no reference checks, 1 GiB of pages in memory, and the log folded into the file
    // after each commit by a folder of its own while the next transaction goes on. A log
    // grown past a gigabyte (the folder fell behind) is first folded whole, so the next
    // transaction starts it anew.
    void bulk(bool on) override {
        if (on) {
            // What may fail (a read of the file's header) comes before any change.
            const std::int64_t pageSize = pragma("page_size");
            cacheBeforeBulk_ = pragma("cache_size");
            checkpointBeforeBulk_ = pragma("wal_autocheckpoint");
            referencesBeforeBulk_ = pragma("foreign_keys");
            if (!folder_ && !path_.empty()) folder_ = LogFolder::open(path_);
            if (folder_) {
                if (folder_->frames() * pageSize > (std::int64_t{1} << 30)) {
                    folder_->ask();
                    folder_->await();
                }
            }
            exec("PRAGMA foreign_keys=OFF");
            exec("PRAGMA cache_size=-1048576");
            // The folder folds instead; without one (a store in memory, a file that cannot be
            // opened twice) the log is folded once it holds a gigabyte.
            exec(("PRAGMA wal_autocheckpoint=" +
                  std::to_string(folder_ ? 0 : (std::int64_t{1} << 30) / pageSize))
                     .c_str());
        } else {
            exec(referencesBeforeBulk_ != 0 ? "PRAGMA foreign_keys=ON" : "PRAGMA foreign_keys=OFF");
            exec(("PRAGMA cache_size=" + std::to_string(cacheBeforeBulk_)).c_str());
            exec(("PRAGMA wal_autocheckpoint=" + std::to_string(checkpointBeforeBulk_)).c_str());
            if (folder_ && committedInBulk_) folder_->ask();
            committedInBulk_ = false;
        }
    }
    int changes() const override { return sqlite3_changes(db_); }
    bool inMemory() const override { return inMemory_; }
    void leaveFileAsItIs() override {
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        folder_.reset();
        path_.clear();
    }
    void setBusyTimeout(int milliseconds) override { sqlite3_busy_timeout(db_, milliseconds); }

    void begin(TxKind kind) override {
        exec(kind == TxKind::Read || kind == TxKind::ReadOneCall ? "BEGIN" : "BEGIN IMMEDIATE");
    }
    void rollback() noexcept override { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

  protected:
    Statement* prepare(const char* sql) override { return cached(sql); }

  private:
    SqliteStatement* cached(const char* sql) {
        auto it = cache_.find(sql);
        if (it == cache_.end()) {
            sqlite3_stmt* stmt = nullptr;
            int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
            if (rc != SQLITE_OK) failOn(db_, rc, "prepare");
            it = cache_.emplace(sql, std::make_unique<SqliteStatement>(db_, stmt)).first;
        }
        return it->second.get();
    }

    sqlite3* db_ = nullptr;
    bool inMemory_ = false;
    std::int64_t cacheBeforeBulk_ = 0;
    std::int64_t checkpointBeforeBulk_ = 0;
    std::int64_t referencesBeforeBulk_ = 1;
    std::string path_;  // empty in memory, or for a file left as it is
    std::unique_ptr<LogFolder> folder_;
    bool committedInBulk_ = false;  // a fold is asked only for what a commit added

    std::int64_t pragma(const char* name) {
        auto q = query((std::string("PRAGMA ") + name).c_str());
        if (!q.next()) throw DbError(0, std::string("no ") + name);
        return q.int64(0);
    }
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> cache_;
};

}  // namespace

std::unique_ptr<Db> openSqlite(const std::string& path, int busyTimeoutMs) {
    return std::make_unique<SqliteDb>(path, busyTimeoutMs);
}

}  // namespace backend::sql
