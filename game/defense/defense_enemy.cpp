/*
 * Runs one attacker of the base defense from its stats to its death. addAttacker attaches the
 * component, sets the field and calls join; summon relies on both, then picks the lane, fills the
 * health and starts the walking timer. Attack events of the skeleton enter through HandleEvent and
 * can lead to fire, while damage from shots and skills meets in OnAttacked. Much of the work is
 * done by enemy_steps functions on this object, with the field asked for the tower, lanes and
 * scale. The dead flag stops movement, attacks and further hits.
 */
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
#include "game/battle/enemy_steps.h"
#include "game/battle/enemy_unit.h"
#include "game/battle/unit_services.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/widgets/health_bar.h"
#include "game/defense/defense_scene.h"
#include "game/defense/defense_scene_field.h"
#include "game/defense/defense_units.h"

namespace {

// The lane after `last` in turn: 1, 2, 3, 1, ...
int nextLane(int last, int lanes) {
    // The field's starting value 0 gives lane 1; with three lanes, 3 becomes 4, which is past the
    // end and wraps to 1.
    const int lane = last + 1;
    return lane > lanes ? 1 : lane;
}

}  // namespace

using enemy_steps::contains;
using enemy_steps::number;

DefenseEnemy::DefenseEnemy() = default;
DefenseEnemy::~DefenseEnemy() = default;

void DefenseEnemy::awake() {
    // Timers find these methods by the string, so a name here must match the one used to schedule
    // it, such as "DoMove" in summon.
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
    // Without a field the attacker counts as halted, so a timer that outlives the scene does
    // nothing.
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
    // The tower object still exists while it explodes, so the dead flag is tested as well as the
    // pointer.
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
    // A row without ranged power leaves the field's earlier value, 0 on a new attacker.
    if (stats.hasRangePower) range_power = stats.range_power;
    attack_types = stats.attack_types;
    ranges = stats.ranges;
    bossType = _bossType;
    // Only the table type is stored here; enemyType is read from the object's name in summon and
    // can differ from it.
    tableType = enemytype;
}

void DefenseEnemy::setDrawOrder(int order) {
    enemy_steps::setDrawOrder(*this, skeletonEnemy.get(), order);
}

void DefenseEnemy::summon() {
    DefenseField* f = gameScene.get();
    dead = false;
    // Without an "hp" child there is no bar and headendYpos keeps its value, 0 on a new attacker,
    // which puts aim points and skill marks at the feet. The bar's height is read before the move
    // to -20, as it stands for the top of the head from here on.
    if (engine::GameObject* hp = gameObject().find("hp")) {
        healthBar = hp->getComponent<HealthBar>();
        hp->setActive(false);
        headendYpos = hp->transform().localPosition().y;
        hp->transform().setLocalY(-20.0f);
    }
    std::string digits = name();
    // For example "enemy 12 " loses the word, then the blanks on both sides, and leaves "12". A
    // name of blanks alone ends up empty: the first erase clears it, and the npos + 1 of the
    // second wraps to 0. Text that gives no number makes the type 0.
    if (const auto at = digits.find("enemy"); at != std::string::npos) digits.erase(at, 5);
    digits.erase(0, digits.find_first_not_of(' '));
    digits.erase(digits.find_last_not_of(' ') + 1);
    // The picture's number: a boss drawn with another type's template pays by that template.
    enemyType = number(digits) ? static_cast<std::int32_t>(*number(digits)) : 0;
    // The body must be found before the draw order, animation and event steps below, which all
    // work on it.
    skeletonEnemy = enemy_steps::findBody(*this, skeletonEnemy.get());

    // Lanes in turn; a boss takes the middle lane and the turn goes on from there.
    const int lanes = f && f->laneCount() > 0 ? f->laneCount() : 3;
    // Only a full boss is sent to lane 2; a small boss takes its turn like a normal attacker.
    // Since the lane is stored as the last one used, the attacker after a boss gets lane 3,
    // whatever lane came before the boss.
    const int lane = bossType > wave_plan::kSmallBoss ? 2 : nextLane(f ? f->oldFloor() : 0, lanes);
    floor = lane;
    if (f) f->setOldFloor(lane);
    setDrawOrder(-100);
    // The lane fixes the height for the entry, for example -294 on lane 3; without a field it is
    // 0.
    transform().setLocalPosition({720.0f, f ? f->laneY(floor) : 0.0f, 0.0f});
    SetAnimation("walk", true);
    enemy_steps::listen(*this, skeletonEnemy.get(), subscribed_);
    if (engine::SkeletonAnimation* s = skeletonEnemy.get()) s->setFlipX(true);

    // Weakening comes before setHp because it can lower MaxHealth; in the other order the attacker
    // would start with more health than its maximum.
    if (f) enemy_steps::weaken(*this, f->battleRecords());
    if (bossType == wave_plan::kBoss) setDrawOrder(-99);
    setHp(MaxHealth);
    updateTimeBuf();

    const float scale = scaleSize();
    enemy_steps::sizeBody(*this, scale, 1.4f);
    invokeRepeating("DoMove", 0.2f, 0.2f);
}

