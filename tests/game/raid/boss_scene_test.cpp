// The raid scene with a signed-in manager on an in-memory backend: the friends' records in
// arrival order and the watchdog with its one refund, the count-in, the time limit, the result
// decided once with its loot, unlock, bolt bonus and save, and answers that come too late.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/ui/automation.h"
#include "engine/ui/input.h"
#include "engine/ui/label.h"
#include "game/battle/register.h"
#include "game/core/data/record_json.h"
#include "game/core/register.h"
#include "game/core/widgets/health_bar.h"
#include "game/raid/boss_enemy.h"
#include "game/raid/boss_scene.h"
#include "game/raid/boss_user.h"
#include "game/raid/raid_paths.h"
#include "game/raid/register.h"
#include "tests/game/battle/battle_scene_fixture.h"

namespace {

namespace paths = raid_paths;

// A case calls account first, puts friends into gm.Friends if it wants them, and then opens the
// scene, which asks for the friends' records as it opens.
class BossSceneTest : public BattleSceneTest {
  protected:
    BossSceneTest() { registerRaid(); }

    // Signs in with robot "1" leading the team, at raid stage `stage`.
    GameManager& account(std::int64_t stage = 1) {
        GameManager& gm = launchSignedIn();
        gm.userData.teamlist = {"1"};
        gm.robotList.insert_or_assign("1", RobotData{});
        // The stage fought and the highest stage start out equal, so a win raises the record by
        // one: account(1) ends at 2, account(5) at 6.
        gm.boss_stage = stage;
        gm.userData.max_boss_stage = stage;
        return gm;
    }

    // Another player with robot `key` leading a stored team; answers the raid friend entry.
    backend::FriendInfo friendWith(const std::string& id, const std::string& key,
                                   const std::string& name) {
        UserData u;
        u.teamlist = {key};
        // Records are stored under the id the case chose, but the friend entry carries the
        // backend's own id, because the scene asks for the records by that one.
        store(id, "userData", RecordJson::write(u));
        RobotMap robots;
        robots.insert_or_assign(key, RobotData{});
        store(id, "robotList", RecordJson::writeMap(robots));
        backend::FriendInfo f;
        f.friendPlayerId = backendIdOf(id);
        f.titleDisplayName = name;
        return f;
    }
    // A friend whose records can never be read.
    static backend::FriendInfo unreadable() {
        backend::FriendInfo f;
        // No player has this id, so no records come back and the scene is left waiting until its
        // watchdog acts.
        f.friendPlayerId = "NO-SUCH-PLAYER";
        f.titleDisplayName = "ghost";
        return f;
    }

    BossScene& open() { return openScene<BossScene>(kBossSceneName); }

