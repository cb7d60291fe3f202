/*
 * Checks merging: which parts count as material, how the ticks add up to a chance, and what a
 * success or a failure does to the part and the stored inventory. openOn brings the screen to the
 * merge panel, tick marks materials by key, and the merge button starts the roll. The outcome is
 * settled and stored before the effect plays, so the tests read the data after settle and the
 * message only after many more steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/widgets/toggle_btn.h"
#include "tests/game/equipment/parts_fixture.h"

namespace {

// sure is the smallest number of materials that reaches certainty: 25 × 0.04 = 1, while grade 5
// needs 34, as 33 × 0.03 is only 0.99.
TEST(MergeNumbers, RatesByMaterialGradeAndTheCountsThatMakeItCertain) {
    const struct {
        const char* grade;
        float rate;
        int sure;
    } cases[] = {
        {"1", 0.1f, 10}, {"2", 0.1f, 10}, {"3", 0.05f, 20}, {"4", 0.04f, 25}, {"5", 0.03f, 34}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(EquipmentPopup::mergeRatePer(c.grade), c.rate) << c.grade;
        float sum = 0.0f;
        // Added one by one on purpose: rounding in a repeated float sum could end just below 1,
        // which a single multiplication would not show.
        for (int i = 0; i < c.sure; ++i) sum += EquipmentPopup::mergeRatePer(c.grade);
        EXPECT_GE(sum, 1.0f) << c.grade;
    }
    float thirtyThree = 0.0f;
    for (int i = 0; i < 33; ++i) thirtyThree += EquipmentPopup::mergeRatePer("5");
    EXPECT_NEAR(thirtyThree, 0.99f, 1e-5f);
}

class Merge : public EquipTest {
  protected:
    // Opens the merge panel for this part. The key must belong to an engine, as tab 1 lists those,
    // and to a grade below 6, since the detail panel hides the merge button at grade 6.
    EquipmentPopup& openOn(const std::string& key) {
        EquipmentPopup& screen = openParts();
        screen.setTap(1);
        screen.selectkey = key;
        screen.ShowDetails();
        tap(*screen.detail, "Child/mergeBtn");
        return screen;
    }
    // Entries in the grid are named after their part's key. The tap toggles, so a second call for
    // the same key takes the tick away.
    void tick(EquipmentPopup& s, const std::string& key) {
        tap(*s.mergePopup, "Child/scroll/grid/" + key + "/check");
    }
    std::string gauge(EquipmentPopup& s) { return text(*s.mergePopup, "Child/rate/mergehp/text"); }
};

// Left out of the list are the selected part itself, WW because robot 7 wears it, and LO because
// it is grade 2. The kind does not matter: metal and cpu serve an engine.
TEST_F(Merge, TheListHoldsUnwornPartsOfTheGradeAndTheGaugeSumsTheTicks) {
    addPart("SS", "engine_3_1");
    for (int i = 0; i < 7; ++i)
        addPart(std::string{'M', char('A' + i)}, i % 2 ? "cpu_3_2" : "metal_3_1");
    addPart("WW", "battery_3_1");
    addPart("LO", "engine_2_1");
    own("7").skey = "WW";
    EXPECT_EQ(EquipmentPopup::mergeMaterials("SS"),
              (std::vector<std::string>{"MA", "MB", "MC", "MD", "ME", "MF", "MG"}));
    EquipmentPopup& screen = openOn("SS");
    EXPECT_EQ(screen.mergePopup->find("Child/scroll/grid")->childCount(), 7u);
    EXPECT_EQ(gauge(screen), "0%");
    for (int i = 0; i < 7; ++i) tick(screen, std::string{'M', char('A' + i)});
    // Seven grade-3 parts at 5% each; taking MA away again leaves 30.
    EXPECT_EQ(gauge(screen), "35 %");
    tick(screen, "MA");
    EXPECT_EQ(gauge(screen), "30 %");
}

TEST_F(Merge, WhatIsTickedAtTheStartIsUsedUpEvenIfUntickedDuringTheEffect) {
    addPart("SS", "engine_2_3").l = 12;
    gm_->invenList.at("SS").r1 = 0.7f;
    for (int i = 0; i < 10; ++i) addPart(std::string{'M', char('A' + i)}, "cpu_2_1");
    EquipmentPopup& screen = openOn("SS");
    for (int i = 0; i < 10; ++i) tick(screen, std::string{'M', char('A' + i)});
    tap(*screen.mergePopup, "Child/MergeBtn");
    settle();
    // Untick everything while the effect plays: the ten are gone all the same.
    for (int i = 0; i < 10; ++i)
        screen.mergePopup->find("Child/scroll/grid/" + std::string{'M', char('A' + i)} + "/check")
            ->getComponent<ToggleBtn>()
            ->setChecked(0);
    // A second press during the effect, now with nothing ticked, must not start another merge.
    tap(*screen.mergePopup, "Child/MergeBtn");
    settle();
    EXPECT_EQ(gm_->invenList.size(), 1u);
    const EquipmentData& p = gm_->invenList.at("SS");
    // Ten grade-2 materials make it certain: grade 3, a new variant, level 0, the same
    // reinforcement.
    EXPECT_EQ(p.f.substr(0, 9), "engine_3_");
    EXPECT_EQ(p.l, 0);
    EXPECT_FLOAT_EQ(p.r1, 0.7f);
    const EquipmentExcel& row = gm_->EquipmentExcels.at(p.f);
    // The row gives the stat as a range such as "10~20", and the new value must lie within it,
    // both ends included.
    const auto tilde = row.stat.find('~');
    EXPECT_GE(p.s, std::stof(row.stat.substr(0, tilde)));
    EXPECT_LE(p.s, std::stof(row.stat.substr(tilde + 1)));
    EXPECT_EQ(storedInven().size(), 1u);
    EXPECT_EQ(storedInven().at("SS").f, p.f);
    world().step(120);
    EXPECT_EQ(toast(), "합성에 성공하였습니다.");
    EXPECT_EQ(text(screen.gameObject(), "Child/invenText"), "1/20");
    EXPECT_EQ(screen.mergePopup->find("Child/scroll/grid")->childCount(), 0u);
}

TEST_F(Merge, AFailureKeepsThePartAtLevelZeroAndUsesTheMaterials) {
    addPart("SS", "engine_4_1").l = 12;
    own("7").wkey = "SS";
    owner_->robot = "7";
    addPart("MA", "cpu_4_1");
    addPart("MB", "cpu_4_2");
    // A chance of 0.04: a draw above it fails.
    int seed = 1;
    // Looks for a seed whose first draw fails. The same seed is set again right before the merge
    // button is tapped, so that the merge gets that draw; anything random done while opening the
    // panel comes before it and cannot shift it.
    for (; seed < 1000; ++seed) {
        engine::Random::initState(seed);
        if (engine::Random::value() > 0.04f) break;
    }
    EquipmentPopup& screen = openOn("SS");
    tick(screen, "MA");
    engine::Random::initState(seed);
    tap(*screen.mergePopup, "Child/MergeBtn");
    settle();
    // Only the ticked MA is used up; MB was in the list but not chosen.
    EXPECT_EQ(gm_->invenList.keys(), (std::vector<std::string>{"SS", "MB"}));
    EXPECT_EQ(gm_->invenList.at("SS").f, "engine_4_1");
    EXPECT_EQ(gm_->invenList.at("SS").l, 0);
    EXPECT_EQ(storedInven().at("SS").l, 0);
    // Read before the effect ends, so that a rise afterwards comes from the reveal.
    const int refreshed = owner_->refreshed;
    world().step(120);
    EXPECT_EQ(toast(), "합성에 실패하였습니다.");
    EXPECT_GT(owner_->refreshed, refreshed);  // the selected part is worn
}

TEST_F(Merge, NothingTickedAsksForMaterialsAndGradeSixHasNoButton) {
    addPart("SS", "engine_6_1");
    addPart("TT", "engine_1_1");
    EquipmentPopup& screen = openOn("TT");
    tap(*screen.mergePopup, "Child/MergeBtn");
    ASSERT_NE(child("AlertDialog"), nullptr);
    EXPECT_EQ(text(*child("AlertDialog"), "Child/text"), "합성에 사용될 부품을 선택해 주세요.");
    EXPECT_EQ(gm_->invenList.size(), 2u);
    tap(*child("AlertDialog"), "Child/yesButton");
    tap(*screen.mergePopup, "Child/CloseBtn");
    world().step(30);
    // Goes through the detail panel by hand, because openOn would tap the button that is expected
    // to be hidden.
    screen.selectkey = "SS";
    screen.ShowDetails();
    EXPECT_FALSE(screen.detail->find("Child/mergeBtn")->activeSelf());
}

}  // namespace
