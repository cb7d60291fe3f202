/*
 * Drives the parts screen through buying boxes, opening one, opening all and reading the rates. A
 * test puts boxes, gold and parts straight into the game's data, opens the screen, taps, and calls
 * settle so that the backend can answer. It then compares the game's records with the stored ones,
 * which must agree as soon as the answer is in. The reveal comes later and needs many more steps,
 * so checks made before and after it look at different promises: first that nothing can be lost,
 * then what the player sees.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/manager/ui_popup.h"
#include "tests/game/equipment/parts_fixture.h"

namespace {

using Boxes = EquipTest;

// Follows one balance down to nothing: 60 rubies at 30 a box pay for two boxes, and the third tap
// falls short.
TEST_F(Boxes, ABoxIsStoredWithThePaymentAndARepeatedTapWhileItIsWrittenPaysOnce) {
    rubies(60);
    EquipmentPopup& screen = openParts();
    tap(screen.gameObject(), "Child/drawBtn");
    engine::GameObject& shop = *screen.drawPopup;
    EXPECT_EQ(text(shop, "Child/item1/buyBtn/ruby/num"), "30");
    engine::GameObject& buy = *shop.find("Child/item1/buyBtn");
    screen.buyBoxClick(buy);
    screen.buyBoxClick(buy);  // while the first is being written
    settle();
    // 60 − 30: had the second tap paid as well, the balance would be 0 and the list would hold two
    // boxes.
    EXPECT_EQ(balance("tester", "RB"), 30);
    EXPECT_EQ(gm_->userData.boxlist, (std::vector<std::string>{"1"}));
    EXPECT_EQ(storedUser().boxlist, (std::vector<std::string>{"1"}));
    EXPECT_EQ(text(shop, "Child/item1/have"), "1");
    EXPECT_TRUE(owner_->newBox);
    // Exactly the price left: bought, nothing remains.
    screen.buyBoxClick(buy);
    settle();
    EXPECT_EQ(balance("tester", "RB"), 0);
    EXPECT_EQ(gm_->RB, 0);
    EXPECT_EQ(storedUser().boxlist.size(), 2u);
    // Short: the dialog, nothing paid.
    screen.buyBoxClick(buy);
    settle();
    EXPECT_EQ(dialogs(), 1);
    EXPECT_EQ(gm_->userData.boxlist.size(), 2u);
    answer(true);
    EXPECT_EQ(owner_->shopTab, 0);
}

// The screen's own check passes with 500 rubies, so only the backend's answer can stop the
// purchase. The box may therefore be added only after the payment has succeeded.
TEST_F(Boxes, ABackendThatRefusesThePaymentGivesNoBox) {
    rubies(10);
    gm_->RB = 500;  // the game's balance ran ahead of the backend's
    EquipmentPopup& screen = openParts();
    tap(screen.gameObject(), "Child/drawBtn");
    screen.buyBoxClick(*screen.drawPopup->find("Child/item2/buyBtn"));
    settle();
    EXPECT_TRUE(gm_->userData.boxlist.empty());
    EXPECT_EQ(balance("tester", "RB"), 10);
    EXPECT_EQ(dialogs(), 1);
    // A refusal must end the payment state too, not only a success.
    EXPECT_FALSE(screen.paying());
}

TEST_F(Boxes, AnAnswerAfterTheScreenClosedStillKeepsTheGameAndTheStoreTogether) {
    rubies(30);
    EquipmentPopup& screen = openParts();
    tap(screen.gameObject(), "Child/drawBtn");
    screen.buyBoxClick(*screen.drawPopup->find("Child/item1/buyBtn"));
    // The screen goes while the request is still unanswered, so whatever handles the answer must
    // not depend on the screen being alive.
    engine::destroy(screen.gameObject());
    settle();
    EXPECT_EQ(balance("tester", "RB"), 0);
    EXPECT_EQ(storedUser().boxlist, (std::vector<std::string>{"1"}));
    // The game's own record follows the stored one, so its next save cannot drop the box.
    EXPECT_EQ(gm_->userData.boxlist, (std::vector<std::string>{"1"}));
    // Telling the owner is the screen's part, and the screen is gone; only the data is still
    // brought up to date.
    EXPECT_FALSE(owner_->newBox);
}

TEST_F(Boxes, AnOpenedBoxAndItsPartAreStoredBeforeTheRevealEvenIfTheScreenCloses) {
    gm_->userData.boxlist = {"3", "1", "3"};
    gm_->userData.gold = 100;
    EquipmentPopup& screen = openParts();
    tap(*screen.grid, "item0/btn");  // the highest box first: a "3"
    engine::GameObject& bp = *screen.boxPopup;
    EXPECT_EQ(text(bp, "Child/openBtn/item/num"), "18");
    tap(bp, "Child/openBtn");
    settle();
    ASSERT_EQ(gm_->invenList.size(), 1u);
    // The first "3" is taken out and the others keep their order; removing the last one would have
    // left "3", "1".
    EXPECT_EQ(gm_->userData.boxlist, (std::vector<std::string>{"1", "3"}));
    // 100 − 18, the fee shown on the open button.
    EXPECT_EQ(gm_->userData.gold, 82);
    EXPECT_EQ(gm_->userData.draws, 1);
    // Stored at once, the reveal still to come.
    EXPECT_EQ(storedInven().size(), 1u);
    EXPECT_EQ(storedUser().boxlist, (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(storedUser().gold, 82);
    EXPECT_TRUE(bp.find("Child/item/image/skeletonEffect")->activeSelf());
    EXPECT_FALSE(bp.find("Child/okBtn")->activeSelf());
    // The popup refuses to close during the effect (its close button is hidden, the back key
    // is refused).
    EXPECT_FALSE(bp.find("Child/CloseBtn")->activeSelf());
    // Called directly because the button is hidden: the popup itself has to refuse.
    bp.getComponent<UIPopup>()->onCloseClicked();
    EXPECT_TRUE(bp.activeSelf());
    engine::destroy(screen.gameObject());
    // Long enough for the effect to have run out. With the screen gone, the part must be neither
    // lost nor given twice, and no second box may go.
    world().step(120);
    EXPECT_EQ(gm_->invenList.size(), 1u);
    EXPECT_EQ(gm_->userData.boxlist.size(), 2u);
}

TEST_F(Boxes, TheRevealShowsThePartAndTheLastBoxSwitchesTheMarkerOff) {
    gm_->userData.boxlist = {"1"};
    gm_->userData.gold = 2;
    // Switched on by hand, so that false further down shows the last box turned it off.
    owner_->newBox = true;
    EquipmentPopup& screen = openParts();
    tap(*screen.grid, "item0/btn");
    engine::GameObject& bp = *screen.boxPopup;
    tap(bp, "Child/openBtn");
    settle();
    EXPECT_FALSE(owner_->newBox);
    EXPECT_EQ(owner_->gold, 0);
    world().step(90);
    EXPECT_TRUE(bp.find("Child/okBtn")->activeSelf());
    EXPECT_FALSE(bp.find("Child/item/image/skeletonEffect")->activeSelf());
    // The inventory was empty before, so its first entry is the part just rolled.
    const EquipmentData& p = gm_->invenList.begin()->second;
    EXPECT_EQ(text(bp, "Child/itemtitle"), gm_->getString(gm_->EquipmentExcels.at(p.f).title));
    EXPECT_EQ(text(screen.gameObject(), "Child/invenText"), "1/20");
    tap(bp, "Child/okBtn");
    EXPECT_FALSE(bp.activeSelf());
}

// A chance of 100 for one grade takes the luck out of the roll. The request for the player's tags
// serves as the sign that an announcement has begun.
TEST_F(Boxes, TopGradesAreAnnouncedAtTheRevealAndAskForAReview) {
    const struct {
        const char* what;
        float star6, star4;
        bool announced;
    } cases[] = {{"grade 6", 100, 0, true}, {"grade 4", 0, 100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row is changed in place and stays changed for the next case, so each case sets the
        // grades anew. star5 can be left alone: the rates test below shows that box "1" holds
        // nothing above grade 3.
        DrawExcel& row = gm_->DrawExcels.at("1");
        row.star6 = c.star6;
        row.star4 = c.star4;
        row.star3 = row.star2 = 0;
        gm_->userData.boxlist = {"1"};
        gm_->userData.gold = 2;
        owner_->feelSoGood = false;
        EquipmentPopup& screen = openParts();
        tap(*screen.grid, "item0/btn");
        tap(*screen.boxPopup, "Child/openBtn");
        settle();
        // Forgets what opening the screen and the box has sent, so the count below covers the
        // reveal alone.
        gm_->client().clearSentRequests();
        EXPECT_FALSE(owner_->feelSoGood);  // not before the reveal
        world().step(150);
        EXPECT_EQ(owner_->feelSoGood, c.announced);
        EXPECT_EQ(sentCount(*gm_, backend::request::GetPlayerTags) > 0, c.announced);
        engine::destroy(screen.gameObject());
        world().step();
    }
}

// Each refusal is set up so that only one thing is lacking, and each must leave the box and the
// gold untouched.
TEST_F(Boxes, OpeningOneBoxIsRefusedWithoutRoomGoldOrARowToRollFrom) {
    for (int i = 0; i < 19; ++i) addPart(std::string{char('A' + i), 'Z'}, "cpu_1_1");
    gm_->userData.boxlist = {"2", "2"};
    // Box "2" costs 8, so 16 pays for both. The second attempt can then fail only for want of
    // room, not of gold.
    gm_->userData.gold = 16;
    EquipmentPopup& screen = openParts();
    tap(*screen.grid, "item0/btn");
    tap(*screen.boxPopup, "Child/openBtn");
    settle();
    EXPECT_EQ(gm_->invenList.size(), 20u);  // one place was left
    world().step(90);
    tap(*screen.boxPopup, "Child/okBtn");
    tap(*screen.grid, "item0/btn");
    tap(*screen.boxPopup, "Child/openBtn");
    settle();
    EXPECT_EQ(toast(), "인벤토리가 가득 찼습니다.");
    EXPECT_EQ(gm_->userData.boxlist.size(), 1u);

    // Room again, but too little gold: the material dialog, nothing paid.
    gm_->invenList.erase("AZ");
    // One short of the fee of 8.
    gm_->userData.gold = 7;
    tap(*screen.boxPopup, "Child/openBtn");
    settle();
    EXPECT_EQ(dialogs(), 1);
    EXPECT_EQ(gm_->userData.gold, 7);
    answer(false);

    // A box without a row to roll from: no fee, the box stays and the popup can still close.
    gm_->userData.gold = 100;
    // Gold and room are sufficient now, so the missing row is the only reason left to refuse.
    gm_->DrawExcels.erase("2");
    tap(*screen.boxPopup, "Child/openBtn");
    settle();
    EXPECT_EQ(toast(), "상자를 열 수 없습니다.");
    EXPECT_EQ(gm_->userData.gold, 100);
    EXPECT_EQ(gm_->userData.boxlist.size(), 1u);
    // An effect left running would keep the popup from closing, as it does during a real reveal.
    EXPECT_FALSE(screen.boxPopup->find("Child/item/image/skeletonEffect")->activeSelf());
    tap(*screen.boxPopup, "Child/CloseBtn");
    world().step(30);
    EXPECT_FALSE(screen.boxPopup->activeSelf());
}

TEST_F(Boxes, OpeningAllPaysTheFeeOfTheBoxesOwnedNowInOneStoredStep) {
    gm_->userData.boxlist = {"1", "2", "4", "4"};
    gm_->userData.gold = 100;
    EquipmentPopup& screen = openParts();
    tap(screen.gameObject(), "Child/totalOpenBtn");
    engine::GameObject& confirm = *screen.totalBoxOpenPopUP;
    // The fees are 2 for "1", 8 for "2" and 32 for each "4": 2 + 8 + 32 + 32 = 74.
    EXPECT_EQ(text(confirm, "Child/gold/num"), "74");
    EXPECT_EQ(text(confirm, "Child/item4/have"), "2");
    // A box bought while the panel shows: the new fee is shown first, nothing is paid.
    gm_->userData.boxlist.push_back("3");
    tap(confirm, "Child/openTotalBtn");
    settle();
    // 74 + 18 for the new "3". The player agreed to 74, so this tap only updates the figure and
    // the next one pays.
    EXPECT_EQ(text(confirm, "Child/gold/num"), "92");
    EXPECT_EQ(gm_->userData.gold, 100);
    tap(confirm, "Child/openTotalBtn");
    settle();
    EXPECT_EQ(gm_->userData.gold, 8);
    EXPECT_TRUE(gm_->userData.boxlist.empty());
    EXPECT_EQ(gm_->invenList.size(), 5u);
    EXPECT_EQ(gm_->userData.draws, 5);
    EXPECT_EQ(storedInven().size(), 5u);
    EXPECT_EQ(storedUser().gold, 8);
    EXPECT_TRUE(storedUser().boxlist.empty());
    // The results come one after the other; the panel stays until the last.
    engine::GameObject& result = *screen.totalboxPopup;
    EXPECT_TRUE(result.activeSelf());
    // Ignored, since the results are still coming in.
    tap(result, "Child/CloseBtn");
    EXPECT_TRUE(result.activeSelf());
    world().step(600);
    EXPECT_EQ(result.find("Child/scroll/grid")->childCount(), 5u);
    EXPECT_FALSE(owner_->newBox);
    tap(result, "Child/CloseBtn");
    world().step(30);
    EXPECT_FALSE(result.activeSelf());
}

TEST_F(Boxes, OpeningAllIsRefusedWithoutBoxesRoomOrGold) {
    EquipmentPopup& screen = openParts();
    tap(screen.gameObject(), "Child/totalOpenBtn");
    engine::GameObject& confirm = *screen.totalBoxOpenPopUP;
    // The lack of boxes or room is told in an AlertDialog, while too little gold raises the yes/no
    // Dialog that dialogs() counts.
    tap(confirm, "Child/openTotalBtn");
    ASSERT_NE(child("AlertDialog"), nullptr);
    EXPECT_EQ(text(*child("AlertDialog"), "Child/text"), "개봉할 상자가 없습니다.");
    tap(*child("AlertDialog"), "Child/yesButton");

    // 18 parts and 3 boxes would make 21, one more than the 20 places.
    for (int i = 0; i < 18; ++i) addPart(std::string{char('A' + i), 'Z'}, "cpu_1_1");
    gm_->userData.boxlist = {"1", "1", "1"};
    gm_->userData.gold = 100;
    // Fills the panel anew after the boxes have changed. Otherwise the tap might only refresh an
    // outdated fee, as in the test before.
    screen.ShowtotalBoxOpenPopUP(confirm);
    tap(confirm, "Child/openTotalBtn");
    EXPECT_EQ(text(*child("AlertDialog"), "Child/text"), "인벤토리가 부족합니다.");
    tap(*child("AlertDialog"), "Child/yesButton");
    gm_->userData.boxlist = {"1", "1"};
    // Two boxes "1" cost 4, so 3 is one short, while 18 + 2 parts would fit.
    gm_->userData.gold = 3;
    screen.ShowtotalBoxOpenPopUP(confirm);
    tap(confirm, "Child/openTotalBtn");
    settle();
    EXPECT_EQ(dialogs(), 1);
    answer(false);
    EXPECT_EQ(gm_->invenList.size(), 18u);
    // Capacity equal to parts plus boxes is enough.
    gm_->userData.gold = 4;
    // Boxes and fee are the same as when the panel was filled, so this tap pays at once.
    tap(confirm, "Child/openTotalBtn");
    settle();
    EXPECT_EQ(gm_->invenList.size(), 20u);
    EXPECT_EQ(gm_->userData.gold, 0);
}

TEST_F(Boxes, TheRatesPanelShowsTheChancesTheBoxesRollWith) {
    EquipmentPopup& screen = openParts();
    tap(screen.gameObject(), "Child/rateBtn");
    engine::GameObject& r = *screen.RatePopup;
    EXPECT_EQ(text(r, "Child/grid/B/text"), "3성 : 10%, 2성 : 30%, 1성 : 60%");
    EXPECT_EQ(text(r, "Child/grid/A/text"), "4성 : 7%, 3성 : 20%, 2성 : 73%");
    EXPECT_EQ(text(r, "Child/grid/S/text"), "5성 : 5%, 4성 : 15%, 3성 : 80%");
    EXPECT_EQ(text(r, "Child/grid/SS/text"), "6성 : 3%, 5성 : 12%, 4성 : 35%, 3성 : 50%");
    // Every packaged box holds only the grades its row of the panel names.
    const struct {
        const char* box;
        std::vector<int> grades;
    } rows[] = {{"1", {3, 2, 1}}, {"2", {4, 3, 2}}, {"3", {5, 4, 3}}, {"4", {6, 5, 4, 3}}};
    for (const auto& row : rows) {
        const DrawExcel& d = gm_->DrawExcels.at(row.box);
        // Indexed by grade, except that place 0 holds grade 1: it has no column of its own and
        // gets what the others leave of 100. With 10 for grade 3 and 30 for grade 2, that is 60.
        const float chances[7] = {100.0f - d.star6 - d.star5 - d.star4 - d.star3 - d.star2,
                                  0,
                                  d.star2,
                                  d.star3,
                                  d.star4,
                                  d.star5,
                                  d.star6};
        float named = 0;
        for (int g : row.grades) named += g == 1 ? chances[0] : chances[g];
        // Any chance for a grade the panel does not name would pull this sum below 100.
        EXPECT_FLOAT_EQ(named, 100.0f) << row.box;
    }
}

}  // namespace
