#pragma once
// Where the enemy families of the battle modes differ. One EnemyUnit core runs every enemy;
// each family is one of these (the campaign's Enemy: EnemyPolicy::campaign()).

#include <string_view>

struct EnemyPolicy {
    // The family's class name (tests and logs).
    std::string_view family = "Enemy";
    // Where summon places the unit: x of the entry, lanes y = laneStep × b + laneBase with b
    // drawn from 0..5 (bosses and small bosses from 1..2).
    float entryX = 720.0f;
    float laneStep = 28.0f;
    float laneBase = -32.0f;
    // Draw order = -(lane y) - drawBase (bosses - bossDrawBase): lower lanes in front.
    int drawBase = 100;
    int bossDrawBase = 300;
    // Bosses show their health on the scene's boss bar, the others on their own bar.
    bool bossBarForBosses = true;
    // A death counts kills and quests, pays drops and dims the field at the last enemy.
    bool campaignDeath = true;
    // The unit stops walking, attacking and taking hits once the battle's result is decided
    // (the raid: a time-out ends it with robots alive); else once every robot is dead.
    bool haltOnResult = false;
    // The collider's radius is multiplied by this at summon.
    float colliderGrowth = 1.4f;
    // Projectiles whose object name contains this hurt the unit; the unit fires
    // shotTag + "_" + type.
    std::string_view hitTag = "player_shoot";
    std::string_view shotTag = "enemy_shoot";

    // The campaign enemy.
    static constexpr EnemyPolicy campaign() { return EnemyPolicy{}; }
};
