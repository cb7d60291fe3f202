// The hub's start-up: time sync and pass expiry, the balances with their markers, the fuel
// gathered on the backend, the weekly duel reward, the episode panel, the walking team and the
// refreshes other screens call.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/skeleton/skeleton_animation.h"
#include "game/core/widgets/increasing_num.h"
#include "game/lobby/lobby_paths.h"
#include "game/lobby/lobby_robot.h"
#include "lobby_fixture.h"

namespace paths = lobby_paths;

namespace {

// ---- rules that need no world -----------------------------------------------------------------

struct RewardCase {
    std::int32_t rank;
    std::int32_t rubies;
};

// Runs the reward rule on its own, without a world: each rank and its rubies is a separate test.
class PvpReward : public ::testing::TestWithParam<RewardCase> {};

TEST_P(PvpReward, PaysByThePreviousSeasonsRank) {
    EXPECT_EQ(LobbyScene::getpvpRewards(GetParam().rank), GetParam().rubies);
}

// The cases stand on both ends of every band: 4 to 10 pays 500, 11 to 20 pays 300, 21 to 50 pays
// 100, 51 to 100 pays 50 and 101 to 1000 pays 10. Zero, a negative rank and anything past 1000 pay
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Ranks, PvpReward,
    ::testing::Values(RewardCase{0, 0}, RewardCase{-3, 0}, RewardCase{1, 3000}, RewardCase{2, 2000},
                      RewardCase{3, 1000}, RewardCase{4, 500}, RewardCase{10, 500},
                      RewardCase{11, 300}, RewardCase{20, 300}, RewardCase{21, 100},
                      RewardCase{50, 100}, RewardCase{51, 50}, RewardCase{100, 50},
                      RewardCase{101, 10}, RewardCase{1000, 10}, RewardCase{1001, 0}));

// The order is -1000 minus y, with the fraction of y dropped towards zero first: 39.6 counts as 39
// and gives -1039, -0.5 counts as 0 and gives -1000. A smaller y thus yields a larger order, and
// the larger order is drawn in front.
TEST(LobbyRobotOrder, RobotsLowerOnTheScreenAreDrawnInFront) {
    EXPECT_EQ(LobbyRobot::drawOrderAt(-280.0f), -720);
    EXPECT_EQ(LobbyRobot::drawOrderAt(39.6f), -1039);
    EXPECT_EQ(LobbyRobot::drawOrderAt(-0.5f), -1000);
}

// ---- the open hub -----------------------------------------------------------------------------

class LobbyStartup : public LobbyTest {};

// A pass ends when its time lies before the server's, so an equal time still counts as running.
// Ended passes are set to 0 and running ones keep their time.
TEST_F(LobbyStartup, EndsPassesThatRanOutAtTheServerTime) {
    const std::int64_t now = kNow;
    LobbyData l = seenLobby();
    l.month_ruby2 = now;          // ends now: still runs
    l.month_gold2 = now - 1;      // ended a second ago
    l.month_fuel2 = now + 86400;  // a day left
    l.month_speed3 = 5;           // long over
    storeUser(teamUser());
    // Has to come after storeUser, which writes the records of seenLobby() and would overwrite
    // these passes.
    storeLobby(l);
    openHub();
    // lastCheckInTime is 0 until the server time has arrived, so a value other than 0 tells that
    // the passes have been checked.
    ASSERT_TRUE(stepUntil([&] { return gm().lobbyData.lastCheckInTime != 0; }));
    const LobbyData& got = gm().lobbyData;
    EXPECT_EQ(got.lastCheckInTime, now);
    EXPECT_EQ(got.month_ruby2, now);
    EXPECT_EQ(got.month_gold2, 0);
    EXPECT_EQ(got.month_fuel2, now + 86400);
    EXPECT_EQ(got.month_speed3, 0);
    // Handed to the save loop, which writes it within its five seconds.
    seconds(6);
    EXPECT_NE(account_store::stored(service(), "tester", "lobbyData").find("\"month_gold2\":0"),
              std::string::npos);
}

// One case of gathering: the FU balance waiting on the backend, whether a fuel pass is running,
// and the fuel the player must end with.
struct FuelCase {
    const char* name;
    int fu;
    bool pass;
    std::int64_t fuelAfter;  // from 3
};

class LobbyFuel : public LobbyTest, public ::testing::WithParamInterface<FuelCase> {};

