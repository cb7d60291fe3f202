// The projectile: headings, arcs, straight flights, the end of a flight and unknown types.
#include "game/battle/arrow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/templates.h"
#include "engine/core/testing/world.h"
#include "engine/skeleton/skeleton_animation.h"
#include "game/battle/register.h"

namespace {

struct AngleCase {
    const char* name;
    engine::Vec3 direction;
    float degrees;
};

class Angle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(Angle, IsMeasuredClockwiseFromUp) {
    const AngleCase& c = GetParam();
    // The second argument is the zero point here, so the first acts as a plain direction.
    EXPECT_FLOAT_EQ(Arrow::Angle2D(c.direction, {0, 0, 0}), c.degrees);
}

// Angles to the left are negative, and straight down is -180, not 180. The z of 7 in DownLeft
// changes nothing: the angle uses x and y alone.
INSTANTIATE_TEST_SUITE_P(Cases, Angle,
                         ::testing::Values(AngleCase{"Up", {0, 1, 0}, 0},
                                           AngleCase{"Right", {1, 0, 0}, 90},
                                           AngleCase{"Down", {0, -1, 0}, -180},
                                           AngleCase{"Left", {-1, 0, 0}, -90},
                                           AngleCase{"DownRight", {1, -1, 0}, 135},
                                           AngleCase{"DownLeft", {-1, -1, 7}, -135}),
                         [](const auto& info) { return std::string(info.param.name); });

class ArrowWorld : public ::testing::Test {
  protected:
    engine::testing::World world{7};
    engine::GameObject* layer = nullptr;
    void SetUp() override {
        registerBattle();
        layer = &world.create("ArrowLayer");
    }
    // Builds an arrow from the template of its type and places it under the layer without firing
    // it; the test calls shoot itself. The template must carry an Arrow, as the component is
    // dereferenced unchecked.
    Arrow& make(const std::string& type, engine::Vec3 at) {
        engine::GameObject* o = engine::Templates::instantiate("Prefabs/range/" + type, layer);
        o->setName("player_shoot_" + type);
        o->transform().setLocalPosition(at);
        return *o->getComponent<Arrow>();
    }
};

TEST_F(ArrowWorld, AnArcPassesItsTopAtHalfwayAndReachesTheAimAtTwo) {
    // The step is fixed so that one frame lands on x = 100, where the height is compared.
    world.setDt(0.02f);
    Arrow& a = make("arrow1", {0, 100, 0});
    a.arcUnit = 1;  // the gravity in scene units as written
    a.shoot("arrow1", {200, 100, 0}, 10, 0.5f);
    bool sawTop = false;
    // Stops on reaching the aim, because the arrow is read through a plain reference afterwards.
    // The limit of 20 steps ends the loop if it does not get there.
    for (int i = 0; i < 20 && a.transform().localPosition().x < 199.0f; ++i) {
        world.step();
        const engine::Vec3 p = a.transform().localPosition();
        if (std::fabs(p.x - 100) < 0.01f) {
            EXPECT_NEAR(p.y, 100.588f, 1e-3f);
            sawTop = true;
        }
    }
    // Without this flag the height check could be skipped unnoticed if no frame came within 0.01
    // of halfway.
    EXPECT_TRUE(sawTop);
    EXPECT_NEAR(a.transform().localPosition().x, 200, 1e-3f);
    EXPECT_NEAR(a.transform().localPosition().y, 100, 1e-3f);
    EXPECT_EQ(a.atk, 10);
}

TEST_F(ArrowWorld, AnArcRisesHighOnScreenBeforeItComesDown) {
    Arrow& a = make("rarrow1", {0, 100, 0});
    a.shoot("rarrow1", {400, 100, 0}, 10, 0.1f);
    // The reference turns null when the object is destroyed, which can happen inside a step; hence
    // the second test in the loop after stepping.
    engine::Ref<engine::GameObject> o = &a.gameObject();
    float top = 0;
    for (int i = 0; i < 40 && o; ++i) {
        world.step();
        if (o) top = std::max(top, o->transform().localPosition().y);
    }
    // 4.9 × 0.1 × 360 = 176.4 above the line at the middle of the flight.
    EXPECT_NEAR(top, 100 + 176.4f, 2.0f);
}

TEST_F(ArrowWorld, AnArcBelowItsLowestHeightIsRemoved) {
    engine::Ref<engine::GameObject> o = &make("rarrow1", {0, 100, 0}).gameObject();
    o->getComponent<Arrow>()->shoot("rarrow1", {400, -300, 0}, 10, 0.2f);
    world.stepSeconds(2.0f);
    EXPECT_EQ(o.get(), nullptr);
}

// 600 units at speed 1200 take 0.5 seconds, so the bullet must still exist at 0.45 and be gone at
// 0.55.
TEST_F(ArrowWorld, ABulletArrivesAfterDistanceOverSpeedAndIsRemovedThere) {
    engine::Ref<engine::GameObject> o = &make("bullet1", {0, 100, 0}).gameObject();
    o->getComponent<Arrow>()->shoot("bullet1", {600, 100, 0}, 10, 1200);
    world.stepSeconds(0.45f);
    ASSERT_NE(o.get(), nullptr);
    // The aim lies to the right, 90 degrees clockwise from up; rotation about z counts
    // counter-clockwise, so it shows as -90.
    EXPECT_FLOAT_EQ(o->transform().localRotationZ(), -90.0f) << "faces its aim";
    world.stepSeconds(0.1f);
    EXPECT_EQ(o.get(), nullptr);
}

TEST_F(ArrowWorld, ABombExplodesAtItsPointTurnedUpright) {
    Arrow& a = make("bomb", {100, 500, 0});
    // Starts the bomb upside down, so the zero rotation checked later must come from the
    // explosion.
    a.transform().setLocalRotationZ(180);
    a.shoot("bomb", {100, 0, 0}, 10, 800);
    engine::Ref<engine::GameObject> o = &a.gameObject();
    // The fall of 500 units at speed 800 takes 0.625 seconds, so at 0.7 the explosion is playing
    // and the object has to stay for it.
    world.stepSeconds(0.7f);
    ASSERT_NE(o.get(), nullptr);
    EXPECT_TRUE(a.dead);
    EXPECT_FLOAT_EQ(a.transform().localRotationZ(), 0.0f);
    EXPECT_EQ(a.skeletonArrow->animationName(), "explosion");
    world.stepSeconds(0.5f);
    EXPECT_EQ(o.get(), nullptr) << "gone when the explosion ends";
}

TEST_F(ArrowWorld, ASecondExplosionDoesNothing) {
    Arrow& a = make("missile1", {0, 100, 0});
    a.shoot("missile1", {300, 100, 0}, 10, 0.04f);
    a.explosion();
    // Keeps the animation entry of track 0. Starting the explosion again would put a different
    // entry there, so an unchanged pointer shows that the second call was ignored.
    auto* entry = a.skeletonArrow->state().getCurrent(0);
    world.step();
    a.explosion();
    EXPECT_EQ(a.skeletonArrow->state().getCurrent(0), entry) << "not restarted";
}

TEST_F(ArrowWorld, ATypeWithoutAFlightLeavesNothingBehind) {
    engine::Ref<engine::GameObject> o = &make("bullet1", {0, 100, 0}).gameObject();
    // The object comes from a valid template but is fired under a type that has no flight. It must
    // remove itself within one step and leave the layer empty.
    o->getComponent<Arrow>()->shoot("plasma9", {300, 100, 0}, 10, 100);
    world.step();
    EXPECT_EQ(o.get(), nullptr);
    EXPECT_EQ(layer->childCount(), 0u);
}

}  // namespace
