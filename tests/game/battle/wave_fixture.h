/*
 * Runs a wave manager in a small test world and keeps what it does where a test can read it. The
 * constructor builds the root, the layers and the hidden boss bar, then links field and manager
 * both ways: the field offers the manager's enemy list as the robots' targets, and the manager
 * gets the user, tally and quest records from the field. Alerts, drops, hub visits and the passing
 * flag are only recorded. A test sets the stage and adds its robots, then calls Init on the
 * manager and steps the world.
 */
#pragma once
// A campaign field for the wave and enemy tests: the units' test field with an enemy layer, a
// boss bar and damage labels, a wave manager on the packaged enemy and stage tables, and the
// records the enemies read and change. No scene and no game manager.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/testing/world.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "game/battle/battle_paths.h"
#include "game/battle/enemy.h"
#include "game/battle/wave_field.h"
#include "game/battle/wave_manager.h"
#include "game/core/data/rules_tables.h"
#include "game/core/widgets/health_bar.h"
#include "tests/game/battle/unit_fixture.h"

namespace wave_test {

class WaveTestField : public battle_test::TestField, public WaveField {
  public:
    // Null until the constructor of Waves has added the manager, so the target queries below test
    // it before they use the list.
    engine::Ref<WaveManager> waves;
    engine::Ref<engine::GameObject> enemies_;
    engine::Ref<engine::GameObject> child;
    engine::Ref<HealthBar> bossBar;
    bool passing_ = false;
    OrderedMap<std::string, std::int32_t> tally;
    LobbyData lobby;
    QuestMap quests;
    TreasureMap treasures;
    OrderedMap<std::string, TreasureExcel> treasureTable;
    std::int32_t repeat = 0;
    std::int64_t now = 1000;
    std::vector<std::string> alerts;
    std::function<void()> alertClose;
    int hubVisits = 0;
    struct Drop {
        std::string item;
        int num;
    };
    std::vector<Drop> drops;

    // ---- the robots' targets are the wave manager's enemies ---------------------------------
    std::size_t targetCount() const override { return waves ? waves->enemyList.size() : 0; }
    engine::GameObject* targetAt(std::size_t i) const override {
        return waves && i < waves->enemyList.size() ? waves->enemyList[i].get() : nullptr;
    }
    engine::GameObject* gameChild() const override { return child.get(); }
    HealthBar* bossHealthBar() const override { return bossBar.get(); }
    // The drops list keeps each drop in order, while the tally sums by item: bolt drops of 15 and
    // 5 leave two entries in the list and 20 in the tally. A first drop counts from zero.
    void dropItem(std::string_view item, int num, engine::Vec3) override {
        drops.push_back({std::string(item), num});
        tally.insert_or_assign(
            std::string(item),
            (tally.contains(std::string(item)) ? tally.at(std::string(item)) : 0) + num);
        if (item == "i_bolt") {
            user.bolt += num;
            user.bolts += num;
        }
    }

    // ---- WaveField -----------------------------------------------------------------------------
    BattleField* unitField() override { return this; }
    engine::GameObject* enemyLayer() override { return enemies_.get(); }
    bool passing() const override { return passing_; }
    void setPassing(bool on) override { passing_ = on; }
    OrderedMap<std::string, std::int32_t>* stageTally() override { return &tally; }
    // The records point at this field's own members, so a change the manager makes shows directly
    // in the test's field->user, and the pointers must not outlive the field.
    BattleRecords battleRecords() override {
        return {&user, &lobby, &quests, &treasures, &treasureTable, repeat, now};
    }
    void alert(const std::string& text, std::function<void()> onClose) override {
        alerts.push_back(text);
        // Only the latest callback is kept, though every text is. Nothing calls it here: a test
        // does so itself to act as the player closing the alert.
        alertClose = std::move(onClose);
    }
    void backToHub() override { ++hubVisits; }
};

// The field, its layers and the wave manager; robots come from the robot test fixture.
class Waves {
  public:
    // The field and waves pointers below lead to components on objects of this world, so they must
    // not be used after this fixture is gone.
    engine::testing::World world;
    WaveTestField* field = nullptr;
    WaveManager* waves = nullptr;

