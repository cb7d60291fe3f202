// The raid stage list: stages and locks, the boss table, ticket and paid entries.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene.h"
#include "engine/ui/automation.h"
#include "game/lobby/screens/boss_popup.h"
#include "game/lobby/screens/screen_parts.h"
#include "game/lobby/screens/screen_paths.h"
#include "screens_fixture.h"

namespace {

TEST(BossEntryPrice, GrowsWithEachPaidEntryOfTheDay) {
    // The index is the number of paid entries already made that day. The values equal 10 times 1.4
    // to the power n, rounded down once at the end: n = 3 gives 27.44, so 27, whereas going on
    // from the rounded 19 would give 26.
    const std::int32_t prices[] = {10, 14, 19, 27, 38, 53, 75, 105, 147, 206, 289};
    for (int n = 0; n <= 10; ++n) EXPECT_EQ(bossEntryPrice(n), prices[n]) << n;
}

class RaidList : public ScreensTest {
  protected:
    // Returns null when the gate refuses the player, so cases check the result before using the
    // list.
    BossPopup* openList() {
        BossPopup* list = BossBattle(hub_);
        settle();
        return list;
    }
    engine::GameObject& grid(BossPopup& b) {
        return at(b.gameObject(), raid_list_paths::kGridPath);
    }
    // The loader is empty: the cases only need the name to exist, so that an entry can make "Boss"
    // the active scene.
    static void registerBossScene() {
        engine::Scenes::registerScene("Boss", [] {});
    }
    // The list of a player who has no raid ticket and 100 rubies.
    BossPopup* openWithoutTickets() {
        registerBossScene();
        gm_->userData.max_stage = 20;
        // Takes the three tickets the player starts with directly at the service. The settle
        // further down comes before the list opens, so that the ruby change is through by then.
        EXPECT_TRUE(service().subtractVirtualCurrency(ticketOf("tester"), {"BO", 3, ""}).ok());
        gm_->addRuby(100);
        settle();
        return openList();
    }
};

// The expected item count is unlocked + 3, held between 10 and 20: 1 gives 4 and so 10, 8 gives
// 11, 17 gives 20, and 25 gives 28 and so 20.
struct CountCase {
    std::int64_t unlocked;
    std::size_t items;
};

class RaidCounts : public RaidList, public ::testing::WithParamInterface<CountCase> {};

TEST_P(RaidCounts, ShowThreeStagesBeyondTheUnlockedOnesWithinTenToTwenty) {
    gm_->userData.max_stage = 20;
    gm_->userData.max_boss_stage = GetParam().unlocked;
    BossPopup* list = openList();
    ASSERT_NE(list, nullptr);
    engine::GameObject& g = grid(*list);
    ASSERT_EQ(g.childCount(), GetParam().items);
    for (std::size_t i = 0; i < g.childCount(); ++i) {
        // Child i shows stage i + 1. With 8 unlocked, children 0 to 7 are open and 8 to 10 locked;
        // with 25 unlocked, none of the 20 is locked.
        const bool locked = static_cast<std::int64_t>(i + 1) > GetParam().unlocked;
        EXPECT_EQ(at(*g.child(i), raid_list_paths::kLock).activeSelf(), locked) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, RaidCounts,
                         ::testing::Values(CountCase{1, 10}, CountCase{8, 11}, CountCase{17, 20},
                                           CountCase{25, 20}));

TEST_F(RaidList, TheGateWantsTheThirdEpisode) {
    // 19 and 20 are the two sides of the gate, tried with the same player so that max_stage alone
    // makes the difference.
    gm_->userData.max_stage = 19;
    EXPECT_EQ(openList(), nullptr);
    EXPECT_EQ(alertText(), "에피소드 3이상 돌파해야 보스전에 참여 할수 있습니다.");
    gm_->userData.max_stage = 20;
    EXPECT_NE(openList(), nullptr);
}

TEST_F(RaidList, TheBossTableNamesThePreview) {
    EXPECT_EQ(getBossNum(1).value_or(0), 101);
    // A stage far past the table still gets a boss number. An empty answer would become 0 and fail
    // the comparison.
    EXPECT_EQ(getBossNum(999).value_or(0), 120);
}

TEST_F(RaidList, ALockedStageIsNotEntered) {
    registerBossScene();
    gm_->userData.max_stage = 20;
    gm_->userData.max_boss_stage = 2;
    BossPopup* list = openList();
    ASSERT_NE(list, nullptr);
    // Drops the requests sent while the list was opening, so the count below covers the click
    // alone.
    gm_->client().clearSentRequests();
    // Child 4 is stage 5, beyond the two unlocked stages.
    list->bossStageClick(at(*grid(*list).child(4), raid_list_paths::kBg));
    settle();
    EXPECT_EQ(sentCount(*gm_, backend::request::SubtractVirtualCurrency), 0);
    EXPECT_EQ(gm_->boss_stage, 1);
}

TEST_F(RaidList, ATicketEntrySpendsOneTicketHoweverOftenItIsTapped) {
    registerBossScene();
    gm_->userData.max_stage = 20;
    gm_->userData.max_boss_stage = 2;
    BossPopup* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(hub_->bossPlayNum(), 3);
    engine::GameObject& stage2 = at(*grid(*list).child(1), raid_list_paths::kBg);
    list->bossStageClick(stage2);
    // Tapped again with no frame in between, so the first request cannot have been answered yet.
    // The balance must go from 3 to 2, not to 1.
    list->bossStageClick(stage2);
    // The answer lowers the hub's count; the raid scene then replaces the hub.
    ASSERT_TRUE(stepUntil([&] { return gm_->boss_stage == 2; }, 40));
    EXPECT_EQ(hub_->bossPlayNum(), 2);
    settle();
    EXPECT_EQ(balance("tester", "BO"), 2);
    EXPECT_EQ(engine::Scenes::activeScene(), "Boss");
}

TEST_F(RaidList, APaidEntryCostsMoreEachTimeOfTheDay) {
    registerBossScene();
    gm_->userData.max_stage = 20;
    ASSERT_TRUE(service().subtractVirtualCurrency(ticketOf("tester"), {"BO", 3, ""}).ok());
    gm_->addRuby(100);
    // The count of 3 belongs to the day stored with it, so the day is set to the server's. The
    // fourth entry then costs 27, which leaves 73 of the 100 rubies.
    gm_->lobbyData.bossday = screen_parts::serverDay();
    gm_->lobbyData.bossdaynum = 3;
    settle();
    BossPopup* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(hub_->bossPlayNum(), 0);
    list->bossStageClick(at(*grid(*list).child(0), raid_list_paths::kBg));
    engine::GameObject* dialog = cameraChild("Dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(text(*dialog, "Child/text").find("27"), std::string::npos);
    tap(*dialog, "Child/yesButton");
    settle();
    EXPECT_EQ(gm_->RB, 73);
    EXPECT_EQ(gm_->lobbyData.bossdaynum, 4);
}

// The open yes/no dialogs under the UI camera, oldest first.
std::vector<engine::GameObject*> dialogs() {
    // Children are listed in order, so back() is the dialog opened last, and inactive ones are
    // left out.
    std::vector<engine::GameObject*> out;
    if (engine::GameObject* camera = engine::findObject("UI Root/Camera", true))
        for (engine::GameObject* c : camera->children())
            if (c->name() == "Dialog" && c->activeSelf()) out.push_back(c);
    return out;
}

TEST_F(RaidList, APaidEntryIsPaidOnceHoweverOftenItIsTapped) {
    BossPopup* list = openWithoutTickets();
    ASSERT_NE(list, nullptr);
    engine::GameObject& stage1 = at(*grid(*list).child(0), raid_list_paths::kBg);
    // Two offers open before either is answered; each is accepted twice, the top one first.
    list->bossStageClick(stage1);
    list->bossStageClick(stage1);
    ASSERT_EQ(dialogs().size(), 2u);
    // At most one round per offer. The list is read anew each time, because accepting one offer
    // may close the other as well.
    for (int round = 0; round < 2 && !dialogs().empty(); ++round) {
        engine::GameObject& yes = at(*dialogs().back(), "Child/yesButton");
        EXPECT_TRUE(engine::UIAutomation::tapObject(yes));
        // The result goes unchecked, since the first tap may already have closed the dialog.
        engine::UIAutomation::tapObject(yes);
        world().step();
    }
    EXPECT_TRUE(dialogs().empty());
    // A third tap on the stage after the offers are gone must not charge again: 100 - 10 leaves
    // 90.
    list->bossStageClick(stage1);
    settle();
    EXPECT_EQ(balance("tester", "RB"), 90);
    EXPECT_EQ(gm_->RB, 90);
    EXPECT_EQ(storedRecord<LobbyData>("lobbyData").bossdaynum, 1);
    EXPECT_EQ(gm_->lobbyData.bossdaynum, 1);
    EXPECT_EQ(engine::Scenes::activeScene(), "Boss");
}

TEST_F(RaidList, APaidEntryAnsweredAfterTheListClosedKeepsItsCountButEntersNothing) {
    BossPopup* list = openWithoutTickets();
    ASSERT_NE(list, nullptr);
    list->bossStageClick(at(*grid(*list).child(0), raid_list_paths::kBg));
    ASSERT_EQ(dialogs().size(), 1u);
    ASSERT_TRUE(engine::UIAutomation::tapObject(at(*dialogs()[0], "Child/yesButton")));
    world().step();
    // The list is destroyed one frame after the offer is accepted, and settle then lets the entry
    // run to its end without it.
    engine::destroy(list->gameObject());
    settle();
    EXPECT_NE(engine::Scenes::activeScene(), "Boss");
    EXPECT_EQ(balance("tester", "RB"), 90);
    // The count the store holds is the one the game goes on from: the next entry costs more.
    EXPECT_EQ(storedRecord<LobbyData>("lobbyData").bossdaynum, 1);
    EXPECT_EQ(gm_->lobbyData.bossdaynum, 1);
}

// The paths the controller and the cases take through the list, each as the builder makes it.
TEST_F(RaidList, EveryPathOfTheRaidListTableFindsItsNode) {
    namespace paths = raid_list_paths;
    gm_->userData.max_stage = 20;
    // With one stage unlocked, cell "1" is open and cell "2" is locked, which gives the lock icon
    // path a locked cell to be found in.
    gm_->userData.max_boss_stage = 1;
    BossPopup* list = openList();
    ASSERT_NE(list, nullptr);
    const std::string wanted[] = {
        paths::kChild / paths::kTitle,
        paths::kTicketsPath,
        paths::kChild / paths::kFront / paths::kFriendBtn,
        paths::kGridPath / "1" / paths::kBg / paths::kNum,
        paths::kGridPath / "2" / paths::kLock / paths::kIcon,
    };
    for (const std::string& path : wanted)
        EXPECT_NE(list->gameObject().find(path), nullptr) << path;
}

}  // namespace
