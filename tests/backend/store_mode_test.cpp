// On PostgreSQL every case needs the server: without one they all skip, saying why.
#include <gtest/gtest.h>

#include "tests/backend/support.h"

namespace backend::testing {
namespace {

class PostgresReachable : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!onPostgres()) return;
        if (postgresUri().empty()) GTEST_SKIP() << "RB_TEST_POSTGRES names no PostgreSQL server";
        try {
            sql::openPostgres(postgresUri());
        } catch (const sql::DbError& e) {
            GTEST_SKIP() << "no PostgreSQL server at " << postgresUri() << ": " << e.what();
        }
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PostgresReachable);

}  // namespace
}  // namespace backend::testing
