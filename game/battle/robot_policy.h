#pragma once
// Where the robot families of the battle modes differ. One RobotUnit core runs every robot;
// each family is one of these (the campaign's Player: RobotPolicy::campaign()). A later mode
// adds a policy, not a copy of the unit.

#include <string_view>

enum class HealthType { Float, Double };

struct RobotPolicy {
    // The family's class name (tests and logs).
    std::string_view family = "Player";
    // Health arithmetic in single or double precision.
    HealthType health = HealthType::Float;
    // Horizontal bounds of movement and drops.
    float minX = -600.0f;
    float maxX = 500.0f;

    // ---- entry -------------------------------------------------------------------------------
    // The unit starts this far left of its place and runs in.
    float entryOffset = -700.0f;
    // Seconds (÷ playing speed) before the run-in moves.
    float entryDelay = 4.0f;
    // After the run-in the unit acts at once (else it waits for the fight to start).
    bool entryResumes = true;

    // ---- movement ----------------------------------------------------------------------------
    // Step per tick = mspd × playing speed × stepFactor.
    float stepFactor = 2.4f;
    // The animation while moving.
    std::string_view walkAnimation = "run";
    bool walks = true;

    // ---- guards ------------------------------------------------------------------------------
    // The title card's dark cover halts ticks, skills and hits.
    bool darkCoverHalts = true;
    // Items are refused while the unit is stopped or the game is over (else only when dead).
    bool itemsNeedFight = false;
    // The campaign's battle tutorial steps (skill, drop, leader's draw order).
    bool tutorial = true;

    // ---- projectiles -------------------------------------------------------------------------
    // Projectiles whose object name contains this hurt the unit.
    std::string_view hitTag = "enemy_shoot";
    // Prefix of the projectiles the unit fires ("player_shoot" + "_" + type, "..._bomb").
    std::string_view shotTag = "player_shoot";
    // A hostile bomb hits every own robot within 160, and hostile criticals count.
    bool projectileSplashAndCritical = false;

    // ---- damage display ----------------------------------------------------------------------
    // A dodge shows the dodged damage beside the dodge word (else the word alone).
    bool dodgeShowsDamage = true;
    // A critical hit on the unit shows as critical.
    bool showOwnCritical = false;

    // ---- drag ----------------------------------------------------------------------------------
    // Drags per stage entry (0: not draggable).
    int maxDrags = 5;
    // A drag stops the unit's running tweens.
    bool dragStopsTweens = true;

    // ---- geometry ------------------------------------------------------------------------------
    // The collider's radius is multiplied by this after set-up.
    float colliderGrowth = 1.4f;

    // The campaign robot.
    static constexpr RobotPolicy campaign() { return RobotPolicy{}; }
};
