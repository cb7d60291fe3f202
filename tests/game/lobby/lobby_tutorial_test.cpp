// The hub tutorial, the news, the phone reward and the back key on every state of the hub.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/templates.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/testing/screen_layout.h"
#include "game/lobby/lobby_paths.h"
#include "game/roster/register.h"
#include "game/roster/robot_upgrade_popup.h"
#include "game/roster/roster_paths.h"
#include "game/roster/team_popup.h"
#include "lobby_fixture.h"

namespace paths = lobby_paths;

namespace {

class LobbyTutorial : public LobbyTest {
  protected:
    // The account of teamUser() with t1 at 0, which marks the tutorial as not yet done. The robot
    // is stored on the backend by teamUser() itself; the returned record still has to go through
    // storeUser.
    UserData newPlayer() {
        UserData u = teamUser();
        u.t1 = 0;
        return u;
    }
    // A screen of a later step: a button at `path` below the UI root.
    engine::GameObject& fakeButton(const std::string& parentPath, const std::string& name,
                                   engine::Vec3 at) {
        // The parameter named at hides the fixture's method of that name, hence this->at. The
        // parent must exist already, so nested screens are built from the outside in.
        engine::GameObject* parent = this->at(parentPath);
        // An EXPECT, since the fatal ASSERT forms cannot be used in a function that returns a
        // value.
        EXPECT_NE(parent, nullptr);
        auto& b = engine::GameObject::create(name, parent);
        b.transform().setLocalPosition(at);
        b.addComponent<engine::UIWidget>().setSize(100, 60);
        return b;
    }
};

// A step moves the real button under the tutorial overlay, so that it stands above the dimmed
// screen, and has to give it back to its panel when the tutorial moves on. A button left behind
// would vanish together with the overlay.
TEST_F(LobbyTutorial, AStepLiftsItsButtonAndAdvancingPutsItBack) {
    storeUser(newPlayer());
    openHub();
    LobbyScene& h = *hub();
    engine::GameObject* draw = at(paths::kDownPanel / paths::kDraw);
    engine::GameObject* downPanel = at(paths::kDownPanel);
    h.ShowTutorial(0, 1);
    EXPECT_TRUE(isActive(paths::kCamera / paths::kTutorialPopup));
    EXPECT_EQ(
        text(paths::kCamera / paths::kTutorialPopup / paths::kText),
        "격납고 튜토리얼을 시작합니다. 로봇을 소환하도록 하겠습니다.\n소환 버튼을 눌러주세요");
    // The second argument, 1, delays the lift by a second: the text is up at once, while the
    // button stays in its panel until the delay and the fade have passed.
    EXPECT_EQ(draw->parent(), downPanel);
    seconds(1.4f);
    EXPECT_EQ(draw->parent(), h.tutorialPopup.get());
    seconds(0.5f);
    EXPECT_TRUE(isActive(paths::kCamera / paths::kTutorialPopup / paths::kFinger));
    // The draw screen is not there: the next step finds no button and shows nothing.
    h.ShowTutorial(0, 1);
    EXPECT_EQ(draw->parent(), downPanel);
    EXPECT_EQ(h.tutorial_index, 1);
    EXPECT_FALSE(isActive(paths::kCamera / paths::kTutorialPopup));
}

// The second call arrives 0.1 seconds after the first, before the fade is over. The first step's
// lift must not come through afterwards: the team button stays in its panel and the lifted object
// is the one of step 5.
TEST_F(LobbyTutorial, ASecondCallWithinTheFadeMovesOnToTheNextStep) {
    storeUser(newPlayer());
    openHub();
    LobbyScene& h = *hub();
    h.tutorial_index = 4;  // the team button
    const auto team = paths::kCamera / TeamPopup::kName;
    // Builds the path on which step 5 looks for its button, down to the third team place. The
    // layers in between sit at the origin, so the slot's height of -350 comes from the slot alone.
    fakeButton(paths::kCamera, TeamPopup::kName, {});
    fakeButton(team, roster_paths::kChild, {});
    fakeButton(team / roster_paths::kChild, roster_paths::kCharList, {});
    engine::GameObject& slot = fakeButton(team / roster_paths::kChild / roster_paths::kCharList,
                                          roster_paths::teamPlace(2), {0, -350, 0});
    h.ShowTutorial(0, 0);
    seconds(0.1f);
    // The first argument is the height of the text: 50 here, and the text is expected at 50 below.
    h.ShowTutorial(50, 0);
    EXPECT_EQ(at(paths::kDownPanel / paths::kTeam)->parent(), at(paths::kDownPanel));
    EXPECT_EQ(h.tutorial_index, 5);
    seconds(0.5f);
    // Lifted, and the finger below -300 is mirrored above it.
    EXPECT_EQ(slot.parent(), h.tutorialPopup.get());
    engine::GameObject* finger = at(paths::kCamera / paths::kTutorialPopup / paths::kFinger);
    const float slotY = slot.transform().localPosition().y;
    EXPECT_FLOAT_EQ(finger->transform().localScale().y, -1.0f);
    // The finger normally hangs 120 below its button. For a button lower than -300 it is flipped,
    // with a y scale of -1, and placed 180 above, because below it there would be no room on the
    // screen.
    EXPECT_FLOAT_EQ(finger->transform().localPosition().y, slotY + 180.0f);
    EXPECT_FLOAT_EQ(
        at(paths::kCamera / paths::kTutorialPopup / paths::kText)->transform().localPosition().y,
        50.0f);
}

TEST_F(LobbyTutorial, AFingerAboveMinus300PointsFromBelow) {
    storeUser(newPlayer());
    openHub();
    LobbyScene& h = *hub();
    h.tutorial_index = 8;  // the episode button, high on the right
    h.ShowTutorial(0, 0);
    seconds(0.5f);
    // The button is looked up under the overlay, where the lift has moved it; in its old panel it
    // would not be found.
    engine::GameObject* battle = at(paths::kCamera / paths::kTutorialPopup / paths::kBattle);
    ASSERT_NE(battle, nullptr);
    engine::GameObject* finger = at(paths::kCamera / paths::kTutorialPopup / paths::kFinger);
    EXPECT_FLOAT_EQ(finger->transform().localScale().y, 1.0f);
    EXPECT_FLOAT_EQ(finger->transform().localPosition().y,
                    battle->transform().localPosition().y - 120.0f);
}

// The finger of every step lies wholly on the screen: the hub's bottom row and the robot
// screen's team button, just above the bottom edge, are pointed at from above.
TEST_F(LobbyTutorial, TheFingerOfEveryStepStaysOnTheScreen) {
    // Step 6 points into the robot screen, which belongs to the roster module and can be opened
    // only once that is registered.
    registerRoster();
    storeUser(newPlayer());
    openHub();
    LobbyScene& h = *hub();
    // Step 6 stands last because it opens a screen over the hub that the loop does not close
    // again.
    for (int step : {0, 4, 8, 6}) {
        SCOPED_TRACE(step);
        if (isActive(paths::kCamera / paths::kTutorialPopup))
            h.tutorialPopup->getComponent<UIPopup>()->onCloseClicked();
        h.tutorial_index = step;
        // The robot screen shows its step itself when it starts.
        if (step == 6) {
            ASSERT_NE(h.openScreen(RobotUpgradePopup::kTemplate, RobotUpgradePopup::kName),
                      nullptr);
        } else {
            h.ShowTutorial(0, 0);
        }
        seconds(2.0f);
        // Makes sure that the step under test is the one on the screen, and that nothing has moved
        // the tutorial on in the meantime.
        ASSERT_EQ(h.tutorial_index, step);
        ASSERT_TRUE(isActive(paths::kCamera / paths::kTutorialPopup / paths::kFinger));
        const ScreenRect r = screenRect(*at(paths::kCamera / paths::kTutorialPopup / paths::kFinger)
                                             ->getComponent<engine::UIWidget>());
        // The whole rectangle of the finger must lie within the screen, not just its centre. The
        // bottom and top edges are printed because the low buttons are the critical ones.
        EXPECT_TRUE(screenArea().holds(r)) << r.bottom << " " << r.top;
    }
}

// While t1 is 0, the battle button finishes the tutorial instead of starting a stage: t1 becomes
// 1, 100 rubies are paid and the 3 fuel stay. From then on the same button takes fuel as usual, so
// the second press leaves 2.
TEST_F(LobbyTutorial, TheBattleButtonEndsTheTutorialOnceWithoutABattle) {
    standInScene("Game");
    UserData u = newPlayer();
    u.fuel = 3;
    storeUser(u);
    openHub();
    hub()->ShowTutorial(0, 0);
    hub()->BattleClick(nullptr);
    world().step();
    EXPECT_EQ(gm().userData.t1, 1);
    EXPECT_EQ(gm().RB, 100);
    EXPECT_EQ(gm().userData.fuel, 3);
    EXPECT_FALSE(isActive(paths::kCamera / paths::kTutorialPopup));
    EXPECT_NE(alert().find("루비 100개"), std::string::npos);
    // The reward shows in the game at once; the second is for the backend, where both the rubies
    // and the finished tutorial have to arrive.
    seconds(1);
    EXPECT_EQ(balance("RB"), 100);
    EXPECT_NE(account_store::stored(service(), "tester", "userData").find("\"t1\":1"),
              std::string::npos);
    // The next press starts the stage.
    hub()->closeAllPopups();
    hub()->BattleClick(nullptr);
    EXPECT_EQ(gm().userData.fuel, 2);
}

// The back key acts on whatever is on top: on the overlay it asks, on the question it closes the
// question, and then it asks again. However many questions are open, the 100 rubies are paid once,
// because the first yes sets t1.
TEST_F(LobbyTutorial, TheBackKeyOnTheOverlayAsksAndYesPaysOnce) {
    storeUser(newPlayer());
    openHub();
    hub()->ShowTutorial(0, 0);
    seconds(0.5f);
    back();
    EXPECT_EQ(dialog(), "튜토리얼을 종료 하시겠습니까?");
    back();  // the dialog is on top now: it closes
    seconds(0.5f);
    back();  // asks again
    EXPECT_EQ(dialog(), "튜토리얼을 종료 하시겠습니까?");
    hub()->TutorialSkip(hub()->tutorialPopup.get());  // a second question over the first
    yes();
    // The reward's alert covers the other question; its yes still pays nothing more.
    ASSERT_NE(topDialog(), nullptr);
    // Calls the handler on the popup itself instead of going through yes(), which taps the button
    // and would need it to be uncovered.
    topDialog()->getComponent<UIPopup>()->onYesClicked();
    world().step();
    EXPECT_EQ(gm().userData.t1, 1);
    EXPECT_EQ(gm().RB, 100);
    EXPECT_FALSE(isActive(paths::kCamera / paths::kTutorialPopup));
    // Done: further calls show nothing.
    hub()->ShowTutorial(0, 0);
    EXPECT_FALSE(isActive(paths::kCamera / paths::kTutorialPopup));
}

// ---- back key ---------------------------------------------------------------------------------

TEST_F(LobbyTutorial, BackKeyOnTheEmptyHubFirstAsksForAReview) {
    storeUser(teamUser());
    openHub();
    back();
    // As long as no review was given, the back key on a hub without popups shows this dialog in
    // place of the question about quitting.
    ASSERT_TRUE(isActive(paths::kCamera / paths::kReviewDialog));
    EXPECT_EQ(text("Camera/ReviewDialog/Child/text"),
              "좋은 리뷰를 남겨주시면 좋은 일이 일어날지 몰라요~!");
    // The back key removes it without quitting.
    back();
    // at() also finds objects that are switched off, so null means that the dialog has been
    // removed and not merely hidden.
    EXPECT_EQ(at(paths::kCamera / paths::kReviewDialog), nullptr);
    EXPECT_EQ(doubles_.application.quitCount, 0);
    // Its close button quits.
    back();
    tap("Camera/ReviewDialog/Child/noButton");
    EXPECT_EQ(doubles_.application.quitCount, 1);
}

// Agreeing to a review stores rating = 1 and opens one page without quitting. That stored value is
// what turns the next back key into the plain question about quitting, and the yes there ends the
// game.
TEST_F(LobbyTutorial, AfterAReviewTheBackKeyAsksToQuit) {
    storeUser(teamUser());
    openHub();
    back();
    tap("Camera/ReviewDialog/Child/yesButton");
    EXPECT_EQ(engine::Prefs::getInt("rating", 0), 1);
    EXPECT_EQ(doubles_.application.openedUrls.size(), 1u);
    EXPECT_EQ(doubles_.application.quitCount, 0);
    seconds(0.5f);
    back();
    EXPECT_EQ(dialog(), "게임을 종료 하시겠습니까?");
    yes();
    EXPECT_EQ(doubles_.application.quitCount, 1);
}

TEST_F(LobbyTutorial, BackKeyClosesTheTopPopup) {
    UserData u = teamUser();
    u.max_stage = 30;
    u.fuel = 1;
    storeUser(u);
    openHub();
    // Opened this way, and not by the back key, the dialog's second button reads "no". The back
    // key removes it all the same.
    hub()->showReivewPopUp();
    ASSERT_TRUE(isActive(paths::kCamera / paths::kReviewDialog));
    EXPECT_EQ(text("Camera/ReviewDialog/Child/noButton/Label"), "아니오");
    back();
    EXPECT_EQ(at(paths::kCamera / paths::kReviewDialog), nullptr);
    standInScene("Game");
    hub()->BattleClick(nullptr);
    ASSERT_TRUE(isActive(paths::kCamera / paths::kGamePopup));
    back();
    seconds(0.5f);
    EXPECT_FALSE(isActive(paths::kCamera / paths::kGamePopup));
    // Two back keys were pressed and each one was used up by a popup, so neither may have reached
    // the quit path.
    EXPECT_EQ(doubles_.application.quitCount, 0);
}

// ---- news -------------------------------------------------------------------------------------

class LobbyNews : public LobbyTest {};

// Builds the JSON of a news item. The hide value is inserted as it is, so a caller can pass a bare
// number or a quoted one. Without Korean just the text loses its "ko" entry, while the title keeps
// it.
std::string newsBody(const std::string& hide, bool korean = true) {
    const std::string ko = korean ? R"("ko": "받으세요", )" : "";
    return R"({"hide": )" + hide +
           R"(, "title": {"ko": "선물", "en": "Gift", "ja": "j", "zh_cn": "c",
            "zh_tw": "t"}, "text": {)" +
           ko + R"("en": "Take it", "ja": "j", "zh_cn": "c",
            "zh_tw": "t"}, "action": "get", "value": {"gold": 50, "ruby": 7}})";
}

