#include "game/defense/defense_enemy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
#include "game/battle/enemy_unit.h"
#include "game/battle/unit_services.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/widgets/health_bar.h"
#include "game/defense/defense_scene.h"
#include "game/defense/defense_units.h"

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

// The lane after `last` in turn: 1, 2, 3, 1, ...
int nextLane(int last, int lanes) {
    const int lane = last + 1;
    return lane > lanes ? 1 : lane;
}

}  // namespace

DefenseEnemy::DefenseEnemy() = default;
DefenseEnemy::~DefenseEnemy() = default;

void DefenseEnemy::awake() {
    handle("DoMove", &DefenseEnemy::DoMove);
    handle("EnemyAttack", &DefenseEnemy::EnemyAttack);
    handle("updateTimeBuf", &DefenseEnemy::updateTimeBuf);
}

DefenseEnemy* DefenseEnemy::of(engine::GameObject* obj) {
    return obj ? obj->getComponent<DefenseEnemy>() : nullptr;
}

float DefenseEnemy::playSpeed() const {
    DefenseField* f = gameScene.get();
    return f ? f->fieldPlaySpeed() : 1.0f;
}

float DefenseEnemy::scaleSize() const {
    DefenseField* f = gameScene.get();
    return f ? f->unitScale() : 1.0f;
}

bool DefenseEnemy::halted() const {
    DefenseField* f = gameScene.get();
    return !f || f->allPlayerDead() || f->gameOverShown();
}

std::string DefenseEnemy::currentAnimation() const {
    engine::SkeletonAnimation* s = skeletonEnemy.get();
    return s ? s->animationName() : std::string();
}

engine::GameObject* DefenseEnemy::target() const {
    DefenseField* f = gameScene.get();
    if (!f) return nullptr;
    engine::GameObject* tower = f->towerObject();
    return tower && !f->towerDead() ? tower : nullptr;
}

// ---- join and summon ---------------------------------------------------------------------------

void DefenseEnemy::join(const wave_plan::EnemyStats& stats, std::int32_t _bossType,
                        std::int32_t enemytype) {
    MaxHealth = stats.MaxHealth;
    atk = stats.atk;
    def = stats.def;
    pierce = stats.pierce;
    aspd = stats.aspd;
    mspd = stats.mspd;
    if (stats.hasRangePower) range_power = stats.range_power;
    attack_types = stats.attack_types;
    ranges = stats.ranges;
    bossType = _bossType;
    tableType = enemytype;
}

void DefenseEnemy::setDrawOrder(int order) {
    if (auto* panel = getComponent<engine::UIPanel>()) {
        panel->setSortingOrder(order);
        panel->setDepth(order);
    }
    if (engine::SkeletonAnimation* s = skeletonEnemy.get())
        if (engine::MeshRenderer* r = s->meshRenderer()) r->setSortingOrder(order);
}

