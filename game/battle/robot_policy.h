#pragma once
// Where the robot families of the battle modes differ. One RobotUnit core runs every robot;
// each family is a RobotPolicy made of a few named parts (how it enters, stands, moves, picks
// targets, halts, casts, uses items, shoots, takes hits, shows damage, is dragged, stands on
// lanes and sizes its body), each chosen from the makers in namespace robot:
//
//     RobotPolicy{.family = "Player", ..., .entry = robot::entry::stageRunIn(),
//                 .move = robot::move::run(2.4f), .target = robot::target::shown(), ...}
//
// A later mode picks its parts, not a copy of the unit. Every flag of a part makes sense alone
// or with the other fields of its own part, never with another part's.

#include <string_view>

enum class HealthType { Float, Double };

// ---- entry ---------------------------------------------------------------------------------
// How the unit comes onto the field when a stage, duel or raid starts.
struct RobotEntry {
    // The unit runs in from `from` beside its place; else it stays where it stands, healed and
    // halted for 2 s ÷ playing speed.
    bool runsIn = true;
    float from = -700.0f;
    // Seconds (÷ playing speed) before the run-in moves.
    float delay = 4.0f;
    // The run-in waits for the fight: the unit stands halted until FightStart starts its tick,
    // the run-in only moves it in (no refill of health, kick turn, pilot or the stage's pickup
    // tally) and "Sounds/run" plays within 0.2 s of its start. Else (a stage entry) the unit
    // acts once it has run in, its tick starts at set-up, the run-in refills, and the sound
    // plays just before it moves.
    bool haltedUntilFight = false;
};

// ---- formation -----------------------------------------------------------------------------
// Where the unit stands on its side of the field.
struct RobotFormation {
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
};

// ---- movement ------------------------------------------------------------------------------
struct RobotMove {
    // Step per tick = mspd × playing speed × step.
    float step = 2.4f;
    // The animation while moving.
    std::string_view animation = "run";
    // The unit turns only while "run" or "idle" plays.
    bool turnsOnlyIdle = false;
    // The speed contract rescales the walking speed, the pilot, the HUD and the auto-skill timer
    // (else only the body's animation speed, and the walking speed stays 0: the unit never
    // walks).
    bool fullSpeedContract = true;
};

// ---- targets -------------------------------------------------------------------------------
struct RobotTargeting {
    // The nearest-target search and melee pass over hidden targets.
    bool mustBeShown = true;
    // Targets being dragged by the player are passed over by the nearest-target search.
    bool skipDragged = false;
    // The unit attacks, shoots, casts and uses items only while some target fights (is not
    // halted) and its own x is below maxX (the opponent entering from the right edge).
    bool insideField = false;
};

// ---- halts ---------------------------------------------------------------------------------
// What stops the unit's tick, automatic skill and items besides its own state.
struct RobotHalts {
    // The title card's dark cover halts ticks, skills and hits.
    bool darkCover = true;
    // The decided result (before its panel shows) halts the automatic skill and the items;
    // else the shown game-over panel or dark cover does.
    bool decided = false;
};

// ---- skill ---------------------------------------------------------------------------------
struct RobotSkill {
    // A press of the skill button is refused while the game-over panel or dark cover shows.
    bool clickChecksField = true;
    // The skill button starts the entry 40 to 80 % filled at random (else by team position).
    bool startsRandom = false;
    // The unit tries its skill on its own schedule (no button, whatever "autoOn" says): first
    // after a delay that grows with the team position, then every cooldown + a random 0.1-0.8 s.
    bool ownSchedule = false;
    // Without a skill button the auto skill casts the skill itself.
    bool withoutButton = false;
};

