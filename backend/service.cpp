// The service core: the store, sessions and the local administration requests.
#include "backend/service.h"

#include <chrono>
#include <random>
#include <thread>

#include <sqlite3.h>

#include "backend/service_impl.h"

namespace backend {

using Kind = sql::Transaction::Kind;

namespace {

// One word from the device per call. The constructor calls this three times: once to initialise
// the generator, then twice for the wider seed that replaces it.
std::random_device::result_type seedWord() {
    std::random_device rd;
    return rd();
}

}  // namespace

// ---- Impl -------------------------------------------------------------------------------------

Service::Impl::Impl(ServiceOptions opts)
    : options(std::move(opts)),
      store(options.postgresUri.empty()
                ? sql::openSqlite(options.databasePath, options.busyTimeoutMs)
                : sql::openPostgres(options.postgresUri)),
      db(*store),
      rng(seedWord()) {
    // Two words fill one 64-bit seed, one in the upper half and one in the lower. The cast comes
    // before the shift because shifting a 32-bit word by 32 is undefined.
    rng.seed((static_cast<std::uint64_t>(seedWord()) << 32) ^ seedWord());
}

// Each 64-bit draw yields up to 16 digits, taken four bits at a time from the low end. Asking for
// 20 digits draws twice and uses four digits of the second word. Zero gives an empty string; a
// negative count must not be passed, since the reserve would turn it into a huge size.
std::string Service::Impl::randomHex(int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(static_cast<std::size_t>(digits));
    while (static_cast<int>(s.size()) < digits) {
        std::uint64_t word = rng();
        for (int i = 0; i < 16 && static_cast<int>(s.size()) < digits; ++i) {
            s.push_back(kHex[word & 0xF]);
            word >>= 4;
        }
    }
    return s;
}

// The pause is drawn from 0 to 200 microseconds times the attempt, so 0..200 after the first and
// 0..1000 after the fifth. Widening the range spreads out requests that keep colliding.
void Service::Impl::backOff(int attempt) {
    std::this_thread::sleep_for(
        std::chrono::microseconds(rng() % (200 * static_cast<std::uint64_t>(attempt) + 1)));
}

// The result refers into the session map, so it holds only while that entry stays and is not
// rebound. An unknown ticket leaves by exception, which is why callers do this inside run().
const std::string& Service::Impl::authenticate(const std::string& ticket) const {
    auto it = sessions.find(ticket);
    if (it == sessions.end()) refuse(errc::NotSignedIn, "not signed in");
    return it->second;
}

bool Service::Impl::accountExists(const std::string& playerId) {
    auto q = db.query("SELECT 1 FROM accounts WHERE id = ?");
    q.bind(1, playerId);
    return q.next();
}

void Service::Impl::requireAccount(const std::string& playerId) {
    if (!accountExists(playerId)) refuse(errc::AccountNotFound, "no such player");
}

void Service::Impl::takePlayerTurn(const std::string& playerId) {
    // SQLite's writers take turns on the whole store already.
    if (db.dialect() != sql::Dialect::Postgres) return;
    // Setting the id to itself changes no data but locks the row until the transaction ends, so a
    // second writer for the same player waits here.
    db.query("UPDATE accounts SET id = id WHERE id = ?").bind(1, playerId).run();
    // No row touched means no such account, so on PostgreSQL this doubles as the existence check.
    // On SQLite the early return skips it.
    if (db.changes() == 0) refuse(errc::AccountNotFound, "no such player");
}

// ---- Service ----------------------------------------------------------------------------------

std::string databasePathIn(const std::string& dataDirectory) {
    // An empty directory gives a path relative to the working directory. "saves" and "saves/" both
    // give "saves/backend.db".
    if (dataDirectory.empty()) return "backend.db";
    if (dataDirectory.back() == '/') return dataDirectory + "backend.db";
    return dataDirectory + "/backend.db";
}

bool postgresStoreAvailable() {
    return true;
}

namespace {

// SQLite's extended codes keep the primary code in their low byte, so the mask folds them
// together: 517 (a busy snapshot) becomes 5, SQLITE_BUSY.
StoreOpenError::Reason reasonOf(int code) {
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return StoreOpenError::Reason::Busy;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return StoreOpenError::Reason::Damaged;
        default:
            return StoreOpenError::Reason::Unusable;
    }
}

}  // namespace

