// The hosted service over loopback HTTP: requests act for the ticket's player only, refusals
// are clear and change nothing, tickets expire and are rate-limited, TLS serves the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "backend/codec.h"
#include "support.h"

namespace server {
namespace {

using backend::Json;
using backend::RemoteService;
using backend::testing::TempDir;
using testing::RunningServer;

// Each case gets its own directory and so its own store. The directory is declared before the
// server because members are destroyed in reverse order: the server closes its file before the
// directory goes.
class ServerTest : public ::testing::Test {
  protected:
    TempDir tmp;
    std::unique_ptr<RunningServer> server;

    void SetUp() override { start(); }
    // Can be called again inside a case to change the options. The old server is shut down first,
    // so two never hold the file by accident, and the new one opens the same store.
    void start(ServerOptions options = {}) {
        server.reset();
        server = std::make_unique<RunningServer>(tmp.file("server.sqlite"), options);
        ASSERT_TRUE(server->opened());
    }
    // Signs in, creating the player when it is new, and hands back the connection. The connection
    // remembers its ticket, which is why the cases pass an empty ticket afterwards: it stands for
    // the connection's own.
    std::unique_ptr<RemoteService> player(const std::string& customId, std::string* id = nullptr) {
        auto r = std::make_unique<RemoteService>(server->remote());
        auto login = r->loginWithCustomId(customId, true);
        // The error is read only on failure, as a successful result holds none.
        EXPECT_TRUE(login.ok()) << (login.ok() ? "" : login.error().message);
        if (id && login.ok()) *id = login->playerId;
        return r;
    }
    std::string stored(RemoteService& r, const std::string& key) {
        auto data = r.getUserData("", backend::GetUserDataRequest{{key}, ""});
        if (!data.ok() || !data->data.count(key)) return "<none>";
        return data->data.at(key).value;
    }
};

TEST_F(ServerTest, SignInAnswersAFreshRandomTicketAndRequestsActForItsPlayer) {
    std::string aliceId, bobId;
    auto alice = player("alice", &aliceId);
    auto bob = player("bob", &bobId);
    std::set<std::string> tickets{alice->ticket(), bob->ticket()};
    // A second sign-in of the same player must get a ticket of its own and leave the first one
    // valid, as alice's use further down shows.
    auto again = player("alice");
    tickets.insert(again->ticket());
    EXPECT_EQ(tickets.size(), 3u);
    for (const std::string& t : tickets) {
        // 64 lowercase hex digits.
        EXPECT_EQ(t.size(), 64u);
        EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos);
    }

    backend::UpdateUserDataRequest write{
        {{"userData", "{\"gold\":5}"}}, {}, backend::Permission::Public, ""};
    ASSERT_TRUE(alice->updateUserData("", write).ok());
    EXPECT_EQ(stored(*again, "userData"), "{\"gold\":5}");  // the same player, another session
    EXPECT_EQ(stored(*bob, "userData"), "<none>");
    // Bob reads Alice's public record but may not write it.
    auto read = bob->getUserData("", backend::GetUserDataRequest{{"userData"}, aliceId});
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->data.at("userData").value, "{\"gold\":5}");
    // The write names Alice as its target while the ticket is Bob's. Public permission opens a
    // record for reading only, so this is refused and her value stays at 5.
    write.playerId = aliceId;
    write.data["userData"] = "{\"gold\":0}";
    auto refused = bob->updateUserData("", write);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, backend::errc::PermissionDenied);
    EXPECT_EQ(stored(*alice, "userData"), "{\"gold\":5}");
}