// ---- items ---------------------------------------------------------------------------------
struct RobotItems {
    // Items are refused while the unit is stopped or the game is over (else only when dead).
    bool needFight = false;
    // Items are refused once the result is decided (the unit's state aside).
    bool stopOnResult = false;
    // The leader with a pilot tries one of its pilot's items for free every this many seconds
    // (0: never).
    float pilotItemPeriod = 0.0f;
    // A booster or shield used while one runs restarts its duration.
    bool restart = false;
    // Bomb places: this much beside every target, else from bombFallbackFrom in 20 steps of 30.
    float bombAimOffset = -30.0f;
    float bombFallbackFrom = -60.0f;
    // The rightmost bomb falls first (else the leftmost).
    bool bombsRightFirst = false;
};

// ---- projectiles ---------------------------------------------------------------------------
struct RobotShots {
    // Projectiles whose object name contains this hurt the unit.
    std::string_view hitTag = "enemy_shoot";
    // Prefix of the projectiles the unit fires ("player_shoot" + "_" + type, "..._bomb").
    std::string_view shotTag = "player_shoot";
    // A hostile bomb hits every own robot within 160, and hostile criticals count.
    bool splashAndCritical = false;
    // A dragged unit still stops a hostile projectile (taking no hit from it).
    bool draggedStops = false;
    // Ranged shots leave at every "range" event (dead, in the skill, with no live target);
    // an arc aims at the target raised by a thousandth of its aim height.
    bool unguarded = false;
    // A lane shot's event fires only while the unit is alive, not casting and some target
    // lives.
    bool needFight = true;
};

// ---- hits ----------------------------------------------------------------------------------
struct RobotHits {
    // Hits carry the attacker's robot key and the critical flag, in the family's precision; a
    // named (skill or magic) hit that lands leaves the skill effect on the unit.
    bool named = false;
    // A halted unit still takes hits and projectiles.
    bool whileStopped = false;
    // Hits land also while the skill plays.
    bool duringSkill = false;
    // A piloted leader speaks when hit, dying or casting (else only "Sounds/hero_death" and
    // "Sounds/skill").
    bool pilotVoices = true;
    // The sound of a landed melee strike.
    std::string_view meleeSound = "Sounds/punch";
};

// ---- damage display ------------------------------------------------------------------------
// The unit's health bar, its damage numbers and what its death leaves shown.
struct DamageDisplay {
    enum class Bar {
        // The scene hands the unit its bar, with the number.
        Given,
        // The unit carries its own bar over its head: hidden until the first change of health,
        // hidden again at 0, without a number.
        OverHead,
        // The unit makes its own bar ("Prefabs/hp"), shown only while it is hurt.
        WhileHurt,
    };
    Bar bar = Bar::Given;
    // A dodge shows the dodged damage beside the dodge word (else the word alone).
    bool dodgeShowsDamage = true;
    // A critical hit on the unit shows as critical.
    bool ownCritical = false;
    // Damage numbers start at this scale (times the unit scale with a scaled body), shrink to
    // endScale and float at most 200 above the field's middle when capped.
    float startScale = 3.8f;
    float endScale = 1.2f;
    bool heightCapped = true;
    // A death leaves the booster and shield effects shown.
    bool deathKeepsItemEffects = false;
    // The death of the side's last robot dims the field.
    bool deathDimsField = true;

    constexpr bool overHead() const { return bar == Bar::OverHead; }
    constexpr bool whileHurt() const { return bar == Bar::WhileHurt; }
};

// ---- drag ----------------------------------------------------------------------------------
struct RobotDrag {
    // Drags per stage entry (0: not draggable).
    int max = 5;
    // A drag stops the unit's running tweens.
    bool stopsTweens = true;
};

// ---- lanes ---------------------------------------------------------------------------------
struct RobotLanes {
    // The unit stands on a lane (its floor): it is placed in lane columns, targets, strikes,
    // heals and takes projectiles of its own lane only, and a drop snaps it to a lane. Its
    // shots carry the lane and end below it.
    bool own = false;
};

