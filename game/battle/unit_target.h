#pragma once
// What a battle unit is to the units of the other side. Enemies implement it for the robots'
// hits, skills and aims; robots implement it for the enemies of the modes where robots fight
// robots. A unit finds it on a target object with getComponent<UnitTarget>().

#include <string>

class UnitTarget {
  public:
    virtual ~UnitTarget() = default;

    // Dead: no longer a target (dying units included).
    virtual bool targetDead() const = 0;
    // Being dragged by the player (robots only).
    virtual bool targetDragged() const { return false; }
    // Halted, not yet or no longer fighting (robots before the duel's fight starts).
    virtual bool targetStopped() const { return false; }
    // The collider's template radius, the unit's body size.
    virtual float targetColliderSize() const = 0;
    // The height above the unit's local y that shots aim at (an enemy: half its bar's height).
    virtual float targetAimHeight() const = 0;
    // The lane the unit stands on where the field has lanes (the base defense), 0 elsewhere or
    // before it is placed.
    virtual int targetFloor() const { return 0; }
    // A hit: `charname` is "" for plain hits and the attacking robot's key for skill hits.
    virtual void targetHit(const std::string& charname, double damage, float pierce,
                           bool critical) = 0;
    // A magic hit taking `rate` percent of the current health.
    virtual void targetMagic(const std::string& charname, float rate) = 0;
};
