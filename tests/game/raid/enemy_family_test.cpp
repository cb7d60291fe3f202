// The raid's boss beside the campaign's boss, over the behaviours they share with their
// differences as columns: the spot, the boss bar, the walking step, the halt of hits and
// steps, the projectile tags and the death. Each row plays on its own field (the campaign's
// wave field, the raid field) and reaches its unit through the calls every enemy answers (its
// hit, its by-name step, its projectile contact).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/tween.h"
#include "game/battle/arrow.h"
#include "game/battle/wave_plan.h"
#include "tests/game/battle/wave_fixture.h"
#include "tests/game/raid/raid_fixture.h"

namespace {

// One family's field with one robot and one boss of template 101.
class Arena {
  public:
    // The tests hold the arena through a unique_ptr to this base, so the destructor must be
    // virtual for the derived arena's field to be torn down with it.
    virtual ~Arena() = default;
    virtual engine::testing::World& world() = 0;
    virtual EnemyUnit& boss() = 0;
    // What halts the boss in this mode (campaign: every robot dead; raid: the decided result).
    virtual void halt() = 0;
    virtual std::string bossBarText() = 0;
    virtual std::int64_t kills() = 0;
    virtual engine::GameObject& arrows() = 0;
};

// Gives the hand-built campaign boss the numbers the shared tests count on, such as 5000 health
// and a move speed of 12. The raid arena does not come through here: its fixture has to deliver a
// boss with the same health and speed, so a change on one side needs the other.
EnemyUnit& joinStats(EnemyUnit& e) {
    e.MaxHealth = 5000;
    e.atk = 80;
    e.aspd = 45;
    e.mspd = 12;
    EnemyExcel row;
    row.atk = 80;
    row.attack_type = "n160&r550_2";
    wave_plan::EnemyStats s;
    // The attack text is split by the game's own code into the three lists copied below, so the
    // boss attacks by the same rules as one from a wave.
    wave_plan::joinStats(row, 1, s);
    e.attack_types = s.attack_types;
    e.ranges = s.ranges;
    e.range_power = s.range_power;
    e.bossType = wave_plan::kBoss;
    return e;
}

class CampaignArena : public Arena {
  public:
    CampaignArena() {
        // The robot must neither wander nor die during a test: speed 0 holds it in place, and a
        // million health outlasts the boss. Its death is also this arena's halt, so an early one
        // would stop the boss unasked.
        robot_ = &w_.addRobot("1", 0, [](RobotExcel& r, RobotData&) {
            r.mspd = 0;
            r.hp = 1e6f;
        });
        w_.world.stepSeconds(6.0f);
        // Placed only after the 6 s have run, at the same x the raid arena gives its fighter.
        robot_->transform().setLocalX(-400);
        engine::GameObject* obj =
            engine::instantiate("Prefabs/enemy/enemy101", w_.field->enemies_.get());
        obj->setName("enemy101");
        auto& e = obj->addComponent<Enemy>();
        // Links and stats go in before summon, which places the boss; the first test then expects
        // the bar to read 5000/5000.
        e.waveManager = w_.waves;
        e.gameScene = static_cast<BattleField*>(w_.field);
        joinStats(e);
        w_.waves->enemyList.emplace_back(obj);
        e.summon();
        boss_ = &e;
    }
    engine::testing::World& world() override { return w_.world; }
    EnemyUnit& boss() override { return *boss_; }
    // One flag is enough because this field holds a single robot.
    void halt() override { robot_->dead = true; }
    std::string bossBarText() override { return w_.field->bossBar->hpText->text(); }
    std::int64_t kills() override { return w_.field->user.kills; }
    engine::GameObject& arrows() override { return *w_.field->arrows; }

  private:
    // Members are destroyed in reverse order, so the field declared first outlives the references
    // to its units.
    wave_test::Waves w_;
    engine::Ref<Player> robot_;
    engine::Ref<EnemyUnit> boss_;
};

class RaidArena : public Arena {
  public:
    RaidArena() {
        r_.fighter("1", -400);
        boss_ = &r_.boss(101, "n160&r550_2");
    }
    engine::testing::World& world() override { return r_.world; }
    EnemyUnit& boss() override { return *boss_; }
    void halt() override { r_.field->decided = true; }
    std::string bossBarText() override { return r_.bossBarText(); }
    std::int64_t kills() override { return r_.field->user.kills; }
    engine::GameObject& arrows() override { return *r_.field->arrows; }

