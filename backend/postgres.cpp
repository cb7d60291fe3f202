// The PostgreSQL engine of the store layer, over libpq: one connection, statements prepared once
// per connection, every value sent as a text parameter (never spliced into the SQL). libpq is
// opened when the first PostgreSQL store is, so a game on its SQLite file never loads it and
// the twenty libraries it brings (Kerberos, LDAP, TLS).
#include <dlfcn.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "backend/sql.h"

namespace backend::sql {

namespace {

// The libpq functions this engine calls, found once in the library opened at first use; null
// members when it could not be opened (`loaded` false, `error` says why).
struct LibPq {
    decltype(&::PQclear) PQclear = nullptr;
    decltype(&::PQcmdTuples) PQcmdTuples = nullptr;
    decltype(&::PQconnectdb) PQconnectdb = nullptr;
    decltype(&::PQenterPipelineMode) PQenterPipelineMode = nullptr;
    decltype(&::PQerrorMessage) PQerrorMessage = nullptr;
    decltype(&::PQexec) PQexec = nullptr;
    decltype(&::PQexecPrepared) PQexecPrepared = nullptr;
    decltype(&::PQexitPipelineMode) PQexitPipelineMode = nullptr;
    decltype(&::PQfinish) PQfinish = nullptr;
    decltype(&::PQgetResult) PQgetResult = nullptr;
    decltype(&::PQgetisnull) PQgetisnull = nullptr;
    decltype(&::PQgetlength) PQgetlength = nullptr;
    decltype(&::PQgetvalue) PQgetvalue = nullptr;
    decltype(&::PQntuples) PQntuples = nullptr;
    decltype(&::PQpipelineSync) PQpipelineSync = nullptr;
    decltype(&::PQprepare) PQprepare = nullptr;
    decltype(&::PQputCopyData) PQputCopyData = nullptr;
    decltype(&::PQputCopyEnd) PQputCopyEnd = nullptr;
    decltype(&::PQresultErrorField) PQresultErrorField = nullptr;
    decltype(&::PQresultErrorMessage) PQresultErrorMessage = nullptr;
    decltype(&::PQresultStatus) PQresultStatus = nullptr;
    decltype(&::PQsendQueryParams) PQsendQueryParams = nullptr;
    decltype(&::PQsendQueryPrepared) PQsendQueryPrepared = nullptr;
    decltype(&::PQsetNoticeProcessor) PQsetNoticeProcessor = nullptr;
    decltype(&::PQstatus) PQstatus = nullptr;
    bool loaded = false;
    std::string error;
};

const LibPq& pq() {
    static LibPq f;
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            const char* why = dlerror();
            f.error = why != nullptr ? why : "libpq.so.5 not found";
            return;
        }
        bool all = true;
        const auto load = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            if (fn == nullptr) {
                all = false;
                if (f.error.empty()) f.error = std::string("libpq has no ") + name;
            }
        };
        load(f.PQclear, "PQclear");
        load(f.PQcmdTuples, "PQcmdTuples");
        load(f.PQconnectdb, "PQconnectdb");
        load(f.PQenterPipelineMode, "PQenterPipelineMode");
        load(f.PQerrorMessage, "PQerrorMessage");
        load(f.PQexec, "PQexec");
        load(f.PQexecPrepared, "PQexecPrepared");
        load(f.PQexitPipelineMode, "PQexitPipelineMode");
        load(f.PQfinish, "PQfinish");
        load(f.PQgetResult, "PQgetResult");
        load(f.PQgetisnull, "PQgetisnull");
        load(f.PQgetlength, "PQgetlength");
        load(f.PQgetvalue, "PQgetvalue");
        load(f.PQntuples, "PQntuples");
        load(f.PQpipelineSync, "PQpipelineSync");
        load(f.PQprepare, "PQprepare");
        load(f.PQputCopyData, "PQputCopyData");
        load(f.PQputCopyEnd, "PQputCopyEnd");
        load(f.PQresultErrorField, "PQresultErrorField");
        load(f.PQresultErrorMessage, "PQresultErrorMessage");
        load(f.PQresultStatus, "PQresultStatus");
        load(f.PQsendQueryParams, "PQsendQueryParams");
        load(f.PQsendQueryPrepared, "PQsendQueryPrepared");
        load(f.PQsetNoticeProcessor, "PQsetNoticeProcessor");
        load(f.PQstatus, "PQstatus");
        f.loaded = all;
    });
    return f;
}

