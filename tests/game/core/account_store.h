#pragma once
// Direct access to the backend store of a test as a player's account: the fixtures of the
// manager and scene tests read and write the records the game keeps there.

#include <gtest/gtest.h>

#include <string>

#include "backend/service.h"

namespace account_store {

// A session ticket of the account with this custom identifier (created when missing).
inline std::string ticketOf(backend::Service& service, const std::string& customId) {
    auto r = service.loginWithCustomId(customId, true);
    EXPECT_TRUE(r.ok());
    return r.ok() ? r.value().sessionTicket : std::string();
}

// The stored value of a data key of the account, or "" when absent.
inline std::string stored(backend::Service& service, const std::string& customId,
                          const std::string& key) {
    backend::GetUserDataRequest req;
    req.keys = {key};
    auto r = service.getUserData(ticketOf(service, customId), req);
    if (!r.ok()) return "";
    auto it = r.value().data.find(key);
    return it == r.value().data.end() ? "" : it->second.value;
}

// Writes a public data key of the account.
inline void store(backend::Service& service, const std::string& customId, const std::string& key,
                  const std::string& value) {
    backend::UpdateUserDataRequest req;
    req.data = {{key, value}};
    req.permission = backend::Permission::Public;
    ASSERT_TRUE(service.updateUserData(ticketOf(service, customId), req).ok());
}

}  // namespace account_store
