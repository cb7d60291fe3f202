// Statistics and leaderboards: weekly versions, ranking, pages and windows around a player.
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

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

void checkStatistic(const StatisticUpdate& u) {
    if (!validStatisticName(u.name)) refuse(errc::InvalidParams, "invalid statistic name");
    if (u.value < -limits::kMaxStatisticValue || u.value > limits::kMaxStatisticValue) {
        refuse(errc::InvalidParams, "a statistic value lies within plus or minus one billion");
    }
}

// The board a write of the statistic goes to now; the first write of a name defines it.
std::int32_t boardVersion(sql::Db& db, const std::string& name, std::int64_t now) {
    std::optional<StatisticDef> def = statisticDef(db, name);
    if (!def) {
        def = StatisticDef{false, now};
        db.query("INSERT INTO statistic_defs (name, weekly, epoch) VALUES (?, 0, ?)")
            .bind(1, name)
            .bind(2, now)
            .run();
    }
    return currentVersion(*def, now);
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

    bool operator<(const RankCursor& o) const {
        return std::tie(rankKey, updatedAt, playerId) <
               std::tie(o.rankKey, o.updatedAt, o.playerId);
    }
    bool operator==(const RankCursor& o) const {
        return rankKey == o.rankKey && updatedAt == o.updatedAt && playerId == o.playerId;
    }
};

// Below and above every key an entry can have.
const RankCursor kBottomKey{-(std::int64_t{1} << 62), 0, ""};
const RankCursor kTopKey{std::int64_t{1} << 62, 0, ""};

// ---- the rank tree ----
// A board's entries, in rank order, are counted by a tree of nodes stored by level. A leaf
// (level 0) is a run of entries known by the key where it starts (its lower bound) and the
// number of entries it holds; a node of level L+1 covers the nodes of level L whose bounds lie
// from its own bound up to the next bound of level L+1, and counts their entries. Each level's
// first node starts below every key, and every bound of a level is a bound of the levels
// below, so the nodes holding a key form a path from the top. The top level holds a few nodes.
//
// A position is then the entries of the nodes ahead on the path's every level, plus the
// entries ahead within the leaf: a few dozen rows read per level, and the levels grow with the
// logarithm of the board.
struct RankNode {
    RankCursor lo;
    std::int64_t entries = 0;
};

#define RB_LO "(lo_key, lo_at, lo_player)"
#define RB_LEVEL "FROM rank_nodes WHERE name = ? AND version = ? AND level = ? "
#define RB_DESC " ORDER BY lo_key DESC, lo_at DESC, lo_player DESC LIMIT 1"
#define RB_ASC " ORDER BY lo_key, lo_at, lo_player"
// The node of the path's level holding the key (?5, ?6, ?7).
#define RB_PATH_NODE                                                                  \
    "FROM rank_nodes WHERE name = ?2 AND version = ?3 AND level = p.level AND " RB_LO \
    " <= (?5, ?6, ?7)" RB_DESC

class RankTree {
  public:
    RankTree(sql::Db& db, const std::string& name, std::int32_t version, const ServiceOptions& o)
        : db_(db),
          name_(name),
          version_(version),
          leafMax_(leafMaxOf(o)),
          fanout_(std::max<std::int64_t>(4, o.rankFanout)) {}

    // Counts an entry just written under the key.
    void add(const RankCursor& k) {
        if (top() < 0) {
            insert(0, kBottomKey, 1);
            top_ = 0;
            return;
        }
        RankNode leaf = move(k, 1);
        if (leaf.entries > leafMax_) settle(0, leaf.lo);
    }

    // Counts entries just written under the keys (in rank order): on each level, the keys
    // are counted under the level's bounds, and each node reached gets its count at once.
    void addSorted(const std::vector<RankCursor>& keys) {
        if (keys.empty()) return;
        if (top() < 0) {
            insert(0, kBottomKey, 0);
            top_ = 0;
        }
        std::vector<RankCursor> full;
        for (int level = 0; level <= top_; ++level) {
            // The bounds of the level from the node holding the first key, read at once.
            std::vector<RankCursor> bounds;
            {
                const std::optional<RankNode> first = nodeAt(level, keys.front(), Bound::AtOrBelow);
                if (!first) throw std::runtime_error("a rank level without its first node");
                auto q = db_.query("SELECT lo_key, lo_at, lo_player " RB_LEVEL "AND " RB_LO
                                   " >= (?, ?, ?) AND " RB_LO " <= (?, ?, ?)" RB_ASC);
                q.bind(1, name_).bind(2, version_).bind(3, level);
                bindKey(q, 4, first->lo);
                bindKey(q, 7, keys.back());
                while (q.next()) bounds.push_back(RankCursor{q.int64(0), q.int64(1), q.text(2)});
            }
            std::vector<RankNode> reached;
            std::size_t i = 0;
            for (std::size_t b = 0; b < bounds.size() && i < keys.size(); ++b) {
                std::size_t j = i;
                while (j < keys.size() && (b + 1 == bounds.size() || keys[j] < bounds[b + 1])) ++j;
                if (j > i) reached.push_back({bounds[b], static_cast<std::int64_t>(j - i)});
                i = j;
            }
            if (i != keys.size()) throw std::runtime_error("a rank key beyond its level");
            for (const RankNode& n : addToNodes(level, reached)) {
                if (level == 0 && n.entries > leafMax_) full.push_back(n.lo);
            }
        }
        for (const RankCursor& lo : full) settle(0, lo);
    }

    // Uncounts an entry about to leave the key.
    void remove(const RankCursor& k) {
        if (top() < 0) throw std::runtime_error("a ranked entry on a board without rank nodes");
        RankNode leaf = move(k, -1);
        if (leaf.entries < fewEntries()) join(0, leaf);
    }