// The waiting fuel is added to the player's 3 and the backend balance is emptied: 3 + 7 = 10, or 3
// + 2 * 7 = 17 with the pass. With nothing waiting the fuel stays at 3.
TEST_P(LobbyFuel, GathersTheBackendFuelOnceAndStoresItAtOnce) {
    const FuelCase& c = GetParam();
    UserData u = teamUser();
    u.fuel = 3;
    storeUser(u);
    LobbyData l = seenLobby();
    if (c.pass) l.month_fuel2 = kNow + 3600;
    storeLobby(l);
    // Set after storeUser, which brings FU to 0.
    setBalance("FU", c.fu);
    openHub();
    seconds(1);
    EXPECT_EQ(gm().userData.fuel, c.fuelAfter);
    EXPECT_EQ(balance("FU"), 0);
    // Stored without waiting for the save loop.
    EXPECT_NE(account_store::stored(service(), "tester", "userData")
                  .find("\"fuel\":" + std::to_string(c.fuelAfter)),
              std::string::npos);
    seconds(6);
    // The number on the screen is an IncreasingNum, so it is compared after some seconds, when it
    // has to have arrived at the stored total.
    EXPECT_EQ(hub()->fuelNum->DisplayNum, c.fuelAfter);
}

// The case's name becomes the end of the test's name, so it may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Passes, LobbyFuel,
                         ::testing::Values(FuelCase{"NoPass", 7, false, 10},
                                           FuelCase{"FuelPassDoubles", 7, true, 17},
                                           FuelCase{"NothingToGather", 0, false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// When the request that takes the fuel from the backend fails, both sides stay as they were: 3
// with the player and 7 waiting. Crediting first would let the same fuel be gathered again on the
// next visit.
TEST_F(LobbyStartup, AFailedFuelSubtractionCreditsNothing) {
    UserData u = teamUser();
    u.fuel = 3;
    storeUser(u);
    setBalance("FU", 7);
    engine::Prefs::setString("playerId", "tester");
    // The manager is created here, before openHub, so that the failure is already in place when
    // the hub starts to gather. The player id is stored first, as openHub does it too.
    GameManager* manager = GameManager::Instance();
    manager->client().failRequests(backend::request::UpdateUserDataAndCurrencies);
    openHub();
    seconds(1);
    EXPECT_EQ(gm().userData.fuel, 3);
    EXPECT_EQ(balance("FU"), 7);
}

TEST_F(LobbyStartup, ShowsTicketsMarkersAndTheEpisodePanel) {
    UserData u = teamUser();
    // Stage 191 is the first of episode 20, since (191 - 1) / 10 + 1 = 20.
    u.max_stage = 191;
    // An unopened box in the list is what lights the equipment marker checked below; the treasure
    // marker has no such cause here and must stay dark.
    u.boxlist = {"2"};
    storeUser(u);
    openHub();
    seconds(1);
    LobbyScene& h = *hub();
    EXPECT_EQ(h.pvpPlayNum, 5);
    EXPECT_EQ(h.bossPlayNum, 3);
    EXPECT_EQ(h.freedraw, 1);
    EXPECT_EQ(h.serverCINum, 1);
    EXPECT_EQ(text(paths::kRightPanel / paths::kPvp / paths::kLeftPvpNum), "티켓 : 5장");
    EXPECT_TRUE(h.newDraw->activeSelf());
    EXPECT_TRUE(h.newInCheckIn->activeSelf());
    EXPECT_TRUE(h.newEquipment->activeSelf());
    EXPECT_FALSE(h.newTreasure->activeSelf());
    EXPECT_EQ(text(paths::kStageInfo / paths::kEpisode), "에피소드 20");
    EXPECT_EQ(text(paths::kStageInfo / paths::kDes1), "엔틀리스_갓! 너를 파괴하러 우리가 간다");
    EXPECT_EQ(text(paths::kStageInfo / paths::kDes2), "200 에피소드를 돌파하자");
}

// Without tickets the label shows the time left instead of their number. Eight characters
// beginning with "00:" fit hours, minutes and seconds with less than an hour to go.
TEST_F(LobbyStartup, CountsDownToTheNextDuelTicket) {
    storeUser(teamUser());
    setBalance("PV", 0);
    openHub();
    seconds(1.2f);
    // The first tick after the read: one second less than the backend's recharge time.
    const std::string shown = text(paths::kRightPanel / paths::kPvp / paths::kLeftPvpNum);
    EXPECT_EQ(shown.size(), 8u) << shown;
    EXPECT_EQ(shown.substr(0, 3), "00:");
    EXPECT_EQ(hub()->pvpPlayNum, 0);
    EXPECT_EQ(hub()->LeftPvpNum->fontSize(), 24);
}

TEST_F(LobbyStartup, AnEmptyTeamNeitherRingsThePhoneNorReadsTheNews) {
    UserData u;
    storeUser(u);
    openHub();
    // Long enough for the phone and the news to have come if the hub had planned them; a shorter
    // wait could pass by being too early.
    seconds(25);
    EXPECT_EQ(sent(backend::request::GetTitleNews), 0);
    EXPECT_FALSE(isActive(paths::kCamera / paths::kPhone));
}

TEST_F(LobbyStartup, ATeamKeyWithoutARecordIsSkipped) {
    UserData u = teamUser();
    // Key "9" stands first and has no robot record. The hub must step over it and still place
    // robot "1", so the layer ends up with a single child.
    u.teamlist = {"9", "1"};
    storeUser(u);
    openHub();
    seconds(1);
    engine::GameObject* layer = hub()->RobotLayer.get();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->childCount(), 1u);
    EXPECT_EQ(layer->child(0)->name(), "1");
    const engine::Vec3 p = layer->child(0)->transform().localPosition();
    // The robot's place is random within the walking area: x from -440 up to but not including
    // 440, y from -280 up to but not including 40. The test therefore checks the range and no
    // exact place.
    EXPECT_GE(p.x, -440);
    EXPECT_LT(p.x, 440);
    EXPECT_GE(p.y, -280);
    EXPECT_LT(p.y, 40);
    // The riding pilot sits on the robot.
    EXPECT_NE(layer->child(0)->find("pilot2"), nullptr);
    EXPECT_EQ(sent(backend::request::GetLeaderboardAroundPlayer) >= 1, true);
}

// The target grows from init by the quest's second number. "a:2" adds, so 10 + 2 * 3 = 16; "m:1.5"
// multiplies, so 10 * 1.5 * 1.5 = 22.5, cut to 22. The marker lights once the progress reaches the
// target, here the player's wave for quest "1".
TEST_F(LobbyStartup, QuestMarkerFollowsTheTargets) {
    UserData u = teamUser();
    storeUser(u);
    openHub();
    LobbyScene& h = *hub();
    // The rules of the targets, on a table of one quest.
    gm().QuestExcels = {};
    QuestExcel add;
    add.init = 10;
    add.increase = "a:2";
    gm().QuestExcels.insert_or_assign("1", add);
    gm().QuestList = {};
    gm().QuestList.insert_or_assign("1", QuestData{0, 3});
    gm().userData.wave = 15;
    h.refreshQuestNew();
    EXPECT_FALSE(h.newInQuest->activeSelf());  // target 16
    gm().userData.wave = 16;
    h.refreshQuestNew();
    EXPECT_TRUE(h.newInQuest->activeSelf());
    QuestExcel mul;
    mul.init = 10;
    mul.increase = "m:1.5";
    gm().QuestExcels.insert_or_assign("1", mul);
    gm().QuestList.insert_or_assign("1", QuestData{0, 2});
    gm().userData.wave = 21;
    h.refreshQuestNew();
    EXPECT_FALSE(h.newInQuest->activeSelf());  // target 22
    // A quest the rules do not know is never ready, not even for a target of 0. Quest "0" is
    // measured by the best stage and needs no row in the table: 5 reaches 5 but not 6.
    EXPECT_FALSE(h.ShowRewadBtn("9", 0));
    gm().userData.max_stage = 5;
    EXPECT_TRUE(h.ShowRewadBtn("0", 5));
    EXPECT_FALSE(h.ShowRewadBtn("0", 6));
}

TEST_F(LobbyStartup, NoSignInWithinFiveSecondsStillReadsTheBalancesOnceSignedIn) {
    storeUser(teamUser());
    // The settings are written by hand because openHub waits for a finished sign-in, which cannot
    // come while the client is offline.
    engine::Prefs::setString("privateKey", "test-device-0001");
    engine::Prefs::setInt("Launguage", 23);
    engine::Prefs::setString("playerId", "tester");
    GameManager* manager = GameManager::Instance();
    manager->client().setOffline(true);
    engine::Scenes::load(kLobbyScene);
    world().step();
    // One second past the five the hub waits for a sign-in, so the rest runs on the path where
    // that wait has ended without one.
    seconds(6);
    ASSERT_NE(hub(), nullptr);
    EXPECT_FALSE(hub()->stageInfo->activeSelf() && hub()->pvpPlayNum != 0);
    // A duel before the tickets are known offers no paid entry.
    press("pvp");
    EXPECT_EQ(dialog(), "");
    manager->client().setOffline(false);
    // Gets 30 seconds instead of the usual 10, as the sign-in has to be tried again before the
    // balances can be read.
    ASSERT_TRUE(stepUntil([&] { return hub()->pvpPlayNum == 5; }, 30.0f));
}

// ---- the weekly duel reward -------------------------------------------------------------------

class LobbyWeeklyReward : public LobbyTest {
  protected:
    // A duel score for the tester in the season that ends, then a week later.
    void playLastWeek(int score, int othersAbove) {
        // Each rival scores more than the tester, 60, 61 and so on for a score of 50, so the
        // tester's rank is the number of rivals plus one.
        for (int i = 0; i < othersAbove; ++i) {
            const std::string t = account_store::ticketOf(service(), "rival" + std::to_string(i));
            ASSERT_TRUE(service().updateStatistics(t, {{"pvp", score + 10 + i}}).ok());
        }
        ASSERT_TRUE(service().updateStatistics(ticket(), {{"pvp", score}}).ok());
        // The scores must be in before the clock moves: the week that passes here closes their
        // season and makes it the previous one.
        clock_.advance(std::chrono::hours(24 * 7));
    }
};

// One rival above makes the tester second, which is worth 2000. pvpversion remembers the season
// that was booked, and that is why a second check of the same season adds nothing.
TEST_F(LobbyWeeklyReward, BooksTheRewardOfThePreviousSeasonOnce) {
    storeUser(teamUser());
    playLastWeek(50, 1);  // second
    openHub();
    seconds(1);
    EXPECT_EQ(gm().lobbyData.pvprewards, 2000);
    EXPECT_GT(gm().lobbyData.pvpversion, 0);
    EXPECT_TRUE(hub()->newRank->activeSelf());
    // The same season again pays nothing.
    hub()->isNewInCheckIn();
    seconds(1);
    EXPECT_EQ(gm().lobbyData.pvprewards, 2000);
}

TEST_F(LobbyWeeklyReward, TheRubyPassDoublesIt) {
    storeUser(teamUser());
    LobbyData l = seenLobby();
    // Thirty days, so that the pass is still running after playLastWeek has moved the clock by
    // seven. The second rank's 2000 then becomes 4000.
    l.month_ruby2 = kNow + 30 * 86400;
    storeLobby(l);
    playLastWeek(50, 1);
    openHub();
    seconds(1);
    EXPECT_EQ(gm().lobbyData.pvprewards, 4000);
}

// The season may be marked as booked only after the previous season's rank has arrived. If it were
// marked on a failed lookup, the version would already match at the next check and the reward of
// 3000 for the first rank would be lost.
TEST_F(LobbyWeeklyReward, AFailedLookupOfThePreviousSeasonIsAskedAgainLater) {
    storeUser(teamUser());
    openHub();
    seconds(1);
    const std::int32_t booked = gm().lobbyData.pvpversion;
    playLastWeek(50, 0);
    backend::Client& client = gm().client();
    // Holding the answers lets the test stop the check between its requests: first the balances,
    // then the current season, then the previous one.
    client.holdAnswers(true);
    hub()->isNewInCheckIn();
    ASSERT_TRUE(stepUntil([&] { return !client.heldRequests().empty(); }));
    client.releaseHeld();  // the balances; the current season is asked next
    ASSERT_TRUE(stepUntil([&] {
        for (const auto& r : client.heldRequests())
            if (r == backend::request::GetLeaderboardAroundPlayer) return true;
        return false;
    }));
    // Switched on while the answer for the current season is already held, so that one still
    // succeeds and the failure strikes the next lookup, the one for the previous season. Failing
    // from the start would break the check one step earlier.
    client.failRequests(backend::request::GetLeaderboardAroundPlayer);
    client.holdAnswers(false);
    client.releaseHeld();
    seconds(1);
    EXPECT_EQ(gm().lobbyData.pvpversion, booked);
    EXPECT_EQ(gm().lobbyData.pvprewards, 0);
    client.clearFailures();
    hub()->isNewInCheckIn();
    seconds(1);
    EXPECT_EQ(gm().lobbyData.pvprewards, 3000);
    EXPECT_GT(gm().lobbyData.pvpversion, booked);
}

}  // namespace

