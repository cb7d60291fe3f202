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

}  // namespace
}  // namespace backend
