// The robot and pilot draw: the week's pickup, the guarantee gauge, the roll and its booking,
// the rates, and the draw screen's payments (free, rubies, tickets, ten at once).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/text/format.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/ui_popup.h"
#include "game/summon/draw_popup.h"
#include "game/summon/draw_rules.h"
#include "game/summon/summon_paths.h"
#include "tests/game/summon/summon_fixture.h"

using namespace std::chrono;
using WeightedRandomization::IRandomizationProvider;

namespace paths = draw_paths;

namespace {

// The draw groups and panels the cases press and read.
constexpr auto kSingle = paths::kChild / paths::kPages / "1" / "item1";
constexpr auto kTen10 = paths::kChild / paths::kPages / "1" / "item10";
constexpr auto kTicket5 = paths::kChild / paths::kPages / "3" / "item1";
constexpr auto kGauge = paths::kChild / paths::kGauge;
constexpr auto kRobotPanel = paths::kChild / paths::kRobotPanel;
constexpr auto kTenPanel = paths::kChild / paths::kTenPanel;
constexpr auto kTenGrid = kTenPanel / paths::kChild / paths::kScroll / paths::kGrid;
constexpr auto kRates = paths::kChild / paths::kRatePanel / paths::kChild;

// Stands in for the random source of a weighted randomizer. In these cases 1.0 lands on the
// heavier entries, grade 3 and robot, and 0.0 lands on the pilot.
struct Fixed : IRandomizationProvider {
    explicit Fixed(double v) : value(v) {}
    double NextRandomValue() override { return value; }
    double value;
};

// Noon UTC keeps the time well away from midnight, so the date is not in doubt.
backend::TimePoint day(int y, int m, int d) {
    return sys_days(year{y} / m / d) + hours(12);
}

TEST(DrawRules, TheWeekNumberChoosesThePickupAndTheSundayEndsIt) {
    // The last row and the first share one calendar week: 29 December 2026 and 1 January 2027 both
    // end on Sunday 3 January, yet they count as weeks 53 and 1. The pickup therefore changes at
    // New Year while the end date stays the same.
    struct Case {
        backend::TimePoint at;
        int week;
        bool pilot;
        const char* key;
        int endMonth, endDay;
    } cases[] = {
        {day(2027, 1, 1), 1, true, "9", 1, 3},     // a Friday: week 1 is partial
        {day(2027, 1, 3), 1, true, "9", 1, 3},     // a Sunday ends its own week
        {day(2027, 1, 4), 2, false, "23", 1, 10},  // Monday starts week 2
        {day(2027, 1, 11), 3, false, "24", 1, 17},  {day(2027, 1, 18), 4, true, "1", 1, 24},
        {day(2026, 12, 29), 53, false, "24", 1, 3},  // late December: the week ends in January
    };
    for (const Case& c : cases) {
        const int w = draw_rules::weekNumber(c.at);
        EXPECT_EQ(w, c.week);
        const draw_rules::Pickup p = draw_rules::weeklyPickup(w);
        EXPECT_EQ(p.pilot, c.pilot) << w;
        EXPECT_EQ(p.key, c.key) << w;
        const draw_rules::MonthDay end = draw_rules::weekEnd(c.at);
        EXPECT_EQ(end.month, c.endMonth) << w;
        EXPECT_EQ(end.day, c.endDay) << w;
    }
    EXPECT_EQ(draw_rules::weeklyPickup(30).key, "21");
}

TEST(DrawRules, TheGaugeSizeFollowsTheFiveStarChanceAndAZeroChanceGuaranteesNothing) {
    // The size is 100 divided by the chance, rounded up: 100 / 3 = 33.3 gives 34, and 100 / 2.5
    // gives exactly 40. A chance of zero or less gives size 0.
    EXPECT_EQ(draw_rules::gaugeSize(3.0f), 34);
    EXPECT_EQ(draw_rules::gaugeSize(2.5f), 40);
    EXPECT_EQ(draw_rules::gaugeSize(0.0f), 0);
    EXPECT_EQ(draw_rules::gaugeSize(-1.0f), 0);
    EXPECT_TRUE(draw_rules::gaugeFull(34, 34));
    EXPECT_FALSE(draw_rules::gaugeFull(33, 34));
    // Size 0 means there is no guarantee, so no count fills it. A bare "count >= size" would call
    // this gauge full on every draw.
    EXPECT_FALSE(draw_rules::gaugeFull(1000, 0));
    // 90061 seconds are 25 hours, 1 minute and 1 second. The hours run on past 24 instead of
    // turning into days.
    EXPECT_EQ(draw_rules::clock(90061), "25:01:01");
}

TEST(DrawRules, TheRatesShowTheWorkedFigures) {
    DrawExcel row;
    row.star5 = 3;
    row.star4 = 27;
    row.star3 = 70;
    OrderedMap<std::string, RobotExcel> robots;
    for (int k = 1; k <= 12; ++k) {
        RobotExcel r;
        r.index = std::to_string(k);
        r.title = "robot " + r.index;
        // Ten robots of grade 5 and two of grade 4: the detailed list must hold the ten and leave
        // out the two.
        r.rank = k <= 10 ? 5 : 4;
        robots.insert_or_assign(r.index, r);
    }
    OrderedMap<std::string, PilotExcel> pilots;
    PilotExcel p;
    p.name = "1";
    p.rank = 5;
    pilots.insert_or_assign("1", p);

    const auto normal = draw_rules::rates(row, robots, pilots, 0, false, "3");
    // Index 0 is grade 3 and index 2 is grade 5. Each grade's chance is split 67 to 33 between
    // robots and pilots: 70 gives 46.9 and 23.1, 27 gives 18.09 and 8.91, and 3 gives 2.01 and
    // 0.99.
    EXPECT_FLOAT_EQ(normal.robotGrade[0], 46.9f);
    EXPECT_FLOAT_EQ(normal.robotGrade[1], 18.09f);
    EXPECT_FLOAT_EQ(normal.robotGrade[2], 2.01f);
    EXPECT_NEAR(normal.pilotGrade[0], 23.1f, 1e-4f);
    EXPECT_NEAR(normal.pilotGrade[1], 8.91f, 1e-4f);
    EXPECT_NEAR(normal.pilotGrade[2], 0.99f, 1e-4f);
    float total = 0;
    for (int i = 0; i < 3; ++i) total += normal.robotGrade[i] + normal.pilotGrade[i];
    EXPECT_NEAR(total, 100.0f, 1e-4f);
    ASSERT_EQ(normal.robots.size(), 10u);
    // The 2.01 percent for five-star robots is shared equally by ten, which is 0.201 each. The
    // pickup key "3" was passed here too, but has no effect with 0 as the fourth argument.
    for (const auto& r : normal.robots) EXPECT_NEAR(r.rate, 0.201f, 1e-5f);

    const auto pickup = draw_rules::rates(row, robots, pilots, 3, false, "3");
    ASSERT_EQ(pickup.robots.size(), 10u);
    EXPECT_EQ(pickup.robots[0].title, "robot 3");
    // The pickup comes first in the list and takes 80 percent of the five-star robot share: 2.01 *
    // 0.8 = 1.608. The other nine divide the remaining 0.402, about 0.0447 each, which is shown as
    // 0.045.
    EXPECT_NEAR(pickup.robots[0].rate, 1.608f, 1e-5f);
    float share = pickup.robots[0].rate;
    for (std::size_t i = 1; i < pickup.robots.size(); ++i) {
        EXPECT_NE(pickup.robots[i].title, "robot 3");
        EXPECT_EQ(engine::format("{0:0.###}", pickup.robots[i].rate), "0.045");
        share += pickup.robots[i].rate;
    }
    // The pickup only moves chance between five-star robots, so their sum must still be the 2.01
    // of the normal page.
    EXPECT_NEAR(share, normal.robotGrade[2], 1e-4f);
    // The pilot list keeps its equal shares in a robot week.
    ASSERT_EQ(pickup.pilots.size(), 1u);
    // The only five-star pilot holds the whole pilot share, 3 * 0.33 = 0.99.
    EXPECT_NEAR(pickup.pilots[0].rate, 3.0f * (1.0f - 0.67f), 1e-5f);
}

// The roll against small tables: robots 1..12 (1-4 grade 3, 5-8 grade 4, 9-12 grade 5),
// pilots "a".."c" of grades 3, 4, 5.
class DrawRoll : public ::testing::Test {
  protected:
    // Both weight sets add up to 1, which a roll needs in order to draw at all. The providers
    // settle the grade and the kind, but not which entry within the grade is picked.
    void SetUp() override {
        for (int k = 1; k <= 12; ++k) {
            RobotExcel r;
            r.index = std::to_string(k);
            r.rank = k <= 4 ? 3 : k <= 8 ? 4 : 5;
            robots.insert_or_assign(r.index, r);
        }
        const char* names[3] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) {
            PilotExcel p;
            p.name = names[i];
            p.rank = 3 + i;
            pilots.insert_or_assign(p.name, p);
        }
        grades.AddOrUpdateWeight(5, 0.03f);
        grades.AddOrUpdateWeight(4, 0.17f);
        grades.AddOrUpdateWeight(3, 0.8f);
        kinds.AddOrUpdateWeight(true, 0.67f);
        kinds.AddOrUpdateWeight(false, 0.33f);
        grade(1.0);  // grade 3
        kind(1.0);   // robot
        rules.gauge = 34;
        rules.pickupKey = "10";
        // The rules hold the addresses of the fixture's tables, so the tables must live as long as
        // the rules do.
        rules.robotTable = &robots;
        rules.pilotTable = &pilots;
    }
    void grade(double v) { grades.Provider = std::make_shared<Fixed>(v); }
    void kind(double v) { kinds.Provider = std::make_shared<Fixed>(v); }
    // Gives the book robots 1 to count, each with the grade from its table row. The count must not
    // pass 12, because the row found is used without a check.
    void own(int count) {
        for (int k = 1; k <= count; ++k) {
            RobotData r;
            r.rank = robots.get(std::to_string(k))->rank;
            book.robots.insert_or_assign(std::to_string(k), r);
        }
    }
    // The roll books straight into the fixture's book, so a second roll in the same case starts
    // from what the first one left. A forced grade of 0 leaves the choice to the weights and the
    // gauge.
    std::optional<draw_rules::Result> roll(int forced = 0) {
        return draw_rules::roll(rules, book, grades, kinds, forced);
    }

