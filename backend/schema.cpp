// The store's schema and its migrations.

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "backend/service_impl.h"

namespace backend {

namespace {

// Step N brings a store from version N-1 to N. Steps are only ever appended, and both engines
// have the same steps.
constexpr const char* kSqliteMigrations[] = {
    // 1: the first schema.
    R"sql(
CREATE TABLE meta (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE accounts (
    id           TEXT PRIMARY KEY,
    custom_id    TEXT NOT NULL UNIQUE,
    display_name TEXT UNIQUE COLLATE NOCASE,
    avatar_url   TEXT,
    created_at   INTEGER NOT NULL
);
CREATE TABLE user_data (
    player_id  TEXT NOT NULL REFERENCES accounts(id),
    key        TEXT NOT NULL,
    value      TEXT NOT NULL,
    public     INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (player_id, key)
) WITHOUT ROWID;
CREATE TABLE currencies (
    code             TEXT PRIMARY KEY,
    initial          INTEGER NOT NULL,
    recharge_max     INTEGER NOT NULL,
    recharge_seconds INTEGER NOT NULL
);
CREATE TABLE player_currencies (
    player_id TEXT NOT NULL REFERENCES accounts(id),
    code      TEXT NOT NULL REFERENCES currencies(code),
    balance   INTEGER NOT NULL,
    anchor    INTEGER NOT NULL,
    PRIMARY KEY (player_id, code)
) WITHOUT ROWID;
CREATE TABLE statistic_defs (
    name   TEXT PRIMARY KEY,
    weekly INTEGER NOT NULL,
    epoch  INTEGER NOT NULL
);
CREATE TABLE statistics (
    name       TEXT NOT NULL,
    version    INTEGER NOT NULL,
    player_id  TEXT NOT NULL REFERENCES accounts(id),
    value      INTEGER NOT NULL,
    rank_key   INTEGER NOT NULL,  -- minus the value: the board ascends on it
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (name, version, player_id)
) WITHOUT ROWID;
CREATE INDEX statistics_rank ON statistics (name, version, rank_key, updated_at, player_id);
CREATE TABLE friends (
    seq       INTEGER PRIMARY KEY AUTOINCREMENT,
    owner_id  TEXT NOT NULL REFERENCES accounts(id),
    friend_id TEXT NOT NULL REFERENCES accounts(id),
    UNIQUE (owner_id, friend_id)
);
CREATE TABLE player_tags (
    seq       INTEGER PRIMARY KEY AUTOINCREMENT,
    player_id TEXT NOT NULL REFERENCES accounts(id),
    tag       TEXT NOT NULL,
    UNIQUE (player_id, tag)
);
CREATE TABLE title_data (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE news (
    id        TEXT PRIMARY KEY,
    timestamp INTEGER NOT NULL,
    title     TEXT NOT NULL,
    body      TEXT NOT NULL
);
CREATE TABLE coupons (
    code      TEXT PRIMARY KEY,
    items     TEXT NOT NULL,
    uses_left INTEGER
);
CREATE TABLE coupon_redemptions (
    code        TEXT NOT NULL REFERENCES coupons(code),
    player_id   TEXT NOT NULL REFERENCES accounts(id),
    redeemed_at INTEGER NOT NULL,
    PRIMARY KEY (code, player_id)
) WITHOUT ROWID;
)sql",
    // 2: a player's statistics found by player; the rank chunks of every board.
    R"sql(
CREATE INDEX statistics_player ON statistics (player_id, name);
CREATE TABLE rank_chunks (
    name      TEXT NOT NULL,
    version   INTEGER NOT NULL,
    lo_key    INTEGER NOT NULL,
    lo_at     INTEGER NOT NULL,
    lo_player TEXT NOT NULL,
    entries   INTEGER NOT NULL,
    PRIMARY KEY (name, version, lo_key, lo_at, lo_player)
) WITHOUT ROWID;
)sql",
    // 3: the hosted server's session tickets, by their hash.
    R"sql(
CREATE TABLE hosted_sessions (
    ticket_hash TEXT PRIMARY KEY,
    player_id   TEXT NOT NULL REFERENCES accounts(id),
    last_used   INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX hosted_sessions_last_used ON hosted_sessions (last_used);
)sql",
    // 4: the boards' rank trees, in place of their single level of chunks.
    R"sql(
DROP TABLE rank_chunks;
CREATE TABLE rank_nodes (
    name      TEXT NOT NULL,
    version   INTEGER NOT NULL,
    level     INTEGER NOT NULL,
    lo_key    INTEGER NOT NULL,
    lo_at     INTEGER NOT NULL,
    lo_player TEXT NOT NULL,
    entries   INTEGER NOT NULL,
    PRIMARY KEY (name, version, level, lo_key, lo_at, lo_player)
) WITHOUT ROWID;
)sql",
    // 5: nothing on this engine (PostgreSQL's statistic writes as functions of the store).
    "",
    // 6: nothing on this engine (PostgreSQL's board reads as functions of the store).
    "",
    // 7: nothing on this engine (the same, planned once).
    "",
    // 8: nothing on this engine (PostgreSQL's turns of a group of statistic writes).
    "",
    // 9: nothing on this engine (PostgreSQL's group of statistic writes in one call).
    "",
    // 10: nothing on this engine (PostgreSQL's counts added to many rank nodes in one call).
    "",
};

// Text compares byte by byte ("C") as in SQLite; display names are unique without the case of
// ASCII letters, as SQLite's NOCASE has them.
constexpr const char* kPostgresMigrations[] = {
    // 1: the first schema.
    R"sql(
CREATE TABLE meta (
    key   TEXT COLLATE "C" PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE accounts (
    id           TEXT COLLATE "C" PRIMARY KEY,
    custom_id    TEXT COLLATE "C" NOT NULL UNIQUE,
    display_name TEXT COLLATE "C",
    avatar_url   TEXT,
    created_at   BIGINT NOT NULL
);
CREATE UNIQUE INDEX accounts_display_name ON accounts
    (translate(display_name, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz'));
CREATE TABLE user_data (
    player_id  TEXT COLLATE "C" NOT NULL REFERENCES accounts(id),
    key        TEXT COLLATE "C" NOT NULL,
    value      TEXT NOT NULL,
    public     BIGINT NOT NULL,
    updated_at BIGINT NOT NULL,
    PRIMARY KEY (player_id, key)
);
CREATE TABLE currencies (
    code             TEXT COLLATE "C" PRIMARY KEY,
    initial          BIGINT NOT NULL,
    recharge_max     BIGINT NOT NULL,
    recharge_seconds BIGINT NOT NULL
);
CREATE TABLE player_currencies (
    player_id TEXT COLLATE "C" NOT NULL REFERENCES accounts(id),
    code      TEXT COLLATE "C" NOT NULL REFERENCES currencies(code),
    balance   BIGINT NOT NULL,
    anchor    BIGINT NOT NULL,
    PRIMARY KEY (player_id, code)
);
CREATE TABLE statistic_defs (
    name   TEXT COLLATE "C" PRIMARY KEY,
    weekly BIGINT NOT NULL,
    epoch  BIGINT NOT NULL
);
CREATE TABLE statistics (
    name       TEXT COLLATE "C" NOT NULL,
    version    BIGINT NOT NULL,
    player_id  TEXT COLLATE "C" NOT NULL REFERENCES accounts(id),
    value      BIGINT NOT NULL,
    rank_key   BIGINT NOT NULL,
    updated_at BIGINT NOT NULL,
    PRIMARY KEY (name, version, player_id)
);
CREATE INDEX statistics_rank ON statistics (name, version, rank_key, updated_at, player_id);
CREATE TABLE friends (
    seq       BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    owner_id  TEXT COLLATE "C" NOT NULL REFERENCES accounts(id),
    friend_id TEXT COLLATE "C" NOT NULL REFERENCES accounts(id),
    UNIQUE (owner_id, friend_id)
);
CREATE TABLE player_tags (
    seq       BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    player_id TEXT COLLATE "C" NOT NULL REFERENCES accounts(id),
    tag       TEXT COLLATE "C" NOT NULL,
    UNIQUE (player_id, tag)
);
CREATE TABLE title_data (
    key   TEXT COLLATE "C" PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE news (
    id        TEXT COLLATE "C" PRIMARY KEY,
    timestamp BIGINT NOT NULL,
    title     TEXT NOT NULL,
    body      TEXT NOT NULL
);
CREATE TABLE coupons (
    code      TEXT COLLATE "C" PRIMARY KEY,
    items     TEXT NOT NULL,
    uses_left BIGINT
);
CREATE TABLE coupon_redemptions (
    code        TEXT COLLATE "C" NOT NULL REFERENCES coupons(code),
    player_id   TEXT COLLATE "C" NOT NULL REFERENCES accounts(id),
    redeemed_at BIGINT NOT NULL,
    PRIMARY KEY (code, player_id)
);
)sql",
    // 2: a player's statistics found by player; the rank chunks of every board.
    R"sql(
CREATE INDEX statistics_player ON statistics (player_id, name);
CREATE TABLE rank_chunks (
    name      TEXT COLLATE "C" NOT NULL,
    version   BIGINT NOT NULL,
    lo_key    BIGINT NOT NULL,
    lo_at     BIGINT NOT NULL,
    lo_player TEXT COLLATE "C" NOT NULL,
    entries   BIGINT NOT NULL,
    PRIMARY KEY (name, version, lo_key, lo_at, lo_player)
);
)sql",
    // 3: the hosted server's session tickets, by their hash.
    R"sql(
CREATE TABLE hosted_sessions (
    ticket_hash TEXT COLLATE "C" PRIMARY KEY,
    player_id   TEXT COLLATE "C" NOT NULL REFERENCES accounts(id),
    last_used   BIGINT NOT NULL
);
CREATE INDEX hosted_sessions_last_used ON hosted_sessions (last_used);
)sql",
    // 4: the boards' rank trees, in place of their single level of chunks.
    R"sql(
DROP TABLE rank_chunks;
CREATE TABLE rank_nodes (
    name      TEXT COLLATE "C" NOT NULL,
    version   BIGINT NOT NULL,
    level     BIGINT NOT NULL,
    lo_key    BIGINT NOT NULL,
    lo_at     BIGINT NOT NULL,
    lo_player TEXT COLLATE "C" NOT NULL,
    entries   BIGINT NOT NULL,
    PRIMARY KEY (name, version, level, lo_key, lo_at, lo_player)
);
)sql",
    // 5: a request's statistic writes in one call (see writeStatisticsInStore, leaderboards.cpp).
    R"sql(
CREATE FUNCTION rank_move(p_name TEXT, p_version BIGINT, p_top BIGINT, p_key BIGINT,
                          p_at BIGINT, p_player TEXT, p_delta BIGINT) RETURNS BIGINT
LANGUAGE plpgsql AS $$
DECLARE
    l BIGINT;
    leaf BIGINT;
BEGIN
    FOR l IN REVERSE p_top .. 0 LOOP
        UPDATE rank_nodes n SET entries = n.entries + p_delta
         WHERE n.name = p_name AND n.version = p_version AND n.level = l
           AND (n.lo_key, n.lo_at, n.lo_player) = (
               SELECT m.lo_key, m.lo_at, m.lo_player FROM rank_nodes m
                WHERE m.name = p_name AND m.version = p_version AND m.level = l
                  AND (m.lo_key, m.lo_at, m.lo_player) <= (p_key, p_at, p_player)
                ORDER BY m.lo_key DESC, m.lo_at DESC, m.lo_player DESC LIMIT 1)
        RETURNING n.entries INTO leaf;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'a rank level without its first node';
        END IF;
    END LOOP;
    RETURN leaf;
END $$;

CREATE FUNCTION write_statistics(p_player TEXT, p_names TEXT[], p_values BIGINT[], p_now BIGINT,
                                 p_week BIGINT, p_held_max BIGINT, p_leaf_max BIGINT,
                                 p_few BIGINT, p_bottom BIGINT)
RETURNS TABLE (refused BOOLEAN, board TEXT, board_version BIGINT, k_key BIGINT, k_at BIGINT)
LANGUAGE plpgsql AS $$
DECLARE
    i INT;
    h INT;
    stat TEXT;
    val BIGINT;
    d_weekly BIGINT;
    d_epoch BIGINT;
    v BIGINT;
    top BIGINT;
    o_value BIGINT;
    o_key BIGINT;
    o_at BIGINT;
    leaf BIGINT;
BEGIN
    -- Players made in bulk hold the whole table: their turn ends before this one starts.
    LOCK TABLE rank_nodes IN ROW EXCLUSIVE MODE;
    -- The player's turn (its count of statistics), then each board's in one order.
    PERFORM pg_advisory_xact_lock(1, hashtext(p_player));
    FOR h IN SELECT DISTINCT hashtext(x) FROM unnest(p_names) x ORDER BY 1 LOOP
        PERFORM pg_advisory_xact_lock(2, h);
    END LOOP;
    FOR i IN 1 .. coalesce(array_length(p_names, 1), 0) LOOP
        stat := p_names[i];
        val := p_values[i];
        IF NOT EXISTS (SELECT 1 FROM statistics s WHERE s.player_id = p_player AND s.name = stat)
           AND (SELECT count(DISTINCT s.name) FROM statistics s WHERE s.player_id = p_player)
               >= p_held_max THEN
            RETURN QUERY SELECT true, stat, 0::BIGINT, 0::BIGINT, 0::BIGINT;
            RETURN;
        END IF;
        SELECT d.weekly, d.epoch INTO d_weekly, d_epoch FROM statistic_defs d WHERE d.name = stat;
        IF NOT FOUND THEN
            INSERT INTO statistic_defs (name, weekly, epoch) VALUES (stat, 0, p_now);
            d_weekly := 0;
            d_epoch := p_now;
        END IF;
        v := CASE WHEN d_weekly <> 0 THEN greatest(0, p_now / p_week - d_epoch / p_week) ELSE 0 END;
        SELECT max(n.level) INTO top FROM rank_nodes n WHERE n.name = stat AND n.version = v;
        SELECT s.value, s.rank_key, s.updated_at INTO o_value, o_key, o_at FROM statistics s
         WHERE s.name = stat AND s.version = v AND s.player_id = p_player;
        IF FOUND THEN
            -- A value that stays the same keeps its time.
            CONTINUE WHEN o_value = val;
            IF top IS NULL THEN
                RAISE EXCEPTION 'a ranked entry on a board without rank nodes';
            END IF;
            leaf := rank_move(stat, v, top, o_key, o_at, p_player, -1);
            IF leaf < p_few THEN
                RETURN QUERY SELECT false, stat, v, o_key, o_at;
            END IF;
            UPDATE statistics s SET value = val, rank_key = -val, updated_at = p_now
             WHERE s.name = stat AND s.version = v AND s.player_id = p_player;
        ELSE
            INSERT INTO statistics (name, version, player_id, value, rank_key, updated_at)
            VALUES (stat, v, p_player, val, -val, p_now);
        END IF;
        IF top IS NULL THEN
            INSERT INTO rank_nodes (name, version, level, lo_key, lo_at, lo_player, entries)
            VALUES (stat, v, 0, p_bottom, 0, '', 1);
        ELSE
            leaf := rank_move(stat, v, top, -val, p_now, p_player, 1);
            IF leaf > p_leaf_max THEN
                RETURN QUERY SELECT false, stat, v, -val, p_now;
            END IF;
        END IF;
    END LOOP;
END $$;
)sql",
    // 6: a board's page, and the window around a player, each in one call (see step 7, which
    // makes the same functions anew: a store past this step has them from step 7).
    "",
    // 7: a board's page, and the window around a player, each in one call of a function that
    // reads one snapshot (see readBoardInStore and aroundInStore, leaderboards.cpp); the first
    // row holds the statistic's definition. The functions keep one plan per statement for any
    // values, instead of being planned anew at every call, which costs more than running them;
    // the players' accounts are read one by one by key (LATERAL ... LIMIT 1), as a plan that
    // does not know how many entries a page holds would otherwise read them all at once. The
    // window of a player without an entry comes in the same call.
    R"sql(
-- The board's version a read asks for (null: the current one); none past the current one. One
-- expression, so that it is planned into the statements that use it.
CREATE OR REPLACE FUNCTION board_version(p_weekly BIGINT, p_epoch BIGINT,
                                         p_requested BIGINT, p_now BIGINT, p_week BIGINT)
RETURNS BIGINT
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_requested IS NULL
                THEN CASE WHEN coalesce(p_weekly, 0) <> 0
                          THEN greatest(0, p_now / p_week - p_epoch / p_week) ELSE 0 END
                WHEN p_requested BETWEEN 0 AND
                     CASE WHEN coalesce(p_weekly, 0) <> 0
                          THEN greatest(0, p_now / p_week - p_epoch / p_week) ELSE 0 END
                THEN p_requested END
$$;

-- From the 0-based position on: the entries of a page, in rank order.
CREATE OR REPLACE FUNCTION read_board(p_name TEXT, p_requested BIGINT, p_now BIGINT,
                                      p_week BIGINT, p_start BIGINT, p_count BIGINT,
                                      p_bottom BIGINT, p_top_key BIGINT)
RETURNS TABLE (r_weekly BIGINT, r_epoch BIGINT, r_player TEXT, r_value BIGINT, r_name TEXT,
               r_avatar TEXT)
LANGUAGE plpgsql STABLE SET plan_cache_mode = force_generic_plan SET jit = off AS $$
DECLARE
    v BIGINT;
    top BIGINT;
    l BIGINT;
    rest BIGINT := p_start;
    f_key BIGINT := p_bottom;
    f_at BIGINT := 0;
    f_player TEXT := '';
    t_key BIGINT := p_top_key;
    t_at BIGINT := 0;
    t_player TEXT := '';
    found_node BOOLEAN;
    n RECORD;
BEGIN
    SELECT d.weekly, d.epoch INTO r_weekly, r_epoch FROM statistic_defs d WHERE d.name = p_name;
    RETURN NEXT;
    v := board_version(r_weekly, r_epoch, p_requested, p_now, p_week);
    r_weekly := NULL;
    r_epoch := NULL;
    SELECT max(m.level) INTO top FROM rank_nodes m WHERE m.name = p_name AND m.version = v;
    IF top IS NULL OR p_start < 0 THEN
        RETURN;
    END IF;
    -- Down the tree to the leaf holding the position, and the entries ahead within it.
    FOR l IN REVERSE top .. 0 LOOP
        found_node := false;
        FOR n IN SELECT m.lo_key, m.lo_at, m.lo_player, m.entries FROM rank_nodes m
                  WHERE m.name = p_name AND m.version = v AND m.level = l
                    AND (m.lo_key, m.lo_at, m.lo_player) >= (f_key, f_at, f_player)
                    AND (m.lo_key, m.lo_at, m.lo_player) < (t_key, t_at, t_player)
                  ORDER BY m.lo_key, m.lo_at, m.lo_player LOOP
            IF found_node THEN
                -- The chosen node ends where its next sibling starts.
                t_key := n.lo_key;
                t_at := n.lo_at;
                t_player := n.lo_player;
                EXIT;
            END IF;
            IF rest < n.entries THEN
                f_key := n.lo_key;
                f_at := n.lo_at;
                f_player := n.lo_player;
                found_node := true;
            ELSE
                rest := rest - n.entries;
            END IF;
        END LOOP;
        IF NOT found_node THEN
            RETURN;
        END IF;
    END LOOP;
    RETURN QUERY
        SELECT NULL::BIGINT, NULL::BIGINT, s.player_id, -s.rank_key, a.display_name, a.avatar_url
          FROM (SELECT e.player_id, e.rank_key, e.updated_at FROM statistics e
                 WHERE e.name = p_name AND e.version = v
                   AND (e.rank_key, e.updated_at, e.player_id) >= (f_key, f_at, f_player)
                 ORDER BY e.rank_key, e.updated_at, e.player_id LIMIT p_count OFFSET rest) s
         CROSS JOIN LATERAL (SELECT a.display_name, a.avatar_url FROM accounts a
                              WHERE a.id = s.player_id LIMIT 1) a
         ORDER BY s.rank_key, s.updated_at, s.player_id;
END $$;

-- The player's 0-based position, then up to p_up entries ranked right before the player (side
-- 0, nearest first) and up to p_down from its own entry on (side 1). For a player without an
-- entry (side -1): the board's count of entries, the player's account (nulls for none), and
-- the last p_up entries of the board in rank order (side 1).
CREATE OR REPLACE FUNCTION read_around(p_name TEXT, p_requested BIGINT, p_now BIGINT,
                                       p_week BIGINT, p_player TEXT, p_up BIGINT, p_down BIGINT,
                                       p_bottom BIGINT)
