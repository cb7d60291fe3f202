#pragma once
// A small defense field for the unit tests: the robot, enemy and projectile layers in one
// space, damage labels, a stand-in tower that counts what reaches it, the attackers of a wave
// as the robots' targets, the robot map's order and the records the attackers read. No scene,
// no wave manager, no game manager.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/templates.h"
#include "engine/core/testing/world.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/label.h"
#include "game/battle/arrow.h"
#include "game/battle/register.h"
#include "game/battle/stats.h"
#include "game/battle/wave_plan.h"
#include "game/core/data/records.h"
#include "game/defense/defense_enemy.h"
#include "game/defense/defense_field.h"
#include "game/defense/defense_player.h"
#include "game/defense/defense_waves.h"
#include "tests/game/battle/unit_parts.h"

namespace defense_test {

// The tower: it stands where it is put and counts the attackers' projectiles that reach it.
class StandInTower : public engine::Behaviour, public engine::TriggerReceiver {
  public:
    std::vector<std::string> projectiles;
    void onTriggerEnter2D(engine::Collider2D& other) override {
        const std::string& n = other.gameObject().name();
        if (n.find("enemy_shoot") == std::string::npos) return;
        Arrow* a = other.gameObject().getComponent<Arrow>();
        if (!a || a->dead) return;
        projectiles.push_back(n);
        a->explosion();
    }
};

class TestDefenseField : public engine::Behaviour, public DefenseField {
  public:
    float speed = 1.2f;
    bool gameOver = false;
    bool dark = false;
    engine::Ref<engine::GameObject> robots;
    engine::Ref<engine::GameObject> enemies;
    engine::Ref<engine::GameObject> arrows;
    engine::Ref<engine::GameObject> damage;
    engine::Ref<engine::GameObject> tower;
    bool towerIsDead = false;
    float towerSize = 60;
    // The attackers of the wave, in release order (DefenseManager::enemyList).
    std::vector<engine::Ref<engine::GameObject>> enemyList;
    int oldfloor = 0;
    // The player's robot map order.
    std::vector<std::string> robotKeys;
    UserData user;
    LobbyData lobby;
    TreasureMap treasures;
    OrderedMap<std::string, TreasureExcel> treasureRows;
    std::int64_t now = 1000;
    OrderedMap<std::string, RobotExcel> robotRows;

    // What the units reported.
    struct TowerHit {
        float damage, pierce;
    };
    std::vector<TowerHit> towerHits;
    int aliveChecks = 0;
    std::vector<std::string> removed;
    struct Drop {
        std::string item;
        int num;
        engine::Vec3 at;
    };
    std::vector<Drop> drops;
    std::vector<std::string> died;
    int darkened = 0;

    engine::Behaviour& fieldBehaviour() override { return *this; }
    float fieldPlaySpeed() const override { return speed; }
    bool gameOverShown() const override { return gameOver; }
    bool darkEffectShown() const override { return dark; }
    engine::GameObject* robotLayer() const override { return robots.get(); }
    engine::GameObject* arrowLayer() const override { return arrows.get(); }
    engine::GameObject* damageLayer() const override { return damage.get(); }
    std::size_t targetCount() const override { return enemyList.size(); }
    engine::GameObject* targetAt(std::size_t i) const override { return enemyList[i].get(); }
    UserData* fieldUserData() override { return &user; }
    StatTables fieldTables() override { return {&robotRows, nullptr, nullptr, &treasureRows}; }
    std::vector<std::string> fieldRobotKeys() const override { return robotKeys; }
    void PlayerDie(engine::GameObject& robot) override {
        died.push_back(robot.name());
        robot.setActive(false);
    }
    void BG_blackEffect(engine::Vec3) override { ++darkened; }
    void dropItem(std::string_view item, int num, engine::Vec3 at) override {
        drops.push_back({std::string(item), num, at});
    }

    int oldFloor() const override { return oldfloor; }
    void setOldFloor(int f) override { oldfloor = f; }
    engine::GameObject* towerObject() const override { return tower.get(); }
    bool towerDead() const override { return towerIsDead; }
    float towerColliderSize() const override { return towerSize; }
    void hitTower(float d, float p) override { towerHits.push_back({d, p}); }
    void checkAliveEnemy() override { ++aliveChecks; }
    void removeEnemy(engine::GameObject& e) override {
        removed.push_back(e.name());
        enemyList.erase(
            std::remove_if(enemyList.begin(), enemyList.end(),
                           [&](const engine::Ref<engine::GameObject>& r) { return r.get() == &e; }),
            enemyList.end());
    }
    engine::GameObject* enemyLayer() const override { return enemies.get(); }
    BattleRecords battleRecords() override {
        BattleRecords r;
        r.userData = &user;
        r.lobbyData = &lobby;
        r.TreasureList = &treasures;
        r.TreasureExcels = &treasureRows;
        r.nowSeconds = now;
        return r;
    }
};

using battle_test::robotRow;

// An attacker row: melee ("n120") unless an attack text is given.
inline EnemyExcel enemyRow(float hp = 500, std::string attack = "n120") {
    EnemyExcel r;
    r.hp = hp;
    r.atk = 20;
    r.def = 0;
    r.pierce = 0.05f;
    r.aspd = 50;
    r.mspd = 20;
    r.attack_type = std::move(attack);
    return r;
}

class Defense {
  public:
    engine::testing::World world;
    TestDefenseField* field = nullptr;
    engine::GameObject* root = nullptr;