    OrderedMap<std::string, RobotExcel> robots;
    OrderedMap<std::string, PilotExcel> pilots;
    WeightedRandomization::WeightedRandomizer<std::int32_t> grades;
    WeightedRandomization::WeightedRandomizer<bool> kinds;
    draw_rules::Draw rules;
    draw_rules::Book book;
};

TEST_F(DrawRoll, AFullFiveStarGaugeGivesFiveStarsAndEmptiesTheGauge) {
    // With fewer than five robots the roll would hand out a robot whatever the kind says, so five
    // are needed for the pilot to come through.
    own(5);
    kind(0.0);  // pilot
    // The provider still points at grade 3, so only the full gauge can explain the five-star
    // result. "c" is the only pilot of that grade.
    book.user.recallnum = 34;
    auto r = roll();
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->robot);
    EXPECT_EQ(r->key, "c");
    EXPECT_EQ(r->rank, 5);
    EXPECT_EQ(book.user.recallnum, 0);
    EXPECT_EQ(book.user.draws, 1);
    // One short of full: the rolled grade, and the gauge grows.
    book.user.recallnum = 33;
    r = roll();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->rank, 3);
    EXPECT_EQ(book.user.recallnum, 34);
}

TEST_F(DrawRoll, FewerThanFiveRobotsAlwaysDrawARobotAndAFullPickupGaugeFollowsThePickup) {
    // One short of five, so the pilot chosen on the next line must be overruled.
    own(4);
    kind(0.0);
    auto r = roll();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->robot);
    // The pickup page with a full gauge hands out the pickup itself and empties its gauge.
    rules.page = draw_rules::PickupPage;
    book.user.pickupnum = 34;
    r = roll();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->key, "10");
    EXPECT_EQ(book.user.pickupnum, 0);
    EXPECT_EQ(book.user.recallnum, 1);  // only the normal page moves the five-star gauge
    // In a pilot week the full gauge draws a pilot, even with fewer than five robots.
    rules.pickupPilot = true;
    rules.pickupKey = "c";
    book.user.pickupnum = 34;
    r = roll();
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->robot);
    EXPECT_EQ(r->key, "c");
    EXPECT_EQ(book.user.pickupnum, 0);
}

