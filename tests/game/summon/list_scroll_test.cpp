// The artefact screen's list, filled past its window: dragged by a finger, its last artefact
// comes into reach and a tap on it picks it.
#include <gtest/gtest.h>

#include "game/core/testing/scroll_reach.h"
#include "game/summon/treasure_popup.h"
#include "tests/game/summon/summon_fixture.h"

namespace {

class SummonLists : public SummonTest {};

TEST_F(SummonLists, TheArtefactListScrollsToItsLastArtefact) {
    for (const auto& [key, row] : gm_->TreasureExcels)
        gm_->TreasureList.insert_or_assign(row.name, TreasureData{1, 0});
    auto& screen = open<TreasurePopup>(TreasurePopup::kTemplate, "OopatsPopup");
    engine::GameObject& grid = screen.grid->gameObject();
    ASSERT_GT(grid.childCount(), 10u);
    engine::GameObject* last = nullptr;
    for (engine::GameObject* c : grid.children())
        if (c->activeSelf()) last = c;
    ASSERT_NE(last, nullptr);
    const ScrollReach r = scrollToAndTap(world(), *last);
    EXPECT_TRUE(r.hiddenAtFirst);
    EXPECT_TRUE(r.reached) << r.why;
    EXPECT_TRUE(r.tapped) << r.why;
}

}  // namespace
