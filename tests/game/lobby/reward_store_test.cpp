// Every reward and payment that a record marks: from the tap on, the store is read after every
// frame until it settles, and no frame holds the ruby change without its record, nor the record
// without its ruby change.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/ui/automation.h"
#include "engine/ui/controls.h"
#include "game/battle/game_scene.h"
#include "game/battle/register.h"
#include "game/battle/wave_manager.h"
#include "game/lobby/lobby_paths.h"
#include "game/lobby/screens/boss_popup.h"
#include "game/lobby/screens/quest_popup.h"
#include "game/lobby/screens/rank_page.h"
#include "game/lobby/screens/screen_paths.h"
#include "game/lobby/screens/setting_popup.h"
#include "game/lobby/screens/shop.h"
#include "lobby_fixture.h"

namespace paths = lobby_paths;

namespace {

// The raid list under the hub's main panel, and its first stage's button.
const std::string kRaidList = paths::kLobby / BossPopup::kName;
const std::string kRaidStageOne =
    paths::kLobby / BossPopup::kName / raid_list_paths::kGridPath / "1" / raid_list_paths::kBg;

// Declared ahead because the functions in RewardPath take a RewardStore&, while RewardStore itself
// is parameterised over RewardPath.
class RewardStore;

// One row of the table. The test runs account, opens the hub, then runs reach and claim. Reach and
// claim are separate so that the ruby balance can be read after all preparation and right before
// the claim.
struct RewardPath {
    const char* name;
    // The account before the game starts.
    std::function<void(RewardStore&)> account;
    // Goes to the claim (the hub is open); answers the ruby change the claim stores.
    std::function<int(RewardStore&)> reach;
    // The claim itself, without a frame after it.
    std::function<void(RewardStore&)> claim;
    // The record that marks it, as stored: whether it is marked.
    const char* key;
    // The fixture is passed along with the stored text because some rows compare the record with
    // the value kept in before.
    std::function<bool(RewardStore&, const std::string& stored)> marked;
};

// gtest finds this by argument-dependent lookup and prints the row's name when a case fails,
// instead of the bytes of the struct.
void PrintTo(const RewardPath& p, std::ostream* os) {
    *os << p.name;
}

class RewardStore : public LobbyTest, public ::testing::WithParamInterface<RewardPath> {
  public:
    // The battle is registered before any row runs, since campaignFirstClear and battleTutorial
    // load kGameSceneName from the open hub.
    RewardStore() { registerBattle(); }
    // The rows reach the hub fixture's helpers.
    using LobbyTest::at;
    using LobbyTest::dialog;
    using LobbyTest::doubles_;
    using LobbyTest::gm;
    using LobbyTest::hub;
    using LobbyTest::seconds;
    using LobbyTest::setBalance;
    using LobbyTest::standInScene;
    using LobbyTest::storeLobby;
    using LobbyTest::storeUser;
    using LobbyTest::teamUser;
    using LobbyTest::topDialog;
    // The press overload for objects further down hides LobbyTest::press, so a press by name gets
    // its own method here.
    void menu(const std::string& name) { LobbyTest::press(name); }

