// The tower upgrade screen on a signed-in game and a defense scene whose start is not run: the
// rows at several levels, paid attempts (bolts, rubies) stored with what they buy in one request,
// shortages, failed rolls, a repeated tap, a refusal by the backend and a screen closed before the
// answer.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/templates.h"
#include "engine/ui/automation.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "game/core/data/record_json.h"
#include "game/core/widgets/health_bar.h"
#include "game/defense/defense_paths.h"
#include "game/defense/defense_scene.h"
#include "game/defense/tower.h"
#include "game/defense/tower_popup.h"
#include "tests/game/core/manager/manager_fixture.h"

namespace paths = defense_paths;

// Drives the upgrade screen through real taps and compares three places after an attempt: the
// stored records, the game's own copies and the labels on screen. A test calls start, which stores
// the records, signs in and wires a scene and a tower by hand, then open, which creates the
// screen. A press taps a row's button and runs one step, so the attempt is still under way; settle
// gives the answer time to arrive. Tests that need a longer wait hold the answers at the client
// and release them later.
class TowerPopupTest : public ManagerTest {
  protected:
    void SetUp() override { tower_popup::registerTemplates(); }

    // Signs in with these bolts and tower levels stored, and builds the scene's parts.
    void start(std::int64_t bolts, TowerData levels = {}) {
        UserData user;
        user.bolt = bolts;
        user.gold = 0;
        store("tester", "userData", RecordJson::write(user));
        TowerMap towers;
        towers.insert_or_assign("1", levels);
        store("tester", "towerList", RecordJson::writeMap(towers));
        // The records are stored before this, so that the sign-in loads them into the game.
        gm_ = &launchSignedIn();
        camera_ = engine::UIRoot::create().find(paths::kCamera);
        ASSERT_NE(camera_, nullptr);
        // The controller stays inactive: the screen is tried without the scene's start.
        engine::GameObject& sceneObj = engine::GameObject::create("DefenseScene", camera_);
        sceneObj.setActive(false);
        scene_ = &sceneObj.addComponent<DefenseScene>();
        TowerExcel row;
        row.name = "1";
        row.hp = 1000;
        // A price is a currency letter, a colon and an amount: b is paid in bolts, r in rubies.
        row.hpcost = "b:100";
        row.atk = 50;
        row.atkcost = "r:10";
        row.aspd = 100;
        // The fraction tests how a price is read: this row is expected to cost the same as the
        // health row.
        row.aspdcost = "b:100.9";
        row.def = 0.1f;
        row.defcost = "r:5";
        scene_->TowerExcels.insert_or_assign("1", row);
        scene_->RubyNum = &counter("ruby", "i_ruby");
        scene_->boltNum = &counter("bolt", "i_bolt");
        engine::GameObject& towerObj = engine::GameObject::create("Tower", camera_);
        tower_ = &towerObj.addComponent<Tower>();
        tower_->gameScene = scene_;
        scene_->tower = tower_;
        scene_->updateTowerStat();
        // Health is lowered after the stats are worked out, so a full heal and an untouched tower
        // can be told apart by 10.
        tower_->setHp(10.0f);
        world().step();
    }
    engine::UILabel& counter(const std::string& name, const std::string& icon) {
        engine::GameObject& obj = engine::GameObject::create(name, camera_);
        obj.addComponent<engine::UISprite>("Icons", icon);
        engine::GameObject& num = engine::GameObject::create("num", &obj);
        return num.addComponent<engine::UILabel>();
    }
    // The scene is handed over before the world steps, so the screen has it when its own code
    // first runs.
    TowerPopup& open() {
        engine::GameObject* obj = engine::instantiate(TowerPopup::kTemplate, camera_);
        EXPECT_NE(obj, nullptr);
        obj->setName(TowerPopup::kName);
        auto* s = obj->getComponent<TowerPopup>();
        s->gameScene = scene_;
        world().step(2);
        return *s;
    }
    engine::GameObject& row(TowerPopup& s, std::string_view name) {
        return *s.upgradegrid->gameObject().find(name);
    }
    static std::string text(engine::GameObject& root, std::string_view path) {
        engine::GameObject* o = root.find(path);
        auto* l = o ? o->getComponent<engine::UILabel>() : nullptr;
        return l ? l->text() : "<none>";
    }
    static std::string icon(engine::GameObject& r) {
        return r.find(paths::kUpItem)->getComponent<engine::UISprite>()->spriteName();
    }
    // The assertions end only this helper, not the calling test. The tap has to land even when the
    // screen is busy, so turning a repeated tap down is left to the screen.
    void press(TowerPopup& s, std::string_view rowName) {
        engine::GameObject* up = row(s, rowName).find(paths::kUp);
        ASSERT_NE(up, nullptr);
        ASSERT_TRUE(engine::UIAutomation::tapObject(*up)) << rowName;
        world().step();
    }
    void settle() { world().stepSeconds(0.5f); }
    // Looks only at active objects directly under the camera and gives an empty text when none has
    // that name, so a hidden dialog does not count.
    std::string shown(const char* name) const {
        for (engine::GameObject* c : camera_->children())
            if (c->name() == name && c->activeSelf()) return text(*c, "Child/text");
        return "";
    }
    UserData storedUser() {
        auto r = RecordJson::read<UserData>(stored("tester", "userData"));
        return r ? *r : UserData{};
    }
    // A missing list or tower reads as a default record, which has level 0 in the four stats.
    TowerData storedTower() {
        auto r = RecordJson::readMap<TowerData>(stored("tester", "towerList"));
        if (!r) return {};
        const TowerData* d = r->get("1");
        return d ? *d : TowerData{};
    }
    // Counts requests sent, not accepted ones, so a payment the backend turns down is counted too.
    int payments() { return sentCount(*gm_, backend::request::UpdateUserDataAndCurrencies); }