    // The first label at or under the path.
    std::string textAt(const std::string& path) {
        engine::GameObject* o = at(path);
        // The search includes inactive objects, so a text can be read while its popup is hidden;
        // whether it is visible has to be asked through shown.
        auto* l = o ? o->getComponentInChildren<engine::UILabel>(true) : nullptr;
        return l ? l->text() : "<none>";
    }
    std::vector<std::string> robotNames(BossScene& s) {
        std::vector<std::string> out;
        for (engine::GameObject* c : s.RobotLayer->children()) out.push_back(c->name());
        return out;
    }
    // Steps until the count-in has let the robots fight.
    void untilFight(BossScene& s) {
        // The end of the count-in is the label going inactive. 800 steps are 20 s; running out is
        // not reported here, so the checks that follow have to catch it.
        stepUntil([&] { return s.ReadyCount && !s.ReadyCount->gameObject().activeSelf(); }, 800);
    }
    BossEnemy* boss(BossScene& s) {
        return s.enemyList.empty() ? nullptr : BossEnemy::of(s.enemyList[0].get());
    }
    // The leader keeps standing whatever the boss does.
    static void unbeatable(BossScene& s) {
        // Does nothing while the leader is not fielded yet, so call it after the friends have
        // arrived. MaxHealth goes up before setHp so that the new health does not exceed it.
        if (BossUser* u = s.mainPlayer.get()) {
            u->MaxHealth = 1e12f;
            u->setHp(1e12);
            u->def = 0.95f;
        }
    }
};

TEST_F(BossSceneTest, EveryPathOfTheRaidsTableFindsItsNode) {
    account();
    open();
    const std::string built[] = {
        paths::kCamera / paths::kBossScene,
        paths::kFieldRobots,
        paths::kField / paths::kOtherRobotLayer,
        paths::kHudTimerText,
        paths::kCameraHud / paths::kBossHealthBar,
        paths::kCameraHud / paths::kReadyCount,
        paths::kCameraHud / paths::kBoosterBtn / paths::kNum,
        paths::kCameraLostText,
        paths::kCameraGameClear / paths::kChild / paths::kLobbyButton,
        paths::kCameraLootGrid,
        paths::kCameraGameClear / paths::kChild / paths::kList / paths::kScroll / paths::kItem,
    };
    for (const std::string& path : built) EXPECT_NE(at(path), nullptr) << path;
}

TEST_F(BossSceneTest, WithoutFriendsOnlyTheLeaderFightsAndTheCountInComesAfterASecond) {
    account();
    BossScene& s = open();
    // No friend is asked, so there is nothing to wait for: the leader stands as soon as the scene
    // is open, and the watchdog is not running.
    EXPECT_EQ(robotNames(s), (std::vector<std::string>{"char1"}));
    EXPECT_TRUE(shown(paths::kHudSkillLayer / "skill1"));
    EXPECT_EQ(s.mainPlayer.get(), BossUser::of(s.RobotLayer->children()[0]));
    EXPECT_FALSE(s.isInvoking("watchStep"));
    EXPECT_EQ(s.ReadyCount->text(), "");
    world().stepSeconds(0.9f);
    EXPECT_EQ(s.ReadyCount->text(), "");
    // 0.9 + 0.2 = 1.1 s is just past the 1 s pause. The next 0.2 s reach 1.3 s, past the summon at
    // about 1.1 s, and 2.0 s more reach 3.3 s, while GO is up.
    world().stepSeconds(0.2f);
    EXPECT_EQ(s.ReadyCount->text(), "READY");
    EXPECT_TRUE(s.BossHealthBar->gameObject().activeSelf());
    world().stepSeconds(0.2f);
    ASSERT_NE(boss(s), nullptr) << "summoned 0.1 s into the count-in";
    EXPECT_TRUE(s.enemyList[0]->activeSelf());
    EXPECT_TRUE(s.mainPlayer->stopupdate) << "robots wait for GO";
    world().stepSeconds(2.0f);
    EXPECT_EQ(s.ReadyCount->text(), "GO");
    untilFight(s);
    EXPECT_FALSE(s.mainPlayer->stopupdate);
    // A second count-in call changes nothing.
    s.ReadyCount->gameObject().setActive(true);
    s.ReadyCount->setText("READY");
    // If the second call were taken, it would summon another boss and enemyList would hold two.
    s.BossStart();
    EXPECT_EQ(s.enemyList.size(), 1u);
}

TEST_F(BossSceneTest, FriendsFightInArrivalOrderBeforeTheLeaderAndNoAlertComes) {
    GameManager& gm = account();
    gm.Friends = {friendWith("f1", "2", "ab."), friendWith("f2", "3", "Lee")};
    const int tickets = balance("tester", "BO");
    BossScene& s = open();
    // Three robots are the two friends and the leader, which joins after the last answer and so
    // stands last in the layer.
    stepUntil([&] { return s.RobotLayer->children().size() == 3; });
    EXPECT_EQ(robotNames(s), (std::vector<std::string>{"char2", "char3", "char1"}));
    for (const char* slot : {"skill2", "skill3", "skill1"})
        EXPECT_TRUE(shown(paths::kHudSkillLayer / slot)) << slot;
    engine::GameObject* tag = s.RobotLayer->children()[0]->find(paths::kUserName);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->getComponentInChildren<engine::UILabel>(true)->text(), "ab");
    EXPECT_FALSE(BossUser::of(s.RobotLayer->children()[0])->mainRobo);
    EXPECT_TRUE(BossUser::of(s.RobotLayer->children()[2])->mainRobo);
    unbeatable(s);
    // 18 s goes past the watchdog's 16.5 s. The leader is made unbeatable first so that its fall
    // cannot end the raid before that.
    world().stepSeconds(18.0f);
    EXPECT_FALSE(shown("Camera/AlertDialog"));
    EXPECT_EQ(balance("tester", "BO"), tickets);
}

TEST_F(BossSceneTest, MoreThanFiveFriendsAskFiveAndTheFifthArrivalStarts) {
    GameManager& gm = account();
    for (int i = 0; i < 6; ++i)
        gm.Friends.push_back(friendWith("f" + std::to_string(i), std::to_string(2 + i), "p"));
    BossScene& s = open();
    // Six friends are listed and five are asked. The fifth answer brings the leader, so the layer
    // ends up with 5 + 1 = 6 robots.
    EXPECT_EQ(s.friendsAsked(), 5u);
    stepUntil([&] { return s.mainPlayer.get() != nullptr; });
    EXPECT_EQ(s.RobotLayer->children().size(), 6u);
    EXPECT_EQ(s.RobotLayer->children().back()->name(), "char1");
}

