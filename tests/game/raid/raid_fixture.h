#pragma once
// A small raid field for the unit tests: a robot layer with raid robots (BossUser), a boss
// layer with the boss (BossEnemy) joined as the raid scene joins it, the projectile and damage
// layers, the boss bar, the item buttons and the records the units read. No scene, no manager.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/templates.h"
#include "engine/core/testing/world.h"
#include "engine/physics/collider.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "game/battle/register.h"
#include "game/battle/wave_plan.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/health_bar.h"
#include "game/raid/boss_enemy.h"
#include "game/raid/boss_user.h"
#include "game/raid/raid_field.h"
#include "game/raid/register.h"
#include "tests/game/battle/unit_fixture.h"
#include "tests/game/battle/unit_parts.h"

namespace raid_test {

class RaidTestField : public battle_test::FieldStandIn<RaidField> {
  public:
    bool decided = false;
    engine::Ref<engine::GameObject> bosses;
    engine::Ref<HealthBar> bossBar;
    QuestMap quests;
    TreasureMap owned;
    std::int64_t now = 5'000'000;
    std::vector<std::string> bossDied;

    bool gameDecided() const override { return decided; }
    HealthBar* bossHealthBar() const override { return bossBar.get(); }
    std::string leaderName() const override { return "Leader"; }
    engine::GameObject* bossLayer() const override { return bosses.get(); }
    BattleRecords raidRecords() override {
        BattleRecords r;
        r.userData = &user;
        r.QuestList = &quests;
        r.TreasureList = &owned;
        r.TreasureExcels = &treasureRows;
        r.nowSeconds = now;
        return r;
    }
    void BossDie(engine::GameObject& boss) override {
        bossDied.push_back(boss.name());
        boss.setActive(false);
    }
};

class Raid {
  public:
    engine::testing::World world;
    RaidTestField* field = nullptr;

    explicit Raid(int seed = 4321) : world(seed) {
        registerBattle();
        registerRaid();
        engine::GameObject& root = world.create("GameChild");
        field = &root.addComponent<RaidTestField>();
        field->bosses = &world.create("Other_RobotLayer", &root);
        field->robots = &world.create("RobotLayer", &root);
        field->arrows = &world.create("ArrowLayer", &root);
        field->damage = &world.create("DamageLayer", &root);
        battle_test::addDamageLabels(world, *field->damage, 30);
        field->booster = &button("BoosterBtn");
        field->shield = &button("ShieldBtn");
        field->bomb = &button("BombBtn");
        field->bossBar = &battle_test::healthBar(world, "BossHealthBar", &root);
    }

    CoolingBtn& button(const std::string& name) { return battle_test::coolingButton(world, name); }

    // A raid robot of job `job` with round stats, set up as the raid scene sets one up.
    BossUser& robot(const std::string& key, int job = 0, bool leader = false,
                    std::function<void(RobotExcel&)> tweak = nullptr) {
        RobotExcel row = battle_test::robotRow(key, job);
        if (tweak) tweak(row);
        field->robotRows.insert_or_assign(key, row);
        UserData owner;
        owner.teamlist = {key};
        auto& u = battle_test::robotObject(*field->robots, key).addComponent<BossUser>();
        u.gameScene = field;
        u.mainRobo = leader;
        u.autoOn = leader;
        battle_test::giveSkillButton(world, u, key);
        u.healthBar = &battle_test::healthBar(world, "hp" + key);
        u.SetRoboInfo(owner, key, RobotData{}, {}, {}, {});
        return u;
    }

    // A robot that has run in, fights, and stands at `x`.
    BossUser& fighter(const std::string& key, float x, int job = 0, bool leader = false) {
        BossUser& u = robot(key, job, leader, [](RobotExcel& r) {
            r.mspd = 0;
            r.range = 1;
            r.hp = 1e6f;
        });
        world.stepSeconds(2.0f);
        u.FightStart();
        u.transform().setLocalX(x);
        return u;
    }

    // The boss of template `n` joined as the raid scene joins it (shown and summoned unless
    // `summon` is false).
    BossEnemy& boss(std::int32_t n = 101, const char* attacks = "n160&r550_2", bool summon = true,
                    float hp = 5000) {
        engine::GameObject* obj =
            engine::instantiate("Prefabs/enemy/enemy" + std::to_string(n), field->bosses.get());
        obj->setName("enemy" + std::to_string(n));
        auto& b = obj->addComponent<BossEnemy>();
        b.gameScene = field;
        EnemyExcel row;
        row.hp = hp;
        row.atk = 80;
        row.aspd = 45;
        row.mspd = 12;
        row.attack_type = attacks;
        wave_plan::EnemyStats s;
        wave_plan::joinStats(row, 1, s);
        b.MaxHealth = hp;
        b.atk = 80;
        b.def = 0;
        b.pierce = 0;
        b.aspd = 45;
        b.mspd = 12;
        b.range_power = s.range_power;
        b.attack_types = s.attack_types;
        b.ranges = s.ranges;
        b.bossType = wave_plan::kBoss;
        obj->setActive(false);
        field->enemies.emplace_back(obj);
        if (summon) {
            obj->setActive(true);
            b.summon();
        }
        return b;
    }

    std::string bossBarText() const { return field->bossBar->hpText->text(); }
};

}  // namespace raid_test
