/*
 * Drives a Client against a Service with a hand-cranked frame queue, to pin down when answers
 * arrive, in what order, and what happens to them when requests fail, are held back or outlive the
 * client. A call only records the request; the service handles it when its answer is delivered,
 * which happens while a test runs queue.frame() or queue.drain(). The usual course is to send, run
 * the queue and then look at what the callbacks wrote into local variables.
 */
#include <gtest/gtest.h>

#include "tests/backend/support.h"

namespace backend {
namespace {

using testing::FrameQueue;

// Each test gets a new fixture, so service, queue and client start empty and signed out.
class ClientTest : public ::testing::Test {
  protected:
    ClientTest() : s(testing::memoryOptions()), client(s, queue.poster()) {}

    // Leaves the client signed in with no answer outstanding and with the login removed from the
    // request log, so tests see only their own requests there.
    void signIn(const std::string& customId = "device") {
        bool done = false;
        client.loginWithCustomId(customId, true, [&](const LoginResult&) { done = true; });
        queue.drain();
        ASSERT_TRUE(done);
        client.clearSentRequests();
    }

    void writeKey(const std::string& key, const std::string& value) {
        UpdateUserDataRequest req;
        req.data = {{key, value}};
        client.updateUserData(req);
    }

    // Asks the service directly under a second session of the same player, so the client's
    // latency, offline mode and held answers do not affect the reading. The client must have
    // signed in before, as its custom id is used and no account is created.
    std::string storedKey(const std::string& key) {
        auto t = s.loginWithCustomId(client.customId(), false);
        auto r = s.getUserData(t->sessionTicket, GetUserDataRequest{{key}, {}});
        if (!r.ok() || r->data.count(key) == 0) return "<absent>";
        return r->data.at(key).value;
    }

