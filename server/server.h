// robot-battle-server: the backend service hosted over HTTP/1.1 with JSON bodies.
//
//   POST /v1/<request>   every request of backend::Service (backend/codec.h has the wire form)
//   GET  /health         {"status": "ok", ...} for operators; 503 while shutting down
//   POST /test/clock     only with --clock: {"advance": SECONDS} or {"set": SECONDS_SINCE_1970}
//
// Sign-in answers a session ticket of the server's own (server/sessions.h); every other request
// carries it as "Authorization: Bearer <ticket>" and acts only for its player. Refusals say why
// and change nothing: malformed JSON or wrong types (400), a missing or expired ticket (401), an
// unknown request (404), a body beyond the service's limits (413), a ticket beyond its rate
// (429), and the service's own refusals with their error numbers.
//
// Each worker thread takes a Service of its own from a pool (a Service serves one thread at a
// time); all of them, and other server processes, share one store.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/service.h"
#include "server/sessions.h"

namespace server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8480;  // 0: any free port (see Server::port)
    // The store and seed of every Service of the pool; its clock is set by the server.
    backend::ServiceOptions service;
    // Test runs: the server's clock starts here (seconds since 1970), runs on with the wall
    // clock and moves by POST /test/clock. None: the system clock, and no clock request.
    std::optional<std::int64_t> clockStart;
    // HTTPS when both are given.
    std::string tlsCert;
    std::string tlsKey;
    int threads = 8;
    // Connections to the store, each of one pooled service; 0: one a thread. Requests beyond
    // them wait for one to come free. On PostgreSQL one more serves the statistic writes,
    // which go there in groups.
    int storeConnections = 0;
    SessionLimits sessions;
    // Diagnostics go to stderr unless quiet.
    bool quiet = false;
};

// The largest request body the server reads: a data update of the most keys with the largest
// values, escaped, with room for its frame.
std::size_t maxBodyBytes();

class Server {
  public:
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Opens the store and binds the socket; false with the reason when either fails.
    bool open(std::string* why);
    // The port bound (after open).
    int port() const;
    // Serves until stop(); requests in flight finish before it returns, then the store closes.
    void run();
    // Stops taking requests; safe from any thread or a signal-waiting thread.
    void stop();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace server