// SQLSTATEs after which the whole transaction may simply run again: a serialization failure,
// a deadlock, and a unique key taken by a transaction that committed meanwhile (the request's
// own checks see that row on the next run and answer as they would have).
bool retryable(const char* state) {
    if (state == nullptr) return false;
    std::string_view s(state);
    return s == "40001" || s == "40P01" || s == "23505";
}

// "?" and "?N" as "$N", outside quoted text.
std::string numbered(const char* sql) {
    std::string out;
    int highest = 0;
    char quote = 0;
    for (const char* p = sql; *p != '\0'; ++p) {
        char c = *p;
        if (quote != 0) {
            if (c == quote) quote = 0;
            out += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
            continue;
        }
        if (c != '?') {
            out += c;
            continue;
        }
        int n = 0;
        while (p[1] >= '0' && p[1] <= '9') n = n * 10 + (*++p - '0');
        if (n == 0) n = highest + 1;
        if (n > highest) highest = n;
        out += '$';
        out += std::to_string(n);
    }
    return out;
}

// The statements that open a transaction, sent only with the transaction's first statement (one
// round trip for both) and not at all when nothing runs in it.
struct PendingBegin {
    std::vector<const char*> statements;
    bool empty() const { return statements.empty(); }
};

[[noreturn]] void throwResult(PGresult* r, const char* what) {
    std::string msg = pq().PQresultErrorMessage(r);
    bool retry = retryable(pq().PQresultErrorField(r, PG_DIAG_SQLSTATE));
    const int status = static_cast<int>(pq().PQresultStatus(r));
    pq().PQclear(r);
    throw DbError(status, what + msg, retry);
}

bool succeeded(const PGresult* r) {
    const ExecStatusType st = pq().PQresultStatus(r);
    return st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK;
}

class PgStatement final : public Statement {
  public:
    PgStatement(PGconn* conn, std::string name, int params, int* changes, PendingBegin* pending)
        : conn_(conn),
          name_(std::move(name)),
          values_(params),
          changes_(changes),
          pending_(pending) {}
    ~PgStatement() override { pq().PQclear(result_); }

    void bindInt(int index, std::int64_t value) override { slot(index) = std::to_string(value); }
    void bindText(int index, std::string_view text) override { slot(index) = std::string(text); }
    void bindNull(int index) override { slot(index).reset(); }

    bool step() override {
        if (result_ == nullptr) execute();
        return ++row_ < pq().PQntuples(result_);
    }
    std::int64_t int64(int column) const override {
        const char* v = pq().PQgetvalue(result_, row_, column);
        if (v[0] == 't' && v[1] == '\0') return 1;  // a boolean
        if (v[0] == 'f' && v[1] == '\0') return 0;
        return std::strtoll(v, nullptr, 10);
    }
    std::string text(int column) const override {
        return std::string(pq().PQgetvalue(result_, row_, column),
                           static_cast<std::size_t>(pq().PQgetlength(result_, row_, column)));
    }
    bool isNull(int column) const override { return pq().PQgetisnull(result_, row_, column) != 0; }
    void reset() override {
        pq().PQclear(result_);
        result_ = nullptr;
        row_ = -1;
        for (auto& v : values_) v.reset();
    }

  private:
    std::optional<std::string>& slot(int index) {
        if (index < 1 || index > static_cast<int>(values_.size())) {
            throw DbError(0, "bind: no parameter " + std::to_string(index));
        }
        return values_[static_cast<std::size_t>(index - 1)];
    }

    void execute() {
        std::vector<const char*> ptrs;
        std::vector<int> lengths;
        ptrs.reserve(values_.size());
        for (const auto& v : values_) {
            ptrs.push_back(v ? v->c_str() : nullptr);
            lengths.push_back(v ? static_cast<int>(v->size()) : 0);
        }
        PGresult* r = pending_->empty()
                          ? pq().PQexecPrepared(conn_, name_.c_str(), static_cast<int>(ptrs.size()),
                                                ptrs.data(), lengths.data(), nullptr, 0)
                          : withBegin(ptrs, lengths);
        if (r == nullptr) throw DbError(0, std::string("step: ") + pq().PQerrorMessage(conn_));
        if (!succeeded(r)) throwResult(r, "step: ");
        result_ = r;
        *changes_ = std::atoi(pq().PQcmdTuples(result_));
    }

