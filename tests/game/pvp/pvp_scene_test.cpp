// The duel scene on an in-memory backend: the opponent search on the "stat" board around the
// player, the fallback opponent after the 16.5 s wait, the count-in, the result decided once,
// the "pvp" score, UserData::pvpnum and "userData" saved, and the ways back to the hub.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/core/scene.h"
#include "engine/ui/automation.h"
#include "engine/ui/label.h"
#include "game/battle/register.h"
#include "game/core/data/record_json.h"
#include "game/core/register.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/pvp/pvp_other.h"
#include "game/pvp/pvp_paths.h"
#include "game/pvp/pvp_scene.h"
#include "game/pvp/pvp_user.h"
#include "game/pvp/register.h"
#include "tests/game/battle/battle_scene_fixture.h"

namespace {

// A case calls account first, then rival if it wants one, then openDuel, because the scene
// searches for its opponent around the signed-in player's place on the board.
class PvpSceneTest : public BattleSceneTest {
  protected:
    PvpSceneTest() { registerPvp(); }

    // Signs in with robot "1" as the whole team, ranked on "stat" with `power`.
    GameManager& account(std::int32_t power = 1000) {
        GameManager& gm = launchSignedIn();
        gm.userData.teamlist = {"1"};
        gm.robotList.insert_or_assign("1", RobotData{});
        // The score goes straight to the backend with the player's own ticket. The default 1000
        // lies under a rival's 1100, so the two stand next to each other on the board.
        EXPECT_TRUE(service().updateStatistics(ticketOf("tester"), {{"stat", power}}).ok());
        return gm;
    }

    // Another player with the given team on "stat"; `robots` the keys of its robot records.
    void rival(const std::string& id, const std::string& name, std::vector<std::string> team,
               std::vector<std::string> robots, std::int32_t power = 1100) {
        // Team and robot records are given separately so that a case can make them disagree, such
        // as a team of "3" with no robots at all.
        UserData u;
        u.teamlist = std::move(team);
        RobotMap list;
        for (const auto& k : robots) list.insert_or_assign(k, RobotData{});
        backend::NewPlayer p;
        p.customId = id;
        p.displayName = name;
        p.publicData = {{"userData", RecordJson::write(u)},
                        {"robotList", RecordJson::writeMap(list)}};
        p.statistics = {{"stat", power}};
        // An ASSERT in a void helper leaves the helper and not the calling case, so after a
        // failure here the case runs on without its rival.
        ASSERT_TRUE(service().createPlayers({p}).ok());
    }

    PvpScene& openDuel() { return openScene<PvpScene>(kPvpSceneName); }

