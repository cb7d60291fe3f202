/*
 * Builds a battle in memory on which tests run robots step by step. Battle owns the world, creates
 * one field object with its layers and adds robots and enemies to it, so the pointers and
 * references it hands out last only as long as that world. Robots get the field as their
 * gameScene, and what is reported to it, such as a death, is kept in plain members for a test to
 * read. Damage runs both ways: a projectile's trigger ends in the enemy's targetHit, and the
 * enemy's timer ends in a robot's OnAttacked.
 */
#pragma once
// A small battle field for the unit tests: a robot layer, a projectile layer, damage labels,
// scripted enemies as targets, a few HUD buttons and the tables and counters the units read.
// No scene, no game manager.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/templates.h"
#include "engine/core/testing/world.h"
#include "engine/core/tween.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "game/battle/arrow.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_paths.h"
#include "game/battle/player.h"
#include "game/battle/register.h"
#include "game/battle/stats.h"
#include "game/battle/unit_target.h"
#include "game/core/data/records.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/health_bar.h"
#include "tests/game/battle/unit_parts.h"

namespace battle_test {

// An enemy that stands where it is put, takes hits, and strikes the nearest robot in reach
// every `period` seconds when armed. Robots' projectiles end on it.
class ScriptedEnemy : public engine::Behaviour, public engine::TriggerReceiver, public UnitTarget {
  public:
    float health = 1000;
    float def = 0;
    float size = 40;
    bool dead = false;
    // Its strike: damage, reach and period (0: it never strikes).
    float strike = 0;
    float reach = 150;
    float period = 1.0f;
    engine::Ref<engine::GameObject> robotLayer;

    struct Hit {
        std::string charname;
        double damage;
        float pierce;
        bool critical;
        float at;
    };
    // Blows in the order they landed, with the raw damage before def is applied; blows on a dead
    // enemy are left out.
    std::vector<Hit> hits;
    std::vector<std::string> projectiles;
    float diedAt = -1;

    bool targetDead() const override { return dead; }
    float targetColliderSize() const override { return size; }
    float targetAimHeight() const override { return 40; }
    void targetHit(const std::string& charname, double damage, float pierce,
                   bool critical) override {
        if (dead) return;
        hits.push_back({charname, damage, pierce, critical, engine::Time::time()});
        // Pierce adds to the blow and def takes from it, both as shares: 100 with pierce 0.1
        // against def 0.3 leaves 80. A def above 1 + pierce would turn the result negative and
        // heal the enemy, hence the floor at 0.
        double d = damage + damage * (pierce - def);
        if (d < 0) d = 0;
        health -= static_cast<float>(d);
        if (health <= 0) {
            health = 0;
            dead = true;
            diedAt = engine::Time::time();
            cancelInvoke();
        }
    }
    // Takes a share of the health left, not of the full health: at 400 health a rate of 10 sends
    // 40 through targetHit, where def still lowers it.
    void targetMagic(const std::string& charname, float rate) override {
        targetHit(charname, health * rate * 0.01f, 0, false);
    }
    void onTriggerEnter2D(engine::Collider2D& other) override {
        const std::string& n = other.gameObject().name();
        if (n.find("player_shoot") == std::string::npos) return;
        Arrow* a = other.gameObject().getComponent<Arrow>();
        // A spent projectile is ignored so that it cannot hit again. A live one is used up even by
        // a dead enemy: it is logged and explodes, while targetHit drops the blow.
        if (!a || a->dead) return;
        projectiles.push_back(n);
        targetHit("", a->atk, a->pierce, a->critical);
        a->explosion();
    }
    // Whether it strikes is settled once here, so strike and period must be set before start runs;
    // the first blow falls after one full period.
    void start() override {
        if (strike > 0) invokeRepeating("strikeNow", period, period);
    }
    void awake() override {
        handle("strikeNow", [this] { strikeNow(); });
    }
    void strikeNow() {
        if (dead || !robotLayer) return;
        RobotUnit* best = nullptr;
        float bestD = 0;
        // Only x counts. Both positions are local, the enemy's under the root and the robot's
        // under the robot layer, so they compare only while that layer sits at the root's origin.
        const float x = transform().localPosition().x;
        for (engine::GameObject* c : robotLayer->children()) {
            RobotUnit* r = c->getComponent<RobotUnit>();
            if (!r || r->dead || r->drag) continue;
            const float d = std::fabs(x - c->transform().localPosition().x);
            if (!best || d < bestD) {
                best = r;
                bestD = d;
            }
        }
        // Reach is exclusive: with 150, a robot at exactly 150 is not hit. Of two robots equally
        // near, the earlier child is struck.
        if (best && bestD < reach) best->OnAttacked(strike, 0, false);
    }
};

// The field stand-in over a field interface (BattleField or one built on it): the layers, the
// scripted targets, the item buttons, the records and tables, and what the units reported.
template <class Base>
class FieldStandIn : public engine::Behaviour, public Base {
  public:
    float speed = 1.2f;
    bool gameOver = false;
    bool dark = false;
    int autoOn = 1;
    engine::Ref<engine::GameObject> robots;
    engine::Ref<engine::GameObject> arrows;
    engine::Ref<engine::GameObject> damage;
    std::vector<engine::Ref<engine::GameObject>> enemies;
    // Runs parallel to enemies by index, as raw pointers. Code that swaps or removes a slot of one
    // must do the same to the other, or targetUnitOf answers the unit of another object.
    std::vector<UnitTarget*> enemyUnits;
    engine::Ref<CoolingBtn> booster, shield, bomb;
    engine::Ref<engine::UILabel> boosterLabel, shieldLabel, bombLabel;
    UserData user;
    OrderedMap<std::string, RobotExcel> robotRows;
    OrderedMap<std::string, PilotExcel> pilotRows;
    OrderedMap<std::string, EquipmentExcel> partRows;
    OrderedMap<std::string, TreasureExcel> treasureRows;
    std::vector<std::string> died;
    std::vector<engine::Vec3> darkAt;
    int rootClears = 0;
    int tutorialSteps = 0;