RETURNS TABLE (r_weekly BIGINT, r_epoch BIGINT, r_position BIGINT, r_side INT, r_player TEXT,
               r_value BIGINT, r_name TEXT, r_avatar TEXT)
LANGUAGE plpgsql STABLE SET plan_cache_mode = force_generic_plan SET jit = off AS $$
DECLARE
    v BIGINT;
    top BIGINT;
    l BIGINT;
    k_key BIGINT;
    k_at BIGINT;
    f_key BIGINT := p_bottom;
    f_at BIGINT := 0;
    f_player TEXT := '';
    ahead BIGINT := 0;
    before_in BIGINT;
BEGIN
    SELECT d.weekly, d.epoch INTO r_weekly, r_epoch FROM statistic_defs d WHERE d.name = p_name;
    v := board_version(r_weekly, r_epoch, p_requested, p_now, p_week);
    SELECT max(m.level) INTO top FROM rank_nodes m WHERE m.name = p_name AND m.version = v;
    SELECT e.rank_key, e.updated_at INTO k_key, k_at FROM statistics e
     WHERE e.name = p_name AND e.version = v AND e.player_id = p_player;
    IF NOT FOUND THEN
        r_side := -1;
        SELECT coalesce(sum(m.entries), 0) INTO r_position FROM rank_nodes m
         WHERE m.name = p_name AND m.version = v AND m.level = top;
        SELECT a.id, a.display_name, a.avatar_url INTO r_player, r_name, r_avatar
          FROM accounts a WHERE a.id = p_player;
        RETURN NEXT;
        IF r_player IS NULL THEN
            RETURN;
        END IF;
        r_weekly := NULL;
        r_epoch := NULL;
        r_position := NULL;
        RETURN QUERY
            SELECT NULL::BIGINT, NULL::BIGINT, NULL::BIGINT, 1, s.player_id, -s.rank_key,
                   a.display_name, a.avatar_url
              FROM (SELECT e.player_id, e.rank_key, e.updated_at FROM statistics e
                     WHERE e.name = p_name AND e.version = v
                     ORDER BY e.rank_key DESC, e.updated_at DESC, e.player_id DESC
                     LIMIT p_up) s
             CROSS JOIN LATERAL (SELECT a.display_name, a.avatar_url FROM accounts a
                                  WHERE a.id = s.player_id LIMIT 1) a
             ORDER BY s.rank_key, s.updated_at, s.player_id;
        RETURN;
    END IF;
    IF top IS NULL THEN
        RAISE EXCEPTION 'a ranked entry on a board without rank nodes';
    END IF;
    -- The entries of the nodes ahead on the path's every level.
    FOR l IN REVERSE top .. 0 LOOP
        SELECT n.lo_key, n.lo_at, n.lo_player,
               (SELECT coalesce(sum(m.entries), 0) FROM rank_nodes m
                 WHERE m.name = p_name AND m.version = v AND m.level = l
                   AND (m.lo_key, m.lo_at, m.lo_player) >= (f_key, f_at, f_player)
                   AND (m.lo_key, m.lo_at, m.lo_player) < (n.lo_key, n.lo_at, n.lo_player))
          INTO f_key, f_at, f_player, before_in
          FROM rank_nodes n
         WHERE n.name = p_name AND n.version = v AND n.level = l
           AND (n.lo_key, n.lo_at, n.lo_player) <= (k_key, k_at, p_player)
         ORDER BY n.lo_key DESC, n.lo_at DESC, n.lo_player DESC LIMIT 1;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'a rank level without its first node';
        END IF;
        ahead := ahead + before_in;
    END LOOP;
    -- And the entries ahead within the leaf.
    SELECT count(*) INTO before_in FROM statistics e
     WHERE e.name = p_name AND e.version = v
       AND (e.rank_key, e.updated_at, e.player_id) >= (f_key, f_at, f_player)
       AND (e.rank_key, e.updated_at, e.player_id) < (k_key, k_at, p_player);
    r_position := ahead + before_in;
    RETURN NEXT;
    r_weekly := NULL;
    r_epoch := NULL;
    r_position := NULL;
    RETURN QUERY
        SELECT NULL::BIGINT, NULL::BIGINT, NULL::BIGINT, 0, s.player_id, -s.rank_key,
               a.display_name, a.avatar_url
          FROM (SELECT e.player_id, e.rank_key, e.updated_at FROM statistics e
                 WHERE e.name = p_name AND e.version = v
                   AND (e.rank_key, e.updated_at, e.player_id) < (k_key, k_at, p_player)
                 ORDER BY e.rank_key DESC, e.updated_at DESC, e.player_id DESC LIMIT p_up) s
         CROSS JOIN LATERAL (SELECT a.display_name, a.avatar_url FROM accounts a
                              WHERE a.id = s.player_id LIMIT 1) a
         ORDER BY s.rank_key DESC, s.updated_at DESC, s.player_id DESC;
    RETURN QUERY
        SELECT NULL::BIGINT, NULL::BIGINT, NULL::BIGINT, 1, s.player_id, -s.rank_key,
               a.display_name, a.avatar_url
          FROM (SELECT e.player_id, e.rank_key, e.updated_at FROM statistics e
                 WHERE e.name = p_name AND e.version = v
                   AND (e.rank_key, e.updated_at, e.player_id) >= (k_key, k_at, p_player)
                 ORDER BY e.rank_key, e.updated_at, e.player_id LIMIT p_down) s
         CROSS JOIN LATERAL (SELECT a.display_name, a.avatar_url FROM accounts a
                              WHERE a.id = s.player_id LIMIT 1) a
         ORDER BY s.rank_key, s.updated_at, s.player_id;