TEST_F(DrawRoll, ACopyAlreadyOwnedAddsASpareAndTheTicketPagesForceTheirGrade) {
    // Every robot in the table is owned, so whichever one of grade 4 is picked must be a
    // duplicate.
    own(12);
    rules.page = draw_rules::Ticket4;
    auto r = roll(4);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->rank, 4);
    EXPECT_FALSE(r->isNew);
    EXPECT_EQ(r->have, 1);
    EXPECT_EQ(book.robots.get(r->key)->have, 1);
    // The ticket page leaves the five-star gauge where it was, just as the pickup page does.
    EXPECT_EQ(book.user.recallnum, 0);
}

TEST_F(DrawRoll, DuringTheHubTutorialTheRobotDrawnIsOneTheTeamCanTakeIn) {
    own(3);  // robots 1 to 3 of the four grade-3 ones
    rules.tutorial = true;
    // The choice among the grade-3 robots is not fixed by the providers, so one roll could hit "4"
    // by luck. Twenty rolls make that very unlikely.
    for (int i = 0; i < 20; ++i) {
        // Each roll gets a fresh copy, because booking "4" would leave no new grade-3 robot for
        // the next round.
        draw_rules::Book copy = book;
        auto r = draw_rules::roll(rules, copy, grades, kinds, 0);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->key, "4");
        EXPECT_TRUE(r->isNew);
    }
}

