/*
 * Tests the upgrade popup: the price and chance it shows, what an attempt pays, and how the level
 * moves. An attempt uses two random draws, the first deciding success and the second whether a
 * failure costs a level, so the cases search for a seed that gives the draws they want. Payment
 * and the new level are stored at once, while the toast comes only after the effect. The chance
 * must be read from the screen after the options are set, since the wanted draws are compared with
 * it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/core/widgets/toggle_btn.h"
#include "tests/game/equipment/parts_fixture.h"

namespace {

// A seed whose first two draws of the engine's generator satisfy `want`.
int seedFor(const std::function<bool(float, float)>& want) {
    for (int seed = 1; seed < 100000; ++seed) {
        // Testing a candidate uses up its two draws, so the caller has to seed again with the
        // result before the code under test runs. Zero is never tried and can therefore mean that
        // no seed was found.
        engine::Random::initState(seed);
        const float v = engine::Random::value();
        const float w = engine::Random::value();
        if (want(v, w)) return seed;
    }
    return 0;
}

TEST(UpgradeNumbers, ChanceFallsWithTheLevel) {
    // The chances lie just under 0.9 to the power of the level: at level 10 that would be 0.3487,
    // against 0.3483 here. The tolerance is tight enough to tell the two apart.
    const std::pair<int, float> cases[] = {{0, 1.0f},     {1, 0.89999f}, {2, 0.80996f},
                                           {5, 0.59033f}, {10, 0.3483f}, {29, 0.0467f}};
    for (auto [level, chance] : cases)
        EXPECT_NEAR(EquipmentPopup::upgradeChance(level), chance, 5e-5f) << level;
}

class Upgrade : public EquipTest {
  protected:
    // An engine part of this grade and level whose row costs "g:100" (and rubies when asked).
    EquipmentPopup& openOn(const std::string& f, int level, const std::string& cost = "g:100") {
        // The cost has to be in the table before the popup is opened, as the popup shows and
        // charges what it finds there.
        gm_->EquipmentExcels.at(f).cost = cost;
        addPart("AA", f, 20.0f, level);
        EquipmentPopup& screen = openParts();
        screen.setTap(1);
        screen.selectkey = "AA";
        screen.ShowDetails();
        tap(*screen.detail, "Child/UpgradeBtn");
        return screen;
    }
    ToggleBtn& toggle(EquipmentPopup& s, const std::string& path) {
        return *s.upgradePopup->find(path)->getComponent<ToggleBtn>();
    }
    // Starts an attempt with the first two draws chosen, then lets the effect run out.
    void attempt(EquipmentPopup& s, const std::function<bool(float, float)>& draws) {
        const int seed = seedFor(draws);
        // A failure here leaves only this helper; the calling test goes on with its own checks.
        ASSERT_NE(seed, 0);
        engine::Random::initState(seed);
        tap(*s.upgradePopup, "Child/UpgradeBtn");
        // The effect can still be playing on return, so cases that look for the toast step the
        // world a further 120 times.
        settle();
    }
};

TEST_F(Upgrade, ThePanelShowsTheCostsChanceAndOptionsOfTheLevel) {
    rubies(1000);
    struct Case {
        int level;
        const char* cost;
        const char* chance;
        bool options;
    } cases[] = {{0, "100", "100%의 확률로 강화가 성공합니다.", false},
                 {1, "129", "90%의 확률로 강화가 성공합니다.", true},
                 {5, "371", "59%의 확률로 강화가 성공합니다.", true},
                 {10, "1375", "34.8%의 확률로 강화가 성공합니다.", true}};
    gm_->EquipmentExcels.at("engine_5_1").cost = "g:100";
    addPart("AA", "engine_5_1");
    EquipmentPopup& screen = openParts();
    for (const Case& c : cases) {
        // The level is edited in place and the handler called again, so one open screen serves all
        // the cases. At level 0 the chance is already full and the options stay hidden.
        gm_->invenList.at("AA").l = c.level;
        screen.selectkey = "AA";
        screen.EquipmentBtnClick(*screen.detail->find("Child/UpgradeBtn"));
        engine::GameObject& u = *screen.upgradePopup;
        EXPECT_EQ(text(u, "Child/stat/cost/cost1/num"), c.cost) << c.level;
        EXPECT_EQ(text(u, "Child/successbg/succes"), c.chance) << c.level;
        EXPECT_EQ(u.find("Child/plus")->activeSelf(), c.options) << c.level;
    }
    // Grade 5 at level 10: 15 rubies for +5 %, 250 for no loss.
    engine::GameObject& u = *screen.upgradePopup;
    EXPECT_EQ(text(u, "Child/plus/ruby/num"), "15");
    EXPECT_EQ(text(u, "Child/plus/nofail/ruby/num"), "250");
    // The option adds five points to the chance, 0.3483 to 0.3983, and a second tap takes them off
    // again.
    tap(u, "Child/plus/check");
    EXPECT_EQ(text(u, "Child/successbg/succes"), "39.8%의 확률로 강화가 성공합니다.");
    tap(u, "Child/plus/check");
    EXPECT_EQ(text(u, "Child/successbg/succes"), "34.8%의 확률로 강화가 성공합니다.");
    // At the cap: the cap text and no upgrade.
    gm_->invenList.at("AA").l = 30;
    screen.EquipmentBtnClick(*screen.detail->find("Child/UpgradeBtn"));
    EXPECT_EQ(text(u, "Child/successbg/succes"), "강화가 최대 레벨입니다.");
    EXPECT_FALSE(u.find("Child/UpgradeBtn")->activeSelf());
    EXPECT_FALSE(u.find("Child/plus")->activeSelf());
}

TEST_F(Upgrade, PaymentAndResultAreStoredTogetherBeforeTheEffectEnds) {
    rubies(500);
    gm_->userData.gold = 2000;
    EquipmentPopup& screen = openOn("engine_5_1", 10);
    engine::GameObject& u = *screen.upgradePopup;
    tap(u, "Child/plus/check");
    tap(u, "Child/plus/nofail/check");
    const float chance = screen.successRate;
    EXPECT_NEAR(chance, 0.3983f, 1e-4f);
    // A draw between 0.35 and 0.3983 would fail at the plain 0.3483, so this success also proves
    // that the paid five points count in the roll.
    attempt(screen, [&](float v, float) { return v <= chance && v > 0.35f; });
    // Options 15 + 250 rubies, gold of the cost list: paid and stored with the new level.
    EXPECT_EQ(balance("tester", "RB"), 235);
    EXPECT_EQ(gm_->userData.gold, 625);
    EXPECT_EQ(storedUser().gold, 625);
    EXPECT_EQ(storedInven().at("AA").l, 11);
    EXPECT_TRUE(u.find("Child/item/image/skeletonEffect")->activeSelf());
    // A tap during the effect pays nothing.
    tap(u, "Child/UpgradeBtn");
    settle();
    EXPECT_EQ(balance("tester", "RB"), 235);
    world().step(120);
    EXPECT_EQ(toast(), "강화에 성공하였습니다.");
    EXPECT_EQ(text(*screen.detail, "Child/level"), "레벨 : 11");
}

TEST_F(Upgrade, AFailureDropsALevelUnlessProtected) {
    // A level is lost only if the second draw also falls within the chance, the part is
    // unprotected and its level is above 1.
    struct Case {
        const char* what;
        int level;
        bool noFail;
        bool drop;  // the second draw falls within the chance
        int after;
    } cases[] = {{"drop", 5, false, true, 4},
                 {"protected", 5, true, true, 5},
                 {"second draw misses", 5, false, false, 5},
                 {"level 1 stays", 1, false, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rubies(1000);
        gm_->userData.gold = 100000;
        gm_->invenList.clear();
        EquipmentPopup& screen = openOn("engine_2_1", c.level);
        if (c.noFail) tap(*screen.upgradePopup, "Child/plus/nofail/check");
        const float chance = screen.successRate;
        // The first draw always fails; the second is made to hit or miss as the case asks. The
        // "protected" case gets a hit too, so only the paid option can keep its level at 5.
        attempt(screen, [&](float v, float w) { return v > chance && (w <= chance) == c.drop; });
        EXPECT_EQ(gm_->invenList.at("AA").l, c.after);
        EXPECT_EQ(storedInven().at("AA").l, c.after);
        world().step(120);
        EXPECT_EQ(toast(), "강화에 실패하였습니다.");
        // Each case opens its own screen, so the old one is removed and a step run before the
        // next.
        engine::destroy(screen.gameObject());
        world().step();
    }
}

TEST_F(Upgrade, ShortagesPayNothingAndMaterialsComeFirst) {
    rubies(3);
    gm_->userData.gold = 50;
    // The "&" joins a gold and a ruby cost. At level 1 the gold comes to 129, so 50 is too little
    // and the materials dialog comes before the ruby one.
    EquipmentPopup& screen = openOn("engine_2_1", 1, "g:100&r:2");
    tap(*screen.upgradePopup, "Child/plus/check");  // 3 rubies: the list's 2 make 5
    tap(*screen.upgradePopup, "Child/UpgradeBtn");
    EXPECT_EQ(text(*child("Dialog"), "Child/text"), "재료가 충분하지 않습니다. 구입하시겠습니까?");
    answer(true);
    EXPECT_EQ(owner_->shopTab, 3);
    gm_->userData.gold = 500;
    // Reset so that the 0 expected below can only come from the second dialog.
    owner_->shopTab = -1;
    tap(*screen.upgradePopup, "Child/UpgradeBtn");
    EXPECT_EQ(text(*child("Dialog"), "Child/text"), "루비가 충분하지 않습니다. 구입하시겠습니까?");
    answer(true);
    EXPECT_EQ(owner_->shopTab, 0);
    EXPECT_EQ(gm_->userData.gold, 500);
    EXPECT_EQ(gm_->invenList.at("AA").l, 1);
}

TEST_F(Upgrade, ATimeAttackCountsOnlySuccessesWhileItRuns) {
    // Level 0 cannot fail, so all three attempts succeed and only the quest's state differs: it
    // counts while its end time is ahead and num is still 0.
    struct Case {
        const char* what;
        std::int64_t secFromNow;
        int num;
        std::int64_t counted;
    } cases[] = {{"running", 100, 0, 1}, {"over", -1, 0, 0}, {"collected", 100, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gm_->userData.gold = 1000;
        gm_->userData.upgradeOn1 = 0;
        QuestData q;
        q.sec = gm_->serverSeconds() + c.secFromNow;
        q.num = c.num;
        gm_->QuestList.insert_or_assign("3", q);
        gm_->invenList.clear();
        EquipmentPopup& screen = openOn("engine_1_1", 0);
        attempt(screen, [](float, float) { return true; });
        EXPECT_EQ(gm_->userData.upgradeOn1, c.counted);
        EXPECT_EQ(storedUser().upgradeOn1, c.counted);
        world().step(120);
        engine::destroy(screen.gameObject());
        world().step();
    }
}

TEST_F(Upgrade, ANoLossTickLeftFromAnotherPartGivesNoProtectionAndCostsNothing) {
    rubies(0);
    gm_->userData.gold = 1000;
    EquipmentPopup& screen = openOn("engine_2_1", 5);
    // The options are hidden (no rubies), the toggle still ticked from before.
    ASSERT_FALSE(screen.upgradePopup->find("Child/plus")->activeSelf());
    toggle(screen, "Child/plus/nofail/check").setChecked(1);
    const float chance = screen.successRate;
    // These draws fail and drop a level, 5 to 4; if the hidden tick were honoured, the level would
    // stay at 5.
    attempt(screen, [&](float v, float w) { return v > chance && w <= chance; });
    EXPECT_EQ(gm_->invenList.at("AA").l, 4);
    EXPECT_EQ(balance("tester", "RB"), 0);
}

}  // namespace
