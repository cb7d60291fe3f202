// Server functions: work a game client could otherwise only do with a privileged key. Each acts
// for the signed-in caller alone and checks its own rules before it touches anything.
#include "backend/service_impl.h"

namespace backend {

using Kind = sql::Transaction::Kind;

namespace {

// Tag names come back with the title prefix; a caller may hand either form.
std::string withoutPrefix(const std::string& tag, const std::string& prefix) {
    if (tag.size() > prefix.size() && tag.compare(0, prefix.size(), prefix) == 0) {
        return tag.substr(prefix.size());
    }
    return tag;
}

bool lists(sql::Db& db, const std::string& owner, const std::string& friendId) {
    auto q = db.query("SELECT 1 FROM friends WHERE owner_id = ? AND friend_id = ?");
    q.bind(1, owner).bind(2, friendId);
    return q.next();
}

}  // namespace

Outcome<TagsResult> Service::getPlayerTags(const std::string& ticket) {
    Impl& m = *impl_;
    // One statement (its own transaction on PostgreSQL).
    return m.run<TagsResult>("getPlayerTags", Kind::ReadOneCall, [&] {
        const std::string& player = m.authenticate(ticket);
        return TagsResult{player, m.tagsOf(player)};
    });
}

Outcome<Unit> Service::addPlayerTag(const std::string& ticket, const std::string& tagName) {
    Impl& m = *impl_;
    // The player's own tags, counted after the player's turn: chat posts of many players at
    // once no longer fail each other over the index pages their rows share.
    return m.run<Unit>("addPlayerTag", Kind::WriteLocked, [&] {
        const std::string& player = m.authenticate(ticket);
        std::string tag = withoutPrefix(tagName, tagPrefix());
        if (tag.empty() || !text::validUtf8(tag) || text::hasControl(tag)) {
            refuse(errc::InvalidParams, "a tag is non-empty printable text");
        }
        if (tag.size() > limits::kMaxTagBytes) refuse(errc::ValueTooLarge, "tag too long");
        m.takePlayerTurn(player);
        auto count = m.db.query("SELECT COUNT(*) FROM player_tags WHERE player_id = ?");
        count.bind(1, player);
        count.next();
        if (static_cast<std::size_t>(count.int64(0)) >= limits::kMaxTagsPerPlayer) {
            refuse(errc::ValueTooLarge, "a player carries at most 32 tags");
        }
        // Adding a tag the player already carries changes nothing.
        m.db.query("INSERT INTO player_tags (player_id, tag) VALUES (?, ?) ON CONFLICT DO NOTHING")
            .bind(1, player)
            .bind(2, tag)
            .run();
        return Unit{};
    });
}

Outcome<Unit> Service::removePlayerTag(const std::string& ticket, const std::string& tagName) {
    Impl& m = *impl_;
    return m.run<Unit>("removePlayerTag", Kind::WriteLocked, [&] {
        const std::string& player = m.authenticate(ticket);
        m.takePlayerTurn(player);
        m.db.query("DELETE FROM player_tags WHERE player_id = ? AND tag = ?")
            .bind(1, player)
            .bind(2, withoutPrefix(tagName, tagPrefix()))
            .run();
        if (m.db.changes() == 0) refuse(errc::TagNotFound, "the player carries no such tag");
        return Unit{};
    });
}

Outcome<FriendsResult> Service::getFriendsOf(const std::string& ticket, const std::string& ownerId,
                                             const ProfileOptions& profile) {
    Impl& m = *impl_;
    return m.run<FriendsResult>("getFriendsOf", Kind::Read, [&] {
        m.authenticate(ticket);
        m.requireAccount(ownerId);
        // Identifiers, names and avatars only; other players' tags are not handed out here.
        ProfileOptions opts = profile;
        opts.showTags = false;
        return m.friendsOf(ownerId, opts);
    });
}

Outcome<Unit> Service::addCallerToFriendsOf(const std::string& ticket, const std::string& ownerId) {
    Impl& m = *impl_;
    return m.run<Unit>("addCallerToFriendsOf", Kind::Write, [&] {
        const std::string& caller = m.authenticate(ticket);
        m.requireAccount(ownerId);
        if (ownerId == caller) refuse(errc::InvalidParams, "a player cannot befriend itself");
        // The link back is mutual: only a player who lists the owner may join the owner's list.
        if (!lists(m.db, caller, ownerId)) {
            refuse(errc::NotFriends, "the caller does not list that player");
        }
        if (lists(m.db, ownerId, caller)) return Unit{};
        if (static_cast<std::size_t>(m.friendCount(ownerId)) >= limits::kMaxMutualFriends) {
            refuse(errc::FriendListFull, "that player's list holds five friends");
        }
        if (static_cast<std::size_t>(m.friendCount(caller)) > limits::kMaxMutualFriends) {
            refuse(errc::FriendListFull, "the caller's list holds more than five friends");
        }
        m.db.query("INSERT INTO friends (owner_id, friend_id) VALUES (?, ?)")
            .bind(1, ownerId)
            .bind(2, caller)
            .run();
        return Unit{};
    });
}

Outcome<Unit> Service::removeCallerFromFriendsOf(const std::string& ticket,
                                                 const std::string& ownerId) {
    Impl& m = *impl_;
    return m.run<Unit>("removeCallerFromFriendsOf", Kind::Write, [&] {
        const std::string& caller = m.authenticate(ticket);
        m.requireAccount(ownerId);
        m.db.query("DELETE FROM friends WHERE owner_id = ? AND friend_id = ?")
            .bind(1, ownerId)
            .bind(2, caller)
            .run();
        if (m.db.changes() == 0) refuse(errc::NotFriends, "the caller is not on that list");
        return Unit{};
    });
}

}  // namespace backend
