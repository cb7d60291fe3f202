/*
 * Turns a store URL into service options by its scheme prefix, SQLite or PostgreSQL. Each refusal
 * returns before `options` is touched.
 */
#include "backend/store_url.h"

namespace backend {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool applyStoreUrl(std::string_view url, ServiceOptions& options, std::string& error) {
    if (startsWith(url, "sqlite:")) {
        // 7 is the length of "sqlite:", so "sqlite::memory:" leaves ":memory:".
        std::string_view path = url.substr(7);
        if (path.empty()) {
            error = "the store URL sqlite:PATH names no file";
            return false;
        }
        options.databasePath = std::string(path);
        // Drops a PostgreSQL URI set earlier, which would otherwise stay beside the new path.
        options.postgresUri.clear();
        return true;
    }
    if (startsWith(url, "postgresql://") || startsWith(url, "postgres://")) {
        if (!postgresStoreAvailable()) {
            error = "this build keeps its store in SQLite only; use sqlite:PATH";
            return false;
        }
        options.postgresUri = std::string(url);
        return true;
    }
    error = "the store URL is neither sqlite:PATH nor postgresql://...: " + std::string(url);
    return false;
}

}  // namespace backend