    explicit Defense(int seed = 1234, int damageLabels = 40) : world(seed) {
        registerBattle();
        root = &world.create("GameChild");
        field = &root->addComponent<TestDefenseField>();
        field->robots = &world.create("RobotLayer", root);
        field->enemies = &world.create("EnemyLayer", root);
        field->arrows = &world.create("ArrowLayer", root);
        field->damage = &world.create("DamageLayer", root);
        battle_test::addDamageLabels(world, *field->damage, damageLabels);
        engine::GameObject& t = world.create("tower", root);
        t.transform().setLocalPosition({-560, -94, 0});
        auto& c = t.addComponent<engine::CircleCollider2D>(80.0f);
        c.setTrigger(true);
        t.setLayer(engine::Layers::Units);
        c.setContactMask(engine::Layers::bit(engine::Layers::Projectiles));
        t.addComponent<StandInTower>();
        field->tower = &t;
    }

    StandInTower& tower() { return *field->tower->getComponent<StandInTower>(); }

    // The player owns these robots, in this map order.
    void own(std::vector<std::string> keys) { field->robotKeys = std::move(keys); }

    // One owned robot set up as the defense scene does: an object of "Prefabs/Player" named
    // "char{key}" under the robot layer at the unit scale, no pilot list.
    DefensePlayer& addRobot(const std::string& key, int job,
                            std::function<void(RobotExcel&)> tweak = nullptr) {
        RobotExcel row = robotRow(key, job);
        if (tweak) tweak(row);
        field->robotRows.insert_or_assign(key, row);
        if (std::find(field->robotKeys.begin(), field->robotKeys.end(), key) ==
            field->robotKeys.end())
            field->robotKeys.push_back(key);
        engine::GameObject& obj = battle_test::robotObject(*field->robots, key);
        obj.transform().setLocalScale(DefenseField::kScaleSize);
        obj.transform().setLocalPosition({});
        auto& p = obj.addComponent<DefensePlayer>();
        p.gameScene = field;
        p.SetRoboInfo(field->user, key, RobotData{}, {}, {}, {});
        return p;
    }

    // One attacker joined hidden into the wave's list, as the wave manager does.
    DefenseEnemy& join(int type, int bossType = 0, EnemyExcel row = enemyRow()) {
        const int picture = wave_plan::templateNumber(type, bossType);
        engine::GameObject* obj = engine::Templates::instantiate(
            "Prefabs/enemy/enemy" + std::to_string(picture), field->enemies.get());
        obj->setName("enemy" + std::to_string(picture));
        obj->transform().setLocalScale(DefenseField::kScaleSize);
        auto& e = obj->addComponent<DefenseEnemy>();
        e.gameScene = field;
        wave_plan::EnemyStats stats;
        defense_waves::joinStats(row, 1, stats);
        e.join(stats, bossType, type);
        obj->setActive(false);
        field->enemyList.emplace_back(obj);
        return e;
    }

    // Joined and released at once (shown and summoned).
    DefenseEnemy& release(int type, int bossType = 0, EnemyExcel row = enemyRow()) {
        DefenseEnemy& e = join(type, bossType, std::move(row));
        e.gameObject().setActive(true);
        e.summon();
        return e;
    }

    // An attacker on `lane` at x, standing still (its walk is cancelled).
    DefenseEnemy& standing(float x, int lane, EnemyExcel row = enemyRow()) {
        field->oldfloor = lane - 1;
        DefenseEnemy& e = release(1, 0, std::move(row));
        e.cancelInvoke("DoMove");
        e.cancelInvoke("EnemyAttack");
        e.transform().setLocalX(x);
        return e;
    }

    // A projectile of `tag` ("player_shoot", "enemy_shoot") on `lane` at a place.
    Arrow& shot(const std::string& tag, int lane, engine::Vec3 at, float atk = 100) {
        engine::GameObject* s =
            engine::Templates::instantiate("Prefabs/range/bullet1", field->arrows.get());
        s->setName(tag + "_bullet1");
        s->transform().setLocalPosition(at);
        s->transform().setLocalScale(DefenseField::kScaleSize);
        Arrow* a = s->getComponent<Arrow>();
        a->atk = atk;
        a->floor = lane;
        return *a;
    }

    // Runs past the robots' 2 s halt after set-up.
    void settle() { world.stepSeconds(2.0f / field->speed + 0.1f); }
};

}  // namespace defense_test