    // The transaction's opening statements and this one in one pipeline: one round trip.
    // Answers this statement's result, or the first failure of the opening ones.
    PGresult* withBegin(const std::vector<const char*>& ptrs, const std::vector<int>& lengths) {
        std::vector<const char*> opening = std::move(pending_->statements);
        pending_->statements.clear();
        if (pq().PQenterPipelineMode(conn_) != 1)
            throw DbError(0, std::string("step: ") + pq().PQerrorMessage(conn_));
        bool sent = true;
        for (const char* sql : opening)
            sent = sent &&
                   pq().PQsendQueryParams(conn_, sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
        sent = sent && pq().PQsendQueryPrepared(conn_, name_.c_str(), static_cast<int>(ptrs.size()),
                                                ptrs.data(), lengths.data(), nullptr, 0);
        sent = sent && pq().PQpipelineSync(conn_);
        // Every result up to the sync, in order; a null between two of them.
        std::vector<PGresult*> results;
        int nulls = 0;
        while (nulls < 2) {
            PGresult* r = pq().PQgetResult(conn_);
            if (r == nullptr) {
                ++nulls;
                continue;
            }
            nulls = 0;
            if (pq().PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
                pq().PQclear(r);
                break;
            }
            results.push_back(r);
        }
        pq().PQexitPipelineMode(conn_);
        PGresult* answer = nullptr;
        for (PGresult* r : results) {
            if (answer == nullptr && (!succeeded(r) || r == results.back()) &&
                pq().PQresultStatus(r) != PGRES_PIPELINE_ABORTED) {
                answer = r;
            } else {
                pq().PQclear(r);
            }
        }
        if (!sent && answer == nullptr)
            throw DbError(0, std::string("step: ") + pq().PQerrorMessage(conn_));
        return answer;
    }

    PGconn* conn_;
    std::string name_;
    std::vector<std::optional<std::string>> values_;
    int* changes_;
    PendingBegin* pending_;
    PGresult* result_ = nullptr;
    int row_ = -1;
};

// Bulk rows on PostgreSQL: COPY FROM STDIN in its text form, sent in pieces of a few hundred
// kilobytes.
class PgRows final : public RowWriter {
  public:
    explicit PgRows(PGconn* conn) : conn_(conn) {}
    ~PgRows() override {
        if (open_) {
            pq().PQputCopyEnd(conn_, "rows given up");
            drain(false);
        }
    }
    void text(std::string_view value) override {
        separate();
        // The runs between the characters the text form escapes go in whole.
        std::size_t run = 0;
        for (std::size_t i = 0; i < value.size(); ++i) {
            const char* escaped = nullptr;
            switch (value[i]) {
                case '\\':
                    escaped = "\\\\";
                    break;
                case '\n':
                    escaped = "\\n";
                    break;
                case '\r':
                    escaped = "\\r";
                    break;
                case '\t':
                    escaped = "\\t";
                    break;
                default:
                    continue;
            }
            buffer_.append(value.data() + run, i - run);
            buffer_ += escaped;
            run = i + 1;
        }
        buffer_.append(value.data() + run, value.size() - run);
    }
    void integer(std::int64_t value) override {
        separate();
        buffer_ += std::to_string(value);
    }
    void null() override {
        separate();
        buffer_ += "\\N";
    }
    void endRow() override {
        buffer_ += '\n';
        first_ = true;
        if (buffer_.size() >= kPiece) send();
    }
    void finish() override {
        send();
        open_ = false;
        if (pq().PQputCopyEnd(conn_, nullptr) != 1) throw DbError(0, pq().PQerrorMessage(conn_));
        drain(true);
    }

  private:
    static constexpr std::size_t kPiece = 256 * 1024;

