/*
 * Carries a hit from contact to outcome: a projectile's trigger or a direct OnAttacked call is
 * weakened by the defence, taken off the health and answered with a shake or the explosion. The
 * explosion marks the tower dead at once, but the run ends only when the completed "boom" track
 * reaches AniCompleteEvent. MaxHealth and def must be set before Init, which fills the health from
 * the one and caps the other.
 */
#include "game/defense/tower.h"

#include <string>

#include "engine/core/tween.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget_tweens.h"
#include "game/battle/arrow.h"
#include "game/battle/enemy_steps.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/manager/game_manager.h"
#include "game/core/widgets/health_bar.h"
#include "game/defense/defense_paths.h"
#include "game/defense/defense_scene.h"
#include "game/defense/tower_rules.h"

namespace {}  // namespace

Tower::~Tower() = default;

// Falls back to 1 without a scene or with a speed of 0 or less, so the effect durations can be
// divided by it.
float Tower::speed() const {
    DefenseScene* s = gameScene.get();
    return s && s->playSpeed > 0 ? s->playSpeed : 1.0f;
}

void Tower::Init() {
    // Each shake starts again from this position, so moving the tower after Init is undone by the
    // next hit.
    startPos = transform().localPosition();
    setHp(MaxHealth);
    if (HealthBar* bar = healthBar.get()) bar->gameObject().setActive(false);
    SetAnimation("idle", true);
    enemy_steps::listen(*this, skeletonTower.get(), subscribed_);
    if (def > tower_rules::kMaxDef) def = tower_rules::kMaxDef;
}

// The number is cut, not rounded: a tower standing at 0.4 health shows 0.
void Tower::setBar(bool updateShown) {
    HealthBar* bar = healthBar.get();
    if (!bar) return;
    bar->fillAmount(MaxHealth > 0 ? curHealth / MaxHealth : 0.0f);
    bar->setText(engine::format("{0}", static_cast<std::int64_t>(curHealth)));
    if (updateShown) bar->gameObject().setActive(curHealth != 0 && curHealth != MaxHealth);
}

void Tower::setHp(float hp) {
    curHealth = hp;
    setBar(false);
    if (curHealth == MaxHealth)
        if (HealthBar* bar = healthBar.get()) bar->gameObject().setActive(false);
}

// Damage comes in as a negative amount. The limits assign exactly MaxHealth or 0, which the
// equality tests in setBar rely on to hide the bar.
void Tower::addHp(float hp) {
    curHealth += hp;
    if (curHealth > MaxHealth) curHealth = MaxHealth;
    if (curHealth < 0) curHealth = 0;
    setBar(true);
}

void Tower::OnAttacked(float damage, float pierce) {
    if (dead) return;
    const float sp = speed();
    if (DefenseScene* s = gameScene.get())
        if (engine::UISprite* red = s->RedEffect.get()) {
            // A fade still running from the previous hit would go on lowering the alpha set here.
            engine::tweens().kill(*red);
            red->setAlpha(1.0f);
            engine::tweenAlpha(*red, 0.0f, 0.2f / sp);
        }
    const float d = tower_rules::damage(damage, pierce, def);
    showAttackDamage(d);
    addHp(-d);
    if (curHealth > 0)
        VibrateTransform();
    else
        explodeTower();
}

void Tower::onTriggerEnter2D(engine::Collider2D& other) {
    engine::GameObject& shot = other.gameObject();
    if (shot.name().find("enemy_shoot") == std::string::npos || dead) return;
    Arrow* arrow = shot.getComponent<Arrow>();
    if (!arrow || arrow->dead) return;
    // Both values are read before explosion(), so the hit does not depend on the state that call
    // leaves the arrow in.
    const float atkOfShot = arrow->atk;
    const float pierceOfShot = arrow->pierce;
    arrow->explosion();
    OnAttacked(atkOfShot, pierceOfShot);
}

void Tower::showAttackDamage(double damage) {
    DefenseScene* s = gameScene.get();
    engine::GameObject* obj = enemy_steps::damageLabel(s ? s->DamageLayer.get() : nullptr, 3.8f);
    if (!obj) return;
    engine::UILabel* label = enemy_steps::labelOf(*obj);
    if (label) {
        label->setColor(engine::Color{0.0f, 1.0f, 1.0f, 1.0f});
        if (auto text = tower_rules::damageText(damage)) label->setText(*text);
    }
    const engine::Vec3 world = transform().position();
    const float sy = transform().lossyScale().y;
    enemy_steps::floatDamageNumber(*obj, label, speed(), 1.2f,
                                   {world.x - 40.0f * sy, world.y + 10.0f * sy, world.z});
}

void Tower::VibrateTransform() {
    engine::tweens().kill(gameObject());
    // A shake cut short leaves the tower off its place; without this reset the offsets would add
    // up over quick hits.
    transform().setLocalPosition(startPos);
    engine::tweens().shakePosition(transform(), 0.5f / speed(), 10.0f, 20, 90.0f, true);
}

void Tower::explodeTower() {
    curHealth = 0;
    dead = true;
    if (GameManager* gm = GameManager::Instance()) gm->Effect_sound("Sounds/draw_explosion");
    SetAnimation("boom", false);
    if (engine::UICamera* cam = engine::UICamera::main())
        if (engine::GameObject* popup = cam->gameObject().find(defense_paths::kTowerPopup))
            engine::destroy(*popup);
}

void Tower::SetAnimation(const std::string& animationName, bool loop) {
    engine::SkeletonAnimation* s = skeletonTower.get();
    // Asking for the animation already playing does not restart it.
    if (!s || s->animationName() == animationName) return;
    s->state().clearTrack(0);
    s->state().setAnimation(0, animationName, loop);
}

void Tower::AniCompleteEvent(engine::TrackEntry& trackEntry) {
    if (trackEntry.animationName() != "boom") return;
    DefenseScene* s = gameScene.get();
    if (!s) return;
    // Cleared before gameOver() runs, and only if the scene has not been given another tower.
    if (s->tower.get() == this) s->tower = nullptr;
    s->gameOver();
}

void Tower::HandleEvent(engine::TrackEntry&, const engine::SkeletonEvent&) {}