END $$;
)sql",
    // 8: the turns of a group of statistic writes in one transaction (see
    // writeStatisticsTogether, leaderboards.cpp), taken up front in the order write_statistics
    // takes one writer's: the share of the rank trees, every player's turn, then every board's,
    // each kind in the order of its key. Two groups, or a group and a single writer, never wait
    // for each other in a circle; write_statistics then takes each turn again within its own
    // (a lock already held).
    R"sql(
CREATE FUNCTION take_statistic_turns(p_players TEXT[], p_boards TEXT[]) RETURNS VOID
LANGUAGE plpgsql AS $$
DECLARE
    h INT;
BEGIN
    LOCK TABLE rank_nodes IN ROW EXCLUSIVE MODE;
    FOR h IN SELECT DISTINCT hashtext(x) FROM unnest(p_players) x ORDER BY 1 LOOP
        PERFORM pg_advisory_xact_lock(1, h);
    END LOOP;
    FOR h IN SELECT DISTINCT hashtext(x) FROM unnest(p_boards) x ORDER BY 1 LOOP
        PERFORM pg_advisory_xact_lock(2, h);
    END LOOP;
END $$;
)sql",
    // 9: a group of statistic writes in one call (see writeStatisticsTogether, leaderboards.cpp):
    // the group's turns first, then each write of p_counts[i] values (p_names and p_values hold
    // them one write after another) in a block of its own, which a write refused or failed
    // rolls back alone. Rows: a write refused (`refused`) or failed (`failure`, the store's
    // message), and the leaves the sound writes left beyond their bounds. A failure that a
    // concurrent transaction caused ends the whole call, to be run again.
    R"sql(