    explicit Waves(int seed = 1234) : world(seed) {
        registerBattle();
        engine::GameObject& root = world.create(battle_paths::kGameChild);
        field = &root.addComponent<WaveTestField>();
        field->child = &root;
        field->enemies_ = &world.create("EnemyLayer", &root);
        field->robots = &world.create("RobotLayer", &root);
        field->arrows = &world.create("ArrowLayer", &root);
        field->damage = &world.create("DamageLayer", &root);
        battle_test::addDamageLabels(world, *field->damage, 20);
        HealthBar& hb = battle_test::healthBar(world, "BossHealthBar");
        // Hidden from the start, so a test can tell that a boss's entry is what shows it.
        hb.gameObject().setActive(false);
        field->bossBar = &hb;
        engine::GameObject& w = world.create("WaveManager");
        waves = &w.addComponent<WaveManager>();
        // Both directions are needed: the manager works through its field, and the field finds
        // targets through its manager. Init is left to the caller, who can still change the stage
        // and the robots.
        waves->field = field;
        field->waves = waves;
        field->user.stage = 1;
        field->user.max_stage = 1;
        field->user.fuel = 5;
        field->user.t2 = 1;
    }

    // A robot of the team with round stats (the robot test fixture's rows).
    Player& addRobot(const std::string& key, int job,
                     std::function<void(RobotExcel&, RobotData&)> tweak = nullptr) {
        RobotExcel row = battle_test::robotRow(key, job);
        RobotData rec;
        if (tweak) tweak(row, rec);
        return addRobotRow(row, rec);
    }

    // The row is stored before SetRoboInfo, which is handed the robot's key and not the row. Each
    // call adds a team entry, so using one index twice lists it twice but keeps only the later
    // row. The addRobot helper leaves leader at its default, which makes each of its robots a
    // leader in automatic mode.
    Player& addRobotRow(const RobotExcel& row, const RobotData& rec, bool leader = true) {
        field->robotRows.insert_or_assign(row.index, row);
        field->user.teamlist.push_back(row.index);
        auto& p = battle_test::robotObject(*field->robots, row.index).addComponent<Player>();
        p.gameScene = static_cast<BattleField*>(field);
        p.mainRobo = leader;
        p.autoOn = leader;
        p.healthBar = &battle_test::healthBar(world, "hp" + row.index, nullptr, false);
        p.SetRoboInfo(field->user, row.index, rec, {}, {}, {});
        return p;
    }

    // Reads the enemy table as the battle's start does (no stage is started).
    void readTable() {
        // Init also sets up the current stage, so the pending releases are cancelled and the
        // enemies it built are destroyed at once.
        waves->Init();
        waves->cancelInvoke();
        for (auto& r : waves->enemyList)
            if (engine::GameObject* o = r.get()) engine::destroyImmediate(o);
        // The field counts targets by the size of this list, so entries left behind would still
        // count as enemies.
        waves->enemyList.clear();
    }

    // Keeps the order of the manager's list and includes enemies that are still hidden. Entries
    // without an EnemyUnit are left out, so the result can be shorter than the list.
    std::vector<EnemyUnit*> enemies() const {
        std::vector<EnemyUnit*> out;
        for (const auto& r : waves->enemyList)
            if (EnemyUnit* e = EnemyUnit::of(r.get())) out.push_back(e);
        return out;
    }
    // Released enemies are the active ones. One that was just killed still counts while its death
    // is shown.
    std::vector<EnemyUnit*> onField() const {
        std::vector<EnemyUnit*> out;
        for (EnemyUnit* e : enemies())
            if (e->gameObject().activeSelf()) out.push_back(e);
        return out;
    }
    // Kills an enemy at once with a hit beyond its health.
    static void kill(EnemyUnit& e) { e.OnAttacked("", e.MaxHealth * 10 + 1e6f, 10, false, false); }
};

}  // namespace wave_test
