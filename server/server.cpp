#include "server/server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include "backend/codec.h"

namespace server {

using backend::Json;

std::size_t maxBodyBytes() {
    // Every value may double when its quotes and backslashes are escaped.
    return backend::limits::kMaxKeysPerUpdate *
               (2 * backend::limits::kMaxValueBytes + 2 * backend::limits::kMaxKeyBytes) +
           64 * 1024;
}

namespace {

// The clock of a test run: starts at the given time, runs with the wall clock, moves when told.
class TestClock {
  public:
    explicit TestClock(std::int64_t startSeconds)
        : start_(backend::TimePoint(std::chrono::seconds(startSeconds))),
          began_(std::chrono::steady_clock::now()) {}
    backend::TimePoint now() const {
        const auto ran = std::chrono::steady_clock::now() - began_;
        return start_ + std::chrono::duration_cast<backend::TimePoint::duration>(ran) +
               std::chrono::nanoseconds(offset_.load());
    }
    void advance(double seconds) { offset_ += static_cast<std::int64_t>(seconds * 1e9); }
    void set(std::int64_t secondsSince1970) {
        const auto target = backend::TimePoint(std::chrono::seconds(secondsSince1970));
        offset_ += std::chrono::duration_cast<std::chrono::nanoseconds>(target - now()).count();
    }

  private:
    backend::TimePoint start_;
    std::chrono::steady_clock::time_point began_;
    std::atomic<std::int64_t> offset_{0};
};

// Services for the worker threads. A request's service acts for the player its ticket names
// (Service::hostedTicketFor).
class ServicePool {
  public:
    using Entry = backend::Service;

    // At most `most` services, each with its own connection to the store; a request finding
    // all of them busy waits for one.
    ServicePool(backend::ServiceOptions options, std::size_t most)
        : options_(std::move(options)), most_(std::max<std::size_t>(1, most)) {}

    // Opens the first service now, so a store that cannot be opened stops the start.
    void open() {
        auto first = make();
        std::lock_guard<std::mutex> lock(mutex_);
        ++made_;
        free_.push_back(std::move(first));
    }

    class Lease {
      public:
        Lease(ServicePool& pool, std::unique_ptr<Entry> e) : pool_(pool), entry_(std::move(e)) {}
        ~Lease() {
            if (entry_) pool_.give(std::move(entry_));
        }
        Lease(Lease&& other) noexcept : pool_(other.pool_), entry_(std::move(other.entry_)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Entry* operator->() { return entry_.get(); }
        Entry& operator*() { return *entry_; }

      private:
        ServicePool& pool_;
        std::unique_ptr<Entry> entry_;
    };

    Lease take() {
        std::unique_lock<std::mutex> lock(mutex_);
        freed_.wait(lock, [&] { return !free_.empty() || made_ < most_; });
        if (!free_.empty()) {
            std::unique_ptr<Entry> e = std::move(free_.back());
            free_.pop_back();
            return Lease(*this, std::move(e));
        }
        ++made_;
        lock.unlock();
        try {
            return Lease(*this, make());
        } catch (...) {
            lock.lock();
            --made_;
            freed_.notify_one();
            throw;
        }
    }

    // Closes every store (the pool is idle then).
    void close() {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.clear();
    }

  private:
    std::unique_ptr<Entry> make() { return std::make_unique<Entry>(options_); }
    void give(std::unique_ptr<Entry> e) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            free_.push_back(std::move(e));
        }
        freed_.notify_one();
    }

    backend::ServiceOptions options_;
    const std::size_t most_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t made_ = 0;
    std::vector<std::unique_ptr<Entry>> free_;
};

// Statistic writes on a PostgreSQL store, gathered into groups of one transaction each
// (Service::updateStatisticsTogether). A board takes one writer at a time through its commit
// and the commit's sync to disk, so alone each write would wait for every one before it to
// reach the disk; a group pays one commit for all of its writes. One group of this process runs
// at a time: the writes that come meanwhile wait, holding no store connection, and go together
// in the next one. Whoever waits while no group runs takes the writes waiting (its own among
// them, or before it) and runs them, on a store connection kept for the groups (beside the
// pool's, so a group never waits for one behind other requests). A group holds at most kMost
// writes: past 64 savepoints a transaction's subtransactions no longer fit in what every snapshot
// of the server reads at once, which slows every other transaction down.
class StatisticGroups {
  public:
    static constexpr std::size_t kMost = 60;

