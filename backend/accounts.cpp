// Accounts: sign-in, account details, display names and avatars.
#include "backend/service_impl.h"

namespace backend {

using Kind = sql::Transaction::Kind;

std::string Service::Impl::checkedDisplayName(const std::string& name) {
    int units = 0;
    if (!text::validUtf8(name, &units) || text::hasControl(name) || text::hasInvisible(name)) {
        refuse(errc::InvalidDisplayName, "display name holds characters that are not allowed");
    }
    if (units < limits::kMinDisplayNameUnits || units > limits::kMaxDisplayNameUnits) {
        refuse(errc::InvalidDisplayName, "display name must be 3 to 25 characters long");
    }
    if (text::isBlankAt(name, false) || text::isBlankAt(name, true)) {
        refuse(errc::InvalidDisplayName, "display name must not start or end with a blank");
    }
    return name;
}

std::string Service::Impl::createAccount(const std::string& customId) {
    for (int attempt = 0;; ++attempt) {
        std::string id = randomHex(16);
        if (accountExists(id)) {
            if (attempt > 8) throw std::runtime_error("cannot draw a free account identifier");
            continue;
        }
        db.query("INSERT INTO accounts (id, custom_id, created_at) VALUES (?, ?, ?)")
            .bind(1, id)
            .bind(2, customId)
            .bind(3, nowTicks())
            .run();
        return id;
    }
}

Outcome<LoginResult> Service::loginWithCustomId(const std::string& customId, bool createAccount) {
    if (customId.empty() || customId.size() > limits::kMaxCustomIdBytes ||
        !text::validUtf8(customId) || text::hasControl(customId)) {
        return Error{errc::InvalidParams, "custom identifier must be 1 to 100 printable bytes"};
    }
    Impl& m = *impl_;
    auto find = [&]() -> std::optional<std::string> {
        auto q = m.db.query("SELECT id FROM accounts WHERE custom_id = ?");
        q.bind(1, customId);
        if (q.next()) return q.text(0);
        return std::nullopt;
    };
    // Finding an existing account only reads; only a new account takes the write lock.
    Outcome<LoginResult> r = m.run<LoginResult>("loginWithCustomId", Kind::Read, [&] {
        LoginResult res;
        if (auto id = find()) res.playerId = *id;
        return res;
    });
    if (!r.ok()) return r;
    LoginResult res = r.value();
    if (res.playerId.empty()) {
        if (!createAccount) return Error{errc::AccountNotFound, "no account for this identifier"};
        // The new account's rows are its own, and the store's unique keys (the custom
        // identifier, the drawn identifier) decide a race: a sign-in that loses one to another
        // process's runs again and finds that account. So it runs on a snapshot (WriteOwn)
        // without SERIALIZABLE's locks on index pages, which make the sign-ins of many new
        // players at once fail each other.
        r = m.run<LoginResult>("loginWithCustomId", Kind::WriteOwn, [&] {
            LoginResult created;
            // Another process may have created it since the read.
            if (auto id = find()) {
                created.playerId = *id;
            } else {
                created.playerId = m.createAccount(customId);
                created.newlyCreated = true;
            }
            return created;
        });
        if (!r.ok()) return r;
        res = r.value();
    }
    res.sessionTicket = m.randomHex(32);
    m.sessions[res.sessionTicket] = res.playerId;
    return res;
}

Outcome<TimePoint> Service::getTime() {
    return impl_->now();
}

Outcome<AccountInfo> Service::getAccountInfo(const std::string& ticket) {
    Impl& m = *impl_;
    // One statement (its own transaction on PostgreSQL).
    return m.run<AccountInfo>("getAccountInfo", Kind::ReadOneCall, [&] {
        const std::string& player = m.authenticate(ticket);
        auto q = m.db.query(
            "SELECT custom_id, display_name, avatar_url, created_at FROM accounts WHERE id = ?");
        q.bind(1, player);
        if (!q.next()) refuse(errc::AccountNotFound, "no such player");
        AccountInfo info;
        info.playerId = player;
        info.customId = q.text(0);
        info.titleDisplayName = q.optText(1);
        info.avatarUrl = q.optText(2);
        info.created = fromTicks(q.int64(3));
        return info;
    });
}

Outcome<std::string> Service::updateDisplayName(const std::string& ticket,
                                                const std::string& name) {
    Impl& m = *impl_;
    return m.run<std::string>("updateDisplayName", Kind::Write, [&] {
        const std::string& player = m.authenticate(ticket);
        std::string checked = m.checkedDisplayName(name);
        auto q = m.db.query(m.nameEquals());
        q.bind(1, checked);
        if (q.next() && q.text(0) != player) {
            refuse(errc::NameNotAvailable, "the name is taken");
        }
        m.db.query("UPDATE accounts SET display_name = ? WHERE id = ?")
            .bind(1, checked)
            .bind(2, player)
            .run();
        return checked;
    });
}

Outcome<Unit> Service::updateAvatarUrl(const std::string& ticket, const std::string& url) {
    Impl& m = *impl_;
    return m.run<Unit>("updateAvatarUrl", Kind::Write, [&] {
        const std::string& player = m.authenticate(ticket);
        if (url.size() > limits::kMaxAvatarUrlBytes || !text::validUtf8(url) ||
            text::hasControl(url)) {
            refuse(errc::InvalidParams, "avatar URL must be up to 256 printable bytes");
        }
        m.db.query("UPDATE accounts SET avatar_url = ? WHERE id = ?")
            .bind(1, url)
            .bind(2, player)
            .run();
        return Unit{};
    });
}

}  // namespace backend
