/*
 * Runs one enemy from its entry to its removal. summon() prepares the body, lane, stats and
 * timers; from then on DoMove walks toward the nearest robot while EnemyAttack starts attack
 * animations, whose events come back through HandleEvent and become blows or shots. Damage from
 * shots, direct hits and magic meets in OnAttacked, which lowers the health and may lead to
 * enemyDie. Death has two stages: `dead` silences the unit at once, and the object is destroyed
 * when its death animation completes. The field and the wave manager are weak links, checked at
 * each use.
 */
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
#include "game/battle/enemy_steps.h"
#include "game/battle/unit_services.h"
#include "game/battle/wave_field.h"
#include "game/battle/wave_manager.h"
#include "game/battle/wave_plan.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/widgets/health_bar.h"

using enemy_steps::contains;
using enemy_steps::number;

EnemyUnit::EnemyUnit(const EnemyPolicy& policy) : policy_(policy) {}

EnemyUnit::~EnemyUnit() = default;

void EnemyUnit::awake() {
    // These names are the keys that invokeRepeating and cancelInvoke use, here and in the
    // enemy_steps templates, so they must be changed together.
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
    // The fallback of 1 also keeps the tween and timer lengths, which are divided by this speed,
    // finite.
    return f ? f->fieldPlaySpeed() : 1.0f;
}

bool EnemyUnit::fieldHalts() const {
    BattleField* f = gameScene.get();
    // A unit without a field counts as halted, so it neither walks, attacks nor takes damage.
    if (!f) return true;
    return policy_.haltOnResult ? f->gameDecided() : f->allPlayerDead();
}

std::string EnemyUnit::currentAnimation() const {
    engine::SkeletonAnimation* s = skeletonEnemy.get();
    return s ? s->animationName() : std::string();
}

// The whole name must match, unlike the prefix tests in arcs() and shotSpeed(): "arrow4" would
// have a speed there but is refused here, and spawnShot then makes no shot.
bool EnemyUnit::launches(const std::string& p) {
    for (std::string_view k :
         {"arrow1", "arrow2", "arrow3", "missile1", "missile2", "missile3", "bullet1", "bullet2",
          "bullet3", "laser1", "laser2", "laser3", "laser4"})
        if (p == k) return true;
    return false;
}

// ---- summon ------------------------------------------------------------------------------------

void EnemyUnit::setDrawOrder(int order) {
    enemy_steps::setDrawOrder(*this, skeletonEnemy.get(), order);
}

void EnemyUnit::summon() {
    dead = false;
    if (engine::GameObject* hp = gameObject().find("hp")) {
        healthBar = hp->getComponent<HealthBar>();
        // Hidden until the first change of health, when addHp shows it.
        hp->setActive(false);
    }
    std::string digits = name();
    if (digits.rfind("enemy", 0) == 0) digits.erase(0, 5);
    // "enemy12" gives type 12, while a name with other text after the digits gives 0. A positive
    // tableType overrides either.
    enemyType = number(digits) ? static_cast<std::int32_t>(*number(digits)) : 0;
    if (tableType > 0) enemyType = tableType;
    // The body must be found before the draw order, the animation and the event listeners below,
    // which all work on it.
    skeletonEnemy = enemy_steps::findBody(*this, skeletonEnemy.get());

    // The upper bound is exclusive, as in the index draw of attackToward: bosses get lane 1 or 2,
    // others 0 to 5.
    const int b = bossType >= 1 ? engine::Random::range(1, 3) : engine::Random::range(0, 6);
    const float y = policy_.laneStep * static_cast<float>(b) + policy_.laneBase;
    // The height is negated so that a unit standing lower on the field gets the higher order and
    // covers those behind it: with a base of 100, y = 40 gives -140 and y = -40 gives -60.
    setDrawOrder(-static_cast<int>(y) -
                 (bossType == wave_plan::kBoss ? policy_.bossDrawBase : policy_.drawBase));
    transform().setLocalPosition({policy_.entryX, y, 0});
    SetAnimation("walk", true);
    enemy_steps::listen(*this, skeletonEnemy.get(), subscribed_);

    // Weakening changes MaxHealth and the attack speed, so it has to come before the health is
    // filled and the attack timer is armed.
    if (WaveField* w = wave()) enemy_steps::weaken(*this, w->battleRecords());
    setHp(MaxHealth);
    updateTimeBuf();

    // The reaches are scaled in place: 400 with a skeleton scale of 0.5 becomes 200. The body size
    // is taken from the radius before the collider grows.
    enemy_steps::sizeBody(*this, 1.0f, policy_.colliderGrowth);
    // The period equals the 0.2 s length of the step tween in walkToward, so one step ends as the
    // next begins.
    invokeRepeating("DoMove", 0.2f, 0.2f);
    // Unflipped bodies look left; attackToward counts a target with a smaller x as in front of
    // them.
    if (engine::SkeletonAnimation* s = skeletonEnemy.get()) s->setFlipX(false);
}