    // The 0-based position of the entry with the key.
    std::int64_t positionOf(const RankCursor& k) {
        if (top() < 0) return 0;
        std::int64_t ahead = 0;
        RankCursor from = kBottomKey;
        for (int level = top_; level >= 0; --level) {
            // The path's node on this level and the entries of its elder siblings; on the
            // leaf, the entries ahead of the key within it too.
            auto q = db_.query(
                level > 0
                    ? "SELECT n.lo_key, n.lo_at, n.lo_player, (SELECT COALESCE(SUM(m.entries), 0) "
                      "FROM rank_nodes m WHERE m.name = ?1 AND m.version = ?2 AND m.level = ?3 "
                      "AND (m.lo_key, m.lo_at, m.lo_player) >= (?4, ?5, ?6) AND "
                      "(m.lo_key, m.lo_at, m.lo_player) < (n.lo_key, n.lo_at, n.lo_player)), 0 "
                      "FROM rank_nodes n WHERE n.name = ?1 AND n.version = ?2 AND n.level = ?3 "
                      "AND (n.lo_key, n.lo_at, n.lo_player) <= (?7, ?8, ?9) "
                      "ORDER BY n.lo_key DESC, n.lo_at DESC, n.lo_player DESC LIMIT 1"
                    : "SELECT n.lo_key, n.lo_at, n.lo_player, (SELECT COALESCE(SUM(m.entries), 0) "
                      "FROM rank_nodes m WHERE m.name = ?1 AND m.version = ?2 AND m.level = ?3 "
                      "AND (m.lo_key, m.lo_at, m.lo_player) >= (?4, ?5, ?6) AND "
                      "(m.lo_key, m.lo_at, m.lo_player) < (n.lo_key, n.lo_at, n.lo_player)), "
                      "(SELECT COUNT(*) FROM statistics s WHERE s.name = ?1 AND s.version = ?2 "
                      "AND (s.rank_key, s.updated_at, s.player_id) >= "
                      "(n.lo_key, n.lo_at, n.lo_player) AND "
                      "(s.rank_key, s.updated_at, s.player_id) < (?7, ?8, ?9)) "
                      "FROM rank_nodes n WHERE n.name = ?1 AND n.version = ?2 AND n.level = ?3 "
                      "AND (n.lo_key, n.lo_at, n.lo_player) <= (?7, ?8, ?9) "
                      "ORDER BY n.lo_key DESC, n.lo_at DESC, n.lo_player DESC LIMIT 1");
            q.bind(1, name_).bind(2, version_).bind(3, level);
            bindKey(q, 4, from);
            bindKey(q, 7, k);
            if (!q.next()) throw std::runtime_error("a rank level without its first node");
            from = RankCursor{q.int64(0), q.int64(1), q.text(2)};
            ahead += q.int64(3) + q.int64(4);
        }
        return ahead;
    }

    // The leaf holding the entry at the position and the entries ahead of it within the leaf;
    // none past the board's end.
    std::optional<std::pair<RankCursor, std::int64_t>> leafAt(std::int64_t position) {
        if (top() < 0 || position < 0) return std::nullopt;
        RankCursor from = kBottomKey, to = kTopKey;
        std::int64_t rest = position;
        for (int level = top_; level >= 0; --level) {
            auto q = db_.query("SELECT lo_key, lo_at, lo_player, entries " RB_LEVEL "AND " RB_LO
                               " >= (?, ?, ?) AND " RB_LO " < (?, ?, ?)" RB_ASC);
            q.bind(1, name_).bind(2, version_).bind(3, level);
            bindKey(q, 4, from);
            bindKey(q, 7, to);
            bool found = false;
            while (q.next()) {
                RankCursor lo{q.int64(0), q.int64(1), q.text(2)};
                if (found) {
                    to = lo;  // the chosen node ends where its next sibling starts
                    break;
                }
                std::int64_t entries = q.int64(3);
                if (rest < entries) {
                    from = lo;
                    found = true;
                } else {
                    rest -= entries;
                }
            }
            if (!found) return std::nullopt;
        }
        return std::make_pair(from, rest);
    }

    // The highest level, read along with something else.
    void knowTop(int top) { top_ = top; }

    // Cuts or joins the leaf holding the key when moves elsewhere left it beyond its bounds.
    void rebalanceAt(const RankCursor& k) {
        if (top() < 0) return;
        std::optional<RankNode> leaf = nodeAt(0, k, Bound::AtOrBelow);
        if (!leaf) return;
        if (leaf->entries > leafMax_) {
            settle(0, leaf->lo);
        } else if (leaf->entries < fewEntries()) {
            join(0, *leaf);
        }
    }

    // The most entries a leaf of the options' trees holds, and the fewest before it joins a
    // sibling.
    static std::int64_t leafMaxOf(const ServiceOptions& o) {
        return std::max<std::int64_t>(4, o.rankLeafEntries);
    }
    static std::int64_t fewEntriesOf(const ServiceOptions& o) { return leafMaxOf(o) / 8; }

    std::int64_t entryCount() {
        if (top() < 0) return 0;
        return sumOf(top_, kBottomKey, kTopKey);
    }

    // Builds the tree of entries read in rank order (a board without rank nodes).
    void build(sql::Query& entries) {
        std::vector<RankNode> level;
        const std::int64_t fill = std::max<std::int64_t>(1, leafMax_ / 2);
        for (std::int64_t i = 0; entries.next(); ++i) {
            if (i % fill == 0) {
                level.push_back(
                    {i == 0 ? kBottomKey
                            : RankCursor{entries.int64(0), entries.int64(1), entries.text(2)},
                     0});
            }
            ++level.back().entries;
        }
        if (level.empty()) return;
        for (int l = 0;; ++l) {
            for (const RankNode& n : level) insert(l, n.lo, n.entries);
            if (static_cast<std::int64_t>(level.size()) <= fanout_) break;
            std::vector<RankNode> up;
            for (std::size_t i = 0; i < level.size(); ++i) {
                if (i % static_cast<std::size_t>(fanout_ / 2) == 0) up.push_back({level[i].lo, 0});
                up.back().entries += level[i].entries;
            }
            level = std::move(up);
        }
    }

  private:
    enum class Bound { AtOrBelow, Below };

    static void bindKey(sql::Query& q, int at, const RankCursor& k) {
        q.bind(at, k.rankKey).bind(at + 1, k.updatedAt).bind(at + 2, k.playerId);
    }

