// The units a field keeps beside its target list: a slot answers the unit of the object it
// holds now, whatever the slot held before (another object, a destroyed one, one whose unit
// was destroyed or added later).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/testing/world.h"
#include "game/battle/target_units.h"
#include "game/battle/unit_target.h"

namespace {

class StandIn : public engine::Behaviour, public UnitTarget {
  public:
    bool targetDead() const override { return false; }
    float targetColliderSize() const override { return 0; }
    float targetAimHeight() const override { return 0; }
    void targetHit(const std::string&, double, float, bool) override {}
    void targetMagic(const std::string&, float) override {}
};

struct Step {
    // Changes the world between the first and the second question; returns the object the
    // slot holds now (null: the list's slot is empty).
    std::function<engine::GameObject*(engine::testing::World&, engine::GameObject&)> change;
    // The unit the slot must answer then (null: none).
    std::function<UnitTarget*(engine::GameObject*)> expected;
};

struct Case {
    const char* name;
    Step step;
};

UnitTarget* unitOn(engine::GameObject* obj) {
    return obj ? obj->getComponent<UnitTarget>() : nullptr;
}

const Case kCases[] = {
    {"SameObject", {[](auto&, engine::GameObject& a) { return &a; }, unitOn}},
    {"AnotherObject",
     {[](engine::testing::World& w, engine::GameObject&) {
          engine::GameObject& b = w.create("b");
          b.addComponent<StandIn>();
          return &b;
      },
      unitOn}},
    {"ObjectDestroyedThenANewOne",
     {[](engine::testing::World& w, engine::GameObject& a) {
          engine::destroyImmediate(a);
          engine::GameObject& b = w.create("b");
          b.addComponent<StandIn>();
          return &b;
      },
      unitOn}},
    {"UnitDestroyed",
     {[](engine::testing::World&, engine::GameObject& a) {
          engine::destroyImmediate(*a.getComponent<StandIn>());
          return &a;
      },
      [](engine::GameObject*) -> UnitTarget* { return nullptr; }}},
    {"UnitReplaced",
     {[](engine::testing::World&, engine::GameObject& a) {
          engine::destroyImmediate(*a.getComponent<StandIn>());
          a.addComponent<StandIn>();
          return &a;
      },
      unitOn}},
    {"EmptySlot",
     {[](engine::testing::World&, engine::GameObject&) -> engine::GameObject* { return nullptr; },
      [](engine::GameObject*) -> UnitTarget* { return nullptr; }}},
};

class TargetUnitsCase : public ::testing::TestWithParam<Case> {};

TEST_P(TargetUnitsCase, ASlotAnswersTheUnitOfTheObjectItHoldsNow) {
    engine::testing::World w;
    engine::GameObject& a = w.create("a");
    StandIn& unit = a.addComponent<StandIn>();
    TargetUnits units;
    ASSERT_EQ(units.unitOf(0, &a), &unit);
    engine::GameObject* now = GetParam().step.change(w, a);
    EXPECT_EQ(units.unitOf(0, now), GetParam().step.expected(now));
}

INSTANTIATE_TEST_SUITE_P(Changes, TargetUnitsCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TargetUnits, AnObjectWithoutAUnitIsAskedAgainUntilItHasOne) {
    engine::testing::World w;
    engine::GameObject& a = w.create("a");
    TargetUnits units;
    EXPECT_EQ(units.unitOf(3, &a), nullptr);
    StandIn& unit = a.addComponent<StandIn>();
    EXPECT_EQ(units.unitOf(3, &a), &unit);
    EXPECT_EQ(units.unitOf(0, nullptr), nullptr);
}

}  // namespace
