#pragma once
// The duel's robots on the battle unit tests' field stand-in: a second side (its own robot
// layer and records) beside the first, each side's robots being the other's targets. Scripted
// enemies (battle_test::ScriptedEnemy) can stand in for the other side as well.

#include <functional>
#include <string>

#include "game/pvp/pvp_other.h"
#include "game/pvp/pvp_user.h"
#include "tests/game/battle/unit_fixture.h"

namespace pvp_test {

using battle_test::Battle;
using battle_test::ScriptedEnemy;
using battle_test::TestField;

using Tweak = std::function<void(RobotExcel&, RobotData&)>;

// A robot of `side` of unit type U, set up as the scenes do: the row (job) in the side's
// tables, its key in the side's team, a skill button for the player's side, a health bar.
template <class U>
U& addUnit(Battle& b, TestField& side, const std::string& key, int job, bool leader,
           Tweak tweak = nullptr, const PilotMap& pilots = {}) {
    RobotExcel row = battle_test::robotRow(key, job);
    RobotData rec;
    if (tweak) tweak(row, rec);
    side.robotRows.insert_or_assign(key, row);
    if (std::find(side.user.teamlist.begin(), side.user.teamlist.end(), key) ==
        side.user.teamlist.end())
        side.user.teamlist.push_back(key);
    side.user.t2 = 1;
    engine::GameObject& obj = battle_test::robotObject(*side.robots, key);
    auto& u = obj.addComponent<U>();
    u.gameScene = &side;
    u.mainRobo = leader;
    u.autoOn = leader;
    if (u.policy().drag.max > 0) battle_test::giveSkillButton(b.world, u, key);
    u.healthBar = &battle_test::healthBar(b.world, "hp", &obj);
    u.SetRoboInfo(side.user, key, rec, {}, {}, pilots);
    return u;
}

// Two sides: `user` (the Battle's own field) and `other`, each the other's targets.
class Duel {
  public:
    Battle b;
    TestField* user = nullptr;
    TestField* other = nullptr;

    explicit Duel(int seed = 1234) : b(seed) {
        user = b.field;
        engine::GameObject& root = *user->robots->parent();
        other = &b.world.create("OtherSide", &root).addComponent<TestField>();
        other->robots = &b.world.create("Other_RobotLayer", &root);
        other->arrows = user->arrows;
        other->damage = user->damage;
    }

    PvpUser& mine(const std::string& key, int job, bool leader = false, Tweak tweak = nullptr) {
        PvpUser& u = addUnit<PvpUser>(b, *user, key, job, leader, std::move(tweak));
        other->enemies.emplace_back(&u.gameObject());
        return u;
    }
    PvpOther& theirs(const std::string& key, int job, bool leader = false, Tweak tweak = nullptr,
                     const PilotMap& pilots = {}) {
        PvpOther& u = addUnit<PvpOther>(b, *other, key, job, leader, std::move(tweak), pilots);
        user->enemies.emplace_back(&u.gameObject());
        return u;
    }

    // The run-in at the duel's speed 1.2 (0.5 / 1.2 s of wait, 1.6 / 1.2 s of run).
    void runIn() { b.world.stepSeconds((0.5f + 1.6f) / 1.2f + 0.1f); }
    // "GO": every robot of both sides starts.
    void go() {
        for (TestField* side : {user, other})
            for (engine::GameObject* c : side->robots->children())
                if (auto* r = c->getComponent<RobotUnit>()) r->FightStart();
    }
};

}  // namespace pvp_test