void EnemyUnit::SetAnimation(const std::string& animationName, bool loop) {
    enemy_steps::setAnimation(gameObject(), skeletonEnemy.get(), animationName, loop);
}

void EnemyUnit::updateTimeBuf() {
    // Call this again when the play speed changes. The attack timer restarts from zero: if
    // attackTimerAspd yields 50, the period at speed 2 is 1 / 0.5 / 2 = 1 s.
    enemy_steps::followSpeed(*this, playSpeed());
}

void EnemyUnit::setDriection(engine::GameObject& target) {
    engine::SkeletonAnimation* s = skeletonEnemy.get();
    if (!s) return;
    // A target at exactly the same x counts as being to the right.
    s->setFlipX(!(transform().localPosition().x > target.transform().localPosition().x));
}

engine::GameObject* EnemyUnit::getNearPlayer() const {
    return nearPlayer(nullptr);
}

engine::GameObject* EnemyUnit::nearPlayer(UnitTarget** unit) const {
    BattleField* f = gameScene.get();
    engine::GameObject* layer = f ? f->robotLayer() : nullptr;
    // Cleared before the first return, so the caller's unit is set exactly when a target is
    // returned; DoMove relies on this and dereferences it without a test.
    if (unit) *unit = nullptr;
    if (!layer) return nullptr;
    const float x = transform().localPosition().x;
    engine::GameObject* best = nullptr;
    float bestDistance = 0;
    const auto& robots = layer->children();
    for (std::size_t i = 0; i < robots.size(); ++i) {
        engine::GameObject* c = robots[i];
        UnitTarget* t = robotUnits_.unitOf(i, c);
        // Robots being dragged are passed over as targets for walking and aiming, though a melee
        // blow in AttackCharsInRange can still strike them.
        if (!t || t->targetDead() || t->targetDragged()) continue;
        const float d = std::fabs(x - c->transform().localPosition().x);
        // Only the distance along x counts, and the strict comparison lets the earlier child win a
        // tie.
        if (!best || d < bestDistance) {
            best = c;
            bestDistance = d;
            if (unit) *unit = t;
        }
    }
    return best;
}

// ---- movement ----------------------------------------------------------------------------------

void EnemyUnit::DoMove() {
    if (dead || fieldHalts()) return;
    if (contains(currentAnimation(), "attack")) return;  // "attacked" too
    UnitTarget* unit = nullptr;
    engine::GameObject* target = nearPlayer(&unit);
    if (!target) return;
    // The two body sizes add up to the stopping distance: 22 and 30 make the unit stand idle from
    // 52 on.
    const float contact = collidersize + unit->targetColliderSize();
    // With mspd 10 at speed 1 a step is 7 long, cut to 0.7 when the full step would end inside the
    // contact distance.
    enemy_steps::walkToward(*this, *target, contact, playSpeed(), 0.7f);
}

void EnemyUnit::EnemyAttack() {
    if (dead || fieldHalts()) return;
    engine::GameObject* target = getNearPlayer();
    if (!target) return;
    // This only picks and starts the animation. Damage waits for the animation's own events, so an
    // attack broken off before its event does no harm.
    enemy_steps::attackToward(*this, *target);
}

// ---- attack events -----------------------------------------------------------------------------

void EnemyUnit::HandleEvent(engine::TrackEntry&, const engine::SkeletonEvent& e) {
    enemy_steps::handleAttackEvent(
        *this, e, [this] { return getNearPlayer(); },
        [this](const std::string& p, float dx, float dy, engine::GameObject& t) {
            fire(p, dx, dy, t);
        });
}