    engine::Ref<GameManager> gm_;
    engine::Ref<engine::GameObject> camera_;
    engine::Ref<DefenseScene> scene_;
    engine::Ref<Tower> tower_;
};

TEST_F(TowerPopupTest, RowsShowValuesChanceGaugeLevelAndPriceByLevel) {
    struct Case {
        std::int32_t level;
        const char* rate;
        const char* price;  // of the base 100
        const char* levelText;
        bool upShown;
    };
    const Case cases[] = {
        {0, "[성공 확률] : 100%", "100", "lv 0", true},
        {1, "[성공 확률] : 95%", "120", "lv 1", true},
        {10, "[성공 확률] : 59.84%", "618", "lv 10", true},
        {29, "[성공 확률] : 22.49%", "19506", "lv 29", true},
        {30, "[성공 확률] : 21.36%", "23384", "Max", false},
    };
    start(0);
    auto& s = open();
    for (const Case& c : cases) {
        // The four stats get the same level, so the health and speed rows can share one set of
        // expected texts.
        gm_->towerList.insert_or_assign("1", TowerData{c.level, c.level, c.level, c.level});
        s.updateDetail();
        world().stepSeconds(1.5f);
        for (std::string_view name : {paths::kHpRow.view(), paths::kSpeedRow.view()}) {
            engine::GameObject& r = row(s, name);
            EXPECT_EQ(text(r, paths::kRate), c.rate) << c.level;
            // The speed row's 100.9 loses its fraction before growth: at level 1 it shows 120,
            // where 100.9 * 1.2 would give 121.
            EXPECT_EQ(text(r, paths::kUpNum), c.price) << c.level << name;
            EXPECT_EQ(text(r, paths::kLevel), c.levelText) << c.level;
            EXPECT_EQ(r.find(paths::kUp)->activeSelf(), c.upShown) << c.level;
            // The gauge has 31 parts for levels 0 to 30, so level 0 already shows 1/31 and level
            // 30 is full.
            EXPECT_NEAR(r.find(paths::kHp)->getComponent<HealthBar>()->fillAmount(),
                        (c.level + 1) / 31.0f, 1e-4)
                << c.level;
        }
    }
    gm_->towerList.insert_or_assign("1", TowerData{});
    s.updateDetail();
    // One level adds 2 %: 1000 becomes 1020 and 50 becomes 51.
    EXPECT_EQ(text(row(s, paths::kHpRow), paths::kDes), "[F6FF00FF]1000 ► 1020");
    EXPECT_EQ(text(row(s, paths::kAttackRow), paths::kDes), "[F6FF00FF]50 ► 51");
    EXPECT_EQ(text(row(s, paths::kDefenseRow), paths::kDes), "[F6FF00FF]10% ► 10.2%");
    // Speed is shown as seconds per attack, 100 / aspd, so it falls as the level rises: 100 / 102
    // is about 0.98.
    EXPECT_EQ(text(row(s, paths::kSpeedRow), paths::kDes), "[F6FF00FF]1초 ► 0.98초");
    EXPECT_EQ(text(row(s, paths::kAttackRow), paths::kUpNum), "10");
    EXPECT_EQ(icon(row(s, paths::kHpRow)), "i_bolt");
    EXPECT_EQ(icon(row(s, paths::kAttackRow)), "i_ruby");
    // The rate is kept as a fraction, not as the percentage shown; index 0 is the health row.
    EXPECT_FLOAT_EQ(s.successRate[0], 1.0f);
}

