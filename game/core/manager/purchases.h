#pragma once
// The products the grant routine knows (GameManager::ProductConsumed) and the pass rule.

#include <cstdint>
#include <span>
#include <string_view>

#include "game/core/data/records.h"

struct ProductGrant {
    // A pass lasts 30 days of server seconds.
    static constexpr std::int64_t kPassSeconds = 2'592'000;

    std::string_view id;
    std::int32_t rubies;
    std::int64_t gold;
    std::int64_t bolt;
    std::int64_t fuel;
    std::int32_t bomb;
    std::int64_t booster;
    std::int64_t shield;
    std::int32_t ticket4;
    std::int32_t ticket5;
    // The LobbyData pass this product starts or extends, or none.
    std::int64_t LobbyData::*pass;

    // Whether the grant changes "userData" / "lobbyData" (the records it hands to the save loop).
    bool changesUserData() const;
    bool changesLobbyData() const;

    // Adds the product's goods and pass to the records (the rubies are the caller's).
    void applyTo(UserData& u, LobbyData& l, std::int64_t nowSeconds) const;

    // The product with exactly this identifier, or null.
    static const ProductGrant* find(std::string_view pid);
    static std::span<const ProductGrant> all();

    // The new end of a pass bought at `nowSeconds`: a running pass runs 30 days longer; one
    // that is not running (none, or one that ended and was not cleared yet) runs 30 days from
    // now.
    static std::int64_t extendPass(std::int64_t end, std::int64_t nowSeconds);
};
