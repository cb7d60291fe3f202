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
    // After the run-in the unit acts at once and its tick starts at set-up (else it waits,
    // halted, until FightStart starts the tick).
    bool entryResumes = true;
    // The run-in refills health, resets the kick turn, shows the pilot again and empties the
    // stage's pickup tally (a stage entry); else it only moves the unit in.
    bool entryRefills = true;
    // "Sounds/run" plays within 0.2 s of the run-in's start (else just before it moves).
    bool entrySoundEarly = false;
    // The skill button starts the entry 40 to 80 % filled at random (else by team position).
    bool skillStartsRandom = false;
    // The entry grows the collider, and the body size is the grown radius (else set-up grows
    // it after reading the template's radius as the body size).
    bool colliderGrowsAtEntry = false;

    // ---- formation -----------------------------------------------------------------------------
    // The leader's place (the own side's formation).
    float leaderX = -500.0f;
    // The other robots stand at 35 × job − 500, or (friend spots) at 60 × r − 300 with r drawn
    // from −3, −2 and −1.
    bool friendSpots = false;
    // The leader carries the player's name tag "Prefabs/UserName" (shown by "CheckName" 0.1 s
    // after set-up, as any "UserName" child the scene gave a robot) in place of "meArrow".
    bool nameTag = false;
    // The opposing side's formation: the leader at x 500, the others at 550 − 35 × job, facing
    // left, no leader marker, no UI model widget on the body, draw order −100 − row y.
    bool mirrored = false;
    // The unit carries its own bar over its head: hidden until the first change of health,
    // hidden again at 0, without a number.
    bool ownBar = false;

    // ---- movement ----------------------------------------------------------------------------
    // Step per tick = mspd × playing speed × stepFactor.
    float stepFactor = 2.4f;
    // The animation while moving.
    std::string_view walkAnimation = "run";
    bool walks = true;
    // The unit turns only while "run" or "idle" plays.
    bool turnsOnlyIdle = false;

    // ---- targets -----------------------------------------------------------------------------
    // The nearest-target search and melee pass over hidden targets.
    bool targetsMustBeShown = true;
    // Targets being dragged by the player are passed over by the nearest-target search.
    bool skipDraggedTargets = false;
    // The unit attacks, shoots, casts and uses items only while some target fights (is not
    // halted) and its own x is below maxX (the opponent entering from the right edge).
    bool actsInsideField = false;
    // The sound of a landed melee strike.
    std::string_view meleeSound = "Sounds/punch";

    // ---- guards ------------------------------------------------------------------------------
    // The title card's dark cover halts ticks, skills and hits.
    bool darkCoverHalts = true;
    // Items are refused while the unit is stopped or the game is over (else only when dead).
    bool itemsNeedFight = false;
    // The decided result (before its panel shows) halts the automatic skill and the items;
    // else the shown game-over panel or dark cover does.
    bool decidedHalts = false;
    // A press of the skill button is refused while the game-over panel or dark cover shows.
    bool skillClickChecksField = true;
    // The campaign's battle tutorial steps (skill, drop, leader's draw order).
    bool tutorial = true;
    // Hits land also while the skill plays.
    bool hitDuringSkill = false;
    // Items are refused once the result is decided (the unit's state aside).
    bool itemsStopOnResult = false;

    // ---- projectiles -------------------------------------------------------------------------
    // Projectiles whose object name contains this hurt the unit.
    std::string_view hitTag = "enemy_shoot";
    // Prefix of the projectiles the unit fires ("player_shoot" + "_" + type, "..._bomb").
    std::string_view shotTag = "player_shoot";
    // A hostile bomb hits every own robot within 160, and hostile criticals count.
    bool projectileSplashAndCritical = false;
    // A dragged unit still stops a hostile projectile (taking no hit from it).
    bool draggedStopsShots = false;
    // Ranged shots leave at every "range" event (dead, in the skill, with no live target);
    // an arc aims at the target raised by a thousandth of its aim height.
    bool shotsUnguarded = false;

    // ---- hits ----------------------------------------------------------------------------------
    // Hits carry the attacker's robot key and the critical flag, in the family's precision; a
    // named (skill or magic) hit that lands leaves the skill effect on the unit.
    bool namedHits = false;
    // A halted unit still takes hits and projectiles.
    bool hitWhileStopped = false;
    // A piloted leader speaks when hit, dying or casting (else only "Sounds/hero_death" and
    // "Sounds/skill").
    bool pilotVoices = true;

    // ---- damage display ----------------------------------------------------------------------
    // A dodge shows the dodged damage beside the dodge word (else the word alone).
    bool dodgeShowsDamage = true;
    // A critical hit on the unit shows as critical.
    bool showOwnCritical = false;
    // A death leaves the booster and shield effects shown.
    bool deathKeepsItemEffects = false;

    // ---- skills and items ----------------------------------------------------------------------
    // The unit tries its skill on its own schedule (no button, whatever "autoOn" says): first
    // after a delay that grows with the team position, then every cooldown + a random 0.1-0.8 s.
    bool ownSkillSchedule = false;
    // The leader with a pilot tries one of its pilot's items for free every this many seconds
    // (0: never).
    float pilotItemPeriod = 0.0f;
    // A booster or shield used while one runs restarts its duration.
    bool itemsRestart = false;
    // Bomb places: this much beside every target, else from bombFallbackFrom in 20 steps of 30.
    float bombAimOffset = -30.0f;
    float bombFallbackFrom = -60.0f;
    // The rightmost bomb falls first (else the leftmost).
    bool bombsRightFirst = false;

    // ---- drag ----------------------------------------------------------------------------------
    // Drags per stage entry (0: not draggable).
    int maxDrags = 5;
    // A drag stops the unit's running tweens.
    bool dragStopsTweens = true;

    // ---- geometry ------------------------------------------------------------------------------
    // The collider's radius is multiplied by this after set-up.
    float colliderGrowth = 1.4f;

    // ---- the base defense ----------------------------------------------------------------------
    // Entry: the unit runs in from entryOffset (else it stays where it stands, healed and halted
    // for 2 s ÷ playing speed).
    bool runsIn = true;
    // The speed contract rescales the walking speed, the pilot, the HUD and the auto-skill timer
    // (else only the body's animation speed, and the walking speed stays 0: the unit never walks).
    bool fullSpeedContract = true;
    // The unit stands on a lane (its floor): it is placed in lane columns, targets, strikes, heals
    // and takes projectiles of its own lane only, and a drop snaps it to a lane. Its shots carry
    // the lane and end below it.
    bool lanes = false;
    // Reaches, the skill area, shot geometry, the contact radius and damage numbers follow the
    // field's unit scale.
    bool scaledGeometry = false;
    // The unit makes its own health bar ("Prefabs/hp"), shown only while it is hurt (else the
    // scene hands it one).
    bool ownHealthBar = false;
    // A shot event fires only while the unit is alive, not casting and some target lives.
    bool shotNeedsFight = true;
    // The death of the side's last robot dims the field.
    bool deathDimsField = true;
    // Without a skill button the auto skill casts the skill itself.
    bool skillWithoutButton = false;
    // Damage numbers start at this scale (times the unit scale with scaled geometry), shrink to
    // damageEndScale and float at most 200 above the field's middle when capped.
    float damageStartScale = 3.8f;
    float damageEndScale = 1.2f;
    bool damageHeightCapped = true;

    // The campaign robot.
    static constexpr RobotPolicy campaign() { return RobotPolicy{}; }

    // The player's robot in the duel: halted until the fight starts, fights robots.
    static constexpr RobotPolicy pvpUser() {
        RobotPolicy p;
        p.family = "PvpUser";
        p.health = HealthType::Double;
        p.maxX = 600.0f;
        p.entryDelay = 0.5f;
        p.entryResumes = false;
        p.entryRefills = false;
        p.entrySoundEarly = true;
        p.stepFactor = 2.0f;
        p.targetsMustBeShown = false;
        p.darkCoverHalts = false;
        p.itemsNeedFight = true;
        p.decidedHalts = true;
        p.skillClickChecksField = false;
        p.tutorial = false;
        p.hitTag = "other_shoot";
        p.shotTag = "user_shoot";
        p.projectileSplashAndCritical = true;
        p.namedHits = true;
        p.dodgeShowsDamage = false;
        p.showOwnCritical = true;
        p.maxDrags = 3;
        p.dragStopsTweens = false;
        return p;
    }

    // The opponent's robot in the duel, driven by the computer: enters from the right, casts on
    // its own schedule, uses its leader's pilot items for free, cannot be dragged.
    static constexpr RobotPolicy pvpOther() {
        RobotPolicy p = pvpUser();
        p.family = "PvpOther";
        p.entryOffset = 700.0f;
        p.mirrored = true;
        p.ownBar = true;
        p.skipDraggedTargets = true;
        p.actsInsideField = true;
        p.meleeSound = "Sounds/enemy_attack";
        p.itemsNeedFight = false;
        p.hitTag = "user_shoot";
        p.shotTag = "other_shoot";
        p.hitWhileStopped = true;
        p.pilotVoices = false;
        p.ownSkillSchedule = true;
        p.pilotItemPeriod = 6.0f;
        p.itemsRestart = true;
        p.bombAimOffset = 30.0f;
        p.bombFallbackFrom = -540.0f;
        p.bombsRightFirst = true;
        p.maxDrags = 0;
        return p;
    }

    // The base defense's robot (DefensePlayer): every owned robot in lane columns, no pilot, no
    // items, no run-in, never walks, own lane only, five drags per wave with a lane snap, half
    // size with a wider collider.
    static constexpr RobotPolicy defense() {
        RobotPolicy p;
        p.family = "DefensePlayer";
        p.minX = -460.0f;
        p.maxX = 400.0f;
        p.runsIn = false;
        p.stepFactor = 1.0f;
        p.walkAnimation = "idle";
        p.tutorial = false;
        p.colliderGrowth = 1.6f;
        p.fullSpeedContract = false;
        p.lanes = true;
        p.scaledGeometry = true;
        p.ownHealthBar = true;
        p.shotNeedsFight = false;
        p.deathDimsField = false;
        p.skillWithoutButton = true;
        p.damageStartScale = 3.0f;
        p.damageEndScale = 1.0f;
        p.damageHeightCapped = false;
        return p;
    }

    // The raid robot (BossUser): the player's leader and the friends' leaders against the
    // boss. Boss projectiles never carry a critical, so the duel's contact rule holds.
    static constexpr RobotPolicy raid() {
        RobotPolicy p;
        p.family = "BossUser";
        p.health = HealthType::Double;
        p.maxX = 600.0f;
        p.leaderX = -300.0f;
        p.friendSpots = true;
        p.nameTag = true;
        p.entryDelay = 0.5f;
        p.entryResumes = false;
        p.entryRefills = false;
        p.entrySoundEarly = true;
        p.skillStartsRandom = true;
        p.colliderGrowsAtEntry = true;
        p.stepFactor = 1.0f;
        p.walkAnimation = "walk";
        p.turnsOnlyIdle = true;
        p.targetsMustBeShown = false;
        p.darkCoverHalts = false;
        p.decidedHalts = true;
        p.skillClickChecksField = false;
        p.tutorial = false;
        p.hitDuringSkill = true;
        p.itemsStopOnResult = true;
        p.projectileSplashAndCritical = true;
        p.draggedStopsShots = true;
        p.shotsUnguarded = true;
        p.namedHits = true;
        p.showOwnCritical = true;
        p.deathKeepsItemEffects = true;
        p.maxDrags = 3;
        return p;
    }
};
