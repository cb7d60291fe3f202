/*
 * Checks that copying an object copies its whole tree, and that pools built on such copies hand
 * them out and take them back properly. Small behaviours hold each kind of member that matters to
 * a copy: plain values, references into and out of the tree, a callback, a timer, and data that
 * cannot be copied. They log their awake() calls in one shared list, so the tests can check when
 * the copy wakes as well as what it holds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/pool.h"
#include "engine/core/templates.h"
#include "engine/core/testing/world.h"

namespace {

using engine::GameObject;
using engine::Ref;

// Shared by all behaviours here to record the order of waking; the fixture clears it before each
// test.
std::vector<std::string> g_awake;

// A laser: points at its own child and at a target outside, keeps a list and a callback.
class Laser : public engine::Behaviour {
  public:
    int damage = 0;
    std::string tag;
    Ref<GameObject> beam;                // inside the copied tree
    Ref<GameObject> target;              // outside it
    std::vector<Ref<GameObject>> parts;  // inside
    std::function<GameObject*()> beamOf;
    int hits = 0;
    bool sawBeam = false;

    void awake() override {
        g_awake.push_back("awake:" + gameObject().name());
        // True only if the reference already points into this object's own tree at wake time; a
        // copy still pointing at the original's beam would give false.
        sawBeam = beam && beam->isChildOf(gameObject());
        // The handler captures this, so each copy has to register its own; one taken over from the
        // original would count hits on the original.
        handle("Hit", [this] { ++hits; });
    }
};

class Marker : public engine::Behaviour {
  public:
    void awake() override { g_awake.push_back("awake:" + gameObject().name()); }
};

// Holds what cannot be copied.
class Owner : public engine::Behaviour {
  public:
    // A unique_ptr member removes the copy constructor, so this component cannot be copied member
    // by member.
    std::unique_ptr<int> data = std::make_unique<int>(3);
};

// Decides its own copy.
class Counter : public engine::Behaviour {
  public:
    int value = 0;
    std::unique_ptr<Component> clone() const override {
        auto c = std::make_unique<Counter>();
        // The extra 100 shows which way the copy was made: 5 becomes 105 through clone() and would
        // stay 5 in a plain copy.
        c->value = value + 100;
        return c;
    }
};

class CopyTest : public ::testing::Test {
  protected:
    CopyTest() { g_awake.clear(); }
    engine::testing::World world;
};

TEST_F(CopyTest, AnyObjectCopiesWithItsComponentsAndChildren) {
    GameObject& layer = world.create("layer");
    GameObject& enemy = world.create("enemy");
    GameObject& laser = world.create("laser", &layer);  // an ordinary child, not a template
    laser.setTag("shot");
    laser.setLayer(9);
    laser.transform().setLocalPosition({10, 20, 0});
    laser.transform().setLocalScale(2.0f);
    GameObject& beam = world.create("beam", &laser);
    beam.addComponent<Marker>();
    GameObject& glow = world.create("glow", &beam);
    glow.setActive(false);
    glow.addComponent<Marker>();
    auto& l = laser.addComponent<Laser>();
    l.damage = 7;
    l.beam = &beam;
    l.target = &enemy;
    l.parts = {Ref<GameObject>(&beam), Ref<GameObject>(&glow), Ref<GameObject>(&enemy)};
    // The reference sits inside a lambda's capture, the hardest place to redirect; the copy's
    // beamOf() must still return the copy's own beam.
    Ref<GameObject> inside(&beam);
    l.beamOf = [inside] { return inside.get(); };
    // Still pending when the copy is made, to show that timers are not copied.
    l.invoke("Hit", 0.1f);
    g_awake.clear();

    GameObject* copy = engine::instantiate(laser, &layer);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "laser(Clone)");
    EXPECT_EQ(copy->parent(), &layer);
    EXPECT_EQ(copy->tag(), "shot");
    EXPECT_EQ(copy->layer(), 9);
    EXPECT_EQ(copy->transform().localPosition(), (engine::Vec3{10, 20, 0}));
    EXPECT_EQ(copy->transform().localScale(), (engine::Vec3{2, 2, 2}));
    GameObject* copyBeam = copy->find("beam");
    GameObject* copyGlow = copy->find("beam/glow");
    ASSERT_NE(copyBeam, nullptr);
    ASSERT_NE(copyGlow, nullptr);
    EXPECT_FALSE(copyGlow->activeSelf());

    auto* c = copy->getComponent<Laser>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->damage, 7);
    EXPECT_EQ(c->beam.get(), copyBeam);
    EXPECT_EQ(c->target.get(), &enemy);
    ASSERT_EQ(c->parts.size(), 3u);
    EXPECT_EQ(c->parts[0].get(), copyBeam);
    EXPECT_EQ(c->parts[1].get(), copyGlow);
    EXPECT_EQ(c->parts[2].get(), &enemy);
    EXPECT_EQ(c->beamOf(), copyBeam);
    EXPECT_EQ(l.beam.get(), &beam);  // the original is untouched
    // Woken once the tree was whole and its Refs in place, in tree order; the inactive child
    // not yet.
    EXPECT_TRUE(c->sawBeam);
    EXPECT_EQ(g_awake, (std::vector<std::string>{"awake:laser(Clone)", "awake:beam"}));
    copyGlow->setActive(true);
    EXPECT_EQ(g_awake.back(), "awake:glow");

    // Its handlers are its own; the original's timer stays with the original.
    EXPECT_FALSE(c->isInvoking("Hit"));
    engine::sendMessage(*copy, "Hit");
    world.stepSeconds(0.2f);
    // The copy's hit comes from the message and the original's from its 0.1 s timer. A shared
    // handler or a copied timer would change these counts.
    EXPECT_EQ(c->hits, 1);
    EXPECT_EQ(l.hits, 1);
}

TEST_F(CopyTest, ComponentsThatCannotBeCopiedAreLeftOutOrCopyTheirOwnWay) {
    GameObject& obj = world.create("unit");
    obj.addComponent<Owner>();
    obj.addComponent<Counter>().value = 5;
    obj.addComponent<Marker>();
    engine::LogCapture logs;
    GameObject* copy = engine::instantiate(obj);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getComponent<Owner>(), nullptr);
    ASSERT_NE(copy->getComponent<Counter>(), nullptr);
    EXPECT_EQ(copy->getComponent<Counter>()->value, 105);
    EXPECT_NE(copy->getComponent<Marker>(), nullptr);
    // Only Owner is reported; Counter and Marker copy without a message.
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_NE(logs.lines()[0].find("cannot be copied"), std::string::npos);
}

TEST_F(CopyTest, RefusesToCopyIntoItselfOrADestroyedObject) {
    GameObject& obj = world.create("row");
    GameObject& child = world.create("cell", &obj);
    engine::LogCapture logs;
    EXPECT_EQ(engine::instantiate(obj, &child), nullptr);
    EXPECT_EQ(engine::instantiate(obj, &obj), nullptr);
    engine::destroy(obj);
    // The child was not destroyed by name, but it went with its parent and is refused as well.
    EXPECT_EQ(engine::instantiate(child), nullptr);
    EXPECT_EQ(logs.lines().size(), 3u);
}

TEST_F(CopyTest, PoolShowsHiddenCopiesAgain) {
    GameObject& layer = world.create("layer");
    GameObject& prototype = world.create("damage");
    prototype.addComponent<Marker>();
    engine::ObjectPool pool(prototype, &layer);
    pool.prewarm(3);
    EXPECT_EQ(pool.hiddenCount(), 3);
    EXPECT_EQ(layer.childCount(), 3u);
    for (GameObject* c : layer.children()) EXPECT_FALSE(c->activeSelf());

    GameObject* a = pool.get();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->parent(), &layer);
    EXPECT_EQ(pool.hiddenCount(), 2);
    pool.release(*a);
    pool.release(*a);  // twice: kept once
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(pool.hiddenCount(), 3);
    EXPECT_EQ(pool.get(), a);  // the one hidden last

    // Beyond the hidden ones it makes more; destroyed copies drop out.
    std::vector<GameObject*> shown{a};
    // Two copies are still hidden, so the third get() has to make a new one: 3 + 1 = 4 made.
    for (int i = 0; i < 3; ++i) shown.push_back(pool.get());
    EXPECT_EQ(pool.madeCount(), 4);
    engine::destroy(*shown[1]);
    // A destroyed copy leaves the count at once, without waiting for a frame to end.
    EXPECT_EQ(pool.madeCount(), 3);

    engine::LogCapture logs;
    pool.release(prototype);  // not one of the pool's: left alone
    EXPECT_TRUE(prototype.activeSelf());
    EXPECT_EQ(logs.lines().size(), 1u);
}

TEST_F(CopyTest, PoolOfATemplateAndOfAGonePrototype) {
    engine::Templates::add("Prefabs/TestArrow",
                           [](GameObject& root) { root.addComponent<Marker>(); });
    engine::ObjectPool arrows("Prefabs/TestArrow");
    GameObject* arrow = arrows.get();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->name(), "TestArrow(Clone)");
    EXPECT_EQ(arrow->parent(), nullptr);

    GameObject& prototype = world.create("number");
    engine::ObjectPool numbers(prototype);
    // The pool must notice that its prototype has gone: get() returns null and logs one line.
    engine::destroy(prototype);
    engine::LogCapture logs;
    EXPECT_EQ(numbers.get(), nullptr);
    EXPECT_EQ(logs.lines().size(), 1u);
}

}  // namespace
