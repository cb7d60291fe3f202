/*
 * Checks a randomizer that draws a value according to its weight. Weights are added by value,
 * sorted from smallest to largest and given running sums; a number from the provider then picks
 * the first entry whose sum reaches it. Weights that do not add up to one make the draw throw.
 * Most cases swap in a provider with fixed numbers, so that the outcome is exact, while the
 * statistical ones seed the engine's generator.
 */
#include "game/summon/weighted_randomizer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/core/random.h"

using namespace WeightedRandomization;

namespace {

// A source that answers the numbers it was given, then the last one again.
class FixedProvider : public IRandomizationProvider {
  public:
    // Needs at least one value: with an empty list there is no last one to repeat.
    explicit FixedProvider(std::vector<double> values) : values_(std::move(values)) {}
    double NextRandomValue() override {
        // With {0.2, 0.5} the answers are 0.2, 0.5, 0.5 and so on.
        const double v = values_[std::min(next_, values_.size() - 1)];
        ++next_;
        return v;
    }

  private:
    std::vector<double> values_;
    std::size_t next_ = 0;
};

WeightedRandomizer<int> grades(const std::vector<std::pair<int, float>>& weights) {
    WeightedRandomizer<int> r;
    for (auto [v, w] : weights) r.AddOrUpdateWeight(v, w);
    return r;
}

}  // namespace

