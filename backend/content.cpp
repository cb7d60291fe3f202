// Title content: title data, news and coupons.
#include <nlohmann/json.hpp>

#include "backend/service_impl.h"

namespace backend {

using Kind = sql::Transaction::Kind;

// An empty key list asks for the whole table. Otherwise the answer holds just the asked keys that
// have a row; a key without one is left out and is no error, so callers must look for absent
// entries themselves.
Outcome<TitleDataResult> Service::getTitleData(const std::string& ticket,
                                               const std::vector<std::string>& keys) {
    Impl& m = *impl_;
    return m.run<TitleDataResult>("getTitleData", Kind::Read, [&] {
        m.authenticate(ticket);
        // Counts the keys as sent, repeats included, which bounds the queries the loop below
        // makes: one for each key.
        if (keys.size() > limits::kMaxKeysPerPlayer) refuse(errc::InvalidParams, "too many keys");
        TitleDataResult r;
        if (keys.empty()) {
            auto q = m.db.query("SELECT key, value FROM title_data");
            while (q.next()) r.data[q.text(0)] = q.text(1);
        }
        // Runs zero times for an empty list, so the two ways of filling the answer never mix. A
        // repeated key writes the same entry again.
        for (const std::string& key : keys) {
            auto q = m.db.query("SELECT value FROM title_data WHERE key = ?");
            q.bind(1, key);
            if (q.next()) r.data[key] = q.text(0);
        }
        return r;
    });
}

Outcome<TitleNewsResult> Service::getTitleNews(const std::string& ticket, int count) {
    Impl& m = *impl_;
    return m.run<TitleNewsResult>("getTitleNews", Kind::Read, [&] {
        m.authenticate(ticket);
        if (count < 1 || count > limits::kMaxNewsItems) {
            refuse(errc::InvalidParams, "count must be 1 to 100");
        }
        TitleNewsResult r;
        // The id settles the order of news with equal timestamps, so the limit cuts at the same
        // place each time. It compares as text: "news10" comes before "news2".
        auto q = m.db.query(
            "SELECT id, timestamp, title, body FROM news ORDER BY timestamp DESC, id LIMIT ?");
        q.bind(1, count);
        while (q.next()) {
            r.news.push_back(TitleNewsItem{q.text(0), fromTicks(q.int64(1)), q.text(2), q.text(3)});
        }
        return r;
    });
}

// The request carries a code but no grants and no expected data, so the shared path records the
// redemption and lists the items without touching currencies or records.
Outcome<CouponResult> Service::redeemCoupon(const std::string& ticket, const std::string& code) {
    CouponRedeemRequest req;
    req.code = code;
    return redeemCouponWithGrant(ticket, req);
}

Outcome<CouponResult> Service::redeemCouponWithGrant(const std::string& ticket,
                                                     const CouponRedeemRequest& req) {
    Impl& m = *impl_;
    const std::string& code = req.code;
    // The player's turn orders its own redemptions and grants, and a coupon of few uses is
    // read under its row lock: each step reads what the write before it left, so players
    // redeeming one coupon at once wait for each other instead of failing each other.
    return m.run<CouponResult>("redeemCoupon", Kind::WriteLocked, [&] {
        const std::string& player = m.authenticate(ticket);
        // The grant writes the player's own rows: after its other writes of them (sql.h).
        m.takePlayerTurn(player);
        if (req.grants.size() > limits::kMaxKeysPerPlayer) {
            refuse(errc::InvalidParams, "too many grants");
        }
        // An overlong code gets the same refusal as an unknown one, without a query.
        if (code.empty() || code.size() > limits::kMaxKeyBytes) {
            refuse(errc::CouponNotFound, "no such coupon");
        }
        std::string items;
        // Stays empty when uses_left is null, which means a coupon without a limit: it is neither
        // locked nor counted down below.
        std::optional<std::int64_t> usesLeft;
        {
            auto q = m.db.query("SELECT items, uses_left FROM coupons WHERE code = ?");
            q.bind(1, code);
            if (!q.next()) refuse(errc::CouponNotFound, "no such coupon");
            items = q.text(0);
            if (!q.isNull(1)) usesLeft = q.int64(1);
        }
        // The count read above may be stale by now. With one use left, two players can both read
        // 1; the second waits here for the first to commit, then reads 0 and is refused further
        // down.
        if (usesLeft && m.db.dialect() == sql::Dialect::Postgres) {
            // SQLite's writers take turns on the whole store already.
            auto q = m.db.query("SELECT uses_left FROM coupons WHERE code = ? FOR UPDATE");
            q.bind(1, code);
            if (!q.next() || q.isNull(0)) refuse(errc::CouponNotFound, "no such coupon");
            usesLeft = q.int64(0);
        }
        {
            auto q =
                m.db.query("SELECT 1 FROM coupon_redemptions WHERE code = ? AND player_id = ?");
            q.bind(1, code).bind(2, player);
            // Asked before the uses are checked, so a player who took the last use hears "already
            // redeemed" on a second try, not "used up".
            if (q.next()) refuse(errc::CouponAlreadyRedeemed, "coupon already redeemed");
        }
        if (usesLeft && *usesLeft <= 0) refuse(errc::CouponNotFound, "the coupon is used up");
        // This row is what the check above finds on the player's next attempt. It is written for
        // unlimited coupons too, so those also work once per player.
        m.db.query("INSERT INTO coupon_redemptions (code, player_id, redeemed_at) VALUES (?, ?, ?)")
            .bind(1, code)
            .bind(2, player)
            .bind(3, m.nowTicks())
            .run();
        if (usesLeft) {
            // Reached only with at least one use left, so the count ends at zero and does not go
            // below it.
            m.db.query("UPDATE coupons SET uses_left = uses_left - 1 WHERE code = ?")
                .bind(1, code)
                .run();
        }
        CouponResult r;
        // The column holds a JSON array of strings, as putCoupon writes it. Text that does not
        // parse, or an element that is no string, throws here, after the redemption row was
        // written in this transaction.
        for (const auto& item : nlohmann::json::parse(items)) {
            r.grantedItems.push_back(GrantedItem{item.get<std::string>()});
        }
        // What the coupon grants is applied in the same transaction: a failure of the grant
        // (a precondition, a refused change) leaves the coupon unredeemed.
        auto grant = req.grants.end();
        // Only the first item picks the grant. For items "gems" and "hat", an entry under "gems"
        // is taken, while one under "hat" is not looked up; the fixed key on the next line is
        // tried instead.
        if (!r.grantedItems.empty()) grant = req.grants.find(r.grantedItems.front().itemId);
        if (grant == req.grants.end()) grant = req.grants.find("");
        if (grant != req.grants.end()) {
            // Copied because the request is const and the expectations are merged in. Where both
            // name a key, the request's own text replaces the grant's.
            PaidUpdateRequest paid = grant->second;
            for (const auto& [key, text] : req.expectData)
                paid.expectData.insert_or_assign(key, text);
            r.currencies = m.applyPaidUpdate(player, paid).currencies;
        } else if (!req.expectData.empty()) {
            // Without a matching grant the expectations must still hold, so an update that carries
            // nothing else checks them. Its result is dropped; just a refusal matters.
            PaidUpdateRequest check;
            check.expectData = req.expectData;
            m.applyPaidUpdate(player, check);
        }
        return r;
    });
}

}  // namespace backend

