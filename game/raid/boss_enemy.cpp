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
#include "game/battle/unit_services.h"
#include "game/battle/wave_plan.h"
#include "game/core/widgets/health_bar.h"
#include "game/raid/raid_field.h"

namespace {

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

EnemyPolicy bossPolicy() {
    EnemyPolicy p;
    p.family = "BossEnemy";
    return p;
}

// The draw order of the boss: behind the robots' rows, one value for panel and skeleton.
constexpr int kBossDrawOrder = -276;

}  // namespace

BossEnemy::BossEnemy() : EnemyUnit(bossPolicy()) {}

void BossEnemy::awake() {
    handle("DoMove", &BossEnemy::DoMove);
    handle("EnemyAttack", &BossEnemy::EnemyAttack);
    handle("updateTimeBuf", &EnemyUnit::updateTimeBuf);
}

BossEnemy* BossEnemy::of(engine::GameObject* obj) {
    return obj ? obj->getComponent<BossEnemy>() : nullptr;
}

RaidField* BossEnemy::raid() const {
    return dynamic_cast<RaidField*>(gameScene.get());
}

bool BossEnemy::resultDecided() const {
    BattleField* f = gameScene.get();
    return !f || f->gameDecided();
}

void BossEnemy::setDrawOrder(int order) {
    if (auto* panel = getComponent<engine::UIPanel>()) {
        panel->setSortingOrder(order);
        panel->setDepth(order);
    }
    if (engine::SkeletonAnimation* s = skeletonEnemy.get())
        if (engine::MeshRenderer* r = s->meshRenderer()) r->setSortingOrder(order);
}

// ---- summon ------------------------------------------------------------------------------------

void BossEnemy::summon() {
    dead = false;
    if (engine::GameObject* hp = gameObject().find("hp")) {
        healthBar = hp->getComponent<HealthBar>();
        hp->setActive(false);
    }
    std::string digits = name();
    if (const auto at = digits.find("enemy"); at != std::string::npos) digits.erase(at, 5);
    enemyType = std::atoi(digits.c_str());
    if (engine::GameObject* body = gameObject().find("skeleton"))
        skeletonEnemy = body->getComponent<engine::SkeletonAnimation>();
    if (!skeletonEnemy) skeletonEnemy = getComponentInChildren<engine::SkeletonAnimation>(true);

    setDrawOrder(-76);
    transform().setLocalPosition({680.0f, -24.0f, 0.0f});
    SetAnimation("walk", true);
    if (engine::SkeletonAnimation* s = skeletonEnemy.get(); s && !subscribedBoss_) {
        subscribedBoss_ = true;
        engine::Ref<BossEnemy> self(this);
        s->state().onEvent.add([self](engine::TrackEntry& t, const engine::SkeletonEvent& e) {
            if (BossEnemy* b = self.get()) b->HandleEvent(t, e);
        });
        s->state().onComplete.add([self](engine::TrackEntry& t) {
            if (BossEnemy* b = self.get()) b->AniCompleteEvent(t);
        });
    }
    if (engine::SkeletonAnimation* s = skeletonEnemy.get()) s->setFlipX(true);

    if (bossType == wave_plan::kBoss) {
        setDrawOrder(kBossDrawOrder);
        RaidField* f = raid();
        const BattleRecords rec = f ? f->raidRecords() : BattleRecords{};
        if (rec.TreasureList && rec.TreasureExcels) {
            enemy_rules::DebuffedStats s{MaxHealth, def, pierce, aspd, mspd};
            enemy_rules::applyDebuffs(s, bossType, *rec.TreasureList, *rec.TreasureExcels);
            MaxHealth = s.MaxHealth;
            def = s.def;
            pierce = s.pierce;
            aspd = s.aspd;
            mspd = s.mspd;
        }
    }
    setHp(MaxHealth);
    updateTimeBuf();
    if (engine::SkeletonAnimation* s = skeletonEnemy.get())
        if (const auto& d = s->skeletonData())
            for (float& r : ranges) r *= d->scale();
    if (auto* c = getComponent<engine::CircleCollider2D>()) {
        collidersize = c->radius();
        c->setRadius(c->radius() * policy().colliderGrowth);
    }
    invokeRepeating("DoMove", 0.2f, 0.2f);
}