TEST_F(DrawRoll, BrokenWeightsDrawNothingAndChangeNothing) {
    // Replaces the 0.8 of grade 3, so the weights are 0.03 + 0.17 + 0.7. The roll must notice this
    // before it touches a gauge, the draw count or the robots.
    grades.AddOrUpdateWeight(3, 0.7f);  // 0.9 in all
    book.user.pickupnum = 5;
    rules.page = draw_rules::PickupPage;
    EXPECT_FALSE(roll());
    EXPECT_EQ(book.user.pickupnum, 5);
    EXPECT_EQ(book.user.draws, 0);
    EXPECT_TRUE(book.robots.empty());
}

// ---- the screen -------------------------------------------------------------------------------

class DrawScreen : public SummonTest {
  protected:
    DrawPopup& openDraw() {
        DrawPopup& d = open<DrawPopup>(DrawPopup::kTemplate, "drawPopup");
        // The providers are replaced once the screen is open and before any press, so every draw
        // in these cases gives a three-star robot unless a gauge or a ticket says otherwise.
        d.randInt.Provider = std::make_shared<Fixed>(1.0);    // grade 3
        d.randRobot.Provider = std::make_shared<Fixed>(1.0);  // robot
        return d;
    }
    engine::GameObject& screen(DrawPopup& d) { return d.gameObject(); }
    // Reads what the backend holds, not the manager's copy, which shows whether a draw was really
    // saved. A record that cannot be read gives a default UserData.
    UserData storedUser() {
        return RecordJson::read<UserData>(stored("tester", "userData")).value_or(UserData{});
    }
    // True means the popup refuses to close for now. An object without a popup or without a
    // callback gives false, the same as one that may close.
    bool closeGuard(engine::GameObject& obj) {
        auto* p = obj.getComponent<UIPopup>();
        return p && p->checkBeforeCloseCallback && p->checkBeforeCloseCallback();
    }
};

