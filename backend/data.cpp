// Per-player data: keyed values, private or public.
#include "backend/service_impl.h"

namespace backend {

using Kind = sql::Transaction::Kind;

// Reads and writes one player's keyed records, each request inside the transaction that run opens.
// Both update requests authenticate, take the player's turn and end in applyUserData, which checks
// the whole request before its first write, then stores it in one PostgreSQL statement or row by
// row. The key limit is checked after the writes, so it relies on a refusal undoing the
// transaction. A paid update also compares stored values and changes currencies first, in the same
// transaction.
void Service::Impl::writeUserData(const std::string& playerId, const std::string& key,
                                  const std::string& value, bool isPublic) {
    db.query(
          "INSERT INTO user_data (player_id, key, value, public, updated_at) "
          "VALUES (?, ?, ?, ?, ?) ON CONFLICT (player_id, key) DO UPDATE SET "
          "value = excluded.value, public = excluded.public, updated_at = excluded.updated_at")
        .bind(1, playerId)
        .bind(2, key)
        .bind(3, value)
        .bind(4, isPublic ? 1 : 0)
        .bind(5, nowTicks())
        .run();
}

Outcome<UserDataResult> Service::getUserData(const std::string& ticket,
                                             const GetUserDataRequest& req) {
    Impl& m = *impl_;
    // A player reading its own records runs one statement (PostgreSQL): its own transaction.
    const Kind kind = req.playerId.empty() ? Kind::ReadOneCall : Kind::Read;
    return m.run<UserDataResult>("getUserData", kind, [&] {
        const std::string& caller = m.authenticate(ticket);
        // An empty player id means the caller; naming the caller's own id counts as own too.
        std::string target = req.playerId.empty() ? caller : req.playerId;
        bool own = target == caller;
        if (req.keys.size() > limits::kMaxKeysPerPlayer) {
            refuse(errc::InvalidParams, "too many keys requested");
        }
        if (!own) m.requireAccount(target);
        UserDataResult r;
        r.playerId = target;
        // Reads columns by position, so the three queries below must all select key, value,
        // public, updated_at in this order.
        auto add = [&](sql::Query& q) {
            std::string key = q.text(0);
            UserDataRecord rec;
            rec.value = q.text(1);
            rec.permission = q.int64(2) != 0 ? Permission::Public : Permission::Private;
            rec.lastUpdated = fromTicks(q.int64(3));
            // One private key of another player refuses the whole request, not just that key.
            if (!own && rec.permission == Permission::Private) {
                refuse(errc::PermissionDenied, "the key " + key + " is private");
            }
            r.data[key] = std::move(rec);
        };
        if (req.keys.empty()) {
            auto q = m.db.query(
                "SELECT key, value, public, updated_at FROM user_data WHERE player_id = ? "
                "AND (public = 1 OR ? = 1)");
            // Binding 1 for the owner makes the OR true for every row. Binding 0 leaves only
            // public rows, so a listing without keys omits another player's private records
            // instead of refusing.
            q.bind(1, target).bind(2, own ? 1 : 0);
            while (q.next()) add(q);
        } else if (m.db.dialect() == sql::Dialect::Postgres) {
            // Every key in one round trip.
            auto q = m.db.query(
                "SELECT key, value, public, updated_at FROM user_data "
                "WHERE player_id = ? AND key = ANY (?::text[])");
            q.bind(1, target).bind(2, sql::postgresArray(std::vector<std::string_view>(
                                          req.keys.begin(), req.keys.end())));
            while (q.next()) add(q);
        } else {
            // A key that is not stored yields no row and is simply absent from the result, as in
            // the PostgreSQL branch.
            for (const std::string& key : req.keys) {
                auto q = m.db.query(
                    "SELECT key, value, public, updated_at FROM user_data "
                    "WHERE player_id = ? AND key = ?");
                q.bind(1, target).bind(2, key);
                if (q.next()) add(q);
            }
        }
        return r;
    });
}

// Must run inside the caller's transaction with the player's turn taken, as both callers do.
void Service::Impl::applyUserData(const std::string& player, const UpdateUserDataRequest& req) {
    checkOwnTarget(req.playerId, player, "write data");
    // Writes and removals share one limit: 3 written and 2 removed count as 5.
    if (req.data.size() + req.keysToRemove.size() > limits::kMaxKeysPerUpdate) {
        refuse(errc::InvalidParams, "too many keys in one update");
    }
    for (const auto& [key, value] : req.data) {
        if (!text::validKey(key)) refuse(errc::InvalidParams, "invalid key: " + key);
        if (value.size() > limits::kMaxValueBytes) {
            refuse(errc::ValueTooLarge, "value of " + key + " is larger than 256 KiB");
        }
    }
    for (const std::string& key : req.keysToRemove) {
        if (!text::validKey(key)) refuse(errc::InvalidParams, "invalid key: " + key);
        // Writes run before deletes below, so without this check the removal would silently win.
        if (req.data.count(key) != 0) {
            refuse(errc::InvalidParams, "key both written and removed: " + key);
        }
    }
    // The permission covers every key written, and an absent one means private: rewriting a public
    // key without it makes the key private.
    bool isPublic = req.permission.value_or(Permission::Private) == Permission::Public;
    // True means the records are written and the key limit is already checked there.
    if (writeUserDataAtOnce(player, req, isPublic)) return;
    for (const auto& [key, value] : req.data) writeUserData(player, key, value, isPublic);
    for (const std::string& key : req.keysToRemove) {
        db.query("DELETE FROM user_data WHERE player_id = ? AND key = ?")
            .bind(1, player)
            .bind(2, key)
            .run();
    }
    // Counting after both writes and removals lets a full player swap keys: 64 held, one added and
    // one removed gives 64 and passes, while one added alone gives 65 and is refused.
    auto q = db.query("SELECT COUNT(*) FROM user_data WHERE player_id = ?");
    q.bind(1, player);
    q.next();
    if (static_cast<std::size_t>(q.int64(0)) > limits::kMaxKeysPerPlayer) {
        refuse(errc::ValueTooLarge, "a player holds at most 64 keys");
    }
}

// Returns false before touching the store when the request has removals, has no data or runs on
// another dialect; the caller then goes row by row.
bool Service::Impl::writeUserDataAtOnce(const std::string& player, const UpdateUserDataRequest& req,
                                        bool isPublic) {
    if (db.dialect() != sql::Dialect::Postgres || !req.keysToRemove.empty() || req.data.empty())
        return false;
    // Parallel arrays: unnest pairs keys and values by position. The views point into req.data,
    // which outlives the query.
    std::vector<std::string_view> keys, values;
    for (const auto& [key, value] : req.data) {
        keys.push_back(key);
        values.push_back(value);
    }
    // Every record in one statement, with the count of keys the player holds after it: the
    // statement's snapshot is the one before its writes, so the count is the keys held before
    // and the written keys that were not among them.
    auto q = db.query(
        "WITH up AS (INSERT INTO user_data (player_id, key, value, public, updated_at) "
        "SELECT ?1::text, t.k, t.v, ?4::bigint, ?5::bigint FROM unnest(?2::text[], ?3::text[]) AS "
        "t(k, v) "
        "ON CONFLICT (player_id, key) DO UPDATE SET value = excluded.value, "
        "public = excluded.public, updated_at = excluded.updated_at RETURNING 1) "
        "SELECT (SELECT COUNT(*) FROM user_data WHERE player_id = ?1) + "
        "(SELECT COUNT(*) FROM unnest(?2::text[]) AS n(k) WHERE NOT EXISTS "
        "(SELECT 1 FROM user_data u WHERE u.player_id = ?1 AND u.key = n.k)), "
        "(SELECT COUNT(*) FROM up)");
    q.bind(1, player).bind(2, sql::postgresArray(keys)).bind(3, sql::postgresArray(values));
    q.bind(4, isPublic ? 1 : 0).bind(5, nowTicks());
    // The outer SELECT has no FROM clause, so it yields exactly one row.
    q.next();
    // With 60 keys held and 5 written, 2 of them already held, the count is 60 + 3 = 63 and
    // passes; with 62 held it is 65 and is refused.
    if (static_cast<std::size_t>(q.int64(0)) > limits::kMaxKeysPerPlayer) {
        refuse(errc::ValueTooLarge, "a player holds at most 64 keys");
    }
    return true;
}

Outcome<Unit> Service::updateUserData(const std::string& ticket, const UpdateUserDataRequest& req) {
    Impl& m = *impl_;
    return m.run<Unit>("updateUserData", Kind::WriteLocked, [&] {
        const std::string& player = m.authenticate(ticket);
        // Taken before applyUserData so that its key count is read within the player's turn.
        m.takePlayerTurn(player);
        m.applyUserData(player, req);
        return Unit{};
    });
}

Outcome<PaidUpdateResult> Service::updateUserDataAndCurrencies(const std::string& ticket,
                                                               const PaidUpdateRequest& req) {
    Impl& m = *impl_;
    return m.run<PaidUpdateResult>("updateUserDataAndCurrencies", Kind::WriteLocked, [&] {
        const std::string& player = m.authenticate(ticket);
        m.takePlayerTurn(player);
        return m.applyPaidUpdate(player, req);
    });
}

PaidUpdateResult Service::Impl::applyPaidUpdate(const std::string& player,
                                                const PaidUpdateRequest& req) {
    // applyUserData repeats this check, but only after currencies have changed; here it comes
    // before any read or write.
    checkOwnTarget(req.data.playerId, player, "write data");
    if (req.currencies.size() > limits::kMaxKeysPerUpdate) {
        refuse(errc::InvalidParams, "too many currency changes in one update");
    }
    for (const auto& [key, expected] : req.expectData) {
        if (!text::validKey(key)) refuse(errc::InvalidParams, "invalid key: " + key);
        auto q = db.query("SELECT value FROM user_data WHERE player_id = ? AND key = ?");
        q.bind(1, player).bind(2, key);
        const bool stored = q.next();
        // A key that is not stored matches only an empty expected value. A stored empty value
        // matches it as well, so the two cases are not told apart.
        if (stored ? q.text(0) != expected : !expected.empty()) {
            refuse(errc::DataChanged, "the stored value of " + key + " has changed");
        }
    }
    PaidUpdateResult r;
    // Changes apply in list order, and the results keep that order. A zero amount is refused when
    // reached, possibly after earlier changes were made.
    for (const CurrencyDelta& d : req.currencies) {
        if (d.amount == 0) refuse(errc::InvalidParams, "a currency change of zero");
        r.currencies.push_back(applyCurrencyChange(player, d.currency, d.amount));
    }
    // A refusal in here, such as an invalid key, must also undo the currency changes above, which
    // is why both share one transaction.
    applyUserData(player, req.data);
    return r;
}

}  // namespace backend