void DefenseEnemy::summon() {
    DefenseField* f = gameScene.get();
    dead = false;
    if (engine::GameObject* hp = gameObject().find("hp")) {
        healthBar = hp->getComponent<HealthBar>();
        hp->setActive(false);
        headendYpos = hp->transform().localPosition().y;
        hp->transform().setLocalY(-20.0f);
    }
    std::string digits = name();
    if (const auto at = digits.find("enemy"); at != std::string::npos) digits.erase(at, 5);
    digits.erase(0, digits.find_first_not_of(' '));
    digits.erase(digits.find_last_not_of(' ') + 1);
    enemyType = number(digits) ? static_cast<std::int32_t>(*number(digits)) : 0;
    if (tableType > 0) enemyType = tableType;
    if (engine::GameObject* body = gameObject().find("skeleton"))
        skeletonEnemy = body->getComponent<engine::SkeletonAnimation>();
    if (!skeletonEnemy) skeletonEnemy = getComponentInChildren<engine::SkeletonAnimation>(true);

    // Lanes in turn; a boss takes the middle lane and the turn goes on from there.
    const int lanes = f && f->laneCount() > 0 ? f->laneCount() : 3;
    const int lane = bossType > wave_plan::kSmallBoss ? 2 : nextLane(f ? f->oldFloor() : 0, lanes);
    floor = lane;
    if (f) f->setOldFloor(lane);
    setDrawOrder(-100);
    transform().setLocalPosition({720.0f, f ? f->laneY(floor) : 0.0f, 0.0f});
    SetAnimation("walk", true);
    if (engine::SkeletonAnimation* s = skeletonEnemy.get(); s && !subscribed_) {
        subscribed_ = true;
        engine::Ref<DefenseEnemy> self(this);
        s->state().onEvent.add([self](engine::TrackEntry& t, const engine::SkeletonEvent& e) {
            if (DefenseEnemy* d = self.get()) d->HandleEvent(t, e);
        });
        s->state().onComplete.add([self](engine::TrackEntry& t) {
            if (DefenseEnemy* d = self.get()) d->AniCompleteEvent(t);
        });
    }
    if (engine::SkeletonAnimation* s = skeletonEnemy.get()) s->setFlipX(true);

    if (f) {
        const BattleRecords rec = f->battleRecords();
        if (rec.TreasureList && rec.TreasureExcels) {
            enemy_rules::DebuffedStats st{MaxHealth, def, pierce, aspd, mspd};
            enemy_rules::applyDebuffs(st, bossType, *rec.TreasureList, *rec.TreasureExcels);
            MaxHealth = st.MaxHealth;
            def = st.def;
            pierce = st.pierce;
            aspd = st.aspd;
            mspd = st.mspd;
        }
    }
    if (bossType == wave_plan::kBoss) setDrawOrder(-99);
    setHp(MaxHealth);
    updateTimeBuf();

    const float scale = scaleSize();
    if (engine::SkeletonAnimation* s = skeletonEnemy.get())
        if (const auto& d = s->skeletonData())
            for (float& r : ranges) r *= d->scale() * scale;
    if (auto* c = getComponent<engine::CircleCollider2D>()) {
        collidersize = c->radius() * scale;
        c->setRadius(c->radius() * 1.4f);
    }
    invokeRepeating("DoMove", 0.2f, 0.2f);
}

void DefenseEnemy::SetAnimation(const std::string& animationName, bool loop) {
    engine::SkeletonAnimation* s = skeletonEnemy.get();
    if (!s || s->animationName() == animationName) return;
    if (contains(animationName, "attack") || contains(animationName, "death"))
        engine::tweens().kill(gameObject());
    s->state().clearTrack(0);
    s->state().setAnimation(0, animationName, loop);
}

void DefenseEnemy::updateTimeBuf() {
    const float speed = playSpeed();
    if (engine::SkeletonAnimation* s = skeletonEnemy.get()) s->timeScale = speed;
    if (dead) return;
    cancelInvoke("EnemyAttack");
    const float period = 1.0f / (wave_plan::attackTimerAspd(aspd) * 0.01f) / speed;
    invokeRepeating("EnemyAttack", period, period);
}

void DefenseEnemy::setDriection(engine::GameObject& t) {
    engine::SkeletonAnimation* s = skeletonEnemy.get();
    if (!s) return;
    const float x = transform().localPosition().x;
    const float dT = x - t.transform().localPosition().x;
    engine::GameObject* tower = target();
    const float dW = tower ? x - tower->transform().localPosition().x : 10000.0f;
    const float d = std::fabs(dW) < std::fabs(dT) ? dW : dT;
    s->setFlipX(d <= 0);
}

// ---- movement ----------------------------------------------------------------------------------

void DefenseEnemy::DoMove() {
    if (dead || halted()) return;
    if (contains(currentAnimation(), "attack")) return;  // "attacked" too
    engine::GameObject* tower = target();
    if (!tower) return;
    setDriection(*tower);
    DefenseField* f = gameScene.get();
    const float x = transform().localPosition().x;
    const float tx = tower->transform().localPosition().x;
    const float dx = x - tx;
    const float contact = collidersize + f->towerColliderSize();
    if (std::fabs(dx) <= contact) {
        SetAnimation("idle", true);
        return;
    }
    float step = mspd * playSpeed();
    if (dx > 0) step = -step;
    if (currentAnimation() == "idle") SetAnimation("walk", true);
    if (currentAnimation() != "walk") return;
    step *= 0.7f * scaleSize();
    float end = x + step;
    if (std::fabs(end - tx) < contact) end = x + step * 0.1f;
    engine::tweens().moveLocalX(transform(), end, 0.2f).setEase(engine::Ease::Linear);
}

void DefenseEnemy::EnemyAttack() {
    if (dead || halted()) return;
    engine::GameObject* tower = target();
    if (!tower) return;
    const float dx = transform().localPosition().x - tower->transform().localPosition().x;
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
    setDriection(*tower);
}