// The sum is judged on decimal values, not on the float total: ten times 0.1f adds up to more than
// 1 in float and still passes, while 10 * 0.01f with 90 * 0.01f misses by less and is refused.
TEST(WeightedRandomizer, DecimalSumRule) {
    struct Case {
        const char* what;
        std::vector<float> weights;
        bool ok;
    };
    const Case cases[] = {
        {"five weights of two decimals", {0.01f, 0.04f, 0.15f, 0.3f, 0.5f}, true},
        {"0.1 ten times (float sum above 1)",
         {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
         true},
        {"robot or pilot", {0.67f, 0.33f}, true},
        {"0.99 alone", {0.99f}, false},
        {"nothing", {}, false},
        {"a negative weight counts", {-0.1f, 0.6f, 0.5f}, true},
        // Percentages taken as percent × 0.01 fall just below their decimal value.
        {"10 % × 0.01 with 90 %", {10 * 0.01f, 90 * 0.01f}, false},
        {"99 % × 0.01 with 1 %", {99 * 0.01f, 1 * 0.01f}, false},
        {"10 % / 100 with 90 %", {percentWeight(10), percentWeight(90)}, true},
        {"99 % / 100 with 1 %", {percentWeight(99), percentWeight(1)}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(weightsSumToOne(c.weights), c.ok) << c.what;
}

// At 0 and 100 one side has no share and is left out, so a single weight of 1 has to pass as well.
TEST(WeightedRandomizer, EveryWholePercentSplitPassesAsWeights) {
    for (int p = 0; p <= 100; ++p) {
        std::vector<float> w;
        if (p > 0) w.push_back(percentWeight(static_cast<float>(p)));
        if (p < 100) w.push_back(percentWeight(static_cast<float>(100 - p)));
        EXPECT_TRUE(weightsSumToOne(w)) << p;
    }
}

TEST(WeightedRandomizer, DrawsBySmallestWeightFirstAndReturnsLowerEntryOnTies) {
    // Sorted upwards, the running sums are 0.05 for 5, 0.2 for 4 and 1.0 for 3. A draw equal to a
    // sum belongs to that entry: 0.2 gives 4 and 0.21 gives 3.
    auto r = grades({{3, 0.8f}, {4, 0.15f}, {5, 0.05f}});
    struct Case {
        double d;
        int expected;
    };
    const Case cases[] = {{0.0, 5}, {0.05, 5}, {0.0500001, 4}, {0.2, 4}, {0.21, 3}, {1.0, 3}};
    for (const Case& c : cases) {
        r.Provider = std::make_shared<FixedProvider>(std::vector<double>{c.d});
        EXPECT_EQ(r.GetNext(), c.expected) << c.d;
    }
    // The draw leaves the list itself sorted, and each entry keeps its running sum: 0.05 + 0.15 =
    // 0.2 for the second.
    ASSERT_EQ(r.weights.size(), 3u);
    EXPECT_EQ(r.weights[0].Value, 5);
    EXPECT_FLOAT_EQ(r.weights[1].AdjustedWeight, 0.2f);
}

TEST(WeightedRandomizer, DrawAboveEveryCumulativeWeightGivesTheTopEntry) {
    // Weights whose decimal sum is 1 but whose float32 running sum ends at 0.99999994, and the
    // engine's draw of exactly 1.
    WeightedRandomizer<int> r;
    // These add up to 99; the weight of 1 percent below completes the hundred.
    const int percents[] = {25, 14, 16, 10, 21, 13};
    for (int i = 0; i < 6; ++i)
        r.AddOrUpdateWeight(i, percentWeight(static_cast<float>(percents[i])));
    r.AddOrUpdateWeight(6, percentWeight(1));
    r.Provider = std::make_shared<FixedProvider>(std::vector<double>{1.0});
    r.CalculateAdjustedWeights();
    // Guards the case itself: if the float sum did reach 1, the draw would be an ordinary hit and
    // the fallback to the last entry would go untested.
    ASSERT_LT(r.weights.back().AdjustedWeight, 1.0f);
    EXPECT_EQ(r.GetNext(), r.weights.back().Value);
}

TEST(WeightedRandomizer, BadSumThrowsEveryTimeAndDrawsNothing) {
    // 0.5 + 0.49 is 0.99. The failed draw must not mark the list as adjusted, or the second call
    // would skip the check and return a value.
    auto r = grades({{1, 0.5f}, {2, 0.49f}});
    r.Provider = std::make_shared<FixedProvider>(std::vector<double>{0.3});
    EXPECT_THROW(r.GetNext(), WeightSumError);
    EXPECT_THROW(r.GetNext(), WeightSumError);
    EXPECT_FALSE(r.adjusted);
    EXPECT_FALSE(r.WeightsAddUpToOne());
    try {
        r.GetNext();
    } catch (const WeightSumError& e) {
        EXPECT_STREQ(e.what(), "The weights of all items must add up to 1.0 ");
    }
    // Updating an existing value replaces its weight instead of adding to it, so the sum becomes 1
    // and the same object can draw again.
    r.AddOrUpdateWeight(2, 0.5f);
    EXPECT_NO_THROW(r.GetNext());
}

TEST(WeightedRandomizer, UpdatesIgnoresZeroAndKeepsEqualWeightsInOrder) {
    WeightedRandomizer<int> r;
    r.AddOrUpdateWeight(7, 0.5f);
    // A weight of zero, with either sign, is ignored: it neither removes the entry nor overwrites
    // its 0.5.
    r.AddOrUpdateWeight(7, 0.0f);
    r.AddOrUpdateWeight(7, -0.0f);
    ASSERT_EQ(r.weights.size(), 1u);
    EXPECT_EQ(r.weights[0].Weight, 0.5f);
    r.AddOrUpdateWeight(8, 0.25f);
    r.AddOrUpdateWeight(9, 0.25f);
    r.AddOrUpdateWeight(7, 0.5f);
    r.CalculateAdjustedWeights();
    // 8 and 9 weigh the same and keep the order in which they were added, so a fixed draw gives
    // the same value each time.
    EXPECT_EQ(r.weights[0].Value, 8);
    EXPECT_EQ(r.weights[1].Value, 9);
    EXPECT_EQ(r.weights[2].Value, 7);
    r.RemoveWeight(9);
    // Removing an entry makes the running sums stale, so the next draw has to work them out again.
    EXPECT_FALSE(r.adjusted);
    EXPECT_EQ(r.weights.size(), 2u);
}

TEST(WeightedRandomizer, NegativeWeightIsNeverDrawn) {
    // The negative weight sorts first with a running sum of -0.1, which no draw from 0 upwards can
    // fall under. The sums then go on to 0.4 and 1.0.
    auto r = grades({{1, -0.1f}, {2, 0.6f}, {3, 0.5f}});
    engine::Random::initState(11);
    for (int i = 0; i < 2000; ++i) EXPECT_NE(r.GetNext(), 1);
}

TEST(WeightedRandomizer, BooleanChoice) {
    WeightedRandomizer<bool> r;
    r.AddOrUpdateWeight(true, 0.67f);
    r.AddOrUpdateWeight(false, 0.33f);
    // The smaller weight comes first, so false covers draws up to 0.33: 0.2 gives false and 0.5
    // gives true.
    r.Provider = std::make_shared<FixedProvider>(std::vector<double>{0.2, 0.5});
    EXPECT_FALSE(r.GetNext());
    EXPECT_TRUE(r.GetNext());
}

TEST(WeightedRandomizer, SeededDistributionFollowsTheWeights) {
    // The packaged robot draw: 3 % five stars, 17 % four stars, 80 % three stars.
    auto r = grades({{5, percentWeight(3)}, {4, percentWeight(17)}, {3, percentWeight(80)}});
    engine::Random::initState(20260);
    constexpr int kDraws = 100000;
    std::map<int, int> seen;
    for (int i = 0; i < kDraws; ++i) ++seen[r.GetNext()];
    const std::map<int, double> p{{5, 0.03}, {4, 0.17}, {3, 0.80}};
    double chi2 = 0.0;
    for (auto [v, prob] : p) {
        // The expected counts are 3000, 17000 and 80000. Being 100 off on the five stars alone
        // would add 100² / 3000, about 3.3. The fixed seed makes the result repeatable.
        const double expected = prob * kDraws;
        const double diff = seen[v] - expected;
        chi2 += diff * diff / expected;
    }
    // Two degrees of freedom: 13.8 is the 0.1 % bound.
    EXPECT_LT(chi2, 13.8);
}

TEST(WeightedRandomizer, SystemProviderStaysBelowOne) {
    auto p = SystemRandomizationProvider::Default();
    for (int i = 0; i < 1000; ++i) {
        const double d = p->NextRandomValue();
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
    }
}