// Level 0 has a 100 % chance, so the result does not depend on the roll.
TEST_F(TowerPopupTest, AHealthUpgradeIsPaidInBoltsStoredTogetherAndHealsTheTower) {
    start(250);
    auto& s = open();
    const float before = tower_->MaxHealth;
    press(s, paths::kHpRow);
    EXPECT_TRUE(s.busy());
    settle();
    EXPECT_FALSE(s.busy());
    // One request carries both the price and the new level, so neither can be stored without the
    // other.
    EXPECT_EQ(payments(), 1);
    EXPECT_EQ(storedUser().bolt, 150);
    EXPECT_EQ(storedTower().hp, 1);
    EXPECT_EQ(gm_->userData.bolt, 150);
    EXPECT_EQ(gm_->towerList.get("1")->hp, 1);
    EXPECT_EQ(scene_->boltNum->text(), "150");
    EXPECT_GT(tower_->MaxHealth, before);
    // The heal goes to the new maximum, not the one from before the upgrade.
    EXPECT_EQ(tower_->curHealth, tower_->MaxHealth);
    EXPECT_EQ(shown("toast"), "강화에 성공하였습니다.");
    EXPECT_EQ(text(row(s, paths::kHpRow), paths::kLevel), "lv 1");
    EXPECT_EQ(text(row(s, paths::kHpRow), paths::kUpNum), "120");
}

TEST_F(TowerPopupTest, ExactlyEnoughRubiesBuyAnAttackLevelAndLeaveNone) {
    // Credited before start, so that the sign-in finds the 10 rubies that one attack level costs.
    ASSERT_TRUE(service().addVirtualCurrency(ticketOf("tester"), {"RB", 10, {}}).ok());
    start(0);
    auto& s = open();
    press(s, paths::kAttackRow);
    settle();
    EXPECT_EQ(balance("tester", "RB"), 0);
    EXPECT_EQ(gm_->RB, 0);
    EXPECT_EQ(scene_->RubyNum->text(), "0");
    EXPECT_EQ(storedTower().atk, 1);
    EXPECT_EQ(storedTower().hp, 0);
    // An attack level takes effect at the next start only: the tower is not healed.
    EXPECT_EQ(tower_->curHealth, 10.0f);
}