// ---- body ----------------------------------------------------------------------------------
struct RobotBody {
    // The collider's radius is multiplied by this: after set-up, and the body size is the
    // template's radius; or (grows at entry) by the run-in, and the body size is the grown
    // radius.
    float colliderGrowth = 1.4f;
    bool growsAtEntry = false;
    // Reaches, the skill area, shot geometry, the contact radius and damage numbers follow the
    // field's unit scale.
    bool scaled = false;
};

// The named choices of each part.
namespace robot {

namespace entry {
// A campaign stage's entry: in from the left after 4 s, acting at once.
constexpr RobotEntry stageRunIn() {
    return {};
}
// A duel's or raid's entry: in from `from` after 0.5 s, halted until the fight starts.
constexpr RobotEntry fightRunIn(float from) {
    return {.runsIn = true, .from = from, .delay = 0.5f, .haltedUntilFight = true};
}
// No run-in: the unit stands where it is placed.
constexpr RobotEntry standInPlace() {
    return {.runsIn = false};
}
}  // namespace entry

namespace formation {
constexpr RobotFormation leftSide() {
    return {};
}
constexpr RobotFormation rightSide() {
    return {.mirrored = true};
}
// The raid: the leader at −300, the friends' leaders at drawn spots, the player's name tag.
constexpr RobotFormation raidSpots() {
    return {.leaderX = -300.0f, .friendSpots = true, .nameTag = true};
}
}  // namespace formation

namespace move {
// Runs mspd × playing speed × `step` a tick.
constexpr RobotMove run(float step) {
    return {.step = step};
}
// Walks, turning only while running or idle.
constexpr RobotMove walk(float step) {
    return {.step = step, .animation = "walk", .turnsOnlyIdle = true};
}
// Never walks: idles in place and takes only the animation speed from the speed contract.
constexpr RobotMove standStill() {
    return {.step = 1.0f, .animation = "idle", .fullSpeedContract = false};
}
}  // namespace move

namespace target {
// Living targets that are shown.
constexpr RobotTargeting shown() {
    return {};
}
// Living targets, shown or not.
constexpr RobotTargeting any() {
    return {.mustBeShown = false};
}
// Living targets that fight and are not dragged, while the unit stands inside the field.
constexpr RobotTargeting fightingInsideField() {
    return {.mustBeShown = false, .skipDragged = true, .insideField = true};
}
}  // namespace target

namespace halts {
// The game-over panel and the title card's dark cover.
constexpr RobotHalts onPanel() {
    return {};
}
// The decided result.
constexpr RobotHalts onResult() {
    return {.darkCover = false, .decided = true};
}
}  // namespace halts

namespace skill {
// The skill button (and "autoOn"), refused while the game-over panel or dark cover shows.
constexpr RobotSkill button() {
    return {};
}
// The skill button, whatever the field shows; `randomStart` fills it 40-80 % at entry.
constexpr RobotSkill fightButton(bool randomStart = false) {
    return {.clickChecksField = false, .startsRandom = randomStart};
}
// The unit's own schedule, no button.
constexpr RobotSkill ownSchedule() {
    return {.clickChecksField = false, .ownSchedule = true};
}
// The auto skill casts without a button.
constexpr RobotSkill withoutButton() {
    return {.withoutButton = true};
}
}  // namespace skill

namespace items {
// The leader's item buttons, refused only when dead.
constexpr RobotItems buttons() {
    return {};
}
// The item buttons, refused while stopped or once the game is over.
constexpr RobotItems buttonsWhileFighting() {
    return {.needFight = true};
}
// The item buttons, refused once the result is decided.
constexpr RobotItems buttonsUntilResult() {
    return {.stopOnResult = true};
}
// The leader's pilot items for free every `period` s, restarting a running one; bombs fall
// right of the targets, the rightmost first.
constexpr RobotItems freePilotItems(float period) {
    return {.pilotItemPeriod = period,
            .restart = true,
            .bombAimOffset = 30.0f,
            .bombFallbackFrom = -540.0f,
            .bombsRightFirst = true};
}
}  // namespace items

namespace shots {
// Hurt by `hitTag`, fires `shotTag`.
constexpr RobotShots tagged(std::string_view hitTag, std::string_view shotTag) {
    return {.hitTag = hitTag, .shotTag = shotTag};
}
// As tagged, and hostile bombs splash and criticals count (robots against robots, the boss).
constexpr RobotShots splashing(std::string_view hitTag, std::string_view shotTag) {
    return {.hitTag = hitTag, .shotTag = shotTag, .splashAndCritical = true};
}
}  // namespace shots

namespace hits {
// Plain hits, not while halted or casting; a piloted leader speaks.
constexpr RobotHits plain() {
    return {};
}
// Named hits in the family's precision.
constexpr RobotHits named() {
    return {.named = true};
}
}  // namespace hits

namespace display {
// The scene's bar, large numbers, the dodged damage shown.
constexpr DamageDisplay given() {
    return {};
}
// The scene's bar; own criticals shown, a dodge without its damage.
constexpr DamageDisplay givenWithCriticals() {
    return {.dodgeShowsDamage = false, .ownCritical = true};
}
}  // namespace display

namespace drag {
// `max` drags per entry, each stopping the unit's tweens.
constexpr RobotDrag limited(int max) {
    return {.max = max};
}
// `max` drags per entry, leaving the unit's tweens running.
constexpr RobotDrag keepingTweens(int max) {
    return {.max = max, .stopsTweens = false};
}
constexpr RobotDrag none() {
    return {.max = 0, .stopsTweens = false};
}
}  // namespace drag

namespace lanes {
constexpr RobotLanes none() {
    return {};
}
constexpr RobotLanes ownLane() {
    return {.own = true};
}
}  // namespace lanes

namespace body {
constexpr RobotBody plain() {
    return {};
}
constexpr RobotBody grownAtEntry() {
    return {.growsAtEntry = true};
}
// Drawn at the field's unit scale, with a collider grown by `growth`.
constexpr RobotBody scaled(float growth) {
    return {.colliderGrowth = growth, .scaled = true};
}
}  // namespace body

}  // namespace robot