  private:
    raid_test::Raid r_;
    engine::Ref<BossEnemy> boss_;
};

// One column of differences per family. make is a factory, so each test gets a fresh field and
// nothing carries over from the last.
struct FamilyRow {
    const char* name;
    std::function<std::unique_ptr<Arena>()> make;
    // Where summon puts the boss.
    std::function<bool(engine::Vec3)> spot;
    // The end of "death" removes the object (else it stays, hidden).
    bool deathRemoves;
};

// The spot is a test rather than a point because the campaign's boss may stand at either of two
// heights, -4 or 24, while the raid's has just one.
const FamilyRow kFamilies[] = {
    {"Enemy", [] { return std::unique_ptr<Arena>(new CampaignArena()); },
     [](engine::Vec3 p) { return p.x == 720 && (p.y == -4 || p.y == 24); }, true},
    {"BossEnemy", [] { return std::unique_ptr<Arena>(new RaidArena()); },
     [](engine::Vec3 p) { return p.x == 680 && p.y == -24; }, false},
};

class BossFamily : public ::testing::TestWithParam<FamilyRow> {};

TEST_P(BossFamily, StandsAtItsSpotAndShowsItsHealthOnTheBossBar) {
    const FamilyRow& f = GetParam();
    auto a = f.make();
    EXPECT_TRUE(f.spot(a->boss().transform().localPosition()))
        << a->boss().transform().localPosition().x << " "
        << a->boss().transform().localPosition().y;
    EXPECT_EQ(a->bossBarText(), "5000/5000");
    // The fraction counts in the health but not in the text: 5000 - 100.9 = 4899.1 is shown as
    // 4899. Cutting the hit to 100 first would show 4900.
    a->boss().targetHit("", 100.9, 0, false);
    EXPECT_EQ(a->bossBarText(), "4899/5000");
    EXPECT_FALSE(a->boss().healthBar->gameObject().activeSelf()) << "a boss shows no own bar";
}

TEST_P(BossFamily, StepsByMoveSpeedTimesSpeedTimesSevenTenthsUntilHalted) {
    const FamilyRow& f = GetParam();
    auto a = f.make();
    EnemyUnit& b = a->boss();
    // The boss's own scheduled steps and attacks are stopped, and 0.3 s lets a step under way
    // finish. Otherwise the distance measured below could hold more than the one step asked for.
    b.cancelInvoke("DoMove");
    b.cancelInvoke("EnemyAttack");
    a->world().stepSeconds(0.3f);
    const float x0 = b.transform().localPosition().x;
    b.gameObject().sendMessage("DoMove");
    a->world().stepSeconds(0.3f);
    // 12 * 1.2 * 0.7 = 10.08, taken to the left, hence the old x minus the new one.
    EXPECT_NEAR(x0 - b.transform().localPosition().x, 12 * 1.2f * 0.7f, 0.001f);
    a->halt();
    const float x1 = b.transform().localPosition().x;
    b.gameObject().sendMessage("DoMove");
    a->world().stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(b.transform().localPosition().x, x1);
    b.targetHit("", 100, 0, false);
    EXPECT_FLOAT_EQ(b.curHealth, 5000) << "no hit lands once halted";
}

TEST_P(BossFamily, OnlyRobotShotsHurtIt) {
    const FamilyRow& f = GetParam();
    auto a = f.make();
    EnemyUnit& b = a->boss();
    // Both shots share prefab and attack and differ only in name. Of the two, just the player's
    // may count, which leaves 5000 - 100 = 4900.
    for (const char* name : {"enemy_shoot_bullet1", "player_shoot_bullet1"}) {
        engine::GameObject* shot = engine::instantiate("Prefabs/range/bullet1", &a->arrows());
        shot->setName(name);
        shot->getComponent<Arrow>()->atk = 100;
        b.onTriggerEnter2D(*shot->getComponent<engine::Collider2D>());
    }
    EXPECT_FLOAT_EQ(b.curHealth, 4900);
}

TEST_P(BossFamily, DiesCountingOneKillAndLeavesOrStays) {
    const FamilyRow& f = GetParam();
    auto a = f.make();
    EnemyUnit& b = a->boss();
    b.targetHit("", 1e7, 1, false);
    EXPECT_TRUE(b.dead);
    // The kill is counted with the hit itself, before any time passes for the death animation.
    EXPECT_EQ(a->kills(), 1);
    EXPECT_FALSE(b.isInvoking("DoMove"));
    // The reference is taken before time runs because the object may be destroyed meanwhile. It
    // then reads as null, whereas b must not be touched any more.
    engine::Ref<engine::GameObject> obj = &b.gameObject();
    a->world().stepSeconds(2.0f);
    if (f.deathRemoves) {
        EXPECT_EQ(obj.get(), nullptr);
    } else {
        ASSERT_NE(obj.get(), nullptr);
        EXPECT_FALSE(obj->activeSelf());
    }
}

// The row's name becomes the end of each test's name. GoogleTest demands that these be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Families, BossFamily, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
