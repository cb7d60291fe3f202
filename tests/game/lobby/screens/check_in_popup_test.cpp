// The daily check-in: paying the day's cell once the right is spent, the cycle, and the days
// across a moving server clock.

#include <gtest/gtest.h>

#include "game/lobby/screens/check_in_popup.h"
#include "game/lobby/screens/screen_paths.h"
#include "screens_fixture.h"

namespace {

namespace paths = check_in_paths;

// Opens the daily check-in and claims cells, with the "CI" balance in the service as the right to
// claim. A claim spends that balance, pays the cell's reward and moves checkInDay on, so cases
// look at the game's memory, the stored records and the balances together. Cells and checkInDay
// count from zero: cell 0 is day 1 and cell 13 is day 14.
class CheckIn : public ScreensTest {
  protected:
    CheckInPopup& openCheckIn() {
        CheckInPopup& c = open<CheckInPopup>(CheckInPopup::kTemplate, "checkInPopup");
        settle();
        return c;
    }
    engine::GameObject& cell(CheckInPopup& c, int day) {
        engine::GameObject* obj = c.checkGrid->child(static_cast<std::size_t>(day));
        EXPECT_NE(obj, nullptr);
        // A reference has to be returned, so a missing cell is recorded as a failure and the
        // popup's own object stands in for it.
        return obj ? *obj : c.gameObject();
    }
    void claim(CheckInPopup& c, int day) {
        c.checkInClick(cell(c, day));
        // The claim is settled by a request, so time has to pass before its result can be read.
        settle(1.0f);
    }
};

TEST_F(CheckIn, AClaimPaysTheDayAndMovesTheCycleOn) {
    CheckInPopup& c = openCheckIn();
    EXPECT_TRUE(at(cell(c, 0), paths::kFocus).activeSelf());
    const std::int64_t gold = gm_->userData.gold;
    claim(c, 0);  // day 1: 200 gold
    EXPECT_EQ(gm_->userData.gold, gold + 200);
    // checkInDay holds the index of the next cell to pay, so after day 1 it is 1.
    EXPECT_EQ(gm_->lobbyData.checkInDay, 1);
    EXPECT_EQ(balance("tester", "CI"), 0);
    EXPECT_EQ(storedRecord<LobbyData>("lobbyData").checkInDay, 1);
    EXPECT_EQ(storedRecord<UserData>("userData").gold, gold + 200);
    EXPECT_TRUE(at(cell(c, 0), paths::kCheck).activeSelf());
    // One second below a full day, the time that claim() lets pass.
    EXPECT_EQ(text(*c.LeftCheckInNum, ""), "남은 시간 23:59:59");
    // One claim per opening.
    claim(c, 0);
    EXPECT_EQ(gm_->userData.gold, gold + 200);
}

TEST_F(CheckIn, WithoutTheRightNothingIsOpenAndTheCountdownRuns) {
    // The account starts with a single right, so taking one leaves none to claim with.
    ASSERT_TRUE(service().subtractVirtualCurrency(ticketOf("tester"), {"CI", 1, ""}).ok());
    CheckInPopup& c = openCheckIn();
    for (int d = 0; d < 14; ++d) EXPECT_FALSE(at(cell(c, d), paths::kFocus).activeSelf());
    // A whole day in seconds, 24 x 3600.
    EXPECT_EQ(c.remainTime, 86400);
    EXPECT_FALSE(hub_->markers["newInCheckIn"]);
}

TEST_F(CheckIn, ARightSpentElsewhereMeanwhilePaysNothing) {
    // The screen opens while the right is still there and so offers the cell. The balance changes
    // only afterwards, and the claim has to learn that from the service.
    CheckInPopup& c = openCheckIn();
    // Another device claims first.
    ASSERT_TRUE(service().subtractVirtualCurrency(ticketOf("tester"), {"CI", 1, ""}).ok());
    const std::int64_t gold = gm_->userData.gold;
    claim(c, 0);
    EXPECT_EQ(gm_->userData.gold, gold);
    EXPECT_EQ(gm_->lobbyData.checkInDay, 0);
}

TEST_F(CheckIn, TheRightAndTheRewardAreStoredTogether) {
    CheckInPopup& c = openCheckIn();
    const std::int64_t gold = gm_->userData.gold;
    // The write fails: the right stays unspent and nothing is paid.
    gm_->client().failRequests(backend::request::UpdateUserDataAndCurrencies);
    claim(c, 0);
    EXPECT_EQ(balance("tester", "CI"), 1);
    EXPECT_EQ(gm_->userData.gold, gold);
    EXPECT_EQ(gm_->lobbyData.checkInDay, 0);
    EXPECT_EQ(storedRecord<LobbyData>("lobbyData").checkInDay, 0);
}

TEST_F(CheckIn, TheLastDayWrapsToTheFirstAndAStoredDayPastTheCycleIsTheFirst) {
    // Index 13 is the last cell of fourteen; the next index, 14, wraps to 0.
    gm_->lobbyData.checkInDay = 13;
    CheckInPopup& c = openCheckIn();
    const int rubies = gm_->RB;
    claim(c, 13);  // day 14: 100 rubies
    EXPECT_EQ(gm_->RB, rubies + 100);
    EXPECT_EQ(gm_->lobbyData.checkInDay, 0);

    // An index outside 0 to 13 has no cell, and opening the screen puts it back to 0.
    gm_->lobbyData.checkInDay = 20;
    // The claim above spent the right, so it is given back before the screen opens again.
    ASSERT_TRUE(service().addVirtualCurrency(ticketOf("tester"), {"CI", 1, ""}).ok());
    hub_->setServerCINum(0);
    CheckInPopup& again = openCheckIn();
    EXPECT_EQ(gm_->lobbyData.checkInDay, 0);
    EXPECT_TRUE(at(cell(again, 0), paths::kFocus).activeSelf());
}

TEST_F(CheckIn, TwoDaysInARowPayTwoCellsAndTheRubyPassDoublesThem) {
    gm_->lobbyData.checkInDay = 1;  // next: day 2, 300 bolts
    // The pass is active while its end lies ahead of the server's time. It doubles the bolts of
    // day 2 from 300 to 600, on the label as well as in the payment.
    gm_->lobbyData.month_bolt2 = gm_->serverSeconds() + 3600;
    CheckInPopup& first = openCheckIn();
    EXPECT_EQ(text(cell(first, 1), paths::kNum), "600");
    const std::int64_t bolt = gm_->userData.bolt;
    claim(first, 1);
    EXPECT_EQ(gm_->userData.bolt, bolt + 600);
    // The first popup goes before the second opens, so one check-in screen remains.
    engine::destroy(&first.gameObject());

    // The next day the backend has refilled the right.
    clock_.advance(std::chrono::hours(24));
    hub_->setServerCINum(0);
    CheckInPopup& second = openCheckIn();
    const int rubies = gm_->RB;
    EXPECT_TRUE(at(cell(second, 2), paths::kFocus).activeSelf());
    claim(second, 2);  // day 3: 20 rubies, no ruby pass
    EXPECT_EQ(gm_->RB, rubies + 20);
    EXPECT_EQ(storedRecord<LobbyData>("lobbyData").checkInDay, 3);
}

TEST_F(CheckIn, EveryKindGoesToItsRecord) {
    // A copy taken before any payment, so that each field can be compared with its old value.
    const UserData before = gm_->userData;
    const int rubies = gm_->RB;
    for (const char* kind : {"i_gold", "i_bolt", "i_fuel", "i_booster", "i_shield", "i_bomb",
                             "i_oopats", "i_ticket4", "i_ticket5", "box_2", "i_ruby"})
        EXPECT_TRUE(payCheckIn(kind, 2, hub_)) << kind;
    // A kind without a record is refused, and the return value tells the caller so.
    EXPECT_FALSE(payCheckIn("i_unknown", 2, hub_));
    const UserData& u = gm_->userData;
    EXPECT_EQ(u.gold, before.gold + 2);
    EXPECT_EQ(u.bolt, before.bolt + 2);
    EXPECT_EQ(u.fuel, before.fuel + 2);
    EXPECT_EQ(u.booster, before.booster + 2);
    EXPECT_EQ(u.shield, before.shield + 2);
    EXPECT_EQ(u.bomb, before.bomb + 2);
    EXPECT_EQ(u.treasures, before.treasures + 2);
    EXPECT_EQ(u.ticket4, before.ticket4 + 2);
    EXPECT_EQ(u.ticket5, before.ticket5 + 2);
    // For boxes the amount is a number of entries, not a sum: "box_2" paid twice over appends the
    // box id "2" two times.
    EXPECT_EQ(u.boxlist.size(), before.boxlist.size() + 2);
    EXPECT_EQ(u.boxlist.back(), "2");
    // Rubies are kept outside UserData, in the game's own RB balance.
    EXPECT_EQ(gm_->RB, rubies + 2);
    EXPECT_TRUE(hub_->markers["newTreasure"]);
    EXPECT_TRUE(hub_->markers["newEquipment"]);
    // The counter shows the new total, not the amount added.
    EXPECT_EQ(hub_->counters["fuel"], u.fuel);
}

// The paths the controller and the cases take through the screen and one of its days, each as
// the builder makes it.
TEST_F(CheckIn, EveryPathOfTheCheckInTableFindsItsNode) {
    CheckInPopup& c = openCheckIn();
    const std::string screen[] = {
        paths::kChild / paths::kTitleBg,
        paths::kChild / paths::kTitle,
        paths::kChild / paths::kLeftCheckInNum,
        paths::kGridPath / "14",
    };
    for (const std::string& path : screen) EXPECT_NE(c.gameObject().find(path), nullptr) << path;
    EXPECT_EQ(c.gameObject().find(paths::kGridPath), c.checkGrid.get());
    const std::string day[] = {paths::kDay, paths::kImage, paths::kNum, paths::kCheck,
                               paths::kFocus};
    // Index 13 is the cell that the path above names "14": names count from one, indexes from
    // zero.
    for (const std::string& path : day) EXPECT_NE(cell(c, 13).find(path), nullptr) << path;
}

}  // namespace