TEST_F(ServerTest, ServerFunctionsLinkFriendsBothWaysAndCarryChatTags) {
    std::string aliceId, bobId;
    auto alice = player("alice", &aliceId);
    auto bob = player("bob", &bobId);
    ASSERT_TRUE(bob->updateDisplayName("", "Bobby").ok());
    // Alice finds Bob by display name, which is why he has to set one first.
    ASSERT_TRUE(alice->addFriend("", backend::AddFriendRequest{"Bobby", ""}).ok());
    // The opposite direction: Alice, as the caller, is put on Bob's list. Without this call only
    // her own list would hold the link.
    ASSERT_TRUE(alice->addCallerToFriendsOf("", bobId).ok());
    auto bobs = bob->getFriends("", backend::ProfileOptions{});
    ASSERT_TRUE(bobs.ok());
    ASSERT_EQ(bobs->friends.size(), 1u);
    EXPECT_EQ(bobs->friends[0].friendPlayerId, aliceId);
    // Bob asks for Alice's list by her id, which shows that her side of the link exists too.
    auto of = bob->getFriendsOf("", aliceId, backend::ProfileOptions{});
    ASSERT_TRUE(of.ok());
    ASSERT_EQ(of->friends.size(), 1u);
    EXPECT_EQ(of->friends[0].titleDisplayName, "Bobby");

    ASSERT_TRUE(alice->addPlayerTag("", "638000000000000000◇hello").ok());
    // The board lists players who have a value for the statistic, so Alice needs one before her
    // tag can be seen there.
    ASSERT_TRUE(alice->updateStatistics("", {{"Chat_ko", 1}}).ok());
    backend::LeaderboardRequest board;
    board.statisticName = "Chat_ko";
    // The board has to be asked for tags. They come back with the title's prefix in front of the
    // text that was sent.
    board.profile.showTags = true;
    auto chat = bob->getLeaderboard("", board);
    ASSERT_TRUE(chat.ok());
    ASSERT_EQ(chat->entries.size(), 1u);
    EXPECT_EQ(chat->entries[0].profile.tags,
              std::vector<std::string>{"title.B7E41.638000000000000000◇hello"});
}

