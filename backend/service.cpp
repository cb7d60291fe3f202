#include "backend/service.h"

#include <algorithm>
#include <climits>

#include <nlohmann/json.hpp>

#include "backend/service_impl.h"

namespace backend {

using Kind = sql::Transaction::Kind;

namespace {

constexpr std::int64_t kTicksPerDay = 86400 * kTicksPerSecond;
constexpr std::int64_t kTicksPerWeek = 7 * kTicksPerDay;

// 0001-01-01 was a Monday, so whole weeks on the tick scale start on Mondays 00:00 UTC.
std::int64_t weekIndex(std::int64_t ticks) {
    return ticks / kTicksPerWeek;
}

std::random_device::result_type seedWord() {
    std::random_device rd;
    return rd();
}

void checkOwnTarget(const std::string& target, const std::string& caller, const char* what) {
    if (!target.empty() && target != caller) {
        refuse(errc::PermissionDenied, std::string("cannot ") + what + " for another player");
    }
}

// ---- currencies ----

struct CurrencyDef {
    std::int32_t initial = 0;
    std::int32_t rechargeMax = 0;
    std::int32_t rechargeSeconds = 0;
    bool recharges() const { return rechargeSeconds > 0; }
};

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
    if (!def.recharges() || b.balance >= def.rechargeMax) return b;
    std::int64_t period = static_cast<std::int64_t>(def.rechargeSeconds) * kTicksPerSecond;
    std::int64_t elapsed = std::max<std::int64_t>(0, now - b.anchor);
    std::int64_t periods = elapsed / period;
    if (periods == 0) return b;
    std::int64_t room = def.rechargeMax - b.balance;
    if (periods >= room) {
        b.balance = def.rechargeMax;
        b.anchor = now;
    } else {
        b.balance += periods;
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
    return Balance{def.initial, createdAt};
}

std::int64_t accountCreatedAt(sql::Db& db, const std::string& player) {
    auto q = db.query("SELECT created_at FROM accounts WHERE id = ?");
    q.bind(1, player);
    if (!q.next()) refuse(errc::AccountNotFound, "no such player");
    return q.int64(0);
}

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
    info.secondsToRecharge =
        static_cast<std::int32_t>((left + kTicksPerSecond - 1) / kTicksPerSecond);
    info.rechargeTime = fromTicks(next);
    return info;
}

// ---- statistics ----

struct StatisticDef {
    bool weekly = false;
    std::int64_t epoch = 0;
};

std::optional<StatisticDef> statisticDef(sql::Db& db, const std::string& name) {
    auto q = db.query("SELECT weekly, epoch FROM statistic_defs WHERE name = ?");
    q.bind(1, name);
    if (!q.next()) return std::nullopt;
    return StatisticDef{q.int64(0) != 0, q.int64(1)};
}

std::int32_t currentVersion(const StatisticDef& def, std::int64_t now) {
    if (!def.weekly) return 0;
    return static_cast<std::int32_t>(
        std::max<std::int64_t>(0, weekIndex(now) - weekIndex(def.epoch)));
}

bool validStatisticName(const std::string& name) {
    return text::validKey(name);
}

void checkLeaderboardArgs(const std::string& name, int maxCount) {
    if (!validStatisticName(name)) refuse(errc::InvalidParams, "invalid statistic name");
    if (maxCount < 1 || maxCount > limits::kMaxLeaderboardResults) {
        refuse(errc::InvalidParams, "maxResultsCount must be 1 to 100");
    }
}

}  // namespace

// ---- Impl -------------------------------------------------------------------------------------

Service::Impl::Impl(ServiceOptions opts)
    : options(std::move(opts)), db(options.databasePath, options.busyTimeoutMs), rng(seedWord()) {
    rng.seed((static_cast<std::uint64_t>(seedWord()) << 32) ^ seedWord());
}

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

std::vector<std::string> Service::Impl::tagsOf(const std::string& playerId) {
    std::vector<std::string> tags;
    std::string prefix = "title." + titleId + ".";
    auto q = db.query("SELECT tag FROM player_tags WHERE player_id = ? ORDER BY seq");
    q.bind(1, playerId);
    while (q.next()) tags.push_back(prefix + q.text(0));
    return tags;
}

