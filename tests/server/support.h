// A server on a free loopback port of the test process, over a store file in a temporary
// folder, with its clock starting at the backend tests' instant.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "../backend/support.h"
#include "backend/remote.h"
#include "server/server.h"

namespace server::testing {

class RunningServer {
  public:
    // Port 0: any free one.
    explicit RunningServer(const std::string& storeFile, ServerOptions options = {}, int port = 0) {
        options.port = port;
        options.quiet = true;
        options.service.databasePath = storeFile;
        if (options.service.seedDirectory.empty())
            options.service.seedDirectory = backend::testing::seedDir();
        if (!options.clockStart)
            options.clockStart = std::chrono::duration_cast<std::chrono::seconds>(
                                     backend::testing::testStart().time_since_epoch())
                                     .count();
        tls_ = !options.tlsCert.empty();
        server_ = std::make_unique<Server>(options);
        std::string why;
        opened_ = server_->open(&why);
        EXPECT_TRUE(opened_) << why;
        if (opened_) thread_ = std::thread([this] { server_->run(); });
    }
    ~RunningServer() { stop(); }

    void stop() {
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }
    bool opened() const { return opened_; }
    int port() const { return server_->port(); }
    std::string url() const {
        return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port());
    }
    backend::RemoteOptions remote() const { return backend::RemoteOptions{url()}; }

  private:
    bool tls_ = false;
    bool opened_ = false;
    std::unique_ptr<Server> server_;
    std::thread thread_;
};

}  // namespace server::testing
