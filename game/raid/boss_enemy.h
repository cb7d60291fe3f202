#pragma once
// The raid's boss: the enemy core's movement, attacks, shots, damage numbers and effects, with
// the raid's own summon (one fixed spot, fixed draw order, the boss artefacts), the scene's
// boss bar for its health, the raid's result flag in place of the campaign's "every robot
// dead" halt (its policy's haltOnResult), a bomb splash over the boss layer and a death that counts
// kills and ends the raid when its animation completes. The object stays in the scene's enemy list.
//
// Calls by name (timers and broadcasts): "DoMove", "EnemyAttack", "updateTimeBuf".

#include <string>

#include "game/battle/enemy_unit.h"

class RaidField;

class BossEnemy : public EnemyUnit {
  public:
    BossEnemy();

    // Starts the joined, shown boss: spot (680, -24), walking, the boss artefacts, timers.
    void summon();
    void setHp(float hp);
    void addHp(float hp);
    void AniCompleteEvent(engine::TrackEntry& trackEntry);
    void OnAttacked(const std::string& charname, float damage, float pierce, bool critical,
                    bool arrow);
    void onMagic(const std::string& charname, float rate);
    void enemyDie();
    void onTriggerEnter2D(engine::Collider2D& other) override;

    void targetHit(const std::string& charname, double damage, float pierce,
                   bool critical) override;
    void targetMagic(const std::string& charname, float rate) override;

    // The boss unit on an object, or null.
    static BossEnemy* of(engine::GameObject* obj);

  private:
    RaidField* raid() const;
    void setDrawOrder(int order);
    bool subscribedBoss_ = false;
};
