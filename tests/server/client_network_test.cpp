// The game's client over the network transport: the same contract as the embedded one (answers
// in a later frame on the main thread, in the order the service saw the requests), a request
// without an answer in time failing through its error callback, and a server that goes away and
// comes back.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "backend/client.h"
#include "support.h"

namespace server {
namespace {

using backend::Client;
using backend::Error;
using backend::testing::FrameQueue;
using backend::testing::TempDir;
using testing::RunningServer;

// Runs frames (settling the network before each, as the headless game does) until `done` or
// the frame limit.
template <typename Done>
int runUntil(FrameQueue& frames, Client& client, Done done, int limit = 400) {
    int n = 0;
    while (!done() && n < limit) {
        client.settle(std::chrono::seconds(5));
        frames.frame();
        ++n;
    }
    return n;
}

TEST(ClientNetwork, AnswersComeInALaterFrameInTheOrderTheServerSawThem) {
    TempDir tmp;
    RunningServer server(tmp.file("s.sqlite"));
    FrameQueue frames;
    Client client(server.remote(), "B7E41", frames.poster());
    EXPECT_TRUE(client.remote());
    EXPECT_EQ(client.tagPrefix(), "title.B7E41.");
    std::vector<std::string> order;
    bool signedIn = false;
    client.loginWithCustomId("device-1", true, [&](const backend::LoginResult& r) {
        signedIn = true;
        order.push_back("login");
        EXPECT_FALSE(r.sessionTicket.empty());
    });
    EXPECT_FALSE(signedIn);  // never inside the call
    backend::UpdateUserDataRequest write{
        {{"userData", "{\"gold\":1}"}}, {}, backend::Permission::Public, ""};
    client.updateUserData(write, [&] { order.push_back("write 1"); });
    write.data["userData"] = "{\"gold\":2}";
    client.updateUserData(write, [&] { order.push_back("write 2"); });
    std::string read;
    client.getUserData(backend::GetUserDataRequest{{"userData"}, ""},
                       [&](const backend::UserDataResult& r) {
                           order.push_back("read");
                           read = r.data.at("userData").value;
                       });
    client.subtractVirtualCurrency("RB", 5, nullptr, [&](const Error& e) {
        order.push_back("spend refused " + std::to_string(e.code));
    });
    runUntil(frames, client, [&] { return client.pendingCount() == 0; });
    EXPECT_EQ(order, (std::vector<std::string>{"login", "write 1", "write 2", "read",
                                               "spend refused 1302"}));
    EXPECT_EQ(read, "{\"gold\":2}");
    EXPECT_TRUE(client.isSignedIn());
    EXPECT_EQ(client.playerId().size(), 16u);
}

// A socket that takes connections and never answers.
class SilentPeer {
  public:
    SilentPeer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(fd_, 8);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentPeer() { close(fd_); }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(ClientNetwork, ARequestWithoutAnAnswerInTimeFailsThroughItsErrorCallback) {
    SilentPeer peer;
    FrameQueue frames;
    backend::RemoteOptions remote{
        "http://127.0.0.1:" + std::to_string(peer.port()), {}, std::chrono::milliseconds(300)};
    Client client(remote, "B7E41", frames.poster());
    std::optional<Error> failed;
    bool answered = false;
    client.getTime([&](const backend::TimePoint&) { answered = true; },
                   [&](const Error& e) { failed = e; });
    const auto start = std::chrono::steady_clock::now();
    while (!failed && !answered &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        frames.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(failed.has_value());
    EXPECT_FALSE(answered);
    EXPECT_EQ(failed->code, backend::errc::ConnectionError);
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST(ClientNetwork, AServerThatGoesAwayFailsRequestsAndOneThatComesBackTakesTheTicketAgain) {
    TempDir tmp;
    const std::string store = tmp.file("s.sqlite");
    auto server = std::make_unique<RunningServer>(store);
    const int port = server->port();
    FrameQueue frames;
    Client client(server->remote(), "B7E41", frames.poster());
    int errors = 0;
    std::vector<int> codes;
    auto onError = [&](const Error& e) {
        codes.push_back(e.code);
        ++errors;
    };
    client.loginWithCustomId("device-1", true, nullptr, onError);
    backend::UpdateUserDataRequest write{
        {{"userData", "{\"gold\":1}"}}, {}, backend::Permission::Public, ""};
    client.updateUserData(write, nullptr, onError);
    runUntil(frames, client, [&] { return client.pendingCount() == 0; });
    ASSERT_EQ(errors, 0);

    server.reset();  // the server goes away
    write.data["userData"] = "{\"gold\":2}";
    client.updateUserData(write, nullptr, onError);
    runUntil(frames, client, [&] { return client.pendingCount() == 0; });
    ASSERT_EQ(codes, std::vector<int>{backend::errc::ConnectionError});

    server = std::make_unique<RunningServer>(store, ServerOptions{}, port);  // and comes back
    ASSERT_TRUE(server->opened());
    std::string read;
    auto readBack = [&] {
        client.getUserData(
            backend::GetUserDataRequest{{"userData"}, ""},
            [&](const backend::UserDataResult& r) { read = r.data.at("userData").value; }, onError);
        runUntil(frames, client, [&] { return client.pendingCount() == 0; });
        return read;
    };
    // Its tickets are kept in the store: the session of before goes on, and nothing of the
    // failed write landed.
    EXPECT_EQ(readBack(), "{\"gold\":1}");
    client.updateUserData(write, nullptr, onError);
    EXPECT_EQ(readBack(), "{\"gold\":2}");
    // A new sign-in goes on as well.
    client.loginWithCustomId("device-1", false, nullptr, onError);
    EXPECT_EQ(readBack(), "{\"gold\":2}");
    EXPECT_EQ(errors, 1);
}

TEST(ClientNetwork, AnswersOfAClientDestroyedWhileWaitingAreDropped) {
    TempDir tmp;
    RunningServer server(tmp.file("s.sqlite"));
    FrameQueue frames;
    bool called = false;
    {
        Client client(server.remote(), "B7E41", frames.poster());
        client.getTime([&](const backend::TimePoint&) { called = true; });
        frames.frame();  // sent
    }
    frames.drain();
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace server