TEST_F(BossSceneTest, MissingRecordsAt16AndAHalfSecondsGiveTheTicketBackOnce) {
    GameManager& gm = account();
    gm.Friends = {friendWith("f1", "2", "one"), unreadable()};
    const int tickets = balance("tester", "BO");
    BossScene& s = open();
    // Opening may already have used up two frames of 1/40 s, hence the 2 / 40. The case stops 0.1
    // s before the limit and then steps 0.2 s across it.
    world().stepSeconds(16.5f - 0.1f - 2 / 40.0f);
    EXPECT_FALSE(shown("Camera/AlertDialog"));
    EXPECT_EQ(s.mainPlayer.get(), nullptr) << "the leader waits for every friend";
    world().stepSeconds(0.2f);
    ASSERT_TRUE(shown("Camera/AlertDialog"));
    EXPECT_EQ(textAt("Camera/AlertDialog/Child/text"),
              "친구들 데이터 정보를 가져오지 못하였습니다. 재접속 바랍니다.");
    engine::GameObject* ok = at("Camera/AlertDialog/Child/yesButton");
    ASSERT_NE(ok, nullptr);
    // Both taps land with no frame in between, so the alert has no time to go away and the refund
    // itself must be limited to one.
    engine::UIAutomation::tapObject(*ok);
    engine::UIAutomation::tapObject(*ok);
    world().step(3);
    EXPECT_TRUE(s.refunded());
    EXPECT_EQ(sentCount(gm, "addVirtualCurrency"), 1) << "one ticket, however often tapped";
    EXPECT_EQ(balance("tester", "BO"), tickets + 1);
}

TEST_F(BossSceneTest, RecordsArrivingAfterTheAlertStartTheRaidAndGiveNoTicketBack) {
    GameManager& gm = account();
    gm.Friends = {unreadable()};
    BossScene& s = open();
    world().stepSeconds(17.0f);
    ASSERT_TRUE(shown("Camera/AlertDialog"));
    // The missing records come after all (as a late answer would).
    s.onFriendRecords("NO-SUCH-PLAYER", {});
    EXPECT_NE(s.mainPlayer.get(), nullptr);
    engine::UIAutomation::tapObject(*at("Camera/AlertDialog/Child/yesButton"));
    world().step(3);
    EXPECT_FALSE(s.refunded());
    EXPECT_EQ(sentCount(gm, "addVirtualCurrency"), 0);
}

TEST_F(BossSceneTest, TheTimeBarCountsDownFromFourSecondsAndTheRaidIsLostAt63) {
    account(20);
    BossScene& s = open();
    EXPECT_EQ(textAt(paths::kHudTimerText), "60/60");
    // Allowing for two frames of opening, this stops 0.05 s before the first tick at 4 s. The bar
    // falls from 60 to 59 there and, at one a second, reaches 0 at 4 + 59 = 63 s.
    world().stepSeconds(3.95f - 2 / 40.0f);
    EXPECT_EQ(s.secondsLeft(), 60);
    world().stepSeconds(0.1f);
    EXPECT_EQ(s.secondsLeft(), 59);
    EXPECT_EQ(textAt(paths::kHudTimerText), "59/60");
    // The time limit must be what ends the raid, so the leader may not fall before it.
    unbeatable(s);
    world().stepSeconds(62.9f - 4.0f);
    EXPECT_FALSE(s.game_over);
    world().stepSeconds(0.2f);
    EXPECT_TRUE(s.game_over);
    EXPECT_EQ(textAt(paths::kHudTimerText), "0/60");
    world().stepSeconds(0.4f);
    EXPECT_TRUE(shown(paths::kCameraGameOver));
    EXPECT_EQ(textAt(paths::kCameraLostText), "보스 레이드에서 패배하였습니다.");
    EXPECT_FALSE(shown(paths::kCameraGameClear));
    // The popup stays: the back key finds it and cannot close it.
    engine::Input::backKey();
    world().step(20);
    EXPECT_TRUE(shown(paths::kCameraGameOver));
}

