/*
 * Drives the parts screen through fitting, selling and inventory expansion, checking the live
 * data, the stored records and the ruby balance after each action. Fitting writes a part's key
 * into a robot's slot; a sale has to undo that link, remove the part and credit its price
 * together. Purchases and sales go through a dialog where needed, so the cases queue taps before
 * answering to show that a repeated yes pays nothing. Rubies and stored records are read after
 * settle(). Two further cases look up each node path the panels depend on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/equipment/equipment_paths.h"
#include "tests/game/equipment/parts_fixture.h"

namespace {

namespace paths = equipment_paths;

using Fitting = EquipTest;

TEST_F(Fitting, FittingReplacesThePartOfThatKindAndTakingOffEmptiesTheWearersSlot) {
    // Slots hold inventory keys: wkey the engine, skey the battery, akey the metal part. Robot 7
    // is the one the screen fits for, while robot 9 only wears "CC".
    own("7").wkey = "AA";
    own("9").wkey = "CC";
    owner_->robot = "7";
    addPart("AA", "engine_2_1");
    addPart("BB", "engine_3_1");
    addPart("CC", "engine_1_1");
    EquipmentPopup& screen = openParts();
    screen.setTap(1);
    screen.selectkey = "BB";
    screen.ShowDetails();
    engine::GameObject& d = *screen.detail;
    EXPECT_EQ(text(d, "Child/InstallBtn/text"), "장착");
    tap(d, "Child/InstallBtn");
    EXPECT_EQ(gm_->robotList.at("7").wkey, "BB");
    EXPECT_FALSE(d.activeSelf());
    EXPECT_GE(owner_->refreshed, 1);
    // The old engine stays in the inventory, without its badge.
    EXPECT_TRUE(gm_->invenList.contains("AA"));
    EXPECT_FALSE(EquipmentPopup::getCharkeyforInstalled("AA"));
    screen.ShowDetails();
    EXPECT_EQ(text(d, "Child/InstallBtn/text"), "해제");
    // Taking off a part another robot wears: that robot's slot empties, ours stays.
    screen.selectkey = "CC";
    screen.ShowDetails();
    // The same button now takes the part off. It has to find the wearer by the part's key, because
    // the screen's own robot is 7 and must keep "BB".
    tap(d, "Child/InstallBtn");
    EXPECT_EQ(gm_->robotList.at("9").wkey, "");
    EXPECT_EQ(gm_->robotList.at("7").wkey, "BB");
    EXPECT_NE(gm_->AllSaveData.at("robotList").find(R"("9":{)"), std::string::npos);
}

TEST_F(Fitting, ASaleCreditsThePriceOnceWithThePartGoneInTheSameStep) {
    rubies(5);
    own("9").skey = "BB";
    // Grade 6 sells for 36, and the value 10 and level 12 given here do not change that: 5 + 36 =
    // 41.
    addPart("AA", "engine_6_1", 10, 12);
    addPart("BB", "battery_1_1");
    EquipmentPopup& screen = openParts();
    screen.selectkey = "AA";
    screen.ShowDetails();
    // Two dialogs for the same part (two taps in one frame): the second yes finds it sold.
    engine::GameObject& sale = *screen.detail->find("Child/SaleBtn");
    screen.EquipmentBtnClick(sale);
    screen.EquipmentBtnClick(sale);
    ASSERT_EQ(dialogs(), 2);
    EXPECT_EQ(text(*child("Dialog"), "Child/text"),
              "부품을 판매하면 [ff0000]36[-]개의 루비를 받을수 있습니다.\n판매하시겠습니까?");
    answer(true);
    // Paying on this second yes as well would leave 77 rubies.
    answer(true);
    settle();
    EXPECT_EQ(balance("tester", "RB"), 41);
    EXPECT_EQ(gm_->RB, 41);
    EXPECT_FALSE(gm_->invenList.contains("AA"));
    EXPECT_FALSE(storedInven().contains("AA"));
    EXPECT_FALSE(screen.detail->activeSelf());

    // A worn part: sold for its grade, the wearer's slot emptied in the same step.
    screen.selectkey = "BB";
    screen.ShowDetails();
    tap(*screen.detail, "Child/SaleBtn");
    // The dialog sells the part it named, not whatever is picked when yes is pressed.
    addPart("CC", "cpu_5_1");
    screen.selectkey = "CC";
    answer(true);
    settle();
    // The grade 1 battery adds a single ruby to the 41; selling "CC" instead would have added 25.
    EXPECT_EQ(balance("tester", "RB"), 42);
    EXPECT_EQ(toast(), "장착된 부품이 판매되었습니다.");
    EXPECT_FALSE(gm_->invenList.contains("BB"));
    EXPECT_TRUE(gm_->invenList.contains("CC"));
    EXPECT_EQ(gm_->robotList.at("9").skey, "");
    EXPECT_NE(storedRecord("robotList").find(R"("skey":"")"), std::string::npos);
}

TEST_F(Fitting, SellAllByGradeLeavesWornPartsAndAsksOnce) {
    rubies(0);
    addPart("AA", "engine_1_1");
    addPart("BB", "engine_2_1");
    addPart("CC", "cpu_3_1");
    addPart("DD", "metal_4_1");
    addPart("EE", "metal_6_1");
    own("7").wkey = "BB";
    // Each button takes unworn parts up to its grade, in inventory order. "BB" is grade 2 but
    // worn, so it is in no list. "5" equals "4" because no part here is grade 5, "total" has no
    // grade limit and so adds the grade 6 part, and an unknown name selects nothing.
    const struct {
        const char* button;
        std::vector<std::string> keys;
    } cases[] = {{"3", {"AA", "CC"}},
                 {"4", {"AA", "CC", "DD"}},
                 {"5", {"AA", "CC", "DD"}},
                 {"total", {"AA", "CC", "DD", "EE"}},
                 {"other", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(EquipmentPopup::totalSaleKeys(c.button), c.keys) << c.button;

    EquipmentPopup& screen = openParts();
    tap(screen.gameObject(), paths::kChild / paths::kTotalSaleBtn);
    engine::GameObject& panel = *screen.totalsalePopup;
    screen.totalsaleClick(*panel.find(paths::kChild / paths::sellUpToGrade(3)));
    screen.totalsaleClick(*panel.find(paths::kChild / paths::sellUpToGrade(3)));
    ASSERT_EQ(dialogs(), 2);
    // Grades 1 and 3 give 1 + 9 = 10; the second yes below must not add to it.
    EXPECT_EQ(text(*child("Dialog"), "Child/text"),
              "장착되지 않은 2개의 부품들을 판매하면 [ff0000]10[-]개의 루비를 받을수 있습니다.\n"
              "판매하시겠습니까?");
    answer(true);
    answer(true);
    settle();
    EXPECT_EQ(balance("tester", "RB"), 10);
    EXPECT_EQ(gm_->invenList.keys(), (std::vector<std::string>{"BB", "DD", "EE"}));
    EXPECT_EQ(storedInven().keys(), (std::vector<std::string>{"BB", "DD", "EE"}));
    EXPECT_TRUE(panel.activeSelf());

    // A part fitted after the dialog opened: nothing is sold, nothing credited.
    tap(panel, paths::kChild / paths::kSellAll);
    // The dialog was opened for "DD" and "EE". Once "DD" is worn the whole sale is called off, so
    // even "EE", still free to sell, stays.
    gm_->robotList.at("7").akey = "DD";
    answer(true);
    settle();
    EXPECT_EQ(balance("tester", "RB"), 10);
    EXPECT_EQ(gm_->invenList.size(), 3u);

    // Only worn parts left that a button would take: the toast.
    gm_->invenList.erase("EE");
    tap(panel, paths::kChild / paths::kSellAll);
    EXPECT_EQ(toast(), "판매할 부품이 없습니다.");
    EXPECT_EQ(dialogs(), 0);
}

// The grade is the number after the first underscore; the last number has no effect, as "cpu_2_3"
// giving 4 shows.
TEST(SalePrice, IsTheGradeSquared) {
    const std::pair<const char*, int> cases[] = {
        {"engine_1_1", 1}, {"cpu_2_3", 4}, {"metal_5_1", 25}, {"battery_6_2", 36}};
    for (auto [f, price] : cases) EXPECT_EQ(EquipmentPopup::salePrice(f), price) << f;
}

using Expansion = EquipTest;

TEST(ExpansionPrice, GrowsByHalfPerStep) {
    // One price for each size from 20 to 95; 100 is the cap and needs none. These are exact
    // expected amounts, not plain rounding of 50 times 1.5 to the power i: at i = 7 that gives
    // 854, while the table has 853.
    const int prices[16] = {50,   75,   113,  169,  253,  380,  569,   853,
                            1279, 1917, 2874, 4308, 6457, 9677, 14502, 21732};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(EquipmentPopup::expansionPrice(20 + 5 * i), prices[i]) << 20 + 5 * i;
}

// The paths the controller and the cases take through the sell-all panel, each as the builder
// makes it.
TEST_F(Fitting, EveryPathOfTheSellAllTableFindsItsNode) {
    EquipmentPopup& screen = openParts();
    engine::GameObject& root = screen.gameObject();
    EXPECT_NE(root.find(paths::kChild / paths::kTotalSaleBtn), nullptr);
    engine::GameObject* p = root.find(paths::kChild / paths::kTotalSalePopup);
    ASSERT_NE(p, nullptr);
    // The path must lead to the very node the controller holds, not to another one of the same
    // name.
    EXPECT_EQ(p, screen.totalsalePopup.get());
    const std::string wanted[] = {
        paths::kDim,
        paths::kChild / paths::kBg,
        paths::kChild / paths::kTitleText,
        paths::kChild / paths::kCloseBtn,
        paths::kChild / paths::kDes,
        paths::kChild / paths::sellUpToGrade(3),
        paths::kChild / paths::sellUpToGrade(4),
        paths::kChild / paths::sellUpToGrade(5),
        paths::kChild / paths::kSellAll,
    };
    for (const std::string& path : wanted) EXPECT_NE(p->find(path), nullptr) << path;
}

TEST_F(Expansion, EachStepIsPaidAndStoredTogetherUpToOneHundred) {
    // Enough for the first step at 50, leaving 25, which is too little for the next at 75. The
    // later tap must therefore ask and leave the size at 25.
    rubies(75);
    EquipmentPopup& screen = openParts();
    tap(screen.gameObject(), paths::kChild / paths::kPlusBtn);
    engine::GameObject& p = *screen.invenSizePopup;
    EXPECT_EQ(text(p, paths::kExpansionLine), "인벤 용량 : 20 ► 25");
    EXPECT_EQ(text(p, paths::kExpansionPriceNum), "50");
    tap(p, paths::kChild / paths::kInvenUpBtn);
    tap(p, paths::kChild / paths::kInvenUpBtn);  // while the first step is written
    settle();
    EXPECT_EQ(gm_->userData.invensize, 25);
    EXPECT_EQ(storedUser().invensize, 25);
    EXPECT_EQ(balance("tester", "RB"), 25);
    EXPECT_EQ(text(screen.gameObject(), paths::kChild / paths::kInvenText), "0/25");
    EXPECT_EQ(text(p, paths::kExpansionPriceNum), "75");
    tap(p, paths::kChild / paths::kInvenUpBtn);
    settle();
    EXPECT_EQ(dialogs(), 1);
    EXPECT_EQ(gm_->userData.invensize, 25);
    answer(false);

    // The last step: 95 to 100, then the panel says it is the largest.
    rubies(21732);
    // The size is changed behind the screen's back, so the panel is closed and opened again to
    // pick it up. The 21732 rubies are exactly the price at 95, hence the balance of 0.
    gm_->userData.invensize = 95;
    tap(p, paths::kChild / paths::kCloseBtn);
    world().step(30);
    tap(screen.gameObject(), paths::kChild / paths::kPlusBtn);
    tap(p, paths::kChild / paths::kInvenUpBtn);
    settle();
    EXPECT_EQ(balance("tester", "RB"), 0);
    EXPECT_EQ(storedUser().invensize, 100);
    EXPECT_EQ(text(p, paths::kExpansionLine), "최대 크기 입니다.");
    EXPECT_FALSE(p.find(paths::kExpansionPrice)->activeSelf());
    EXPECT_TRUE(p.activeSelf());
    // At the largest size this button closes the panel instead of buying.
    tap(p, paths::kChild / paths::kInvenUpBtn);
    EXPECT_FALSE(p.activeSelf());
}

// The paths the controller and the cases take through the screen and its expansion panel, each
// as the builder makes it.
TEST_F(Expansion, EveryPathOfTheExpansionTableFindsItsNode) {
    EquipmentPopup& screen = openParts();
    engine::GameObject& root = screen.gameObject();
    EXPECT_NE(root.find(paths::kChild / paths::kPlusBtn), nullptr);
    EXPECT_NE(root.find(paths::kChild / paths::kInvenText), nullptr);
    engine::GameObject* p = root.find(paths::kChild / paths::kInvenSizePopup);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, screen.invenSizePopup.get());
    // The expansion line and price paths already start at the panel's root, so they are used
    // without kChild in front.
    const std::string wanted[] = {
        paths::kDim,
        paths::kChild / paths::kBg,
        paths::kChild / paths::kTitleText,
        paths::kChild / paths::kCloseBtn,
        paths::kExpansionLine,
        paths::kExpansionPriceNum,
        paths::kChild / paths::kInvenUpBtn,
    };
    for (const std::string& path : wanted) EXPECT_NE(p->find(path), nullptr) << path;
}

}  // namespace