// ---- attack events -----------------------------------------------------------------------------

void DefenseEnemy::HandleEvent(engine::TrackEntry&, const engine::SkeletonEvent& e) {
    if (dead) return;
    const auto n = static_cast<std::size_t>(attack_num);
    if (e.name == "attack_end" && n < attack_types.size() && attack_types[n] == "n") {
        AttackCharsInRange(ranges[n]);
        return;
    }
    if (!contains(e.name, "range")) return;
    engine::GameObject* tower = target();
    if (!tower) return;
    const std::vector<std::string> parts = splitAt(e.name, '_');
    if (parts.size() < 4) return;
    const auto dx = number(parts[2]);
    const auto dy = number(parts[3]);
    if (!dx || !dy) return;
    fire(parts[1], *dx, *dy, *tower);
}

void DefenseEnemy::fire(const std::string& projectile, float dx, float dy,
                        engine::GameObject& tower) {
    engine::SkeletonAnimation* body = skeletonEnemy.get();
    const float scale = scaleSize();
    const float s = (body && body->skeletonData() ? body->skeletonData()->scale() : 1.0f) * scale;
    const engine::Vec3 own = transform().localPosition();
    const float ox = dx * s;
    const float oy = dy * s;
    const float muzzleX = (body && body->flipX()) ? own.x - ox : own.x + ox;
    if (std::fabs(muzzleX - tower.transform().localPosition().x) < 100.0f * scale) {
        // Too close to shoot: the last melee attack instead.
        for (std::size_t i = 0; i < attack_types.size(); ++i)
            if (attack_types[i] != "r") attack_num = static_cast<std::int32_t>(i);
        attackanimation = "attack" + std::to_string(attack_num + 1);
        SetAnimation(attackanimation, false);
        return;
    }
    DefenseField* f = gameScene.get();
    engine::GameObject* layer = f ? f->arrowLayer() : nullptr;
    // A kind that is not launched would stand on the lane and hurt whoever walks into it.
    if (!layer || !EnemyUnit::launches(projectile)) return;
    const std::string path = "Prefabs/range/" + projectile;
    if (!engine::Templates::has(path)) return;
    engine::GameObject* obj = engine::instantiate(path, layer);
    if (!obj) return;
    obj->setName("enemy_shoot_" + projectile);
    obj->transform().setLocalPosition({muzzleX, own.y + oy, own.z});
    obj->transform().setLocalScale(scale);
    Arrow* arrow = obj->getComponent<Arrow>();
    if (!arrow) {
        engine::destroy(*obj);
        return;
    }
    arrow->pierce = pierce;
    arrow->scaleSize = scale * 0.6f;
    arrow->explodeY = f->laneY(floor) + 20.0f;
    arrow->floor = floor;
    const float speed = playSpeed();
    const engine::Vec3 tw = tower.transform().position();
    const engine::Vec3 tl = tower.transform().localPosition();
    if (projectile.rfind("arrow", 0) == 0) {
        arrow->shoot(projectile, {tw.x, transform().position().y, tw.z}, range_power,
                     speed * 0.04f);
    } else if (projectile.rfind("missile", 0) == 0) {
        arrow->shoot(projectile, {tw.x, transform().position().y, tw.z}, range_power,
                     speed * 0.032f);
    } else {
        // Straight along the lane at the attacker's own chest height.
        const engine::Vec3 aim{tl.x, own.y + headendYpos * 0.5f * scale, tl.z};
        const bool bullet = projectile.rfind("bullet", 0) == 0;
        arrow->shoot(projectile, aim, range_power, speed * (bullet ? 800.0f : 1120.0f));
    }
}

void DefenseEnemy::AttackCharsInRange(float range) {
    engine::GameObject* tower = target();
    DefenseField* f = gameScene.get();
    if (!tower || !f) return;
    engine::SkeletonAnimation* s = skeletonEnemy.get();
    const bool flipped = s && s->flipX();
    const float dx = transform().localPosition().x - tower->transform().localPosition().x;
    const bool front = (dx < 0 && flipped) || (dx > 0 && !flipped);
    if (!(range > std::fabs(dx) && (front || std::fabs(dx) < collidersize * 0.5f))) return;
    f->hitTower(atk, pierce);
    const auto n = static_cast<std::size_t>(attack_num);
    const bool fireSound = enemyType == 25 && n < ranges.size() && ranges[n] > 100 * scaleSize();
    unitSound(fireSound ? "Sounds/fire" : "Sounds/enemy_attack");
}

