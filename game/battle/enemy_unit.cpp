#include "game/battle/enemy_unit.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/skeleton/mesh_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_tweens.h"
#include "game/battle/arrow.h"
#include "game/battle/enemy_rules.h"
#include "game/battle/unit_services.h"
#include "game/battle/wave_field.h"
#include "game/battle/wave_manager.h"
#include "game/battle/wave_plan.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/widgets/health_bar.h"

namespace {

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::vector<std::string> splitAt(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        auto at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? at : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

std::optional<float> number(const std::string& text) {
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

EnemyUnit::EnemyUnit(const EnemyPolicy& policy) : policy_(policy) {}

EnemyUnit::~EnemyUnit() = default;

void EnemyUnit::awake() {
    handle("DoMove", &EnemyUnit::DoMove);
    handle("EnemyAttack", &EnemyUnit::EnemyAttack);
    handle("updateTimeBuf", &EnemyUnit::updateTimeBuf);
}

EnemyUnit* EnemyUnit::of(engine::GameObject* obj) {
    return obj ? obj->getComponent<EnemyUnit>() : nullptr;
}

WaveField* EnemyUnit::wave() const {
    WaveManager* w = waveManager.get();
    return w ? w->field : nullptr;
}

float EnemyUnit::playSpeed() const {
    BattleField* f = gameScene.get();
    return f ? f->fieldPlaySpeed() : 1.0f;
}

bool EnemyUnit::fieldHalts() const {
    BattleField* f = gameScene.get();
    return !f || f->allPlayerDead();
}

std::string EnemyUnit::currentAnimation() const {
    engine::SkeletonAnimation* s = skeletonEnemy.get();
    return s ? s->animationName() : std::string();
}

bool EnemyUnit::launches(const std::string& p) {
    for (std::string_view k :
         {"arrow1", "arrow2", "arrow3", "missile1", "missile2", "missile3", "bullet1", "bullet2",
          "bullet3", "laser1", "laser2", "laser3", "laser4"})
        if (p == k) return true;
    return false;
}

// ---- summon ------------------------------------------------------------------------------------

void EnemyUnit::setDrawOrder(int order) {
    if (auto* panel = getComponent<engine::UIPanel>()) {
        panel->setSortingOrder(order);
        panel->setDepth(order);
    }
    if (engine::SkeletonAnimation* s = skeletonEnemy.get())
        if (engine::MeshRenderer* r = s->meshRenderer()) r->setSortingOrder(order);
}

void EnemyUnit::summon() {
    dead = false;
    if (engine::GameObject* hp = gameObject().find("hp")) {
        healthBar = hp->getComponent<HealthBar>();
        hp->setActive(false);
    }
    std::string digits = name();
    if (digits.rfind("enemy", 0) == 0) digits.erase(0, 5);
    enemyType = number(digits) ? static_cast<std::int32_t>(*number(digits)) : 0;
    if (tableType > 0) enemyType = tableType;
    if (engine::GameObject* body = gameObject().find("skeleton"))
        skeletonEnemy = body->getComponent<engine::SkeletonAnimation>();
    if (!skeletonEnemy) skeletonEnemy = getComponentInChildren<engine::SkeletonAnimation>(true);

    const int b = bossType >= 1 ? engine::Random::range(1, 3) : engine::Random::range(0, 6);
    const float y = policy_.laneStep * static_cast<float>(b) + policy_.laneBase;
    setDrawOrder(-static_cast<int>(y) -
                 (bossType == wave_plan::kBoss ? policy_.bossDrawBase : policy_.drawBase));
    transform().setLocalPosition({policy_.entryX, y, 0});
    SetAnimation("walk", true);
    if (engine::SkeletonAnimation* s = skeletonEnemy.get(); s && !subscribed_) {
        subscribed_ = true;
        s->state().onEvent.add(
            [this](engine::TrackEntry& t, const engine::SkeletonEvent& e) { HandleEvent(t, e); });
        s->state().onComplete.add([this](engine::TrackEntry& t) { AniCompleteEvent(t); });
    }

    if (WaveField* w = wave()) {
        const BattleRecords rec = w->battleRecords();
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
        c->setRadius(c->radius() * policy_.colliderGrowth);
    }
    invokeRepeating("DoMove", 0.2f, 0.2f);
    if (engine::SkeletonAnimation* s = skeletonEnemy.get()) s->setFlipX(false);
}

void EnemyUnit::SetAnimation(const std::string& animationName, bool loop) {
    engine::SkeletonAnimation* s = skeletonEnemy.get();
    if (!s || s->animationName() == animationName) return;
    if (contains(animationName, "attack") || contains(animationName, "death"))
        engine::tweens().kill(gameObject());
    s->state().clearTrack(0);
    s->state().setAnimation(0, animationName, loop);
}

void EnemyUnit::updateTimeBuf() {
    const float speed = playSpeed();
    if (engine::SkeletonAnimation* s = skeletonEnemy.get()) s->timeScale = speed;
    if (dead) return;
    cancelInvoke("EnemyAttack");
    const float period = 1.0f / (wave_plan::attackTimerAspd(aspd) * 0.01f) / speed;
    invokeRepeating("EnemyAttack", period, period);
}

void EnemyUnit::setDriection(engine::GameObject& target) {
    engine::SkeletonAnimation* s = skeletonEnemy.get();
    if (!s) return;
    s->setFlipX(!(transform().localPosition().x > target.transform().localPosition().x));
}

engine::GameObject* EnemyUnit::getNearPlayer() const {
    BattleField* f = gameScene.get();
    engine::GameObject* layer = f ? f->robotLayer() : nullptr;
    if (!layer) return nullptr;
    const float x = transform().localPosition().x;
    engine::GameObject* best = nullptr;
    float bestDistance = 0;
    for (engine::GameObject* c : layer->children()) {
        auto* t = c->getComponent<UnitTarget>();
        if (!t || t->targetDead() || t->targetDragged()) continue;
        const float d = std::fabs(x - c->transform().localPosition().x);
        if (!best || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

// ---- movement ----------------------------------------------------------------------------------

void EnemyUnit::DoMove() {
    if (dead || fieldHalts()) return;
    const std::string now = currentAnimation();
    if (contains(now, "attack")) return;  // "attacked" too
    engine::GameObject* target = getNearPlayer();
    if (!target) return;
    setDriection(*target);
    const float x = transform().localPosition().x;
    const float tx = target->transform().localPosition().x;
    const float dx = x - tx;
    const float contact = collidersize + target->getComponent<UnitTarget>()->targetColliderSize();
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

void EnemyUnit::EnemyAttack() {
    if (dead || fieldHalts()) return;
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
            if (attack_types[static_cast<std::size_t>(i)] != "r") InRanges2.push_back(i);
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

// ---- attack events -----------------------------------------------------------------------------

void EnemyUnit::HandleEvent(engine::TrackEntry&, const engine::SkeletonEvent& e) {
    if (dead) return;
    const auto n = static_cast<std::size_t>(attack_num);
    if (e.name == "attack_end" && n < attack_types.size() && attack_types[n] == "n") {
        AttackCharsInRange(ranges[n]);
        return;
    }
    if (!contains(e.name, "range")) return;
    engine::GameObject* target = getNearPlayer();
    if (!target) return;
    const std::vector<std::string> parts = splitAt(e.name, '_');
    if (parts.size() < 4) return;
    const auto dx = number(parts[2]);
    const auto dy = number(parts[3]);
    if (!dx || !dy) return;
    fire(parts[1], *dx, *dy, *target);
}

void EnemyUnit::fire(const std::string& projectile, float dx, float dy,
                     engine::GameObject& target) {
    engine::SkeletonAnimation* body = skeletonEnemy.get();
    const float s = body && body->skeletonData() ? body->skeletonData()->scale() : 1.0f;
    const engine::Vec3 own = transform().localPosition();
    const float launchX = (body && body->flipX()) ? own.x - dx * s : own.x + dx * s;
    if (std::fabs(launchX - target.transform().localPosition().x) < 100) {
        // Too close to shoot: the last melee attack instead.
        for (std::size_t i = 0; i < attack_types.size(); ++i)
            if (attack_types[i] != "r") attack_num = static_cast<std::int32_t>(i);
        attackanimation = "attack" + std::to_string(attack_num + 1);
        SetAnimation(attackanimation, false);
        return;
    }
    BattleField* f = gameScene.get();
    engine::GameObject* layer = f ? f->arrowLayer() : nullptr;
    // A kind that is not launched would stand on the field and hurt whoever walks into it.
    if (!layer || !launches(projectile)) return;
    const std::string path = "Prefabs/range/" + projectile;
    if (!engine::Templates::has(path)) return;
    engine::GameObject* obj = engine::instantiate(path, layer);
    if (!obj) return;
    obj->setName(std::string(policy_.shotTag) + "_" + projectile);
    obj->transform().setLocalPosition({launchX, own.y + dy * s, own.z});
    obj->transform().setLocalScale(1.0f);
    Arrow* arrow = obj->getComponent<Arrow>();
    if (!arrow) return;
    arrow->pierce = pierce;
    const float speed = playSpeed();
    const engine::Vec3 t = target.transform().localPosition();
    const float aim = target.getComponent<UnitTarget>()->targetAimHeight();
    if (projectile.rfind("arrow", 0) == 0) {
        arrow->shoot(projectile, target.transform().position(), range_power, speed * 0.04f);
    } else if (projectile.rfind("missile", 0) == 0) {
        arrow->shoot(projectile, target.transform().position(), range_power, speed * 0.032f);
    } else if (projectile.rfind("bullet", 0) == 0) {
        arrow->shoot(projectile, {t.x, t.y + aim, t.z}, range_power, speed * 800.0f);
    } else {
        arrow->shoot(projectile, {t.x, t.y + aim, t.z}, range_power, speed * 1120.0f);
    }
}

void EnemyUnit::AttackCharsInRange(float range) {
    BattleField* f = gameScene.get();
    engine::GameObject* layer = f ? f->robotLayer() : nullptr;
    if (!layer) return;
    engine::SkeletonAnimation* s = skeletonEnemy.get();
    const bool flipped = s && s->flipX();
    const float x = transform().localPosition().x;
    bool hit = false;
    const std::vector<engine::GameObject*> robots = layer->children();
    for (engine::GameObject* c : robots) {
        auto* t = c->getComponent<UnitTarget>();
        if (!t) continue;
        const float dx = x - c->transform().localPosition().x;
        const bool front = (dx < 0 && flipped) || (dx > 0 && !flipped);
        if (std::fabs(dx) < range && !t->targetDead() &&
            (front || std::fabs(dx) < collidersize * 0.5f)) {
            t->targetHit("", atk, pierce, false);
            hit = true;
        }
    }
    if (!hit) return;
    const auto n = static_cast<std::size_t>(attack_num);
    const bool fireSound = enemyType == 25 && n < ranges.size() && ranges[n] > 100;
    unitSound(fireSound ? "Sounds/fire" : "Sounds/enemy_attack");
}

void EnemyUnit::AniCompleteEvent(engine::TrackEntry& trackEntry) {
    const std::string& done = trackEntry.animationName();
    if (done == "death") {
        if (WaveManager* w = waveManager.get()) {
            w->checkAliveEnemy();
            auto& list = w->enemyList;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [this](const engine::Ref<engine::GameObject>& r) {
                                          return r.get() == &gameObject();
                                      }),
                       list.end());
        }
        engine::destroy(gameObject());
        return;
    }
    if (!dead && done != "walk" && done != "idle") SetAnimation("idle", true);
}

// ---- damage
// --------------------------------------------------------------------------------------

void EnemyUnit::OnAttacked(const std::string& charname, float damage, float pierce_, bool critical,
                           bool) {
    if (dead || fieldHalts()) return;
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

void EnemyUnit::onMagic(const std::string& charname, float rate) {
    OnAttacked(charname, curHealth * rate * 0.01f, 0, false, false);
}

void EnemyUnit::targetHit(const std::string& charname, double damage, float p, bool critical) {
    OnAttacked(charname, static_cast<float>(damage), p, critical, false);
}

void EnemyUnit::targetMagic(const std::string& charname, float rate) {
    onMagic(charname, rate);
}

float EnemyUnit::targetAimHeight() const {
    HealthBar* bar = healthBar.get();
    return bar ? bar->transform().localPosition().y * 0.5f : 0.0f;
}

void EnemyUnit::onTriggerEnter2D(engine::Collider2D& other) {
    engine::GameObject& shot = other.gameObject();
    if (!contains(shot.name(), policy_.hitTag)) return;
    Arrow* arrow = shot.getComponent<Arrow>();
    if (!arrow || arrow->dead) return;
    if (contains(shot.name(), "bomb")) {
        const float bx = shot.transform().localPosition().x;
        if (WaveManager* w = waveManager.get()) {
            const auto list = w->enemyList;
            for (const auto& r : list) {
                engine::GameObject* o = r.get();
                if (!o || !o->activeInHierarchy()) continue;
                EnemyUnit* e = EnemyUnit::of(o);
                if (e && std::fabs(o->transform().localPosition().x - bx) < 160)
                    e->OnAttacked("", arrow->atk, arrow->pierce, false, false);
            }
        }
    } else {
        const float damage = arrow->critical ? arrow->atk + arrow->atk * arrow->crtpwr : arrow->atk;
        OnAttacked("", damage, arrow->pierce, arrow->critical, false);
    }
    if (!contains(shot.name(), "laser")) {
        arrow->explosion();
        return;
    }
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

void EnemyUnit::showBar(bool show) {
    if (HealthBar* bar = healthBar.get()) bar->gameObject().setActive(show);
}

void EnemyUnit::setHp(float hp) {
    curHealth = hp;
    const float fill = MaxHealth > 0 ? curHealth / MaxHealth : 0.0f;
    if (bossType == wave_plan::kBoss && policy_.bossBarForBosses) {
        BattleField* f = gameScene.get();
        if (HealthBar* bar = f ? f->bossHealthBar() : nullptr) {
            bar->fillAmount(fill);
            bar->setText(engine::format("{0}/{1}", static_cast<std::int64_t>(curHealth),
                                        static_cast<std::int64_t>(MaxHealth)));
        }
        return;
    }
    if (HealthBar* bar = healthBar.get()) bar->fillAmount(fill);
}

void EnemyUnit::addHp(float hp) {
    curHealth = std::clamp(curHealth + hp, 0.0f, MaxHealth);
    if (bossType == wave_plan::kBoss && policy_.bossBarForBosses) {
        setHp(curHealth);
        return;
    }
    if (HealthBar* bar = healthBar.get()) {
        bar->fillAmount(MaxHealth > 0 ? curHealth / MaxHealth : 0.0f);
        showBar(true);
    }
}

void EnemyUnit::showAttackDamage(double damage, bool critical, std::optional<std::string> text) {
    BattleField* f = gameScene.get();
    engine::GameObject* layer = f ? f->damageLayer() : nullptr;
    if (!layer) return;
    engine::GameObject* obj = BrelkoUtils::getInActiveObject(layer->transform(), "damageNum");
    if (!obj) return;
    obj->setActive(true);
    obj->transform().setLocalScale(3.8f);
    auto* label = obj->getComponent<engine::UILabel>();
    if (!label) label = obj->getComponentInChildren<engine::UILabel>(true);
    const double up = std::ceil(damage);
    if (label) {
        if (text) {
            label->setColor(engine::Color{0.2f, 0.9f, 0.3f, 1.0f});
            const std::string shown = unitString(*text);
            if (damage >= 1)
                label->setText(engine::format("{0} {1:F0}", shown, up));
            else if (damage > 0)
                label->setText(engine::format("{0} {1:0.#}", shown, damage));
            else
                label->setText(shown);
        } else if (critical) {
            label->setColor(engine::Color{1.0f, 0.2f, 0.2f, 1.0f});
            if (damage >= 1)
                label->setText(engine::format("{0}\n{1:F0}", "CRITICAL", up));
            else if (damage > 0)
                label->setText(engine::format("{0}\n{1:0.#}", "CRITICAL", damage));
        } else {
            label->setColor(engine::Color::white());
            if (damage >= 1)
                label->setText(engine::format("{0:F0}", up));
            else if (damage > 0)
                label->setText(engine::format("{0:0.#}", damage));
        }
    }
    const float speed = playSpeed();
    auto& tw = engine::tweens();
    tw.kill(*obj);
    tw.scale(obj->transform(), 1.2f, 0.3f / speed).setEase(engine::Ease::InCubic);
    const engine::Vec3 world = transform().position();
    const float sy = transform().lossyScale().y;
    const float barY = healthBar ? healthBar->transform().localPosition().y : 0.0f;
    float y = world.y + (barY + 16) * sy;
    if (sy != 0 && y / sy > 200) y = sy * 200;
    obj->transform().setPosition({world.x, y, world.z});
    if (label) {
        tw.kill(*label);
        label->setAlpha(0);
        engine::tweenAlpha(*label, 1.0f, 0.2f / speed);
        label->setDepth(300);
        engine::tweenDepth(*label, 10, 1.0f / speed);
        engine::tweenAlpha(*label, 0.0f, 0.4f / speed)
            .setDelay(0.6f / speed)
            .setEase(engine::Ease::InCubic);
    }
    engine::Ref<engine::GameObject> keep = obj;
    tw.moveLocalY(obj->transform(), obj->transform().localPosition().y + 60, 0.4f / speed)
        .setDelay(0.6f / speed)
        .setEase(engine::Ease::InCubic)
        .onComplete([keep] {
            if (engine::GameObject* o = keep.get()) o->setActive(false);
        });
}

void EnemyUnit::showSkillAttackEffect(const std::string&, engine::Vec3 pos) {
    if (!engine::Templates::has("Prefabs/battle/skill")) return;
    engine::GameObject* fx = engine::instantiate("Prefabs/battle/skill", &gameObject());
    if (!fx) return;
    fx->setName("skill");
    fx->transform().setLocalScale(1.0f);
    fx->transform().setLocalPosition(pos);
}

void EnemyUnit::VibrateTransform() {
    engine::SkeletonAnimation* s = skeletonEnemy.get();
    if (!s) return;
    engine::Transform& body = s->transform();
    engine::tweens().kill(s->gameObject());
    body.setLocalPosition({0, 0, 0});
    engine::tweens().shakePosition(body, 0.5f / playSpeed(), 20.0f, 20, 90.0f, true);
}

void EnemyUnit::enemyDie() {
    showBar(false);
    WaveField* w = wave();
    const BattleRecords rec = w ? w->battleRecords() : BattleRecords{};
    if (policy_.campaignDeath && rec.userData) {
        rec.userData->kills += 1;
        if (rec.QuestList) {
            auto q = rec.QuestList->find(std::string("2"));
            if (q != rec.QuestList->end() && q->second.sec > rec.nowSeconds && q->second.num == 0)
                rec.userData->killsOn24 += 1;
        }
    }
    engine::SkeletonAnimation* body = skeletonEnemy.get();
    for (engine::GameObject* c : gameObject().children())
        if (!body || c != &body->gameObject()) c->setActive(false);
    unitSound("Sounds/hero_death");
    dead = true;
    if (WaveManager* m = waveManager.get()) {
        m->checkAliveEnemy();
        if (policy_.campaignDeath && m->LeftEmemy() == 0)
            if (BattleField* f = gameScene.get()) f->BG_blackEffect(transform().position());
    }
    SetAnimation("death", false);
    cancelInvoke("EnemyAttack");
    cancelInvoke("DoMove");
    if (policy_.campaignDeath) dropItems();
}

void EnemyUnit::dropItems() {
    WaveField* w = wave();
    if (!w) return;
    const BattleRecords rec = w->battleRecords();
    UserData* user = rec.userData;
    if (!user) return;
    OrderedMap<std::string, std::int32_t>* tally = w->stageTally();
    enemy_rules::DropInput in;
    in.stage = user->stage;
    in.max_stage = user->max_stage;
    in.bossType = bossType;
    in.repeatBattle = rec.repeatBattle != 0;
    in.enemyType = enemyType;
    in.boltPass = rec.lobbyData && rec.lobbyData->month_bolt2 > rec.nowSeconds;
    in.boxesWaiting = user->boxlist.size();
    in.stageGaveBox = tally && tally->contains(std::string("i_box"));
    in.stageGaveArtefact = tally && tally->contains(std::string("i_oopats"));
    const enemy_rules::Drops d = enemy_rules::rollDrops(in);
    const engine::Vec3 at = transform().localPosition();
    if (BattleField* f = gameScene.get()) {
        if (d.bomb) f->dropItem("i_bomb", 1, at);
        if (d.booster) f->dropItem("i_booster", 1, at);
        if (d.shield) f->dropItem("i_shield", 1, at);
        if (d.fuel) f->dropItem("i_fuel", 1, at);
        if (d.bolts > 0) f->dropItem("i_bolt", d.bolts, at);
    }
    if (d.box) {
        if (tally) tally->insert_or_assign("i_box", 1);
        user->boxlist.push_back("1");
    }
    if (d.artefactDraw) {
        user->treasures += 1;
        if (tally) tally->insert_or_assign("i_oopats", 1);
    }
}
