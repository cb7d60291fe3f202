// Where a service keeps its store, written as one URL: "sqlite:PATH" for an SQLite file (or
// "sqlite::memory:" for a private in-memory store), or a PostgreSQL connection URI as libpq
// reads it ("postgresql://user@host/db", a unix socket folder as "?host=DIR").
#pragma once

#include <string>
#include <string_view>

#include "backend/service.h"

namespace backend {

// Sets the store of `options` from `url`. On a URL it cannot use it leaves `options` as they
// were, sets `error` and answers false.
bool applyStoreUrl(std::string_view url, ServiceOptions& options, std::string& error);

}  // namespace backend