// ---- health ------------------------------------------------------------------------------------

void BossEnemy::setHp(float hp) {
    curHealth = hp;
    BattleField* f = gameScene.get();
    if (HealthBar* bar = f ? f->bossHealthBar() : nullptr) {
        bar->fillAmount(MaxHealth > 0 ? curHealth / MaxHealth : 0.0f);
        bar->setText(engine::format("{0}/{1}", static_cast<std::int64_t>(curHealth),
                                    static_cast<std::int64_t>(MaxHealth)));
    }
}

void BossEnemy::addHp(float hp) {
    setHp(std::clamp(curHealth + hp, 0.0f, MaxHealth));
}

// ---- movement and attacks
// ------------------------------------------------------------------------

void BossEnemy::DoMove() {
    if (dead || resultDecided()) return;
    if (contains(currentAnimation(), "attack")) return;  // "attacked" too
    engine::GameObject* target = getNearPlayer();
    if (!target) return;
    setDriection(*target);
    const float x = transform().localPosition().x;
    const float tx = target->transform().localPosition().x;
    const float dx = x - tx;
    auto* unit = target->getComponent<UnitTarget>();
    const float contact = collidersize + (unit ? unit->targetColliderSize() : 0.0f);
    if (std::fabs(dx) <= contact) {
        SetAnimation("idle", true);
        return;
    }
    float step = mspd * playSpeed();
    if (dx > 0) step = -step;
    if (currentAnimation() == "idle") SetAnimation("walk", true);
    if (currentAnimation() != "walk") return;
    step *= 0.7f;
    float end = x + step;
    if (std::fabs(end - tx) < contact) end = x + step * 0.1f;
    engine::tweens().moveLocalX(transform(), end, 0.2f).setEase(engine::Ease::Linear);
}

void BossEnemy::EnemyAttack() {
    if (dead || resultDecided()) return;
    engine::GameObject* target = getNearPlayer();
    if (!target) return;
    const float dx = transform().localPosition().x - target->transform().localPosition().x;
    attack_num = 0;
    InRanges.clear();
    for (std::size_t i = 0; i < ranges.size(); ++i)
        if (std::fabs(dx) < ranges[i]) InRanges.push_back(static_cast<std::int32_t>(i));
    if (InRanges.size() == 1) {
        attack_num = InRanges[0];
    } else if (InRanges.size() > 1) {
        InRanges2.clear();
        for (std::int32_t i : InRanges)
            if (static_cast<std::size_t>(i) < attack_types.size() &&
                attack_types[static_cast<std::size_t>(i)] != "r")
                InRanges2.push_back(i);
        if (!InRanges2.empty())
            attack_num = InRanges2[static_cast<std::size_t>(
                engine::Random::range(0, static_cast<int>(InRanges2.size())))];
    }
    engine::SkeletonAnimation* s = skeletonEnemy.get();
    const bool flipped = s && s->flipX();
    const bool facing = (dx < 0 && flipped) || (dx > 0 && !flipped);
    if (!InRanges.empty() && (facing || std::fabs(dx) < 50)) {
        attackanimation = "attack" + std::to_string(attack_num + 1);
        SetAnimation(attackanimation, false);
    }
    setDriection(*target);
}

void BossEnemy::AniCompleteEvent(engine::TrackEntry& trackEntry) {
    const std::string& done = trackEntry.animationName();
    if (done == "death") {
        if (RaidField* f = raid()) f->BossDie(gameObject());
        return;
    }
    if (!dead && done != "walk" && done != "idle") SetAnimation("idle", true);
}

// ---- damage ------------------------------------------------------------------------------------

