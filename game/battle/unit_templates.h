#pragma once
// The templates of the robot units and projectiles: "Prefabs/Player", "Prefabs/char/char{key}"
// for every robot of the robot table, "Prefabs/pilot/pilot{key}" for every pilot,
// "Prefabs/meArrow", "Prefabs/range/{type}" for every projectile type and "Prefabs/range/bomb".

#include <string_view>

void registerUnitTemplates();

// The projectile types that have a template.
inline constexpr std::string_view kProjectileTypes[] = {
    "arrow1",   "arrow2",   "arrow3",   "missile1", "missile2", "missile3", "rarrow1",
    "rarrow2",  "rarrow3",  "rarrow4",  "bullet1",  "bullet2",  "bullet3",  "rbullet1",
    "rbullet2", "rbullet3", "rbullet4", "laser1",   "laser2",   "laser3",   "laser4",
    "rlaser1",  "rlaser2",  "rlaser3",  "rlaser4",  "bomb",     "follow1"};