CREATE FUNCTION write_statistics_together(p_players TEXT[], p_counts INT[], p_names TEXT[],
                                          p_values BIGINT[], p_now BIGINT, p_week BIGINT,
                                          p_held_max BIGINT, p_leaf_max BIGINT, p_few BIGINT,
                                          p_bottom BIGINT)
RETURNS TABLE (write_index INT, refused BOOLEAN, failure TEXT, board TEXT, board_version BIGINT,
               k_key BIGINT, k_at BIGINT)
LANGUAGE plpgsql AS $$
DECLARE
    i INT;
    j INT;
    first INT := 1;
    last INT;
    r RECORD;
    was_refused BOOLEAN;
    u_board TEXT[];
    u_version BIGINT[];
    u_key BIGINT[];
    u_at BIGINT[];
BEGIN
    PERFORM take_statistic_turns(p_players, p_names);
    FOR i IN 1 .. coalesce(array_length(p_players, 1), 0) LOOP
        last := first + p_counts[i] - 1;
        was_refused := false;
        u_board := '{}';
        u_version := '{}';
        u_key := '{}';
        u_at := '{}';
        BEGIN
            FOR r IN SELECT * FROM write_statistics(p_players[i], p_names[first:last],
                                                    p_values[first:last], p_now, p_week,
                                                    p_held_max, p_leaf_max, p_few, p_bottom) LOOP
                IF r.refused THEN
                    was_refused := true;
                    RAISE EXCEPTION 'a player holds values of at most % statistics', p_held_max;
                END IF;
                u_board := u_board || r.board;
                u_version := u_version || r.board_version;
                u_key := u_key || r.k_key;
                u_at := u_at || r.k_at;
            END LOOP;
        EXCEPTION WHEN OTHERS THEN
            IF SQLSTATE IN ('40001', '40P01', '23505') THEN
                RAISE;
            END IF;
            RETURN QUERY SELECT i, was_refused, CASE WHEN was_refused THEN NULL ELSE SQLERRM END,
                                NULL::TEXT, NULL::BIGINT, NULL::BIGINT, NULL::BIGINT;
            first := last + 1;
            CONTINUE;
        END;
        FOR j IN 1 .. coalesce(array_length(u_board, 1), 0) LOOP
            RETURN QUERY SELECT i, false, NULL::TEXT, u_board[j], u_version[j], u_key[j], u_at[j];
        END LOOP;
        first := last + 1;
    END LOOP;
