// The tower on a small field: set-up, its bar, the damage it takes from blows and shots, the
// explosion and the end of the run it hands to the scene.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/core/templates.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/battle/arrow.h"
#include "game/battle/register.h"
#include "game/core/testing/game_test_world.h"
#include "game/core/widgets/health_bar.h"
#include "game/defense/defense_paths.h"
#include "game/defense/defense_scene.h"
#include "game/defense/tower.h"

namespace {

namespace paths = defense_paths;

// The fixture wires by hand the objects the tower and its scene work with: camera, damage layer,
// red flash, game-over panel, skeleton and bar. Each test then calls setUp with its own numbers,
// acts on the tower directly and reads the outcome from these objects.
class TowerTest : public ::testing::Test {
  protected:
    TowerTest() {
        registerBattle();
        engine::GameObject& root = engine::UIRoot::create();
        camera = root.find(paths::kCamera);
        // The controller stays inactive: the tower is tried without the scene's start.
        engine::GameObject& sceneObj = w.create("DefenseScene", camera);
        sceneObj.setActive(false);
        scene = &sceneObj.addComponent<DefenseScene>();
        engine::GameObject& game = w.create("Game", &root);
        damage = &w.create("DamageLayer", &game);
        // The labels start inactive, so an active child of the layer means that a hit has put its
        // number there.
        for (int i = 0; i < 4; ++i) {
            engine::GameObject& l = w.create("damageNum", damage);
            l.addComponent<engine::UILabel>();
            l.setActive(false);
        }
        engine::GameObject& redObj = w.create("RedEffect", camera);
        red = &redObj.addComponent<engine::UISprite>("Battle", "red_flash");
        // Transparent at first, so an alpha of 1 after a hit shows that the flash was started.
        red->setAlpha(0.0f);
        over = &w.create("Game_Over", camera);
        over->setActive(false);
        scene->DamageLayer = damage;
        scene->RedEffect = red;
        scene->Game_Over = over;

        engine::GameObject& towerObj = w.create("Tower", &game);
        towerObj.transform().setLocalPosition({-550, -330, 0});
        engine::GameObject& body = w.create("skeleton", &towerObj);
        skeleton = &body.addComponent<engine::SkeletonAnimation>("tower");
        engine::GameObject& barObj = w.create("hp", &towerObj);
        bar = &barObj.addComponent<HealthBar>();
        bar->hpText = &w.create("text", &barObj).addComponent<engine::UILabel>();
        tower = &towerObj.addComponent<Tower>();
        // Tower and scene point at each other: the tower needs gameScene to hand over the end of
        // the run, and the scene reaches its tower through the field set last.
        tower->gameScene = scene;
        tower->skeletonTower = skeleton;
        tower->healthBar = bar;
        scene->tower = tower;
    }

    // This is not GoogleTest's SetUp: it runs only where a test calls it. Both fields are written
    // before Init, which fills the health from MaxHealth and caps def, so values written
    // afterwards would miss both.
    void setUp(float maxHealth, float def) {
        tower->MaxHealth = maxHealth;
        tower->def = def;
        tower->Init();
        w.step();
    }
    bool barShown() const { return bar->gameObject().activeSelf(); }
    // Gives the text of the first active label in child order, so it suits tests with one number
    // on show at a time.
    std::string shownNumber() const {
        for (engine::GameObject* c : damage->children())
            if (c->activeSelf()) return c->getComponent<engine::UILabel>()->text();
        return "<none>";
    }
    // The name tells the sides apart: these tests use player_shoot_ for the robots and
    // enemy_shoot_ for the attackers, so a new shot needs the fitting prefix.
    engine::GameObject& shot(const std::string& name, float atk, float pierce) {
        engine::GameObject& s = w.create(name);
        auto& a = s.addComponent<Arrow>();
        a.atk = atk;
        a.pierce = pierce;
        return s;
    }
    // Calls the trigger handler directly instead of waiting for an overlap, so the outcome can be
    // checked at once. Each call adds another collider to the shot.
    void touch(engine::GameObject& s) {
        auto& c = s.addComponent<engine::CircleCollider2D>(5.0f);
        tower->onTriggerEnter2D(c);
    }

