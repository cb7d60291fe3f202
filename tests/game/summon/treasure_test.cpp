// The artefact screen: the draw pool, the upgrade and the draws with their payments.
#include <gtest/gtest.h>

#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/ui_popup.h"
#include "game/summon/summon_paths.h"
#include "game/summon/treasure_popup.h"
#include "tests/game/summon/summon_fixture.h"

namespace {

namespace paths = treasure_paths;

// The pool counts a table row's max less the spare copies held, as long as the level is below max.
// Row "4" shows that the level is only a gate: 5 - 2 = 3 entries, where taking the level off as
// well would leave 2. Row "3" holds no spare copies and still gives nothing, because its level
// equals its max.
TEST(ArtefactPool, OnlyArtefactsBelowTheirTopLevelGiveTheirRemainingEntries) {
    OrderedMap<std::string, TreasureExcel> table;
    auto row = [&](const char* key, int max) {
        TreasureExcel t;
        t.name = key;
        t.max = max;
        table.insert_or_assign(key, t);
    };
    row("1", 3);   // not owned: 3 entries
    row("2", 10);  // ten spare copies at level 0: none
    row("3", 4);   // at its top level: none
    row("4", 5);   // two spare copies: 3 entries
    TreasureMap owned;
    // The first value of TreasureData is the level, the second the spare copies.
    owned.insert_or_assign("2", TreasureData{0, 10});
    owned.insert_or_assign("3", TreasureData{4, 0});
    owned.insert_or_assign("4", TreasureData{1, 2});
    const std::vector<std::string> expected = {"1", "1", "1", "4", "4", "4"};
    // The comparison is by position, so it also fixes the order: entries follow the table's rows,
    // with the repeats of one artefact side by side.
    EXPECT_EQ(artefact_pool::entries(owned, table), expected);
    // A drawn copy takes exactly one entry.
    artefact_pool::addCopy(owned, "1");
    // "1" had no record, so the first copy has to create one at level 0.
    EXPECT_EQ(*owned.get("1"), (TreasureData{0, 1}));
    EXPECT_EQ(artefact_pool::entries(owned, table).size(), 5u);
}

// The chance compounds instead of dropping by a fixed five points: two levels give 0.95 × 0.95 =
// 0.9025, and ten give about 0.598, where plain subtraction would give 0.5.
TEST(ArtefactPool, TheUpgradeChanceFallsWithTheLevel) {
    EXPECT_FLOAT_EQ(BrelkoUtils::PercentValue(-5.0f, 0), 1.0f);
    EXPECT_NEAR(BrelkoUtils::PercentValue(-5.0f, 1) * 100.0f, 94.9995f, 1e-3f);
    EXPECT_NEAR(BrelkoUtils::PercentValue(-5.0f, 2) * 100.0f, 90.25f, 1e-2f);
    EXPECT_NEAR(BrelkoUtils::PercentValue(-5.0f, 10) * 100.0f, 59.84f, 1e-2f);
}

class ArtefactScreen : public SummonTest {
  protected:
    TreasurePopup& openScreen() {
        return open<TreasurePopup>(TreasurePopup::kTemplate, "OopatsPopup");
    }
    // Reads what the service holds, not the game's memory, so a draw that was never sent shows up
    // as a difference. A record that gives no value reads as a default UserData.
    UserData storedUser() {
        return RecordJson::read<UserData>(stored("tester", "userData")).value_or(UserData{});
    }
    // A player without a stored list gets an empty map, so a case can compare sizes without
    // checking for absence first.
    TreasureMap storedArtefacts() {
        return RecordJson::readMap<TreasureData>(stored("tester", "TreasureList"))
            .value_or(TreasureMap{});
    }
    // Every artefact complete but "1", which has ten draws left.
    void tenLeft() {
        // Putting each artefact at its top level shuts it out of the pool.
        for (const auto& [key, row] : gm_->TreasureExcels)
            gm_->TreasureList.insert_or_assign(row.name, TreasureData{row.max, 0});
        // This has to follow the loop, which has just set "1" to its top level too. It leaves a
        // pool made of "1" alone, so the result of ten random draws is known in advance.
        gm_->TreasureList.insert_or_assign("1", TreasureData{0, 0});
    }
    // The alert's text; the alert is closed.
    std::string alert() {
        // An empty string means that no alert is on screen, so a comparison with an expected text
        // fails cleanly instead of dereferencing null.
        engine::GameObject* a = camera_->find("AlertDialog");
        if (!a || !a->activeInHierarchy()) return "";
        // The text is read before the close, while the dialog is certainly still there. The half
        // second afterwards lets the close play out, so the next call does not pick up the same
        // alert.
        const std::string shownText = text(*a, "Child/text");
        if (auto* p = a->getComponent<UIPopup>()) p->onCloseClicked();
        world().stepSeconds(0.5f);
        return shownText;
    }
};

TEST_F(ArtefactScreen, AFreeDrawSpendsTheFreeDrawAndAPaidOneTheRubiesEachStoredWithTheCopy) {
    // One free draw with the hub's marker lit; the rubies cover exactly one paid draw, since the
    // second draw takes the balance from 100 to 0.
    gm_->userData.treasures = 1;
    hub_->treasureMarker = true;
    giveRubies(100);
    TreasurePopup& t = openScreen();
    engine::GameObject& s = t.gameObject();
    // The button has two looks, the free label and the price image, and only one of them may show
    // at a time.
    EXPECT_TRUE(shown(s, paths::kChild / paths::kDrawBtn / paths::kFree));
    EXPECT_FALSE(shown(s, paths::kChild / paths::kDrawBtn / paths::kImage));
    tap(s, paths::kChild / paths::kDrawBtn);
    // The answer to a request arrives in a later frame, so the stored values are read only after
    // stepping the world.
    world().step(2);
    EXPECT_EQ(storedUser().treasures, 0);
    EXPECT_EQ(storedUser().draws, 1);
    EXPECT_EQ(storedArtefacts().size(), 1u);
    // The free draw must leave the rubies alone; the marker goes out because no free draw is left.
    EXPECT_EQ(balance("tester", "RB"), 100);
    EXPECT_FALSE(hub_->treasureMarker);
    EXPECT_TRUE(shown(s, paths::kChild / paths::kDrawPopup));
    EXPECT_TRUE(shown(s, paths::kChild / paths::kDrawBtn / paths::kImage));
    EXPECT_EQ(text(s, paths::kChild / paths::kDrawPopup / paths::kChild / paths::kDrawBtn /
                          paths::kDrawNum),
              "오파츠 소환권 : 0");

    // The second draw starts from the button inside the result panel, which is still open. With no
    // free draw left, it has to pay.
    tap(s, paths::kChild / paths::kDrawPopup / paths::kChild / paths::kDrawBtn);
    world().step(2);
    EXPECT_EQ(balance("tester", "RB"), 0);
    EXPECT_EQ(gm_->RB, 0);
    EXPECT_EQ(storedUser().draws, 2);
    // Copies are summed instead of counting records, because both random draws may land on the
    // same artefact: that gives one record with two copies.
    int copies = 0;
    for (const auto& [key, rec] : storedArtefacts()) copies += rec.h;
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(gm_->TreasureList, storedArtefacts());
    // The list is rebuilt after each draw: one entry per artefact, in table order.
    engine::GameObject* list = s.find(paths::kGridPath);
    // ASSERT stops the case here if the list is too short, since the next lines index into it.
    ASSERT_EQ(list->childCount(), gm_->TreasureExcels.size());
    EXPECT_EQ(list->children().front()->name(), "1");
    EXPECT_EQ(list->children()[1]->name(), "2");
}

TEST_F(ArtefactScreen, TenDrawsEmptyAPoolOfTenStoredAtOnceAndRevealedOverFiveSeconds) {
    tenLeft();
    // 900 is the price of ten draws, so a full payment leaves a balance of zero.
    giveRubies(900);
    TreasurePopup& t = openScreen();
    engine::GameObject& s = t.gameObject();
    EXPECT_TRUE(shown(s, paths::kChild / paths::kDraw10Btn));
    tap(s, paths::kChild / paths::kDraw10Btn);
    world().step(2);
    EXPECT_EQ(balance("tester", "RB"), 0);
    EXPECT_EQ(storedUser().draws, 10);
    // All ten copies are already stored while the reveal is still running, so leaving the screen
    // midway cannot lose a paid draw.
    EXPECT_EQ(*storedArtefacts().get("1"), (TreasureData{0, 10}));
    EXPECT_TRUE(t.busy());
    auto* panel = s.find(paths::kChild / paths::kDraw10Popup)->getComponent<UIPopup>();
    // The panel's callback answers true for as long as the reveal runs and false once it has
    // ended.
    EXPECT_TRUE(panel->checkBeforeCloseCallback());
    // A tap on again during the reveal only brings up a toast. The draw count of 10 at the end
    // shows that it started nothing.
    tap(s, paths::kChild / paths::kDraw10Popup / paths::kChild / paths::kAgainBtn);
    EXPECT_EQ(toast(), "오파츠 소환이 진행중입니다.");
    // The reveal takes five seconds; the extra 0.2 gives the last step room to finish.
    world().stepSeconds(5.2f);
    EXPECT_FALSE(t.busy());
    EXPECT_FALSE(panel->checkBeforeCloseCallback());
    // The results are named from "0", so "9" is the tenth and last one.
    EXPECT_TRUE(shown(s, paths::kChild / paths::kDraw10Popup / paths::kChild / paths::kScroll /
                             paths::kGrid / "9" / paths::kImage));
    // The pool is empty: both draw buttons are gone, and again only says so.
    EXPECT_FALSE(shown(s, paths::kChild / paths::kDrawBtn));
    EXPECT_FALSE(shown(s, paths::kChild / paths::kDraw10Btn));
    tap(s, paths::kChild / paths::kDraw10Popup / paths::kChild / paths::kAgainBtn);
    EXPECT_EQ(alert(), "오파츠 보유수가 최대입니다.");
    EXPECT_EQ(gm_->userData.draws, 10);
}

TEST_F(ArtefactScreen, ARefusedPaymentGivesNoArtefact) {
    // The service holds 50 while the game believes in 900. The client's own check therefore
    // passes, and the refusal has to come from the service.
    giveRubies(50);
    gm_->RB = 900;  // the local balance thinks there is enough
    TreasurePopup& t = openScreen();
    tap(t.gameObject(), paths::kChild / paths::kDraw10Btn);
    world().step(3);
    EXPECT_EQ(balance("tester", "RB"), 50);
    // Neither the artefact nor the draw count may move before the payment is accepted, and the
    // screen must not stay busy after a refusal.
    EXPECT_TRUE(gm_->TreasureList.empty());
    EXPECT_EQ(gm_->userData.draws, 0);
    EXPECT_FALSE(t.busy());
    EXPECT_NE(camera_->find("Dialog"), nullptr);
}

TEST_F(ArtefactScreen, AnUpgradeConsumesTheCopyBeforeItRollsAndTheTopLevelLeavesThePool) {
    // Three states side by side: "1" has a copy to spend, "2" is owned without a spare, and "3" is
    // not owned at all.
    gm_->TreasureList.insert_or_assign("1", TreasureData{0, 1});
    gm_->TreasureList.insert_or_assign("2", TreasureData{0, 0});
    TreasurePopup& t = openScreen();
    engine::GameObject& s = t.gameObject();
    EXPECT_EQ(text(s, paths::kGridPath / "1" / paths::kRate), "[성공 확률] : 100%");
    EXPECT_EQ(text(s, paths::kGridPath / "3" / paths::kLv), "Lv. 0");
    EXPECT_FALSE(shown(s, paths::kGridPath / "3" / paths::kRate));
    EXPECT_EQ(text(s, paths::kGridPath / "3" / paths::kUpgradeBtn / paths::kHave),
              "[FF0000FF][0/1]");

    // Level 0 always succeeds.
    tap(s, paths::kGridPath / "1" / paths::kUpgradeBtn);
    // The one copy is gone and the level has risen from 0 to 1.
    EXPECT_EQ(*gm_->TreasureList.get("1"), (TreasureData{1, 0}));
    EXPECT_EQ(toast(), "강화에 성공하였습니다.");
    EXPECT_EQ(text(s, paths::kGridPath / "1" / paths::kLv), "Lv. 1");
    EXPECT_EQ(text(s, paths::kGridPath / "1" / paths::kRate), "[성공 확률] : 95%");
    EXPECT_EQ(text(s, paths::kGridPath / "1" / paths::kUpgradeBtn / paths::kHave),
              "[FF0000FF][0/1]");

    // The refusals change nothing.
    tap(s, paths::kGridPath / "1" / paths::kUpgradeBtn);
    // The two refusals differ: "1" is owned but has no spare copy, while "3" has no record
    // whatsoever.
    EXPECT_EQ(alert(), "동일한 오파츠가 1개 이상이어야 강화가 가능합니다.");
    tap(s, paths::kGridPath / "3" / paths::kUpgradeBtn);
    EXPECT_EQ(alert(), "관련 오파츠가 없습니다.");
    EXPECT_EQ(*gm_->TreasureList.get("1"), (TreasureData{1, 0}));

    // A last level reached: "Lv. MAX", no rate, no button, out of the pool.
    const int max = gm_->TreasureExcels.get("2")->max;
    // The record is changed behind the screen's back, so the entry stays stale until the refresh
    // below.
    gm_->TreasureList.insert_or_assign("2", TreasureData{max - 1, 1});
    t.RefreshTreasurePopUp();
    world().step();
    int tries = 0;
    // At this level the roll can fail, and a failed roll costs the copy as well. Each pass
    // therefore hands out a new copy before the tap and expects it to be gone afterwards, whatever
    // the outcome. Fifty tries bound the loop.
    while (gm_->TreasureList.get("2")->lv < max && tries++ < 50) {
        gm_->TreasureList.get("2")->h = 1;
        tap(s, paths::kGridPath / "2" / paths::kUpgradeBtn);
        EXPECT_EQ(gm_->TreasureList.get("2")->h, 0);
    }
    ASSERT_EQ(gm_->TreasureList.get("2")->lv, max);
    EXPECT_EQ(text(s, paths::kGridPath / "2" / paths::kLv), "Lv. MAX");
    EXPECT_FALSE(shown(s, paths::kGridPath / "2" / paths::kRate));
    EXPECT_FALSE(shown(s, paths::kGridPath / "2" / paths::kUpgradeBtn));
    // "2" has no spare copies now, so only the level check keeps it out of the pool.
    for (const std::string& key : artefact_pool::entries(gm_->TreasureList, gm_->TreasureExcels))
        EXPECT_NE(key, "2");
}

// The paths the controller and the cases take through the screen, an artefact and the draw
// panels, each as the builder makes it.
TEST_F(ArtefactScreen, EveryPathOfTheArtefactTableFindsItsNode) {
    TreasurePopup& t = openScreen();
    engine::GameObject& s = t.gameObject();
    // The single and the ten draw panels share their inner names, so the common prefix is built
    // once for each.
    constexpr auto one = paths::kChild / paths::kDrawPopup / paths::kChild;
    constexpr auto ten = paths::kChild / paths::kDraw10Popup / paths::kChild;
    const std::string wanted[] = {
        paths::kChild / paths::kCloseBtn,
        paths::kChild / paths::kTitle,
        paths::kChild / paths::kDes,
        paths::kChild / paths::kDrawNum,
        paths::kChild / paths::kList / paths::kItem,
        paths::kChild / paths::kDrawBtn / paths::kText,
        paths::kChild / paths::kDrawBtn / paths::kFree,
        paths::kChild / paths::kDrawBtn / paths::kPriceNum,
        paths::kChild / paths::kDraw10Btn / paths::kText,
        paths::kChild / paths::kDraw10Btn / paths::kPriceNum,
        one / paths::kRay,
        one / paths::kItem / paths::kImage,
        one / paths::kItemTitle,
        one / paths::kDes,
        one / paths::kDrawBtn / paths::kDrawNum,
        one / paths::kDrawBtn / paths::kPriceNum,
        ten / paths::kTitle,
        ten / paths::kScroll / paths::kGrid,
        ten / paths::kScroll / paths::kItem / paths::kImage,
        ten / paths::kScroll / paths::kItem / paths::kItemTitle,
        ten / paths::kScroll / paths::kItem / paths::kSkeletonEffect,
        ten / paths::kScroll / paths::kItem / paths::kBg,
        ten / paths::kAgainBtn / paths::kText,
        ten / paths::kAgainBtn / paths::kPriceNum,
    };
    // The path is added to the failure message, as the loop would otherwise not tell which node is
    // absent.
    for (const std::string& path : wanted) EXPECT_NE(s.find(path), nullptr) << path;
    EXPECT_EQ(s.find(paths::kGridPath), &t.grid->gameObject());
    // Nothing is owned here, yet "1" has an entry. Its rate node is hidden in that state but is
    // still found, so find also reaches inactive nodes.
    engine::GameObject* entry = s.find(paths::kGridPath / "1");
    ASSERT_NE(entry, nullptr);
    const std::string inEntry[] = {paths::kBg,
                                   paths::kImage,
                                   paths::kTitle,
                                   paths::kLv,
                                   paths::kRate,
                                   paths::kDes,
                                   paths::kUpgradeBtn / paths::kText,
                                   paths::kUpgradeBtn / paths::kHave};
    for (const std::string& path : inEntry) EXPECT_NE(entry->find(path), nullptr) << path;
}

}  // namespace
