/*
 * Checks which 2D colliders touch or are found: trigger contacts filtered by layer masks, fast
 * colliders tested along their way, overlap and ray queries, and the UI camera's hit test. The
 * fixture builds objects carrying a collider and a Recorder, which notes the names of those that
 * enter it. Contacts appear after world.step(), so contact tests place objects, step and read the
 * Recorder, while overlap and ray tests ask without a step. Table-driven contact tests reset the
 * engine for each row, since objects left from the row before would touch the new ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/testing/world.h"
#include "engine/physics/collider.h"
#include "engine/ui/camera.h"
#include "engine/ui/widget.h"

namespace {

using engine::Collider2D;
using engine::GameObject;
using engine::LayerMask;
using engine::Vec2;
using engine::Vec3;
namespace Layers = engine::Layers;

// Names are kept in order of arrival, so a test can check both who touched the object and how
// often an enter was reported.
class Recorder : public engine::Behaviour, public engine::TriggerReceiver {
  public:
    void onTriggerEnter2D(Collider2D& other) override {
        entered.push_back(other.gameObject().name());
    }
    std::vector<std::string> entered;
};

class PhysicsQueries : public ::testing::Test {
  protected:
    // The defaults give a trigger on layer 0. The Recorder goes on the same object as the
    // collider, where rec() later looks for it.
    GameObject& circle(const std::string& name, Vec3 pos, float radius, int layer = 0,
                       bool trigger = true) {
        auto& obj = world.create(name);
        obj.transform().setLocalPosition(pos);
        obj.setLayer(layer);
        obj.addComponent<engine::CircleCollider2D>(radius).setTrigger(trigger);
        obj.addComponent<Recorder>();
        return obj;
    }
    GameObject& box(const std::string& name, Vec3 pos, Vec2 size, int layer = 0) {
        auto& obj = world.create(name);
        obj.transform().setLocalPosition(pos);
        obj.setLayer(layer);
        obj.addComponent<engine::BoxCollider2D>(size).setTrigger(true);
        obj.addComponent<Recorder>();
        return obj;
    }
    // Turns query results into names and keeps their order, so a comparison also checks the order
    // of the results.
    static std::vector<std::string> names(const std::vector<Collider2D*>& found) {
        std::vector<std::string> out;
        for (Collider2D* c : found) out.push_back(c->gameObject().name());
        return out;
    }
    // Dereferences without a check, so it is meant for objects made by circle() or box(), which
    // carry a Recorder.
    static Recorder& rec(GameObject& obj) { return *obj.getComponent<Recorder>(); }
    engine::testing::World world;
};

// Each side has a layer it is on and a mask of layers it accepts. meet says whether both are told
// of the contact.
struct MaskCase {
    const char* name;
    int layerA;
    LayerMask maskA;
    int layerB;
    LayerMask maskB;
    bool meet;
};

TEST_F(PhysicsQueries, TriggersMeetOnlyWhenEachMaskHoldsTheOthersLayer) {
    const LayerMask units = Layers::bit(Layers::Units);
    const LayerMask shots = Layers::bit(Layers::Projectiles);
    // In "one side refuses" the shot accepts units, but the unit accepts just other units, so its
    // mask lacks the shot's layer and neither is told. "empty mask" shows that accepting
    // everything on one side does not help either.
    const MaskCase cases[] = {
        {"defaults meet", 0, Layers::All, 0, Layers::All, true},
        {"shot meets units", Layers::Projectiles, units, Layers::Units, shots, true},
        {"shot skips shots", Layers::Projectiles, units, Layers::Projectiles, units, false},
        {"one side refuses", Layers::Projectiles, units, Layers::Units, units, false},
        {"empty mask", Layers::Units, 0, Layers::Units, Layers::All, false},
    };
    for (const MaskCase& c : cases) {
        engine::Engine::instance().reset();
        GameObject& a = circle("a", {0, 0, 0}, 10, c.layerA);
        a.getComponent<Collider2D>()->setContactMask(c.maskA);
        // The centres are 5 apart with radii of 10, so the shapes overlap in every row and the
        // masks alone decide.
        GameObject& b = circle("b", {5, 0, 0}, 10, c.layerB);
        b.getComponent<Collider2D>()->setContactMask(c.maskB);
        world.step();
        // Both recorders are read because a contact has two sides: either both hear of it or
        // neither does.
        EXPECT_EQ(rec(a).entered.size(), c.meet ? 1u : 0u) << c.name;
        EXPECT_EQ(rec(b).entered.size(), c.meet ? 1u : 0u) << c.name;
    }
}

// A projectile's trigger over a button in a higher panel does not take the tap; a camera that
// asks for projectiles sees it.
TEST_F(PhysicsQueries, TheUiHitTestSeesOnlyTheCamerasEventMask) {
    GameObject& root = engine::UIRoot::create();
    GameObject& camera = *root.find("Camera");
    GameObject& button = world.create("button", &camera);
    button.addComponent<engine::UIWidget>().setDepth(1);
    // Box and circle both cover the point {0, 0} used below, so the result depends on depth and
    // mask, not on position.
    button.addComponent<engine::BoxCollider2D>(Vec2{200, 80});
    GameObject& battle = world.create("battle", &camera);
    battle.addComponent<engine::UIPanel>().setDepth(50);
    GameObject& shot = world.create("arrow", &battle);
    shot.setLayer(Layers::Projectiles);
    shot.addComponent<engine::UIWidget>().setDepth(10);
    shot.addComponent<engine::CircleCollider2D>(40.0f).setTrigger(true);
    world.step();

    // No mask has been set on the camera yet. Its default leaves out projectiles, so the button is
    // found although the shot's panel is higher.
    EXPECT_EQ(engine::UICamera::raycastWorld({0, 0}), &button);
    auto* cam = camera.getComponent<engine::UICamera>();
    cam->setEventMask(Layers::All);
    EXPECT_EQ(engine::UICamera::raycastWorld({0, 0}), &shot);
    // The test has put neither object on the UI layer, so with this mask nothing is left to hit.
    cam->setEventMask(Layers::bit(Layers::UI));
    EXPECT_EQ(engine::UICamera::raycastWorld({0, 0}), nullptr);
}

// from and to are the shot's positions in two successive frames, and boxShot and boxTarget choose
// the shapes. hit is what the second frame should report.
struct SweepCase {
    const char* name;
    bool fast;
    bool boxShot;
    bool boxTarget;
    Vec3 from;
    Vec3 to;
    bool hit;
};

// A shot of 1,344 units a second in a slow frame (a third of a second) jumps 448 units, far past
// a 60-unit enemy: flagged fast, it still touches it.
TEST_F(PhysicsQueries, FastCollidersAreCheckedAlongTheirWay) {
    // The corner rows differ by little. On the line from {0, 74} to {74, 0} the shot passes the
    // box corner at {30, 30} at a distance of 14 / 1.414 = 9.9, more than its radius of 8. From 70
    // the distance is 10 / 1.414 = 7.1, which touches. In "passes above" the gap is 50 against 30
    // + 8.
    const SweepCase cases[] = {
        {"slow shot jumps past", false, false, false, {-224, 0, 0}, {224, 0, 0}, false},
        {"fast shot crosses circle", true, false, false, {-224, 0, 0}, {224, 0, 0}, true},
        {"fast shot crosses box", true, false, true, {-224, 0, 0}, {224, 0, 0}, true},
        {"fast box shot crosses box", true, true, true, {-224, 10, 0}, {224, 10, 0}, true},
        {"fast box shot crosses circle", true, true, false, {-224, 0, 0}, {224, 0, 0}, true},
        {"fast shot passes above", true, false, false, {-224, 50, 0}, {224, 50, 0}, false},
        {"fast shot passes a box corner", true, false, true, {0, 74, 0}, {74, 0, 0}, false},
        {"fast shot grazes a box corner", true, false, true, {0, 70, 0}, {70, 0, 0}, true},
        {"fast shot stops short", true, false, false, {-400, 0, 0}, {-60, 0, 0}, false},
    };
    for (const SweepCase& c : cases) {
        engine::Engine::instance().reset();
        GameObject& enemy =
            c.boxTarget ? box("enemy", {0, 0, 0}, {60, 60}) : circle("enemy", {0, 0, 0}, 30);
        GameObject& shot = c.boxShot ? box("shot", c.from, {20, 8}) : circle("shot", c.from, 8);
        shot.getComponent<Collider2D>()->setFast(c.fast);
        // The first step gives the shot a known starting point for its way. The assertion after it
        // makes sure that a later contact comes from the move and not from the start.
        world.step();
        ASSERT_TRUE(rec(enemy).entered.empty()) << c.name;
        shot.transform().setLocalPosition(c.to);
        world.step();
        // In the rows that hit, the shapes are apart again at the end position, so a contact can
        // come just from the way between. A count of 1 also shows that it is reported once.
        EXPECT_EQ(rec(enemy).entered.size(), c.hit ? 1u : 0u) << c.name;
        EXPECT_EQ(rec(shot).entered.size(), c.hit ? 1u : 0u) << c.name;
    }
}

TEST_F(PhysicsQueries, TwoFastCollidersMeetByTheirRelativeWay) {
    GameObject& a = circle("a", {-200, 0, 0}, 5);
    GameObject& b = circle("b", {200, 0, 0}, 5);
    GameObject& c = circle("c", {-200, 100, 0}, 5);
    // With a and b both flagged, neither can be treated as standing still. Seen from b, a travels
    // 800 units, from 400 on one side to 400 on the other.
    for (GameObject* o : {&a, &b, &c}) o->getComponent<Collider2D>()->setFast(true);
    world.step();
    // a and b pass through each other; c moves alongside b, 100 apart all the way.
    a.transform().setLocalPosition({200, 0, 0});
    b.transform().setLocalPosition({-200, 0, 0});
    c.transform().setLocalPosition({200, 100, 0});
    world.step();
    // a and b swap places along y = 0 and touch in between. c stays at y = 100, far beyond the 10
    // units that two radii of 5 can bridge.
    EXPECT_EQ(rec(a).entered, std::vector<std::string>{"b"});
    EXPECT_TRUE(rec(c).entered.empty());
}

// A pooled shot shown again somewhere else, or placed by a jump, does not sweep the way in
// between.
TEST_F(PhysicsQueries, TheWayStartsAgainOnActivationAndReset) {
    GameObject& enemy = circle("enemy", {0, 0, 0}, 30);
    GameObject& shot = circle("shot", {-300, 0, 0}, 8);
    auto* collider = shot.getComponent<Collider2D>();
    collider->setFast(true);
    world.step();
    // The shot is hidden on one side of the enemy and shown again on the other. Joining the two
    // places would cross the enemy, so showing it has to start a new way.
    shot.setActive(false);
    world.step();
    shot.transform().setLocalPosition({300, 0, 0});
    shot.setActive(true);
    world.step();
    // The reset comes before the new position is set, and the jump to -300 is still left out of
    // the way.
    collider->resetPath();
    shot.transform().setLocalPosition({-300, 0, 0});
    world.step();
    EXPECT_TRUE(rec(enemy).entered.empty());
    // The same distance once more, now without a reset. The contact proves that the silence before
    // came from the restarts and not from a collider that does not sweep.
    shot.transform().setLocalPosition({300, 0, 0});
    world.step();
    EXPECT_EQ(rec(enemy).entered.size(), 1u);
}

TEST_F(PhysicsQueries, OverlapCircleAndBoxFindShapesOfTheMaskInEnabledOrder) {
    // The order of creation is the order expected in the results: shot comes before friend in "all
    // layers", although neither layer nor distance calls for it.
    circle("near", {40, 0, 0}, 10, Layers::Units);
    box("wall", {0, 60, 0}, {100, 20}, Layers::Units);
    circle("far", {300, 0, 0}, 10, Layers::Units);
    circle("shot", {0, 0, 0}, 5, Layers::Projectiles);
    circle("friend", {-40, 0, 0}, 10, Layers::Default);
    const LayerMask units = Layers::bit(Layers::Units);

    struct Query {
        const char* name;
        bool isBox;
        Vec2 center;
        Vec2 size;  // radius in x for circles
        LayerMask mask;
        std::vector<std::string> found;
    };
    // Touching counts as overlap: near begins at x = 30, just where the radius of 30 ends. The
    // corner row is the opposite case: {70, 90} is 20 from the wall's corner on both axes, which
    // makes 28.3, beyond the radius of 25, though the circle's bounding square would overlap.
    const Query queries[] = {
        {"circle reaches near and wall", false, {0, 0}, {50, 0}, units, {"near", "wall"}},
        {"circle touching counts", false, {0, 0}, {30, 0}, units, {"near"}},
        {"default mask skips shots",
         false,
         {0, 0},
         {50, 0},
         Layers::DefaultRaycast,
         {"near", "wall", "friend"}},
        {"all layers", false, {0, 0}, {50, 0}, Layers::All, {"near", "wall", "shot", "friend"}},
        {"circle misses the box corner", false, {70, 90}, {25, 0}, units, {}},
        {"box over the wall", true, {0, 40}, {20, 20}, units, {"wall"}},
        {"box over near and far", true, {170, 0}, {300, 10}, units, {"near", "far"}},
        {"empty area", true, {0, -200}, {50, 50}, Layers::All, {}},
    };
    for (const Query& q : queries) {
        std::vector<Collider2D*> all =
            q.isBox ? engine::Physics2D::overlapBoxAll(q.center, q.size, q.mask)
                    : engine::Physics2D::overlapCircleAll(q.center, q.size.x, q.mask);
        EXPECT_EQ(names(all), q.found) << q.name;
        // The single-result query has to agree with the first entry of the full list, or return
        // null when that list is empty.
        Collider2D* first = q.isBox ? engine::Physics2D::overlapBox(q.center, q.size, q.mask)
                                    : engine::Physics2D::overlapCircle(q.center, q.size.x, q.mask);
        EXPECT_EQ(first ? first->gameObject().name() : "", q.found.empty() ? "" : q.found[0])
            << q.name;
    }
}

// Queries see objects where they are now, even when they moved, were hidden or went since the
// last query in the same frame.
TEST_F(PhysicsQueries, QueriesFollowChangesBetweenThem) {
    GameObject& unit = circle("unit", {0, 0, 0}, 10);
    GameObject& parent = world.create("layer");
    GameObject& child = circle("child", {0, 0, 0}, 10);
    // Hung under parent so that the child can be moved and hidden below without being touched
    // itself.
    child.setParent(&parent, false);
    // No step has run yet, and both circles are found already.
    EXPECT_EQ(engine::Physics2D::overlapCircleAll({0, 0}, 1).size(), 2u);
    unit.transform().setLocalPosition({500, 0, 0});
    // Just the parent moves; the child's collider has to follow through the hierarchy.
    parent.transform().setLocalPosition({0, 500, 0});
    EXPECT_TRUE(engine::Physics2D::overlapCircleAll({0, 0}, 1).empty());
    EXPECT_EQ(names(engine::Physics2D::overlapCircleAll({500, 0}, 1)),
              std::vector<std::string>{"unit"});
    EXPECT_EQ(names(engine::Physics2D::overlapCircleAll({0, 500}, 1)),
              std::vector<std::string>{"child"});
    parent.setActive(false);
    EXPECT_TRUE(engine::Physics2D::overlapCircleAll({0, 500}, 1).empty());
    // The query after this must miss the unit at once, before a step has run, and the one after
    // the step must still miss it.
    engine::destroy(unit);
    EXPECT_TRUE(engine::Physics2D::overlapCircleAll({500, 0}, 1).empty());
    world.step();
    EXPECT_TRUE(engine::Physics2D::overlapCircleAll({500, 0}, 1).empty());
}

struct RayCase {
    const char* name;
    Vec2 origin;
    Vec2 direction;
    // Measured in world units whatever the length of direction: a direction of {10, 0} still gives
    // a hit at 80.
    float distance;
    LayerMask mask;
    const char* hit;  // "" for none
    float at;         // distance of the hit
};

TEST_F(PhysicsQueries, RaysHitTheNearestShapeOfTheMask) {
    // Expected distances come from the near edges: the robot at 100 - 20 = 80, the shot at 50 - 5
    // = 45, and the turned gate at 300 - 5 = 295. A ray that begins inside a shape reports 0.
    circle("robot", {100, 0, 0}, 20, Layers::Units);
    GameObject& gate = box("gate", {300, 30, 0}, {40, 10}, Layers::Units);
    gate.transform().setLocalRotationZ(90.0f);  // 10 wide, 40 high: y 10 to 50
    // The shot stands in front of the robot, so the mask decides which of the two is the nearest
    // hit.
    circle("shot", {50, 0, 0}, 5, Layers::Projectiles);
    const LayerMask units = Layers::bit(Layers::Units);
    const RayCase cases[] = {
        {"nearest first", {0, 0}, {1, 0}, 1000, units, "robot", 80},
        {"any direction length", {0, 0}, {10, 0}, 1000, units, "robot", 80},
        {"too short", {0, 0}, {1, 0}, 70, units, "", 0},
        {"rotated box", {0, 35}, {1, 0}, 1000, units, "gate", 295},
        {"past the rotated box", {0, 55}, {1, 0}, 1000, units, "", 0},
        {"mask with shots", {0, 0}, {1, 0}, 1000, Layers::All, "shot", 45},
        {"default mask skips shots", {0, 0}, {1, 0}, 1000, Layers::DefaultRaycast, "robot", 80},
        {"from inside", {100, 5}, {1, 0}, 1000, units, "robot", 0},
        {"pointing away", {0, 0}, {-1, 0}, 1000, Layers::All, "", 0},
        {"zero length is a point test", {300, 45}, {0, 0}, 1000, units, "gate", 0},
    };
    for (const RayCase& c : cases) {
        engine::RaycastHit2D hit =
            engine::Physics2D::raycast(c.origin, c.direction, c.distance, c.mask);
        // The collider is read just when the result holds a hit; a miss is compared as an empty
        // name.
        EXPECT_EQ(hit ? hit.collider->gameObject().name() : "", c.hit) << c.name;
        if (hit) {
            EXPECT_NEAR(hit.distance, c.at, 1e-3f) << c.name;
        }
    }
}

}  // namespace
