// Social: friend lists and the player profiles shown in them.
#include "backend/service_impl.h"

namespace backend {

using Kind = sql::Transaction::Kind;

std::vector<std::string> Service::Impl::tagsOf(const std::string& playerId) {
    std::vector<std::string> tags;
    // The prefix is put on while reading: with title id "AB", a stored "vip" comes back as
    // "title.AB.vip".
    std::string prefix = "title." + titleId + ".";
    auto q = db.query("SELECT tag FROM player_tags WHERE player_id = ? ORDER BY seq");
    q.bind(1, playerId);
    while (q.next()) tags.push_back(prefix + q.text(0));
    return tags;
}

// The name and avatar come from the caller's own query, so only the tags cost a further one. A
// field whose option is off keeps its default, which looks the same as a player without that
// value.
PlayerProfile Service::Impl::profileOf(const std::string& playerId,
                                       const std::optional<std::string>& name,
                                       const std::optional<std::string>& avatar,
                                       const ProfileOptions& opts) {
    PlayerProfile p;
    p.playerId = playerId;
    if (opts.showDisplayName) p.displayName = name;
    if (opts.showAvatarUrl) p.avatarUrl = avatar;
    if (opts.showTags) p.tags = tagsOf(playerId);
    return p;
}

std::int64_t Service::Impl::friendCount(const std::string& ownerId) {
    auto q = db.query("SELECT COUNT(*) FROM friends WHERE owner_id = ?");
    q.bind(1, ownerId);
    // COUNT gives exactly one row even for an owner without friends, so the result of next() needs
    // no test.
    q.next();
    return q.int64(0);
}

FriendsResult Service::Impl::friendsOf(const std::string& ownerId, const ProfileOptions& opts) {
    FriendsResult r;
    // The inner join leaves out an entry whose friend has no account row.
    auto q = db.query(
        "SELECT f.friend_id, a.display_name, a.avatar_url FROM friends f "
        "JOIN accounts a ON a.id = f.friend_id WHERE f.owner_id = ? ORDER BY f.seq");
    q.bind(1, ownerId);
    std::vector<FriendInfo> list;
    while (q.next()) {
        FriendInfo f;
        f.friendPlayerId = q.text(0);
        // Filled whatever the options say; they govern only the copy inside the profile.
        f.titleDisplayName = q.optText(1);
        f.profile.playerId = f.friendPlayerId;
        if (opts.showDisplayName) f.profile.displayName = f.titleDisplayName;
        if (opts.showAvatarUrl) f.profile.avatarUrl = q.optText(2);
        list.push_back(std::move(f));
    }
    // Tags are fetched once the list has been read to its end, one query per friend: five friends
    // with tags make six queries.
    if (opts.showTags) {
        for (FriendInfo& f : list) f.profile.tags = tagsOf(f.friendPlayerId);
    }
    r.friends = std::move(list);
    return r;
}

Outcome<FriendsResult> Service::getFriends(const std::string& ticket,
                                           const ProfileOptions& profile) {
    Impl& m = *impl_;
    return m.run<FriendsResult>("getFriends", Kind::Read,
                                [&] { return m.friendsOf(m.authenticate(ticket), profile); });
}

Outcome<Unit> Service::addFriend(const std::string& ticket, const AddFriendRequest& req) {
    Impl& m = *impl_;
    return m.run<Unit>("addFriend", Kind::Write, [&] {
        const std::string& player = m.authenticate(ticket);
        bool byName = !req.friendTitleDisplayName.empty();
        // Exactly one of the two must be given. With both, true equals true and it is refused;
        // with neither, false equals false and it is refused too.
        if (byName == !req.friendPlayerId.empty()) {
            refuse(errc::InvalidParams, "name either the friend's display name or identifier");
        }
        std::string friendId;
        {
            auto q = byName ? m.db.query(m.nameEquals())
                            : m.db.query("SELECT id FROM accounts WHERE id = ?");
            q.bind(1, byName ? req.friendTitleDisplayName : req.friendPlayerId);
            if (!q.next()) refuse(errc::AccountNotFound, "no player of that name");
            friendId = q.text(0);
        }
        // Compared after the lookup, so a player who gives their own display name is caught as
        // well.
        if (friendId == player) refuse(errc::InvalidParams, "a player cannot befriend itself");
        {
            // Asked before the count, so adding an existing friend to a full list answers "already
            // a friend" rather than "full".
            auto q = m.db.query("SELECT 1 FROM friends WHERE owner_id = ? AND friend_id = ?");
            q.bind(1, player).bind(2, friendId);
            if (q.next()) refuse(errc::UsersAlreadyFriends, "already a friend");
        }
        // Four entries pass and the insert makes five; at five the request is refused. The count
        // and the insert share one transaction.
        if (static_cast<std::size_t>(m.friendCount(player)) >= limits::kMaxMutualFriends) {
            refuse(errc::FriendListFull, "the friend list holds five friends");
        }
        // Writes the caller's side only; the friend's own list is untouched.
        m.db.query("INSERT INTO friends (owner_id, friend_id) VALUES (?, ?)")
            .bind(1, player)
            .bind(2, friendId)
            .run();
        return Unit{};
    });
}

Outcome<Unit> Service::removeFriend(const std::string& ticket, const std::string& friendPlayerId) {
    Impl& m = *impl_;
    return m.run<Unit>("removeFriend", Kind::Write, [&] {
        const std::string& player = m.authenticate(ticket);
        m.db.query("DELETE FROM friends WHERE owner_id = ? AND friend_id = ?")
            .bind(1, player)
            .bind(2, friendPlayerId)
            .run();
        // The delete reports a missing entry by changing no row, so an identifier that belongs to
        // no player gets this same answer. The friend's entry for the caller, if there is one,
        // stays.
        if (m.db.changes() == 0) refuse(errc::NotFriends, "not on the friend list");
        return Unit{};
    });
}

}  // namespace backend