    void separate() {
        if (!first_) buffer_ += '\t';
        first_ = false;
    }
    void send() {
        if (buffer_.empty()) return;
        if (pq().PQputCopyData(conn_, buffer_.data(), static_cast<int>(buffer_.size())) != 1) {
            throw DbError(0, pq().PQerrorMessage(conn_));
        }
        buffer_.clear();
    }
    // The COPY's outcome; throws the store's refusal of the rows when asked to.
    void drain(bool raise) {
        std::string error;
        bool retry = false;
        while (PGresult* r = pq().PQgetResult(conn_)) {
            if (pq().PQresultStatus(r) != PGRES_COMMAND_OK && error.empty()) {
                error = pq().PQresultErrorMessage(r);
                retry = retryable(pq().PQresultErrorField(r, PG_DIAG_SQLSTATE));
            }
            pq().PQclear(r);
        }
        if (raise && !error.empty()) {
            throw DbError(0, "copy: " + error, retry);
        }
    }

    PGconn* conn_;
    std::string buffer_;
    bool first_ = true;
    bool open_ = true;
};

class PgDb final : public Db {
  public:
    explicit PgDb(const std::string& uri) {
        if (!pq().loaded) throw DbError(0, "cannot connect to the PostgreSQL store: " + pq().error);
        conn_ = pq().PQconnectdb(uri.c_str());
        if (pq().PQstatus(conn_) != CONNECTION_OK) {
            std::string msg = pq().PQerrorMessage(conn_);
            pq().PQfinish(conn_);
            conn_ = nullptr;
            throw DbError(0, "cannot connect to the PostgreSQL store: " + msg);
        }
        pq().PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
        exec("SET client_min_messages = warning");
        // The store's statements each read a few rows by index: workers started for one cost
        // more than they save, and the planner's guesses on row comparisons start them.
        exec("SET max_parallel_workers_per_gather = 0");
        // Nor is compiling a statement to machine code worth its milliseconds; the planner's
        // estimate of a plan made for any parameters (a store function's) can ask for it.
        exec("SET jit = off");
    }
    ~PgDb() override {
        cache_.clear();
        pq().PQfinish(conn_);
    }

    Dialect dialect() const override { return Dialect::Postgres; }

    void exec(const char* sql) override {
        if (alone_ && std::string_view(sql) == "COMMIT") {
            // Each statement of a ReadOneCall was its own transaction.
            alone_ = false;
            changes_ = 0;
            return;
        }
        std::string withBegin;
        if (!pending_.empty()) {
            // A transaction in which nothing ran commits nothing.
            if (std::string_view(sql) == "COMMIT") {
                pending_.statements.clear();
                changes_ = 0;
                return;
            }
            for (const char* opening : pending_.statements)
                withBegin += std::string(opening) + "; ";
            withBegin += sql;
            pending_.statements.clear();
            sql = withBegin.c_str();
        }
        PGresult* r = pq().PQexec(conn_, sql);
        ExecStatusType st = pq().PQresultStatus(r);
        // A migration step with nothing to do on this engine is empty text.
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY) {
            std::string msg = pq().PQresultErrorMessage(r);
            if (msg.empty()) msg = pq().PQerrorMessage(conn_);
            bool retry = retryable(pq().PQresultErrorField(r, PG_DIAG_SQLSTATE));
            pq().PQclear(r);
            throw DbError(static_cast<int>(st), msg, retry);
        }
        changes_ = std::atoi(pq().PQcmdTuples(r));
        pq().PQclear(r);
    }
    std::unique_ptr<RowWriter> appendRows(const char* table, const char* columns) override {
        if (!pending_.empty()) {
            // The transaction opens first: a COPY goes alone.
            std::string opening;
            for (const char* statement : pending_.statements)
                opening += std::string(statement) + ";";
            pending_.statements.clear();
            exec(opening.c_str());
        }
        std::string sql = std::string("COPY ") + table + " (" + columns + ") FROM STDIN";
        PGresult* r = pq().PQexec(conn_, sql.c_str());
        ExecStatusType st = pq().PQresultStatus(r);
        if (st != PGRES_COPY_IN) {
            std::string msg = pq().PQresultErrorMessage(r);
            bool retry = retryable(pq().PQresultErrorField(r, PG_DIAG_SQLSTATE));
            pq().PQclear(r);
            throw DbError(static_cast<int>(st), "copy: " + msg, retry);
        }
        pq().PQclear(r);
        return std::make_unique<PgRows>(conn_);
    }
    int changes() const override { return changes_; }
    void setBusyTimeout(int milliseconds) override {
        // How long a statement waits for a row lock another transaction holds.
        std::string sql = "SET lock_timeout = " + std::to_string(milliseconds);
        exec(sql.c_str());
    }