    explicit StatisticGroups(backend::ServiceOptions options) : options_(std::move(options)) {}

    // Connects to the store; throws what the service throws when it cannot.
    void open() { service_ = std::make_unique<backend::Service>(options_); }
    // Closes its store connection (no write waits then).
    void close() { service_.reset(); }

    backend::Outcome<backend::Unit> write(std::string playerId,
                                          std::vector<backend::StatisticUpdate> updates) {
        Waiting own{{std::move(playerId), std::move(updates)}, std::nullopt, {}};
        std::unique_lock<std::mutex> lock(mutex_);
        waiting_.push_back(&own);
        for (;;) {
            // Each waiting write is woken alone: when its group is answered, or when it is
            // the first one waiting as no group runs.
            own.woken.wait(lock,
                           [&] { return own.answer || (!running_ && waiting_.front() == &own); });
            if (own.answer) return std::move(*own.answer);
            running_ = true;
            const std::size_t count = std::min(kMost, waiting_.size());
            std::vector<Waiting*> group(waiting_.begin(),
                                        waiting_.begin() + static_cast<long>(count));
            waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<long>(count));
            lock.unlock();
            std::vector<backend::Outcome<backend::Unit>> answers = run(group);
            lock.lock();
            running_ = false;
            for (std::size_t i = 0; i < group.size(); ++i) {
                group[i]->answer = std::move(answers[i]);
                if (group[i] != &own) group[i]->woken.notify_one();
            }
            if (!waiting_.empty()) waiting_.front()->woken.notify_one();
        }
    }

  private:
    struct Waiting {
        backend::Service::StatisticWrite write;
        std::optional<backend::Outcome<backend::Unit>> answer;
        std::condition_variable woken;
    };

    // The answers of the group's writes, in their order.
    std::vector<backend::Outcome<backend::Unit>> run(const std::vector<Waiting*>& group) {
        std::vector<backend::Service::StatisticWrite> writes;
        writes.reserve(group.size());
        for (Waiting* w : group) writes.push_back(w->write);
        return service_->updateStatisticsTogether(writes);
    }

    backend::ServiceOptions options_;
    std::unique_ptr<backend::Service> service_;
    std::mutex mutex_;
    std::vector<Waiting*> waiting_;
    bool running_ = false;
};

// Requests that only read the store.
bool readsOnly(std::string_view name) {
    namespace r = backend::request;
    for (const char* reader :
         {r::GetTime, r::GetAccountInfo, r::GetUserData, r::GetInventory, r::GetLeaderboard,
          r::GetLeaderboardAroundPlayer, r::GetFriends, r::GetTitleData, r::GetTitleNews,
          r::GetPlayerTags, r::GetFriendsOf}) {
        if (name == reader) return true;
    }
    return false;
}

void reply(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void refuse(httplib::Response& res, int status, int code, const std::string& message) {
    reply(res, status, Json{{"error", backend::Error{code, message}}});
}

}  // namespace

