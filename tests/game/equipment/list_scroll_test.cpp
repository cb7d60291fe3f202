// The parts screen's scrolling lists, filled past their windows: dragged by a finger, the last
// entry comes into reach and a tap on it acts.
#include <gtest/gtest.h>

#include <string>

#include "game/core/testing/scroll_reach.h"
#include "game/core/widgets/toggle_btn.h"
#include "tests/game/equipment/parts_fixture.h"

namespace {

class PartLists : public EquipTest {
  protected:
    // Sixty parts of one kind and grade (keys AA..CH) and room for eighty.
    void fill() {
        gm_->userData.invensize = 80;
        for (int i = 0; i < 60; ++i)
            addPart(std::string{char('A' + i / 26), char('A' + i % 26)}, "cpu_3_1");
    }
    static engine::GameObject& lastShown(engine::GameObject& grid) {
        engine::GameObject* last = nullptr;
        for (engine::GameObject* c : grid.children())
            if (c->activeSelf()) last = c;
        return *last;
    }
};

TEST_F(PartLists, TheInventoryScrollsToItsLastSlot) {
    fill();
    EquipmentPopup& screen = openParts();
    screen.setTap(3);  // the cpu parts
    world().step(2);
    engine::GameObject& slot = lastShown(*screen.grid);
    const ScrollReach r = scrollToAndTap(world(), slot);
    EXPECT_TRUE(r.hiddenAtFirst);
    EXPECT_TRUE(r.reached) << r.why;
    EXPECT_TRUE(r.tapped) << r.why;
}

TEST_F(PartLists, TheMergeListScrollsToItsLastMaterialAndTicksIt) {
    fill();
    EquipmentPopup& screen = openParts();
    screen.setTap(3);
    screen.selectkey = "AA";
    screen.ShowDetails();
    tap(*screen.detail, "Child/mergeBtn");
    engine::GameObject& grid = *screen.mergePopup->find("Child/scroll/grid");
    ASSERT_GT(grid.childCount(), 30u);
    engine::GameObject& entry = lastShown(grid);
    const ScrollReach r = scrollToAndTap(world(), entry);
    EXPECT_TRUE(r.hiddenAtFirst);
    EXPECT_TRUE(r.reached) << r.why;
    EXPECT_TRUE(r.tapped) << r.why;
    EXPECT_EQ(entry.find("check")->getComponent<ToggleBtn>()->toggleIdx, 1);
}

TEST_F(PartLists, TheOpenAllResultsScrollToTheLastPart) {
    gm_->userData.invensize = 80;
    gm_->userData.gold = 100000;
    for (int i = 0; i < 30; ++i) gm_->userData.boxlist.push_back("1");
    EquipmentPopup& screen = openParts();
    tap(screen.gameObject(), "Child/totalOpenBtn");
    tap(*screen.totalBoxOpenPopUP, "Child/openTotalBtn");
    settle();
    world().step(2400);
    engine::GameObject& grid = *screen.totalboxPopup->find("Child/scroll/grid");
    ASSERT_EQ(grid.childCount(), 30u);
    // The results end scrolled to the newest; the first is the one out of reach.
    const ScrollReach r = scrollToAndTap(world(), *grid.children().front());
    EXPECT_TRUE(r.hiddenAtFirst);
    EXPECT_TRUE(r.reached) << r.why;
}

}  // namespace
