#pragma once
// The campaign's enemy unit: the enemy core with the campaign policy. The wave manager adds
// one to each copy of "Prefabs/enemy/enemy{N}" under the scene's enemy layer.

#include "game/battle/enemy_unit.h"

class Enemy : public EnemyUnit {
  public:
    Enemy() : EnemyUnit(EnemyPolicy::campaign()) {}
};