void DefenseEnemy::AniCompleteEvent(engine::TrackEntry& trackEntry) {
    const std::string& done = trackEntry.animationName();
    if (done == "death") {
        if (DefenseField* f = gameScene.get()) {
            f->checkAliveEnemy();
            f->removeEnemy(gameObject());
        }
        engine::destroy(gameObject());
        return;
    }
    if (!dead && done != "walk" && done != "idle") SetAnimation("idle", true);
}

// ---- damage ------------------------------------------------------------------------------------

void DefenseEnemy::OnAttacked(const std::string& charname, float damage, float pierce_,
                              bool critical, bool) {
    DefenseField* f = gameScene.get();
    if (dead || !f || f->allPlayerDead()) return;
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
    // The skill's mark at the middle of the body (half the head height; the bar has moved
    // below the feet).
    if (!charname.empty()) showSkillAttackEffect(charname, {0, headendYpos * 0.5f, 0});
}

void DefenseEnemy::onMagic(const std::string& charname, float rate) {
    OnAttacked(charname, curHealth * rate * 0.01f, 0, false, false);
}

void DefenseEnemy::targetHit(const std::string& charname, double damage, float p, bool critical) {
    OnAttacked(charname, static_cast<float>(damage), p, critical, false);
}

void DefenseEnemy::targetMagic(const std::string& charname, float rate) {
    onMagic(charname, rate);
}

float DefenseEnemy::targetAimHeight() const {
    return headendYpos * 0.5f * scaleSize();
}

void DefenseEnemy::onTriggerEnter2D(engine::Collider2D& other) {
    engine::GameObject& shot = other.gameObject();
    if (!contains(shot.name(), "player_shoot")) return;
    Arrow* arrow = shot.getComponent<Arrow>();
    if (!arrow || arrow->dead || arrow->floor != floor) return;
    DefenseField* f = gameScene.get();
    if (contains(shot.name(), "bomb")) {
        // A bomb hits every attacker near it, on any lane.
        const float bx = shot.transform().localPosition().x;
        const float reach = 160.0f * scaleSize();
        if (f) {
            std::vector<engine::Ref<engine::GameObject>> near;
            for (std::size_t i = 0, n = f->targetCount(); i < n; ++i) {
                engine::GameObject* o = f->targetAt(i);
                if (o && o->activeInHierarchy() &&
                    std::fabs(o->transform().localPosition().x - bx) < reach)
                    near.emplace_back(o);
            }
            for (const auto& r : near)
                if (DefenseEnemy* e = DefenseEnemy::of(r.get()))
                    e->OnAttacked("", arrow->atk, arrow->pierce, false, false);
        }
    } else {
        const float damage = arrow->critical ? arrow->atk + arrow->atk * arrow->crtpwr : arrow->atk;
        OnAttacked("", damage, arrow->pierce, arrow->critical, false);
    }
    if (!contains(shot.name(), "laser")) {
        arrow->explosion();
        return;
    }
    engine::GameObject* layer = f ? f->arrowLayer() : nullptr;
    if (!layer) return;
    engine::GameObject* copy = engine::Templates::instantiate(shot, layer);
    if (!copy) return;
    copy->setName("explosion");
    copy->transform().setPosition(shot.transform().position());
    copy->transform().setLocalScale(1.0f);
    if (Arrow* a = copy->getComponent<Arrow>()) {
        a->dead = true;
        a->setEnabled(false);
    }
    for (auto* c : copy->getComponentsInChildren<engine::Collider2D>(true)) c->setEnabled(false);
    if (auto* s = copy->getComponentInChildren<engine::SkeletonAnimation>(true)) {
        s->initialize(true);
        engine::Ref<engine::GameObject> keep = copy;
        s->state().onComplete.add([keep](engine::TrackEntry& t) {
            if (t.animationName() == "explosion")
                if (engine::GameObject* o = keep.get()) engine::destroy(*o);
        });
        s->state().setAnimation(0, "explosion", false);
    } else {
        engine::destroy(*copy);
    }
}

void DefenseEnemy::showBar(bool show) {
    if (HealthBar* bar = healthBar.get()) bar->gameObject().setActive(show);
}

void DefenseEnemy::setHp(float hp) {
    curHealth = hp;
    if (HealthBar* bar = healthBar.get())
        bar->fillAmount(MaxHealth > 0 ? curHealth / MaxHealth : 0);
}

