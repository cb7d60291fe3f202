/*
 * Runs the raid's boss from its summoning to its death, on top of the shared enemy unit and the
 * enemy_steps helpers. Shots arrive through onTriggerEnter2D and other hits through targetHit and
 * targetMagic; they end in OnAttacked, which hands the damage to takeHit unless the boss is dead
 * or the field halts. enemyDie marks the boss dead, but the raid is won only when the death
 * animation completes and AniCompleteEvent calls BossDie. Set gameScene and MaxHealth before
 * summon, which takes the records, the boss bar and the starting health from them.
 */
#include "game/raid/boss_enemy.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/skeleton/mesh_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/ui/widget.h"
#include "game/battle/arrow.h"
#include "game/battle/enemy_rules.h"
#include "game/battle/enemy_steps.h"
#include "game/battle/unit_services.h"
#include "game/battle/wave_plan.h"
#include "game/core/widgets/health_bar.h"
#include "game/raid/raid_field.h"

namespace {

EnemyPolicy bossPolicy() {
    EnemyPolicy p;
    p.family = "BossEnemy";
    p.haltOnResult = true;
    return p;
}

// The draw order of the boss: behind the robots' rows, one value for panel and skeleton.
constexpr int kBossDrawOrder = -276;

}  // namespace

using enemy_steps::contains;

BossEnemy::BossEnemy() : EnemyUnit(bossPolicy()) {}

BossEnemy* BossEnemy::of(engine::GameObject* obj) {
    return obj ? obj->getComponent<BossEnemy>() : nullptr;
}

// Gives null when there is no field or the field is of another kind, so callers test the result
// first.
RaidField* BossEnemy::raid() const {
    return dynamic_cast<RaidField*>(gameScene.get());
}

void BossEnemy::setDrawOrder(int order) {
    enemy_steps::setDrawOrder(*this, skeletonEnemy.get(), order);
}

// ---- summon ------------------------------------------------------------------------------------

void BossEnemy::summon() {
    dead = false;
    if (engine::GameObject* hp = gameObject().find("hp")) {
        healthBar = hp->getComponent<HealthBar>();
        hp->setActive(false);
    }
    // The type number comes from the object's name: "enemy12" loses the five letters of "enemy"
    // and becomes 12.
    std::string digits = name();
    if (const auto at = digits.find("enemy"); at != std::string::npos) digits.erase(at, 5);
    enemyType = std::atoi(digits.c_str());
    skeletonEnemy = enemy_steps::findBody(*this, skeletonEnemy.get());

    setDrawOrder(-76);
    transform().setLocalPosition({680.0f, -24.0f, 0.0f});
    SetAnimation("walk", true);
    enemy_steps::listen(*this, skeletonEnemy.get(), subscribedBoss_);
    if (engine::SkeletonAnimation* s = skeletonEnemy.get()) s->setFlipX(true);

    // A real boss goes from order -76 to -276. weaken runs before setHp below, so the bar starts
    // from MaxHealth as that step leaves it.
    if (bossType == wave_plan::kBoss) {
        setDrawOrder(kBossDrawOrder);
        RaidField* f = raid();
        enemy_steps::weaken(*this, f ? f->raidRecords() : BattleRecords{});
    }
    setHp(MaxHealth);
    updateTimeBuf();
    enemy_steps::sizeBody(*this, 1.0f, policy().colliderGrowth);
    invokeRepeating("DoMove", 0.2f, 0.2f);
}

// ---- health ------------------------------------------------------------------------------------

void BossEnemy::setHp(float hp) {
    curHealth = hp;
    BattleField* f = gameScene.get();
    enemy_steps::fillBossBar(f ? f->bossHealthBar() : nullptr, curHealth, MaxHealth);
}

void BossEnemy::addHp(float hp) {
    // Health stays between 0 and MaxHealth: 90 of 100 plus 30 gives 100, and 20 minus 50 gives 0.
    setHp(std::clamp(curHealth + hp, 0.0f, MaxHealth));
}

// ---- movement and attacks
// ------------------------------------------------------------------------

void BossEnemy::AniCompleteEvent(engine::TrackEntry& trackEntry) {
    const std::string& done = trackEntry.animationName();
    // The return keeps a dead body from being sent back to idle.
    if (done == "death") {
        if (RaidField* f = raid()) f->BossDie(gameObject());
        return;
    }
    enemy_steps::backToIdle(*this, done);
}

// ---- damage ------------------------------------------------------------------------------------

void BossEnemy::OnAttacked(const std::string& charname, float damage, float pierce_, bool critical,
                           bool) {
    if (dead || fieldHalts()) return;
    enemy_steps::takeHit(*this, damage, pierce_, critical);
    // Shots and bombs pass an empty name, so they show no skill effect.
    if (!charname.empty() && healthBar)
        showSkillAttackEffect(charname, {0, healthBar->transform().localPosition().y * 0.5f, 0});
}

void BossEnemy::onMagic(const std::string& charname, float rate) {
    // The rate is a percentage of the health left, not of MaxHealth: 5000 left at rate 10 asks for
    // 500 damage, with no pierce.
    OnAttacked(charname, curHealth * rate * 0.01f, 0, false, false);
}

void BossEnemy::targetHit(const std::string& charname, double damage, float p, bool critical) {
    OnAttacked(charname, static_cast<float>(damage), p, critical, false);
}

void BossEnemy::targetMagic(const std::string& charname, float rate) {
    onMagic(charname, rate);
}

void BossEnemy::onTriggerEnter2D(engine::Collider2D& other) {
    engine::GameObject& shot = other.gameObject();
    if (!contains(shot.name(), policy().hitTag)) return;
    Arrow* arrow = shot.getComponent<Arrow>();
    // A shot already marked dead has done its work and must not hit again.
    if (!arrow || arrow->dead) return;
    if (contains(shot.name(), "bomb")) {
        const float bx = shot.transform().localPosition().x;
        RaidField* f = raid();
        if (engine::GameObject* layer = f ? f->bossLayer() : nullptr) {
            // The bosses are gathered as Refs before the first hit, so a hit that changes the
            // layer cannot upset the loop over its children.
            std::vector<engine::Ref<BossEnemy>> struck;
            for (engine::GameObject* o : layer->children()) {
                if (!o->activeInHierarchy()) continue;
                BossEnemy* b = BossEnemy::of(o);
                // Only the x distance counts, and the limit is exclusive: a bomb at 500 strikes a
                // boss at 650 but not one at 660.
                if (b && !b->dead && std::fabs(o->transform().localPosition().x - bx) < 160)
                    struck.emplace_back(b);
            }
            for (auto& b : struck)
                if (b) b->OnAttacked("", arrow->atk, arrow->pierce, false, false);
        }
    } else {
        OnAttacked("", enemy_steps::shotDamage(*arrow), arrow->pierce, arrow->critical, false);
    }
    BattleField* f = gameScene.get();
    enemy_steps::endShot(shot, *arrow, f ? f->arrowLayer() : nullptr);
}

// ---- death -------------------------------------------------------------------------------------

void BossEnemy::enemyDie() {
    RaidField* f = raid();
    const BattleRecords rec = f ? f->raidRecords() : BattleRecords{};
    enemy_steps::countKill(rec);
    enemy_steps::hideAllButBody(gameObject(), skeletonEnemy.get(), true);
    unitSound("Sounds/hero_death");
    // From here on OnAttacked and the bomb's search pass this boss over.
    dead = true;
    enemy_steps::stopForDeath(*this);
    if (f) f->BG_blackEffect(transform().position());
}
