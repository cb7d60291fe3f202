// Players made in bulk by the operator's tools: a crowd of accounts with their records and
// board statistics, in one transaction, written as rows appended in bulk.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <set>

#include "backend/service_impl.h"

namespace backend {

using Kind = sql::Transaction::Kind;

namespace {

// ASCII letters without case, as the store compares display names.
std::string foldedName(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string hex16(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(v));
    return buf;
}

// The highest account identifier, when there is one and it reads as one of 16 hex digits.
std::optional<std::uint64_t> highestId(sql::Db& db) {
    auto q = db.query("SELECT MAX(id) FROM accounts");
    if (!q.next() || q.isNull(0)) return std::nullopt;
    const std::string id = q.text(0);
    if (id.size() != 16 || id.find_first_not_of("0123456789ABCDEF") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoull(id, nullptr, 16);
}

// The first of `values` the query finds in use. Its parameter holds them all: one JSON array
// on SQLite, one array of text on PostgreSQL (whose indexes take an array of keys at once).
std::optional<std::string> firstInUse(sql::Db& db, const char* sql,
                                      const std::vector<std::string>& values) {
    if (values.empty()) return std::nullopt;
    auto q = db.query(sql);
    if (db.dialect() == sql::Dialect::Postgres) {
        q.bind(1, sql::postgresArray(std::vector<std::string_view>(values.begin(), values.end())));
    } else {
        q.bind(1, nlohmann::json(values).dump());
    }
    if (!q.next()) return std::nullopt;
    return q.text(0);
}

}  // namespace

std::vector<std::string> Service::Impl::makePlayers(const std::vector<NewPlayer>& players) {
    const bool pg = db.dialect() == sql::Dialect::Postgres;
    std::vector<std::string> customIds, names;
    std::set<std::string> seenIds, seenNames;
    std::vector<std::optional<std::string>> checkedNames;
    for (const NewPlayer& p : players) {
        if (p.customId.empty() || p.customId.size() > limits::kMaxCustomIdBytes ||
            !text::validUtf8(p.customId) || text::hasControl(p.customId)) {
            refuse(errc::InvalidParams, "invalid custom identifier");
        }
        if (!seenIds.insert(p.customId).second) {
            refuse(errc::InvalidParams, "custom identifier in use: " + p.customId);
        }
        customIds.push_back(p.customId);
        std::optional<std::string> name;
        if (!p.displayName.empty()) {
            name = checkedDisplayName(p.displayName);
            if (!seenNames.insert(foldedName(*name)).second) {
                refuse(errc::NameNotAvailable, "name taken: " + *name);
            }
            // PostgreSQL's key on names is the name without the case of ASCII letters.
            names.push_back(pg ? foldedName(*name) : *name);
        }
        checkedNames.push_back(std::move(name));
        if (p.publicData.size() > limits::kMaxKeysPerPlayer) {
            refuse(errc::ValueTooLarge, "a player holds at most 64 keys");
        }
        for (const auto& [key, value] : p.publicData) {
            if (!text::validKey(key)) refuse(errc::InvalidParams, "invalid key: " + key);
            if (value.size() > limits::kMaxValueBytes) refuse(errc::ValueTooLarge, key);
        }
    }
    // What is in use already is found in one query per kind, not one per player.
    const auto refuseWhatIsInUse = [&] {
        if (auto used = firstInUse(db,
                                   pg ? "SELECT custom_id FROM accounts WHERE custom_id = "
                                        "ANY(?::text[]) LIMIT 1"
                                      : "SELECT custom_id FROM accounts WHERE custom_id IN "
                                        "(SELECT value FROM json_each(?)) LIMIT 1",
                                   customIds)) {
            refuse(errc::InvalidParams, "custom identifier in use: " + *used);
        }
        if (auto used =
                firstInUse(db,
                           pg ? "SELECT display_name FROM accounts WHERE translate(display_name, "
                                "'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') = "
                                "ANY(?::text[]) LIMIT 1"
                              : "SELECT display_name FROM accounts WHERE display_name IN "
                                "(SELECT value FROM json_each(?)) LIMIT 1",
                           names)) {
            refuse(errc::NameNotAvailable, "name taken: " + *used);
        }
    };
    // On PostgreSQL a clash found by a unique key would end the transaction: it is looked
    // for first. SQLite's unique keys (the same, without the case of ASCII letters in names)
    // find it while the accounts go in.
    if (pg) refuseWhatIsInUse();

    // The crowd's identifiers are one free run from a random start, so its rows go into the
    // store's tables side by side instead of all over them.
    // On SQLite, whose writers take turns, the run follows the highest identifier where there
    // is room: its rows then go in at the end of the tables' keys, where appending is cheapest.
    const std::uint64_t count = players.size();
    std::optional<std::uint64_t> after;
    if (!pg) after = highestId(db);
    std::uint64_t first = 0;
    for (int attempt = 0;; ++attempt) {
        if (attempt > 8) throw std::runtime_error("cannot draw free account identifiers");
        if (attempt == 0 && after && *after < ~std::uint64_t{0} - count) {
            first = *after + 1;
        } else {
            first = rng();
        }
        if (first > ~std::uint64_t{0} - count) continue;
        auto q = db.query("SELECT 1 FROM accounts WHERE id >= ? AND id <= ? LIMIT 1");
        q.bind(1, hex16(first)).bind(2, hex16(first + count));
        if (!q.next()) break;
    }
    std::vector<std::string> ids;
    ids.reserve(players.size());
    for (std::uint64_t i = 0; i < count; ++i) ids.push_back(hex16(first + i));

    const std::int64_t now = nowTicks();
    const auto appendAccounts = [&] {
        auto rows =
            db.appendRows("accounts", "id, custom_id, display_name, avatar_url, created_at");
        for (std::size_t i = 0; i < players.size(); ++i) {
            const NewPlayer& p = players[i];
            rows->text(ids[i]);
            rows->text(p.customId);
            rows->optText(checkedNames[i]);
            if (p.avatarUrl.empty()) {
                rows->null();
            } else {
                rows->text(p.avatarUrl);
            }
            rows->integer(now);
            rows->endRow();
        }
        rows->finish();
    };
    if (pg) {
        appendAccounts();
    } else {
        // A clash ends the transaction (nothing of it stays), and the queries name it.
        try {
            appendAccounts();
        } catch (const sql::DbError&) {
            refuseWhatIsInUse();
            throw;
        }
    }
    {
        auto rows = db.appendRows("user_data", "player_id, key, value, public, updated_at");
        for (std::size_t i = 0; i < players.size(); ++i) {
            for (const auto& [key, value] : players[i].publicData) {
                rows->text(ids[i]);
                rows->text(key);
                rows->text(value);
                rows->integer(1);
                rows->integer(now);
                rows->endRow();
            }
        }
        rows->finish();
    }
    writeNewStatistics(ids, players);
    return ids;
}

namespace {

// The store in bulk for the life of the object (sql::Db::bulk): a crowd's rows name only the
// accounts it appends before them.
class BulkWrites {
  public:
    explicit BulkWrites(sql::Db& db) : db_(db) { db_.bulk(true); }
    ~BulkWrites() {
        try {
            db_.bulk(false);
        } catch (const std::exception&) {
            // The connection is lost; a new one starts without bulk settings.
        }
    }
    BulkWrites(const BulkWrites&) = delete;
    BulkWrites& operator=(const BulkWrites&) = delete;

  private:
    sql::Db& db_;
};

}  // namespace

Outcome<std::vector<std::string>> Service::createPlayers(const std::vector<NewPlayer>& players) {
    Impl& m = *impl_;
    std::optional<BulkWrites> bulk;
    try {
        bulk.emplace(m.db);
    } catch (const sql::DbError& e) {
        return Error{errc::StoreError, std::string("createPlayers: ") + e.what()};
    }
    return m.run<std::vector<std::string>>("createPlayers", Kind::WriteBoards,
                                           [&] { return m.makePlayers(players); });
}

}  // namespace backend