TEST_F(ServerTest, BadRequestsAreRefusedClearlyAndChangeNothing) {
    auto alice = player("alice");
    // The 100 rubies would cover the spend of 40, so the cases that carry a sound body can be
    // refused only for their path or their ticket, never for a lack of funds.
    backend::CurrencyChange give{"RB", 100, ""};
    ASSERT_TRUE(alice->addVirtualCurrency("", give).ok());
    const std::string ticket = alice->ticket();
    const std::string spend = R"({"currency":"RB","amount":40})";
    // Status and code are checked apart, because several refusals share a code: a malformed body
    // and an unknown request both give InvalidParams, but with 400 and 404.
    struct Case {
        const char* name;
        std::string path;
        std::string body;
        std::string ticket;
        int status;
        int code;
    };
    const std::vector<Case> cases = {
        {"malformed JSON", "/v1/subtractVirtualCurrency", R"({"currency":"RB","amount":)", ticket,
         400, backend::errc::InvalidParams},
        {"not an object", "/v1/subtractVirtualCurrency", "[1,2]", ticket, 400,
         backend::errc::InvalidParams},
        {"wrong type", "/v1/subtractVirtualCurrency", R"({"currency":"RB","amount":"40"})", ticket,
         400, backend::errc::InvalidParams},
        {"fraction", "/v1/subtractVirtualCurrency", R"({"currency":"RB","amount":39.5})", ticket,
         400, backend::errc::InvalidParams},
        {"unknown request", "/v1/grantRubies", spend, ticket, 404, backend::errc::InvalidParams},
        {"admin request", "/v1/createPlayers", spend, ticket, 404, backend::errc::InvalidParams},
        {"no ticket", "/v1/subtractVirtualCurrency", spend, "", 401, backend::errc::NotSignedIn},
        {"forged ticket", "/v1/subtractVirtualCurrency", spend, std::string(64, 'a'), 401,
         backend::errc::NotSignedIn},
        {"service refusal", "/v1/subtractVirtualCurrency", R"({"currency":"RB","amount":400})",
         ticket, 422, backend::errc::InsufficientFunds},
        {"value over its limit", "/v1/updateUserData",
         Json{{"data", {{"userData", std::string(backend::limits::kMaxValueBytes + 1, 'x')}}}}
             .dump(),
         ticket, 413, backend::errc::ValueTooLarge},
        {"body over the limit", "/v1/updateUserData", std::string(maxBodyBytes() + 1, ' '), ticket,
         413, backend::errc::ValueTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new connection without a sign-in, so the ticket in the table is the only identity the
        // request carries.
        RemoteService raw(server->remote());
        auto reply = raw.post(c.path, c.body, c.ticket);
        EXPECT_EQ(reply.status, c.status);
        // Parsing with exceptions turned off gives a discarded value on bad JSON. That is not an
        // object, so the next check fails with the body printed instead of the case ending in a
        // throw.
        Json body = Json::parse(reply.body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << reply.body;
        ASSERT_TRUE(body.contains("error")) << reply.body;
        EXPECT_EQ(body["error"].value("code", 0), c.code) << reply.body;
        EXPECT_FALSE(body["error"].value("message", "").empty());
    }
    // Had one of the refused spends gone through, the balance would be 60 here.
    auto inv = alice->getInventory("");
    ASSERT_TRUE(inv.ok());
    EXPECT_EQ(inv->virtualCurrency.at("RB"), 100);
    EXPECT_EQ(stored(*alice, "userData"), "<none>");
}

TEST_F(ServerTest, ATicketExpiresAfterADayUnusedAndNotWhileInUse) {
    auto alice = player("alice");
    auto idle = player("idle");
    // Five steps of six hours make thirty in total. Alice's longest pause is six hours because she
    // makes a request after each step, while the idle player makes none and passes the day.
    for (int hour = 0; hour < 30; hour += 6) {
        ASSERT_TRUE(alice->moveClock(6 * 3600, std::nullopt).ok());
        EXPECT_TRUE(alice->getInventory("").ok()) << "hour " << hour;
    }
    auto late = idle->getInventory("");
    ASSERT_FALSE(late.ok());
    EXPECT_EQ(late.error().code, backend::errc::NotSignedIn);
    // The false means that no player may be created, so this succeeds only because the expired
    // ticket left the player itself untouched.
    ASSERT_TRUE(idle->loginWithCustomId("idle", false).ok());
    EXPECT_TRUE(idle->getInventory("").ok());
}

// A file that cannot be opened reads as an empty string, which suits a log file that may not
// exist. Binary mode keeps the bytes as they are.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ServerTest, EitherServerOnOneStoreTakesATicketTheOtherIssuedUntilItGoesUnusedForADay) {
    // A second server on the same store file, running beside the fixture's one.
    RunningServer other(tmp.file("server.sqlite"));
    ASSERT_TRUE(other.opened());
    auto alice = player("alice");  // signed in on the first server
    auto idle = player("idle");
    RemoteService there(other.remote());
    backend::UpdateUserDataRequest write{
        {{"userData", "{\"gold\":7}"}}, {}, backend::Permission::Public, ""};
    // The ticket is passed explicitly because this connection never signed in; the second server
    // has to find it in the shared store.
    ASSERT_TRUE(there.updateUserData(alice->ticket(), write).ok());
    EXPECT_EQ(stored(*alice, "userData"), "{\"gold\":7}");
    // Alice goes on on the other server only; the first one still takes her ticket a day and
    // more later, as the other's use counts.
    for (int hour = 0; hour < 30; hour += 6) {
        // Each server has a test clock of its own, so both are moved by the same amount. Moving
        // just one would let them disagree about the ticket's age.
        ASSERT_TRUE(alice->moveClock(6 * 3600, std::nullopt).ok());
        ASSERT_TRUE(there.moveClock(6 * 3600, std::nullopt).ok());
        EXPECT_TRUE(there.getInventory(alice->ticket()).ok()) << "hour " << hour;
    }
    EXPECT_TRUE(alice->getInventory("").ok());
    // The ticket unused for that long is refused by both.
    for (RemoteService* s : {&there, idle.get()}) {
        auto late = s->getInventory(idle->ticket());
        ASSERT_FALSE(late.ok());
        EXPECT_EQ(late.error().code, backend::errc::NotSignedIn);
    }
    // The store holds tickets by their hash only.
    const std::string bytes =
        fileBytes(tmp.file("server.sqlite")) + fileBytes(tmp.file("server.sqlite") + "-wal");
    // Finding the hash proves that the search looks at the right bytes; without it, the absence of
    // the tickets below would prove little. SQLite may still keep recent writes in its -wal file,
    // which is why both files are read.
    EXPECT_NE(bytes.find(ticketHash(alice->ticket())), std::string::npos);
    for (const std::string& t : {alice->ticket(), idle->ticket()})
        EXPECT_EQ(bytes.find(t), std::string::npos);
}

TEST_F(ServerTest, ATicketBeyondItsRateIsToldToSlowDownAndOthersAreServed) {
    ServerOptions options;
    // Five requests may come at once, after which the allowance refills by one each second.
    options.sessions.ratePerSecond = 1;
    options.sessions.burst = 5;
    start(options);
    auto busy = player("busy");
    auto calm = player("calm");
    int served = 0, limited = 0;
    for (int i = 0; i < 12; ++i) {
        // Posted raw to see the HTTP status. The service keys the limit to the ticket, so a new
        // connection for each request does not escape it.
        auto reply = RemoteService(server->remote()).post("/v1/getInventory", "{}", busy->ticket());
        if (reply.status == 200) ++served;
        if (reply.status == 429) ++limited;
    }
    // Five are served from the burst. The upper bound of seven leaves room for up to two seconds
    // of refill on a slow machine, and the sum shows that no request got a third kind of answer.
    EXPECT_GE(served, 5);
    EXPECT_LE(served, 7);
    EXPECT_EQ(served + limited, 12);
    // Another ticket has an allowance of its own, so one busy player does not slow the others
    // down.
    EXPECT_TRUE(calm->getInventory("").ok());
}

TEST_F(ServerTest, ClientsOutnumberingTheStoreConnectionsAreAllServedInTurn) {
    ServerOptions options;
    // Six threads share a single store connection, so requests have to wait for it. A wait that
    // ended in an error would show up as a count below ten.
    options.threads = 6;
    options.storeConnections = 1;
    start(options);
    constexpr int kClients = 6;
    std::vector<std::thread> clients;
    // Each thread writes only its own element and the vector never grows meanwhile, so no lock is
    // needed. The values are read after the joins.
    std::vector<int> served(kClients, 0);
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            RemoteService r(server->remote());
            // A failed sign-in leaves the count at 0, and the comparison after the joins then
            // reports it.
            if (!r.loginWithCustomId("turn-" + std::to_string(c), true).ok()) return;
            for (int i = 1; i <= 10; ++i) {
                backend::UpdateUserDataRequest w{
                    {{"userData", std::to_string(i)}}, {}, backend::Permission::Public, ""};
                if (r.updateUserData("", w).ok() && r.getInventory("").ok()) ++served[c];
            }
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(served, std::vector<int>(kClients, 10));
    auto last = player("turn-3");
    EXPECT_EQ(stored(*last, "userData"), "10");
}

// Players posting statistics to one server at once, with bad posts among them, on the store the
// cases run on (on PostgreSQL the server gathers the posts waiting into one transaction): each
// bad post is refused alone, every sound one is answered, and the board counts each player once
// with its last value.
TEST(ServerStore, StatisticPostsAtOnceAreEachAnsweredAndTheBoardCountsEveryPlayerOnce) {
    TempDir tmp;
    ServerOptions options;
    options.threads = 24;
    options.storeConnections = 4;
    // A new schema keeps earlier runs off the board, whose size is checked exactly below.
    if (backend::testing::onPostgres())
        options.service.postgresUri = backend::testing::freshPostgresSchema();
    RunningServer server(tmp.file("server.sqlite"), options);
    ASSERT_TRUE(server.opened());
    constexpr int kClients = 16, kPosts = 12;
    std::vector<int> answered(kClients, 0), refused(kClients, 0);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            RemoteService r(server.remote());
            if (!r.loginWithCustomId("poster-" + std::to_string(c), true).ok()) return;
            for (int i = 1; i <= kPosts; ++i) {
                if (i % 4 == 0) {
                    // The bad post pairs a sound value with an invalid name and must be refused as
                    // a whole. The twelfth post is such a one, so if its sound half landed, the
                    // player would end at 1 instead of the value from post 11.
                    auto bad = r.updateStatistics("", {{"crowd", 1}, {"bad name!", 1}});
                    if (!bad.ok() && bad.error().code == backend::errc::InvalidParams) ++refused[c];
                    continue;
                }
                if (r.updateStatistics("", {{"crowd", c * 100 + i}}).ok()) ++answered[c];
            }
        });
    }
    for (auto& t : clients) t.join();
    // Posts 4, 8 and 12 are the bad ones, so of 12 posts 9 are answered and 3 refused.
    EXPECT_EQ(answered, std::vector<int>(kClients, kPosts - kPosts / 4));
    EXPECT_EQ(refused, std::vector<int>(kClients, kPosts / 4));
    RemoteService reader(server.remote());
    // The reader never posts, so it does not appear on the board and the count stays at sixteen.
    ASSERT_TRUE(reader.loginWithCustomId("reader", true).ok());
    backend::LeaderboardRequest top;
    top.statisticName = "crowd";
    // Well above the number of players, so a duplicate entry would be returned and would break the
    // size check.
    top.maxResultsCount = 100;
    auto board = reader.getLeaderboard("", top);
    ASSERT_TRUE(board.ok()) << board.error().message;
    ASSERT_EQ(board->entries.size(), static_cast<std::size_t>(kClients));
    for (int k = 0; k < kClients; ++k) {
        const auto& e = board->entries[static_cast<std::size_t>(k)];
        // Positions start at 0 with the highest value. Player 15 leads with 1500 + 11 = 1511, and
        // player 0 closes the board with 11.
        EXPECT_EQ(e.position, k);
        // The last sound post of each player: 11.
        EXPECT_EQ(e.statValue, (kClients - 1 - k) * 100 + kPosts - 1);
    }
}

