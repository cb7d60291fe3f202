// The hosted server's sessions: its tickets kept in the store by their hash, so that any server
// process on the store accepts them, and the one rebindable session a pooled service acts for.
#include "backend/service_impl.h"

namespace backend {

using Kind = sql::Transaction::Kind;

namespace {

std::int64_t ticksOf(std::chrono::seconds s) {
    return s.count() * kTicksPerSecond;
}

}  // namespace

Outcome<Unit> Service::putHostedSession(const std::string& ticketHash,
                                        const std::string& playerId) {
    Impl& m = *impl_;
    // A row of its own under a key drawn at random, for an account that the row's reference
    // holds in place: nothing another request writes decides it, so it runs on a snapshot.
    return m.run<Unit>("putHostedSession", Kind::WriteOwn, [&] {
        m.requireAccount(playerId);
        m.db.query(
                "INSERT INTO hosted_sessions (ticket_hash, player_id, last_used) VALUES (?, ?, ?)")
            .bind(1, ticketHash)
            .bind(2, playerId)
            .bind(3, m.nowTicks())
            .run();
        return Unit{};
    });
}

Outcome<Service::HostedSession> Service::useHostedSession(const std::string& ticketHash,
                                                          std::chrono::seconds expiry,
                                                          std::chrono::seconds refresh) {
    Impl& m = *impl_;
    const std::int64_t now = m.nowTicks();
    const std::int64_t cutoff = now - ticksOf(expiry);
    // Finding it only reads; the store is written only when the mark is due or it expired.
    Outcome<HostedSession> found = m.run<HostedSession>("useHostedSession", Kind::Read, [&] {
        HostedSession s;
        auto q =
            m.db.query("SELECT player_id, last_used FROM hosted_sessions WHERE ticket_hash = ?");
        q.bind(1, ticketHash);
        if (!q.next()) return s;
        s.playerId = q.text(0);
        s.lastUsed = fromTicks(q.int64(1));
        s.state = q.int64(1) < cutoff ? HostedSession::State::Expired : HostedSession::State::Valid;
        return s;
    });
    if (!found.ok()) return found;
    HostedSession s = found.value();
    if (s.state == HostedSession::State::Unknown) return s;
    const std::int64_t last = toTicks(s.lastUsed);
    if (s.state == HostedSession::State::Valid && now - last < ticksOf(refresh)) return s;
    // Each statement changes the ticket's row only while it is as it was read (still expired,
    // or marked before now), and a concurrent change of that row makes this one run again.
    return m.run<HostedSession>("useHostedSession", Kind::WriteOwn, [&] {
        if (s.state == HostedSession::State::Expired) {
            // Only while still expired: another process may have just marked it used.
            m.db.query("DELETE FROM hosted_sessions WHERE ticket_hash = ? AND last_used < ?")
                .bind(1, ticketHash)
                .bind(2, cutoff)
                .run();
            if (m.db.changes() > 0) return s;
        }
        m.db.query(
                "UPDATE hosted_sessions SET last_used = ?1 WHERE ticket_hash = ?2 AND "
                "last_used < ?1")
            .bind(1, now)
            .bind(2, ticketHash)
            .run();
        HostedSession marked = s;
        marked.state = HostedSession::State::Valid;
        marked.lastUsed = fromTicks(now);
        return marked;
    });
}

Outcome<std::int64_t> Service::dropHostedSessions(std::chrono::seconds expiry) {
    Impl& m = *impl_;
    return m.run<std::int64_t>("dropHostedSessions", Kind::Write, [&] {
        m.db.query("DELETE FROM hosted_sessions WHERE last_used < ?")
            .bind(1, m.nowTicks() - ticksOf(expiry))
            .run();
        return static_cast<std::int64_t>(m.db.changes());
    });
}

const std::string& Service::hostedTicketFor(const std::string& playerId) {
    Impl& m = *impl_;
    if (m.hostedTicket.empty()) m.hostedTicket = m.randomHex(32);
    // The sessions of sign-ins through this service are let go: the hosting server keeps its
    // own tickets, and this service answers for the one player it is told.
    if (m.sessions.size() > 1) m.sessions = {};
    m.sessions[m.hostedTicket] = playerId;
    return m.hostedTicket;
}

}  // namespace backend
