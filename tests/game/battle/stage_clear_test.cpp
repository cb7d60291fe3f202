/*
 * Plays the end of a campaign stage in a real scene, from the clear to the panel, the rewards and
 * the move to the next stage. Each test puts an account at a chosen stage with fieldAt(), triggers
 * the end with clear(), then steps the simulated world and looks at the account data and the scene
 * objects. The account is changed at once, while the panel, rubies and automatic continue come
 * later, so the amount of time stepped between two checks matters. Waits that depend on the game
 * speed are divided by playSpeed.
 */
#include <gtest/gtest.h>

#include "game/battle/campaign_paths.h"
#include "game/battle/game_scene.h"
#include "game/battle/wave_manager.h"
#include "tests/game/battle/game_scene_fixture.h"

namespace {

namespace paths = campaign_paths;

class StageClearTest : public GameSceneTest {
  protected:
    // A scene at `stage` (the best one `maxStage`) whose team is on the field.
    GameScene& fieldAt(std::int64_t stage, std::int64_t maxStage, std::int64_t fuel) {
        // The stage, best stage and fuel are set before openGame() so that the scene starts from
        // them. The check at the end is an EXPECT because ASSERT cannot be used in a function that
        // returns a value.
        GameManager& gm = account(1, fuel);
        gm.userData.stage = stage;
        gm.userData.max_stage = maxStage;
        GameScene& s = openGame();
        pastTitleCard();
        world().stepSeconds(1.0f);
        EXPECT_FALSE(s.allPlayerDead());
        return s;
    }
    GameManager& gm() { return *GameManager::Instance(); }
    void clear(GameScene& s) {
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_NE(s.waveManager.get(), nullptr);
        s.waveManager->nextDay(0.05f, false);
    }
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        // A missing grid gives an empty list, the same as a grid without entries.
        if (engine::GameObject* grid = at(paths::kCameraDayClear / paths::kListGrid))
            for (engine::GameObject* c : grid->children()) out.push_back(c->name());
        return out;
    }
};

TEST_F(StageClearTest, AFirstClearIsSavedAtOnceAndThePanelListsWhatItGave) {
    GameScene& s = fieldAt(3, 3, 5);
    clear(s);
    EXPECT_EQ(gm().userData.stage, 4);
    EXPECT_EQ(gm().userData.max_stage, 4);
    EXPECT_EQ(gm().userData.boxlist, std::vector<std::string>{"1"});
    world().step(10);
    EXPECT_NE(stored("tester", "userData").find("\"max_stage\":4"), std::string::npos)
        << "a first clear does not wait for the save loop";
    world().stepSeconds(0.2f);
    ASSERT_TRUE(shown(paths::kCameraDayClear));
    EXPECT_EQ(listed(), (std::vector<std::string>{"i_gold", "i_box"}));
    world().stepSeconds(1.5f / s.playSpeed + 0.3f);
    EXPECT_TRUE(shown(paths::kCameraDayClear / paths::kScoreStamp));
    EXPECT_EQ(textAt(paths::kCameraDayClear / paths::kScoreComment), "PERFECT!");
}

TEST_F(StageClearTest, TheTenthStageIsJudgedOnItsOwnParAndPaysRubies) {
    GameScene& s = fieldAt(10, 10, 5);
    const int rubies = gm().RB;
    // 79.9 is just below the 80 that a tenth stage allows for an "S"; on the par of an ordinary
    // stage the same time would be a "C".
    s.lapsecs = 79.9f;
    clear(s);
    EXPECT_EQ(gm().userData.stage, 11);
    EXPECT_TRUE(stepUntil([&] { return gm().RB == rubies + 8; }));
    world().stepSeconds(2.0f);
    EXPECT_EQ(textAt(paths::kCameraDayClear / paths::kScoreStamp), "S");
}

TEST_F(StageClearTest, WithoutFuelThePanelGoesBeforeTheNoFuelPopupOpens) {
    engine::Prefs::setInt("autoOn", 1);
    GameScene& s = fieldAt(4, 9, 0);
    clear(s);
    // The middle term is the wait of the automatic continue, which gets shorter as playSpeed
    // rises; the 0.2 s on either side leave room for the panel to open and close.
    world().stepSeconds(0.2f + 4.0f / s.playSpeed + 0.2f);
    EXPECT_TRUE(shown(paths::kCamera / paths::kNoFuelPopup));
    EXPECT_FALSE(shown(paths::kCameraDayClear)) << "no panel under the popup";
    world().stepSeconds(0.5f);
    EXPECT_EQ(at(paths::kCameraDayClear), nullptr) << "the panel is removed";
    ASSERT_TRUE(engine::UIAutomation::tap(paths::kUiRoot / paths::kCamera / paths::kNoFuelPopup /
                                          paths::kChild / paths::kCloseBtn));
    world().stepSeconds(1.0f);
    EXPECT_FALSE(shown(paths::kCamera / paths::kNoFuelPopup));
    EXPECT_EQ(gm().userData.fuel, 0);
    EXPECT_EQ(gm().userData.stage, 5);
}

TEST_F(StageClearTest, APressedNextCancelsTheAutomaticContinueAndTakesOneFuel) {
    engine::Prefs::setInt("autoOn", 1);
    GameScene& s = fieldAt(4, 9, 3);
    clear(s);
    world().stepSeconds(0.5f);
    ASSERT_TRUE(engine::UIAutomation::tap(paths::kUiRoot / paths::kCameraDayClear / paths::kChild /
                                          paths::kNextButton));
    // Eight seconds outlast the automatic continue's 4 / playSpeed, so a continue that was still
    // armed would have fired by now and taken a second fuel. The 3 must have dropped to 2 and no
    // further.
    world().stepSeconds(8.0f);
    EXPECT_EQ(gm().userData.fuel, 2);
    EXPECT_EQ(textAt(paths::kHudDayNum), "1 - 5");
    EXPECT_FALSE(shown(paths::kCameraDarkEffect));
    EXPECT_EQ(at(paths::kCameraDayClear), nullptr);
}

TEST_F(StageClearTest, ARepeatedBattleKeepsTheStageAndPaysOnlyGold) {
    GameScene& s = fieldAt(10, 25, 3);
    // The flag is set once the scene is open and before the clear. Stage 10 would otherwise lead
    // to 11 and pay rubies.
    gm().repeatBattle = 1;
    const std::int64_t gold = gm().userData.gold;
    clear(s);
    EXPECT_EQ(gm().userData.stage, 10);
    EXPECT_EQ(gm().userData.max_stage, 25);
    EXPECT_EQ(gm().userData.gold, gold + 2);
    world().stepSeconds(0.3f);
    EXPECT_EQ(listed(), std::vector<std::string>{"i_gold"});
}

}  // namespace