TEST_F(ServerTest, HealthAnswersForOperators) {
    RemoteService raw(server->remote());
    // Sent without a ticket: health has to answer for callers who are not players.
    auto reply = raw.get("/health");
    EXPECT_EQ(reply.status, 200);
    Json body = Json::parse(reply.body, nullptr, false);
    EXPECT_EQ(body.value("status", ""), "ok");
    EXPECT_EQ(body.value("title", ""), "B7E41");
}

TEST_F(ServerTest, TheClockRequestExistsOnlyOnATestServer) {
    // RunningServer gives every server a test clock; this one has none.
    ServerOptions plain;
    // Port 0 lets the system pick a free one, so the real number has to be asked from the server
    // once it is open.
    plain.port = 0;
    plain.quiet = true;
    plain.service.databasePath = tmp.file("plain.sqlite");
    plain.service.seedDirectory = backend::testing::seedDir();
    Server srv(plain);
    std::string why;
    // This must come before the thread starts: an ASSERT returns from the function, and destroying
    // a thread that was not joined ends the program.
    ASSERT_TRUE(srv.open(&why)) << why;
    std::thread t([&] { srv.run(); });
    RemoteService raw(backend::RemoteOptions{"http://127.0.0.1:" + std::to_string(srv.port())});
    // EXPECT, not ASSERT, so that stop and join below are reached even when this fails.
    EXPECT_EQ(raw.post("/test/clock", R"({"advance":86400})", "").status, 404);
    // run holds the thread until the server is stopped, so joining first would wait forever.
    srv.stop();
    t.join();
}