END $$;
)sql",
    // 10: counts added to many nodes of one level of a board's rank tree in one call (see
    // RankTree::addToNodes, leaderboards.cpp), each node found by its key; rows: the nodes as
    // they are then.
    R"sql(
CREATE FUNCTION add_to_rank_nodes(p_name TEXT, p_version BIGINT, p_level BIGINT,
                                  p_keys BIGINT[], p_ats BIGINT[], p_players TEXT[],
                                  p_adds BIGINT[])
RETURNS TABLE (n_key BIGINT, n_at BIGINT, n_player TEXT, n_entries BIGINT)
LANGUAGE plpgsql AS $$
DECLARE
    i INT;
BEGIN
    FOR i IN 1 .. coalesce(array_length(p_keys, 1), 0) LOOP
        RETURN QUERY UPDATE rank_nodes AS n SET entries = n.entries + p_adds[i]
            WHERE n.name = p_name AND n.version = p_version AND n.level = p_level
              AND n.lo_key = p_keys[i] AND n.lo_at = p_ats[i] AND n.lo_player = p_players[i]
            RETURNING n.lo_key, n.lo_at, n.lo_player, n.entries;
    END LOOP;
END $$;
)sql",
};

static_assert(sizeof(kSqliteMigrations) == sizeof(kPostgresMigrations));