    // The name finds the object under Camera and T picks the controller on it, so both must belong
    // together: "shopPopup" goes with Shop, "rankPage" with RankPage.
    template <class T>
    T& screen(const std::string& name) {
        engine::GameObject* obj = at("Camera/" + name);
        T* s = obj ? obj->getComponent<T>() : nullptr;
        EXPECT_NE(s, nullptr) << name;
        return *s;
    }
    // Text that does not read as a record becomes a default UserData, so a row's marked check then
    // answers from default values.
    static UserData user(const std::string& stored) {
        return RecordJson::read<UserData>(stored).value_or(UserData{});
    }
    static LobbyData lobby(const std::string& stored) {
        return RecordJson::read<LobbyData>(stored).value_or(LobbyData{});
    }
    // Asks the service for what is stored, not gm() for what the game holds in memory. The
    // per-frame comparison depends on that difference.
    std::string storedKey(const std::string& key) {
        return account_store::stored(service(), "tester", key);
    }
    bool press(engine::GameObject& button) { return engine::UIAutomation::tapObject(button); }
    static LobbyData seen() { return LobbyTest::seenLobby(); }
    // Opens the settings' coupon dialog and types `code` in.
    void couponTyped(const std::string& code) {
        menu("settings");
        seconds(0.3f);
        SettingPopup& s = screen<SettingPopup>(SettingPopup::kName);
        s.settingclick(*s.gameObject().find(settings_paths::kChild / settings_paths::kCouponBtn));
        s.cuponDialog->find(settings_paths::kChildInput)
            ->getComponent<engine::UIInput>()
            ->setValue(code);
    }
    // Searches the direct children of one tab's grid by name. On a miss it records a failure and
    // returns the shop's own object, so the caller still gets a valid reference.
    engine::GameObject& shopItem(int tab, const char* name) {
        Shop& s = screen<Shop>("shopPopup");
        for (engine::GameObject* c : s.grids[tab]->children())
            if (c->name() == name) return *c;
        ADD_FAILURE() << name;
        return s.gameObject();
    }
    BossPopup& raidList() { return *at(kRaidList)->getComponent<BossPopup>(); }
    // Reads the amount the shop displays, so a row takes its expected reward or price from the
    // item itself. std::stoi stops at the first character that is not a digit, and throws if the
    // text does not start with a number.
    static int number(engine::GameObject& obj, const char* label) {
        return std::stoi(obj.find(label)->getComponent<engine::UILabel>()->text());
    }

