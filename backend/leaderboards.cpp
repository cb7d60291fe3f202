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

// ---- rank chunks ----
// A board's entries, in rank order, are cut into runs ("chunks") of at most kMaxChunkEntries,
// each known by the key where it starts (its lower bound) and the number of entries it holds.
// A position is then the entries of the chunks ahead plus those ahead within the own chunk:
// at most a few thousand rows read at a million players, instead of every entry ahead. Every
// board has a first chunk starting below every key.
constexpr std::int64_t kMaxChunkEntries = 2048;
constexpr std::int64_t kFewChunkEntries = kMaxChunkEntries / 8;
const RankCursor kBottomKey{-(std::int64_t{1} << 62), 0, ""};

struct RankChunk {
    RankCursor lo;
    std::int64_t entries = 0;
    std::int64_t before = 0;  // entries of the chunks ahead (when found by position)
};

enum class Bound { AtOrBelow, Below };

// The chunk starting nearest below the key (Below), or at it or below (AtOrBelow: the chunk
// holding the key); none before the board's first entry.
std::optional<RankChunk> chunkFrom(sql::Db& db, const std::string& name, std::int32_t version,
                                   const RankCursor& k, Bound bound) {
    auto q = db.query(bound == Bound::AtOrBelow
                          ? "SELECT lo_key, lo_at, lo_player, entries FROM rank_chunks "
                            "WHERE name = ? AND version = ? AND (lo_key, lo_at, lo_player) <= "
                            "(?, ?, ?) ORDER BY lo_key DESC, lo_at DESC, lo_player DESC LIMIT 1"
                          : "SELECT lo_key, lo_at, lo_player, entries FROM rank_chunks "
                            "WHERE name = ? AND version = ? AND (lo_key, lo_at, lo_player) < "
                            "(?, ?, ?) ORDER BY lo_key DESC, lo_at DESC, lo_player DESC LIMIT 1");
    q.bind(1, name).bind(2, version).bind(3, k.rankKey).bind(4, k.updatedAt).bind(5, k.playerId);
    if (!q.next()) return std::nullopt;
    return RankChunk{{q.int64(0), q.int64(1), q.text(2)}, q.int64(3), 0};
}

std::optional<RankChunk> chunkOf(sql::Db& db, const std::string& name, std::int32_t version,
                                 const RankCursor& k) {
    return chunkFrom(db, name, version, k, Bound::AtOrBelow);
}

void setChunkEntries(sql::Db& db, const std::string& name, std::int32_t version, const RankChunk& c,
                     std::int64_t entries) {
    db.query(
          "UPDATE rank_chunks SET entries = ? WHERE name = ? AND version = ? AND lo_key = ? "
          "AND lo_at = ? AND lo_player = ?")
        .bind(1, entries)
        .bind(2, name)
        .bind(3, version)
        .bind(4, c.lo.rankKey)
        .bind(5, c.lo.updatedAt)
        .bind(6, c.lo.playerId)
        .run();
}

void insertChunk(sql::Db& db, const std::string& name, std::int32_t version, const RankCursor& lo,
                 std::int64_t entries) {
    db.query(
          "INSERT INTO rank_chunks (name, version, lo_key, lo_at, lo_player, entries) "
          "VALUES (?, ?, ?, ?, ?, ?)")
        .bind(1, name)
        .bind(2, version)
        .bind(3, lo.rankKey)
        .bind(4, lo.updatedAt)
        .bind(5, lo.playerId)
        .bind(6, entries)
        .run();
}

// The key of the entry `offset` places after the chunk's lower bound.
std::optional<RankCursor> keyAfter(sql::Db& db, const std::string& name, std::int32_t version,
                                   const RankCursor& lo, std::int64_t offset) {
    auto q = db.query(
        "SELECT rank_key, updated_at, player_id FROM statistics WHERE name = ? AND version = ? "
        "AND (rank_key, updated_at, player_id) >= (?, ?, ?) "
        "ORDER BY rank_key, updated_at, player_id LIMIT 1 OFFSET ?");
    q.bind(1, name).bind(2, version).bind(3, lo.rankKey).bind(4, lo.updatedAt).bind(5, lo.playerId);
    q.bind(6, offset);
    if (!q.next()) return std::nullopt;
    return RankCursor{q.int64(0), q.int64(1), q.text(2)};
}