constexpr int kSchemaVersion =
    static_cast<int>(sizeof(kSqliteMigrations) / sizeof(kSqliteMigrations[0]));

}  // namespace

const char* Service::Impl::nameEquals() const {
    if (db.dialect() == sql::Dialect::Postgres) {
        return "SELECT id FROM accounts WHERE "
               "translate(display_name, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', "
               "'abcdefghijklmnopqrstuvwxyz') = "
               "translate(?, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')";
    }
    return "SELECT id FROM accounts WHERE display_name = ?";
}

namespace {

std::string cleanMarkPath(const std::string& path) {
    return path + "-closed";
}

// Device, inode, size and modification time (ns) of the file; empty when it cannot be read.
std::string fileIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    std::ostringstream out;
    out << st.st_dev << " " << st.st_ino << " " << st.st_size << " " << st.st_mtim.tv_sec << "."
        << st.st_mtim.tv_nsec;
    return out.str();
}

}  // namespace

bool Service::Impl::takeCleanCloseMark() {
    if (db.inMemory() || db.dialect() != sql::Dialect::Sqlite) return false;
    const std::string mark = cleanMarkPath(options.databasePath);
    std::string stored;
    {
        std::ifstream in(mark);
        if (!in) return false;
        std::getline(in, stored);
    }
    // Gone before anything is written: until this service closes cleanly, the store counts as
    // open, so a crash on the way leaves it to be checked.
    if (std::remove(mark.c_str()) != 0) return false;
    std::error_code ec;
    if (std::filesystem::exists(options.databasePath + "-wal", ec) || ec) return false;
    return !stored.empty() && stored == fileIdentity(options.databasePath);
}

