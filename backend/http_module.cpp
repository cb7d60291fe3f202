// The HTTP connection of backend/http_client.h on cpp-httplib: built as a module of its own
// (backend/CMakeLists.txt), not into the backend library.
#include <httplib.h>

#include <memory>

#include "backend/http_client.h"

namespace {

// Adapts a cpp-httplib client to the abstract Client, so callers need no httplib types. The
// constructor configures the one httplib client that later exchanges reuse, and the exported
// function at the end creates the object.
class HttplibClient final : public backend::http::Client {
  public:
    explicit HttplibClient(const backend::http::ClientOptions& o) : http_(o.schemeHostPort) {
        // Splits the timeout: 2,500,000 microseconds become 2 seconds and 500,000 microseconds.
        const auto seconds = static_cast<time_t>(o.timeoutMicros / 1'000'000);
        const auto micros = static_cast<time_t>(o.timeoutMicros % 1'000'000);
        http_.set_keep_alive(true);
        http_.set_tcp_nodelay(true);
        // Connecting, reading and writing each get the full limit, so one exchange can outlast it.
        http_.set_connection_timeout(seconds, micros);
        http_.set_read_timeout(seconds, micros);
        http_.set_write_timeout(seconds, micros);
        if (!o.caCertFile.empty()) http_.set_ca_cert_path(o.caCertFile);
    }

    backend::http::Reply exchange(const std::string& path, const std::string* body,
                                  const std::string& bearer,
                                  const std::string& contentType) override {
        httplib::Headers headers;
        if (!bearer.empty()) headers.emplace("Authorization", "Bearer " + bearer);
        // Only a null body selects GET; an empty string is still posted.
        httplib::Result r =
            body ? http_.Post(path, headers, *body, contentType) : http_.Get(path, headers);
        // Only a missing response gives status 0; an HTTP error such as 500 is returned below.
        if (!r) return {0, "cannot reach the server (" + httplib::to_string(r.error()) + ")"};
        return {r->status, r->body};
    }

    void stop() override { http_.stop(); }

  private:
    httplib::Client http_;
};

}  // namespace

// C linkage keeps the symbol equal to kOpenClientSymbol.
extern "C" __attribute__((visibility("default"))) backend::http::Client* rb_http_open_client(
    const backend::http::ClientOptions& options) {
    return new HttplibClient(options);
}