TEST_F(LobbyNews, ShowsEachNewItemOnce) {
    storeUser(UserData{});  // no team: the start-up reads no news
    openHub();
    LobbyScene& h = *hub();
    // A reference to the live list, so its size follows each item that is shown and recorded.
    const auto& shown = gm().lobbyData.hideNewslist;
    // A hide of 0 keeps the item back, written as a number or as text, and 1 lets it through.
    // newsItem returns true when it has shown the item.
    EXPECT_FALSE(h.newsItem("hidden", newsBody("0")));
    EXPECT_FALSE(h.newsItem("hidden-text", newsBody("\"0\"")));
    // Without a text for the player's country it is not shown and stays unshown.
    EXPECT_FALSE(h.newsItem("no-korean", newsBody("1", false)));
    EXPECT_FALSE(h.newsItem("broken", "{not json"));
    // Taken after the refused items, so the growth by one below belongs to the gift alone.
    const std::size_t before = shown.size();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "no-korean"), 0);
    EXPECT_TRUE(h.newsItem("gift", newsBody("\"1\"")));
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back(), "gift");
    EXPECT_EQ(text("Camera/Dialog/Child/top_txt"), "선물");
    EXPECT_EQ(dialog(), "받으세요");
    // The item's key was recorded when it was shown, so the same key is refused although its body
    // would allow it.
    EXPECT_FALSE(h.newsItem("gift", newsBody("1")));
    // Yes grants only the rubies of a value holding gold and rubies.
    const std::int32_t rubies = gm().RB;
    yes();
    // The value holds 50 gold and 7 rubies. The rubies are looked for before the gold and the
    // search ends at the first match, so the gold stays at 0.
    EXPECT_EQ(gm().RB, rubies + 7);
    EXPECT_EQ(gm().userData.gold, 0);
}