PlayerProfile Service::Impl::profileOf(const std::string& playerId,
                                       const std::optional<std::string>& name,
                                       const std::optional<std::string>& avatar,
                                       const ProfileOptions& opts) {
    PlayerProfile p;
    p.playerId = playerId;
    if (opts.showDisplayName) p.displayName = name;
    if (opts.showAvatarUrl) p.avatarUrl = avatar;
    if (opts.showTags) p.tags = tagsOf(playerId);
    return p;
}

std::int64_t Service::Impl::friendCount(const std::string& ownerId) {
    auto q = db.query("SELECT COUNT(*) FROM friends WHERE owner_id = ?");
    q.bind(1, ownerId);
    q.next();
    return q.int64(0);
}

FriendsResult Service::Impl::friendsOf(const std::string& ownerId, const ProfileOptions& opts) {
    FriendsResult r;
    auto q = db.query(
        "SELECT f.friend_id, a.display_name, a.avatar_url FROM friends f "
        "JOIN accounts a ON a.id = f.friend_id WHERE f.owner_id = ? ORDER BY f.seq");
    q.bind(1, ownerId);
    std::vector<FriendInfo> list;
    while (q.next()) {
        FriendInfo f;
        f.friendPlayerId = q.text(0);
        f.titleDisplayName = q.optText(1);
        f.profile.playerId = f.friendPlayerId;
        if (opts.showDisplayName) f.profile.displayName = f.titleDisplayName;
        if (opts.showAvatarUrl) f.profile.avatarUrl = q.optText(2);
        list.push_back(std::move(f));
    }
    if (opts.showTags) {
        for (FriendInfo& f : list) f.profile.tags = tagsOf(f.friendPlayerId);
    }
    r.friends = std::move(list);
    return r;
}