    std::int64_t fewEntries() const { return leafMax_ / 8; }
    std::int64_t fewChildren() const { return fanout_ / 4; }
    std::int64_t capacity(int level) const { return level == 0 ? leafMax_ : fanout_; }

    // The highest level; -1 for a board without entries.
    static constexpr int kUnknown = -2;
    int top() {
        if (top_ == kUnknown) {
            auto q = db_.query(
                "SELECT COALESCE(MAX(level), -1) FROM rank_nodes WHERE name = ? AND version = ?");
            q.bind(1, name_).bind(2, version_);
            q.next();
            top_ = static_cast<int>(q.int64(0));
        }
        return top_;
    }

    // Adds `delta` to the path of nodes holding the key, every level in one statement;
    // answers its leaf.
    RankNode move(const RankCursor& k, std::int64_t delta) {
        auto q = db_.query(
            "WITH RECURSIVE path(level) AS (SELECT 0 UNION ALL SELECT level + 1 FROM path "
            "WHERE level < ?4) "
            "UPDATE rank_nodes SET entries = entries + ?1 WHERE name = ?2 AND version = ?3 AND "
            "(level, lo_key, lo_at, lo_player) IN (SELECT p.level, "
            "(SELECT lo_key " RB_PATH_NODE "), (SELECT lo_at " RB_PATH_NODE
            "), "
            "(SELECT lo_player " RB_PATH_NODE
            ") FROM path p) "
            "RETURNING level, lo_key, lo_at, lo_player, entries");
        q.bind(1, delta).bind(2, name_).bind(3, version_).bind(4, top_);
        bindKey(q, 5, k);
        RankNode leaf;
        int levels = 0;
        while (q.next()) {
            ++levels;
            if (q.int64(0) == 0) leaf = RankNode{{q.int64(1), q.int64(2), q.text(3)}, q.int64(4)};
        }
        if (levels != top_ + 1) throw std::runtime_error("a rank level without its first node");
        return leaf;
    }

    // Adds each node's `entries` to the node of the level starting at its bound; answers the
    // nodes as they are then. On PostgreSQL one call of the store takes them all as arrays.
    std::vector<RankNode> addToNodes(int level, const std::vector<RankNode>& counts) {
        std::vector<RankNode> after;
        after.reserve(counts.size());
        if (counts.empty()) return after;
        if (db_.dialect() == sql::Dialect::Postgres) {
            std::vector<std::int64_t> keys, ats, adds;
            std::vector<std::string_view> players;
            for (const RankNode& n : counts) {
                keys.push_back(n.lo.rankKey);
                ats.push_back(n.lo.updatedAt);
                players.push_back(n.lo.playerId);
                adds.push_back(n.entries);
            }
            auto q = db_.query("SELECT * FROM add_to_rank_nodes(?, ?, ?, ?, ?, ?, ?)");
            q.bind(1, name_)
                .bind(2, version_)
                .bind(3, level)
                .bind(4, sql::postgresArray(keys))
                .bind(5, sql::postgresArray(ats))
                .bind(6, sql::postgresArray(players))
                .bind(7, sql::postgresArray(adds));
            while (q.next()) after.push_back({{q.int64(0), q.int64(1), q.text(2)}, q.int64(3)});
        } else {
            for (const RankNode& n : counts) {
                auto q = db_.query(
                    "UPDATE rank_nodes SET entries = entries + ? WHERE name = ? AND version = ? "
                    "AND level = ? AND " RB_LO " = (?, ?, ?) RETURNING entries");
                q.bind(1, n.entries).bind(2, name_).bind(3, version_).bind(4, level);
                bindKey(q, 5, n.lo);
                if (q.next()) after.push_back({n.lo, q.int64(0)});
            }
        }
        if (after.size() != counts.size()) throw std::runtime_error("a rank node missing");
        return after;
    }

    std::optional<RankNode> nodeAt(int level, const RankCursor& k, Bound bound) {
        auto q = db_.query(bound == Bound::AtOrBelow
                               ? "SELECT lo_key, lo_at, lo_player, entries " RB_LEVEL "AND " RB_LO
                                 " <= (?, ?, ?)" RB_DESC
                               : "SELECT lo_key, lo_at, lo_player, entries " RB_LEVEL "AND " RB_LO
                                 " < (?, ?, ?)" RB_DESC);
        q.bind(1, name_).bind(2, version_).bind(3, level);
        bindKey(q, 4, k);
        if (!q.next()) return std::nullopt;
        return RankNode{{q.int64(0), q.int64(1), q.text(2)}, q.int64(3)};
    }

    std::optional<RankNode> nodeAfter(int level, const RankCursor& lo) {
        auto q = db_.query("SELECT lo_key, lo_at, lo_player, entries " RB_LEVEL "AND " RB_LO
                           " > (?, ?, ?)" RB_ASC " LIMIT 1");
        q.bind(1, name_).bind(2, version_).bind(3, level);
        bindKey(q, 4, lo);
        if (!q.next()) return std::nullopt;
        return RankNode{{q.int64(0), q.int64(1), q.text(2)}, q.int64(3)};
    }

    // Where the node starting at `lo` ends: the next bound of its level.
    RankCursor hiOf(int level, const RankCursor& lo) {
        std::optional<RankNode> next = nodeAfter(level, lo);
        return next ? next->lo : kTopKey;
    }

    std::int64_t countOf(int level, const RankCursor& from, const RankCursor& to) {
        auto q = db_.query("SELECT COUNT(*) " RB_LEVEL "AND " RB_LO " >= (?, ?, ?) AND " RB_LO
                           " < (?, ?, ?)");
        q.bind(1, name_).bind(2, version_).bind(3, level);
        bindKey(q, 4, from);
        bindKey(q, 7, to);
        q.next();
        return q.int64(0);
    }

