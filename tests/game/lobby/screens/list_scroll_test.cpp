// Every scrolling list of the hub's screens, filled past its window: dragged by a finger, the
// entry at its far end comes into reach and, where entries take taps, a tap on it reaches it.
#include <gtest/gtest.h>

#include <functional>

#include "engine/text/format.h"
#include "game/core/testing/scroll_reach.h"
#include "game/lobby/screens/boss_popup.h"
#include "game/lobby/screens/chat_popup.h"
#include "game/lobby/screens/quest_popup.h"
#include "game/lobby/screens/rank_page.h"
#include "game/lobby/screens/screen_paths.h"
#include "game/lobby/screens/shop.h"
#include "screens_fixture.h"

namespace {

class HubLists : public ScreensTest {
  public:
    // Forty players on every board, each with a chat line.
    void fill() {
        std::vector<backend::NewPlayer> players;
        for (int i = 1; i <= 40; ++i) {
            backend::NewPlayer p;
            p.customId = engine::format("seed-{0}", i);
            p.displayName = engine::format("Player{0}", i);
            p.avatarUrl = engine::format("{0}", (i % 30) + 1);
            p.statistics = {{"day", 100 - i},
                            {"stat", 100 - i},
                            {"pvp", 100 - i},
                            {"wave", 100 - i},
                            {"Chat_ko", 100 - i}};
            players.push_back(p);
        }
        ASSERT_TRUE(service().createPlayers(players).ok());
        for (int i = 1; i <= 40; ++i)
            ASSERT_TRUE(service()
                            .addPlayerTag(ticketOf(engine::format("seed-{0}", i)),
                                          engine::format("{0}◇line {0}", 1000 + i))
                            .ok());
        gm_->userData.max_stage = 200;
        gm_->userData.max_boss_stage = 20;
    }
    template <class T>
    T& screen(const char* path, const char* name) {
        T& s = open<T>(path, name);
        settle(1.0f);
        return s;
    }
    engine::testing::World& w() { return world(); }
    engine::Ref<engine::Component> hub() { return engine::Ref<engine::Component>(hub_); }
    void settleFor(float seconds) { settle(seconds); }
    void closeScreens() {
        // A copy: each destroy takes the object out of the camera's children at once.
        const std::vector<engine::GameObject*> shown = camera_->children();
        for (engine::GameObject* o : shown) engine::destroy(*o);
        world().step(2);
    }
};

struct ListCase {
    const char* name;
    std::function<engine::GameObject&(HubLists&)> open;  // answers the list's grid
    bool takesTaps;
    bool overflows = true;  // filled past its window (else it shows every entry at once)
};

TEST_F(HubLists, EveryListScrollsToItsLastEntry) {
    fill();
    const ListCase cases[] = {
        {"rankings",
         [](HubLists& t) -> engine::GameObject& {
             return *t.screen<RankPage>(RankPage::kTemplate, "rankPage").grids[0];
         },
         true},
        {"chat",
         [](HubLists& t) -> engine::GameObject& {
             return *t.screen<ChatPopup>(ChatPopup::kTemplate, "chatPopup").table;
         },
         false},
        {"shop goods",
         [](HubLists& t) -> engine::GameObject& {
             Shop& shop = t.screen<Shop>(Shop::kTemplate, "shopPopup");
             // The tab with the most goods.
             engine::GameObject* most = shop.grids[0].get();
             for (const auto& g : shop.grids)
                 if (g && g->childCount() > most->childCount()) most = g.get();
             for (std::size_t k = 0; k < shop.grids.size(); ++k)
                 if (shop.grids[k].get() == most) shop.TabBtnClick(*shop.TabBtn[k]);
             t.settleFor(0.5f);
             return *most;
         },
         true},
        {"quests",
         [](HubLists& t) -> engine::GameObject& {
             auto& q = t.screen<QuestPopup>(QuestPopup::kTemplate, "questPopup");
             return *q.row("0")->parent();
         },
         false},
        {"raid stages",
         [](HubLists& t) -> engine::GameObject& {
             BossPopup* list = BossBattle(t.hub());
             t.settleFor(1.0f);
             return *list->gameObject().find(raid_list_paths::kGridPath);
         },
         true},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject& grid = c.open(*this);
        ASSERT_GT(grid.childCount(), 5u);
        // The chat shows its newest line at the bottom: its oldest is the one out of reach.
        std::vector<engine::GameObject*> shown;
        for (engine::GameObject* e : grid.children())
            if (e->activeSelf()) shown.push_back(e);
        ASSERT_FALSE(shown.empty());
        engine::GameObject& entry = std::string(c.name) == "chat" ? *shown.front() : *shown.back();
        const ScrollReach r = scrollToAndTap(w(), entry);
        EXPECT_EQ(r.hiddenAtFirst, c.overflows);
        EXPECT_TRUE(r.reached) << r.why;
        EXPECT_EQ(r.tapped, c.takesTaps) << r.why;
        closeScreens();
    }
}

}  // namespace
