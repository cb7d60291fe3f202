// The hosted server's tickets kept in the store by their hash: any service on the store finds a
// session another one put, until it has gone unused past its expiry, on either store.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "tests/backend/support.h"

namespace backend {
namespace {

using State = Service::HostedSession::State;
using std::chrono::hours;
using std::chrono::seconds;

constexpr seconds kExpiry = hours(24);
constexpr seconds kRefresh{60};

class HostedSessions : public ::testing::Test {
  protected:
    testing::SharedStore store;
    // Two services on one store, as two server processes have them, each with its own clock.
    ManualClock clockA{testing::testStart()};
    ManualClock clockB{testing::testStart()};
    std::unique_ptr<Service> a = std::make_unique<Service>(store.options(&clockA));
    std::unique_ptr<Service> b = std::make_unique<Service>(store.options(&clockB));
    std::string alice;

    void SetUp() override { ASSERT_FALSE(testing::signIn(*a, "alice", &alice).empty()); }
    void advance(seconds s) {
        clockA.advance(s);
        clockB.advance(s);
    }
    Service::HostedSession use(Service& s, const std::string& hash) {
        auto r = s.useHostedSession(hash, kExpiry, kRefresh);
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
        return r.ok() ? r.value() : Service::HostedSession{};
    }
};

TEST_F(HostedSessions, OneServicePutsASessionAnotherFindsItAndAnExpiredOneIsGoneForBoth) {
    ASSERT_TRUE(a->putHostedSession("h-alice", alice).ok());
    ASSERT_TRUE(a->putHostedSession("h-idle", alice).ok());
    Service::HostedSession found = use(*b, "h-alice");
    EXPECT_EQ(found.state, State::Valid);
    EXPECT_EQ(found.playerId, alice);
    EXPECT_EQ(use(*b, "h-nobody").state, State::Unknown);
    // One kept in use on one service stays valid on both; the other goes unused.
    for (int i = 0; i < 5; ++i) {
        advance(hours(8));
        EXPECT_EQ(use(i % 2 ? *a : *b, "h-alice").state, State::Valid) << i;
    }
    EXPECT_EQ(use(*b, "h-idle").state, State::Expired);
    EXPECT_EQ(use(*a, "h-idle").state, State::Unknown);  // removed by the first look
    EXPECT_EQ(use(*a, "h-alice").state, State::Valid);
    // A session of an account that does not exist is refused.
    auto ghost = a->putHostedSession("h-ghost", "NO-SUCH-PLAYER");
    ASSERT_FALSE(ghost.ok());
    EXPECT_EQ(ghost.error().code, errc::AccountNotFound);
}

TEST_F(HostedSessions, TheMarkOfUseMovesOnlyWhenItIsDueAndDecidesExpiry) {
    ASSERT_TRUE(a->putHostedSession("h", alice).ok());
    const TimePoint put = clockA.now();
    advance(seconds(30));
    EXPECT_EQ(use(*b, "h").lastUsed, put);  // not yet due: the store is not written
    advance(seconds(31));
    EXPECT_EQ(use(*b, "h").lastUsed, clockB.now());
    // Expiry counts from the mark: a day after it the session is gone.
    advance(kExpiry - seconds(1));
    EXPECT_EQ(use(*a, "h").state, State::Valid);
    advance(kExpiry + seconds(1));
    EXPECT_EQ(use(*a, "h").state, State::Expired);
}

TEST_F(HostedSessions, DroppingRemovesOnlyTheSessionsUnusedPastTheExpiry) {
    ASSERT_TRUE(a->putHostedSession("h-old", alice).ok());
    advance(hours(20));
    ASSERT_TRUE(a->putHostedSession("h-new", alice).ok());
    advance(hours(5));
    auto dropped = b->dropHostedSessions(kExpiry);
    ASSERT_TRUE(dropped.ok());
    EXPECT_EQ(dropped.value(), 1);
    EXPECT_EQ(use(*a, "h-old").state, State::Unknown);
    EXPECT_EQ(use(*a, "h-new").state, State::Valid);
}

TEST_F(HostedSessions, TheHostedTicketActsForThePlayerItIsGivenOnly) {
    std::string bob;
    testing::signIn(*a, "bob", &bob);
    const UpdateUserDataRequest write{{{"userData", "{\"gold\":3}"}}, {}, Permission::Public, ""};
    ASSERT_TRUE(b->updateUserData(b->hostedTicketFor(alice), write).ok());
    const std::string ticket = b->hostedTicketFor(bob);
    auto bobs = b->getUserData(ticket, GetUserDataRequest{{"userData"}, ""});
    ASSERT_TRUE(bobs.ok());
    EXPECT_EQ(bobs->playerId, bob);
    EXPECT_TRUE(bobs->data.empty());
    auto alices = b->getUserData(b->hostedTicketFor(alice), GetUserDataRequest{{"userData"}, ""});
    ASSERT_TRUE(alices.ok());
    EXPECT_EQ(alices->data.at("userData").value, "{\"gold\":3}");
}

}  // namespace
}  // namespace backend
