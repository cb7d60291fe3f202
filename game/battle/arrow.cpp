/*
 * Flies one projectile from launch to removal, with the type name choosing both its motion and its
 * sounds. shoot() stores type, speed and damage, then starts a repeating arrowUpdate() for an arc
 * or a tween for a straight flight; a homing type waits for FollowShoot(), after which
 * FollowUpdate() reschedules itself. explosion() stops whichever is running and leaves removal to
 * the end of the "explosion" animation, where there is one. The timed steps are invoked by the
 * names awake() registers, so awake() must come first.
 */
#include "game/battle/arrow.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/skeleton/skeleton_animation.h"
#include "game/battle/unit_services.h"

namespace {

bool startsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

// Whether `type` is `prefix` followed by one digit from 1 to `last`.
bool numbered(std::string_view type, std::string_view prefix, char last) {
    // The length test comes first, so back() has a character to read even for an empty type. With
    // `last` '3', "arrow3" passes while "arrow4" and "arrow12" do not.
    if (type.size() != prefix.size() + 1 || !startsWith(type, prefix)) return false;
    return type.back() >= '1' && type.back() <= last;
}

struct Sounds {
    const char* launch;
    const char* hit;
};

Sounds soundsOf(std::string_view type) {
    if (numbered(type, "arrow", '3')) return {"Sounds/arrow_shoot", "Sounds/arrow_hit"};
    if (numbered(type, "missile", '3')) return {"Sounds/missile_shoot", "Sounds/fire_impact"};
    if (numbered(type, "rarrow", '4')) return {"Sounds/rmissile_shoot", "Sounds/fire_impact"};
    if (numbered(type, "bullet", '3') || numbered(type, "rbullet", '4'))
        return {"Sounds/bullet_shoot", "Sounds/laser_hit"};
    if (numbered(type, "laser", '4') || numbered(type, "rlaser", '4'))
        return {"Sounds/laser_shoot", "Sounds/laser_hit"};
    if (type == "bomb" || type == "follow1") return {nullptr, "Sounds/fire_impact"};
    return {nullptr, nullptr};
}

constexpr float kDegrees = 57.29578f;

}  // namespace

Arrow::Flight Arrow::flightOf(const std::string& type) {
    if (numbered(type, "arrow", '3') || numbered(type, "missile", '3') ||
        numbered(type, "rarrow", '4'))
        return Flight::Arc;
    if (numbered(type, "bullet", '3') || numbered(type, "rbullet", '4') ||
        numbered(type, "laser", '4') || numbered(type, "rlaser", '4') || type == "bomb")
        return Flight::Straight;
    if (type == "follow1") return Flight::Homing;
    return Flight::None;
}

float Arrow::gravityOf(const std::string& type) {
    return numbered(type, "rarrow", '4') ? 0.1f : 0.12f;
}

// The raw angle runs from -90 to 270 and its top quarter is folded down by 360: a difference of
// (-1, -1) gives 90 + 135 = 225, returned as -135. Callers negate the result because the z
// rotation they set turns counterclockwise.
float Arrow::Angle2D(engine::Vec3 from, engine::Vec3 to) {
    const float dx = from.x - to.x;
    const float dy = from.y - to.y;
    float a = 90.0f - std::atan2(dy, dx) * kDegrees;
    if (a >= 180.0f && a <= 270.0f) a -= 360.0f;
    return a;
}

void Arrow::awake() {
    // Overwrites any earlier value, so a different height has to be set after awake().
    explodeY = 50.0f;
    if (!skeletonArrow)
        skeletonArrow = gameObject().getComponentInChildren<engine::SkeletonAnimation>(true);
    handle("arrowUpdate", &Arrow::arrowUpdate);
    handle("FollowUpdate", &Arrow::FollowUpdate);
}

void Arrow::onAnimationComplete(engine::TrackEntry& entry) {
    if (entry.animationName() == "explosion" && isAlive()) engine::destroy(gameObject());
}