// The paths the controller, the hub's tutorial and the cases take through the screen, each as
// the builder makes it.
TEST_F(DrawScreen, EveryPathOfTheDrawTableFindsItsNode) {
    engine::GameObject& s = screen(openDraw());
    constexpr auto unit = kRobotPanel / paths::kChild;
    const std::string wanted[] = {
        paths::kChild / paths::kDoor,
        paths::kChild / paths::kRuby / paths::kNum,
        paths::kChild / paths::kRateBtn,
        kGauge / paths::kText,
        kGauge / paths::kBg,
        kGauge / paths::kGage / paths::kFore,
        paths::kChild / paths::kTabs / paths::tabName(4),
        paths::kChild / paths::kTabs / paths::kCloseBtn,
        paths::kFirstDraw,
        kSingle / paths::kRubyNum,
        kSingle / paths::kGrade,
        kSingle / paths::kLeftTime,
        kTen10 / paths::kBuyBtn,
        kTicket5 / paths::kTicketNum,
        paths::kChild / paths::kPages / "4" / paths::kPickup / paths::kImage,
        paths::kChild / paths::kPages / "4" / paths::kPickup / paths::kDate,
        unit / paths::kBackdrop,
        unit / paths::kRobotFigure,
        unit / paths::kTitle,
        unit / paths::kNew,
        unit / paths::kDes / paths::kSkillPwr,
        unit / paths::kHave / paths::kImage,
        unit / paths::kCloseBtn,
        paths::kChild / paths::kPilotPanel / paths::kChild / paths::kPilotFigure,
        paths::kChild / paths::kPilotPanel / paths::kChild / paths::kDes / paths::kBoosterSpd,
        kTenGrid,
        kTenPanel / paths::kChild / paths::kScroll / paths::kItem / paths::kFg /
            paths::kFiveStarEffect,
        kTenPanel / paths::kChild / paths::kScroll / paths::kItem / paths::kSkeletonEffect,
        kTenPanel / paths::kChild / paths::kAgainBtn,
        kRates / paths::kPilotColumn / "5" / paths::kGrid / "6" / paths::kRate,
    };
    for (const std::string& path : wanted) EXPECT_NE(s.find(path), nullptr) << path;
}

TEST_F(DrawScreen, TheFreeDrawPaysItsFreeDrawAndBooksTheRobotInOneStep) {
    // The hub's count is set before the screen opens, so that the first price shown is already the
    // free one. The backend keeps its own balance "FD", checked below, and that is what the draw
    // spends.
    hub_->setFreedraw(1);
    hub_->drawMarker = true;
    DrawPopup& d = openDraw();
    engine::GameObject& s = screen(d);
    EXPECT_EQ(text(s, kSingle / paths::kRubyNum), "0");
    EXPECT_EQ(text(s, kSingle / paths::kGrade), "무료 소환");
    ASSERT_EQ(balance("tester", "FD"), 1);

    tap(s, paths::kFirstDraw);
    world().step(2);
    // Durable before the door moves: the free draw is spent and the robot is stored.
    EXPECT_EQ(balance("tester", "FD"), 0);
    EXPECT_EQ(storedUser().draws, 1);
    EXPECT_EQ(storedUser().recallnum, 1);
    EXPECT_NE(stored("tester", "robotList"), "");
    EXPECT_EQ(gm_->robotList.size(), 1u);
    EXPECT_EQ(gm_->userData.draws, 1);
    EXPECT_EQ(hub_->freedraw(), 0);
    EXPECT_FALSE(hub_->drawMarker);
    EXPECT_EQ(text(s, kSingle / paths::kRubyNum), "100");
    EXPECT_EQ(text(s, kSingle / paths::kGrade), "1회 소환");
    EXPECT_EQ(d.countdown(), 24 * 3600);
    // The door is running: no press, no page change, no close.
    EXPECT_FALSE(d.candraw);
    EXPECT_TRUE(closeGuard(s));
    // The second press falls while the door is still running. The draw count staying at 1 shows
    // that it was ignored, not queued.
    tap(s, paths::kFirstDraw);
    EXPECT_EQ(gm_->userData.draws, 1);
    world().stepSeconds(2.5f);
    EXPECT_TRUE(d.candraw);
    EXPECT_FALSE(closeGuard(s));
    EXPECT_TRUE(shown(s, kRobotPanel));
    EXPECT_TRUE(shown(s, kRobotPanel / paths::kChild / paths::kNew));
    // 34 is the gauge size for a five-star chance of 3 percent, and the one draw on the normal
    // page moved it by one.
    EXPECT_EQ(text(s, kGauge / paths::kGage / paths::kNum), "1/34");
}