void DefenseEnemy::SetAnimation(const std::string& animationName, bool loop) {
    enemy_steps::setAnimation(gameObject(), skeletonEnemy.get(), animationName, loop);
}

void DefenseEnemy::updateTimeBuf() {
    enemy_steps::followSpeed(*this, playSpeed());
}

void DefenseEnemy::setDriection(engine::GameObject& t) {
    engine::SkeletonAnimation* s = skeletonEnemy.get();
    if (!s) return;
    const float x = transform().localPosition().x;
    const float dT = x - t.transform().localPosition().x;
    engine::GameObject* tower = target();
    // With no tower the distance is set to 10000, so the given object wins the comparison below at
    // normal field distances.
    const float dW = tower ? x - tower->transform().localPosition().x : 10000.0f;
    // The signed difference is kept, as its sign gives the side. With x 300, the object at 350 and
    // the tower at -200, dT is -50 and dW is 500, so d is -50 and the body is mirrored to face
    // right.
    const float d = std::fabs(dW) < std::fabs(dT) ? dW : dT;
    s->setFlipX(d <= 0);
}

// ---- movement ----------------------------------------------------------------------------------

void DefenseEnemy::DoMove() {
    if (dead || halted()) return;
    // The attacker stands still during such an animation; the timer keeps running, so walking
    // resumes on a later tick.
    if (contains(currentAnimation(), "attack")) return;  // "attacked" too
    engine::GameObject* tower = target();
    if (!tower) return;
    // A tower was returned, so the field exists and can be used without another test. The contact
    // distance is the sum of both radii.
    const float contact = collidersize + gameScene->towerColliderSize();
    // At unit scale 0.5 the step factor is 0.7 × 0.5 = 0.35; walking speed and playing speed are
    // multiplied on top.
    enemy_steps::walkToward(*this, *tower, contact, playSpeed(), 0.7f * scaleSize());
}

void DefenseEnemy::EnemyAttack() {
    if (dead || halted()) return;
    engine::GameObject* tower = target();
    if (!tower) return;
    enemy_steps::attackToward(*this, *tower);
}

// ---- attack events -----------------------------------------------------------------------------

void DefenseEnemy::HandleEvent(engine::TrackEntry&, const engine::SkeletonEvent& e) {
    // The target is passed as a function, so it is looked up when asked for and a tower that has
    // died by then comes back as null.
    enemy_steps::handleAttackEvent(
        *this, e, [this] { return target(); },
        [this](const std::string& p, float dx, float dy, engine::GameObject& t) {
            fire(p, dx, dy, t);
        });
}

void DefenseEnemy::fire(const std::string& projectile, float dx, float dy,
                        engine::GameObject& tower) {
    engine::SkeletonAnimation* body = skeletonEnemy.get();
    const float scale = scaleSize();
    // Event offsets are in the skeleton's own units, so they are scaled by the skeleton data and
    // then by the unit scale. With scales 1 and 0.5, a dx of -80 gives ox -40.
    const float s = (body && body->skeletonData() ? body->skeletonData()->scale() : 1.0f) * scale;
    const engine::Vec3 own = transform().localPosition();
    const float ox = dx * s;
    const float oy = dy * s;
    // The offset changes sign with the mirroring: an ox of -40 puts the muzzle 40 to the left of
    // an unmirrored body and 40 to the right of a mirrored one.
    const float muzzleX = (body && body->flipX()) ? own.x - ox : own.x + ox;
    // Too close to shoot: the last melee attack instead.
    if (enemy_steps::meleeInstead(*this, muzzleX, tower.transform().localPosition().x,
                                  100.0f * scale))
        return;
    DefenseField* f = gameScene.get();
    engine::GameObject* obj =
        enemy_steps::spawnShot(f ? f->arrowLayer() : nullptr, projectile, "enemy_shoot");
    if (!obj) return;
    obj->transform().setLocalPosition({muzzleX, own.y + oy, own.z});
    obj->transform().setLocalScale(scale);
    Arrow* arrow = obj->getComponent<Arrow>();
    // A shot without an Arrow could not be launched, so the object just created is removed instead
    // of staying on the layer.
    if (!arrow) {
        engine::destroy(*obj);
        return;
    }
    arrow->pierce = pierce;
    arrow->scaleSize = scale * 0.6f;
    // The height comes from the lane and not from the attacker, for example -94 + 20 = -74 on lane
    // 2.
    arrow->explodeY = f->laneY(floor) + 20.0f;
    arrow->floor = floor;
    const float speed = playSpeed();
    const engine::Vec3 tw = tower.transform().position();
    const engine::Vec3 tl = tower.transform().localPosition();
    const float flight = enemy_steps::shotSpeed(projectile, speed);
    if (enemy_steps::arcs(projectile)) {
        // This branch passes world coordinates, while the straight one below passes local ones;
        // keep the two apart when changing either.
        arrow->shoot(projectile, {tw.x, transform().position().y, tw.z}, range_power, flight);
    } else {
        // Straight along the lane at the attacker's own chest height.
        const engine::Vec3 aim{tl.x, own.y + headendYpos * 0.5f * scale, tl.z};
        arrow->shoot(projectile, aim, range_power, flight);
    }
}

