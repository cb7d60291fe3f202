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

namespace raid_test {

class RaidTestField : public engine::Behaviour, public RaidField {
  public:
    float speed = 1.2f;
    bool decided = false;
    bool overShown = false;
    int autoOn = 1;
    engine::Ref<engine::GameObject> robots, bosses, arrows, damage;
    std::vector<engine::Ref<engine::GameObject>> enemies;
    engine::Ref<CoolingBtn> booster, shield, bomb;
    engine::Ref<HealthBar> bossBar;
    UserData user;
    QuestMap quests;
    TreasureMap owned;
    OrderedMap<std::string, RobotExcel> robotRows;
    OrderedMap<std::string, PilotExcel> pilotRows;
    OrderedMap<std::string, EquipmentExcel> partRows;
    OrderedMap<std::string, TreasureExcel> treasureRows;
    std::int64_t now = 5'000'000;
    std::vector<std::string> bossDied, robotsDied;
    std::vector<engine::Vec3> darkAt;

    engine::Behaviour& fieldBehaviour() override { return *this; }
    float fieldPlaySpeed() const override { return speed; }
    bool gameOverShown() const override { return overShown; }
    bool gameDecided() const override { return decided; }
    engine::GameObject* robotLayer() const override { return robots.get(); }
    engine::GameObject* arrowLayer() const override { return arrows.get(); }
    engine::GameObject* damageLayer() const override { return damage.get(); }
    std::size_t targetCount() const override { return enemies.size(); }
    engine::GameObject* targetAt(std::size_t i) const override { return enemies[i].get(); }
    CoolingBtn* boosterBtn() const override { return booster.get(); }
    CoolingBtn* shieldBtn() const override { return shield.get(); }
    CoolingBtn* bombBtn() const override { return bomb.get(); }
    HealthBar* bossHealthBar() const override { return bossBar.get(); }
    UserData* fieldUserData() override { return &user; }
    StatTables fieldTables() override { return {&robotRows, &pilotRows, &partRows, &treasureRows}; }
    int storedAutoOn() const override { return autoOn; }
    std::string leaderName() const override { return "Leader"; }
    void PlayerDie(engine::GameObject& robot) override {
        robotsDied.push_back(robot.name());
        robot.setActive(false);
    }
    void BG_blackEffect(engine::Vec3 p) override { darkAt.push_back(p); }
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
        for (int i = 0; i < 30; ++i) {
            engine::GameObject& n = world.create("damageNum", field->damage.get());
            n.addComponent<engine::UILabel>();
            n.setActive(false);
        }
        field->booster = &button("BoosterBtn");
        field->shield = &button("ShieldBtn");
        field->bomb = &button("BombBtn");
        engine::GameObject& barObj = world.create("BossHealthBar", &root);
        auto& b = barObj.addComponent<HealthBar>();
        b.Fore = &world.create("fore", &barObj).addComponent<engine::UISprite>();
        b.hpText = &world.create("text", &barObj).addComponent<engine::UILabel>();
        field->bossBar = &b;
    }

    CoolingBtn& button(const std::string& name) {
        engine::GameObject& b = world.create(name);
        auto& progress = world.create("progress", &b).addComponent<engine::UISprite>();
        auto& btn = b.addComponent<CoolingBtn>();
        btn.progress = &progress;
        btn.soundOn = false;
        return btn;
    }

    // A raid robot of job `job` with round stats, set up as the raid scene sets one up.
    BossUser& robot(const std::string& key, int job = 0, bool leader = false,
                    std::function<void(RobotExcel&)> tweak = nullptr) {
        RobotExcel row = battle_test::robotRow(key, job);
        if (tweak) tweak(row);
        field->robotRows.insert_or_assign(key, row);
        UserData owner;
        owner.teamlist = {key};
        engine::GameObject* obj =
            engine::Templates::instantiate("Prefabs/Player", field->robots.get());
        obj->setName("char" + key);
        auto& u = obj->addComponent<BossUser>();
        u.gameScene = field;
        u.mainRobo = leader;
        u.autoOn = leader;
        CoolingBtn& skill = button("skill" + key);
        skill.target = obj;
        skill.message = "SkillClick";
        u.SkillBtn = &skill;
        engine::GameObject& hp = world.create("hp" + key);
        auto& bar = hp.addComponent<HealthBar>();
        bar.Fore = &world.create("fore", &hp).addComponent<engine::UISprite>();
        bar.hpText = &world.create("text", &hp).addComponent<engine::UILabel>();
        u.healthBar = &bar;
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
