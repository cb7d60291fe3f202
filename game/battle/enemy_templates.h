#pragma once
// The enemy templates "Prefabs/enemy/enemy{N}": one for every type the stage plans name
// (1 to 30) and for the boss pictures (101 to 120, which the bosses above 120 reuse). Each
// holds a panel (draw order), a circle trigger (its radius is the body size), the body
// skeleton on the child "skeleton" (data "enemy{N}") and the child "hp" with its bar. The
// wave manager adds the enemy unit to each copy.

#include <cstdint>
#include <string>
#include <vector>

namespace enemy_templates {

// "Prefabs/enemy/enemy{N}".
std::string path(std::int32_t templateNumber);
// Every template number that has a template, in order.
const std::vector<std::int32_t>& numbers();
// The trigger radius of a template: 22 for the small enemies, 45 for the boss pictures.
float colliderRadius(std::int32_t templateNumber);

void registerAll();

}  // namespace enemy_templates