    std::int64_t sumOf(int level, const RankCursor& from, const RankCursor& to) {
        auto q = db_.query("SELECT COALESCE(SUM(entries), 0) " RB_LEVEL "AND " RB_LO
                           " >= (?, ?, ?) AND " RB_LO " < (?, ?, ?)");
        q.bind(1, name_).bind(2, version_).bind(3, level);
        bindKey(q, 4, from);
        bindKey(q, 7, to);
        q.next();
        return q.int64(0);
    }

    // What a node holds against its capacity: entries for a leaf, child nodes above.
    std::int64_t sizeOf(int level, const RankNode& n) {
        return level == 0 ? n.entries : countOf(level - 1, n.lo, hiOf(level, n.lo));
    }

    void setEntries(int level, const RankCursor& lo, std::int64_t entries) {
        auto q = db_.query(
            "UPDATE rank_nodes SET entries = ? WHERE name = ? AND version = ? AND "
            "level = ? AND " RB_LO " = (?, ?, ?)");
        q.bind(1, entries).bind(2, name_).bind(3, version_).bind(4, level);
        bindKey(q, 5, lo);
        q.run();
    }

    void insert(int level, const RankCursor& lo, std::int64_t entries) {
        auto q = db_.query(
            "INSERT INTO rank_nodes (name, version, level, lo_key, lo_at, lo_player, entries) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)");
        q.bind(1, name_).bind(2, version_).bind(3, level);
        bindKey(q, 4, lo);
        q.bind(7, entries);
        q.run();
    }

    void erase(int level, const RankCursor& lo) {
        auto q = db_.query("DELETE " RB_LEVEL "AND " RB_LO " = (?, ?, ?)");
        q.bind(1, name_).bind(2, version_).bind(3, level);
        bindKey(q, 4, lo);
        q.run();
    }

    // Cuts the node starting at `lo` in two, and the halves again, until each fits its
    // capacity; a level above that outgrows its own capacity is cut in turn, and a top level
    // of too many nodes gets a level above it.
    void settle(int level, const RankCursor& lo) {
        std::optional<RankNode> n = nodeAt(level, lo, Bound::AtOrBelow);
        if (!n || !(n->lo == lo)) throw std::runtime_error("a rank node missing");
        const RankCursor hi = hiOf(level, lo);
        RankCursor cut;
        std::int64_t moved = 0;
        if (level == 0) {
            if (n->entries <= leafMax_) return;
            std::int64_t keep = n->entries / 2;
            auto q = db_.query(
                "SELECT rank_key, updated_at, player_id FROM statistics WHERE name = ? AND "
                "version = ? AND (rank_key, updated_at, player_id) >= (?, ?, ?) "
                "ORDER BY rank_key, updated_at, player_id LIMIT 1 OFFSET ?");
            q.bind(1, name_).bind(2, version_);
            bindKey(q, 3, lo);
            q.bind(6, keep);
            if (!q.next())
                throw std::runtime_error("a rank leaf holds fewer entries than it counts");
            cut = RankCursor{q.int64(0), q.int64(1), q.text(2)};
            moved = n->entries - keep;
        } else {
            std::int64_t children = countOf(level - 1, lo, hi);
            if (children <= fanout_) return;
            auto q =
                db_.query("SELECT lo_key, lo_at, lo_player " RB_LEVEL "AND " RB_LO
                          " >= (?, ?, ?) AND " RB_LO " < (?, ?, ?)" RB_ASC " LIMIT 1 OFFSET ?");
            q.bind(1, name_).bind(2, version_).bind(3, level - 1);
            bindKey(q, 4, lo);
            bindKey(q, 7, hi);
            q.bind(10, children / 2);
            if (!q.next()) throw std::runtime_error("a rank node holds fewer nodes than it counts");
            cut = RankCursor{q.int64(0), q.int64(1), q.text(2)};
            moved = sumOf(level - 1, cut, hi);
        }
        setEntries(level, lo, n->entries - moved);
        insert(level, cut, moved);
        if (level == top_) {
            if (countOf(level, kBottomKey, kTopKey) > fanout_) {
                insert(level + 1, kBottomKey, sumOf(level, kBottomKey, kTopKey));
                top_ = level + 1;
                settle(level + 1, kBottomKey);
            }
        } else {
            settle(level + 1, nodeAt(level + 1, cut, Bound::AtOrBelow)->lo);
        }
        settle(level, lo);
        settle(level, cut);
    }

    // A node left small joins a sibling under the same parent when both fit in one: the one
    // ahead, or for a parent's first child the one behind, so a parent's bound never goes. A
    // parent left small joins in turn; a top level of one node goes.
    void join(int level, const RankNode& n) {
        RankCursor from = kBottomKey, to = kTopKey;
        if (level < top_) {
            from = nodeAt(level + 1, n.lo, Bound::AtOrBelow)->lo;
            to = hiOf(level + 1, from);
        }
        const std::int64_t size = sizeOf(level, n);
        RankCursor kept;
        if (!(n.lo == from)) {
            RankNode ahead = *nodeAt(level, n.lo, Bound::Below);
            if (sizeOf(level, ahead) + size > capacity(level)) return;
            erase(level, n.lo);
            setEntries(level, ahead.lo, ahead.entries + n.entries);
        } else {
            std::optional<RankNode> behind = nodeAfter(level, n.lo);
            if (!behind || !(behind->lo < to)) return;
            if (sizeOf(level, *behind) + size > capacity(level)) return;
            erase(level, behind->lo);
            setEntries(level, n.lo, n.entries + behind->entries);
        }
        if (level == top_) {
            while (top_ > 0 && countOf(top_, kBottomKey, kTopKey) == 1) {
                erase(top_, kBottomKey);
                --top_;
            }
            return;
        }
        RankNode parent = *nodeAt(level + 1, from, Bound::AtOrBelow);
        if (sizeOf(level + 1, parent) < fewChildren()) join(level + 1, parent);
    }

    sql::Db& db_;
    const std::string& name_;
    std::int32_t version_;
    std::int64_t leafMax_;
    std::int64_t fanout_;
    int top_ = kUnknown;
};

#undef RB_LO
#undef RB_LEVEL
#undef RB_DESC
#undef RB_ASC
#undef RB_PATH_NODE