TEST_F(TowerPopupTest, ShortagesShowTheirDialogAndSendNothing) {
    struct Case {
        std::string_view row;
        const char* dialog;
    };
    const Case cases[] = {
        {paths::kHpRow, "재료가 충분하지 않습니다."},       // 99 bolts for 100
        {paths::kDefenseRow, "루비가 충분하지 않습니다."},  // no rubies for 5
    };
    start(99);
    auto& s = open();
    for (const Case& c : cases) {
        press(s, c.row);
        settle();
        EXPECT_EQ(shown("Dialog"), c.dialog) << c.row;
        // Hidden between the cases, or the first dialog would still be found when the second is
        // looked up.
        for (engine::GameObject* d : camera_->children())
            if (d->name() == "Dialog") d->setActive(false);
    }
    EXPECT_EQ(payments(), 0);
    EXPECT_EQ(gm_->userData.bolt, 99);
    EXPECT_EQ(gm_->towerList.get("1")->hp, 0);
}

TEST_F(TowerPopupTest, AFailedRollKeepsThePriceAndStoresOnlyTheProgress) {
    start(1000, TowerData{5, 0, 0, 0});
    auto& s = open();
    const std::string price = text(row(s, paths::kHpRow), paths::kUpNum);
    // Set once the screen is open, since filling the rows works out the rates. A rate below 0
    // loses against any roll.
    s.successRate[0] = -1.0f;  // no roll succeeds
    press(s, paths::kHpRow);
    settle();
    // The price is still taken. It is compared with the text read before the tap, so the player
    // pays what was shown.
    EXPECT_EQ(storedUser().bolt, 1000 - std::stoll(price));
    EXPECT_EQ(storedTower().hp, 5);
    EXPECT_EQ(gm_->towerList.get("1")->hp, 5);
    EXPECT_EQ(shown("toast"), "강화에 실패하였습니다.");
    EXPECT_EQ(text(row(s, paths::kHpRow), paths::kLevel), "lv 5");
}

TEST_F(TowerPopupTest, ARepeatedTapWhileAnAttemptIsOnItsWayPaysOnce) {
    start(1000);
    auto& s = open();
    // Keeps the first attempt unanswered while the other two taps land. Had they counted, 800 or
    // 700 bolts would be left instead of 900.
    gm_->client().holdAnswers(true);
    press(s, paths::kHpRow);
    press(s, paths::kHpRow);
    press(s, paths::kSpeedRow);
    gm_->client().holdAnswers(false);
    gm_->client().releaseHeld();
    settle();
    EXPECT_EQ(payments(), 1);
    EXPECT_EQ(storedUser().bolt, 900);
    EXPECT_EQ(gm_->userData.bolt, 900);
    EXPECT_EQ(storedTower().aspd, 0);
}

TEST_F(TowerPopupTest, ARefusedRubyPaymentGivesNothing) {
    start(0);
    auto& s = open();
    // Raised only in the game's copy, so the screen's own check passes and the refusal has to come
    // from the backend.
    gm_->RB = 100;  // believed, but the store holds none
    press(s, paths::kAttackRow);
    settle();
    EXPECT_EQ(shown("Dialog"), "루비가 충분하지 않습니다.");
    EXPECT_EQ(storedTower().atk, 0);
    EXPECT_EQ(gm_->towerList.get("1")->atk, 0);
    // A refusal must release the screen too, or no further attempt could be made.
    EXPECT_FALSE(s.busy());
}

TEST_F(TowerPopupTest, AnAnswerAfterTheScreenClosedStillUpdatesTheRecordsAndTheScene) {
    start(500);
    auto& s = open();
    gm_->client().holdAnswers(true);
    press(s, paths::kHpRow);
    // The answer now arrives with no screen to receive it, so the update must not rely on the
    // screen's object.
    engine::destroy(s.gameObject());
    world().step();
    // Bolts the run credits meanwhile are kept.
    gm_->userData.bolt += 7;
    gm_->client().holdAnswers(false);
    gm_->client().releaseHeld();
    settle();
    EXPECT_EQ(storedTower().hp, 1);
    EXPECT_EQ(gm_->towerList.get("1")->hp, 1);
    EXPECT_EQ(gm_->userData.bolt, 407);
    EXPECT_EQ(scene_->boltNum->text(), "407");
    EXPECT_EQ(tower_->curHealth, tower_->MaxHealth);
}
