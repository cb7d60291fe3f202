// Every enemy a plan can name has a template with its skeleton, bar and trigger, and the
// skeleton plays what the enemy unit asks of it: one attack animation per table attack, a
// melee hit event in melee attacks and a launch event of a fired projectile in ranged ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/templates.h"
#include "engine/core/testing/world.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/skeleton_animation.h"
#include "game/battle/enemy_templates.h"
#include "game/battle/register.h"
#include "game/battle/wave_plan.h"
#include "game/core/data/rules_tables.h"
#include "game/core/widgets/health_bar.h"

namespace {

bool launched(const std::string& projectile) {
    for (const char* p : {"arrow1", "arrow2", "arrow3", "missile1", "missile2", "missile3",
                          "bullet1", "bullet2", "bullet3", "laser1", "laser2", "laser3", "laser4"})
        if (projectile == p) return true;
    return false;
}

TEST(EnemyTemplatesTest, EveryTableTypeHasATemplateThatPlaysItsAttacks) {
    engine::testing::World world;
    registerBattle();
    OrderedMap<std::int32_t, EnemyExcel> enemies;
    ASSERT_TRUE(RulesTables::readEnemies(
        "XmlData/enemy", "eneny.xml", enemies, [](const std::string&) {}, true));
    for (const auto& [type, row] : enemies) {
        SCOPED_TRACE("type " + std::to_string(type));
        const std::int32_t bossType = type > 100 ? wave_plan::kBoss : wave_plan::kNormal;
        const std::int32_t n = wave_plan::templateNumber(type, bossType);
        ASSERT_TRUE(engine::Templates::has(enemy_templates::path(n)));
        engine::GameObject* obj = engine::instantiate(enemy_templates::path(n));
        ASSERT_NE(nullptr, obj);
        auto* collider = obj->getComponent<engine::CircleCollider2D>();
        ASSERT_NE(nullptr, collider);
        EXPECT_TRUE(collider->isTrigger());
        ASSERT_NE(nullptr, obj->find("hp"));
        EXPECT_NE(nullptr, obj->find("hp")->getComponent<HealthBar>());
        ASSERT_NE(nullptr, obj->find("skeleton"));
        auto* skeleton = obj->find("skeleton")->getComponent<engine::SkeletonAnimation>();
        ASSERT_NE(nullptr, skeleton);
        const auto& data = skeleton->skeletonData();
        ASSERT_NE(nullptr, data);
        for (const char* a : {"walk", "idle", "attacked", "death"})
            EXPECT_NE(nullptr, data->findAnimation(a)) << a;

        wave_plan::EnemyStats stats;
        ASSERT_TRUE(wave_plan::joinStats(row, 1, stats));
        for (std::size_t i = 0; i < stats.attack_types.size(); ++i) {
            const std::string name = "attack" + std::to_string(i + 1);
            const auto* anim = data->findAnimation(name);
            ASSERT_NE(nullptr, anim) << name;
            ASSERT_EQ(1u, anim->events.size()) << name;
            const std::string& event = anim->events[0].data.name;
            if (stats.attack_types[i] == "n") {
                EXPECT_EQ("attack_end", event) << name;
            } else {
                ASSERT_EQ(0u, event.find("range_")) << event;
                const std::string rest = event.substr(6);
                const std::string projectile = rest.substr(0, rest.find('_'));
                EXPECT_TRUE(launched(projectile)) << event;
                EXPECT_EQ(2, std::count(rest.begin(), rest.end(), '_')) << event;
            }
        }
        // the reach of a melee attack passes the distance at which the enemy stops walking
        for (std::size_t i = 0; i < stats.attack_types.size(); ++i) {
            if (stats.attack_types[i] == "n") {
                EXPECT_GT(stats.ranges[i] * data->scale(), enemy_templates::colliderRadius(n) * 2);
            }
        }
    }
}

}  // namespace