    // Order matters: the client is built from the service and the queue's poster, and as the last
    // member it is destroyed first, while both still exist.
    Service s;
    FrameQueue queue;
    Client client;
};

TEST_F(ClientTest, AnswersArriveInALaterFrameNeverInsideTheCall) {
    bool answered = false;
    client.loginWithCustomId("device", true, [&](const LoginResult& r) {
        answered = true;
        EXPECT_TRUE(r.newlyCreated);
    });
    EXPECT_FALSE(answered);
    EXPECT_FALSE(client.isSignedIn());
    EXPECT_EQ(client.pendingCount(), 1u);
    queue.frame();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(client.isSignedIn());
    EXPECT_EQ(client.playerId().size(), 16u);
    EXPECT_EQ(client.customId(), "device");
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(ClientTest, LatencyDelaysEveryAnswerByThatManyFrames) {
    signIn();
    for (int latency : {1, 2, 5}) {
        client.setLatencyFrames(latency);
        int frames = 0;
        bool answered = false;
        client.getTime([&](const TimePoint&) { answered = true; });
        // The cap of 20 frames ends the loop if an answer never comes, and the count then fails
        // the check.
        while (!answered && frames < 20) {
            queue.frame();
            ++frames;
        }
        EXPECT_EQ(frames, latency);
    }
    client.setLatencyFrames(0);  // never inside the call
    EXPECT_EQ(client.latencyFrames(), 1);
}

TEST_F(ClientTest, OfflineFailsEveryRequestThroughItsErrorCallbackInALaterFrame) {
    signIn();
    // Stored while still online, so that the later read can tell this value from the lost one.
    writeKey("userData", "stored");
    queue.drain();
    client.setOffline(true);
    int errors = 0, results = 0;
    auto onError = [&](const Error& e) {
        EXPECT_EQ(e.code, errc::ConnectionError);
        ++errors;
    };
    auto onDone = [&] { ++results; };
    client.getTime([&](const TimePoint&) { ++results; }, onError);
    client.getUserData(
        GetUserDataRequest{{"userData"}, {}}, [&](const UserDataResult&) { ++results; }, onError);
    client.updateUserData(UpdateUserDataRequest{{{"userData", "lost"}}, {}, {}, {}}, onDone,
                          onError);
    client.addVirtualCurrency(
        "RB", 10, [&](const CurrencyResult&) { ++results; }, onError);
    client.getLeaderboard(
        LeaderboardRequest{"day", 0, 10, {}, {}}, [&](const LeaderboardResult&) { ++results; },
        onError);
    client.addPlayerTag("1◇x", onDone, onError);
    client.loginWithCustomId(
        "device", true, [&](const LoginResult&) { ++results; }, onError);
    EXPECT_EQ(errors, 0);  // not inside the calls
    queue.drain();
    EXPECT_EQ(errors, 7);
    EXPECT_EQ(results, 0);
    // Nothing reached the service.
    EXPECT_EQ(storedKey("userData"), "stored");
    // A request without an error callback fails silently.
    client.getTime([&](const TimePoint&) { ++results; });
    queue.drain();
    EXPECT_EQ(results, 0);

    client.setOffline(false);
    client.getTime([&](const TimePoint&) { ++results; }, onError);
    queue.drain();
    EXPECT_EQ(results, 1);
}

TEST_F(ClientTest, ChosenRequestsFailByNameWithTheGivenError) {
    signIn();
    client.failRequests(request::UpdateUserData, Error{errc::StoreError, "down"});
    // Without a given error the failure is ConnectionError, as the second code below shows.
    client.failRequests(request::GetTime);
    std::vector<int> codes;
    auto onError = [&](const Error& e) { codes.push_back(e.code); };
    bool timeOk = false, dataOk = false;
    // Fails as well but has no error callback, so three failed requests leave only two codes.
    writeKey("userData", "lost");
    client.updateUserData(UpdateUserDataRequest{{{"userData", "lost"}}, {}, {}, {}}, nullptr,
                          onError);
    client.getTime([&](const TimePoint&) { timeOk = true; }, onError);
    client.getUserData(
        GetUserDataRequest{{"userData"}, {}},
        [&](const UserDataResult& r) { dataOk = r.data.empty(); }, onError);
    queue.drain();
    EXPECT_EQ(codes, (std::vector<int>{errc::StoreError, errc::ConnectionError}));
    EXPECT_FALSE(timeOk);
    EXPECT_TRUE(dataOk);  // other requests go through

    client.clearFailure(request::UpdateUserData);
    writeKey("userData", "kept");
    queue.drain();
    EXPECT_EQ(storedKey("userData"), "kept");
}

TEST_F(ClientTest, ServiceRefusalsReachTheErrorCallbackWithTheirNumber) {
    signIn();
    int code = 0;
    // A new player has less than 5 RB, so the service itself refuses, and its code must pass
    // through the client unchanged.
    client.subtractVirtualCurrency("RB", 5, nullptr, [&](const Error& e) { code = e.code; });
    queue.drain();
    EXPECT_EQ(code, errc::InsufficientFunds);
}

TEST_F(ClientTest, RequestsBeforeSignInFailAsNotSignedIn) {
    int code = 0;
    client.getAccountInfo([](const AccountInfo&) { FAIL(); },
                          [&](const Error& e) { code = e.code; });
    queue.drain();
    EXPECT_EQ(code, errc::NotSignedIn);
}

TEST_F(ClientTest, HeldAnswersAreReleasedInTheChosenOrder) {
    signIn();
    struct Case {
        const char* what;
        std::function<void(Client&)> release;
        std::string finalValue;
        std::vector<std::string> answerOrder;
    };
    // Indices count from 0 in call order, so {1, 2, 0} delivers 2, 3 and then 1. The write
    // delivered last decides the stored value: 3 in call order, 1 in the other two cases.
    const Case cases[] = {
        {"call order", [](Client& c) { c.releaseHeld(); }, "3", {"1", "2", "3"}},
        {"reversed", [](Client& c) { c.releaseHeldReversed(); }, "1", {"3", "2", "1"}},
        {"chosen",
         [](Client& c) {
             c.releaseHeld({1, 2, 0});
         },
         "1",
         {"2", "3", "1"}},
    };
    for (const Case& c : cases) {
        client.holdAnswers(true);
        std::vector<std::string> answers;
        for (const char* v : {"1", "2", "3"}) {
            // Copied into each callback, because the callbacks run after this loop has ended.
            std::string value = v;
            client.updateUserData(UpdateUserDataRequest{{{"userData", value}}, {}, {}, {}},
                                  [&answers, value] { answers.push_back(value); });
        }
        EXPECT_EQ(client.heldRequests().size(), 3u) << c.what;
        queue.drain();
        EXPECT_TRUE(answers.empty()) << c.what;  // held back
        // Ends holding for new requests only; the three already held wait for the release call, or
        // the reversed and chosen orders could not come about.
        client.holdAnswers(false);
        c.release(client);
        EXPECT_TRUE(client.heldRequests().empty()) << c.what;
        queue.drain();
        EXPECT_EQ(answers, c.answerOrder) << c.what;
        // The service handles each request when its answer is delivered.
        EXPECT_EQ(storedKey("userData"), c.finalValue) << c.what;
    }
}

TEST_F(ClientTest, PartialReleaseKeepsTheRestHeld) {
    signIn();
    client.holdAnswers(true);
    std::vector<std::string> got;
    client.getTime([&](const TimePoint&) { got.push_back("time"); });
    client.getInventory([&](const InventoryResult&) { got.push_back("inventory"); });
    client.getTitleNews(5, [&](const TitleNewsResult&) { got.push_back("news"); });
    EXPECT_EQ(
        client.heldRequests(),
        (std::vector<std::string>{request::GetTime, request::GetInventory, request::GetTitleNews}));
    client.releaseHeld({2, 7, 2});  // unknown and repeated indices are ignored
    queue.drain();
    EXPECT_EQ(got, std::vector<std::string>{"news"});
    EXPECT_EQ(client.heldRequests().size(), 2u);
    // Held requests still count as pending.
    EXPECT_EQ(client.pendingCount(), 2u);
    client.releaseHeld();
    queue.drain();
    EXPECT_EQ(got, (std::vector<std::string>{"news", "time", "inventory"}));
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(ClientTest, SentRequestsAreLoggedByName) {
    signIn();
    client.getTime([](const TimePoint&) {});
    writeKey("userData", "x");
    client.updateStatistics({{"day", 3}});
    // No frame has run yet: a request enters the log when it is sent, not when it is answered.
    EXPECT_EQ(client.sentRequests(),
              (std::vector<std::string>{request::GetTime, request::UpdateUserData,
                                        request::UpdateStatistics}));
}

TEST_F(ClientTest, AnswersPendingWhenTheClientGoesAreDropped) {
    bool called = false;
    {
        // Both answers are still due when the block ends, one in the next frame and one three
        // frames on. The queue outlives the client, so what was posted has to notice that its
        // client is gone.
        Client shortLived(s, queue.poster());
        shortLived.loginWithCustomId("gone", true, [&](const LoginResult&) { called = true; });
        shortLived.setLatencyFrames(3);
        shortLived.getTime([&](const TimePoint&) { called = true; });
    }
    queue.drain();
    EXPECT_FALSE(called);
}

TEST_F(ClientTest, ACallbackMayDestroyTheClient) {
    auto owned = std::make_unique<Client>(s, queue.poster());
    bool second = false;
    // The callback destroys the client that is delivering it, so the client may not touch its own
    // members afterwards and the second answer must be dropped.
    owned->loginWithCustomId("d", true, [&](const LoginResult&) { owned.reset(); });
    owned->getTime([&](const TimePoint&) { second = true; });
    queue.drain();
    EXPECT_EQ(owned, nullptr);
    EXPECT_FALSE(second);
}

TEST_F(ClientTest, ServerFunctionsActForTheSignedInPlayer) {
    signIn("host");
    std::string hostId = client.playerId();
    Client guest(s, queue.poster());
    guest.loginWithCustomId("guest", true, nullptr);
    queue.drain();
    bool added = false, listed = false;
    // Nested because each step needs the one before it: the guest befriends the host, finds the
    // host's own list still empty since friendship runs one way, then adds itself there. One drain
    // runs the whole chain, including requests sent from inside callbacks.
    guest.addFriend(AddFriendRequest{{}, hostId}, [&] {
        guest.getFriendsOf(hostId, ProfileOptions{}, [&](const FriendsResult& r) {
            listed = r.friends.empty();
            guest.addCallerToFriendsOf(hostId, [&] { added = true; });
        });
    });
    queue.drain();
    EXPECT_TRUE(listed);
    EXPECT_TRUE(added);
    std::vector<std::string> hostFriends;
    client.getFriends(ProfileOptions{}, [&](const FriendsResult& r) {
        for (const auto& f : r.friends) hostFriends.push_back(f.friendPlayerId);
    });
    queue.drain();
    EXPECT_EQ(hostFriends, std::vector<std::string>{guest.playerId()});
    EXPECT_EQ(client.tagPrefix(), "title." + client.titleId() + ".");
}

}  // namespace
}  // namespace backend