struct Server::Impl {
    ServerOptions options;
    std::unique_ptr<TestClock> clock;
    std::unique_ptr<ServicePool> pool;
    std::unique_ptr<httplib::Server> http;
    Sessions sessions;
    // An SQLite store takes one writer at a time: the workers of this process take turns here
    // instead of sleeping in SQLite's busy wait, which would stall a writer for up to 100 ms a
    // retry. (Other processes on the same file still meet the busy wait.)
    std::mutex sqliteWriter;
    // Statistic writes on a PostgreSQL store go in groups (see StatisticGroups).
    std::unique_ptr<StatisticGroups> statisticGroups;
    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};
    int port = 0;
    // The listening socket, to widen its queue of connections not yet taken (see open()).
    int listenSocket = -1;

    explicit Impl(ServerOptions o) : options(std::move(o)), sessions(options.sessions) {}

    backend::TimePoint now() const { return clock ? clock->now() : backend::systemNow(); }

    void log(const std::string& line) const {
        if (!options.quiet) std::fprintf(stderr, "robot-battle-server: %s\n", line.c_str());
    }

    // The store is written by one worker at a time on SQLite (see sqliteWriter).
    std::unique_lock<std::mutex> writerTurn(bool writes) {
        std::unique_lock<std::mutex> turn(sqliteWriter, std::defer_lock);
        if (writes && options.service.postgresUri.empty()) turn.lock();
        return turn;
    }

    // Checks the request's ticket and takes one request of its budget; on success `playerId`
    // names its player. Otherwise the refusal is written and false answered. A ticket this
    // process does not know, or whose mark of use is due, is looked up in the store.
    bool admit(const httplib::Request& req, httplib::Response& res,
               std::optional<ServicePool::Lease>& lease, std::string* playerId) {
        const std::string auth = req.get_header_value("Authorization");
        constexpr std::string_view kBearer = "Bearer ";
        if (auth.size() <= kBearer.size() || auth.compare(0, kBearer.size(), kBearer) != 0) {
            refuse(res, 401, backend::errc::NotSignedIn, "the request carries no session ticket");
            return false;
        }
        const std::string hash = ticketHash(std::string_view(auth).substr(kBearer.size()));
        Sessions::Check check =
            sessions.use(hash, now(), std::chrono::steady_clock::now(), playerId);
        if (check == Sessions::Check::AskStore) {
            lease.emplace(pool->take());
            backend::Outcome<backend::Service::HostedSession> found = [&] {
                auto turn = writerTurn(true);
                return (*lease)->useHostedSession(hash, sessions.storeExpiry(),
                                                  sessions.limits().markEvery);
            }();
            using State = backend::Service::HostedSession::State;
            if (!found.ok()) {
                log("session lookup failed: " + found.error().message);
                refuse(res, backend::codec::statusOf(found.error().code), found.error().code,
                       "the session cannot be checked now; try again");
                return false;
            }
            if (found->state != State::Valid) {
                sessions.forget(hash);
                refuse(res, 401, backend::errc::NotSignedIn,
                       found->state == State::Expired ? "the session expired; sign in again"
                                                      : "unknown session ticket; sign in again");
                return false;
            }
            sessions.remember(hash, found->playerId, found->lastUsed);
            check = sessions.use(hash, now(), std::chrono::steady_clock::now(), playerId);
        }
        if (check == Sessions::Check::Limited) {
            res.set_header("Retry-After", "1");
            refuse(res, 429, backend::errc::InvalidParams,
                   "too many requests for this session; slow down");
            return false;
        }
        return check == Sessions::Check::Ok;
    }

    // A new ticket for the player who just signed in, kept in the store by its hash.
    std::optional<std::string> issueTicket(backend::Service& service, const std::string& playerId,
                                           std::string* why) {
        std::string ticket = randomHex(32);
        const std::string hash = ticketHash(ticket);
        auto put = service.putHostedSession(hash, playerId);
        if (!put.ok()) {
            *why = put.error().message;
            return std::nullopt;
        }
        if (sessions.remember(hash, playerId, now())) {
            // Now and then the store lets go of the tickets expired meanwhile.
            auto dropped = service.dropHostedSessions(sessions.storeExpiry());
            if (!dropped.ok()) log("dropping expired sessions failed: " + dropped.error().message);
        }
        return ticket;
    }

    void serve(const backend::codec::Endpoint& endpoint, const httplib::Request& req,
               httplib::Response& res) {
        if (stopping) {
            refuse(res, 503, backend::errc::ConnectionError, "the server is shutting down");
            return;
        }
        Json body = req.body.empty() ? Json::object() : Json::parse(req.body, nullptr, false);
        if (body.is_discarded()) {
            refuse(res, 400, backend::errc::InvalidParams, "the body is not valid JSON");
            return;
        }
        if (!body.is_object()) {
            refuse(res, 400, backend::errc::InvalidParams, "the body must be a JSON object");
            return;
        }
        if (endpoint.name == backend::request::GetTime) {
            // The one request that reads no store: the server's clock is the service's.
            reply(res, 200,
                  backend::codec::encodeOutcome(backend::Outcome<backend::TimePoint>(now())));
            return;
        }
        std::optional<ServicePool::Lease> lease;
        std::string playerId;
        if (endpoint.ticket && !admit(req, res, lease, &playerId)) return;
        if (endpoint.name == backend::request::UpdateStatistics && statisticGroups) {
            lease.reset();
            writeStatistics(playerId, body, res);
            return;
        }
        if (!lease) lease.emplace(pool->take());
        backend::Service& service = **lease;
        const std::string ticket = endpoint.ticket ? service.hostedTicketFor(playerId) : "";
        Json answer;
        auto turn = writerTurn(!readsOnly(endpoint.name));
        try {
            answer = endpoint.serve(service, ticket, body);
        } catch (const backend::DecodeError& e) {
            refuse(res, 400, backend::errc::InvalidParams,
                   std::string(endpoint.name) + ": " + e.what());
            return;
        }
        if (auto err = answer.find("error"); err != answer.end()) {
            const int code = err->value("code", 0);
            if (code == backend::errc::StoreError)
                log(std::string(endpoint.name) + " failed: " + err->value("message", ""));
            reply(res, backend::codec::statusOf(code), answer);
            return;
        }
        if (endpoint.name == backend::request::LoginWithCustomId) {
            // The service's own ticket stays inside; the caller gets the server's.
            Json& result = answer["result"];
            std::string why;
            auto issued = issueTicket(service, result.value("playerId", ""), &why);
            if (!issued) {
                log("sign-in failed: " + why);
                refuse(res, backend::codec::statusOf(backend::errc::StoreError),
                       backend::errc::StoreError, "the sign-in cannot be stored now; try again");
                return;
            }
            result["sessionTicket"] = *issued;
        }
        reply(res, 200, answer);
    }

    // A statistic write of the player, in the next group.
    void writeStatistics(const std::string& playerId, const Json& body, httplib::Response& res) {
        std::vector<backend::StatisticUpdate> updates;
        try {
            updates = std::get<0>(
                backend::codec::decodeParams<&backend::Service::updateStatistics>(body));
        } catch (const backend::DecodeError& e) {
            refuse(res, 400, backend::errc::InvalidParams,
                   std::string(backend::request::UpdateStatistics) + ": " + e.what());
            return;
        }
        backend::Outcome<backend::Unit> out = statisticGroups->write(playerId, std::move(updates));
        if (!out.ok() && out.error().code == backend::errc::StoreError)
            log(std::string(backend::request::UpdateStatistics) +
                " failed: " + out.error().message);
        reply(res, out.ok() ? 200 : backend::codec::statusOf(out.error().code),
              backend::codec::encodeOutcome(out));
    }

    void routes() {
        http->Post(R"(/v1/([A-Za-z]+))", [this](const httplib::Request& req,
                                                httplib::Response& res) {
            const std::string name = req.matches[1];
            const backend::codec::Endpoint* endpoint = backend::codec::findEndpoint(name);
            if (!endpoint) {
                refuse(res, 404, backend::errc::InvalidParams, "unknown request '" + name + "'");
                return;
            }
            serve(*endpoint, req, res);
        });
        http->Get("/health", [this](const httplib::Request&, httplib::Response& res) {
            if (stopping) {
                reply(res, 503, Json{{"status", "stopping"}});
                return;
            }
            ServicePool::Lease lease = pool->take();
            reply(res, 200,
                  Json{{"status", "ok"},
                       {"title", lease->titleId()},
                       {"time", backend::codec::encodeTime(now())},
                       {"sessions", sessions.size()}});
        });
        if (clock) {
            http->Post("/test/clock", [this](const httplib::Request& req, httplib::Response& res) {
                Json body = Json::parse(req.body, nullptr, false);
                if (body.is_object() && body.contains("set") && body["set"].is_number_integer()) {
                    clock->set(body["set"].get<std::int64_t>());
                } else if (body.is_object() && body.contains("advance") &&
                           body["advance"].is_number()) {
                    clock->advance(body["advance"].get<double>());
                } else {
                    refuse(res, 400, backend::errc::InvalidParams,
                           "give {\"advance\": SECONDS} or {\"set\": SECONDS_SINCE_1970}");
                    return;
                }
                reply(res, 200, Json{{"result", backend::codec::encodeTime(now())}});
            });
        }
        http->set_error_handler([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return;
            std::string why = "no such path";
            int code = backend::errc::InvalidParams;
            if (res.status == 413) {
                why = "the body is larger than the service takes";
                code = backend::errc::ValueTooLarge;
            } else if (res.status != 404) {
                why = "the request cannot be served";
            }
            res.set_content(Json{{"error", backend::Error{code, why}}}.dump(), "application/json");
        });
    }
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Server::~Server() = default;

