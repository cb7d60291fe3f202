// Virtual currencies: balances, recharging currencies and changes.
#include <algorithm>
#include <climits>

#include "backend/service_impl.h"

namespace backend {

using Kind = sql::Transaction::Kind;

namespace {

// A currency that recharges gains one unit every rechargeSeconds until it reaches rechargeMax. A
// period of zero or less means it does not recharge.
struct CurrencyDef {
    std::int32_t initial = 0;
    std::int32_t rechargeMax = 0;
    std::int32_t rechargeSeconds = 0;
    bool recharges() const { return rechargeSeconds > 0; }
};

// The two fields belong together: the balance is the one reached at the anchor, so a stored pair
// must pass through recharged() before use. The balance is 64 bits wide so that a change can be
// added first and checked for range afterwards.
struct Balance {
    std::int64_t balance = 0;
    std::int64_t anchor = 0;  // ticks from which the next recharge period counts
};

CurrencyDef currencyDef(sql::Db& db, const std::string& code) {
    auto q =
        db.query("SELECT initial, recharge_max, recharge_seconds FROM currencies WHERE code = ?");
    q.bind(1, code);
    if (!q.next()) refuse(errc::UnknownCurrency, "unknown currency: " + code);
    return CurrencyDef{static_cast<std::int32_t>(q.int64(0)), static_cast<std::int32_t>(q.int64(1)),
                       static_cast<std::int32_t>(q.int64(2))};
}

// The balance at `now`, with every recharge period that has passed applied.
Balance recharged(Balance b, const CurrencyDef& def, std::int64_t now) {
    // A balance at or above the cap comes back untouched, so amounts beyond the cap are kept, not
    // trimmed. Leaving here without a recharge period also keeps the division below from dividing
    // by zero.
    if (!def.recharges() || b.balance >= def.rechargeMax) return b;
    std::int64_t period = static_cast<std::int64_t>(def.rechargeSeconds) * kTicksPerSecond;
    // A clock that reads earlier than the anchor counts as no time passed.
    std::int64_t elapsed = std::max<std::int64_t>(0, now - b.anchor);
    std::int64_t periods = elapsed / period;
    if (periods == 0) return b;
    // With a 60 second period, a cap of 5 and a balance of 2, the room is 3. After 150 seconds 2
    // periods have passed: the balance becomes 4 and the anchor moves 120 seconds. After 200
    // seconds 3 periods fill the room: the balance is 5 and the anchor is now.
    std::int64_t room = def.rechargeMax - b.balance;
    if (periods >= room) {
        b.balance = def.rechargeMax;
        b.anchor = now;
    } else {
        b.balance += periods;
        // Moves by whole periods only, so the part of a period already waited, 30 seconds in the
        // example, still counts towards the next unit.
        b.anchor += periods * period;
    }
    return b;
}

Balance storedBalance(sql::Db& db, const std::string& player, const std::string& code,
                      const CurrencyDef& def, std::int64_t createdAt) {
    auto q =
        db.query("SELECT balance, anchor FROM player_currencies WHERE player_id = ? AND code = ?");
    q.bind(1, player).bind(2, code);
    if (q.next()) return Balance{q.int64(0), q.int64(1)};
    // Without a row the player has the initial balance, counted from the account's creation, so
    // recharge since then applies. Nothing is written until the first change.
    return Balance{def.initial, createdAt};
}

std::int64_t accountCreatedAt(sql::Db& db, const std::string& player) {
    auto q = db.query("SELECT created_at FROM accounts WHERE id = ?");
    q.bind(1, player);
    if (!q.next()) refuse(errc::AccountNotFound, "no such player");
    return q.int64(0);
}

// Expects a balance already brought up to `now` and a currency that recharges. At the cap there is
// nothing to wait for: zero seconds, and the time is now.
RechargeInfo rechargeInfo(const Balance& b, const CurrencyDef& def, std::int64_t now) {
    RechargeInfo info;
    info.rechargeMax = def.rechargeMax;
    if (b.balance >= def.rechargeMax) {
        info.secondsToRecharge = 0;
        info.rechargeTime = fromTicks(now);
        return info;
    }
    std::int64_t period = static_cast<std::int64_t>(def.rechargeSeconds) * kTicksPerSecond;
    std::int64_t next = b.anchor + period;
    std::int64_t left = std::max<std::int64_t>(0, next - now);
    // Rounds up, so 29.2 seconds left are told as 30 and a client that waits that long does not
    // ask too early. The time below stays exact.
    info.secondsToRecharge =
        static_cast<std::int32_t>((left + kTicksPerSecond - 1) / kTicksPerSecond);
    info.rechargeTime = fromTicks(next);
    return info;
}

}  // namespace

// Reads, computes and writes within the caller's transaction. The caller should hold the player's
// turn, as changeCurrency does, or two changes could start from the same balance and one would be
// lost.
CurrencyResult Service::Impl::applyCurrencyChange(const std::string& player,
                                                  const std::string& currency,
                                                  std::int64_t signedAmount) {
    CurrencyDef def = currencyDef(db, currency);
    std::int64_t now = nowTicks();
    Balance before =
        recharged(storedBalance(db, player, currency, def, accountCreatedAt(db, player)), def, now);
    Balance after = before;
    after.balance += signedAmount;
    if (after.balance < 0) refuse(errc::InsufficientFunds, "not enough " + currency);
    // This bound, with the one above, is what makes the narrowing of the balance to 32 bits below
    // lossless.
    if (after.balance > INT32_MAX) refuse(errc::InvalidParams, "balance would overflow");
    // Falling below the cap starts the recharge period now.
    if (def.recharges() && before.balance >= def.rechargeMax && after.balance < def.rechargeMax) {
        // At the cap the anchor is left alone and may be hours old. Keeping it would refill the
        // spent unit on the next read.
        after.anchor = now;
    }
    // Balance and anchor are written together: the recharged balance with the old anchor would
    // have the same periods counted again.
    db.query(
          "INSERT INTO player_currencies (player_id, code, balance, anchor) "
          "VALUES (?, ?, ?, ?) ON CONFLICT (player_id, code) DO UPDATE SET "
          "balance = excluded.balance, anchor = excluded.anchor")
        .bind(1, player)
        .bind(2, currency)
        .bind(3, after.balance)
        .bind(4, after.anchor)
        .run();
    CurrencyResult r;
    r.currency = currency;
    r.balance = static_cast<std::int32_t>(after.balance);
    // The change as asked, without recharge. A stored 2 with 2 units recharged and 1 spent gives a
    // balance of 3 and a change of -1.
    r.balanceChange = static_cast<std::int32_t>(signedAmount);
    return r;
}

namespace {

Outcome<CurrencyResult> changeCurrency(Service::Impl& m, const char* name,
                                       const std::string& ticket, const CurrencyChange& c,
                                       int sign) {
    return m.run<CurrencyResult>(name, Kind::WriteLocked, [&] {
        const std::string& player = m.authenticate(ticket);
        checkOwnTarget(c.playerId, player, "change currency");
        m.takePlayerTurn(player);
        // The result is not used; the call refuses an unknown currency before the amount is
        // judged.
        currencyDef(m.db, c.currency);
        // The direction comes from `sign` alone, so a negative amount cannot turn a subtraction
        // into an addition.
        if (c.amount <= 0) refuse(errc::InvalidParams, "amount must be positive");
        return m.applyCurrencyChange(player, c.currency,
                                     sign * static_cast<std::int64_t>(c.amount));
    });
}

}  // namespace

// Recharge is computed for the answer but not stored. Later reads start from the same stored pair
// and reach a consistent result.
Outcome<InventoryResult> Service::getInventory(const std::string& ticket) {
    Impl& m = *impl_;
    return m.run<InventoryResult>("getInventory", Kind::Read, [&] {
        const std::string& player = m.authenticate(ticket);
        std::int64_t created = accountCreatedAt(m.db, player);
        // One reading of the clock serves all currencies, so their balances and times in one
        // answer agree.
        std::int64_t now = m.nowTicks();
        std::vector<std::pair<std::string, CurrencyDef>> defs;
        {
            auto q = m.db.query(
                "SELECT code, initial, recharge_max, recharge_seconds FROM currencies "
                "ORDER BY code");
            while (q.next()) {
                defs.emplace_back(q.text(0), CurrencyDef{static_cast<std::int32_t>(q.int64(1)),
                                                         static_cast<std::int32_t>(q.int64(2)),
                                                         static_cast<std::int32_t>(q.int64(3))});
            }
        }
        InventoryResult r;
        for (const auto& [code, def] : defs) {
            Balance b = recharged(storedBalance(m.db, player, code, def, created), def, now);
            r.virtualCurrency[code] = static_cast<std::int32_t>(b.balance);
            // Only currencies that recharge get an entry here, while each one has a balance.
            if (def.recharges()) r.rechargeTimes[code] = rechargeInfo(b, def, now);
        }
        return r;
    });
}

Outcome<CurrencyResult> Service::addVirtualCurrency(const std::string& ticket,
                                                    const CurrencyChange& change) {
    return changeCurrency(*impl_, "addVirtualCurrency", ticket, change, +1);
}

Outcome<CurrencyResult> Service::subtractVirtualCurrency(const std::string& ticket,
                                                         const CurrencyChange& change) {
    return changeCurrency(*impl_, "subtractVirtualCurrency", ticket, change, -1);
}

}  // namespace backend
