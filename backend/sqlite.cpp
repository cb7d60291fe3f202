// The SQLite engine of the store layer.
#include <sqlite3.h>

#include <string>
#include <unordered_map>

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

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

// Bulk rows on SQLite: one prepared INSERT stepped a row at a time.
class SqliteRows final : public RowWriter {
  public:
    explicit SqliteRows(Statement* insert) : insert_(insert) {}
    ~SqliteRows() override { insert_->reset(); }
    void text(std::string_view value) override { insert_->bindText(++column_, value); }
    void integer(std::int64_t value) override { insert_->bindInt(++column_, value); }
    void null() override { insert_->bindNull(++column_); }
    void endRow() override {
        column_ = 0;
        insert_->step();
        insert_->reset();
    }
    void finish() override {}

  private:
    Statement* insert_;
    int column_ = 0;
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
    }
    ~SqliteDb() override {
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
    }
    std::unique_ptr<RowWriter> appendRows(const char* table, const char* columns) override {
        std::string sql = std::string("INSERT INTO ") + table + " (" + columns + ") VALUES (?";
        for (const char* c = columns; *c != '\0'; ++c) {
            if (*c == ',') sql += ", ?";
        }
        sql += ")";
        return std::make_unique<SqliteRows>(prepare(sql.c_str()));
    }
    // In bulk: no reference checks, 1 GiB of pages in memory, and the log folded into the file
    // once it holds a gigabyte rather than after every commit (each fold syncs the file).
    void bulk(bool on) override {
        if (on) {
            // What may fail (a read of the file's header) comes before any change.
            const std::int64_t pageSize = pragma("page_size");
            cacheBeforeBulk_ = pragma("cache_size");
            checkpointBeforeBulk_ = pragma("wal_autocheckpoint");
            referencesBeforeBulk_ = pragma("foreign_keys");
            exec("PRAGMA foreign_keys=OFF");
            exec("PRAGMA cache_size=-1048576");
            exec(("PRAGMA wal_autocheckpoint=" + std::to_string((std::int64_t{1} << 30) / pageSize))
                     .c_str());
        } else {
            exec(referencesBeforeBulk_ != 0 ? "PRAGMA foreign_keys=ON" : "PRAGMA foreign_keys=OFF");
            exec(("PRAGMA cache_size=" + std::to_string(cacheBeforeBulk_)).c_str());
            exec(("PRAGMA wal_autocheckpoint=" + std::to_string(checkpointBeforeBulk_)).c_str());
        }
    }
    int changes() const override { return sqlite3_changes(db_); }
    bool inMemory() const override { return inMemory_; }
    void leaveFileAsItIs() override {
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    void setBusyTimeout(int milliseconds) override { sqlite3_busy_timeout(db_, milliseconds); }

    void begin(TxKind kind) override {
        exec(kind == TxKind::Read || kind == TxKind::ReadOneCall ? "BEGIN" : "BEGIN IMMEDIATE");
    }
    void rollback() noexcept override { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

  protected:
    Statement* prepare(const char* sql) override {
        auto it = cache_.find(sql);
        if (it == cache_.end()) {
            sqlite3_stmt* stmt = nullptr;
            int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
            if (rc != SQLITE_OK) failOn(db_, rc, "prepare");
            it = cache_.emplace(sql, std::make_unique<SqliteStatement>(db_, stmt)).first;
        }
        return it->second.get();
    }

  private:
    sqlite3* db_ = nullptr;
    bool inMemory_ = false;
    std::int64_t cacheBeforeBulk_ = 0;
    std::int64_t checkpointBeforeBulk_ = 0;
    std::int64_t referencesBeforeBulk_ = 1;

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