void BossEnemy::OnAttacked(const std::string& charname, float damage, float pierce_, bool critical,
                           bool) {
    if (dead || resultDecided()) return;
    float d = damage + damage * (pierce_ - def);
    if (d < 0) d = 0;
    showAttackDamage(d, critical, std::nullopt);
    addHp(-d);
    VibrateTransform();
    if (curHealth > 0) {
        if (!contains(currentAnimation(), "attack") && enemy_rules::rollFlinch(bossType))
            SetAnimation("attacked", false);
    } else {
        enemyDie();
    }
    if (!charname.empty() && healthBar)
        showSkillAttackEffect(charname, {0, healthBar->transform().localPosition().y * 0.5f, 0});
}

void BossEnemy::onMagic(const std::string& charname, float rate) {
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
    if (!arrow || arrow->dead) return;
    if (contains(shot.name(), "bomb")) {
        const float bx = shot.transform().localPosition().x;
        RaidField* f = raid();
        if (engine::GameObject* layer = f ? f->bossLayer() : nullptr) {
            std::vector<engine::Ref<BossEnemy>> struck;
            for (engine::GameObject* o : layer->children()) {
                if (!o->activeInHierarchy()) continue;
                BossEnemy* b = BossEnemy::of(o);
                if (b && !b->dead && std::fabs(o->transform().localPosition().x - bx) < 160)
                    struck.emplace_back(b);
            }
            for (auto& b : struck)
                if (b) b->OnAttacked("", arrow->atk, arrow->pierce, false, false);
        }
    } else {
        const float damage = arrow->critical ? arrow->atk + arrow->atk * arrow->crtpwr : arrow->atk;
        OnAttacked("", damage, arrow->pierce, arrow->critical, false);
    }
    if (contains(shot.name(), "laser"))
        leaveLaserExplosion(shot);
    else
        arrow->explosion();
}

void BossEnemy::leaveLaserExplosion(engine::GameObject& shot) {
    BattleField* f = gameScene.get();
    engine::GameObject* layer = f ? f->arrowLayer() : nullptr;
    if (!layer) return;
    engine::GameObject* copy = engine::Templates::instantiate(shot, layer);
    if (!copy) return;
    copy->setName("explosion");
    copy->transform().setPosition(shot.transform().position());
    copy->transform().setLocalScale(1.0f);
    if (Arrow* a = copy->getComponent<Arrow>()) a->setEnabled(false);
    for (auto* c : copy->getComponents<engine::Collider2D>()) c->setEnabled(false);
    if (auto* s = copy->getComponentInChildren<engine::SkeletonAnimation>(true)) {
        s->initialize(true);
        s->state().setAnimation(0, "explosion", false);
        engine::Ref<engine::GameObject> keep = copy;
        s->state().onComplete.add([keep](engine::TrackEntry&) {
            if (engine::GameObject* o = keep.get()) engine::destroy(*o);
        });
    } else {
        engine::destroy(*copy);
    }
}

// ---- death -------------------------------------------------------------------------------------

void BossEnemy::enemyDie() {
    RaidField* f = raid();
    const BattleRecords rec = f ? f->raidRecords() : BattleRecords{};
    if (rec.userData) {
        rec.userData->kills += 1;
        if (rec.QuestList) {
            auto q = rec.QuestList->find(std::string("2"));
            if (q != rec.QuestList->end() && rec.nowSeconds < q->second.sec && q->second.num == 0)
                rec.userData->killsOn24 += 1;
        }
    }
    engine::SkeletonAnimation* body = skeletonEnemy.get();
    for (engine::GameObject* c : gameObject().children())
        if (c->name() != "skeleton" && (!body || c != &body->gameObject())) c->setActive(false);
    unitSound("Sounds/hero_death");
    dead = true;
    SetAnimation("death", false);
    cancelInvoke("EnemyAttack");
    cancelInvoke("DoMove");
    if (f) f->BG_blackEffect(transform().position());
}