    // Its meaning depends on the row. starterCoupon keeps the old bolt count and adds 1000 in its
    // check, while shopItemForRubies keeps the fuel total already expected after the purchase.
    std::int64_t before = 0;  // a record value read before the claim
};

// A coupon typed into the settings' coupon dialog and redeemed there.
RewardPath couponPath(const char* name, const char* code, int credit, const char* key,
                      std::function<bool(RewardStore&, const std::string&)> marked) {
    // The lambdas stay in the table after this function returns, so code and credit are captured
    // by value. The code pointer has to outlive the table, which a string literal does.
    return {name,
            [](RewardStore& t) { t.storeUser(t.teamUser()); },
            [code, credit](RewardStore& t) {
                t.hub()->closeAllPopups();
                t.before = t.gm().userData.bolt;
                t.couponTyped(code);
                return credit;
            },
            [](RewardStore& t) {
                // The popup is looked up again because reach kept its reference local. The typed
                // code is still in the dialog's input.
                SettingPopup& s = t.screen<SettingPopup>(SettingPopup::kName);
                s.CouponClick(*s.cuponDialog->find(settings_paths::kChildOk));
            },
            key,
            std::move(marked)};
}

// Each row's name becomes part of a test name, so it must be unique and hold only letters, digits
// or underscores.
const RewardPath kPaths[] = {
    {"newsGift",
     [](RewardStore& t) {
         t.storeUser(t.teamUser());
         LobbyData l = RewardStore::seen();
         // These three ids are marked as hidden and "grand-opening" is left out, so its gift is
         // the dialog that reach waits for. The claim adds that id to this same list.
         l.hideNewslist = {"raid-update", "maintenance-notice", "old-event"};
         t.storeLobby(l);
     },
     [](RewardStore& t) {
         // No closeAllPopups here, unlike in the other hub rows: the dialog that the hub opens by
         // itself is the one to be claimed.
         t.seconds(0.5f);
         EXPECT_EQ(t.dialog(), "오픈 기념으로 루비 100개를 드립니다.");
         return 100;
     },
     [](RewardStore& t) { t.press(*t.topDialog()->find("Child/yesButton")); }, "lobbyData",
     [](RewardStore&, const std::string& s) {
         // Binding a const reference to a member of the returned temporary keeps the whole
         // LobbyData alive until the lambda ends.
         const auto& l = RewardStore::lobby(s).hideNewslist;
         return std::find(l.begin(), l.end(), "grand-opening") != l.end();
     }},
    {"hubTutorial",
     [](RewardStore& t) {
         UserData u = t.teamUser();
         // Zero leaves the tutorial open, so the record is unmarked at the start; the claim stores
         // 1.
         u.t1 = 0;
         t.storeUser(u);
     },
     [](RewardStore& t) {
         t.hub()->closeAllPopups();
         return 100;
     },
     [](RewardStore& t) { t.hub()->TutorialSkip(nullptr); }, "userData",
     [](RewardStore&, const std::string& s) { return RewardStore::user(s).t1 == 1; }},
    couponPath("titleDataCoupon", "THANKYOU", 100, "lobbyData",
               [](RewardStore&, const std::string& s) {
                   // Comparing the whole list, not just searching it, also fails when the code is
                   // stored twice.
                   return RewardStore::lobby(s).usedcouponlist ==
                          std::vector<std::string>{"THANKYOU"};
               }),
    couponPath("starterCoupon", "STARTERPACK", 2000, "userData",
               [](RewardStore& t, const std::string& s) {
                   // The bolts granted with the rubies serve as the mark here. With 50 before,
                   // exactly 1050 counts, so a second grant would read as unmarked.
                   return RewardStore::user(s).bolt == t.before + 1000;
               }),
    {"weeklyDuelReward",
     [](RewardStore& t) {
         t.storeUser(t.teamUser());
         LobbyData l = RewardStore::seen();
         // The waiting reward is the amount to be paid, so reach answers the same 300, and the
         // claim is marked once this field is back at 0.
         l.pvprewards = 300;
         t.storeLobby(l);
     },
     [](RewardStore& t) {
         t.hub()->closeAllPopups();
         t.menu("ranking");
         t.seconds(0.3f);
         RankPage& r = t.screen<RankPage>("rankPage");
         r.TabBtnClick(*r.TabBtn[2]);
         t.seconds(0.5f);
         EXPECT_TRUE(r.rewardBtn->activeSelf());
         return 300;
     },
     [](RewardStore& t) {
         RankPage& r = t.screen<RankPage>("rankPage");
         r.rewardBtnClick(*r.rewardBtn);
     },
     "lobbyData",
     [](RewardStore&, const std::string& s) { return RewardStore::lobby(s).pvprewards == 0; }},
    {"questRubies",
     [](RewardStore& t) {
         UserData u = t.teamUser();
         u.pvpnum = 3;  // quest "4": target 3, 5 + 1 rubies for its first claim
         t.storeUser(u);
     },
     [](RewardStore& t) {
         t.hub()->closeAllPopups();
         t.menu("quest");
         t.seconds(0.3f);
         return 6;
     },
     [](RewardStore& t) {
         QuestPopup& q = t.screen<QuestPopup>("questPopup");
         q.QuestRewardClick(*q.row("4")->find("btn"));
     },
     "QuestList",
     [](RewardStore&, const std::string& s) {
         // A missing record or a missing entry for quest "4" counts as unmarked, and the && order
         // keeps at() from being called in either case.
         auto m = RecordJson::readMap<QuestData>(s);
         return m && m->contains("4") && m->at("4").num == 1;
     }},
    {"shopFreeRubies", [](RewardStore& t) { t.storeUser(t.teamUser()); },
     [](RewardStore& t) {
         t.hub()->closeAllPopups();
         t.menu("shop");
         t.seconds(0.3f);
         // The video has to be ready before the claim clicks it. The claim then finishes it in the
         // same call, so the reward is already due when the first frame is stepped.
         t.doubles_.rewardedVideo.makeReady();
         return RewardStore::number(t.shopItem(0, "freeruby"), "num");
     },
     [](RewardStore& t) {
         t.screen<Shop>("shopPopup").videoClick(*t.shopItem(0, "freeruby").find("video"));
         t.doubles_.rewardedVideo.finish(true);
     },
     "userData",
     [](RewardStore&, const std::string& s) { return RewardStore::user(s).videonum == 1; }},
    {"shopItemForRubies",
     [](RewardStore& t) {
         t.storeUser(t.teamUser());
         t.setBalance("RB", 500);
     },
     [](RewardStore& t) {
         t.hub()->closeAllPopups();
         t.menu("shop");
         t.seconds(0.3f);
         // Stores the fuel expected afterwards: with 5 in hand and an item of 10, the record is
         // marked at exactly 15.
         t.before = t.gm().userData.fuel + RewardStore::number(t.shopItem(3, "fuel"), "num");
         // Negative because the purchase lowers the balance, which is how the test measures the
         // change.
         return -RewardStore::number(*t.shopItem(3, "fuel").find("buy"), "price");
     },
     [](RewardStore& t) {
         t.screen<Shop>("shopPopup").buyItem(*t.shopItem(3, "fuel").find("buy"));
     },
     "userData",
     [](RewardStore& t, const std::string& s) { return RewardStore::user(s).fuel == t.before; }},
    {"raidPaidEntry",
     [](RewardStore& t) {
         UserData u = t.teamUser();
         u.max_stage = 20;
         u.max_boss_stage = 1;
         t.storeUser(u);
         // Without tickets the stage tap leads to the ruby offer, and the 100 rubies cover its
         // price of 10.
         t.setBalance("BO", 0);
         t.setBalance("RB", 100);
         RewardStore::standInScene("Boss");
     },
     [](RewardStore& t) {
         t.hub()->closeAllPopups();
         t.menu("boss");
         t.seconds(0.5f);
         t.raidList().bossStageClick(*t.at(kRaidStageOne));
         t.seconds(0.3f);
         EXPECT_NE(t.dialog().find("루비 10개"), std::string::npos) << t.dialog();
         return -10;
     },
     [](RewardStore& t) {
         t.press(*t.topDialog()->find("Child/yesButton"));
         // The stage tapped again while the entry is on its way pays nothing more.
         t.raidList().bossStageClick(*t.at(kRaidStageOne));
     },
     "lobbyData",
     [](RewardStore&, const std::string& s) { return RewardStore::lobby(s).bossdaynum == 1; }},
    {"campaignFirstClear",
     [](RewardStore& t) {
         UserData u = t.teamUser();
         // Clearing the highest stage reached makes this a first clear, which moves max_stage from
         // 10 to 11.
         u.stage = 10;
         u.max_stage = 10;
         u.fuel = 5;
         t.storeUser(u);
     },
     [](RewardStore& t) {
         engine::Scenes::load(kGameSceneName);
         t.seconds(4.0f);
         EXPECT_NE(GameScene::current(), nullptr);
         return 8;  // the tenth stage's first clear
     },
     [](RewardStore&) { GameScene::current()->waveManager->nextDay(0.05f, false); }, "userData",
     [](RewardStore&, const std::string& s) { return RewardStore::user(s).max_stage == 11; }},
    {"battleTutorial",
     [](RewardStore& t) {
         UserData u = t.teamUser();
         u.t2 = 0;
         t.storeUser(u);
     },
     [](RewardStore& t) {
         engine::Scenes::load(kGameSceneName);
         t.seconds(1.0f);
         EXPECT_NE(GameScene::current(), nullptr);
         return 100;
     },
     [](RewardStore&) { GameScene::current()->tutorial_done(); }, "userData",
     [](RewardStore&, const std::string& s) { return RewardStore::user(s).t2 == 1; }},
};

TEST_P(RewardStore, NoFrameHoldsTheRubiesWithoutTheRecordNorTheRecordWithoutTheRubies) {
    const RewardPath& p = GetParam();
    p.account(*this);
    openHub();
    const int change = p.reach(*this);
    // With a change of 0, an unpaid claim would look the same as a paid one and the frame checks
    // below would prove nothing.
    ASSERT_NE(change, 0);
    ASSERT_FALSE(p.marked(*this, storedKey(p.key))) << "marked before the claim";
    // Read after reach, so balances set up by the row are already included and only the claim can
    // move the difference.
    const int rubies = balance("RB");
    p.claim(*this);
    int settledFrames = 0;
    int frame = 0;
    // Ends after 80 marked frames in a row or 400 in total. A record first marked in frame 5 ends
    // the loop after frame 84; one first marked after frame 320 can no longer reach 80.
    for (; frame < 400 && settledFrames < 80; ++frame) {
        world().step();
        const int paid = balance("RB") - rubies;
        const bool marked = p.marked(*this, storedKey(p.key));
        // Catches partial and repeated payments: for a change of 100, both 50 and 200 fail.
        ASSERT_TRUE(paid == 0 || paid == change) << "frame " << frame << ": " << paid;
        // One comparison covers both directions, rubies without the record and the record without
        // rubies.
        ASSERT_EQ(paid == change, marked) << "frame " << frame << ": rubies " << paid;
        // A mark that disappears again starts the count over, so the 80 frames have to be
        // consecutive.
        settledFrames = marked ? settledFrames + 1 : 0;
    }
    EXPECT_EQ(settledFrames, 80) << "never stored";
    EXPECT_EQ(gm().RB, balance("RB")) << "the balance shown follows the store";
}

INSTANTIATE_TEST_SUITE_P(Paths, RewardStore, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
