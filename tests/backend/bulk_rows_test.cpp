// Rows appended in bulk, and the store's settings for a bulk run, on either engine.
#include <gtest/gtest.h>

#include "tests/backend/support.h"

namespace backend {
namespace {

using Kind = sql::Transaction::Kind;

std::unique_ptr<sql::Db> openStore() {
    if (testing::onPostgres()) return sql::openPostgres(testing::freshPostgresSchema());
    auto db = sql::openSqlite(":memory:", 1000);
    db->exec("PRAGMA foreign_keys=ON");
    return db;
}

void appendOwner(sql::Db& db, const char* id) {
    auto rows = db.appendRows("owners", "id");
    rows->text(id);
    rows->endRow();
    rows->finish();
}

void appendItem(sql::Db& db, const char* owner, const char* value) {
    auto rows = db.appendRows("items", "owner, value");
    rows->text(owner);
    rows->text(value);
    rows->endRow();
    rows->finish();
}

// A bulk run leaves the connection as it found it: a later transaction that names a row that
// is not there is refused, whether the bulk run committed or failed.
TEST(BulkRows, ReferencesAreCheckedAgainAfterABulkRun) {
    if (testing::onPostgres() && testing::postgresUri().empty()) GTEST_SKIP();
    for (bool bulkFails : {false, true}) {
        SCOPED_TRACE(bulkFails ? "a failed bulk run" : "a committed bulk run");
        auto db = openStore();
        db->exec("CREATE TABLE owners (id TEXT PRIMARY KEY)");
        db->exec(
            "CREATE TABLE items (owner TEXT NOT NULL REFERENCES owners(id), value TEXT NOT "
            "NULL, PRIMARY KEY (owner, value))");
        db->bulk(true);
        try {
            sql::Transaction tx(*db, Kind::Write);
            appendOwner(*db, "a");
            appendItem(*db, "a", "tab\tand\\slash");
            if (bulkFails) appendItem(*db, "a", "tab\tand\\slash");  // the same key twice
            tx.commit();
        } catch (const sql::DbError&) {
            EXPECT_TRUE(bulkFails);
        }
        db->bulk(false);
        {
            auto q = db->query("SELECT COUNT(*) FROM items WHERE value = ?");
            q.bind(1, "tab\tand\\slash");
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.int64(0), bulkFails ? 0 : 1);
        }
        sql::Transaction tx(*db, Kind::Write);
        EXPECT_THROW(
            {
                appendItem(*db, "nobody", "x");
                tx.commit();
            },
            sql::DbError);
    }
}

// Rows go in whole however many there are (statements of many rows and the rest one at a time
// on SQLite), and a refused row anywhere among them leaves none of the transaction's rows.
TEST(BulkRows, ManyRowsGoInExactlyAndARefusalAmongThemLeavesNone) {
    if (testing::onPostgres() && testing::postgresUri().empty()) GTEST_SKIP();
    constexpr int kRows = 3 * 64 + 5;
    for (int refused : {-1, 0, 130, kRows - 1}) {
        SCOPED_TRACE(refused);
        auto db = openStore();
        db->exec("CREATE TABLE owners (id TEXT PRIMARY KEY)");
        db->exec(
            "CREATE TABLE items (owner TEXT NOT NULL, n INTEGER NOT NULL, note TEXT, PRIMARY "
            "KEY (owner, n))");
        db->bulk(true);
        try {
            sql::Transaction tx(*db, Kind::Write);
            appendOwner(*db, "kept before");
            auto rows = db->appendRows("items", "owner, n, note");
            for (int i = 0; i < kRows; ++i) {
                rows->text("a");
                rows->integer(i == refused && i > 0 ? i - 1 : i);  // the key of the row before
                if (i % 3 == 0) {
                    rows->null();
                } else {
                    rows->text(testing::numbered("note\t\\", i));
                }
                rows->endRow();
            }
            rows->finish();
            if (refused == 0) appendOwner(*db, "kept before");
            tx.commit();
            EXPECT_EQ(refused, -1);
        } catch (const sql::DbError&) {
            EXPECT_NE(refused, -1);
        }
        db->bulk(false);
        auto q = db->query(
            "SELECT COUNT(*), COALESCE(SUM(n), 0), COUNT(note), MAX(note), (SELECT COUNT(*) FROM "
            "owners) FROM items");
        ASSERT_TRUE(q.next());
        if (refused != -1) {
            EXPECT_EQ(q.int64(0), 0);
            EXPECT_EQ(q.int64(4), 0);
            continue;
        }
        EXPECT_EQ(q.int64(0), kRows);
        EXPECT_EQ(q.int64(1), kRows * (kRows - 1) / 2);
        EXPECT_EQ(q.int64(2), kRows - (kRows + 2) / 3);
        EXPECT_EQ(q.text(3), testing::numbered("note\t\\", 98));
        EXPECT_EQ(q.int64(4), 1);
    }
}

}  // namespace
}  // namespace backend