namespace backend {

// Takes no ticket, unlike the calls above. The body may be empty, the title may not.
Outcome<std::string> Service::publishNews(const std::string& title, const std::string& body) {
    Impl& m = *impl_;
    return m.run<std::string>("publishNews", Kind::Write, [&] {
        if (title.empty() || !text::validUtf8(title) || !text::validUtf8(body)) {
            refuse(errc::InvalidParams, "news need a title and readable text");
        }
        // Identifiers "news1", "news2", ... in the order published.
        auto q = m.db.query(
            "SELECT COALESCE(MAX(CAST(SUBSTR(id, 5) AS INTEGER)), 0) FROM news "
            "WHERE id LIKE 'news%'");
        // An aggregate yields one row even for an empty table, where COALESCE gives 0 and the
        // first id is "news1". The number after "news" is compared as an integer: as text, "news9"
        // would beat "news10" and the next id would be "news10" again.
        q.next();
        std::string id = "news" + std::to_string(q.int64(0) + 1);
        m.db.query("INSERT INTO news (id, timestamp, title, body) VALUES (?, ?, ?, ?)")
            .bind(1, id)
            .bind(2, m.nowTicks())
            .bind(3, title)
            .bind(4, body)
            .run();
        return id;
    });
}

// Putting an existing code replaces its items and its remaining uses. Redemption rows stay, so
// players who already redeemed the code remain refused. No value for uses means no limit; 0 stores
// a coupon that is refused as used up.
Outcome<Unit> Service::putCoupon(const std::string& code, const std::vector<std::string>& items,
                                 std::optional<std::int64_t> uses) {
    Impl& m = *impl_;
    return m.run<Unit>("putCoupon", Kind::Write, [&] {
        // The length bound is the one redemption applies, so a code stored here is not turned away
        // there for its size.
        if (code.empty() || code.size() > limits::kMaxKeyBytes || !text::validUtf8(code) ||
            text::hasControl(code)) {
            refuse(errc::InvalidParams, "a coupon code is 1 to 64 printable bytes");
        }
        if (uses && *uses < 0) refuse(errc::InvalidParams, "a coupon's uses are 0 or more");
        auto q = m.db.query(
            "INSERT INTO coupons (code, items, uses_left) VALUES (?, ?, ?) "
            "ON CONFLICT (code) DO UPDATE SET items = excluded.items, "
            "uses_left = excluded.uses_left");
        // The list is stored as one JSON text, which redemption parses back in the same order.
        // dump throws if an item is not valid UTF-8.
        q.bind(1, code).bind(2, nlohmann::json(items).dump());
        if (uses) {
            q.bind(3, *uses);
        } else {
            // Null is bound explicitly so that replacing a limited coupon with an unlimited one
            // clears the old count.
            q.bindNull(3);
        }
        q.run();
        return Unit{};
    });
}

// Creates the key or replaces its value. The value's limit counts bytes, not characters, and an
// empty value is accepted.
Outcome<Unit> Service::setTitleData(const std::string& key, const std::string& value) {
    Impl& m = *impl_;
    return m.run<Unit>("setTitleData", Kind::Write, [&] {
        if (!text::validKey(key)) refuse(errc::InvalidParams, "invalid key: " + key);
        if (value.size() > limits::kMaxValueBytes || !text::validUtf8(value)) {
            refuse(errc::InvalidParams, "title data is readable text of at most 256 KiB");
        }
        m.db.query(
                "INSERT INTO title_data (key, value) VALUES (?, ?) "
                "ON CONFLICT (key) DO UPDATE SET value = excluded.value")
            .bind(1, key)
            .bind(2, value)
            .run();
        return Unit{};
    });
}

}  // namespace backend