// An item is granted for the action "get" alone; "look" leaves the gold at 0. Amounts may come as
// numbers or as text: the gift 3 goes into the box list as "3", and the bomb's "2" is read as a
// number.
TEST_F(LobbyNews, GrantsByTheFirstItemPresent) {
    storeUser(UserData{});
    openHub();
    LobbyScene& h = *hub();
    h.grantNews("get", R"({"gift": 3})");
    EXPECT_EQ(gm().userData.boxlist, std::vector<std::string>{"3"});
    EXPECT_TRUE(h.newEquipment->activeSelf());
    h.grantNews("look", R"({"gold": 50})");
    EXPECT_EQ(gm().userData.gold, 0);
    h.grantNews("get", R"({"bomb": "2"})");
    EXPECT_EQ(gm().userData.bomb, 5);
    h.grantNews("get", R"({"gold": 50})");
    EXPECT_EQ(gm().userData.gold, 50);
    EXPECT_EQ(toast(), "선물을 받았습니다.");
}

TEST_F(LobbyNews, ReadsTheBackendNews) {
    // The packaged news, read at start when the team is not empty.
    storeUser(teamUser());
    LobbyData l = seenLobby();
    // seenLobby() lists the packaged news as already seen, so the list is emptied to let them
    // appear.
    l.hideNewslist.clear();
    storeLobby(l);
    openHub();
    seconds(1);
    EXPECT_EQ(sent(backend::request::GetTitleNews), 1);
    // Every shown item is recorded, and a second visit shows none of them again.
    const std::size_t shown = gm().lobbyData.hideNewslist.size();
    // The dialogs of the first visit have to be gone, or the last check would find one of them and
    // not a new one.
    hub()->closeAllPopups();
    seconds(0.5f);
    hub()->getNews();
    seconds(1);
    EXPECT_EQ(gm().lobbyData.hideNewslist.size(), shown);
    EXPECT_FALSE(isActive("Camera/Dialog"));
}