void DefenseEnemy::AttackCharsInRange(float range) {
    engine::GameObject* tower = target();
    DefenseField* f = gameScene.get();
    if (!tower || !f) return;
    // Positive while the attacker stands to the right of the tower; the sign lets the check take
    // facing into account as well as distance.
    const float dx = transform().localPosition().x - tower->transform().localPosition().x;
    if (!enemy_steps::strikes(*this, dx, range)) return;
    f->hitTower(atk, pierce);
    unitSound(enemy_steps::blowSound(*this, 100 * scaleSize()));
}

void DefenseEnemy::AniCompleteEvent(engine::TrackEntry& trackEntry) {
    const std::string& done = trackEntry.animationName();
    if (done == "death") {
        if (DefenseField* f = gameScene.get()) {
            // The check runs while the attacker is still in the field's list, then it is taken
            // out, and only then destroyed. The return keeps the idle step from running on a
            // destroyed object.
            f->checkAliveEnemy();
            f->removeEnemy(gameObject());
        }
        engine::destroy(gameObject());
        return;
    }
    enemy_steps::backToIdle(*this, done);
}

// ---- damage ------------------------------------------------------------------------------------

void DefenseEnemy::OnAttacked(const std::string& charname, float damage, float pierce_,
                              bool critical, bool) {
    DefenseField* f = gameScene.get();
    // A body playing its death animation takes no more hits. Unlike halted(), this does not test
    // the game-over panel, so hits still count while it is shown.
    if (dead || !f || f->allPlayerDead()) return;
    enemy_steps::takeHit(*this, damage, pierce_, critical);
    // The skill's mark at the middle of the body (half the head height; the bar has moved
    // below the feet).
    if (!charname.empty()) showSkillAttackEffect(charname, {0, headendYpos * 0.5f, 0});
}

void DefenseEnemy::onMagic(const std::string& charname, float rate) {
    // The rate is a percentage of the current health, not of the maximum: at 400 health a rate of
    // 25 asks for 100 damage, and at 300 for 75. Pierce is 0 and the hit is not critical.
    OnAttacked(charname, curHealth * rate * 0.01f, 0, false, false);
}

void DefenseEnemy::targetHit(const std::string& charname, double damage, float p, bool critical) {
    OnAttacked(charname, static_cast<float>(damage), p, critical, false);
}

void DefenseEnemy::targetMagic(const std::string& charname, float rate) {
    onMagic(charname, rate);
}

float DefenseEnemy::targetAimHeight() const {
    // Turns the head height into the parent's space: 240 at unit scale 0.5 gives 240 × 0.5 × 0.5 =
    // 60.
    return headendYpos * 0.5f * scaleSize();
}