// An entry of the row's columns from `first` on: player, value, display name, avatar.
LeaderboardEntry entryFrom(const sql::Query& q, std::int64_t position, int first = 0) {
    LeaderboardEntry e;
    e.playerId = q.text(first);
    e.statValue = static_cast<std::int32_t>(q.int64(first + 1));
    e.position = static_cast<std::int32_t>(position);
    e.displayName = q.optText(first + 2);
    e.profile.avatarUrl = q.optText(first + 3);  // moved into the profile by finishProfiles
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
// tree, so a page deep in the board costs no walk over every entry before it.
void readEntries(Service::Impl& m, const std::string& name, std::int32_t version,
                 std::int64_t start, std::int64_t count, std::vector<LeaderboardEntry>* out) {
    RankTree tree(m.db, name, version, m.options);
    auto leaf = tree.leafAt(start);
    if (!leaf) return;
    // The page is found on the covering index first (a value is minus its rank key); only its
    // rows are joined.
    auto q = m.db.query(
        "SELECT s.player_id, -s.rank_key, a.display_name, a.avatar_url FROM "
        "(SELECT player_id, rank_key, updated_at FROM statistics "
        " WHERE name = ? AND version = ? AND (rank_key, updated_at, player_id) >= (?, ?, ?) "
        " ORDER BY rank_key, updated_at, player_id LIMIT ? OFFSET ?) s "
        "JOIN accounts a ON a.id = s.player_id "
        "ORDER BY s.rank_key, s.updated_at, s.player_id");
    q.bind(1, name).bind(2, version);
    q.bind(3, leaf->first.rankKey).bind(4, leaf->first.updatedAt).bind(5, leaf->first.playerId);
    q.bind(6, count).bind(7, leaf->second);
    std::int64_t pos = start;
    while (q.next()) out->push_back(entryFrom(q, pos++));
}

// The entries around the cursor, nearest first, in one statement: up to `up` ranked right
// before it and up to `down` from its own entry on.
struct Window {
    std::vector<LeaderboardEntry> before, from;
};

Window windowAt(Service::Impl& m, const std::string& name, std::int32_t version,
                const RankCursor& c, std::int64_t up, std::int64_t down) {
#define RB_WALK                                                                               \
    "SELECT s.player_id, -s.rank_key AS value, a.display_name, a.avatar_url, s.rank_key, "    \
    "s.updated_at FROM statistics s JOIN accounts a ON a.id = s.player_id WHERE s.name = ?1 " \
    "AND s.version = ?2 AND (s.rank_key, s.updated_at, s.player_id) "
    auto q =
        m.db.query("SELECT 0 AS side, w.* FROM (" RB_WALK
                   "< (?3, ?4, ?5) ORDER BY s.rank_key DESC, s.updated_at DESC, s.player_id DESC "
                   "LIMIT ?6) w UNION ALL SELECT 1 AS side, w.* FROM (" RB_WALK
                   ">= (?3, ?4, ?5) ORDER BY s.rank_key, s.updated_at, s.player_id LIMIT ?7) w");
#undef RB_WALK
    q.bind(1, name).bind(2, version).bind(3, c.rankKey).bind(4, c.updatedAt).bind(5, c.playerId);
    q.bind(6, up).bind(7, down);
    struct Row {
        RankCursor key;
        LeaderboardEntry entry;
    };
    std::vector<Row> before, from;
    while (q.next()) {
        LeaderboardEntry e = entryFrom(q, 0, 1);
        (q.int64(0) == 0 ? before : from)
            .push_back({RankCursor{q.int64(5), q.int64(6), e.playerId}, std::move(e)});
    }
    // Nearest first: the rows of a union come in no promised order.
    std::sort(before.begin(), before.end(),
              [](const Row& a, const Row& b) { return b.key < a.key; });
    std::sort(from.begin(), from.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    Window w;
    for (Row& r : before) w.before.push_back(std::move(r.entry));
    for (Row& r : from) w.from.push_back(std::move(r.entry));
    return w;
}

// The board version a read asks for, of the statistic's definition (none for a statistic never
// written); refuses a version the board never had.
std::int32_t versionOf(const std::optional<StatisticDef>& def, std::int64_t now,
                       const std::optional<std::int32_t>& requested,
                       std::optional<TimePoint>* nextReset) {
    std::int32_t current = def ? currentVersion(*def, now) : 0;
    if (def && def->weekly) *nextReset = fromTicks((weekIndex(now) + 1) * kTicksPerWeek);
    if (!requested) return current;
    if (*requested < 0 || *requested > current) {
        refuse(errc::InvalidParams, "no such leaderboard version");
    }
    return *requested;
}

std::int32_t versionFor(Service::Impl& m, const std::string& name,
                        const std::optional<std::int32_t>& requested,
                        std::optional<TimePoint>* nextReset) {
    return versionOf(statisticDef(m.db, name), m.nowTicks(), requested, nextReset);
}

// ---- reads on PostgreSQL ----
// A page, or the window around a player, is one call of the store's read_board or read_around:
// the definition of the statistic, the walk down the rank tree and the entries, in one round
// trip. The first row holds the definition (weekly, epoch), and the version is chosen from it
// here as on SQLite: the store's function reads the version the same rule gives.
std::optional<StatisticDef> definitionIn(const sql::Query& q) {
    if (q.isNull(0)) return std::nullopt;
    return StatisticDef{q.int64(0) != 0, q.int64(1)};
}

void bindVersion(sql::Query& q, int at, const std::optional<std::int32_t>& requested) {
    if (requested) {
        q.bind(at, static_cast<std::int64_t>(*requested));
    } else {
        q.bindNull(at);
    }
}

void readBoardInStore(Service::Impl& m, const LeaderboardRequest& req, LeaderboardResult* r) {
    const std::int64_t now = m.nowTicks();
    auto q = m.db.query("SELECT * FROM read_board(?, ?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, req.statisticName);
    bindVersion(q, 2, req.version);
    q.bind(3, now).bind(4, kTicksPerWeek).bind(5, static_cast<std::int64_t>(req.startPosition));
    q.bind(6, static_cast<std::int64_t>(req.maxResultsCount));
    q.bind(7, kBottomKey.rankKey).bind(8, kTopKey.rankKey);
    if (!q.next()) throw std::runtime_error("a board read without its definition");
    r->version = versionOf(definitionIn(q), now, req.version, &r->nextReset);
    std::int64_t pos = req.startPosition;
    while (q.next()) r->entries.push_back(entryFrom(q, pos++, 2));
}

// A player without a value stands after everyone else with the value 0.
LeaderboardEntry newcomer(const std::string& player, std::optional<std::string> name,
                          std::optional<std::string> avatar, std::int64_t total) {
    LeaderboardEntry e;
    e.playerId = player;
    e.displayName = std::move(name);
    e.position = static_cast<std::int32_t>(total);
    e.statValue = 0;
    e.profile.avatarUrl = std::move(avatar);
    return e;
}

// The player's position and the window around it. None when the player holds no entry: then
// the result holds the board's last entries and the player after them.
std::optional<std::int64_t> aroundInStore(Service::Impl& m, const std::string& name,
                                          const std::optional<std::int32_t>& requested,
                                          const std::string& player, std::int64_t up,
                                          std::int64_t down, LeaderboardResult* r, Window* w) {
    const std::int64_t now = m.nowTicks();
    auto q = m.db.query("SELECT * FROM read_around(?, ?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, name);
    bindVersion(q, 2, requested);
    q.bind(3, now).bind(4, kTicksPerWeek).bind(5, player).bind(6, up).bind(7, down);
    q.bind(8, kBottomKey.rankKey);
    if (!q.next()) throw std::runtime_error("a board read without its definition");
    r->version = versionOf(definitionIn(q), now, requested, &r->nextReset);
    const std::int64_t position = q.int64(2);
    if (q.int64(3) < 0) {
        if (q.isNull(4)) refuse(errc::AccountNotFound, "no such player");
        LeaderboardEntry last = newcomer(player, q.optText(6), q.optText(7), position);
        std::int64_t pos = position;
        while (q.next()) r->entries.push_back(entryFrom(q, 0, 4));
        pos -= static_cast<std::int64_t>(r->entries.size());
        for (LeaderboardEntry& e : r->entries) e.position = static_cast<std::int32_t>(pos++);
        r->entries.push_back(std::move(last));
        return std::nullopt;
    }
    while (q.next()) (q.int64(3) == 0 ? w->before : w->from).push_back(entryFrom(q, 0, 4));
    return position;
}

std::int64_t entryCount(Service::Impl& m, const std::string& name, std::int32_t version) {
    return RankTree(m.db, name, version, m.options).entryCount();
}

}  // namespace

void Service::Impl::writeStatistic(const std::string& playerId, const StatisticUpdate& u) {
    checkStatistic(u);
    std::int64_t now = nowTicks();
    std::optional<StatisticDef> def;
    {
        // A player holds values of a bounded number of statistics; rewriting one it already
        // holds is always allowed. The statistic's definition comes along.
        auto held = db.query(
            "SELECT d.weekly, d.epoch, "
            "EXISTS (SELECT 1 FROM statistics WHERE player_id = ?1 AND name = ?2), "
            "(SELECT COUNT(DISTINCT name) FROM statistics WHERE player_id = ?1) "
            "FROM (SELECT 1 AS one) o LEFT JOIN statistic_defs d ON d.name = ?2");
        held.bind(1, playerId).bind(2, u.name);
        held.next();
        if (held.int64(2) == 0 &&
            static_cast<std::size_t>(held.int64(3)) >= limits::kMaxStatisticsPerPlayer) {
            refuse(errc::ValueTooLarge, "a player holds values of at most 32 statistics");
        }
        if (!held.isNull(0)) def = StatisticDef{held.int64(0) != 0, held.int64(1)};
    }
    if (!def) {
        def = StatisticDef{false, now};
        db.query("INSERT INTO statistic_defs (name, weekly, epoch) VALUES (?, 0, ?)")
            .bind(1, u.name)
            .bind(2, now)
            .run();
    }
    const std::int32_t version = currentVersion(*def, now);
    std::optional<RankCursor> old;
    RankTree tree(db, u.name, version, options);
    {
        // The player's entry on the board, and the board's height.
        auto q = db.query(
            "SELECT s.value, s.rank_key, s.updated_at, (SELECT COALESCE(MAX(level), -1) FROM "
            "rank_nodes WHERE name = ?1 AND version = ?2) FROM (SELECT 1 AS one) o LEFT JOIN "
            "statistics s ON s.name = ?1 AND s.version = ?2 AND s.player_id = ?3");
        q.bind(1, u.name).bind(2, version).bind(3, playerId);
        q.next();
        tree.knowTop(static_cast<int>(q.int64(3)));
        if (!q.isNull(0)) {
            // A value that stays the same keeps its time, so among equal values the first one
            // to reach it ranks first.
            if (q.int64(0) == u.value) return;
            old = RankCursor{q.int64(1), q.int64(2), playerId};
        }
    }
    // The board ascends on minus the value.
    const RankCursor key{-static_cast<std::int64_t>(u.value), now, playerId};
    if (old) {
        tree.remove(*old);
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
    tree.add(key);
}

void Service::Impl::writeNewStatistics(const std::vector<std::string>& ids,
                                       const std::vector<NewPlayer>& players) {
    struct Entry {
        std::string name;
        std::int32_t version;
        std::size_t player;
        std::int32_t value;
    };
    const std::int64_t now = nowTicks();
    std::map<std::string, std::int32_t> versions;
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < players.size(); ++i) {
        // A statistic written twice holds the later value.
        std::map<std::string, std::int32_t> held;
        for (const StatisticUpdate& u : players[i].statistics) {
            checkStatistic(u);
            held[u.name] = u.value;
        }
        if (held.size() > limits::kMaxStatisticsPerPlayer) {
            refuse(errc::ValueTooLarge, "a player holds values of at most 32 statistics");
        }
        for (const auto& [name, value] : held) {
            auto v = versions.find(name);
            if (v == versions.end()) v = versions.emplace(name, boardVersion(db, name, now)).first;
            entries.push_back({name, v->second, i, value});
        }
    }
    // In the order of the table's key: a board's rows follow one another.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.name, a.version) < std::tie(b.name, b.version);
    });
    auto rows =
        db.appendRows("statistics", "name, version, player_id, value, rank_key, updated_at");
    std::map<std::pair<std::string, std::int32_t>, std::vector<RankCursor>> boards;
    for (const Entry& e : entries) {
        rows->text(e.name);
        rows->integer(e.version);
        rows->text(ids[e.player]);
        rows->integer(e.value);
        rows->integer(-static_cast<std::int64_t>(e.value));
        rows->integer(now);
        rows->endRow();
        boards[{e.name, e.version}].push_back(
            {-static_cast<std::int64_t>(e.value), now, ids[e.player]});
    }
    rows->finish();
    // Only the trees take turns: the rows went in beside those of other crowds.
    db.boardsTurn();
    for (auto& [board, keys] : boards) {
        std::sort(keys.begin(), keys.end());
        RankTree(db, board.first, board.second, options).addSorted(keys);
    }
}

void Service::Impl::rebuildRankTrees() {
    db.exec("DELETE FROM rank_nodes");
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
        RankTree(db, name, version, options).build(q);
    }
}