namespace {

// ---- the walking team -------------------------------------------------------------------------

// The hub open on a team of one: its robot, the robot's walker and its skeleton.
class HubRobot : public LobbyStartup {
  protected:
    // The records must be stored before the hub opens, because the team is placed from them. A
    // failed ASSERT in here also keeps the test body from running with null pointers.
    void SetUp() override {
        LobbyStartup::SetUp();
        storeUser(teamUser());
        openHub();
        robot = at(paths::kRobotLayer / "1");
        ASSERT_NE(robot, nullptr);
        walker = robot->getComponent<LobbyRobot>();
        skeleton = robot->getComponent<engine::SkeletonAnimation>();
        ASSERT_NE(walker, nullptr);
        ASSERT_NE(skeleton, nullptr);
    }
    // Next actions until one is a walk.
    void untilWalking() {
        // The next action is drawn at random, so several may be needed before a walk comes up; the
        // limit of 200 stops an endless loop. If the robot is already walking, nothing is called
        // and that walk goes on.
        for (int i = 0; i < 200 && skeleton->animationName() != "move"; ++i) walker->DoMove();
        ASSERT_EQ(skeleton->animationName(), "move");
    }
    // The three pointers belong to the open hub and are not owned here; they hold as long as the
    // hub scene stays loaded.
    engine::GameObject* robot = nullptr;
    LobbyRobot* walker = nullptr;
    engine::SkeletonAnimation* skeleton = nullptr;
};

// Attacks come at random among the other actions, yet among themselves they alternate. The test
// gathers just the attacks out of 60 actions and expects a punch at even places and a kick at odd
// ones.
TEST_F(HubRobot, RobotAttacksAlternatePunchFirst) {
    std::vector<std::string> attacks;
    for (int i = 0; i < 60; ++i) {
        walker->DoMove();
        const std::string name = skeleton->animationName();
        if (name == "punch" || name == "kick") attacks.push_back(name);
    }
    ASSERT_GE(attacks.size(), 4u);
    for (std::size_t i = 0; i < attacks.size(); ++i)
        EXPECT_EQ(attacks[i], i % 2 == 0 ? "punch" : "kick") << i;
}

// The next action ends only the walk: a press or release under way still reaches its size, and a
// new walk replaces the old one.
TEST_F(HubRobot, ARobotReleasedAsItsNextActionStartsReturnsToItsSize) {
    walker->onPress(true);
    seconds(0.2f);
    EXPECT_NEAR(robot->transform().localScale().x, walker->scalerate, 1e-3f);
    walker->onPress(false);
    // Two frames are too short for the release to finish, so the next action begins while the
    // robot is still shrinking back. That action must not stop the scaling, or the robot would
    // stay enlarged.
    seconds(0.05f);
    untilWalking();
    seconds(0.2f);
    EXPECT_NEAR(robot->transform().localScale().x, 1.0f, 1e-3f);
    // A second walk started at once: the robot heads for one spot only.
    walker->DoMove();
    untilWalking();
    const engine::Vec3 a = robot->transform().localPosition();
    seconds(0.1f);
    const engine::Vec3 b = robot->transform().localPosition();
    const float dx = b.x - a.x, dy = b.y - a.y;
    // At 18 milliseconds a unit, 0.1 seconds cover about 5.6 units. Two walks pulling at the robot
    // together would give another distance.
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 0.1f / 0.018f, 0.8f);
}

TEST_F(HubRobot, AWalkTakesEighteenMillisecondsAUnit) {
    // A walk long enough to be still under way after half a second.
    bool measured = false;
    for (int attempt = 0; attempt < 20 && !measured; ++attempt) {
        untilWalking();
        const engine::Vec3 from = robot->transform().localPosition();
        seconds(0.5f);
        // The walk was shorter than half a second and has ended, so its distance says nothing
        // about the speed; another attempt is made.
        if (skeleton->animationName() != "move") continue;
        const engine::Vec3 mid = robot->transform().localPosition();
        const float dx = mid.x - from.x, dy = mid.y - from.y;
        // Half a second covers 0.5 / 0.018 units of the way.
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 0.5f / 0.018f, 1.5f);
        measured = true;
    }
    // Without this check the test would pass even if no attempt had found a walk long enough to
    // measure.
    EXPECT_TRUE(measured);
}

}  // namespace