    GameTestWorld w;
    engine::GameObject* camera = nullptr;
    engine::GameObject* damage = nullptr;
    engine::GameObject* over = nullptr;
    engine::UISprite* red = nullptr;
    engine::SkeletonAnimation* skeleton = nullptr;
    HealthBar* bar = nullptr;
    DefenseScene* scene = nullptr;
    Tower* tower = nullptr;
};

TEST_F(TowerTest, SetUpFillsHealthHidesTheBarPlaysIdleAndCapsTheDefence) {
    setUp(6000, 1.2f);
    EXPECT_FLOAT_EQ(tower->curHealth, 6000);
    EXPECT_FALSE(barShown());
    EXPECT_EQ(skeleton->animationName(), "idle");
    // 1.2 is cut to 0.95, which leaves 5% of an attack without pierce. Uncut, 1 − 1.2 would be a
    // negative share.
    EXPECT_FLOAT_EQ(tower->def, 0.95f);
    EXPECT_EQ(tower->startPos, (engine::Vec3{-550, -330, 0}));
}

TEST_F(TowerTest, HitsShowTheBarAndTheWholeHealthFlashRedAndShowTheirNumber) {
    setUp(100, 0.3f);
    tower->OnAttacked(0.3f, 0.3f);  // pierce equal to the defence: the attack itself
    EXPECT_FLOAT_EQ(tower->curHealth, 99.7f);
    EXPECT_TRUE(barShown()) << "shown from the first damage";
    EXPECT_EQ(bar->hpText->text(), "99") << "the whole part of 99.7";
    EXPECT_FLOAT_EQ(red->alpha(), 1.0f);
    EXPECT_EQ(shownNumber(), "0.3");
    w.stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(red->alpha(), 0.0f) << "the flash fades over 0.2 / speed";
    w.stepSeconds(1.0f);
    EXPECT_EQ(shownNumber(), "<none>") << "the number is hidden again for reuse";

    tower->OnAttacked(40, 0.0f);  // 40 × (1 − 0.3)
    // 99.7 − 28 = 71.7; the tolerance allows for the rounding of the two float subtractions.
    EXPECT_NEAR(tower->curHealth, 71.7f, 1e-3f);
    EXPECT_EQ(shownNumber(), "28");
    EXPECT_FALSE(tower->dead);
}

TEST_F(TowerTest, OnlyTheAttackersLiveShotsHitTheTower) {
    setUp(100, 0.0f);
    engine::GameObject& own = shot("player_shoot_rbullet1", 10, 0);
    touch(own);
    EXPECT_FLOAT_EQ(tower->curHealth, 100) << "the robots' shots pass";
    engine::GameObject& spent = shot("enemy_shoot_arrow1", 10, 0);
    spent.getComponent<Arrow>()->dead = true;
    touch(spent);
    EXPECT_FLOAT_EQ(tower->curHealth, 100) << "a spent shot does nothing";
    engine::GameObject& live = shot("enemy_shoot_arrow1", 10, 0.5f);
    touch(live);
    // Pierce above the defence adds to the attack: 10 × (1 − 0 + 0.5) = 15, and 100 − 15 = 85. The
    // two shots before left the health at 100, so this is the live shot's damage alone.
    EXPECT_FLOAT_EQ(tower->curHealth, 85);
    EXPECT_TRUE(live.getComponent<Arrow>()->dead) << "the shot explodes on the tower";
}

TEST_F(TowerTest, AHitToZeroExplodesTheTowerAndItsBoomEndsTheRun) {
    setUp(50, 0.0f);
    engine::GameObject* popup = &w.create(paths::kTowerPopup, camera);
    // The Ref turns false once the object is destroyed, while the plain pointer would dangle.
    const engine::Ref<engine::GameObject> popupRef(popup);
    // Damage equal to the health left is enough: 50 − 50 = 0.
    tower->OnAttacked(50, 0.0f);
    EXPECT_FLOAT_EQ(tower->curHealth, 0);
    EXPECT_TRUE(tower->dead);
    EXPECT_FALSE(barShown()) << "hidden at 0";
    EXPECT_EQ(skeleton->animationName(), "boom");
    w.step();
    EXPECT_FALSE(popupRef) << "the upgrade screen closes";

    // Later hits, shots and taps do nothing.
    tower->OnAttacked(10, 0);
    engine::GameObject& live = shot("enemy_shoot_arrow1", 10, 0);
    touch(live);
    EXPECT_FALSE(live.getComponent<Arrow>()->dead);
    scene->TowerClick(nullptr);
    EXPECT_EQ(camera->find(paths::kTowerPopup), nullptr);

    // Still hidden, although the health is already 0: the panel waits for the animation to end.
    EXPECT_FALSE(over->activeSelf());
    w.stepSeconds(2.0f);  // "boom" lasts 1.6 s
    EXPECT_FALSE(scene->tower) << "the scene has no tower once it has exploded";
    EXPECT_TRUE(over->activeSelf()) << "the game-over panel";
    EXPECT_TRUE(scene->runOver());
}

TEST_F(TowerTest, AHealthUpgradeDuringARunHealsToTheNewMaximum) {
    TowerExcel row;
    row.name = "1";
    row.hp = 1000;
    scene->TowerExcels.insert_or_assign("1", row);
    setUp(1000, 0.0f);
    tower->OnAttacked(300, 0);
    // The tower must be hurt first, or the refill below would prove nothing. The maximum and the
    // row are both 1000, so the rise from 700 to 1000 is healing and not the effect of a larger
    // maximum.
    ASSERT_FLOAT_EQ(tower->curHealth, 700);
    scene->updateTowerHP();
    EXPECT_FLOAT_EQ(tower->MaxHealth, 1000) << "levels 0 without a record: the row itself";
    EXPECT_FLOAT_EQ(tower->curHealth, 1000);
    EXPECT_FALSE(barShown()) << "full health hides the bar";
}

}  // namespace