TEST_F(BossSceneTest, AWinIsDecidedOnceCreditsTheLootAndSavesTheRecord) {
    GameManager& gm = account(1);
    TreasureExcel row;
    row.value = 10;
    gm.TreasureExcels.insert_or_assign("25", row);
    // The row value 10 times the 2 held makes 20 %, a fifth, which is the division by 5 further
    // down. Without drops that is 150 / 5 = 30, listed as 180 in all.
    gm.TreasureList.insert_or_assign("25", TreasureData{2, 0});
    const std::int64_t bolt0 = gm.userData.bolt;
    BossScene& s = open();
    untilFight(s);
    unbeatable(s);
    BossEnemy* b = boss(s);
    ASSERT_NE(b, nullptr);
    b->OnAttacked("", 1e9f, 1, false, false);
    EXPECT_EQ(gm.userData.kills, 1);
    ASSERT_TRUE(stepUntil([&] { return shown(paths::kCameraGameClear); }, 200));
    EXPECT_FALSE(s.enemyList[0]->activeSelf());
    // Stage 1's reward is 150 bolts; drops may add some. The artefact adds 10 × 2 % of them.
    const std::int32_t listed = s.rootList.at("i_bolt");
    const std::int64_t bonus = gm.userData.bolts;
    EXPECT_EQ(bonus, (listed - bonus) / 5);
    EXPECT_GE(listed - bonus, 150);
    // The amount listed already contains the bonus, so the player's bolts grow by listed and not
    // by listed plus bonus.
    EXPECT_EQ(gm.userData.bolt, bolt0 + listed);
    EXPECT_EQ(gm.userData.max_boss_stage, 2);
    engine::GameObject* grid = at(paths::kCameraLootGrid);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->children().size(), s.rootList.size());
    EXPECT_EQ(grid->children()[0]->name(), "i_bolt");
    EXPECT_EQ(textAt(paths::kCameraLootGrid / "i_bolt" / paths::kNum),
              "x " + std::to_string(listed));

    // The last robot falling afterwards changes nothing.
    const auto loot = s.rootList;
    // A lost result and a second boss death are both sent after the win. Either one taking effect
    // would show as another popup, other loot or a record of 3.
    s.gameOver(false);
    s.BossDie(*s.enemyList[0]);
    world().stepSeconds(1.0f);
    EXPECT_FALSE(shown(paths::kCameraGameOver));
    EXPECT_EQ(s.rootList.size(), loot.size());
    EXPECT_EQ(s.rootList.at("i_bolt"), listed);
    EXPECT_EQ(gm.userData.max_boss_stage, 2);

    // The save loop writes what the win gave.
    world().stepSeconds(6.0f);
    const std::string saved = stored("tester", "userData");
    EXPECT_NE(saved.find("\"max_boss_stage\":2"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"bolt\":" + std::to_string(bolt0 + listed)), std::string::npos) << saved;
}

TEST_F(BossSceneTest, AWonRaidsRubiesAndItsRecordAreWrittenTogetherAtOnce) {
    // Stage 5's boss gives 20 rubies; no drop gives rubies.
    GameManager& gm = account(5);
    const int rubies0 = balance("tester", "RB");
    BossScene& s = open();
    untilFight(s);
    unbeatable(s);
    BossEnemy* b = boss(s);
    ASSERT_NE(b, nullptr);
    b->OnAttacked("", 1e9f, 1, false, false);
    ASSERT_TRUE(stepUntil([&] { return shown(paths::kCameraGameClear); }, 200));
    ASSERT_EQ(s.rootList.at("i_ruby"), 20);
    // Well before the save loop's next tick, both are on the backend.
    world().stepSeconds(0.5f);
    // The rubies are a currency on the backend and not part of the saved record, so the balance
    // there, the manager's RB and the record are checked one by one.
    EXPECT_EQ(balance("tester", "RB"), rubies0 + 20);
    EXPECT_EQ(gm.RB, rubies0 + 20);
    const std::string saved = stored("tester", "userData");
    EXPECT_NE(saved.find("\"max_boss_stage\":6"), std::string::npos) << saved;
}

TEST_F(BossSceneTest, ALostRaidSavesNothing) {
    GameManager& gm = account(20);
    BossScene& s = open();
    untilFight(s);
    // Taken after the count-in, so that a save from sign-in or from the start of the raid is not
    // mistaken for one caused by the loss.
    const std::string before = stored("tester", "userData");
    s.gameOver(false);
    // 7 s is longer than the save loop's 5 s, so a save waiting for its turn would have been
    // written by now.
    world().stepSeconds(7.0f);
    EXPECT_TRUE(shown(paths::kCameraGameOver));
    EXPECT_EQ(gm.userData.max_boss_stage, 20);
    EXPECT_EQ(stored("tester", "userData"), before);
}