void Service::Impl::markCleanClose(const std::string& path) {
    // Another service still holding the store keeps its log; the last one out leaves the mark.
    std::error_code ec;
    if (std::filesystem::exists(path + "-wal", ec) || ec) return;
    std::string identity = fileIdentity(path);
    if (identity.empty()) return;
    const std::string mark = cleanMarkPath(path);
    const std::string temp = mark + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << identity << "\n";
        if (!out.flush()) return;
    }
    if (std::rename(temp.c_str(), mark.c_str()) != 0) std::remove(temp.c_str());
}

namespace {

// Reads every page's structure; damage inside (an index page of random bytes) shows here
// rather than as a read that fails later in the game. Answers what is wrong, empty when sound.
std::string quickCheck(sql::Db& db) {
    auto q = db.query("PRAGMA quick_check");
    std::string first;
    int problems = 0;
    while (q.next()) {
        std::string line = q.text(0);
        if (line == "ok") continue;
        if (problems++ == 0) first = line;
    }
    if (problems == 0) return {};
    return "backend store fails its quick check (" + std::to_string(problems) +
           " problems; first: " + first + ")";
}

}  // namespace

void Service::Impl::checkStore() {
    if (db.inMemory() || db.dialect() != sql::Dialect::Sqlite) return;
    std::string problem = quickCheck(db);
    if (!problem.empty()) throw StoreOpenError(StoreOpenError::Reason::Damaged, problem);
}