struct RobotPolicy {
    // The family's class name (tests and logs).
    std::string_view family = "Player";
    // Health arithmetic in single or double precision.
    HealthType health = HealthType::Float;
    // Horizontal bounds of movement and drops.
    float minX = -600.0f;
    float maxX = 500.0f;
    // The campaign's battle tutorial steps (skill, drop, leader's draw order).
    bool tutorial = true;

    RobotEntry entry;
    RobotFormation formation;
    RobotMove move;
    RobotTargeting target;
    RobotHalts halts;
    RobotSkill skill;
    RobotItems items;
    RobotShots shots;
    RobotHits hits;
    DamageDisplay display;
    RobotDrag drag;
    RobotLanes lanes;
    RobotBody body;

    // The campaign robot.
    static constexpr RobotPolicy campaign() {
        using namespace robot;
        return {.family = "Player",
                .health = HealthType::Float,
                .minX = -600.0f,
                .maxX = 500.0f,
                .tutorial = true,
                .entry = entry::stageRunIn(),
                .formation = formation::leftSide(),
                .move = move::run(2.4f),
                .target = target::shown(),
                .halts = halts::onPanel(),
                .skill = skill::button(),
                .items = items::buttons(),
                .shots = shots::tagged("enemy_shoot", "player_shoot"),
                .hits = hits::plain(),
                .display = display::given(),
                .drag = drag::limited(5),
                .lanes = lanes::none(),
                .body = body::plain()};
    }

    // The player's robot in the duel: halted until the fight starts, fights robots.
    static constexpr RobotPolicy pvpUser() {
        using namespace robot;
        return {.family = "PvpUser",
                .health = HealthType::Double,
                .minX = -600.0f,
                .maxX = 600.0f,
                .tutorial = false,
                .entry = entry::fightRunIn(-700.0f),
                .formation = formation::leftSide(),
                .move = move::run(2.0f),
                .target = target::any(),
                .halts = halts::onResult(),
                .skill = skill::fightButton(),
                .items = items::buttonsWhileFighting(),
                .shots = shots::splashing("other_shoot", "user_shoot"),
                .hits = hits::named(),
                .display = display::givenWithCriticals(),
                .drag = drag::keepingTweens(3),
                .lanes = lanes::none(),
                .body = body::plain()};
    }