    engine::Behaviour& fieldBehaviour() override { return *this; }
    float fieldPlaySpeed() const override { return speed; }
    bool gameOverShown() const override { return gameOver; }
    bool darkEffectShown() const override { return dark; }
    engine::GameObject* robotLayer() const override { return robots.get(); }
    engine::GameObject* arrowLayer() const override { return arrows.get(); }
    engine::GameObject* damageLayer() const override { return damage.get(); }
    std::size_t targetCount() const override { return enemies.size(); }
    // The slot is read unchecked, so i must stay below targetCount().
    engine::GameObject* targetAt(std::size_t i) const override { return enemies[i].get(); }
    // The units of the enemies added through Battle::addEnemy are kept at hand; others are
    // looked up on their object.
    UnitTarget* targetUnitOf(std::size_t i, engine::GameObject* target) const override {
        if (i < enemyUnits.size() && enemyUnits[i]) return target ? enemyUnits[i] : nullptr;
        return Base::targetUnitOf(i, target);
    }
    CoolingBtn* boosterBtn() const override { return booster.get(); }
    CoolingBtn* shieldBtn() const override { return shield.get(); }
    CoolingBtn* bombBtn() const override { return bomb.get(); }
    engine::UILabel* boosterNum() const override { return boosterLabel.get(); }
    engine::UILabel* shieldNum() const override { return shieldLabel.get(); }
    engine::UILabel* bombNum() const override { return bombLabel.get(); }
    UserData* fieldUserData() override { return &user; }
    // Points into this object's own maps, so rows a test inserts later are visible through tables
    // handed out before.
    StatTables fieldTables() override { return {&robotRows, &pilotRows, &partRows, &treasureRows}; }
    int storedAutoOn() const override { return autoOn; }
    // The robot is switched off, not destroyed, so a test can still read its state after the
    // death.
    void PlayerDie(engine::GameObject& robot) override {
        died.push_back(robot.name());
        robot.setActive(false);
    }
    void BG_blackEffect(engine::Vec3 p) override { darkAt.push_back(p); }
    void ShowTutorial(float, float) override { ++tutorialSteps; }
    void clearRootList() override { ++rootClears; }
};

using TestField = FieldStandIn<BattleField>;

// The field with its layers, labels and buttons.
class Battle {
  public:
    engine::testing::World world;
    TestField* field = nullptr;

