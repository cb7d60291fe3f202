#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/testing/world.h"

namespace {

using engine::Behaviour;
using engine::Time;

// A projectile arc stepped by a repeating call: it moves by what each firing stands for.
class Arc : public Behaviour {
  public:
    Arc() {
        handle("arrowUpdate", [this] {
            x += speed * Time::deltaTime();
            times.push_back(Time::time());
        });
    }
    float speed = 100.0f;
    float x = 0.0f;
    std::vector<float> times;
};

struct CatchUpCase {
    const char* name;
    float frame;  // seconds of real time per frame
    float timeScale;
    int frames;
    int firings;  // expected
};

// Several firings caught up in one frame each read their own time and their period as the
// frame time, so what they add up lands where the period says, whatever the frame rate.
TEST(TimerSteps, EachFiringStepsItsOwnPeriod) {
    const CatchUpCase cases[] = {
        {"40 fps", 1.0f / 40.0f, 1.0f, 40, 50},
        {"slow frames", 1.0f / 3.0f, 1.0f, 3, 50},
        {"double speed", 1.0f / 40.0f, 2.0f, 20, 50},
        {"60 fps", 1.0f / 60.0f, 1.0f, 60, 50},
    };
    for (const CatchUpCase& c : cases) {
        engine::testing::World world(1234, c.frame);
        Time::setTimeScale(c.timeScale);
        auto& arc = world.createWith<Arc>("arrow");
        arc.invokeRepeating("arrowUpdate", 0.02f, 0.02f);
        world.step(c.frames);
        ASSERT_EQ(static_cast<int>(arc.times.size()), c.firings) << c.name;
        EXPECT_NEAR(arc.x, 100.0f, 1e-3f) << c.name;
        for (std::size_t i = 0; i < arc.times.size(); ++i)
            EXPECT_NEAR(arc.times[i], 0.02f * static_cast<float>(i + 1), 1e-4f) << c.name;
        // Outside the firings the frame's own values are back.
        EXPECT_NEAR(Time::deltaTime(), c.frame * c.timeScale, 1e-6f) << c.name;
    }
}

class Unit : public Behaviour {
  public:
    Unit() {
        for (const char* n : {"move", "attack", "skill", "item", "buff"}) handle(n, [] {});
    }
};

// Timers are kept per behaviour: cancelling or asking one unit's timers leaves every other
// unit's timers of the same names alone, also while many are re-armed at once.
TEST(TimerIndex, CancelAndAskReachOnlyTheirOwnBehaviour) {
    engine::testing::World world;
    std::vector<Unit*> units;
    for (int i = 0; i < 100; ++i) {
        auto& u = world.createWith<Unit>("unit" + std::to_string(i));
        for (const char* n : {"move", "attack", "skill", "item", "buff"})
            u.invokeRepeating(n, 0.1f, 0.2f);
        units.push_back(&u);
    }
    // A speed change: every unit re-arms two of its timers.
    for (Unit* u : units) {
        u->cancelInvoke("move");
        u->cancelInvoke("attack");
        u->invokeRepeating("move", 0.05f, 0.1f);
    }
    units[7]->cancelInvoke("skill");
    units[8]->cancelInvoke();
    world.step(4);
    for (std::size_t i = 0; i < units.size(); ++i) {
        Unit* u = units[i];
        EXPECT_EQ(u->isInvoking("move"), i != 8) << i;
        EXPECT_FALSE(u->isInvoking("attack")) << i;
        EXPECT_EQ(u->isInvoking("skill"), i != 7 && i != 8) << i;
        EXPECT_EQ(u->isInvoking("buff"), i != 8) << i;
        EXPECT_EQ(u->isInvoking(), i != 8) << i;
    }
    engine::destroy(units[3]->gameObject());
    world.step();
    EXPECT_TRUE(units[4]->isInvoking("move"));
}

// Messages and waking, as the game expects of its engine.
class Listener : public Behaviour {
  public:
    void awake() override {
        ++wakes;
        handle("OnHit", [this] { ++hits; });
    }
    int wakes = 0;
    int hits = 0;
};

// A message to an inactive object (hidden itself or under a hidden ancestor) is not
// delivered and writes nothing to the log; a disabled behaviour on an active object gets it.
TEST(MessageRules, InactiveObjectsGetNoMessageSilentlyDisabledBehavioursDo) {
    engine::testing::World world;
    engine::LogCapture logs;
    auto& unit = world.create("unit");
    auto& own = unit.addComponent<Listener>();
    auto& layer = world.create("layer");
    auto& child = world.create("child", &layer);
    auto& inChild = child.addComponent<Listener>();
    engine::sendMessage(unit, "OnHit");
    engine::sendMessage(child, "OnHit");
    EXPECT_EQ(own.hits, 1);
    EXPECT_EQ(inChild.hits, 1);

    unit.setActive(false);
    layer.setActive(false);
    engine::sendMessage(unit, "OnHit");
    engine::sendMessage(child, "OnHit");
    child.broadcastMessage("OnHit");
    engine::broadcast("OnHit");
    EXPECT_EQ(own.hits, 1);
    EXPECT_EQ(inChild.hits, 1);

    unit.setActive(true);
    own.setEnabled(false);
    engine::sendMessage(unit, "OnHit");
    EXPECT_EQ(own.hits, 2);
    EXPECT_TRUE(logs.lines().empty());
}

// An object created inactive has no woken components, so no handlers: a message reaches
// nothing. Its first activation wakes each component once; later ones do not wake it again.
TEST(MessageRules, CreatedInactiveWakesOnceAtFirstActivation) {
    engine::testing::World world;
    auto& hidden = world.create("hidden");
    hidden.setActive(false);
    auto& late = hidden.addComponent<Listener>();
    auto& below = world.create("below", &hidden).addComponent<Listener>();
    EXPECT_EQ(late.wakes, 0);
    EXPECT_EQ(below.wakes, 0);
    EXPECT_FALSE(late.hasHandler("OnHit"));
    hidden.setActive(true);
    EXPECT_EQ(late.wakes, 1);
    EXPECT_EQ(below.wakes, 1);
    engine::sendMessage(hidden, "OnHit");
    EXPECT_EQ(late.hits, 1);
    hidden.setActive(false);
    hidden.setActive(true);
    world.step();
    EXPECT_EQ(late.wakes, 1);
    EXPECT_EQ(below.wakes, 1);
}

}  // namespace
