// A thin layer over the store's database: one connection, cached prepared statements with bound
// parameters, and scoped transactions. SQL text is always a constant of the service; values from
// requests travel only as bound parameters. Two engines sit behind it: SQLite (an embedded file)
// and PostgreSQL (a server); the request code runs unchanged on either.
//
// SQL is written with SQLite's placeholders ("?" and "?N"); the PostgreSQL connection numbers
// them as "$N". Where the engines' SQL differs the caller picks by dialect().
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace backend::sql {

class DbError : public std::runtime_error {
  public:
    // `retry`: the engine gave the transaction up for a concurrent one; running the whole
    // request again in a new transaction may succeed.
    DbError(int code, const std::string& what, bool retry = false)
        : std::runtime_error(what), code_(code), retry_(retry) {}
    int code() const { return code_; }
    bool retry() const { return retry_; }

  private:
    int code_;
    bool retry_;
};

enum class Dialect { Sqlite, Postgres };

// Values as one PostgreSQL array literal, bound as a single text parameter (an array of the
// statement's or function's element type): each element quoted, its quotes and backslashes
// escaped, so any text stays one element.
inline std::string postgresArray(const std::vector<std::string_view>& items) {
    std::string out = "{";
    for (std::string_view item : items) {
        if (out.size() > 1) out += ',';
        out += '"';
        for (char c : item) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}
// Whole numbers as one PostgreSQL array literal (bound as above).
inline std::string postgresArray(const std::vector<std::int64_t>& items) {
    std::string out = "{";
    for (std::int64_t item : items) {
        if (out.size() > 1) out += ',';
        out += std::to_string(item);
    }
    return out + "}";
}

// One prepared statement of a connection.
class Statement {
  public:
    virtual ~Statement() = default;
    virtual void bindInt(int index, std::int64_t value) = 0;
    virtual void bindText(int index, std::string_view text) = 0;
    virtual void bindNull(int index) = 0;
    virtual bool step() = 0;
    virtual std::int64_t int64(int column) const = 0;
    virtual std::string text(int column) const = 0;
    virtual bool isNull(int column) const = 0;
    // Back to unexecuted, bindings cleared.
    virtual void reset() = 0;
};

// One use of a cached statement: bind, step, read columns. Resets the statement when it goes.
class Query {
  public:
    explicit Query(Statement* stmt) : stmt_(stmt) {}
    ~Query() {
        if (stmt_ != nullptr) stmt_->reset();
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    Query(Query&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }

    Query& bind(int index, std::int64_t value) {
        stmt_->bindInt(index, value);
        return *this;
    }
    Query& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Query& bind(int index, std::string_view text) {
        stmt_->bindText(index, text);
        return *this;
    }
    Query& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Query& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Query& bindNull(int index) {
        stmt_->bindNull(index);
        return *this;
    }
    Query& bind(int index, const std::optional<std::string>& text) {
        if (text) return bind(index, std::string_view(*text));
        return bindNull(index);
    }

    // Steps once; true while a row is available.
    bool next() { return stmt_->step(); }
    // Steps to the end (for statements that return no rows).
    void run() {
        while (next()) {
        }
    }

    std::int64_t int64(int column) const { return stmt_->int64(column); }
    std::string text(int column) const { return stmt_->text(column); }
    bool isNull(int column) const { return stmt_->isNull(column); }
    std::optional<std::string> optText(int column) const {
        if (isNull(column)) return std::nullopt;
        return text(column);
    }

  private:
    Statement* stmt_;
};

// Rows appended to one table in bulk (a COPY on PostgreSQL, during which the connection runs
// nothing else). Each row gives every column in order, then endRow(); finish() ends the rows
// and throws DbError when the store refused them (endRow() may throw it already). Rows left
// unfinished are given up and leave the transaction failed. A refusal ends the transaction:
// PostgreSQL's fails, SQLite's is rolled back at once, so the connection is out of it (what it
// runs then runs on its own) until the transaction's rollback.
class RowWriter {
  public:
    virtual ~RowWriter() = default;
    virtual void text(std::string_view value) = 0;
    virtual void integer(std::int64_t value) = 0;
    virtual void null() = 0;
    void optText(const std::optional<std::string>& value) {
        if (value) {
            text(std::string_view(*value));
        } else {
            null();
        }
    }
    virtual void endRow() = 0;
    virtual void finish() = 0;
};

class Db {
  public:
    // WriteBoards: a write that moves entries on many leaderboards at once (players made in
    // bulk), whose rows meet other writes only on unique keys. It takes its turn on all the
    // boards' rank trees (boardsTurn(), a table lock on PostgreSQL) just before it moves the
    // entries, as every writer has it on SQLite. On PostgreSQL it runs at READ COMMITTED:
    // several such writes append their rows at once and take turns only on the trees, and
    // what each reads of the trees after its turn is what the writers before it left.
    // WriteLocked: a write whose first statement takes every turn it needs with locks of its own
    // (a player's, a board's, and a share of the table WriteBoards holds whole). On PostgreSQL
    // it runs at READ COMMITTED, where each statement sees all that committed before it
    // started, so what it reads after its turns is what the writers before it left, and
    // writes that take other turns run at once.
    // WriteOwn: a write that reads and writes only rows of one player that only that player's
    // own writes change (its records, balances), and takes the player's turn (a write of its
    // account row) as its first statement. On PostgreSQL it runs on a snapshot (REPEATABLE
    // READ) without SERIALIZABLE's locks on index pages, which make writes of players whose
    // rows share a page fail each other; two writes of one player meet on the account row,
    // where the later one fails and runs again on a snapshot that holds the earlier one.
    // ReadOneCall: a read that on PostgreSQL runs a single statement, a call of one of the
    // store's functions whose statements all read the call's snapshot; there the statement is
    // its own transaction, without BEGIN or COMMIT (one round trip). On SQLite it is a Read.
    enum class TxKind { Read, ReadOneCall, Write, WriteBoards, WriteLocked, WriteOwn };

    virtual ~Db() = default;
    virtual Dialect dialect() const = 0;
    // Runs constant SQL (schema, settings; several statements allowed); throws DbError.
    virtual void exec(const char* sql) = 0;
    // A cached prepared statement for constant SQL.
    Query query(const char* sql) { return Query(prepare(sql)); }
    // A writer of rows into the table's columns (constant SQL names, comma-separated).
    virtual std::unique_ptr<RowWriter> appendRows(const char* table, const char* columns) = 0;
    // Rows changed by the last statement.
    virtual int changes() const = 0;
    // A private store that goes with the connection (SQLite's ":memory:").
    virtual bool inMemory() const { return false; }
    // Closing writes nothing to the store any more, so a store found damaged is left exactly
    // as it was.
    virtual void leaveFileAsItIs() {}
    virtual void setBusyTimeout(int milliseconds) = 0;
    // From bulk(true) to bulk(false) (both outside a transaction) the connection's transactions
    // append many rows whose references name only rows the same transaction appended before
    // them: the engine may skip checking each reference (where its rights allow) and keep
    // more pages in memory for the while.
    virtual void bulk(bool /*on*/) {}
    // The turn of a WriteBoards transaction on every board's rank tree (see TxKind).
    virtual void boardsTurn() {}

    virtual void begin(TxKind kind) = 0;
    // A commit that fails leaves nothing done: the transaction is rolled back.
    void commit() {
        try {
            exec("COMMIT");
        } catch (...) {
            rollback();
            throw;
        }
    }
    // Never throws: a failed rollback (the transaction already ended) leaves nothing to undo.
    virtual void rollback() noexcept = 0;

  protected:
    virtual Statement* prepare(const char* sql) = 0;
};

// Opens or creates an SQLite file (":memory:" or "" for a private in-memory database).
std::unique_ptr<Db> openSqlite(const std::string& path, int busyTimeoutMs);
// Connects to a PostgreSQL database (a libpq connection URI); throws DbError.
std::unique_ptr<Db> openPostgres(const std::string& uri);

// A transaction for the life of the object: rolled back unless committed. On SQLite a write
// transaction takes the write lock at the start (BEGIN IMMEDIATE), so two processes never
// deadlock on an upgrade from read to write; the busy timeout makes the second one wait. On
// PostgreSQL every transaction is SERIALIZABLE: it commits only when its outcome is the one of
// some serial order, else it fails with DbError::retry() and the request runs again.
class Transaction {
  public:
    using Kind = Db::TxKind;
    Transaction(Db& db, Kind kind) : db_(db) {
        db_.begin(kind);
        open_ = true;
    }
    ~Transaction() {
        if (open_) db_.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        open_ = false;
        db_.commit();
    }

  private:
    Db& db_;
    bool open_ = false;
};

}  // namespace backend::sql