Service::Service(ServiceOptions options) {
    // The order matters: the mark is taken before anything is written, and migration comes last.
    // When this constructor throws, the destructor does not run, so no clean-close mark is left,
    // but impl_ is still destroyed and closes the store.
    try {
        impl_ = std::make_unique<Impl>(std::move(options));
        // A store its last service closed cleanly, unchanged since, needs no check; any other
        // (a crash, a power cut, another program's hand, a copy) is checked whole first.
        // With checkInBackground that check runs after opening, before the first request.
        if (!impl_->takeCleanCloseMark()) {
            if (impl_->options.checkInBackground && impl_->schemaCurrent()) {
                impl_->startBackgroundCheck();
            } else {
                impl_->checkStore();
            }
        }
        impl_->migrate();
    } catch (const StoreOpenError&) {
        // impl_ is null when opening itself failed. This handler stands before the one for
        // std::exception, which would otherwise catch the same error and replace its reason with
        // Unusable.
        if (impl_) impl_->db.leaveFileAsItIs();
        throw;
    } catch (const sql::DbError& e) {
        if (impl_) impl_->db.leaveFileAsItIs();
        throw StoreOpenError(reasonOf(e.code()), std::string("backend store: ") + e.what());
    } catch (const std::exception& e) {
        if (impl_) impl_->db.leaveFileAsItIs();
        throw StoreOpenError(StoreOpenError::Reason::Unusable,
                             std::string("backend store: ") + e.what());
    }
}

Service::~Service() {
    // Waits for a background check still running, so the mark is never written before its outcome
    // is known.
    if (!impl_) return;
    // A damaged store is left as it was, without the mark of a clean close.
    if (impl_->finishCheck() == StoreCheck::Damaged) {
        impl_.reset();
        return;
    }
    const bool file = impl_->options.postgresUri.empty() && !impl_->db.inMemory();
    // Copied because the next step destroys the options. The mark records the file's size and
    // time, so it can be made only after the connection has closed and stopped changing the file.
    const std::string path = impl_->options.databasePath;
    impl_.reset();
    if (file) Impl::markCleanClose(path);
}

const std::string& Service::titleId() const {
    return impl_->titleId;
}
std::string Service::tagPrefix() const {
    return "title." + impl_->titleId + ".";
}
TimePoint Service::now() const {
    return impl_->now();
}

void Service::setBusyTimeout(int milliseconds) {
    // Both places need the value: the option bounds how long run() keeps retrying, and the
    // connection has its own wait for a lock.
    impl_->options.busyTimeoutMs = milliseconds;
    impl_->db.setBusyTimeout(milliseconds);
}

StoreCheck Service::storeCheck() const {
    return impl_->checkState;
}

StoreCheck Service::awaitStoreCheck() {
    return impl_->finishCheck();
}

void Service::setBeforeCommitHook(std::function<void(std::string_view)> hook) {
    // An empty function removes the hook, since run() tests it before calling.
    impl_->beforeCommit = std::move(hook);
}

// ---- local administration ---------------------------------------------------------------------

Outcome<std::vector<AccountSummary>> Service::listAccounts(int limit) {
    Impl& m = *impl_;
    return m.run<std::vector<AccountSummary>>("listAccounts", Kind::Read, [&] {
        std::vector<AccountSummary> out;
        // The id settles the order of accounts created at the same moment, so a limited list is
        // the same each time.
        auto q = m.db.query(
            "SELECT id, custom_id, display_name FROM accounts ORDER BY created_at, id LIMIT ?");
        q.bind(1, limit);
        while (q.next()) out.push_back(AccountSummary{q.text(0), q.text(1), q.optText(2)});
        return out;
    });
}

Outcome<std::vector<CurrencySettings>> Service::currencySettings() {
    Impl& m = *impl_;
    return m.run<std::vector<CurrencySettings>>("currencySettings", Kind::Read, [&] {
        std::vector<CurrencySettings> out;
        auto q = m.db.query(
            "SELECT code, initial, recharge_max, recharge_seconds FROM currencies ORDER BY code");
        while (q.next()) {
            out.push_back(CurrencySettings{q.text(0), static_cast<std::int32_t>(q.int64(1)),
                                           static_cast<std::int32_t>(q.int64(2)),
                                           static_cast<std::int32_t>(q.int64(3))});
        }
        return out;
    });
}

Outcome<std::vector<StatisticSettings>> Service::statisticSettings() {
    Impl& m = *impl_;
    return m.run<std::vector<StatisticSettings>>("statisticSettings", Kind::Read, [&] {
        std::vector<StatisticSettings> out;
        // Any nonzero stored value reads as weekly.
        auto q = m.db.query("SELECT name, weekly FROM statistic_defs ORDER BY name");
        while (q.next()) out.push_back(StatisticSettings{q.text(0), q.int64(1) != 0});
        return out;
    });
}

}  // namespace backend