bool Server::open(std::string* why) {
    Impl& m = *impl_;
    backend::ServiceOptions serviceOptions = m.options.service;
    if (m.options.clockStart) {
        m.clock = std::make_unique<TestClock>(*m.options.clockStart);
        TestClock* c = m.clock.get();
        serviceOptions.clock = [c] { return c->now(); };
    }
    if (serviceOptions.postgresUri.empty() && serviceOptions.databasePath == ":memory:") {
        *why = "the server needs a store file (each worker opens it)";
        return false;
    }
    const int connections =
        m.options.storeConnections > 0 ? m.options.storeConnections : m.options.threads;
    m.pool = std::make_unique<ServicePool>(serviceOptions,
                                           static_cast<std::size_t>(std::max(1, connections)));
    if (!serviceOptions.postgresUri.empty())
        m.statisticGroups = std::make_unique<StatisticGroups>(serviceOptions);
    try {
        m.pool->open();
        if (m.statisticGroups) m.statisticGroups->open();
    } catch (const std::exception& e) {
        *why = std::string("cannot open the store: ") + e.what();
        return false;
    }
    if (!m.options.tlsCert.empty() || !m.options.tlsKey.empty()) {
        if (m.options.tlsCert.empty() || m.options.tlsKey.empty()) {
            *why = "TLS needs both --tls-cert and --tls-key";
            return false;
        }
        auto tls = std::make_unique<httplib::SSLServer>(m.options.tlsCert.c_str(),
                                                        m.options.tlsKey.c_str());
        if (!tls->is_valid()) {
            *why = "cannot use the TLS certificate or key";
            return false;
        }
        m.http = std::move(tls);
    } else {
        m.http = std::make_unique<httplib::Server>();
    }
    const int threads = std::max(1, m.options.threads);
    m.http->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    m.http->set_payload_max_length(maxBodyBytes());
    m.http->set_tcp_nodelay(true);
    // Idle kept-alive connections give their worker back soon; clients reconnect (the game's
    // client before half of this has passed, see backend/remote.cpp).
    m.http->set_keep_alive_timeout(1);
    m.http->set_keep_alive_max_count(100000);
    m.http->set_read_timeout(10, 0);
    m.http->set_write_timeout(10, 0);
    m.http->set_socket_options([&m](int sock) {
        httplib::default_socket_options(sock);
        m.listenSocket = sock;
    });
    m.routes();
    if (m.options.port == 0) {
        m.port = m.http->bind_to_any_port(m.options.host);
        if (m.port <= 0) {
            *why = "cannot listen on " + m.options.host;
            return false;
        }
    } else {
        if (!m.http->bind_to_port(m.options.host, m.options.port)) {
            *why = "cannot listen on " + m.options.host + ":" + std::to_string(m.options.port);
            return false;
        }
        m.port = m.options.port;
    }
    // The HTTP library listens with a queue of 5 connections waiting to be taken; beyond that
    // the kernel drops a client's handshake and the client tries again only a second later.
    // Many clients connecting at once (players reconnecting after a pause) would meet that
    // second, so the queue is widened to the system's limit.
    int listening = 0;
    socklen_t size = sizeof listening;
    if (m.listenSocket >= 0 &&
        getsockopt(m.listenSocket, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 &&
        listening != 0)
        ::listen(m.listenSocket, SOMAXCONN);
    return true;
}

int Server::port() const {
    return impl_->port;
}

void Server::run() {
    Impl& m = *impl_;
    m.log(std::string("listening on ") + (m.options.tlsCert.empty() ? "http" : "https") + "://" +
          m.options.host + ":" + std::to_string(m.port));
    m.running = true;
    if (!m.stopping) m.http->listen_after_bind();
    m.running = false;
    // Every worker has finished its request; the stores close with the pool.
    m.pool->close();
    if (m.statisticGroups) m.statisticGroups->close();
    m.log("stopped; the store is closed");
}

void Server::stop() {
    Impl& m = *impl_;
    m.stopping = true;
    if (!m.http) return;
    // A stop that comes while run() is only starting waits until the server listens, or it
    // would be lost.
    while (m.running && !m.http->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m.http->stop();
}

}  // namespace server
