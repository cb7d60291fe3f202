/*
 * Drives the two animated number displays of the UI frame by frame in a small engine world. A
 * health bar moves its front layer quickly and its trailing layer slowly to a new fill, and
 * IncreasingNum counts a label from its shown number to a target. Both take their new value in one
 * call and do the rest while the world steps, so the tests set a value, let time pass and read
 * sprites, labels and public fields. Missing or destroyed sprites and labels are tried as well.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/testing/world.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/increasing_num.h"

namespace {

using engine::GameObject;
using engine::UILabel;
using engine::UISprite;

// ---- HealthBar

// A health bar on an object of its own, its layers made as children.
struct BarWorld {
    // Declared first because obj and bar are made from it. Members are initialised in the order of
    // their declaration, so moving it down would use a world that doesn't exist yet.
    engine::testing::World world;
    GameObject& obj;
    HealthBar& bar;

    BarWorld() : obj(world.create("bar")), bar(obj.addComponent<HealthBar>()) {}
    // Only makes the sprite. The test assigns it to Fore or Middle itself, which lets it leave a
    // layer out.
    UISprite& layer(const char* name) { return world.create(name, &obj).addComponent<UISprite>(); }
};

struct BarCase {
    const char* name;
    bool withMiddle;
    float target;
    float seconds;
    float fore;    // expected front fill after `seconds`
    float middle;  // expected trailing fill after `seconds`
};

class HealthBarMoves : public ::testing::TestWithParam<BarCase> {};

// The middle sprite is made in every case but handed to the bar only where the row says so. That
// way its fill can be checked for staying untouched.
TEST_P(HealthBarMoves, LayersFollowAtTheirOwnPace) {
    const BarCase& c = GetParam();
    BarWorld b;
    auto& fore = b.layer("fore");
    auto& middle = b.layer("middle");
    b.bar.Fore = &fore;
    if (c.withMiddle) b.bar.Middle = &middle;
    // Sets the fills to 1, the starting point from which the table's values are worked out.
    b.bar.Init();

    b.bar.fillAmount(c.target);
    b.world.stepSeconds(c.seconds);
    EXPECT_NEAR(fore.fillAmount(), c.fore, 0.01f);
    // The bar's own reading follows the front layer while it moves, not the target and not the
    // trailing layer.
    EXPECT_NEAR(b.bar.fillAmount(), c.fore, 0.01f);
    EXPECT_NEAR(middle.fillAmount(), c.middle, 0.01f);
}

// The trailing layer takes 1.2 s at an even pace. From 1 to 0.4 it has gone a quarter of the way
// after 0.3 s, 1 - 0.6 * 0.25 = 0.85. From 1 to 0 it is half way after 0.6 s, which gives 0.5.
INSTANTIATE_TEST_SUITE_P(
    Table, HealthBarMoves,
    ::testing::Values(
        // The front layer arrives after foreTime while the trailing one is a quarter there.
        BarCase{"FrontArrivesFirst", true, 0.4f, 0.3f, 0.4f, 0.85f},
        BarCase{"BothArriveAfterMiddleTime", true, 0.4f, 1.2f, 0.4f, 0.4f},
        BarCase{"HalfWayTrailing", true, 0.0f, 0.6f, 0.0f, 0.5f},
        // Without a trailing layer only the front moves; the unused sprite stays full.
        BarCase{"NoTrailingLayer", false, 0.4f, 1.2f, 0.4f, 1.0f},
        BarCase{"RisingValue", true, 1.0f, 1.2f, 1.0f, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HealthBar, InitFillsAtOnceAndDropsMovesUnderWay) {
    BarWorld b;
    auto& fore = b.layer("fore");
    auto& middle = b.layer("middle");
    b.bar.Fore = &fore;
    b.bar.Middle = &middle;
    // Starts a move without Init, then interrupts it after 0.1 s, while both layers are still on
    // their way.
    b.bar.fillAmount(0.2f);
    b.world.stepSeconds(0.1f);
    b.bar.Init();
    EXPECT_FLOAT_EQ(fore.fillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(middle.fillAmount(), 1.0f);
    // Waits longer than the trailing layer's 1.2 s. A move that had survived Init would have
    // pulled a layer down to 0.2 by now.
    b.world.stepSeconds(1.5f);
    EXPECT_FLOAT_EQ(fore.fillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(middle.fillAmount(), 1.0f);
}

TEST(HealthBar, EarlierMovesAreNotStopped) {
    // Two values in a row: both moves run, the later one started later and so ends last.
    BarWorld b;
    auto& fore = b.layer("fore");
    b.bar.Fore = &fore;
    b.bar.Init();
    b.bar.fillAmount(0.5f);
    b.world.stepSeconds(0.1f);
    b.bar.fillAmount(0.2f);
    // Long enough for both moves to end. The bar rests at the later value because that move writes
    // last; with equal durations the earlier one is already over by then.
    b.world.stepSeconds(0.6f);
    EXPECT_NEAR(fore.fillAmount(), 0.2f, 0.01f);
}

// All three references are left empty, and the calls must still go through. Without a front layer
// the bar reads 0 and does not remember the 0.3 it was given.
TEST(HealthBar, WorksWithoutLayersOrText) {
    engine::testing::World world;
    auto& bar = world.createWith<HealthBar>("bar");
    bar.Init();
    bar.fillAmount(0.3f);
    bar.setText("10/20");
    world.stepSeconds(1.3f);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.0f);
}

TEST(HealthBar, SetTextShowsOnTheLabel) {
    BarWorld b;
    auto& text = b.world.create("hp", &b.obj).addComponent<UILabel>();
    b.bar.hpText = &text;
    b.bar.setText("1,200");
    EXPECT_EQ(text.text(), "1,200");
}

TEST(HealthBar, LayerDestroyedMidMoveIsNoFault) {
    BarWorld b;
    GameObject& foreObj = b.world.create("fore", &b.obj);
    b.bar.Fore = &foreObj.addComponent<UISprite>();
    b.bar.fillAmount(0.1f);
    b.world.step(2);
    // The sprite goes away while its move is running. The remaining steps must cope with that, and
    // the bar then reads 0 as if it had never had a front layer.
    engine::destroy(foreObj);
    b.world.stepSeconds(1.0f);
    EXPECT_FLOAT_EQ(b.bar.fillAmount(), 0.0f);
}

// ---- IncreasingNum

struct Counter {
    // Holds the objects that label and num point into, so the pointers are good for as long as the
    // Counter lives.
    engine::testing::World world;
    UILabel* label;
    IncreasingNum* num;
    explicit Counter(const std::string& shown) {
        GameObject& obj = world.create("gold");
        // The text given here is the number the count sets out from, so the tests write it with
        // commas just as a player would see it.
        label = &obj.addComponent<UILabel>(shown);
        num = &obj.addComponent<IncreasingNum>();
    }
    // Steps until the count settles; answers the texts shown on the way.
    std::vector<std::string> run(int maxFrames = 2000) {
        std::vector<std::string> seen;
        // Stops when the shown number has reached the target. The frame limit ends a count that
        // never arrives, and the caller's checks then fail instead of the test hanging. If nothing
        // is left to count the result is empty.
        for (int i = 0; i < maxFrames && num->ToNum != num->DisplayNum; ++i) {
            world.step();
            // Keeps a text only when it differs from the one before, so the result lists the
            // numbers shown and not the frames.
            if (seen.empty() || seen.back() != label->text()) seen.push_back(label->text());
        }
        return seen;
    }
};

// One count from the text shown at the start to a target, with the text expected at its end.
struct CountCase {
    const char* name;
    const char* shown;
    std::int64_t to;
    bool comma;
    const char* end;
};

class IncreasingNumCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(IncreasingNumCounts, CountsThroughIntermediateValuesToTheTarget) {
    const CountCase& c = GetParam();
    Counter counter(c.shown);
    counter.num->comma = c.comma;
    counter.num->SetNum(c.to);
    const auto seen = counter.run();
    ASSERT_FALSE(seen.empty());
    // Two texts or fewer would mean at most one number between start and target.
    EXPECT_GT(seen.size(), 2u) << "the count jumped instead of counting";
    EXPECT_EQ(seen.back(), c.end);
    EXPECT_EQ(counter.num->DisplayNum, c.to);
    EXPECT_EQ(counter.num->ToNum, c.to);
}

// 3,000,000,500 lies above the 32-bit limit of 2,147,483,647. 16,777,217 is 2^24 + 1, which a
// float can't hold, so the count has to finish on the integer target itself. The other rows cover
// both directions, digits without commas and the crossing below zero.
INSTANTIATE_TEST_SUITE_P(
    Table, IncreasingNumCounts,
    ::testing::Values(CountCase{"Up", "1,000", 1500, true, "1,500"},
                      CountCase{"Down", "1,500", 1000, true, "1,000"},
                      CountCase{"PlainDigits", "1000", 123456, false, "123456"},
                      CountCase{"FromZero", "0", 250, true, "250"},
                      // Gold and bolts are 64-bit: a shown value past 2^31 reads whole, and a
                      // target past 2^24 is reached exactly.
                      CountCase{"BeyondInt32", "3,000,000,000", 3000000500LL, true,
                                "3,000,000,500"},
                      CountCase{"LargeTargetExact", "16,777,000", 16777217LL, true, "16,777,217"},
                      CountCase{"ToNegative", "10", -20, true, "-20"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IncreasingNum, CountUpIsMonotonic) {
    Counter counter("1,000");
    counter.num->SetNum(1500);
    std::int64_t last = 1000;
    // Steps by hand instead of calling run, as every frame is compared with the one before. The
    // last value of 1500 also shows that the loop ended by arriving.
    for (int i = 0; i < 2000 && counter.num->ToNum != counter.num->DisplayNum; ++i) {
        counter.world.step();
        EXPECT_GE(counter.num->DisplayNum, last);
        last = counter.num->DisplayNum;
    }
    EXPECT_EQ(last, 1500);
}

TEST(IncreasingNum, SecondTargetFirstJumpsToTheEarlierOne) {
    Counter counter("1,000");
    counter.num->SetNum(2000);
    counter.world.step(3);
    // The first count has to be unfinished, or the second target would have nothing to jump over.
    ASSERT_LT(counter.num->DisplayNum, 2000);
    counter.num->SetNum(5000);
    // The earlier target is shown at once and the new count starts there.
    EXPECT_EQ(counter.label->text(), "2,000");
    EXPECT_EQ(counter.num->DisplayNum, 2000);
    // CurrentNum is the running value behind the rounded display. It has to jump along with it, or
    // the next frame would go on from the old position. The rate also falls back to 0.01, so the
    // new count starts slowly again.
    EXPECT_DOUBLE_EQ(counter.num->CurrentNum, 2000.0);
    EXPECT_FLOAT_EQ(counter.num->rate, 0.01f);
    counter.world.step();
    EXPECT_GT(counter.num->DisplayNum, 2000);
    counter.run();
    EXPECT_EQ(counter.label->text(), "5,000");
}

// Shown number, display and target are set together, so no count is left to run and five more
// frames change nothing. The commas come from the default setting.
TEST(IncreasingNum, SetInitNumShowsAtOnce) {
    Counter counter("0");
    counter.num->SetInitNum(1234567);
    EXPECT_EQ(counter.label->text(), "1,234,567");
    EXPECT_EQ(counter.num->DisplayNum, 1234567);
    EXPECT_EQ(counter.num->ToNum, 1234567);
    counter.world.step(5);
    EXPECT_EQ(counter.label->text(), "1,234,567");
}

TEST(IncreasingNum, TargetEqualToShownChangesNothingPerFrame) {
    Counter counter("700");
    counter.num->SetNum(700);
    const float rate = counter.num->rate;
    // Any write to the label in the following frames would replace this text, even one with the
    // same number.
    counter.label->setText("marker");  // a frame step would overwrite it
    counter.world.step(10);
    EXPECT_EQ(counter.label->text(), "marker");
    EXPECT_FLOAT_EQ(counter.num->rate, rate);
}

TEST(IncreasingNum, FirstFrameStepUsesTheGrowingRate) {
    Counter counter("0");
    counter.num->SetNum(1000);
    counter.world.step();
    // rate 0.01 + 0.002, a 1.2 % step of the remaining 1000.
    EXPECT_FLOAT_EQ(counter.num->rate, 0.012f);
    EXPECT_EQ(counter.num->DisplayNum, 12);
    EXPECT_EQ(counter.label->text(), "12");
}

TEST(IncreasingNum, LabelWithoutNumberCountsFromTheShownValue) {
    Counter counter("---");
    counter.num->SetNum(40);
    // The starting text holds no digits, so the check is on the end alone: the count has to arrive
    // at 40 all the same.
    counter.run();
    EXPECT_EQ(counter.label->text(), "40");
}

// The numbers are kept in the component and the label only mirrors them, so setting and counting
// must work without one. 600 frames are enough to go from 5 to 50.
TEST(IncreasingNum, WithoutLabelIsNoFault) {
    engine::testing::World world;
    auto& num = world.createWith<IncreasingNum>("n");
    num.SetInitNum(5);
    num.SetNum(50);
    world.step(600);
    EXPECT_EQ(num.DisplayNum, 50);
}

}  // namespace