void Arrow::shoot(const std::string& _arrow_type, engine::Vec3 to, float power, float _mspd) {
    if (skeletonArrow && !subscribed_) {
        // The handler holds a Ref, so a completion that comes after this arrow is gone finds null
        // and does nothing.
        engine::Ref<Arrow> self(this);
        skeletonArrow->state().onComplete.add([self](engine::TrackEntry& t) {
            if (Arrow* a = self.get()) a->onAnimationComplete(t);
        });
        subscribed_ = true;
    }
    arrow_type = _arrow_type;
    mspd = _mspd;
    atk = power;
    engine::Transform& t = transform();
    switch (flightOf(arrow_type)) {
        case Flight::Arc: {
            gravityrate = scaleSize * gravityOf(arrow_type);
            startPos = prevPosition = t.position();
            destPos = to;
            // The speeds are solved so that the arc passes through `to` at s = 2. For a level shot
            // with gravityrate 0.12, vy is 0.12 × 19.6 × 360 / 2 = 423.36; at s = 2 arrowUpdate()
            // adds 846.72 and takes off 211.68 × 4, the same amount. A speed of 0.05 gets there in
            // 40 steps, about 0.8 s.
            vx = (to.x - startPos.x) * 0.5f;
            vy = (to.y - startPos.y + gravityrate * 19.6f * arcUnit) * 0.5f;
            invokeRepeating("arrowUpdate", 0.0f, 0.02f);
            break;
        }
        case Flight::Straight: {
            const engine::Vec3 from = t.localPosition();
            t.setLocalRotationZ(-Angle2D(to, from));
            const float dx = to.x - from.x;
            const float dy = to.y - from.y;
            const float dist = std::sqrt(dx * dx + dy * dy);
            const bool bomb = arrow_type == "bomb";
            engine::Ref<Arrow> self(this);
            // 600 units at speed 1200 take 0.5 s; a speed of zero or less gives a zero duration
            // instead of a division. On arrival a bomb explodes, while the other types vanish
            // without a hit sound.
            engine::tweens()
                .moveLocal(t, to, mspd > 0 ? dist / mspd : 0.0f)
                .setEase(engine::Ease::Linear)
                .onComplete([self, bomb] {
                    Arrow* a = self.get();
                    if (!a) return;
                    if (bomb)
                        a->explosion();
                    else
                        engine::destroy(a->gameObject());
                });
            break;
        }
        case Flight::Homing:
            break;
        case Flight::None:
            // A projectile that never flies would stay in the projectile layer for good.
            engine::log("projectile type \"" + arrow_type + "\" has no flight; removed");
            engine::destroy(gameObject());
            return;
    }
    if (const char* s = soundsOf(arrow_type).launch) unitSound(s);
}

void Arrow::arrowUpdate() {
    engine::Transform& t = transform();
    // Tested before the move, so a step that lands too low is kept until the next tick, which
    // removes the projectile without an explosion.
    if (t.localPosition().y < explodeY) {
        cancelInvoke("arrowUpdate");
        engine::destroy(gameObject());
        return;
    }
    timer += mspd;
    const float s = timer;
    const engine::Vec3 pos{startPos.x + s * vx,
                           startPos.y + s * vy - 4.9f * gravityrate * arcUnit * (s * s), 0.0f};
    t.setPosition(pos);
    t.setLocalRotationZ(-Angle2D(pos, prevPosition));
    prevPosition = pos;
}

void Arrow::explosion() {
    if (dead) return;
    // Set first, so a second contact neither repeats the sound nor restarts the animation.
    dead = true;
    engine::tweens().kill(gameObject());
    cancelInvoke("arrowUpdate");
    cancelInvoke("FollowUpdate");
    if (arrow_type == "bomb") transform().setLocalRotationZ(0.0f);
    if (const char* s = soundsOf(arrow_type).hit) unitSound(s);
    engine::SkeletonAnimation* sk = skeletonArrow.get();
    if (sk && sk->skeletonData() && sk->skeletonData()->findAnimation("explosion")) {
        sk->state().clearTrack(0);
        sk->state().setAnimation(0, "explosion", false);
    } else {
        // Without an "explosion" to wait for, the projectile goes at once.
        engine::destroy(gameObject());
    }
}

void Arrow::FollowShoot(const std::string&, engine::GameObject& _target, float _mspd) {
    mspd = _mspd;
    target = &_target;
    // Aims at half the height of the target's "hp" node: a node at 200 raises the aim by 100.
    if (engine::GameObject* hp = _target.find("hp"))
        centerY = hp->transform().localPosition().y * 0.5f;
    // Tests the type that shoot() stored, so shoot() has to run before this.
    if (arrow_type == "follow1") invoke("FollowUpdate", 0.0f);
    if (const char* s = soundsOf(arrow_type).launch) unitSound(s);
}

void Arrow::FollowUpdate() {
    engine::GameObject* tg = target.get();
    if (!tg) {
        engine::destroy(gameObject());
        return;
    }
    // Scheduled before the move, which is why leaving the bounds below has to cancel it.
    invoke("FollowUpdate", 0.02f);
    engine::Transform& t = transform();
    engine::Vec3 aim = tg->transform().localPosition();
    aim.y += centerY;
    const engine::Vec3 own = t.localPosition();
    const float desired = -Angle2D(aim, own);
    float current = t.localRotationZ();
    // Wraps the turn into -180 to 180 so that the shorter way is taken: from -170 to 170 the raw
    // 340 becomes -20, and a fifth of that, -4, is applied in this step.
    float diff = std::fmod(desired - current + 540.0f, 360.0f) - 180.0f;
    current += diff * 0.2f;
    t.setLocalRotationZ(current);
    const float r = current / kDegrees;
    const float sx = t.lossyScale().x;
    const float step = sx != 0 ? mspd / sx : mspd;
    engine::Vec3 p = own;
    p.x += -std::sin(r) * step;
    p.y += std::cos(r) * step;
    t.setLocalPosition(p);
    if (p.y < explodeY || p.y > 720.0f || std::fabs(p.x) > 1280.0f) {
        cancelInvoke("FollowUpdate");
        engine::destroy(gameObject());
    }
}
