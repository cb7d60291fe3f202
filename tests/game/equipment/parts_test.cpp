/*
 * Covers the parts screen below the level of payments: the pure functions that read a part's
 * identity and work out its values, the roll that turns a box into a part, and the tabs and detail
 * panel that show the result. Parts are put straight into the inventory, and boxes are rolled by
 * calling EquipmentFromBox, which needs neither gold nor a backend answer. The rolls use fixed
 * seeds where the spread of the results matters, so a run can be repeated.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/random.h"
#include "game/core/data/brelko_utils.h"
#include "game/equipment/equipment_popup.h"
#include "game/equipment/part_record.h"
#include "tests/game/roster/roster_fixture.h"

// A value on a limit belongs to the class below it: 2.0 is still S, 1.5 is A and 0 is C.
TEST(PartRecord, ClassLettersAreStrict) {
    const std::pair<float, const char*> cases[] = {{2.01f, "SS"}, {2.0f, "S"}, {1.6f, "S"},
                                                   {1.5f, "A"},   {0.5f, "B"}, {0.01f, "B"},
                                                   {0.0f, "C"},   {-1.0f, "C"}};
    for (auto [v, letter] : cases) EXPECT_EQ(EquipmentPopup::getReinforceClass(v), letter) << v;
    // The bonus letter reads r3 × 10.
    EXPECT_EQ(EquipmentPopup::getReinforceClass(0.16f * 10.0f), "S");
}

TEST(PartRecord, IdentityPiecesRangesAndFittedValues) {
    EXPECT_EQ(part::kindOf("cpu_4_2"), "cpu");
    EXPECT_EQ(part::gradeOf("cpu_4_2"), 4);
    EXPECT_EQ(part::gradeTextOf("metal_6_1"), "6");
    // Without a "~" the text is a fixed value and not a range.
    EXPECT_EQ(part::rollRange("12"), 12.0f);
    engine::Random::initState(3);
    for (int i = 0; i < 200; ++i) {
        const float v = part::rollRange("10~20");
        EXPECT_GE(v, 10.0f);
        EXPECT_LE(v, 20.0f);
    }
    EquipmentData engine;
    engine.s = 100;
    engine.r1 = 0.5f;
    engine.c = 0.05f;
    engine.r2 = 1.0f;
    engine.r3 = 0.2f;
    // The bonuses act as shares of the base: 100 × (1 + 0.5) = 150, 0.05 × (1 + 1) = 0.1, and r3
    // turns 50 into 50 × 1.2 = 60 for range but 50 × 0.8 = 40 for speed.
    EXPECT_FLOAT_EQ(part::mainStat(engine, part::growthRate("engine")), 150.0f);
    EXPECT_FLOAT_EQ(part::critical(engine), 0.1f);
    EXPECT_FLOAT_EQ(part::rangeBonus(engine, 50.0f), 60.0f);
    EXPECT_FLOAT_EQ(part::speedPenalty(engine, 50.0f), 40.0f);
    EXPECT_EQ(part::fitted({}, "ZZ"), nullptr);
}

class PartsTest : public RosterTest {
  protected:
    // Steps once but does not call Init and sets no owner, so a test that reads the filled tabs
    // calls Init itself.
    EquipmentPopup& openParts() {
        engine::GameObject* obj = engine::instantiate(EquipmentPopup::kTemplate, camera_);
        obj->setName(EquipmentPopup::kName);
        world().step();
        return *obj->getComponent<EquipmentPopup>();
    }
    void addPart(const std::string& key, const std::string& f, float s = 10, int l = 0) {
        EquipmentData p;
        p.f = f;
        p.s = s;
        p.l = l;
        gm_->invenList.insert_or_assign(key, p);
    }
};

TEST_F(PartsTest, BoxRollsFollowTheRowAndKeepTheGradeOrder) {
    addPart("AA", "cpu_3_1");
    addPart("BB", "metal_2_1");
    DrawExcel box;
    box.name = "9";
    // 20 for grade 3 and 30 for grade 2 leave 50 for grade 1.
    box.star3 = 20;
    box.star2 = 30;
    gm_->DrawExcels.insert_or_assign("9", box);
    engine::Random::initState(5);
    std::map<int, int> grades;
    EquipmentPopup& screen = openParts();
    for (int i = 0; i < 60; ++i) {
        auto key = screen.EquipmentFromBox("9");
        ASSERT_TRUE(key);
        const EquipmentData& p = gm_->invenList.at(*key);
        ++grades[part::gradeOf(p.f)];
        EXPECT_NE(gm_->EquipmentExcels.get(p.f), nullptr);
        EXPECT_EQ(p.l, 0);
        EXPECT_EQ(p.r1 + p.r2 + p.r3, 0.0f);
        ASSERT_EQ(key->size(), 2u);
        // Highest grade first, the new part after the older ones of its grade.
        std::string last = "9";
        bool seenNew = false;
        for (const auto& [k, q] : gm_->invenList) {
            EXPECT_LE(part::gradeTextOf(q.f), last);
            last = part::gradeTextOf(q.f);
            if (k == *key) seenNew = true;
            // Behind the new part there may be only lower grades; an equal one there would mean it
            // was put before an older part.
            if (seenNew && k != *key) {
                EXPECT_LT(part::gradeTextOf(q.f), part::gradeTextOf(p.f));
            }
        }
        // Removed again, so that each roll is placed among the same two parts and the inventory
        // never fills up.
        gm_->invenList.erase(*key);
    }
    EXPECT_EQ(grades.size(), 3u);
    // 50 against 20 in 100, so grade 1 should come clearly more often over 60 rolls.
    EXPECT_GT(grades[1], grades[3]);
    EXPECT_TRUE(gm_->AllSaveData.count("invenList"));

    // A row whose grades 6 to 2 add up to 100 never gives grade 1.
    box.star3 = 70;
    gm_->DrawExcels.insert_or_assign("9", box);
    for (int i = 0; i < 60; ++i) {
        auto key = screen.EquipmentFromBox("9");
        ASSERT_TRUE(key);
        EXPECT_NE(part::gradeOf(gm_->invenList.at(*key).f), 1);
    }
    // A box name without a row gives an empty result instead of a part.
    EXPECT_FALSE(screen.EquipmentFromBox("77"));
}

TEST_F(PartsTest, EveryPackagedBoxRolls) {
    EquipmentPopup& screen = openParts();
    for (const char* box : {"1", "2", "3", "4"}) {
        EXPECT_TRUE(screen.EquipmentFromBox(box)) << box;
    }
    // No step and no Init follow the rolls, so the roll itself must keep the counter up to date.
    EXPECT_EQ(text(screen.gameObject(), "Child/invenText"), "4/20");
}

TEST_F(PartsTest, TabsShowTheCapacityAndTheDetailPanelTheValues) {
    for (int i = 0; i < 25; ++i) gm_->userData.boxlist.push_back(std::to_string(1 + i % 4));
    addPart("AA", "battery_2_1", 0.0375f);
    addPart("BB", "engine_3_1", 57.9f);
    addPart("CC", "engine_6_2", 10.0f, 30);
    addPart("DD", "engine_1_1", 10.0f, 29);
    own("7").wkey = "BB";
    EquipmentPopup& screen = openParts();
    screen.Init();
    engine::GameObject& grid = *screen.grid;
    // The grid shows the inventory's 20 places, although 25 boxes are held.
    EXPECT_EQ(grid.childCount(), 20u);
    EXPECT_EQ(screen.invenKeyList.front(), "4");
    EXPECT_EQ(screen.invenKeyList.back(), "1");
    tap(grid, "item0/btn");
    EXPECT_EQ(text(*screen.boxPopup, "Child/openBtn/item/num"), "32");
    screen.boxPopup->setActive(false);

    screen.setTap(1);
    // Only the engines, highest grade first, whatever order they were added in; the battery AA
    // belongs to tab 2.
    EXPECT_EQ(screen.invenKeyList, (std::vector<std::string>{"CC", "BB", "DD"}));
    EXPECT_FALSE(grid.find("item3/image")->activeSelf());
    // Slot 1 holds BB, which robot 7 wears.
    EXPECT_TRUE(grid.find("item1/install")->activeSelf());
    tap(grid, "item5/btn");  // an empty slot
    EXPECT_FALSE(screen.detail->activeSelf());
    tap(grid, "item1/btn");
    engine::GameObject& d = *screen.detail;
    EXPECT_TRUE(d.activeSelf());
    // 57.9 is cut to 57, not rounded. The space in front keeps a longer number ending in 57 from
    // matching.
    EXPECT_NE(text(d, "Child/statBg/stat").find(" 57(+0)"), std::string::npos);
    EXPECT_EQ(text(d, "Child/InstallBtn/text"), "해제");
    EXPECT_EQ(text(d, "Child/reinforeBg/1"), "C : 기본공격력 0% 추가");
    screen.selectkey = "CC";
    screen.ShowDetails();
    // Level 30 is the last one, so CC has no upgrade button, while DD at 29 still has one. The
    // merge button is missing because CC is grade 6.
    EXPECT_EQ(text(d, "Child/level"), "레벨 : Max(30)");
    EXPECT_FALSE(d.find("Child/mergeBtn")->activeSelf());
    EXPECT_FALSE(d.find("Child/UpgradeBtn")->activeSelf());
    screen.selectkey = "DD";
    screen.ShowDetails();
    EXPECT_EQ(text(d, "Child/level"), "레벨 : 29");
    EXPECT_TRUE(d.find("Child/UpgradeBtn")->activeSelf());
    EXPECT_EQ(text(d, "Child/InstallBtn/text"), "장착");

    screen.setTap(2);
    screen.selectkey = "AA";
    screen.ShowDetails();
    // A battery's value is a share, so 0.0375 is shown as 3.75% with its decimals kept.
    EXPECT_NE(text(d, "Child/statBg/stat").find(" 3.75%(+0%)"), std::string::npos);
}