bool Service::Impl::schemaCurrent() {
    if (db.inMemory() || db.dialect() != sql::Dialect::Sqlite) return false;
    auto table =
        db.query("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'schema_version'");
    if (!table.next()) return false;
    auto q = db.query("SELECT version FROM schema_version");
    return q.next() && q.int64(0) == kSchemaVersion;
}

void Service::Impl::startBackgroundCheck() {
    checkState = StoreCheck::Running;
    checker = std::thread([this, path = options.databasePath, wait = options.busyTimeoutMs] {
        std::string problem;
        try {
            auto own = sql::openSqlite(path, wait);
            own->exec("PRAGMA query_only=ON");
            problem = quickCheck(*own);
        } catch (const std::exception& e) {
            problem = std::string("backend store: ") + e.what();
        }
        checkProblem = problem;
        checkState = problem.empty() ? StoreCheck::Sound : StoreCheck::Damaged;
    });
}

StoreCheck Service::Impl::finishCheck() {
    if (checker.joinable()) {
        checker.join();
        // Closing writes nothing to a damaged store either.
        if (checkState == StoreCheck::Damaged) db.leaveFileAsItIs();
    }
    return checkState;
}

void Service::Impl::awaitCheck() {
    if (finishCheck() == StoreCheck::Damaged) refuse(errc::StoreError, checkProblem);
}

void Service::Impl::migrate() {
    // WAL lets readers of other processes go on while one writes, and a commit is one append.
    // FULL synchronisation syncs the log at every commit, so a request that was answered as
    // done survives a power cut, not just a crash of the process.
    const bool sqlite = db.dialect() == sql::Dialect::Sqlite;
    // A brand-new file is made whole without a sync per step (switching to the log, the schema
    // and the seed), then synced once, folded into the file, before the first request: a cut
    // before that leaves an empty or unfinished store, never an answered request lost.
    bool newFile = false;
    if (sqlite && !db.inMemory()) {
        auto pages = db.query("PRAGMA page_count");
        newFile = pages.next() && pages.int64(0) == 0;
    }
    if (sqlite) {
        db.exec(newFile ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=FULL");
        // A new file has pages of 8 KiB, set before its first page is written: a record of up
        // to about 2 KiB (a player's larger stored keys) stays on its leaf instead of taking a
        // page of its own beside it, mostly empty. A file made before keeps its pages.
        if (newFile) db.exec("PRAGMA page_size=8192");
        if (!db.inMemory()) db.exec("PRAGMA journal_mode=WAL");
        db.exec("PRAGMA foreign_keys=ON");
        // 64 MiB of pages in memory: a large request (a crowd made at once) and the boards'
        // upper levels stay cached instead of being read back from the log page by page.
        db.exec("PRAGMA cache_size=-65536");
    } else {
        // Two services making a new store at once: the second waits for the first's schema.
        db.exec("SELECT pg_advisory_lock(7262301)");
    }

    sql::Transaction tx(db, sql::Transaction::Kind::Write);
    db.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    int version = 0;
    {
        auto q = db.query("SELECT version FROM schema_version");
        if (q.next()) {
            version = static_cast<int>(q.int64(0));
        } else {
            db.query("INSERT INTO schema_version (version) VALUES (0)").run();
        }
    }
    if (version > kSchemaVersion) {
        throw StoreOpenError(StoreOpenError::Reason::Unusable,
                             "the store was made by a newer version of the service");
    }
    bool fresh = version == 0;
    for (int v = version; v < kSchemaVersion; ++v) {
        db.exec(sqlite ? kSqliteMigrations[v] : kPostgresMigrations[v]);
    }
    if (version != kSchemaVersion) {
        db.query("UPDATE schema_version SET version = ?").bind(1, kSchemaVersion).run();
    }
    if (fresh) {
        loadSeed();
    } else if (version < 4) {
        rebuildRankTrees();
    }
    tx.commit();
    if (!sqlite) db.exec("SELECT pg_advisory_unlock(7262301)");
    if (newFile) {
        db.exec("PRAGMA synchronous=FULL");
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }

    auto q = db.query("SELECT value FROM meta WHERE key = 'title_id'");
    if (options.titleId.empty() && q.next()) {
        titleId = q.text(0);
    } else if (!options.titleId.empty()) {
        titleId = options.titleId;
    } else {
        titleId = "local";
    }
}

}  // namespace backend
