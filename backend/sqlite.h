// A thin layer over SQLite: one connection, cached prepared statements with bound parameters,
// and scoped transactions. SQL text is always a constant of the service; values from requests
// travel only as bound parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace backend::sql {

class DbError : public std::runtime_error {
  public:
    DbError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
};

class Db;

// One use of a cached statement: bind, step, read columns. Resets the statement when it goes.
class Query {
  public:
    Query(Db& db, sqlite3_stmt* stmt);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    Query(Query&& other) noexcept;

    Query& bind(int index, std::int64_t value);
    Query& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Query& bind(int index, std::string_view text);
    Query& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Query& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Query& bindNull(int index);
    Query& bind(int index, const std::optional<std::string>& text);

    // Steps once; true while a row is available.
    bool next();
    // Steps to the end (for statements that return no rows).
    void run();

    std::int64_t int64(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;
    std::optional<std::string> optText(int column) const;

  private:
    Db* db_;
    sqlite3_stmt* stmt_;
};

class Db {
  public:
    // Opens or creates the database file (":memory:" for a private in-memory database).
    Db(const std::string& path, int busyTimeoutMs);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Runs constant SQL (schema, pragmas); throws DbError on failure.
    void exec(const char* sql);
    // A cached prepared statement for constant SQL.
    Query query(const char* sql);
    // Rows changed by the last statement.
    int changes() const;
    bool inMemory() const { return inMemory_; }
    // Closing writes nothing to the file any more (no checkpoint of the write-ahead log), so a
    // store found damaged is left exactly as it was.
    void leaveFileAsItIs();
    sqlite3* handle() { return db_; }

    [[noreturn]] void fail(int rc, const char* what) const;

  private:
    sqlite3* db_ = nullptr;
    bool inMemory_ = false;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

// A transaction for the life of the object: rolled back unless committed. Write transactions
// take the write lock at the start (BEGIN IMMEDIATE), so two processes never deadlock on an
// upgrade from read to write; the busy timeout makes the second one wait.
class Transaction {
  public:
    enum class Kind { Read, Write };
    Transaction(Db& db, Kind kind);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    Db& db_;
    bool open_ = false;
};

}  // namespace backend::sql