// Counts an entry just written under the key; a chunk grown past its bound is cut in two.
void chunkAdd(sql::Db& db, const std::string& name, std::int32_t version, const RankCursor& k) {
    std::optional<RankChunk> c = chunkOf(db, name, version, k);
    if (!c) {
        insertChunk(db, name, version, kBottomKey, 1);
        return;
    }
    std::int64_t entries = c->entries + 1;
    if (entries <= kMaxChunkEntries) {
        setChunkEntries(db, name, version, *c, entries);
        return;
    }
    std::int64_t keep = entries / 2;
    std::optional<RankCursor> cut = keyAfter(db, name, version, c->lo, keep);
    if (!cut) throw std::runtime_error("rank chunk holds fewer entries than it counts");
    setChunkEntries(db, name, version, *c, keep);
    insertChunk(db, name, version, *cut, entries - keep);
}

// Uncounts an entry about to leave the key; a chunk left with few entries joins the one ahead.
void chunkRemove(sql::Db& db, const std::string& name, std::int32_t version, const RankCursor& k) {
    std::optional<RankChunk> c = chunkOf(db, name, version, k);
    if (!c) throw std::runtime_error("a ranked entry outside every rank chunk");
    std::int64_t entries = c->entries - 1;
    const bool first = c->lo.rankKey == kBottomKey.rankKey && c->lo.playerId.empty();
    if (!first && entries < kFewChunkEntries) {
        std::optional<RankChunk> ahead = chunkFrom(db, name, version, c->lo, Bound::Below);
        if (ahead && ahead->entries + entries <= kMaxChunkEntries) {
            db.query(
                  "DELETE FROM rank_chunks WHERE name = ? AND version = ? AND lo_key = ? "
                  "AND lo_at = ? AND lo_player = ?")
                .bind(1, name)
                .bind(2, version)
                .bind(3, c->lo.rankKey)
                .bind(4, c->lo.updatedAt)
                .bind(5, c->lo.playerId)
                .run();
            setChunkEntries(db, name, version, *ahead, ahead->entries + entries);
            return;
        }
    }
    setChunkEntries(db, name, version, *c, entries);
}

// The 0-based position of the entry with the key.
std::int64_t positionOf(sql::Db& db, const std::string& name, std::int32_t version,
                        const RankCursor& k) {
    std::optional<RankChunk> c = chunkOf(db, name, version, k);
    if (!c) return 0;
    auto ahead = db.query(
        "SELECT COALESCE(SUM(entries), 0) FROM rank_chunks WHERE name = ? AND version = ? "
        "AND (lo_key, lo_at, lo_player) < (?, ?, ?)");
    ahead.bind(1, name).bind(2, version);
    ahead.bind(3, c->lo.rankKey).bind(4, c->lo.updatedAt).bind(5, c->lo.playerId);
    ahead.next();
    auto within = db.query(
        "SELECT COUNT(*) FROM statistics WHERE name = ? AND version = ? "
        "AND (rank_key, updated_at, player_id) >= (?, ?, ?) "
        "AND (rank_key, updated_at, player_id) < (?, ?, ?)");
    within.bind(1, name).bind(2, version);
    within.bind(3, c->lo.rankKey).bind(4, c->lo.updatedAt).bind(5, c->lo.playerId);
    within.bind(6, k.rankKey).bind(7, k.updatedAt).bind(8, k.playerId);
    within.next();
    return ahead.int64(0) + within.int64(0);
}

// The chunk holding the entry at the position; none past the board's end.
std::optional<RankChunk> chunkAtPosition(sql::Db& db, const std::string& name, std::int32_t version,
                                         std::int64_t position) {
    auto q = db.query(
        "SELECT lo_key, lo_at, lo_player, entries FROM rank_chunks WHERE name = ? AND version = ? "
        "ORDER BY lo_key, lo_at, lo_player");
    q.bind(1, name).bind(2, version);
    std::int64_t before = 0;
    while (q.next()) {
        std::int64_t entries = q.int64(3);
        if (position < before + entries) {
            return RankChunk{{q.int64(0), q.int64(1), q.text(2)}, entries, before};
        }
        before += entries;
    }
    return std::nullopt;
}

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

