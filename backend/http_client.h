// The HTTP connection a RemoteService talks through. Its code (cpp-httplib, with TLS through
// OpenSSL) is a module of its own, opened when the first RemoteService with a usable URL is made:
// a game on its local store never loads it, and loading it (OpenSSL sets itself up as it loads)
// was a fifth of every launch.
#pragma once

#include <cstdint>
#include <string>

namespace backend::http {

struct Reply {
    int status = 0;  // 0: no answer; the body says why
    std::string body;
};

struct ClientOptions {
    std::string schemeHostPort;  // "http://HOST:PORT" or "https://HOST:PORT"
    std::int64_t timeoutMicros = 0;
    std::string caCertFile;  // HTTPS only: the certificates to trust; empty: the system's
};

// One kept-alive connection, used from one thread at a time (stop() from any thread).
class Client {
  public:
    virtual ~Client() = default;
    // A POST of `body` (a GET when there is none), with "Authorization: Bearer" when `bearer`
    // is not empty.
    virtual Reply exchange(const std::string& path, const std::string* body,
                           const std::string& bearer, const std::string& contentType) = 0;
    // Closes the connection; a request in flight fails.
    virtual void stop() = 0;
};

// The module's entry point, by this name: a new client the caller owns.
using OpenClient = Client* (*)(const ClientOptions& options);
inline constexpr const char* kOpenClientSymbol = "rb_http_open_client";

}  // namespace backend::http