    // The opponent's robot in the duel, driven by the computer: enters from the right, casts on
    // its own schedule, uses its leader's pilot items for free, cannot be dragged.
    static constexpr RobotPolicy pvpOther() {
        using namespace robot;
        RobotHits h = hits::named();
        h.whileStopped = true;
        h.pilotVoices = false;
        h.meleeSound = "Sounds/enemy_attack";
        DamageDisplay d = display::givenWithCriticals();
        d.bar = DamageDisplay::Bar::OverHead;
        return {.family = "PvpOther",
                .health = HealthType::Double,
                .minX = -600.0f,
                .maxX = 600.0f,
                .tutorial = false,
                .entry = entry::fightRunIn(700.0f),
                .formation = formation::rightSide(),
                .move = move::run(2.0f),
                .target = target::fightingInsideField(),
                .halts = halts::onResult(),
                .skill = skill::ownSchedule(),
                .items = items::freePilotItems(6.0f),
                .shots = shots::splashing("user_shoot", "other_shoot"),
                .hits = h,
                .display = d,
                .drag = drag::none(),
                .lanes = lanes::none(),
                .body = body::plain()};
    }

    // The base defense's robot (DefensePlayer): every owned robot in lane columns, no pilot, no
    // items, no run-in, never walks, own lane only, five drags per wave with a lane snap, half
    // size with a wider collider.
    static constexpr RobotPolicy defense() {
        using namespace robot;
        RobotShots s = shots::tagged("enemy_shoot", "player_shoot");
        s.needFight = false;
        DamageDisplay d = display::given();
        d.bar = DamageDisplay::Bar::WhileHurt;
        d.startScale = 3.0f;
        d.endScale = 1.0f;
        d.heightCapped = false;
        d.deathDimsField = false;
        return {.family = "DefensePlayer",
                .health = HealthType::Float,
                .minX = -460.0f,
                .maxX = 400.0f,
                .tutorial = false,
                .entry = entry::standInPlace(),
                .formation = formation::leftSide(),
                .move = move::standStill(),
                .target = target::shown(),
                .halts = halts::onPanel(),
                .skill = skill::withoutButton(),
                .items = items::buttons(),
                .shots = s,
                .hits = hits::plain(),
                .display = d,
                .drag = drag::limited(5),
                .lanes = lanes::ownLane(),
                .body = body::scaled(1.6f)};
    }

    // The raid robot (BossUser): the player's leader and the friends' leaders against the
    // boss. Boss projectiles never carry a critical, so the duel's contact rule holds.
    static constexpr RobotPolicy raid() {
        using namespace robot;
        RobotShots s = shots::splashing("enemy_shoot", "player_shoot");
        s.draggedStops = true;
        s.unguarded = true;
        RobotHits h = hits::named();
        h.duringSkill = true;
        DamageDisplay d = display::given();
        d.ownCritical = true;
        d.deathKeepsItemEffects = true;
        return {.family = "BossUser",
                .health = HealthType::Double,
                .minX = -600.0f,
                .maxX = 600.0f,
                .tutorial = false,
                .entry = entry::fightRunIn(-700.0f),
                .formation = formation::raidSpots(),
                .move = move::walk(1.0f),
                .target = target::any(),
                .halts = halts::onResult(),
                .skill = skill::fightButton(true),
                .items = items::buttonsUntilResult(),
                .shots = s,
                .hits = h,
                .display = d,
                .drag = drag::limited(3),
                .lanes = lanes::none(),
                .body = body::grownAtEntry()};
    }
};
