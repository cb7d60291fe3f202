// The robot and pilot templates: a pilot placed where the battle and the hub put it (high over
// the body's head marker) sits on its robot's back, not above its head.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/templates.h"
#include "engine/core/testing/world.h"
#include "engine/skeleton/skeleton_animation.h"
#include "game/battle/register.h"
#include "tests/game/battle/unit_fixture.h"

namespace {

TEST(UnitTemplatesTest, APilotSitsOnItsRobotInTheBattleAndTheHub) {
    engine::testing::World world;
    registerBattle();
    // The battle puts the pilot 102 over the head marker, the hub 88 over it.
    for (const float over : {102.0f, 88.0f}) {
        for (const char* key : {"1", "7", "30"}) {
            SCOPED_TRACE("robot " + std::string(key) + ", " + std::to_string(over));
            engine::GameObject* body = engine::instantiate(std::string("Prefabs/char/char") + key);
            ASSERT_NE(body, nullptr);
            const auto* sk = body->getComponent<engine::SkeletonAnimation>();
            ASSERT_TRUE(sk && sk->skeletonData());
            const float height = sk->skeletonData()->bounds().height * sk->skeletonData()->scale();
            engine::GameObject* lv = body->find("lv");
            ASSERT_NE(lv, nullptr);
            engine::GameObject* pilot = engine::instantiate("Prefabs/pilot/pilot3", body);
            ASSERT_NE(pilot, nullptr);
            pilot->transform().setLocalPosition({0, lv->transform().localPosition().y + over, 0});
            auto* figure = pilot->getComponentInChildren<engine::SkeletonAnimation>(true);
            ASSERT_NE(figure, nullptr);
            // The pilot's seat (its figure's feet) lies on the upper half of the robot's body.
            const float seat = figure->transform().position().y - body->transform().position().y;
            EXPECT_GT(seat, 0.45f * height);
            EXPECT_LT(seat, 0.8f * height);
            engine::destroyImmediate(body);
        }
    }
}

// The small gauge over a campaign robot's body shows while the unit has no bar of its own (a
// child "hp"): one added hides it, and one renamed, moved away or destroyed shows it again.
TEST(UnitTemplatesTest, TheBodyGaugeShowsWhileTheUnitHasNoBarOfItsOwn) {
    battle_test::Battle b;
    RobotUnit& unit = b.addRobot("1", 1, true);
    b.world.step();
    engine::GameObject* gauge = unit.gameObject().find("char1/gauge");
    ASSERT_NE(gauge, nullptr);
    EXPECT_TRUE(gauge->activeSelf());

    engine::GameObject& bar = b.world.create("hp", &unit.gameObject());
    b.world.step();
    EXPECT_FALSE(gauge->activeSelf());
    bar.setName("bar");
    b.world.step();
    EXPECT_TRUE(gauge->activeSelf());
    bar.setName("hp");
    b.world.step();
    EXPECT_FALSE(gauge->activeSelf());
    bar.setParent(nullptr, false);
    b.world.step();
    EXPECT_TRUE(gauge->activeSelf());
    bar.setParent(&unit.gameObject(), false);
    b.world.step();
    EXPECT_FALSE(gauge->activeSelf());
    engine::destroy(bar);
    b.world.step();
    b.world.step();
    EXPECT_TRUE(gauge->activeSelf());
}

}  // namespace
