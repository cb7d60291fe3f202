// The campaign's robot and the raid's robot policy over the robot families' shared cases, on
// the campaign's field stand-in.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/battle/robot_family_table.h"
#include "tests/game/battle/unit_fixture.h"

using namespace battle_test;

namespace {

// ---- one row per robot family ------------------------------------------------------------

const FamilyRow kFamilies[] = {
    playerRow([](Battle& b, const std::string& key, int job, bool leader) -> RobotUnit& {
        return b.addRobot(key, job, leader);
    }),
    {"BossUser",
     [](Battle& b, const std::string& key, int job, bool leader) -> RobotUnit& {
         return b.addRobotAs<RobotUnit>(key, job, leader, RobotPolicy::raid());
     },
     -300,
     {-480, -420, -360},
     -700,
     true,
     -600,
     600,
     1.0f,
     "enemy_shoot",
     "player_shoot",
     3,
     true,
     true},
};

INSTANTIATE_TEST_SUITE_P(Families, Family, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