void DefenseEnemy::addHp(float hp) {
    curHealth = std::clamp(curHealth + hp, 0.0f, MaxHealth);
    if (HealthBar* bar = healthBar.get()) {
        showBar(true);
        bar->fillAmount(MaxHealth > 0 ? curHealth / MaxHealth : 0.0f);
    }
}

void DefenseEnemy::showAttackDamage(double damage, bool critical, std::optional<std::string> text) {
    DefenseField* f = gameScene.get();
    engine::GameObject* layer = f ? f->damageLayer() : nullptr;
    if (!layer) return;
    engine::GameObject* obj = BrelkoUtils::getInActiveObject(layer->transform(), "damageNum");
    if (!obj) return;
    const float scale = scaleSize();
    obj->setActive(true);
    obj->transform().setLocalScale(3.0f * scale);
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
            else
                label->setText("CRITICAL\n0");
        } else {
            label->setColor(engine::Color::white());
            // A hit of 0 shows 0 rather than whatever the label showed before.
            if (damage >= 1)
                label->setText(engine::format("{0:F0}", up));
            else if (damage > 0)
                label->setText(engine::format("{0:0.#}", damage));
            else
                label->setText("0");
        }
    }
    const float speed = playSpeed();
    auto& tw = engine::tweens();
    tw.kill(*obj);
    tw.scale(obj->transform(), 1.0f, 0.3f / speed).setEase(engine::Ease::InCubic);
    const engine::Vec3 world = transform().position();
    const float sy = transform().lossyScale().y;
    obj->transform().setPosition({world.x, world.y + (headendYpos + 16) * sy, world.z});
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

void DefenseEnemy::showSkillAttackEffect(const std::string&, engine::Vec3 pos) {
    if (!engine::Templates::has("Prefabs/battle/skill")) return;
    engine::GameObject* fx = engine::instantiate("Prefabs/battle/skill", &gameObject());
    if (!fx) return;
    fx->setName("skill");
    fx->transform().setLocalScale(1.0f);
    fx->transform().setLocalPosition(pos);
}

void DefenseEnemy::VibrateTransform() {
    engine::SkeletonAnimation* s = skeletonEnemy.get();
    if (!s) return;
    engine::Transform& body = s->transform();
    engine::tweens().kill(s->gameObject());
    body.setLocalPosition({0, 0, 0});
    engine::tweens().shakePosition(body, 0.5f / playSpeed(), 20.0f, 20, 90.0f, true);
}

void DefenseEnemy::enemyDie() {
    showBar(false);
    engine::SkeletonAnimation* body = skeletonEnemy.get();
    for (engine::GameObject* c : gameObject().children())
        if (!body || c != &body->gameObject()) c->setActive(false);
    unitSound("Sounds/hero_death");
    dead = true;
    DefenseField* f = gameScene.get();
    if (f) f->checkAliveEnemy();
    SetAnimation("death", false);
    cancelInvoke("EnemyAttack");
    cancelInvoke("DoMove");
    if (!f) return;
    // Every kill pays bolts: type / 10 + 1, doubled while the bolt pass runs.
    const BattleRecords rec = f->battleRecords();
    const bool boltPass = rec.lobbyData && rec.nowSeconds < rec.lobbyData->month_bolt2;
    f->dropItem("i_bolt", enemy_rules::boltAmount(enemyType, boltPass),
                transform().localPosition());
}

// ---- the defense scene's seam (defense_units.h) -------------------------------------------------

namespace defense_units {

bool addAttacker(engine::GameObject& enemy, DefenseScene& scene, const wave_plan::EnemyStats& stats,
                 std::int32_t bossType, std::int32_t tableType) {
    auto& e = enemy.addComponent<DefenseEnemy>();
    e.gameScene = &scene.defenseField();
    e.join(stats, bossType, tableType);
    return true;
}

bool attackerDead(engine::GameObject& enemy) {
    DefenseEnemy* e = DefenseEnemy::of(&enemy);
    return !e || e->dead;
}

std::int32_t attackerBossType(engine::GameObject& enemy) {
    DefenseEnemy* e = DefenseEnemy::of(&enemy);
    return e ? e->bossType : 0;
}

void summon(engine::GameObject& enemy) {
    if (DefenseEnemy* e = DefenseEnemy::of(&enemy)) e->summon();
}

}  // namespace defense_units
