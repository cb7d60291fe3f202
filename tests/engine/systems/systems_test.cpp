#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/testing/world.h"
#include "engine/physics/collider.h"
#include "engine/systems/systems.h"

namespace {

using engine::Engine;
using engine::Phase;
using Names = std::vector<std::string>;

// Whichever part of the kit is used first (here a collider), every system of the kit is in
// place, in the one order of the list, and a later system of the same phase runs after them.
TEST(Systems, TheKitsSystemsRunInTheOrderOfTheList) {
    engine::testing::World world;
    world.create("shot").addComponent<engine::CircleCollider2D>(4.0f);
    Engine& e = Engine::instance();
    const auto extra = e.addSystem(Phase::Input, "game input", [] {});
    engine::installSystems();  // again: nothing changes

    EXPECT_EQ(e.systemNames(Phase::Input),
              (Names{"platform services", "audio", "input", "game input"}));
    EXPECT_EQ(e.systemNames(Phase::Skeletons), Names{"skeletons"});
    EXPECT_EQ(e.systemNames(Phase::Triggers), Names{"trigger contacts"});
    EXPECT_EQ(e.systemNames(Phase::LateUpdate), Names{});
    e.removeSystem(extra);
}

}  // namespace
