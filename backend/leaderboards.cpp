// Statistics and leaderboards: weekly versions, ranking, pages and windows around a player.
#include <algorithm>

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

enum class Walk { Up, Down };

// Up to `count` entries walked from the cursor, nearest first: up the board (ranked right
// before the cursor) or down it (the cursor's own entry first).
std::vector<LeaderboardEntry> walkFrom(Service::Impl& m, const std::string& name,
                                       std::int32_t version, const RankCursor& c, Walk walk,
                                       std::int64_t count) {
    static const std::string kSelect =
        "SELECT s.player_id, s.value, a.display_name, a.avatar_url FROM statistics s "
        "JOIN accounts a ON a.id = s.player_id WHERE s.name = ? AND s.version = ? ";
    static const std::string kUp =
        kSelect +
        "AND (s.rank_key, s.updated_at, s.player_id) < (?, ?, ?) "
        "ORDER BY s.rank_key DESC, s.updated_at DESC, s.player_id DESC LIMIT ?";
    static const std::string kDown = kSelect +
                                     "AND (s.rank_key, s.updated_at, s.player_id) >= (?, ?, ?) "
                                     "ORDER BY s.rank_key, s.updated_at, s.player_id LIMIT ?";
    std::vector<LeaderboardEntry> out;
    auto q = m.db.query((walk == Walk::Up ? kUp : kDown).c_str());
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

void Service::Impl::writeStatistic(const std::string& playerId, const StatisticUpdate& u) {
    if (!validStatisticName(u.name)) refuse(errc::InvalidParams, "invalid statistic name");
    if (u.value < -limits::kMaxStatisticValue || u.value > limits::kMaxStatisticValue) {
        refuse(errc::InvalidParams, "a statistic value lies within plus or minus one billion");
    }
    {
        // A player holds values of a bounded number of statistics; rewriting one it already
        // holds is always allowed.
        auto held = db.query(
            "SELECT EXISTS (SELECT 1 FROM statistics WHERE player_id = ?1 AND name = ?2), "
            "(SELECT COUNT(DISTINCT name) FROM statistics WHERE player_id = ?1)");
        held.bind(1, playerId).bind(2, u.name);
        held.next();
        if (held.int64(0) == 0 &&
            static_cast<std::size_t>(held.int64(1)) >= limits::kMaxStatisticsPerPlayer) {
            refuse(errc::ValueTooLarge, "a player holds values of at most 32 statistics");
        }
    }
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
                walkFrom(m, name, r.version, cursor, Walk::Up, max - 1);
            std::vector<LeaderboardEntry> from =
                walkFrom(m, name, r.version, cursor, Walk::Down, max);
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

}  // namespace backend