void EnemyUnit::fire(const std::string& projectile, float dx, float dy,
                     engine::GameObject& target) {
    engine::SkeletonAnimation* body = skeletonEnemy.get();
    const float s = body && body->skeletonData() ? body->skeletonData()->scale() : 1.0f;
    const engine::Vec3 own = transform().localPosition();
    // The muzzle offset is drawn for the unflipped body and mirrored for the other: at x 300 with
    // dx -40 and scale 0.5 the shot starts at 280, or at 320 when flipped.
    const float launchX = (body && body->flipX()) ? own.x - dx * s : own.x + dx * s;
    // Too close to shoot: the last melee attack instead.
    if (enemy_steps::meleeInstead(*this, launchX, target.transform().localPosition().x, 100))
        return;
    BattleField* f = gameScene.get();
    engine::GameObject* obj =
        enemy_steps::spawnShot(f ? f->arrowLayer() : nullptr, projectile, policy_.shotTag);
    if (!obj) return;
    obj->transform().setLocalPosition({launchX, own.y + dy * s, own.z});
    obj->transform().setLocalScale(1.0f);
    Arrow* arrow = obj->getComponent<Arrow>();
    if (!arrow) return;
    arrow->pierce = pierce;
    const float speed = playSpeed();
    const engine::Vec3 t = target.transform().localPosition();
    const float aim = target.getComponent<UnitTarget>()->targetAimHeight();
    const float flight = enemy_steps::shotSpeed(projectile, speed);
    // The two paths take different spaces: an arc gets the target's world position, a straight
    // shot its local position raised by the aim height. Mixing them up would send shots astray as
    // soon as the layer is moved or scaled.
    if (enemy_steps::arcs(projectile))
        arrow->shoot(projectile, target.transform().position(), range_power, flight);
    else
        arrow->shoot(projectile, {t.x, t.y + aim, t.z}, range_power, flight);
}

void EnemyUnit::AttackCharsInRange(float range) {
    BattleField* f = gameScene.get();
    engine::GameObject* layer = f ? f->robotLayer() : nullptr;
    if (!layer) return;
    const float x = transform().localPosition().x;
    bool hit = false;
    // A copy, because a hit may change the layer's children while the loop runs.
    const std::vector<engine::GameObject*> robots = layer->children();
    for (engine::GameObject* c : robots) {
        auto* t = c->getComponent<UnitTarget>();
        if (!t || t->targetDead()) continue;
        // With range 150 and a body size of 22, a robot 140 ahead is struck, but one behind only
        // when nearer than 11.
        if (enemy_steps::strikes(*this, x - c->transform().localPosition().x, range)) {
            t->targetHit("", atk, pierce, false);
            hit = true;
        }
    }
    // Played once per blow, however many robots it struck, and not at all on a miss.
    if (hit) unitSound(enemy_steps::blowSound(*this, 100));
}