TEST_F(DrawScreen, ARubyDrawIsRefusedWhenTheBackendHasTooFewRubiesAndGivesNothing) {
    giveRubies(150);
    // Spends the free draw on the backend first, so the press below has to be paid with rubies:
    // 150 - 100 leaves 50.
    ASSERT_TRUE(service().subtractVirtualCurrency(ticketOf("tester"), {"FD", 1, ""}).ok());
    DrawPopup& d = openDraw();
    engine::GameObject& s = screen(d);
    tap(s, paths::kFirstDraw);
    world().step(2);
    EXPECT_EQ(balance("tester", "RB"), 50);
    EXPECT_EQ(gm_->RB, 50);
    EXPECT_EQ(storedUser().draws, 1);
    world().stepSeconds(2.5f);
    tap(s, kRobotPanel / paths::kChild / paths::kCloseBtn);
    world().stepSeconds(1.0f);

    // The local balance thinks there is enough; the backend refuses the payment.
    gm_->RB = 100;
    tap(s, paths::kFirstDraw);
    world().step(3);
    EXPECT_EQ(balance("tester", "RB"), 50);
    EXPECT_EQ(gm_->userData.draws, 1);
    EXPECT_EQ(storedUser().draws, 1);
    EXPECT_EQ(gm_->robotList.size(), 1u);
    EXPECT_TRUE(d.candraw);
    engine::GameObject* dialog = camera_->find("Dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(*dialog, "Child/text"), "루비가 충분하지 않습니다. 구입하시겠습니까?");
}

TEST_F(DrawScreen, ATenDrawPaysOnceBooksTenAndRevealsThemOverFiveSeconds) {
    giveRubies(1000);
    ownRobots(5);
    DrawPopup& d = openDraw();
    engine::GameObject& s = screen(d);
    tap(s, kTen10 / paths::kBuyBtn);
    world().step(2);
    // The ten draws are paid with a single charge of 1000, and they are stored before the first
    // result is revealed.
    EXPECT_EQ(balance("tester", "RB"), 0);
    EXPECT_EQ(storedUser().draws, 10);
    EXPECT_EQ(storedUser().recallnum, 10);
    EXPECT_EQ(gm_->userData.draws, 10);
    EXPECT_TRUE(d.busy());
    EXPECT_TRUE(shown(s, kTenPanel));
    // The panel and the screen stay while the results are revealed.
    EXPECT_TRUE(closeGuard(*s.find(kTenPanel)));
    EXPECT_TRUE(closeGuard(s));
    tap(s, kTenPanel / paths::kChild / paths::kAgainBtn);
    EXPECT_EQ(toast(), "소환이 진행중입니다.");
    // Just short of the five seconds: all ten cells are already in the grid, but the screen still
    // counts as busy. The 0.4 seconds below carry it past the end.
    world().stepSeconds(4.8f);
    EXPECT_TRUE(d.busy());
    EXPECT_EQ(s.find(kTenGrid)->childCount(), 10u);
    world().stepSeconds(0.4f);
    EXPECT_FALSE(d.busy());
    // The cells are named from 0, so "9" is the tenth and last.
    EXPECT_TRUE(shown(s, kTenGrid / "9" / paths::kImage));
    EXPECT_FALSE(closeGuard(s));
    EXPECT_EQ(text(s, kGauge / paths::kGage / paths::kNum), "10/34");
    // Again with too few rubies: the buy offer, the grid keeps its results.
    tap(s, kTenPanel / paths::kChild / paths::kAgainBtn);
    world().step();
    EXPECT_NE(camera_->find("Dialog"), nullptr);
    EXPECT_EQ(s.find(kTenGrid)->childCount(), 10u);
    EXPECT_EQ(gm_->userData.draws, 10);
}

TEST_F(DrawScreen, AFiveStarTicketDrawSpendsTheTicketAndIsAnnouncedInChat) {
    ownRobots(5);
    gm_->userData.ticket5 = 1;
    DrawPopup& d = openDraw();
    engine::GameObject& s = screen(d);
    tap(s, paths::kChild / paths::kTabs / paths::tabName(3));
    // Tabs are named from 1 and pages are counted from 0, so tab 3 opens page 2.
    EXPECT_EQ(d.nowPage, 2);
    EXPECT_FALSE(shown(s, kGauge));
    EXPECT_EQ(text(s, kTicket5 / paths::kTicketNum), "[ffffff][1/1]");
    // Counted before the press, so that messages sent earlier are not taken for the announcement.
    const int chats = sentCount(*gm_, "addPlayerTag");
    tap(s, kTicket5 / paths::kBuyBtn);
    world().step(2);
    EXPECT_EQ(storedUser().ticket5, 0);
    EXPECT_EQ(gm_->userData.ticket5, 0);
    world().stepSeconds(2.5f);
    EXPECT_TRUE(d.FeelSoGood);
    // The colour in front follows the count: white while a ticket is left, red at zero.
    EXPECT_EQ(text(s, kTicket5 / paths::kTicketNum), "[ff0000][0/1]");
    world().step(4);
    EXPECT_GT(sentCount(*gm_, "addPlayerTag"), chats);
    // Without a ticket: the toast, nothing spent.
    tap(s, kRobotPanel / paths::kChild / paths::kCloseBtn);
    world().stepSeconds(1.0f);
    tap(s, kTicket5 / paths::kBuyBtn);
    EXPECT_EQ(toast(), "5성 확정 소환권이 없습니다.");
    EXPECT_EQ(gm_->userData.draws, 1);
}

TEST_F(DrawScreen, TheFreeDrawComesBackOnceADayAndTheCountdownAsksForItAtZero) {
    hub_->setFreedraw(1);
    DrawPopup& d = openDraw();
    tap(screen(d), paths::kFirstDraw);
    world().stepSeconds(3.0f);
    ASSERT_EQ(balance("tester", "FD"), 0);
    // The screen is destroyed and opened anew, so the price and the countdown must come from the
    // game's state and not from the old screen.
    engine::destroy(screen(d));
    world().step();

    // Opened again the same day: the price is back and the countdown runs.
    DrawPopup& again = openDraw();
    EXPECT_EQ(text(screen(again), kSingle / paths::kRubyNum), "100");
    EXPECT_GT(again.countdown(), 24 * 3600 - 10);
    EXPECT_NE(text(screen(again), kSingle / paths::kLeftTime), "");

    // A day later on the backend; the countdown reaches zero on screen and asks again.
    clock_.advance(hours(24));
    // A hand-made answer with no free draw and two seconds to wait spares the case from stepping
    // through a whole day. The 2.5 seconds below run it down to zero.
    backend::InventoryResult soon;
    soon.virtualCurrency["FD"] = 0;
    soon.rechargeTimes["FD"].secondsToRecharge = 2;
    again.refresh(&soon);
    world().stepSeconds(2.5f);
    world().step(3);
    EXPECT_EQ(text(screen(again), kSingle / paths::kRubyNum), "0");
    EXPECT_EQ(text(screen(again), kSingle / paths::kGrade), "무료 소환");
    EXPECT_EQ(hub_->freedraw(), 1);
    EXPECT_TRUE(hub_->drawMarker);
}

TEST_F(DrawScreen, TheRatesPanelFillsFromTheDrawTable) {
    DrawPopup& d = openDraw();
    engine::GameObject& s = screen(d);
    tap(s, paths::kChild / paths::kRateBtn);
    EXPECT_TRUE(shown(s, paths::kChild / paths::kRatePanel));
    // The game's own table gives the same 2.01 as the worked figures: 3 percent times 0.67. The
    // pilot line is 80 percent times 0.33, which is 26.4.
    EXPECT_EQ(text(s, kRates / paths::kRobotColumn / "5"), "5성 로봇 소환 확률 : 2.01%");
    EXPECT_EQ(text(s, kRates / paths::kPilotColumn / "3"), "3성 파일럿 소환 확률 : 26.4%");
    EXPECT_EQ(text(s, kRates / paths::kRobotColumn / "5" / paths::kGrid / "1" / paths::kRate),
              "0.201%");
}

}  // namespace
