#pragma once
// The projectile of every battle mode: robots' and enemies' shots and the robots' bombs. A
// shooter creates "Prefabs/range/{type}", names it with its side tag ("player_shoot_{type}",
// "enemy_shoot_{type}", "user_shoot_{type}", "other_shoot_{type}", "..._bomb"), places it, sets
// pierce, crtpwr and critical, and calls shoot. Arrows, missiles and "rarrow" types fly an arc
// stepped every 0.02 s; bullets, lasers and bombs fly straight on a tween. The targets' own
// trigger contacts read the values and end the projectile with explosion().

#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace engine {
class SkeletonAnimation;
class TrackEntry;
}  // namespace engine

class Arrow : public engine::Behaviour {
  public:
    enum class Flight { None, Arc, Straight, Homing };

    // ---- fields, in declaration order -------------------------------------------------------
    engine::Ref<engine::SkeletonAnimation> skeletonArrow;
    // Damage carried (the power given to shoot).
    float atk = 0.1f;
    float pierce = 0;
    float crtpwr = 0;
    // Size multiplier of an arc's gravity.
    float scaleSize = 1.0f;
    // Lowest local height of an arc or homing flight.
    float explodeY = 50.0f;
    bool critical = false;
    // Set once explosion() has run.
    bool dead = false;
    // The shooter's lane in the base defense.
    int floor = 0;
    // Scene units per unit of the arc's gravity: the gravity constants (19.6, 4.9) were set for
    // a scene two units high, ours counts design pixels (720 high), so an arc rises as high on
    // screen as the game's arcs always have.
    float arcUnit = 360.0f;

    // Launches toward `to` (a scene position for arcs, a position in the parent's space for
    // straight flights) with damage `power` and speed `_mspd` (arc parameter per 0.02 s, or units
    // per second). A type without a flight removes the projectile at once.
    void shoot(const std::string& _arrow_type, engine::Vec3 to, float power, float _mspd);
    // Ends the projectile once: "explosion" plays, then the object goes.
    void explosion();
    // A homing flight toward `_target` (only for the type "follow1").
    void FollowShoot(const std::string& _arrow_type, engine::GameObject& _target, float _mspd);
    // Heading of the direction from − to in degrees, clockwise from straight up, in [-180, 180).
    static float Angle2D(engine::Vec3 from, engine::Vec3 to);

    // The flight of a projectile type.
    static Flight flightOf(const std::string& type);
    // The gravity rate of an arc type (before scaleSize).
    static float gravityOf(const std::string& type);
    const std::string& arrowType() const { return arrow_type; }

    void awake() override;

  private:
    void arrowUpdate();
    void FollowUpdate();
    void onAnimationComplete(engine::TrackEntry& entry);

    engine::Vec3 startPos{};
    engine::Vec3 destPos{};
    engine::Ref<engine::GameObject> target;
    float timer = 0;
    float vx = 0;
    float vy = 0;
    float centerY = 0;
    engine::Vec3 prevPosition{};
    float gravityrate = 0.2f;
    std::string arrow_type;
    float mspd = 0.05f;
    bool subscribed_ = false;
};