// ---- phone reward -----------------------------------------------------------------------------

TEST_F(LobbyNews, ThePhoneRingsAndTheWatchedVideoPaysTheShownAmount) {
    storeUser(teamUser());
    openHub();
    // Clears whatever the start-up has opened, since the phone is to be tested on an empty hub.
    hub()->closeAllPopups();
    seconds(0.5f);
    // Called directly, so the test need not wait for the hub to ring by itself.
    hub()->shwoPhone();
    ASSERT_TRUE(isActive(paths::kCamera / paths::kPhone));
    tap(paths::kCamera / paths::kPhone);
    ASSERT_TRUE(isActive(paths::kCamera / paths::kRewardDialog));
    EXPECT_FALSE(isActive(paths::kCamera / paths::kPhone));
    const std::string shown = text(paths::kCamera / paths::kRewardDialog / paths::kRewardNum);
    ASSERT_EQ(shown.rfind("x ", 0), 0u);
    // The label reads "x " followed by the amount, so the number starts at the third character.
    const std::int64_t amount = std::stoll(shown.substr(2));
    const std::string icon = at(paths::kCamera / paths::kRewardDialog / paths::kRewardImage)
                                 ->getComponent<engine::UISprite>()
                                 ->spriteName();
    // A copy, in contrast to the reference taken after the video: the record itself is changed by
    // the reward.
    const UserData before = gm().userData;
    const std::int32_t rubies = gm().RB;
    doubles_.rewardedVideo.makeReady();
    tap(paths::kCamera / paths::kRewardDialog / paths::kChild / paths::kWatch);
    doubles_.rewardedVideo.finish(true);
    world().step();
    EXPECT_FALSE(isActive(paths::kCamera / paths::kRewardDialog));
    const UserData& after = gm().userData;
    // The test does not fix which item is offered, so it adds up the changes of all seven kinds.
    // The sum must be the amount shown; a second item paid beside the first would raise it.
    const std::int64_t gained = (after.gold - before.gold) + (after.fuel - before.fuel) +
                                (after.bolt - before.bolt) + (after.booster - before.booster) +
                                (after.shield - before.shield) + (after.bomb - before.bomb) +
                                (gm().RB - rubies);
    EXPECT_EQ(gained, amount) << icon;
    EXPECT_EQ(after.videonum, 1);
    EXPECT_EQ(after.videoday, 15);
    // A video finished while the dialog is hidden pays nothing.
    doubles_.rewardedVideo.makeReady();
    doubles_.rewardedVideo.show();
    doubles_.rewardedVideo.finish(true);
    world().step();
    EXPECT_EQ(gm().userData.videonum, 1);
}

// A hundred videos are the limit for one day, and the count holds for the day stored with it. Day
// 15 is today, so the phone stays silent; a day later the stored day no longer matches and the 100
// does not count.
TEST_F(LobbyNews, ThePhoneStaysQuietAfterAHundredVideosToday) {
    UserData u = teamUser();
    u.videoday = 15;
    u.videonum = 100;
    storeUser(u);
    openHub();
    hub()->closeAllPopups();
    seconds(0.5f);
    hub()->shwoPhone();
    EXPECT_FALSE(isActive(paths::kCamera / paths::kPhone));
    // The next server day it rings again.
    gm().serverTime += std::chrono::hours(24);
    hub()->shwoPhone();
    EXPECT_TRUE(isActive(paths::kCamera / paths::kPhone));
}

}  // namespace