namespace {

// A request's statistics on PostgreSQL: one call of the store's write_statistics takes the
// player's turn and the boards' turns (locks of their own, so writes to other boards go on at
// once), checks and writes every value and moves its entries along the rank trees. The leaves
// it leaves beyond their bounds are cut or joined here, in the same transaction and turns.
void writeStatisticsInStore(Service::Impl& m, const std::string& playerId,
                            const std::vector<StatisticUpdate>& updates) {
    // The arrays travel as bound text.
    std::vector<std::string_view> names;
    std::vector<std::int64_t> values;
    for (const StatisticUpdate& u : updates) {
        checkStatistic(u);
        names.push_back(u.name);
        values.push_back(u.value);
    }
    std::vector<std::tuple<std::string, std::int32_t, RankCursor>> uneven;
    {
        auto q = m.db.query(
            "SELECT refused, board, board_version, k_key, k_at FROM "
            "write_statistics(?, ?, ?, ?, ?, ?, ?, ?, ?)");
        q.bind(1, playerId).bind(2, sql::postgresArray(names)).bind(3, sql::postgresArray(values));
        q.bind(4, m.nowTicks());
        q.bind(5, kTicksPerWeek)
            .bind(6, static_cast<std::int64_t>(limits::kMaxStatisticsPerPlayer));
        q.bind(7, RankTree::leafMaxOf(m.options))
            .bind(8, RankTree::fewEntriesOf(m.options))
            .bind(9, kBottomKey.rankKey);
        while (q.next()) {
            if (q.int64(0) != 0) {
                refuse(errc::ValueTooLarge, "a player holds values of at most 32 statistics");
            }
            uneven.emplace_back(q.text(1), static_cast<std::int32_t>(q.int64(2)),
                                RankCursor{q.int64(3), q.int64(4), playerId});
        }
    }
    for (const auto& [name, version, key] : uneven) {
        RankTree(m.db, name, version, m.options).rebalanceAt(key);
    }
}

// One request holds one to 25 statistics.
void checkUpdateSize(const std::vector<StatisticUpdate>& updates) {
    if (updates.empty() || updates.size() > 25) {
        refuse(errc::InvalidParams, "one to 25 statistics per update");
    }
}

// One request's statistics, inside the caller's transaction.
void writeStatisticsOf(Service::Impl& m, const std::string& player,
                       const std::vector<StatisticUpdate>& updates) {
    checkUpdateSize(updates);
    if (m.db.dialect() == sql::Dialect::Postgres) {
        writeStatisticsInStore(m, player, updates);
        return;
    }
    for (const StatisticUpdate& u : updates) m.writeStatistic(player, u);
}

}  // namespace