// A self-signed certificate made now, for 127.0.0.1.
bool makeCertificate(const std::string& cert, const std::string& key) {
    // The address is named in subjectAltName because the client connects by IP. The key has no
    // passphrase, so the server can load it unattended.
    const std::string cmd =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key + "' -out '" + cert + "' >/dev/null 2>&1";
    // False covers both a failed command and a machine without openssl.
    return std::system(cmd.c_str()) == 0;
}

TEST_F(ServerTest, TlsServesTheSameRequestsToAClientThatTrustsItsCertificate) {
    const std::string cert = tmp.file("cert.pem"), key = tmp.file("key.pem");
    if (!makeCertificate(cert, key)) GTEST_SKIP() << "no openssl command to make a certificate";
    ServerOptions options;
    options.tlsCert = cert;
    options.tlsKey = key;
    start(options);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(server->url().rfind("https://", 0), 0u);
    // The second option names the certificate the client accepts; the same file serves as the
    // server's own because it is self-signed.
    RemoteService trusting(backend::RemoteOptions{server->url(), cert});
    auto login = trusting.loginWithCustomId("secure", true);
    ASSERT_TRUE(login.ok()) << login.error().message;
    EXPECT_TRUE(trusting.getInventory("").ok());
    // Plain HTTP to the TLS port, and a client that does not trust the certificate, get nothing.
    RemoteService plain(
        backend::RemoteOptions{"http://127.0.0.1:" + std::to_string(server->port())});
    EXPECT_FALSE(plain.getTime().ok());
    // Without that file the certificate cannot be verified. The client reports a failed
    // connection, not a refusal by the service.
    RemoteService wary(backend::RemoteOptions{server->url()});
    auto refused = wary.getTime();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, backend::errc::ConnectionError);
}

}  // namespace
}  // namespace server
