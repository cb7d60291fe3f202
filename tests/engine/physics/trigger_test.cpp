/*
 * Places small colliders in a test world, steps it, and checks which trigger contacts their
 * objects are told about. The fixture builds circle objects that carry a Recorder, and the tests
 * compare the names it gathered after world.step(), so a change of position, size, parent or state
 * counts once a step has followed it. Two tables reset the engine for each row to keep their
 * scenes apart. The last test asks point and ray queries directly, without a step.
 */
#include "engine/physics/collider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/testing/world.h"

namespace {

using engine::Vec3;

// Records the trigger contacts its object receives.
class Recorder : public engine::Behaviour, public engine::TriggerReceiver {
  public:
    // The name is stored before the optional destroy, so the contact stays on record even when the
    // handler removes the object it came from.
    void onTriggerEnter2D(engine::Collider2D& other) override {
        entered.push_back(other.gameObject().name());
        if (destroyOtherOnHit) engine::destroy(other.gameObject());
    }
    std::vector<std::string> entered;
    bool destroyOtherOnHit = false;
};

class TriggerTest : public ::testing::Test {
  protected:
    // Builds an object with its place set before the collider is added, and hands back the
    // collider; rec() finds the way from there to the Recorder. The trigger flag is on unless a
    // test asks for a solid shape.
    engine::CircleCollider2D& circle(const char* name, Vec3 pos, float radius,
                                     bool trigger = true) {
        auto& obj = world.create(name);
        obj.transform().setLocalPosition(pos);
        auto& c = obj.addComponent<engine::CircleCollider2D>(radius);
        c.setTrigger(trigger);
        obj.addComponent<Recorder>();
        return c;
    }
    // The component pointer is dereferenced unchecked, so the collider must sit on an object that
    // has a Recorder, as those made by circle() do.
    Recorder& rec(engine::Collider2D& c) { return *c.gameObject().getComponent<Recorder>(); }
    engine::testing::World world;
};

TEST_F(TriggerTest, EnterFiresOncePerOverlapOnBothObjects) {
    auto& robot = circle("robot", {0, 0, 0}, 30);
    // The radii add up to 40, so the pair is apart at distance 100 and overlaps at 35.
    auto& shot = circle("enemy_shoot_arrow1", {100, 0, 0}, 10);
    world.step();
    EXPECT_TRUE(rec(robot).entered.empty());
    shot.transform().setLocalPosition({35, 0, 0});
    world.step();
    EXPECT_EQ(rec(robot).entered, std::vector<std::string>{"enemy_shoot_arrow1"});
    EXPECT_EQ(rec(shot).entered, std::vector<std::string>{"robot"});
    world.step(5);  // still overlapping: nothing new
    EXPECT_EQ(rec(robot).entered.size(), 1u);
    shot.transform().setLocalPosition({100, 0, 0});
    // This step lets the world see the pair apart. Without it the move from 35 to 0 would look
    // like one unbroken overlap and no second enter would come.
    world.step();
    shot.transform().setLocalPosition({0, 0, 0});
    world.step();
    EXPECT_EQ(rec(robot).entered.size(), 2u);  // a new overlap enters again
}

struct ShapeCase {
    const char* name;
    bool boxA;
    Vec3 posB;
    bool boxB;
    bool touching;
};

// Only A is a trigger and only A has a Recorder, so the table also shows that one trigger in a
// pair is enough for a contact.
TEST_F(TriggerTest, ShapesOverlapTable) {
    // A: radius 10 circle or 20x20 box at the origin; B: radius 5 circle or 10x10 box.
    const ShapeCase cases[] = {
        {"circles apart", false, {16, 0, 0}, false, false},
        {"circles touch", false, {15, 0, 0}, false, true},
        {"boxes apart", true, {15.5f, 0, 0}, true, false},
        {"boxes overlap", true, {14, 4, 0}, true, true},
        {"circle near box corner", true, {14, 14, 0}, false, false},
        {"circle on box side", true, {14, 0, 0}, false, true},
    };
    // Both circles and boxes reach 10 + 5 = 15 along an axis: 16 and 15.5 are apart, while exactly
    // 15 counts as touching. At (14, 14) the box corner nearest to the circle is (10, 10), about
    // 5.7 away and beyond radius 5; at (14, 0) the nearest side point is 4 away.
    for (const auto& c : cases) {
        // Clears the objects of the row before, which would otherwise still lie at the origin and
        // add contacts.
        engine::Engine::instance().reset();
        auto& a = world.create("a");
        if (c.boxA) {
            a.addComponent<engine::BoxCollider2D>(engine::Vec2{20, 20}).setTrigger(true);
        } else {
            a.addComponent<engine::CircleCollider2D>(10.0f).setTrigger(true);
        }
        auto& ra = a.addComponent<Recorder>();
        auto& b = world.create("b");
        b.transform().setLocalPosition(c.posB);
        if (c.boxB) {
            b.addComponent<engine::BoxCollider2D>(engine::Vec2{10, 10});
        } else {
            b.addComponent<engine::CircleCollider2D>(5.0f);
        }
        world.step();
        EXPECT_EQ(ra.entered.size(), c.touching ? 1u : 0u) << c.name;
    }
}

TEST_F(TriggerTest, TwoSolidCollidersGiveNoTriggerContact) {
    auto& a = circle("a", {0, 0, 0}, 10, false);
    // The centres are 5 apart against a reach of 20, so the missing trigger flag is the sole
    // reason for silence.
    circle("b", {5, 0, 0}, 10, false);
    world.step();
    EXPECT_TRUE(rec(a).entered.empty());
}

TEST_F(TriggerTest, ResizedColliderEntersWhenItGrows) {
    auto& robot = circle("robot", {0, 0, 0}, 10);
    circle("shot", {30, 0, 0}, 5);
    world.step();
    EXPECT_TRUE(rec(robot).entered.empty());
    robot.setRadius(robot.radius() * 1.4f);  // 14 + 5 < 30: still apart
    world.step();
    EXPECT_TRUE(rec(robot).entered.empty());
    // Now 30 + 5 exceeds the distance of 30. Neither transform has changed since the start, so the
    // new radius alone has to bring the contact.
    robot.setRadius(30);
    world.step();
    EXPECT_EQ(rec(robot).entered.size(), 1u);
}

TEST_F(TriggerTest, ScaleGrowsTheShape) {
    auto& robot = circle("robot", {0, 0, 0}, 10);
    circle("shot", {25, 0, 0}, 5);
    world.step();
    // Doubling the scale makes the radius 20, and 20 + 5 just meets the distance of 25; unscaled,
    // the reach was 15.
    robot.transform().setLocalScale(2.0f);
    world.step();
    EXPECT_EQ(rec(robot).entered.size(), 1u);
}

// A shape that stood still for some passes meets a trigger on the first pass after any change
// of what places it: its own transform, an ancestor's, its parent, its own size or offset.
TEST_F(TriggerTest, AShapeFollowsEachChangeOfWhatPlacesIt) {
    // Gives a row's change access to the scene's objects, since the change functions cannot
    // capture them.
    struct Rig {
        engine::GameObject* far;   // a root
        engine::GameObject* mid;   // under far
        engine::GameObject* shot;  // under mid, with a 10 x 10 box, 300 to the right at first
        engine::BoxCollider2D* box;
        engine::GameObject* near;  // a root at the origin
    };
    struct Case {
        const char* change;
        Vec3 far, mid, shot;  // local positions
        // A plain function pointer: a lambda converts to it only if it captures nothing.
        void (*apply)(Rig&);
    };
    // In each row the box starts with its centre at world x 300 and ends up over the robot at the
    // origin. Scaling the grandparent by 0.01 brings 300 down to 3. Turning the parent at x 150 by
    // 180 degrees swings the child's +150 to -150, which lands on 0. The re-parenting rows pass
    // false and end at the origin because the local positions are zero and are kept.
    const Case cases[] = {
        {"own x", {300, 0, 0}, {}, {}, [](Rig& r) { r.shot->transform().setLocalX(-300); }},
        {"own world position",
         {300, 0, 0},
         {},
         {},
         [](Rig& r) {
             // Sets the world position, so under a parent at 300 the local x has to become -300.
             r.shot->transform().setPosition({0, 0, 0});
         }},
        {"parent moved",
         {300, 0, 0},
         {},
         {},
         [](Rig& r) {
             r.mid->transform().setLocalPosition({-300, 0, 0});
         }},
        {"grandparent moved",
         {300, 0, 0},
         {},
         {},
         [](Rig& r) { r.far->transform().setLocalX(0.0f); }},
        {"grandparent scaled",
         {},
         {300, 0, 0},
         {},
         [](Rig& r) { r.far->transform().setLocalScale(0.01f); }},
        {"parent turned",
         {300, 0, 0},
         {-150, 0, 0},
         {150, 0, 0},
         [](Rig& r) { r.mid->transform().setLocalRotationZ(180.0f); }},
        {"new parent", {300, 0, 0}, {}, {}, [](Rig& r) { r.shot->setParent(r.near, false); }},
        {"parent's new parent",
         {300, 0, 0},
         {},
         {},
         [](Rig& r) { r.mid->setParent(r.near, false); }},
        {"box grown",
         {300, 0, 0},
         {},
         {},
         [](Rig& r) {
             // Half of 700 is 350, so the left edge reaches x -50 though the centre stays at 300.
             r.box->setSize({700, 700});
         }},
        {"box offset",
         {300, 0, 0},
         {},
         {},
         [](Rig& r) {
             // Moves the shape away from its object, whose transform stays as it was.
             r.box->setOffset({-300, 0});
         }},
    };
    for (const Case& c : cases) {
        engine::Engine::instance().reset();
        auto& robot = circle("robot", {0, 0, 0}, 10);
        Rig r{};
        r.far = &world.create("far");
        r.far->transform().setLocalPosition(c.far);
        r.mid = &world.create("mid", r.far);
        r.mid->transform().setLocalPosition(c.mid);
        r.shot = &world.create("shot", r.mid);
        r.shot->transform().setLocalPosition(c.shot);
        r.box = &r.shot->addComponent<engine::BoxCollider2D>(engine::Vec2{10, 10});
        r.box->setTrigger(true);
        r.near = &world.create("near");
        // Several quiet steps first, so that a position remembered from an earlier step would show
        // up as a missing contact below.
        world.step(3);
        ASSERT_TRUE(rec(robot).entered.empty()) << c.change;
        c.apply(r);
        world.step();
        EXPECT_EQ(rec(robot).entered, std::vector<std::string>{"shot"}) << c.change;
    }
}

TEST_F(TriggerTest, DisabledRemovedAndInactiveCollidersTakeNoPart) {
    auto& robot = circle("robot", {0, 0, 0}, 10);
    auto& shot = circle("shot", {100, 0, 0}, 5);
    shot.setEnabled(false);
    // Moved onto the robot while disabled; enabling it later, with no further move, must be enough
    // to enter.
    shot.transform().setLocalPosition({0, 0, 0});
    world.step();
    EXPECT_TRUE(rec(robot).entered.empty());
    shot.setEnabled(true);
    world.step();
    EXPECT_EQ(rec(robot).entered.size(), 1u);
    shot.gameObject().setActive(false);
    // The step while inactive ends the contact, which is why the return counts as a second one.
    world.step();
    shot.gameObject().setActive(true);
    world.step();
    EXPECT_EQ(rec(robot).entered.size(), 2u);  // leaving and coming back is a new contact
    // Destroys the collider, not its object. The reference must not be used after this.
    engine::destroy(shot);
    world.step();
    auto& shot2 = circle("shot2", {0, 0, 0}, 5);
    (void)shot2;
    world.step();
    EXPECT_EQ(rec(robot).entered.back(), "shot2");
}

TEST_F(TriggerTest, DestroyingTheOtherInsideTheHandlerIsSafe) {
    auto& robot = circle("robot", {0, 0, 0}, 10);
    rec(robot).destroyOtherOnHit = true;
    // The Ref lets the test ask later whether the object still exists; it turns false once the
    // object is destroyed.
    engine::Ref<engine::GameObject> shot1(circle("shot1", {0, 0, 0}, 5).gameObject());
    circle("shot2", {0, 0, 0}, 5);
    world.step();
    // Both shots overlap in the same step, so destroying one inside the handler must not lose the
    // contact with the other.
    EXPECT_EQ(rec(robot).entered.size(), 2u);
    EXPECT_FALSE(shot1);
    world.step();
    EXPECT_EQ(rec(robot).entered.size(), 2u);
}

TEST_F(TriggerTest, PointQueriesAndRays) {
    auto& obj = world.create("button");
    obj.transform().setLocalPosition({100, 50, 0});
    obj.transform().setLocalRotationZ(90.0f);
    obj.addComponent<engine::BoxCollider2D>(engine::Vec2{40, 10});
    // Rotated a quarter turn, the box is 10 wide and 40 high.
    EXPECT_NE(engine::Physics2D::overlapPoint({100, 65}), nullptr);
    // The point is 15 to the side, outside the turned half-width of 5 but inside the unturned
    // half-width of 20, so a query that ignored the rotation would fail here.
    EXPECT_EQ(engine::Physics2D::overlapPoint({115, 50}), nullptr);
    // With a zero direction the ray works as a point test: (103, 40) is 3 and 10 from the centre,
    // within the half-sizes 5 and 20.
    EXPECT_TRUE(engine::Physics2D::raycast({103, 40}, {0, 0}));
    EXPECT_FALSE(engine::Physics2D::raycast({300, 40}, {0, 0}));

    auto& wall = world.create("wall");
    wall.transform().setLocalPosition({0, 0, -50});
    wall.addComponent<engine::BoxCollider>(Vec3{100, 100, 10});
    auto hit = engine::Physics::raycast({10, 10, 0}, {0, 0, -1});
    ASSERT_TRUE(hit);
    // The wall's centre is at z -50 and it is 10 deep, so its near face is at -45.
    EXPECT_NEAR(hit.distance, 45.0f, 1e-3f);
    EXPECT_FALSE(engine::Physics::raycast({10, 10, 0}, {0, 0, 1}));
    EXPECT_FALSE(engine::Physics::raycast({200, 10, 0}, {0, 0, -1}));
}

}  // namespace