Outcome<Unit> Service::updateStatistics(const std::string& ticket,
                                        const std::vector<StatisticUpdate>& updates) {
    Impl& m = *impl_;
    return m.run<Unit>("updateStatistics", Kind::WriteLocked, [&] {
        writeStatisticsOf(m, m.authenticate(ticket), updates);
        return Unit{};
    });
}

namespace {

// A group's statistics on PostgreSQL: one call of the store's write_statistics_together takes
// every turn of the group and runs each write in a block of its own; the leaves the writes left
// beyond their bounds are cut or joined after them, in the same transaction and turns. Writes
// refused before the store are answered in `answers` and left out.
void writeStatisticsTogetherInStore(Service::Impl& m,
                                    const std::vector<Service::StatisticWrite>& writes,
                                    std::vector<Outcome<Unit>>& answers) {
    std::vector<std::size_t> sent;
    std::vector<std::string_view> players, names;
    std::vector<std::int64_t> counts, values;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const std::vector<StatisticUpdate>& updates = writes[i].updates;
        try {
            checkUpdateSize(updates);
            for (const StatisticUpdate& u : updates) checkStatistic(u);
        } catch (const RequestError& e) {
            answers[i] = Error{e.code, e.message};
            continue;
        }
        sent.push_back(i);
        players.push_back(writes[i].playerId);
        counts.push_back(static_cast<std::int64_t>(updates.size()));
        for (const StatisticUpdate& u : updates) {
            names.push_back(u.name);
            values.push_back(u.value);
        }
    }
    if (sent.empty()) return;
    std::vector<std::tuple<std::string, std::int32_t, RankCursor>> uneven;
    {
        auto q = m.db.query(
            "SELECT write_index, refused, failure, board, board_version, k_key, k_at FROM "
            "write_statistics_together(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        q.bind(1, sql::postgresArray(players))
            .bind(2, sql::postgresArray(counts))
            .bind(3, sql::postgresArray(names))
            .bind(4, sql::postgresArray(values));
        q.bind(5, m.nowTicks())
            .bind(6, kTicksPerWeek)
            .bind(7, static_cast<std::int64_t>(limits::kMaxStatisticsPerPlayer));
        q.bind(8, RankTree::leafMaxOf(m.options))
            .bind(9, RankTree::fewEntriesOf(m.options))
            .bind(10, kBottomKey.rankKey);
        while (q.next()) {
            const std::size_t i = sent.at(static_cast<std::size_t>(q.int64(0) - 1));
            if (q.int64(1) != 0) {
                answers[i] =
                    Error{errc::ValueTooLarge, "a player holds values of at most 32 statistics"};
            } else if (!q.isNull(2)) {
                answers[i] = Error{errc::StoreError, "updateStatistics: " + q.text(2)};
            } else {
                uneven.emplace_back(q.text(3), static_cast<std::int32_t>(q.int64(4)),
                                    RankCursor{q.int64(5), q.int64(6), writes[i].playerId});
            }
        }
    }
    for (const auto& [name, version, key] : uneven) {
        RankTree(m.db, name, version, m.options).rebalanceAt(key);
    }
}

}  // namespace

