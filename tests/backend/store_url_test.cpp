// The store URL of the server's and the admin command's --store option.
#include "backend/store_url.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

TEST(StoreUrl, SqliteUrlsSetTheFile) {
    struct Case {
        const char* url;
        // What follows the first colon, so "sqlite::memory:" gives ":memory:" with a colon of its
        // own.
        const char* path;
    } cases[] = {
        {"sqlite:backend.sqlite", "backend.sqlite"},
        {"sqlite:/var/lib/rb/backend.sqlite", "/var/lib/rb/backend.sqlite"},
        {"sqlite::memory:", ":memory:"},
    };
    for (const Case& c : cases) {
        ServiceOptions o;
        // Set beforehand so that the check for an empty URI proves a SQLite URL clears it; from a
        // default value the check would pass by itself.
        o.postgresUri = "postgresql://old/db";
        std::string error;
        EXPECT_TRUE(applyStoreUrl(c.url, o, error)) << c.url << ": " << error;
        EXPECT_EQ(o.databasePath, c.path);
        EXPECT_TRUE(o.postgresUri.empty()) << c.url;
    }
}

TEST(StoreUrl, RefusedUrlsLeaveTheOptionsAlone) {
    // In turn: no text, a scheme without a path, a bare file name, an unknown scheme, and the
    // right scheme in capitals, as the match is case-sensitive.
    for (const char* url : {"", "sqlite:", "backend.sqlite", "mysql://db", "SQLITE:x"}) {
        ServiceOptions o;
        o.databasePath = "kept.sqlite";
        std::string error;
        EXPECT_FALSE(applyStoreUrl(url, o, error)) << url;
        EXPECT_FALSE(error.empty()) << url;
        EXPECT_EQ(o.databasePath, "kept.sqlite") << url;
        EXPECT_TRUE(o.postgresUri.empty()) << url;
    }
}

TEST(StoreUrl, PostgresUrisAsTheBuildAllows) {
    for (const char* url : {"postgresql://rb@localhost/rb", "postgresql:///rb?host=/tmp/pg",
                            "postgres://rb@db.example/rb"}) {
        ServiceOptions o;
        std::string error;
        bool ok = applyStoreUrl(url, o, error);
        // The same URIs are accepted or refused depending on the build, so the expected result
        // comes from postgresStoreAvailable().
        EXPECT_EQ(ok, postgresStoreAvailable()) << url << ": " << error;
        EXPECT_EQ(o.postgresUri, ok ? url : "") << url;
        if (!ok) {
            // A refusal has to mention SQLite, and it leaves postgresUri empty.
            EXPECT_NE(error.find("SQLite"), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace backend