TEST_F(BossSceneTest, AnswersAfterTheSceneIsGoneDoNothing) {
    GameManager& gm = account();
    gm.Friends = {friendWith("f1", "2", "one")};
    BossScene& s = open();
    engine::GameObject* layer = s.RobotLayer.get();
    // The case depends on the request still being under way here; destroying the controller then
    // leaves the answer without a scene to act on.
    ASSERT_TRUE(layer->children().empty()) << "the answer comes in a later frame";
    engine::destroy(s.gameObject());
    world().step(5);
    EXPECT_EQ(BossScene::current(), nullptr);
    EXPECT_EQ(engine::findObject(paths::kUiRoot / paths::kFieldRobots / "char2", true), nullptr);
}

TEST_F(BossSceneTest, TheRefundAlertOfAGoneSceneGivesNothing) {
    GameManager& gm = account();
    gm.Friends = {unreadable()};
    BossScene& s = open();
    world().stepSeconds(17.0f);
    ASSERT_TRUE(shown("Camera/AlertDialog"));
    engine::GameObject* alert = at("Camera/AlertDialog");
    alert->setParent(nullptr, true);  // the alert outlives the scene's controller
    engine::destroy(s.gameObject());
    world().step(2);
    // The button can still be pressed, but the scene that would have given the ticket back is
    // gone.
    engine::UIAutomation::tapObject(*alert->find("Child/yesButton"));
    world().step(3);
    EXPECT_EQ(sentCount(gm, "addVirtualCurrency"), 0);
}

TEST_F(BossSceneTest, QuittingThroughThePauseDialogSavesAndGivesNoTicketBack) {
    GameManager& gm = account(20);
    const int tickets = balance("tester", "BO");
    BossScene& s = open();
    untilFight(s);
    s.mainPlayer->ShieldBtnClick();  // an item spent during the raid stays spent
    // Read after the press, so this is the count with the shield already spent, and the saved
    // record must match it.
    const std::int64_t shields = gm.userData.shield;
    s.pauseClick(nullptr);
    engine::GameObject* dialog = s.pauseDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(textAt("Camera/Dialog/Child/text"), "보스 레이드를 종료 하시겠습니까?");
    s.pauseClick(nullptr);
    EXPECT_EQ(s.pauseDialog(), dialog) << "one pause dialog at a time";
    engine::UIAutomation::tapObject(*dialog->find("Child/yesButton"));
    // 6 s covers leaving the raid and one round of the save loop.
    world().stepSeconds(6.0f);
    const std::string saved = stored("tester", "userData");
    EXPECT_NE(saved.find("\"shield\":" + std::to_string(shields)), std::string::npos) << saved;
    EXPECT_EQ(balance("tester", "BO"), tickets);
    EXPECT_EQ(sentCount(gm, "addVirtualCurrency"), 0);
}

TEST_F(BossSceneTest, PausingTheApplicationOverAResultOpensNoDialog) {
    account(20);
    BossScene& s = open();
    untilFight(s);
    // Pausing and resuming stands for the application going to the background and coming back,
    // which opens the pause dialog during a raid.
    engine::Engine::instance().setPaused(true);
    engine::Engine::instance().setPaused(false);
    ASSERT_NE(s.pauseDialog(), nullptr) << "a raid in play pauses";
    engine::destroy(*s.pauseDialog());
    // The steps let the destroyed dialog go, so that the check at the end cannot meet the old one.
    world().step(2);
    s.gameOver(false);
    world().stepSeconds(0.5f);
    ASSERT_TRUE(shown(paths::kCameraGameOver));
    engine::Engine::instance().setPaused(true);
    engine::Engine::instance().setPaused(false);
    world().step(2);
    EXPECT_EQ(s.pauseDialog(), nullptr);
}

TEST_F(BossSceneTest, ItemButtonsDoNothingOnceTheLeaderIsDead) {
    GameManager& gm = account(20);
    BossScene& s = open();
    untilFight(s);
    // A copy of the whole record, since gm.userData itself would change with a spent item.
    const UserData before = gm.userData;
    s.mainPlayer->OnAttacked(std::string(), 1e12, 1, false);
    ASSERT_TRUE(s.mainPlayer->dead);
    s.BoosterBtnClick(nullptr);
    s.ShieldBtnClick(nullptr);
    s.BombClick(nullptr);
    EXPECT_EQ(gm.userData.booster, before.booster);
    EXPECT_EQ(gm.userData.shield, before.shield);
    EXPECT_EQ(gm.userData.bomb, before.bomb);
    // Its death ends the raid once the animation is over.
    ASSERT_TRUE(stepUntil([&] { return shown(paths::kCameraGameOver); }, 200));
}

}  // namespace