std::vector<Outcome<Unit>> Service::updateStatisticsTogether(
    const std::vector<StatisticWrite>& writes) {
    Impl& m = *impl_;
    using Answers = std::vector<Outcome<Unit>>;
    Outcome<Answers> all = m.run<Answers>("updateStatistics", Kind::WriteLocked, [&] {
        Answers answers(writes.size(), Unit{});
        if (m.db.dialect() == sql::Dialect::Postgres) {
            writeStatisticsTogetherInStore(m, writes, answers);
            return answers;
        }
        // Each write in a savepoint of its own (one name, the latest released before the next).
        for (std::size_t i = 0; i < writes.size(); ++i) {
            m.db.exec(i == 0 ? "SAVEPOINT one_write"
                             : "RELEASE SAVEPOINT one_write; SAVEPOINT one_write");
            try {
                writeStatisticsOf(m, writes[i].playerId, writes[i].updates);
            } catch (const RequestError& e) {
                m.db.exec("ROLLBACK TO SAVEPOINT one_write");
                answers[i] = Error{e.code, e.message};
            } catch (const sql::DbError& e) {
                if (e.retry()) throw;
                m.db.exec("ROLLBACK TO SAVEPOINT one_write");
                answers[i] = Error{errc::StoreError, std::string("updateStatistics: ") + e.what()};
            }
        }
        return answers;
    });
    if (!all.ok()) return Answers(writes.size(), all.error());
    return std::move(all.value());
}

Outcome<LeaderboardResult> Service::getLeaderboard(const std::string& ticket,
                                                   const LeaderboardRequest& req) {
    Impl& m = *impl_;
    return m.run<LeaderboardResult>("getLeaderboard", Kind::ReadOneCall, [&] {
        m.authenticate(ticket);
        checkLeaderboardArgs(req.statisticName, req.maxResultsCount);
        if (req.startPosition < 0) refuse(errc::InvalidParams, "negative start position");
        LeaderboardResult r;
        if (m.db.dialect() == sql::Dialect::Postgres) {
            readBoardInStore(m, req, &r);
        } else {
            r.version = versionFor(m, req.statisticName, req.version, &r.nextReset);
            readEntries(m, req.statisticName, r.version, req.startPosition, req.maxResultsCount,
                        &r.entries);
        }
        finishProfiles(m, req.profile, &r.entries);
        return r;
    });
}

Outcome<LeaderboardResult> Service::getLeaderboardAroundPlayer(
    const std::string& ticket, const LeaderboardAroundPlayerRequest& req) {
    Impl& m = *impl_;
    return m.run<LeaderboardResult>("getLeaderboardAroundPlayer", Kind::ReadOneCall, [&] {
        const std::string& caller = m.authenticate(ticket);
        checkLeaderboardArgs(req.statisticName, req.maxResultsCount);
        std::string player = req.playerId.empty() ? caller : req.playerId;
        LeaderboardResult r;
        const std::string& name = req.statisticName;
        const std::int64_t max = req.maxResultsCount;
        std::optional<std::int64_t> pos;
        Window window;
        if (m.db.dialect() == sql::Dialect::Postgres) {
            pos = aroundInStore(m, name, req.version, player, max - 1, max, &r, &window);
            if (!pos) {
                finishProfiles(m, req.profile, &r.entries);
                return r;
            }
        } else {
            r.version = versionFor(m, name, req.version, &r.nextReset);
            auto own = m.db.query(
                "SELECT rank_key, updated_at FROM statistics WHERE name = ? AND version = ? "
                "AND player_id = ?");
            own.bind(1, name).bind(2, r.version).bind(3, player);
            if (own.next()) {
                RankCursor cursor{own.int64(0), own.int64(1), player};
                // Entries ranked ahead of the player give its position.
                pos = RankTree(m.db, name, r.version, m.options).positionOf(cursor);
                window = windowAt(m, name, r.version, cursor, max - 1, max);
            }
        }
        if (pos) {
            std::vector<LeaderboardEntry>& before = window.before;
            std::vector<LeaderboardEntry>& from = window.from;
            // Centre the player, shifting the window where the board ends on one side.
            std::int64_t nb = static_cast<std::int64_t>(before.size());
            std::int64_t na = static_cast<std::int64_t>(from.size());
            std::int64_t takeBefore = std::min(nb, std::max((max - 1) / 2, max - na));
            std::int64_t takeFrom = std::min(na, max - takeBefore);
            std::int64_t position = *pos - takeBefore;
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
        m.requireAccount(player);
        std::int64_t total = entryCount(m, name, r.version);
        std::int64_t start = std::max<std::int64_t>(0, total - (max - 1));
        readEntries(m, name, r.version, start, total - start, &r.entries);
        auto acc = m.db.query("SELECT display_name, avatar_url FROM accounts WHERE id = ?");
        acc.bind(1, player);
        acc.next();
        r.entries.push_back(newcomer(player, acc.optText(0), acc.optText(1), total));
        finishProfiles(m, req.profile, &r.entries);
        return r;
    });
}

}  // namespace backend
