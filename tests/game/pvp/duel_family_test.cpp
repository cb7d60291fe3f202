// The duel's robot families beside the campaign's robot (set up as the duel sets a robot up),
// over the robot families' shared cases. Scripted enemies stand in for the other side.
#include <gtest/gtest.h>

#include <string>

#include "game/battle/player.h"
#include "tests/game/battle/robot_family_table.h"
#include "tests/game/pvp/duel_fixture.h"

using namespace pvp_test;
using battle_test::Family;
using battle_test::FamilyRow;

namespace {

template <class U>
RobotUnit& make(Battle& b, const std::string& key, int job, bool leader) {
    return addUnit<U>(b, *b.field, key, job, leader);
}

const FamilyRow kFamilies[] = {
    battle_test::playerRow(make<Player>),
    {"PvpUser",
     make<PvpUser>,
     -500,
     {2 * 35 - 500},
     -700,
     true,
     -600,
     600,
     2.0f,
     "other_shoot",
     "user_shoot",
     3,
     true,
     true},
    {"PvpOther",
     make<PvpOther>,
     500,
     {550 - 2 * 35},
     700,
     false,
     -600,
     600,
     2.0f,
     "user_shoot",
     "other_shoot",
     0,
     true,
     true},
};

INSTANTIATE_TEST_SUITE_P(Families, Family, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