    std::vector<std::string> namesIn(engine::GameObject* layer) {
        std::vector<std::string> out;
        if (layer)
            for (engine::GameObject* c : layer->children()) out.push_back(c->name());
        return out;
    }
    std::string text(const engine::Ref<engine::UILabel>& l) { return l ? l->text() : "<none>"; }
    bool shown(const engine::Ref<engine::UILabel>& l) {
        return l && l->gameObject().activeInHierarchy();
    }
    std::int32_t pvpScore() {
        backend::LeaderboardAroundPlayerRequest req;
        req.statisticName = "pvp";
        // One result around the player is the player's own entry. A failed request or an empty
        // board gives -1, which cannot be mistaken for the expected scores of 40 and 45.
        req.maxResultsCount = 1;
        auto r = service().getLeaderboardAroundPlayer(ticketOf("tester"), req);
        return r.ok() && !r.value().entries.empty() ? r.value().entries.front().statValue : -1;
    }
    // Runs until the count-in has started every robot (teams built, 1 s, READY 2 s, GO 0.5 s).
    void pastCountIn(PvpScene& s) {
        // The limit is 800 steps, 20 s at 40 steps a second, so it also covers a duel without a
        // rival, where the opponent comes after the 16.5 s wait.
        ASSERT_TRUE(stepUntil([&] { return s.pvpAlreadyStart; }, 40 * 20));
        world().stepSeconds(2.6f);
    }
};

TEST_F(PvpSceneTest, EveryPathOfTheDuelsTableFindsItsNode) {
    account();
    openDuel();
    namespace paths = pvp_paths;
    // The case takes no step of its own between opening and looking, so these nodes must come with
    // the scene and not with the opponent.
    const std::string built[] = {
        paths::kCamera / paths::kPvpScene,
        paths::kFieldRobots,
        paths::kField / paths::kOtherRobotLayer,
        paths::kField / paths::kDamageLayer / paths::kDamageNum,
        paths::kCameraHud / paths::kUserName,
        paths::kCameraHud / paths::kOtherName,
        paths::kCameraHud / paths::kReadyCount,
        paths::kCameraHud / paths::kAutoBtn,
        paths::kCameraHud / paths::kBombBtn / paths::kNum,
        paths::kHudSkillLayer,
        paths::kCamera / paths::kEffects / paths::kBombPilot,
        paths::kCameraResult / paths::kDes / paths::kText,
        paths::kCameraResult / paths::kOkButton,
        paths::kCameraResult / paths::kLobbyButton,
    };
    for (const std::string& path : built) EXPECT_NE(at(path), nullptr) << path;
}

TEST_F(PvpSceneTest, AnOpponentFromTheStatBoardIsReadAndBothTeamsCountIn) {
    account();
    rival("rival", "적수.", {"5", "6"}, {"5", "6"});
    PvpScene& s = openDuel();
    ASSERT_TRUE(stepUntil([&] { return !s.Other_RobotLayer->children().empty(); }));
    EXPECT_EQ(namesIn(s.Other_RobotLayer.get()), (std::vector<std::string>{"char5", "char6"}));
    EXPECT_EQ(namesIn(s.RobotLayer.get()), std::vector<std::string>{"char1"});
    EXPECT_EQ(text(s.OtherName), "적수");
    EXPECT_FALSE(s.AiStart);
    EXPECT_FALSE(shown(s.OtherName)) << "the names show from the count-in on";
    auto* lead = s.Other_RobotLayer->children()[0]->getComponent<PvpOther>();
    ASSERT_NE(lead, nullptr);
    EXPECT_TRUE(lead->mainRobo);
    EXPECT_FALSE(s.Other_RobotLayer->children()[1]->getComponent<PvpOther>()->mainRobo);

    // READY, 2 s later GO, 0.5 s later every robot fights.
    world().stepSeconds(1.05f);
    EXPECT_EQ(text(s.ReadyCount), "READY");
    EXPECT_TRUE(shown(s.OtherName));
    world().stepSeconds(2.0f);
    EXPECT_EQ(text(s.ReadyCount), "GO");
    EXPECT_TRUE(lead->stopupdate);
    world().stepSeconds(0.5f);
    EXPECT_FALSE(shown(s.ReadyCount));
    EXPECT_FALSE(lead->stopupdate);
    EXPECT_FALSE(s.mainPlayer->stopupdate);
    // The wait ends with the hidden label; no fallback comes later.
    world().stepSeconds(14.0f);
    EXPECT_FALSE(s.AiStart);
}

struct FallbackCase {
    const char* name;
    // Takes the base fixture because PvpFallback is declared further down; the rows of kFallbacks
    // cast it back to reach addRival.
    std::function<void(PvpSceneTest&)> board;
    // The opponent is replaced at once (else after the 16.5 s wait).
    bool atOnce;
};

class PvpFallback : public PvpSceneTest, public ::testing::WithParamInterface<FallbackCase> {
  public:
    // rival is protected and the table's lambdas are no members of a fixture, so this public
    // method passes the call on. The id doubles as the display name.
    void addRival(const std::string& id, std::vector<std::string> team,
                  std::vector<std::string> robots) {
        rival(id, id, std::move(team), std::move(robots));
    }
};

TEST_P(PvpFallback, TheOpponentIsACopyOfTheOwnTeamNamedAIRobot) {
    const FallbackCase& c = GetParam();
    GameManager& gm = account();
    c.board(*this);
    const int readsBefore = sentCount(gm, "getUserData");
    PvpScene& s = openDuel();
    if (!c.atOnce) {
        // 16.3 s is short of the wait and 16.3 + 0.4 = 16.7 s is past it, so the checks enclose
        // the 16.5 s mark from both sides.
        world().stepSeconds(16.3f);
        EXPECT_FALSE(s.AiStart) << "the wait lasts 16.5 s";
        EXPECT_TRUE(s.Other_RobotLayer->children().empty());
        world().stepSeconds(0.4f);
    } else {
        world().stepSeconds(1.0f);
    }
    EXPECT_TRUE(s.AiStart);
    EXPECT_EQ(text(s.OtherName), "AI Robot");
    EXPECT_EQ(namesIn(s.Other_RobotLayer.get()), std::vector<std::string>{"char1"});
    EXPECT_EQ(namesIn(s.RobotLayer.get()), std::vector<std::string>{"char1"})
        << "the player's team is built once";
    if (std::string(c.name) == "OnlyThePlayerOnTheBoard") {
        EXPECT_EQ(sentCount(gm, "getUserData"), readsBefore) << "no records are asked for";
    }
    // A late answer changes nothing.
    s.onOtherRecords({{"userData", "{\"teamlist\":[\"9\"]}"}, {"robotList", "{\"9\":{}}"}}, "late");
    world().stepSeconds(1.0f);
    EXPECT_EQ(text(s.OtherName), "AI Robot");
    EXPECT_EQ(namesIn(s.Other_RobotLayer.get()), std::vector<std::string>{"char1"});
}

// Three ways to end up without a usable opponent. A rival with a team but no robot records is
// replaced at once, while an empty board and a rival with an empty team both run through the whole
// wait.
const FallbackCase kFallbacks[] = {
    {"OnlyThePlayerOnTheBoard", [](PvpSceneTest&) {}, false},
    {"ARivalWithoutRobots",
     [](PvpSceneTest& t) { static_cast<PvpFallback&>(t).addRival("norobots", {"3"}, {}); }, true},
    {"ARivalWithAnEmptyTeam",
     [](PvpSceneTest& t) { static_cast<PvpFallback&>(t).addRival("noteam", {}, {"3"}); }, false},
};

INSTANTIATE_TEST_SUITE_P(Board, PvpFallback, ::testing::ValuesIn(kFallbacks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PvpSceneTest, RecordsInTheLastSecondOfTheWaitFieldOneTeamOnEachSide) {
    account();
    PvpScene& s = openDuel();
    // 16.0 s leaves half a second of the wait. The board holds just the player, so the case has to
    // hand the records over itself.
    world().stepSeconds(16.0f);
    ASSERT_FALSE(s.AiStart);
    UserData u;
    u.teamlist = {"5"};
    RobotMap list;
    list.insert_or_assign("5", RobotData{});
    s.onOtherRecords(
        {{"userData", RecordJson::write(u)}, {"robotList", RecordJson::writeMap(list)}}, "늦게.");
    // The count-in starts 1 s after the records, at 17.0 s, so the end of the wait at 16.5 s falls
    // in between. Stepping to 17.5 s passes both; a fallback on top would leave a second robot in
    // a layer.
    world().stepSeconds(1.5f);
    EXPECT_FALSE(s.AiStart);
    EXPECT_EQ(text(s.OtherName), "늦게");
    EXPECT_EQ(namesIn(s.Other_RobotLayer.get()), std::vector<std::string>{"char5"});
    EXPECT_EQ(namesIn(s.RobotLayer.get()), std::vector<std::string>{"char1"});
}

TEST(PvpSceneNames, AThreeCharacterNameEndingInADotDropsTheDot) {
    // The length counts characters, not bytes: 가나. takes 7 bytes in UTF-8 and still loses its dot,
    // as AB. does. Two or four characters with a dot, and three without one, stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"가나.", "가나"}, {"AB.", "AB"}, {"ABC.", "ABC."}, {"A.", "A."}, {"가나다", "가나다"}};
    for (const auto& [name, shownAs] : cases) EXPECT_EQ(PvpScene::shownName(name), shownAs) << name;
}

struct ResultCase {
    const char* name;
    bool win;
    const char* text;
    // The "pvp" score after the result, from a start of 40: a win adds 5, a loss adds nothing.
    std::int32_t scoreAfter;
    // The result's button that leads back to the hub.
    std::string_view button;
};

class PvpResult : public PvpSceneTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(PvpResult, TheResultIsDecidedOnceCountedSavedAndScored) {
    const ResultCase& c = GetParam();
    GameManager& gm = account();
    ASSERT_TRUE(service().updateStatistics(ticketOf("tester"), {{"pvp", 40}}).ok());
    gm.userData.pvpnum = 7;
    PvpScene& s = openDuel();
    pastCountIn(s);
    EXPECT_EQ(pvpScore(), 40) << "the score is written back unchanged when the teams are built";
    // The second call claims the opposite result. If it were taken, pvpnum would be 9 and the
    // popup or the score could follow the wrong side.
    s.gameOver(c.win);
    s.gameOver(!c.win);
    EXPECT_EQ(gm.userData.pvpnum, 8);
    EXPECT_TRUE(s.game_over);
    EXPECT_FALSE(s.Game_Over->activeSelf()) << "the popup comes 0.3 s later";
    world().stepSeconds(0.35f);
    ASSERT_TRUE(s.Game_Over->activeSelf());
    engine::GameObject* label = s.Game_Over->find(pvp_paths::kResultText);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getComponent<engine::UILabel>()->text(), c.text);
    // The save loop writes "userData" within 5 s; one score post after the result.
    world().stepSeconds(5.5f);
    // Read from the backend and not from the manager, since pvpnum has been 8 in memory from the
    // result on and the save comes later.
    EXPECT_NE(stored("tester", "userData").find("\"pvpnum\":8"), std::string::npos);
    EXPECT_EQ(pvpScore(), c.scoreAfter);

    // The back key leaves the result open; its buttons lead to the hub.
    engine::UIAutomation::backKey();
    world().step(20);
    EXPECT_TRUE(s.Game_Over->activeSelf());
    ASSERT_TRUE(
        engine::UIAutomation::tap(pvp_paths::kUiRoot / pvp_paths::kCameraResult / c.button));
    EXPECT_TRUE(stepUntil([&] { return engine::Scenes::activeScene() == "Lobby"; }));
}

const ResultCase kResults[] = {
    {"Win", true, "PVP에서 승리하여 점수 5점을 얻었습니다.", 45, pvp_paths::kOkButton},
    {"Loss", false, "PVP에서 패배하여 점수를 얻지 못했습니다.", 40, pvp_paths::kLobbyButton},
};

INSTANTIATE_TEST_SUITE_P(Ends, PvpResult, ::testing::ValuesIn(kResults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PvpSceneTest, TheLastRobotOfASideFinishingItsDeathDecidesTheDuel) {
    account();
    rival("rival", "rival", {"5", "6"}, {"5", "6"});
    PvpScene& s = openDuel();
    pastCountIn(s);
    ASSERT_EQ(s.Other_RobotLayer->children().size(), 2u);
    auto* first = s.Other_RobotLayer->children()[0]->getComponent<PvpOther>();
    auto* second = s.Other_RobotLayer->children()[1]->getComponent<PvpOther>();
    // avoid at 0 keeps the hits from being dodged, and 1e9 is far more than a robot's health, so
    // one hit each is enough.
    first->avoid = second->avoid = 0;
    first->OnAttacked(std::string(), 1e9, 1.0f, false);
    // The 2 s let the death animation finish. After them, first points to a robot that has been
    // removed and must not be used again.
    world().stepSeconds(2.0f);
    EXPECT_EQ(s.Other_RobotLayer->children().size(), 1u) << "a robot that is not the last goes";
    EXPECT_FALSE(s.game_over);
    second->OnAttacked(std::string(), 1e9, 1.0f, false);
    world().stepSeconds(2.0f);
    EXPECT_TRUE(s.game_over);
    ASSERT_EQ(s.Other_RobotLayer->children().size(), 1u) << "the last one is only hidden";
    EXPECT_FALSE(s.Other_RobotLayer->children()[0]->activeSelf());
    EXPECT_EQ(s.Game_Over->find(pvp_paths::kResultText)->getComponent<engine::UILabel>()->text(),
              "PVP에서 승리하여 점수 5점을 얻었습니다.");
}

TEST_F(PvpSceneTest, QuittingSavesTheItemsUsedButCountsNothing) {
    GameManager& gm = account();
    ASSERT_TRUE(service().updateStatistics(ticketOf("tester"), {{"pvp", 40}}).ok());
    gm.userData.booster = 2;
    PvpScene& s = openDuel();
    pastCountIn(s);
    gm.userData.booster = 1;  // one used
    s.pauseClick(nullptr);
    world().step(12);
    ASSERT_NE(s.pauseDialog(), nullptr);
    EXPECT_EQ(s.pauseDialog()->find("Child/text")->getComponent<engine::UILabel>()->text(),
              "Pvp를 종료 하시겠습니까?");
    ASSERT_TRUE(engine::UIAutomation::tap("UI Root/Camera/Dialog/Child/yesButton"));
    EXPECT_TRUE(stepUntil([&] { return engine::Scenes::activeScene() == "Lobby"; }));
    world().stepSeconds(5.5f);
    const std::string saved = stored("tester", "userData");
    EXPECT_NE(saved.find("\"booster\":1"), std::string::npos);
    // Leaving through the dialog is no result: pvpnum stays 0 and the score stays 40, though the
    // record itself is written.
    EXPECT_NE(saved.find("\"pvpnum\":0"), std::string::npos);
    EXPECT_EQ(pvpScore(), 40);
}

TEST_F(PvpSceneTest, TheOpponentsItemsSpendNothingAndTheLeadersButtonsStopWithIt) {
    GameManager& gm = account();
    gm.userData.bomb = 2;
    // No rival is added, so pastCountIn sits out the 16.5 s wait and the opponent is the copy of
    // the player's team.
    PvpScene& s = openDuel();
    pastCountIn(s);
    ASSERT_FALSE(s.Other_RobotLayer->children().empty());
    auto* opponent = s.Other_RobotLayer->children()[0]->getComponent<PvpOther>();
    // The opponent has a bomb count of its own in bombnum. Its drop must leave both the player's
    // record and the number on the player's button at 2.
    opponent->bombnum = 3;
    opponent->DropBomb();
    EXPECT_EQ(gm.userData.bomb, 2) << "the opponent's bombs are free";
    EXPECT_EQ(text(s.bombNum), "2");
    // A dead leader takes no item presses.
    s.mainPlayer->avoid = 0;
    s.mainPlayer->OnAttacked(std::string(), 1e9, 1.0f, false);
    ASSERT_TRUE(s.mainPlayer->dead);
    s.BombClick(nullptr);
    s.BoosterBtnClick(nullptr);
    EXPECT_EQ(gm.userData.bomb, 2);
    EXPECT_EQ(gm.userData.booster, 3);
}

}  // namespace