    // A superuser's bulk transactions skip the per-row reference checks (the triggers of the
    // foreign keys, as a restore of a dump does): each one is a query per row, most of the
    // cost of the rows. Other users check every reference.
    void bulk(bool on) override {
        if (on && !superuser_) {
            PGresult* r = pq().PQexec(conn_, "SELECT current_setting('is_superuser')");
            superuser_ = pq().PQresultStatus(r) == PGRES_TUPLES_OK && pq().PQntuples(r) == 1 &&
                                 std::string_view(pq().PQgetvalue(r, 0, 0)) == "on"
                             ? 1
                             : -1;
            pq().PQclear(r);
        }
        bulk_ = on;
    }

    // Statistic writes hold a share of the table (write_statistics): this turn waits for
    // them, and they for it.
    void boardsTurn() override { exec("LOCK TABLE rank_nodes IN EXCLUSIVE MODE"); }

    // The transaction opens with its first statement (PendingBegin).
    void begin(TxKind kind) override {
        beginStatements(kind);
        if (bulk_ && superuser_ > 0 && kind != TxKind::Read && kind != TxKind::ReadOneCall) {
            pending_.statements.push_back("SET LOCAL session_replication_role = replica");
        }
    }
    void beginStatements(TxKind kind) {
        alone_ = false;
        switch (kind) {
            case TxKind::ReadOneCall:
                alone_ = true;
                break;
            case TxKind::Read:
                pending_.statements = {"BEGIN ISOLATION LEVEL SERIALIZABLE READ ONLY"};
                break;
            case TxKind::Write:
                pending_.statements = {"BEGIN ISOLATION LEVEL SERIALIZABLE"};
                break;
            case TxKind::WriteLocked:
                pending_.statements = {"BEGIN ISOLATION LEVEL READ COMMITTED"};
                break;
            case TxKind::WriteOwn:
                pending_.statements = {"BEGIN ISOLATION LEVEL REPEATABLE READ"};
                break;
            case TxKind::WriteBoards:
                pending_.statements = {"BEGIN ISOLATION LEVEL READ COMMITTED"};
                break;
        }
    }
    void rollback() noexcept override {
        if (alone_) {
            alone_ = false;
            return;
        }
        if (!pending_.empty()) {
            pending_.statements.clear();
            return;
        }
        pq().PQclear(pq().PQexec(conn_, "ROLLBACK"));
    }

  protected:
    Statement* prepare(const char* sql) override {
        auto it = cache_.find(sql);
        if (it != cache_.end()) return it->second.get();
        std::string text = numbered(sql);
        int params = 0;
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != '$') continue;
            int n = 0;
            for (std::size_t j = i + 1; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j) {
                n = n * 10 + (text[j] - '0');
            }
            if (n > params) params = n;
        }
        std::string name = "s" + std::to_string(cache_.size());
        PGresult* r = pq().PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr);
        if (pq().PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::string msg = pq().PQresultErrorMessage(r);
            bool retry = retryable(pq().PQresultErrorField(r, PG_DIAG_SQLSTATE));
            pq().PQclear(r);
            throw DbError(0, "prepare: " + msg, retry);
        }
        pq().PQclear(r);
        it = cache_
                 .emplace(sql,
                          std::make_unique<PgStatement>(conn_, name, params, &changes_, &pending_))
                 .first;
        return it->second.get();
    }

  private:
    PGconn* conn_ = nullptr;
    int changes_ = 0;
    bool bulk_ = false;
    int superuser_ = 0;  // 0 not asked yet, 1 yes, -1 no
    PendingBegin pending_;
    // In a ReadOneCall: no transaction block is open.
    bool alone_ = false;
    std::unordered_map<std::string, std::unique_ptr<PgStatement>> cache_;
};

}  // namespace

std::unique_ptr<Db> openPostgres(const std::string& uri) {
    return std::make_unique<PgDb>(uri);
}

}  // namespace backend::sql