    explicit Battle(int seed = 1234, int damageLabels = 40) : world(seed) {
        registerBattle();
        engine::GameObject& root = world.create(battle_paths::kGameChild);
        field = &root.addComponent<TestField>();
        field->robots = &world.create("RobotLayer", &root);
        field->arrows = &world.create("ArrowLayer", &root);
        field->damage = &world.create("DamageLayer", &root);
        addDamageLabels(world, *field->damage, damageLabels);
        field->booster = &button("BoosterBtn");
        field->shield = &button("ShieldBtn");
        field->bomb = &button("BombBtn");
        field->boosterLabel = &world.create("boosterNum", &root).addComponent<engine::UILabel>();
        field->shieldLabel = &world.create("shieldNum", &root).addComponent<engine::UILabel>();
        field->bombLabel = &world.create("bombNum", &root).addComponent<engine::UILabel>();
    }

    CoolingBtn& button(const std::string& name) { return coolingButton(world, name); }

    // A robot of the team: its row (job), record and skill button, set up as the scene does.
    Player& addRobot(const std::string& key, int job, bool leader = false,
                     std::function<void(RobotExcel&, RobotData&)> tweak = nullptr) {
        RobotExcel row = robotRow(key, job);
        RobotData rec;
        // The tweak runs before the row is stored and the record is passed on, so its changes are
        // in place when the robot is set up.
        if (tweak) tweak(row, rec);
        field->robotRows.insert_or_assign(key, row);
        // A key added twice stays once in the team list, while its table row is replaced by the
        // newer one.
        if (std::find(field->user.teamlist.begin(), field->user.teamlist.end(), key) ==
            field->user.teamlist.end())
            field->user.teamlist.push_back(key);
        field->user.t2 = 1;
        RobotMap list;
        list.insert_or_assign(key, rec);
        return setUp(key, rec, leader);
    }

    // Adds no table row, so the robot's row, and those of any pilots passed, must be put in the
    // field's tables beforehand.
    Player& setUp(const std::string& key, const RobotData& rec, bool leader,
                  const PilotMap& pilots = {}) {
        return setUpAs<Player>(key, rec, leader, pilots);
    }

    // A robot of another family: its row (job) and record, set up as its scene does.
    template <class Unit = Player, class... PolicyArgs>
    Unit& addRobotAs(const std::string& key, int job, bool leader, PolicyArgs&&... policy) {
        field->robotRows.insert_or_assign(key, robotRow(key, job));
        if (std::find(field->user.teamlist.begin(), field->user.teamlist.end(), key) ==
            field->user.teamlist.end())
            field->user.teamlist.push_back(key);
        field->user.t2 = 1;
        return setUpAs<Unit>(key, RobotData{}, leader, {}, std::forward<PolicyArgs>(policy)...);
    }

    // The common path of addRobot, setUp and addRobotAs. Extra arguments go straight to the
    // constructor of Unit, which lets a test use a robot class that needs more than the defaults.
    template <class Unit, class... PolicyArgs>
    Unit& setUpAs(const std::string& key, const RobotData& rec, bool leader, const PilotMap& pilots,
                  PolicyArgs&&... policy) {
        auto& p = robotObject(*field->robots, key)
                      .addComponent<Unit>(std::forward<PolicyArgs>(policy)...);
        // The field, role, button and bar are handed over before SetRoboInfo, so the unit is
        // already wired when its record arrives. Only a leader starts with autoOn.
        p.gameScene = field;
        p.mainRobo = leader;
        p.autoOn = leader;
        giveSkillButton(world, p, key);
        p.healthBar = &healthBar(world, "hp" + key);
        p.SetRoboInfo(field->user, key, rec, {}, {}, pilots);
        return p;
    }

    ScriptedEnemy& addEnemy(float x, float y = 0, float health = 1000) {
        engine::GameObject& e = world.create("enemy1", field->robots->parent());
        e.transform().setLocalPosition({x, y, 0});
        // Radius 40 raised by 40 spans heights 0 to 80 over the enemy's position, with the centre
        // at its aim height. It is a trigger, so projectiles arrive through onTriggerEnter2D.
        auto& c = e.addComponent<engine::CircleCollider2D>(40.0f);
        c.setTrigger(true);
        c.setOffset({0, 40});
        auto& en = e.addComponent<ScriptedEnemy>();
        en.health = health;
        en.robotLayer = field->robots.get();
        field->enemies.emplace_back(&e);
        field->enemyUnits.push_back(&en);
        return en;
    }

    // Runs until the robot's run-in has ended.
    void runIn() { world.stepSeconds(4.0f / field->speed + 1.6f / field->speed + 0.1f); }
};

}  // namespace battle_test
