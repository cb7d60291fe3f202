/*
 * Covers the two ruby rerolls of a part: a reinforce draws three bonus values, a revalue draws a
 * new main value from the range in the part's table row. One plain test samples the bonus
 * distribution. The fixture cases open the detail panel on part "AA", tap through to either popup,
 * and compare the live inventory with the stored one and the ruby balance. Stored values are read
 * after settle(), and the final bonus text after the effect has been stepped through.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/game/equipment/parts_fixture.h"

namespace {

// The fixed seed keeps the counts repeatable. With 20000 draws the 0.60 share has a standard
// deviation of about 0.0035, so the 0.012 tolerance leaves a little over three of them; fewer
// draws would need a wider one.
TEST(ReinforceValue, FallsInTheBandsWithTheirChances) {
    engine::Random::initState(11);
    int bands[4] = {0, 0, 0, 0};
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const float v = EquipmentPopup::getReinforceValue();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 2.5f);
        // Bands overlap only at their ends, which a continuous draw almost never hits.
        ++bands[v > 2.0f ? 0 : v > 1.5f ? 1 : v < 0.5f ? 2 : 3];
    }
    // Same order as the index above: over 2.0, 1.5 to 2.0, under 0.5, then the middle from 0.5 to
    // 1.5.
    const float expected[4] = {0.02f, 0.08f, 0.30f, 0.60f};
    for (int b = 0; b < 4; ++b)
        EXPECT_NEAR(static_cast<float>(bands[b]) / n, expected[b], 0.012f) << b;
}

class Reroll : public EquipTest {
  protected:
    EquipmentPopup& openOn(const std::string& f, const char* button, float s = 10.0f) {
        addPart("AA", f, s, 7);
        EquipmentPopup& screen = openParts();
        screen.setTap(1);
        screen.selectkey = "AA";
        screen.ShowDetails();
        tap(*screen.detail, std::string("Child/") + button);
        return screen;
    }
};

TEST_F(Reroll, PricesFollowTheGradeAndAShortBalanceAsks) {
    // One ruby short of the grade 4 price of 80, so the tap must ask; declining leaves the 79
    // untouched.
    rubies(79);
    EquipmentPopup& screen = openOn("engine_4_1", "revalueBtn");
    EXPECT_EQ(text(*screen.revaluePopup, "Child/cost/item/num"), "80");
    tap(*screen.revaluePopup, "Child/revalueBtn");
    settle();
    EXPECT_EQ(text(*child("Dialog"), "Child/text"), "루비가 충분하지 않습니다. 구입하시겠습니까?");
    answer(false);
    EXPECT_EQ(balance("tester", "RB"), 79);
    tap(*screen.revaluePopup, "Child/CloseBtn");
    world().step(30);
    tap(*screen.detail, "Child/reinforceBtn");
    EXPECT_EQ(text(*screen.reinforcePopup, "Child/cost/item/num"), "160");
    EXPECT_EQ(text(*screen.reinforcePopup, "Child/reinforeBg/1"), "C : 기본공격력 0% 추가");
    EXPECT_EQ(text(*screen.reinforcePopup, "Child/reinforeBg/3"), "C : 기본공격범위 0% 추가");
}

TEST_F(Reroll, AReinforceIsStoredWithItsRubiesAndATapDuringTheEffectIsFree) {
    rubies(400);
    EquipmentPopup& screen = openOn("engine_4_1", "reinforceBtn");
    engine::GameObject& r = *screen.reinforcePopup;
    tap(r, "Child/reinforceBtn");
    settle();
    EXPECT_EQ(balance("tester", "RB"), 240);
    const EquipmentData& p = gm_->invenList.at("AA");
    const EquipmentData stored = storedInven().at("AA");
    EXPECT_FLOAT_EQ(stored.r1, p.r1);
    EXPECT_FLOAT_EQ(stored.r2, p.r2);
    EXPECT_FLOAT_EQ(stored.r3, p.r3);
    EXPECT_LE(p.r3, 0.25f);
    EXPECT_GT(p.r1 + p.r2 + p.r3, 0.0f);
    EXPECT_EQ(p.l, 7);
    EXPECT_FLOAT_EQ(p.s, 10.0f);
    // The 240 left would cover another 160, so an unchanged balance shows the tap was ignored, not
    // that it was unaffordable.
    tap(r, "Child/reinforceBtn");
    settle();
    EXPECT_EQ(balance("tester", "RB"), 240);
    world().step(150);
    EXPECT_FALSE(r.find("Child/item/image/skeletonEffect")->activeSelf());
    EXPECT_EQ(text(r, "Child/reinforeBg/2"),
              engine::format("{0} : 기본치명타 {1:F0}% 추가",
                             EquipmentPopup::getReinforceClass(p.r2), p.r2 * 100.0f));
}

TEST_F(Reroll, ARevalueDrawsTheValuesFromTheRowsRanges) {
    rubies(20);
    EquipmentPopup& screen = openOn("cpu_2_1", "revalueBtn", 0.0375f);
    engine::GameObject& v = *screen.revaluePopup;
    EXPECT_NE(text(v, "Child/statBg/stat").find(" 3.75%(+"), std::string::npos);
    EXPECT_NE(text(v, "Child/statBg/stat").find("%)  [sub]"), std::string::npos);
    tap(v, "Child/revalueBtn");
    settle();
    EXPECT_EQ(balance("tester", "RB"), 0);
    const EquipmentData& p = gm_->invenList.at("AA");
    const EquipmentExcel& row = gm_->EquipmentExcels.at("cpu_2_1");
    const auto tilde = row.stat.find('~');
    // The row keeps its range as "low~high" text; both ends are allowed results.
    EXPECT_GE(p.s, std::stof(row.stat.substr(0, tilde)));
    EXPECT_LE(p.s, std::stof(row.stat.substr(tilde + 1)));
    EXPECT_FLOAT_EQ(storedInven().at("AA").s, p.s);
    EXPECT_EQ(p.l, 7);
    // A battery's line has one space before the grey base text.
    gm_->invenList.insert_or_assign("BB", EquipmentData{"battery_1_1", 0, 0.0375f, 0, 0, 0, 0});
    world().step(150);
    // The handler is called directly with the key swapped by hand, which refills the popup for
    // "BB" without reopening the details.
    screen.selectkey = "BB";
    screen.EquipmentBtnClick(*screen.detail->find("Child/revalueBtn"));
    EXPECT_NE(text(v, "Child/statBg/stat").find(" 3.75%(+0%) [sub]"), std::string::npos);
}

}  // namespace