void DefenseEnemy::onTriggerEnter2D(engine::Collider2D& other) {
    engine::GameObject& shot = other.gameObject();
    if (!contains(shot.name(), "player_shoot")) return;
    Arrow* arrow = shot.getComponent<Arrow>();
    // The lane test comes before the bomb branch, so a bomb has to touch an attacker of its own
    // lane before it can reach the others.
    if (!arrow || arrow->dead || arrow->floor != floor) return;
    DefenseField* f = gameScene.get();
    if (contains(shot.name(), "bomb")) {
        // A bomb hits every attacker near it, on any lane.
        const float bx = shot.transform().localPosition().x;
        // At unit scale 0.5 this is 80 to either side, measured along x only.
        const float reach = 160.0f * scaleSize();
        if (f) {
            // Targets are gathered first and hit afterwards, so the field's list is not being
            // walked while hits take effect. The active test leaves out attackers not yet
            // released, which the list also holds. This attacker gets no separate hit; it is found
            // through the list like its neighbours.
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
        OnAttacked("", enemy_steps::shotDamage(*arrow), arrow->pierce, arrow->critical, false);
    }
    // A laser is not ended by the contact, so its explosion is played on a copy while the shot
    // itself goes on.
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
    // The copy is for show only: its arrow is marked dead and disabled and its colliders are
    // switched off, so it cannot strike anything.
    if (Arrow* a = copy->getComponent<Arrow>()) {
        a->dead = true;
        a->setEnabled(false);
    }
    for (auto* c : copy->getComponentsInChildren<engine::Collider2D>(true)) c->setEnabled(false);
    if (auto* s = copy->getComponentInChildren<engine::SkeletonAnimation>(true)) {
        s->initialize(true);
        // The handler keeps a reference that it tests when the animation ends, since the copy may
        // already be gone with its layer.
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
    // Sets the value as given, without clamping and without showing the bar, so summon can fill
    // the health while the bar stays hidden.
    curHealth = hp;
    if (HealthBar* bar = healthBar.get())
        bar->fillAmount(MaxHealth > 0 ? curHealth / MaxHealth : 0);
}

void DefenseEnemy::addHp(float hp) {
    // Damage comes in as a negative amount: 30 health with -50 becomes 0, not -20. The clamp needs
    // MaxHealth to be at least 0, or its bounds would be reversed.
    curHealth = std::clamp(curHealth + hp, 0.0f, MaxHealth);
    if (HealthBar* bar = healthBar.get()) {
        showBar(true);
        bar->fillAmount(MaxHealth > 0 ? curHealth / MaxHealth : 0.0f);
    }
}

void DefenseEnemy::showAttackDamage(double damage, bool critical, std::optional<std::string> text) {
    DefenseField* f = gameScene.get();
    engine::GameObject* obj =
        enemy_steps::damageLabel(f ? f->damageLayer() : nullptr, 3.0f * scaleSize());
    if (!obj) return;
    engine::UILabel* label = enemy_steps::labelOf(*obj);
    // A hit of 0 shows 0 rather than whatever the label showed before.
    if (label) enemy_steps::writeDamage(*label, damage, critical, text, true);
    const engine::Vec3 world = transform().position();
    // The head height is local to the attacker, so it is scaled to world size: 200 + 16 at a scale
    // of 0.5 starts the number 108 above the feet.
    const float sy = transform().lossyScale().y;
    enemy_steps::floatDamageNumber(*obj, label, playSpeed(), 1.0f,
                                   {world.x, world.y + (headendYpos + 16) * sy, world.z});
}

void DefenseEnemy::showSkillAttackEffect(const std::string&, engine::Vec3 pos) {
    enemy_steps::showSkillMark(gameObject(), pos);
}

void DefenseEnemy::VibrateTransform() {
    enemy_steps::shakeBody(skeletonEnemy.get(), playSpeed());
}

void DefenseEnemy::enemyDie() {
    showBar(false);
    enemy_steps::hideAllButBody(gameObject(), skeletonEnemy.get(), false);
    unitSound("Sounds/hero_death");
    // Set before checkAliveEnemy, so attackerDead already answers true for this attacker if the
    // wave is checked there.
    dead = true;
    DefenseField* f = gameScene.get();
    if (f) f->checkAliveEnemy();
    enemy_steps::stopForDeath(*this);
    if (!f) return;
    // Every kill pays bolts: type / 10 + 1, doubled while the bolt pass runs.
    const BattleRecords rec = f->battleRecords();
    // The pass ends at the stored second itself, as the comparison is strict, and missing lobby
    // data counts as no pass.
    const bool boltPass = rec.lobbyData && rec.nowSeconds < rec.lobbyData->month_bolt2;
    f->dropItem("i_bolt", enemy_rules::boltAmount(enemyType, boltPass),
                transform().localPosition());
}

// ---- the defense scene's seam (defense_units.h) -------------------------------------------------

namespace defense_units {

void addAttacker(engine::GameObject& enemy, DefenseScene& scene, const wave_plan::EnemyStats& stats,
                 std::int32_t bossType, std::int32_t tableType) {
    auto& e = enemy.addComponent<DefenseEnemy>();
    // Nothing moves yet: the walking timer starts in summon, which reads the field and the stats
    // set here.
    e.gameScene = &scene.defenseField();
    e.join(stats, bossType, tableType);
}

bool attackerDead(engine::GameObject& enemy) {
    DefenseEnemy* e = DefenseEnemy::of(&enemy);
    // An object without the component counts as dead, so it cannot hold up a wave that waits for
    // its attackers to die.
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