// Entries from a 0-based position on, in rank order. The position is found through the rank
// chunks, so a page deep in the board costs no walk over every entry before it.
void readEntries(Service::Impl& m, const std::string& name, std::int32_t version,
                 std::int64_t start, std::int64_t count, std::vector<LeaderboardEntry>* out) {
    std::optional<RankChunk> chunk = chunkAtPosition(m.db, name, version, start);
    if (!chunk) return;
    // The page is found on the covering index first; only its rows are joined.
    auto q = m.db.query(
        "SELECT s.player_id, s.value, a.display_name, a.avatar_url FROM "
        "(SELECT player_id, value, rank_key, updated_at FROM statistics "
        " WHERE name = ? AND version = ? AND (rank_key, updated_at, player_id) >= (?, ?, ?) "
        " ORDER BY rank_key, updated_at, player_id LIMIT ? OFFSET ?) s "
        "JOIN accounts a ON a.id = s.player_id "
        "ORDER BY s.rank_key, s.updated_at, s.player_id");
    q.bind(1, name).bind(2, version);
    q.bind(3, chunk->lo.rankKey).bind(4, chunk->lo.updatedAt).bind(5, chunk->lo.playerId);
    q.bind(6, count).bind(7, start - chunk->before);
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
    auto q = m.db.query(
        "SELECT COALESCE(SUM(entries), 0) FROM rank_chunks WHERE name = ? AND version = ?");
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
    const std::int32_t version = currentVersion(*def, now);
    std::optional<RankCursor> old;
    {
        auto q = db.query(
            "SELECT value, rank_key, updated_at FROM statistics WHERE name = ? AND version = ? "
            "AND player_id = ?");
        q.bind(1, u.name).bind(2, version).bind(3, playerId);
        if (q.next()) {
            // A value that stays the same keeps its time, so among equal values the first one
            // to reach it ranks first.
            if (q.int64(0) == u.value) return;
            old = RankCursor{q.int64(1), q.int64(2), playerId};
        }
    }
    // The board ascends on minus the value.
    const RankCursor key{-static_cast<std::int64_t>(u.value), now, playerId};
    if (old) {
        chunkRemove(db, u.name, version, *old);
        db.query(
              "UPDATE statistics SET value = ?, rank_key = ?, updated_at = ? WHERE name = ? "
              "AND version = ? AND player_id = ?")
            .bind(1, u.value)
            .bind(2, key.rankKey)
            .bind(3, now)
            .bind(4, u.name)
            .bind(5, version)
            .bind(6, playerId)
            .run();
    } else {
        db.query(
              "INSERT INTO statistics (name, version, player_id, value, rank_key, updated_at) "
              "VALUES (?, ?, ?, ?, ?, ?)")
            .bind(1, u.name)
            .bind(2, version)
            .bind(3, playerId)
            .bind(4, u.value)
            .bind(5, key.rankKey)
            .bind(6, now)
            .run();
    }
    chunkAdd(db, u.name, version, key);
}

void Service::Impl::rebuildRankChunks() {
    db.exec("DELETE FROM rank_chunks");
    std::vector<std::pair<std::string, std::int32_t>> boards;
    {
        auto q = db.query("SELECT DISTINCT name, version FROM statistics ORDER BY name, version");
        while (q.next()) boards.emplace_back(q.text(0), static_cast<std::int32_t>(q.int64(1)));
    }
    for (const auto& [name, version] : boards) {
        auto q = db.query(
            "SELECT rank_key, updated_at, player_id FROM statistics WHERE name = ? AND "
            "version = ? ORDER BY rank_key, updated_at, player_id");
        q.bind(1, name).bind(2, version);
        std::vector<std::pair<RankCursor, std::int64_t>> chunks;
        const std::int64_t half = kMaxChunkEntries / 2;
        for (std::int64_t i = 0; q.next(); ++i) {
            if (i == 0) {
                chunks.push_back({kBottomKey, 0});
            } else if (i % half == 0) {
                chunks.push_back({RankCursor{q.int64(0), q.int64(1), q.text(2)}, 0});
            }
            ++chunks.back().second;
        }
        for (const auto& [lo, entries] : chunks) insertChunk(db, name, version, lo, entries);
    }
}

Outcome<Unit> Service::updateStatistics(const std::string& ticket,
                                        const std::vector<StatisticUpdate>& updates) {
    Impl& m = *impl_;
    return m.run<Unit>("updateStatistics", Kind::WriteBoards, [&] {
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
            std::int64_t pos = positionOf(m.db, name, r.version, cursor);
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