std::string Service::Impl::checkedDisplayName(const std::string& name) {
    int units = 0;
    if (!text::validUtf8(name, &units) || text::hasControl(name)) {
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

void Service::Impl::writeStatistic(const std::string& playerId, const StatisticUpdate& u) {
    if (!validStatisticName(u.name)) refuse(errc::InvalidParams, "invalid statistic name");
    std::int64_t now = nowTicks();
    std::optional<StatisticDef> def = statisticDef(db, u.name);
    if (!def) {
        def = StatisticDef{false, now};
        db.query("INSERT INTO statistic_defs (name, weekly, epoch) VALUES (?, 0, ?)")
            .bind(1, u.name)
            .bind(2, now)
            .run();
    }
    // A value that stays the same keeps its time, so among equal values the first one to
    // reach it ranks first.
    db.query(
          "INSERT INTO statistics (name, version, player_id, value, rank_key, updated_at) "
          "VALUES (?, ?, ?, ?, -?4, ?) ON CONFLICT (name, version, player_id) DO UPDATE SET "
          "updated_at = CASE WHEN value = excluded.value THEN updated_at "
          "ELSE excluded.updated_at END, value = excluded.value, rank_key = excluded.rank_key")
        .bind(1, u.name)
        .bind(2, currentVersion(*def, now))
        .bind(3, playerId)
        .bind(4, u.value)
        .bind(5, now)
        .run();
}

// ---- Service ----------------------------------------------------------------------------------

std::string databasePathIn(const std::string& dataDirectory) {
    if (dataDirectory.empty()) return "backend.db";
    if (dataDirectory.back() == '/') return dataDirectory + "backend.db";
    return dataDirectory + "/backend.db";
}

Service::Service(ServiceOptions options) {
    try {
        impl_ = std::make_unique<Impl>(std::move(options));
        impl_->migrate();
    } catch (const sql::DbError& e) {
        throw std::runtime_error(std::string("backend store: ") + e.what());
    }
}

Service::~Service() = default;

const std::string& Service::titleId() const {
    return impl_->titleId;
}
std::string Service::tagPrefix() const {
    return "title." + impl_->titleId + ".";
}
TimePoint Service::now() const {
    return impl_->now();
}

void Service::setBeforeCommitHook(std::function<void(std::string_view)> hook) {
    impl_->beforeCommit = std::move(hook);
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
        r = m.run<LoginResult>("loginWithCustomId", Kind::Write, [&] {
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
    return m.run<AccountInfo>("getAccountInfo", Kind::Read, [&] {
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
        auto q = m.db.query("SELECT id FROM accounts WHERE display_name = ?");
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

Outcome<UserDataResult> Service::getUserData(const std::string& ticket,
                                             const GetUserDataRequest& req) {
    Impl& m = *impl_;
    return m.run<UserDataResult>("getUserData", Kind::Read, [&] {
        const std::string& caller = m.authenticate(ticket);
        std::string target = req.playerId.empty() ? caller : req.playerId;
        bool own = target == caller;
        if (req.keys.size() > limits::kMaxKeysPerPlayer) {
            refuse(errc::InvalidParams, "too many keys requested");
        }
        if (!own) m.requireAccount(target);
        UserDataResult r;
        r.playerId = target;
        auto add = [&](sql::Query& q) {
            std::string key = q.text(0);
            UserDataRecord rec;
            rec.value = q.text(1);
            rec.permission = q.int64(2) != 0 ? Permission::Public : Permission::Private;
            rec.lastUpdated = fromTicks(q.int64(3));
            if (!own && rec.permission == Permission::Private) {
                refuse(errc::PermissionDenied, "the key " + key + " is private");
            }
            r.data[key] = std::move(rec);
        };
        if (req.keys.empty()) {
            auto q = m.db.query(
                "SELECT key, value, public, updated_at FROM user_data WHERE player_id = ? "
                "AND (public = 1 OR ? = 1)");
            q.bind(1, target).bind(2, own ? 1 : 0);
            while (q.next()) add(q);
        } else {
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

Outcome<Unit> Service::updateUserData(const std::string& ticket, const UpdateUserDataRequest& req) {
    Impl& m = *impl_;
    return m.run<Unit>("updateUserData", Kind::Write, [&] {
        const std::string& player = m.authenticate(ticket);
        checkOwnTarget(req.playerId, player, "write data");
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
            if (req.data.count(key) != 0) {
                refuse(errc::InvalidParams, "key both written and removed: " + key);
            }
        }
        bool isPublic = req.permission.value_or(Permission::Private) == Permission::Public;
        for (const auto& [key, value] : req.data) m.writeUserData(player, key, value, isPublic);
        for (const std::string& key : req.keysToRemove) {
            m.db.query("DELETE FROM user_data WHERE player_id = ? AND key = ?")
                .bind(1, player)
                .bind(2, key)
                .run();
        }
        auto q = m.db.query("SELECT COUNT(*) FROM user_data WHERE player_id = ?");
        q.bind(1, player);
        q.next();
        if (static_cast<std::size_t>(q.int64(0)) > limits::kMaxKeysPerPlayer) {
            refuse(errc::ValueTooLarge, "a player holds at most 64 keys");
        }
        return Unit{};
    });
}

Outcome<InventoryResult> Service::getInventory(const std::string& ticket) {
    Impl& m = *impl_;
    return m.run<InventoryResult>("getInventory", Kind::Read, [&] {
        const std::string& player = m.authenticate(ticket);
        std::int64_t created = accountCreatedAt(m.db, player);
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
            if (def.recharges()) r.rechargeTimes[code] = rechargeInfo(b, def, now);
        }
        return r;
    });
}

namespace {

Outcome<CurrencyResult> changeCurrency(Service::Impl& m, const char* name,
                                       const std::string& ticket, const CurrencyChange& c,
                                       int sign) {
    return m.run<CurrencyResult>(name, Kind::Write, [&] {
        const std::string& player = m.authenticate(ticket);
        checkOwnTarget(c.playerId, player, "change currency");
        CurrencyDef def = currencyDef(m.db, c.currency);
        if (c.amount <= 0) refuse(errc::InvalidParams, "amount must be positive");
        std::int64_t now = m.nowTicks();
        Balance before = recharged(
            storedBalance(m.db, player, c.currency, def, accountCreatedAt(m.db, player)), def, now);
        Balance after = before;
        after.balance += sign * static_cast<std::int64_t>(c.amount);
        if (after.balance < 0) refuse(errc::InsufficientFunds, "not enough " + c.currency);
        if (after.balance > INT32_MAX) refuse(errc::InvalidParams, "balance would overflow");
        // Falling below the cap starts the recharge period now.
        if (def.recharges() && before.balance >= def.rechargeMax &&
            after.balance < def.rechargeMax) {
            after.anchor = now;
        }
        m.db.query(
                "INSERT INTO player_currencies (player_id, code, balance, anchor) "
                "VALUES (?, ?, ?, ?) ON CONFLICT (player_id, code) DO UPDATE SET "
                "balance = excluded.balance, anchor = excluded.anchor")
            .bind(1, player)
            .bind(2, c.currency)
            .bind(3, after.balance)
            .bind(4, after.anchor)
            .run();
        CurrencyResult r;
        r.currency = c.currency;
        r.balance = static_cast<std::int32_t>(after.balance);
        r.balanceChange = sign * c.amount;
        return r;
    });
}

}  // namespace

Outcome<CurrencyResult> Service::addVirtualCurrency(const std::string& ticket,
                                                    const CurrencyChange& change) {
    return changeCurrency(*impl_, "addVirtualCurrency", ticket, change, +1);
}

Outcome<CurrencyResult> Service::subtractVirtualCurrency(const std::string& ticket,
                                                         const CurrencyChange& change) {
    return changeCurrency(*impl_, "subtractVirtualCurrency", ticket, change, -1);
}

Outcome<Unit> Service::updateStatistics(const std::string& ticket,
                                        const std::vector<StatisticUpdate>& updates) {
    Impl& m = *impl_;
    return m.run<Unit>("updateStatistics", Kind::Write, [&] {
        const std::string& player = m.authenticate(ticket);
        if (updates.empty() || updates.size() > 25) {
            refuse(errc::InvalidParams, "one to 25 statistics per update");
        }
        for (const StatisticUpdate& u : updates) m.writeStatistic(player, u);
        return Unit{};
    });
}

namespace {

// Where an entry stands: the board ascends on (rank_key, updated_at, player_id), so a higher
// value comes first and, among equal values, the one reached first.
struct RankCursor {
    std::int64_t rankKey = 0;
    std::int64_t updatedAt = 0;
    std::string playerId;
};

LeaderboardEntry entryFrom(sql::Query& q, std::int64_t position) {
    LeaderboardEntry e;
    e.playerId = q.text(0);
    e.statValue = static_cast<std::int32_t>(q.int64(1));
    e.position = static_cast<std::int32_t>(position);
    e.displayName = q.optText(2);
    e.profile.avatarUrl = q.optText(3);  // moved into the profile by finishProfiles
    return e;
}

void finishProfiles(Service::Impl& m, const ProfileOptions& opts,
                    std::vector<LeaderboardEntry>* entries) {
    for (LeaderboardEntry& e : *entries) {
        std::optional<std::string> avatar = std::move(e.profile.avatarUrl);
        e.profile = m.profileOf(e.playerId, e.displayName, avatar, opts);
    }
}

// Entries from a 0-based position on, in rank order.
void readEntries(Service::Impl& m, const std::string& name, std::int32_t version,
                 std::int64_t start, std::int64_t count, std::vector<LeaderboardEntry>* out) {
    // The page is found on the covering index first; only its rows are joined.
    auto q = m.db.query(
        "SELECT s.player_id, s.value, a.display_name, a.avatar_url FROM "
        "(SELECT player_id, value, rank_key, updated_at FROM statistics "
        " WHERE name = ? AND version = ? ORDER BY rank_key, updated_at, player_id "
        " LIMIT ? OFFSET ?) s JOIN accounts a ON a.id = s.player_id "
        "ORDER BY s.rank_key, s.updated_at, s.player_id");
    q.bind(1, name).bind(2, version).bind(3, count).bind(4, start);
    std::int64_t pos = start;
    while (q.next()) out->push_back(entryFrom(q, pos++));
}

// Up to `count` entries ranked right before the cursor, nearest first.
std::vector<LeaderboardEntry> entriesBefore(Service::Impl& m, const std::string& name,
                                            std::int32_t version, const RankCursor& c,
                                            std::int64_t count) {
    std::vector<LeaderboardEntry> out;
    auto q = m.db.query(
        "SELECT s.player_id, s.value, a.display_name, a.avatar_url FROM statistics s "
        "JOIN accounts a ON a.id = s.player_id WHERE s.name = ? AND s.version = ? "
        "AND (s.rank_key, s.updated_at, s.player_id) < (?, ?, ?) "
        "ORDER BY s.rank_key DESC, s.updated_at DESC, s.player_id DESC LIMIT ?");
    q.bind(1, name).bind(2, version).bind(3, c.rankKey).bind(4, c.updatedAt).bind(5, c.playerId);
    q.bind(6, count);
    while (q.next()) out.push_back(entryFrom(q, 0));
    return out;
}

// Up to `count` entries from the cursor on (the cursor's own entry first).
std::vector<LeaderboardEntry> entriesFrom(Service::Impl& m, const std::string& name,
                                          std::int32_t version, const RankCursor& c,
                                          std::int64_t count) {
    std::vector<LeaderboardEntry> out;
    auto q = m.db.query(
        "SELECT s.player_id, s.value, a.display_name, a.avatar_url FROM statistics s "
        "JOIN accounts a ON a.id = s.player_id WHERE s.name = ? AND s.version = ? "
        "AND (s.rank_key, s.updated_at, s.player_id) >= (?, ?, ?) "
        "ORDER BY s.rank_key, s.updated_at, s.player_id LIMIT ?");
    q.bind(1, name).bind(2, version).bind(3, c.rankKey).bind(4, c.updatedAt).bind(5, c.playerId);
    q.bind(6, count);
    while (q.next()) out.push_back(entryFrom(q, 0));
    return out;
}

std::int32_t versionFor(Service::Impl& m, const std::string& name,
                        const std::optional<std::int32_t>& requested,
                        std::optional<TimePoint>* nextReset) {
    std::optional<StatisticDef> def = statisticDef(m.db, name);
    std::int64_t now = m.nowTicks();
    std::int32_t current = def ? currentVersion(*def, now) : 0;
    if (def && def->weekly) *nextReset = fromTicks((weekIndex(now) + 1) * kTicksPerWeek);
    if (!requested) return current;
    if (*requested < 0 || *requested > current) {
        refuse(errc::InvalidParams, "no such leaderboard version");
    }
    return *requested;
}

std::int64_t entryCount(Service::Impl& m, const std::string& name, std::int32_t version) {
    auto q = m.db.query("SELECT COUNT(*) FROM statistics WHERE name = ? AND version = ?");
    q.bind(1, name).bind(2, version);
    q.next();
    return q.int64(0);
}

}  // namespace

Outcome<LeaderboardResult> Service::getLeaderboard(const std::string& ticket,
                                                   const LeaderboardRequest& req) {
    Impl& m = *impl_;
    return m.run<LeaderboardResult>("getLeaderboard", Kind::Read, [&] {
        m.authenticate(ticket);
        checkLeaderboardArgs(req.statisticName, req.maxResultsCount);
        if (req.startPosition < 0) refuse(errc::InvalidParams, "negative start position");
        LeaderboardResult r;
        r.version = versionFor(m, req.statisticName, req.version, &r.nextReset);
        readEntries(m, req.statisticName, r.version, req.startPosition, req.maxResultsCount,
                    &r.entries);
        finishProfiles(m, req.profile, &r.entries);
        return r;
    });
}

Outcome<LeaderboardResult> Service::getLeaderboardAroundPlayer(
    const std::string& ticket, const LeaderboardAroundPlayerRequest& req) {
    Impl& m = *impl_;
    return m.run<LeaderboardResult>("getLeaderboardAroundPlayer", Kind::Read, [&] {
        const std::string& caller = m.authenticate(ticket);
        checkLeaderboardArgs(req.statisticName, req.maxResultsCount);
        std::string player = req.playerId.empty() ? caller : req.playerId;
        LeaderboardResult r;
        r.version = versionFor(m, req.statisticName, req.version, &r.nextReset);
        const std::string& name = req.statisticName;
        std::int64_t max = req.maxResultsCount;
        auto own = m.db.query(
            "SELECT rank_key, updated_at FROM statistics WHERE name = ? AND version = ? "
            "AND player_id = ?");
        own.bind(1, name).bind(2, r.version).bind(3, player);
        if (own.next()) {
            RankCursor cursor{own.int64(0), own.int64(1), player};
            // Entries ranked ahead of the player give its position.
            auto ahead = m.db.query(
                "SELECT COUNT(*) FROM statistics WHERE name = ? AND version = ? "
                "AND (rank_key, updated_at, player_id) < (?, ?, ?)");
            ahead.bind(1, name).bind(2, r.version).bind(3, cursor.rankKey);
            ahead.bind(4, cursor.updatedAt).bind(5, player);
            ahead.next();
            std::int64_t pos = ahead.int64(0);
            std::vector<LeaderboardEntry> before =
                entriesBefore(m, name, r.version, cursor, max - 1);
            std::vector<LeaderboardEntry> from = entriesFrom(m, name, r.version, cursor, max);
            // Centre the player, shifting the window where the board ends on one side.
            std::int64_t nb = static_cast<std::int64_t>(before.size());
            std::int64_t na = static_cast<std::int64_t>(from.size());
            std::int64_t takeBefore = std::min(nb, std::max((max - 1) / 2, max - na));
            std::int64_t takeFrom = std::min(na, max - takeBefore);
            std::int64_t position = pos - takeBefore;
            for (std::int64_t i = takeBefore - 1; i >= 0; --i) {
                r.entries.push_back(std::move(before[static_cast<std::size_t>(i)]));
            }
            for (std::int64_t i = 0; i < takeFrom; ++i) {
                r.entries.push_back(std::move(from[static_cast<std::size_t>(i)]));
            }
            for (LeaderboardEntry& e : r.entries)
                e.position = static_cast<std::int32_t>(position++);
            finishProfiles(m, req.profile, &r.entries);
            return r;
        }
        // A player without a value stands after everyone else with the value 0.
        m.requireAccount(player);
        std::int64_t total = entryCount(m, name, r.version);
        std::int64_t start = std::max<std::int64_t>(0, total - (max - 1));
        readEntries(m, name, r.version, start, total - start, &r.entries);
        auto acc = m.db.query("SELECT display_name, avatar_url FROM accounts WHERE id = ?");
        acc.bind(1, player);
        acc.next();
        LeaderboardEntry e;
        e.playerId = player;
        e.displayName = acc.optText(0);
        e.position = static_cast<std::int32_t>(total);
        e.statValue = 0;
        e.profile.avatarUrl = acc.optText(1);
        r.entries.push_back(std::move(e));
        finishProfiles(m, req.profile, &r.entries);
        return r;
    });
}

Outcome<FriendsResult> Service::getFriends(const std::string& ticket,
                                           const ProfileOptions& profile) {
    Impl& m = *impl_;
    return m.run<FriendsResult>("getFriends", Kind::Read,
                                [&] { return m.friendsOf(m.authenticate(ticket), profile); });
}

Outcome<Unit> Service::addFriend(const std::string& ticket, const AddFriendRequest& req) {
    Impl& m = *impl_;
    return m.run<Unit>("addFriend", Kind::Write, [&] {
        const std::string& player = m.authenticate(ticket);
        bool byName = !req.friendTitleDisplayName.empty();
        if (byName == !req.friendPlayerId.empty()) {
            refuse(errc::InvalidParams, "name either the friend's display name or identifier");
        }
        std::string friendId;
        {
            auto q = byName ? m.db.query("SELECT id FROM accounts WHERE display_name = ?")
                            : m.db.query("SELECT id FROM accounts WHERE id = ?");
            q.bind(1, byName ? req.friendTitleDisplayName : req.friendPlayerId);
            if (!q.next()) refuse(errc::AccountNotFound, "no player of that name");
            friendId = q.text(0);
        }
        if (friendId == player) refuse(errc::InvalidParams, "a player cannot befriend itself");
        {
            auto q = m.db.query("SELECT 1 FROM friends WHERE owner_id = ? AND friend_id = ?");
            q.bind(1, player).bind(2, friendId);
            if (q.next()) refuse(errc::UsersAlreadyFriends, "already a friend");
        }
        if (static_cast<std::size_t>(m.friendCount(player)) >= limits::kMaxFriends) {
            refuse(errc::FriendListFull, "the friend list is full");
        }
        m.db.query("INSERT INTO friends (owner_id, friend_id) VALUES (?, ?)")
            .bind(1, player)
            .bind(2, friendId)
            .run();
        return Unit{};
    });
}

Outcome<Unit> Service::removeFriend(const std::string& ticket, const std::string& friendPlayerId) {
    Impl& m = *impl_;
    return m.run<Unit>("removeFriend", Kind::Write, [&] {
        const std::string& player = m.authenticate(ticket);
        m.db.query("DELETE FROM friends WHERE owner_id = ? AND friend_id = ?")
            .bind(1, player)
            .bind(2, friendPlayerId)
            .run();
        if (m.db.changes() == 0) refuse(errc::NotFriends, "not on the friend list");
        return Unit{};
    });
}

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

// ---- local administration ---------------------------------------------------------------------

Outcome<std::vector<std::string>> Service::createPlayers(const std::vector<NewPlayer>& players) {
    Impl& m = *impl_;
    return m.run<std::vector<std::string>>("createPlayers", Kind::Write, [&] {
        std::vector<std::string> ids;
        ids.reserve(players.size());
        for (const NewPlayer& p : players) {
            if (p.customId.empty() || p.customId.size() > limits::kMaxCustomIdBytes ||
                !text::validUtf8(p.customId) || text::hasControl(p.customId)) {
                refuse(errc::InvalidParams, "invalid custom identifier");
            }
            auto q = m.db.query("SELECT 1 FROM accounts WHERE custom_id = ?");
            q.bind(1, p.customId);
            if (q.next()) refuse(errc::InvalidParams, "custom identifier in use: " + p.customId);
            std::string id = m.createAccount(p.customId);
            if (!p.displayName.empty()) {
                std::string name = m.checkedDisplayName(p.displayName);
                auto taken = m.db.query("SELECT 1 FROM accounts WHERE display_name = ?");
                taken.bind(1, name);
                if (taken.next()) refuse(errc::NameNotAvailable, "name taken: " + name);
                m.db.query("UPDATE accounts SET display_name = ? WHERE id = ?")
                    .bind(1, name)
                    .bind(2, id)
                    .run();
            }
            if (!p.avatarUrl.empty()) {
                m.db.query("UPDATE accounts SET avatar_url = ? WHERE id = ?")
                    .bind(1, p.avatarUrl)
                    .bind(2, id)
                    .run();
            }
            for (const auto& [key, value] : p.publicData) {
                if (!text::validKey(key)) refuse(errc::InvalidParams, "invalid key: " + key);
                if (value.size() > limits::kMaxValueBytes) refuse(errc::ValueTooLarge, key);
                m.writeUserData(id, key, value, true);
            }
            for (const StatisticUpdate& s : p.statistics) m.writeStatistic(id, s);
            ids.push_back(id);
        }
        return ids;
    });
}

Outcome<std::vector<AccountSummary>> Service::listAccounts(int limit) {
    Impl& m = *impl_;
    return m.run<std::vector<AccountSummary>>("listAccounts", Kind::Read, [&] {
        std::vector<AccountSummary> out;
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
        auto q = m.db.query("SELECT name, weekly FROM statistic_defs ORDER BY name");
        while (q.next()) out.push_back(StatisticSettings{q.text(0), q.int64(1) != 0});
        return out;
    });
}

}  // namespace backend
