// Title content: title data, news and coupons.
#include <nlohmann/json.hpp>

#include "backend/service_impl.h"

namespace backend {

using Kind = sql::Transaction::Kind;

Outcome<TitleDataResult> Service::getTitleData(const std::string& ticket,
                                               const std::vector<std::string>& keys) {
    Impl& m = *impl_;
    return m.run<TitleDataResult>("getTitleData", Kind::Read, [&] {
        m.authenticate(ticket);
        if (keys.size() > limits::kMaxKeysPerPlayer) refuse(errc::InvalidParams, "too many keys");
        TitleDataResult r;
        if (keys.empty()) {
            auto q = m.db.query("SELECT key, value FROM title_data");
            while (q.next()) r.data[q.text(0)] = q.text(1);
        }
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
        auto q = m.db.query(
            "SELECT id, timestamp, title, body FROM news ORDER BY timestamp DESC, id LIMIT ?");
        q.bind(1, count);
        while (q.next()) {
            r.news.push_back(TitleNewsItem{q.text(0), fromTicks(q.int64(1)), q.text(2), q.text(3)});
        }
        return r;
    });
}

Outcome<CouponResult> Service::redeemCoupon(const std::string& ticket, const std::string& code) {
    Impl& m = *impl_;
    return m.run<CouponResult>("redeemCoupon", Kind::Write, [&] {
        const std::string& player = m.authenticate(ticket);
        if (code.empty() || code.size() > limits::kMaxKeyBytes) {
            refuse(errc::CouponNotFound, "no such coupon");
        }
        std::string items;
        std::optional<std::int64_t> usesLeft;
        {
            auto q = m.db.query("SELECT items, uses_left FROM coupons WHERE code = ?");
            q.bind(1, code);
            if (!q.next()) refuse(errc::CouponNotFound, "no such coupon");
            items = q.text(0);
            if (!q.isNull(1)) usesLeft = q.int64(1);
        }
        {
            auto q =
                m.db.query("SELECT 1 FROM coupon_redemptions WHERE code = ? AND player_id = ?");
            q.bind(1, code).bind(2, player);
            if (q.next()) refuse(errc::CouponAlreadyRedeemed, "coupon already redeemed");
        }
        if (usesLeft && *usesLeft <= 0) refuse(errc::CouponNotFound, "the coupon is used up");
        m.db.query("INSERT INTO coupon_redemptions (code, player_id, redeemed_at) VALUES (?, ?, ?)")
            .bind(1, code)
            .bind(2, player)
            .bind(3, m.nowTicks())
            .run();
        if (usesLeft) {
            m.db.query("UPDATE coupons SET uses_left = uses_left - 1 WHERE code = ?")
                .bind(1, code)
                .run();
        }
        CouponResult r;
        for (const auto& item : nlohmann::json::parse(items)) {
            r.grantedItems.push_back(GrantedItem{item.get<std::string>()});
        }
        return r;
    });
}

}  // namespace backend