void EnemyUnit::AniCompleteEvent(engine::TrackEntry& trackEntry) {
    const std::string& done = trackEntry.animationName();
    if (done == "death") {
        if (WaveManager* w = waveManager.get()) {
            // The manager is told and the list entry removed while the object still exists;
            // destroying it comes last, and nothing of the unit may be used afterwards.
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
    // This also ends a flinch: DoMove refuses to walk while "attacked" is the current animation,
    // so the unit needs idle to get moving again.
    enemy_steps::backToIdle(*this, done);
}

// ---- damage
// --------------------------------------------------------------------------------------

void EnemyUnit::OnAttacked(const std::string& charname, float damage, float pierce_, bool critical,
                           bool) {
    // The `dead` test keeps a dying unit from being killed twice, which would count the kill and
    // roll the drops again.
    if (dead || fieldHalts()) return;
    // Pierce and defence act as fractions of the damage: 100 with pierce 0.1 against defence 0.3
    // takes 80.
    enemy_steps::takeHit(*this, damage, pierce_, critical);
    if (!charname.empty() && healthBar)
        showSkillAttackEffect(charname, {0, healthBar->transform().localPosition().y * 0.5f, 0});
}

void EnemyUnit::onMagic(const std::string& charname, float rate) {
    // The rate is a percentage of the health left, not of the maximum: at 200 health a rate of 10
    // deals 20 before defence, and the next one less.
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
    // Half the bar's height lies near the middle of the body; without a bar shots aim at the
    // unit's own origin.
    return bar ? bar->transform().localPosition().y * 0.5f : 0.0f;
}

void EnemyUnit::onTriggerEnter2D(engine::Collider2D& other) {
    engine::GameObject& shot = other.gameObject();
    if (!contains(shot.name(), policy_.hitTag)) return;
    Arrow* arrow = shot.getComponent<Arrow>();
    // A shot already spent may still touch colliders, and must not hurt a second time.
    if (!arrow || arrow->dead) return;
    if (contains(shot.name(), "bomb")) {
        const float bx = shot.transform().localPosition().x;
        if (WaveManager* w = waveManager.get()) {
            // The blast covers enemies within 160 along x, this unit among them through the list,
            // so it gets no separate hit. The list is copied because deaths in the loop may change
            // it.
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
        OnAttacked("", enemy_steps::shotDamage(*arrow), arrow->pierce, arrow->critical, false);
    }
    BattleField* f = gameScene.get();
    // Comes after the damage, since the hits above read their values from the arrow that this step
    // brings to its end.
    enemy_steps::endShot(shot, *arrow, f ? f->arrowLayer() : nullptr);
}

void EnemyUnit::showBar(bool show) {
    if (HealthBar* bar = healthBar.get()) bar->gameObject().setActive(show);
}

void EnemyUnit::setHp(float hp) {
    curHealth = hp;
    const float fill = MaxHealth > 0 ? curHealth / MaxHealth : 0.0f;
    // Under this policy a boss reports to the scene's shared bar, and its own bar is left as it
    // was.
    if (bossType == wave_plan::kBoss && policy_.bossBarForBosses) {
        BattleField* f = gameScene.get();
        enemy_steps::fillBossBar(f ? f->bossHealthBar() : nullptr, curHealth, MaxHealth);
        return;
    }
    if (HealthBar* bar = healthBar.get()) bar->fillAmount(fill);
}

void EnemyUnit::addHp(float hp) {
    // Damage comes in as a negative amount. The clamp stops 30 - 50 at 0 and a heal at the
    // maximum; std::clamp needs MaxHealth to be no less than 0.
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
    engine::GameObject* obj = enemy_steps::damageLabel(f ? f->damageLayer() : nullptr, 3.8f);
    if (!obj) return;
    engine::UILabel* label = enemy_steps::labelOf(*obj);
    if (label) enemy_steps::writeDamage(*label, damage, critical, text, false);
    const engine::Vec3 world = transform().position();
    const float sy = transform().lossyScale().y;
    const float barY = healthBar ? healthBar->transform().localPosition().y : 0.0f;
    float y = world.y + (barY + 16) * sy;
    // The number's height is capped at 200 in the unit's scale so that it stays in view. With
    // scale 0.5, world y 20 and the bar at 200, y is 128; 128 / 0.5 = 256 exceeds the cap, so y
    // becomes 100. The zero test guards the division.
    if (sy != 0 && y / sy > 200) y = sy * 200;
    enemy_steps::floatDamageNumber(*obj, label, playSpeed(), 1.2f, {world.x, y, world.z});
}

void EnemyUnit::showSkillAttackEffect(const std::string&, engine::Vec3 pos) {
    enemy_steps::showSkillMark(gameObject(), pos);
}

void EnemyUnit::VibrateTransform() {
    enemy_steps::shakeBody(skeletonEnemy.get(), playSpeed());
}

void EnemyUnit::enemyDie() {
    showBar(false);
    WaveField* w = wave();
    const BattleRecords rec = w ? w->battleRecords() : BattleRecords{};
    if (policy_.campaignDeath) enemy_steps::countKill(rec);
    enemy_steps::hideAllButBody(gameObject(), skeletonEnemy.get(), false);
    unitSound("Sounds/hero_death");
    // From here on the timers' handlers, attack events and further hits return early. It is set
    // before the manager's check, so that a check going by this flag sees the unit as dead.
    dead = true;
    if (WaveManager* m = waveManager.get()) {
        m->checkAliveEnemy();
        // The darkening effect marks the kill that leaves no enemy.
        if (policy_.campaignDeath && m->LeftEmemy() == 0)
            if (BattleField* f = gameScene.get()) f->BG_blackEffect(transform().position());
    }
    // The completion of the death animation started here is what makes AniCompleteEvent remove the
    // object.
    enemy_steps::stopForDeath(*this);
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
    // The tally remembers what this stage already gave. It is read before the roll and written
    // after it, so the entry made below affects later kills and not this one.
    in.stageGaveBox = tally && tally->contains(std::string("i_box"));
    in.stageGaveArtefact = tally && tally->contains(std::string("i_oopats"));
    const enemy_rules::Drops d = enemy_rules::rollDrops(in);
    const engine::Vec3 at = transform().localPosition();
    // Field items need the scene to lie in, while the box and the artefact draw below go straight
    // to the player's data and are granted even without a field.
    if (BattleField* f = gameScene.get()) {
        if (d.bomb) f->dropItem("i_bomb", 1, at);
        if (d.booster) f->dropItem("i_booster", 1, at);
        if (d.shield) f->dropItem("i_shield", 1, at);
        if (d.fuel) f->dropItem("i_fuel", 1, at);
        if (d.bolts > 0) f->dropItem("i_bolt", d.bolts, at);
    }
    if (d.box) {
        // The entry is set to 1 and not added up, since the roll asks merely whether it exists.
        if (tally) tally->insert_or_assign("i_box", 1);
        user->boxlist.push_back("1");
    }
    if (d.artefactDraw) {
        user->treasures += 1;
        if (tally) tally->insert_or_assign("i_oopats", 1);
    }
}
