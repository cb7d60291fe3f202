// The robot families as named parts: one table per part, one row per family, with the values
// the battle modes rely on (the family table in the battle design notes). A maker that changes
// for one family shows here as that family's row.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "game/battle/robot_policy.h"

namespace {

// family() searches this list by the name each policy carries, so order matters only for the first
// entry, which stands in when a name is not found. A new family needs an entry here and a row in
// each table below, because the table tests walk their rows and not this list.
const RobotPolicy kFamilies[] = {RobotPolicy::campaign(), RobotPolicy::pvpUser(),
                                 RobotPolicy::pvpOther(), RobotPolicy::raid(),
                                 RobotPolicy::defense()};

// The match is by text, since name is a string_view. The result refers into kFamilies, which lives
// for the whole run, so a test can hold a part such as .entry by reference.
const RobotPolicy& family(std::string_view name) {
    for (const RobotPolicy& p : kFamilies)
        if (p.family == name) return p;
    // ADD_FAILURE marks the test as failed but does not leave the function, so a valid reference
    // still has to be returned. After this message, the mismatches reported for the same row come
    // from comparing it with the first policy and say nothing about the named family.
    ADD_FAILURE() << "no family " << name;
    return kFamilies[0];
}

// from is a signed x: PvpOther starts at 700 and the other rows at -700. from and delay are
// compared for DefensePlayer too, although its runsIn is false, so its row must carry the policy's
// real values there as well.
struct EntryRow {
    const char* family;
    bool runsIn;
    float from;
    float delay;
    bool haltedUntilFight;
};
const EntryRow kEntry[] = {
    {"Player", true, -700, 4.0f, false},         {"PvpUser", true, -700, 0.5f, true},
    {"PvpOther", true, 700, 0.5f, true},         {"BossUser", true, -700, 0.5f, true},
    {"DefensePlayer", false, -700, 4.0f, false},
};

TEST(RobotPolicyParts, Entry) {
    for (const EntryRow& r : kEntry) {
        const RobotEntry& e = family(r.family).entry;
        EXPECT_EQ(e.runsIn, r.runsIn) << r.family;
        EXPECT_EQ(e.from, r.from) << r.family;
        EXPECT_EQ(e.delay, r.delay) << r.family;
        EXPECT_EQ(e.haltedUntilFight, r.haltedUntilFight) << r.family;
    }
}

// minX and maxX are read from the policy itself, the fields from step onwards from its move part.
// BossUser is the one row that sets turnsOnlyIdle, and DefensePlayer the one without
// fullSpeedContract.
struct MoveRow {
    const char* family;
    float minX, maxX;
    float step;
    const char* animation;
    bool turnsOnlyIdle;
    bool fullSpeedContract;
};
const MoveRow kMove[] = {
    {"Player", -600, 500, 2.4f, "run", false, true},
    {"PvpUser", -600, 600, 2.0f, "run", false, true},
    {"PvpOther", -600, 600, 2.0f, "run", false, true},
    {"BossUser", -600, 600, 1.0f, "walk", true, true},
    {"DefensePlayer", -460, 400, 1.0f, "idle", false, false},
};

TEST(RobotPolicyParts, Movement) {
    for (const MoveRow& r : kMove) {
        const RobotPolicy& p = family(r.family);
        EXPECT_EQ(p.minX, r.minX) << r.family;
        EXPECT_EQ(p.maxX, r.maxX) << r.family;
        // EXPECT_EQ compares floats exactly, without a tolerance, so a row has to give the very
        // float the policy holds: 2.4f, not a value recomputed from other numbers.
        EXPECT_EQ(p.move.step, r.step) << r.family;
        // The row's side is a char pointer, so this compares text only as long as the policy's
        // member is a string type. Between two char pointers EXPECT_EQ would compare addresses,
        // and EXPECT_STREQ would be needed.
        EXPECT_EQ(p.move.animation, r.animation) << r.family;
        EXPECT_EQ(p.move.turnsOnlyIdle, r.turnsOnlyIdle) << r.family;
        EXPECT_EQ(p.move.fullSpeedContract, r.fullSpeedContract) << r.family;
    }
}

// ownLane comes from the lanes part, the three flags before it from target. skipDragged and
// insideField are set for PvpOther alone, mustBeShown for Player and DefensePlayer.
struct TargetRow {
    const char* family;
    bool mustBeShown, skipDragged, insideField;
    bool ownLane;
};
const TargetRow kTarget[] = {
    {"Player", true, false, false, false},       {"PvpUser", false, false, false, false},
    {"PvpOther", false, true, true, false},      {"BossUser", false, false, false, false},
    {"DefensePlayer", true, false, false, true},
};

TEST(RobotPolicyParts, TargetsAndLanes) {
    for (const TargetRow& r : kTarget) {
        const RobotPolicy& p = family(r.family);
        EXPECT_EQ(p.target.mustBeShown, r.mustBeShown) << r.family;
        EXPECT_EQ(p.target.skipDragged, r.skipDragged) << r.family;
        EXPECT_EQ(p.target.insideField, r.insideField) << r.family;
        EXPECT_EQ(p.lanes.own, r.ownLane) << r.family;
    }
}

// bombAimOffset shifts a bomb from its enemy's x: with the campaign's -30, enemies at 100 and 400
// are bombed at 70 and 370, which the bomb test in the skill tests relies on. PvpOther has the
// opposite sign, +30, and its own fallback start. It is also the one row with a pilotItemPeriod
// other than 0 and with restart set.
struct ItemsRow {
    const char* family;
    bool needFight, stopOnResult;
    float pilotItemPeriod;
    bool restart;
    float bombAimOffset, bombFallbackFrom;
    bool bombsRightFirst;
};
const ItemsRow kItems[] = {
    {"Player", false, false, 0, false, -30, -60, false},
    {"PvpUser", true, false, 0, false, -30, -60, false},
    {"PvpOther", false, false, 6, true, 30, -540, true},
    {"BossUser", false, true, 0, false, -30, -60, false},
    {"DefensePlayer", false, false, 0, false, -30, -60, false},
};

TEST(RobotPolicyParts, Items) {
    for (const ItemsRow& r : kItems) {
        const RobotItems& i = family(r.family).items;
        EXPECT_EQ(i.needFight, r.needFight) << r.family;
        EXPECT_EQ(i.stopOnResult, r.stopOnResult) << r.family;
        EXPECT_EQ(i.pilotItemPeriod, r.pilotItemPeriod) << r.family;
        EXPECT_EQ(i.restart, r.restart) << r.family;
        EXPECT_EQ(i.bombAimOffset, r.bombAimOffset) << r.family;
        EXPECT_EQ(i.bombFallbackFrom, r.bombFallbackFrom) << r.family;
        EXPECT_EQ(i.bombsRightFirst, r.bombsRightFirst) << r.family;
    }
}

// The tags pair up across the two PvP rows: the shotTag of PvpUser, "user_shoot", is the hitTag of
// PvpOther, and "other_shoot" is the reverse. Renaming a tag in one policy therefore means
// renaming it in its counterpart too. needFight here belongs to the shots part and is independent
// of the flag of the same name in ItemsRow: PvpOther has it true here and false there.
struct ShotsRow {
    const char* family;
    const char* hitTag;
    const char* shotTag;
    bool splashAndCritical, draggedStops, unguarded, needFight;
};
const ShotsRow kShots[] = {
    {"Player", "enemy_shoot", "player_shoot", false, false, false, true},
    {"PvpUser", "other_shoot", "user_shoot", true, false, false, true},
    {"PvpOther", "user_shoot", "other_shoot", true, false, false, true},
    {"BossUser", "enemy_shoot", "player_shoot", true, true, true, true},
    {"DefensePlayer", "enemy_shoot", "player_shoot", false, false, false, false},
};

TEST(RobotPolicyParts, Projectiles) {
    for (const ShotsRow& r : kShots) {
        const RobotShots& s = family(r.family).shots;
        EXPECT_EQ(s.hitTag, r.hitTag) << r.family;
        EXPECT_EQ(s.shotTag, r.shotTag) << r.family;
        EXPECT_EQ(s.splashAndCritical, r.splashAndCritical) << r.family;
        EXPECT_EQ(s.draggedStops, r.draggedStops) << r.family;
        EXPECT_EQ(s.unguarded, r.unguarded) << r.family;
        EXPECT_EQ(s.needFight, r.needFight) << r.family;
    }
}

struct DisplayRow {
    const char* family;
    DamageDisplay::Bar bar;
    bool dodgeShowsDamage, ownCritical;
    float startScale, endScale;
    bool heightCapped, deathKeepsItemEffects, deathDimsField;
};
using Bar = DamageDisplay::Bar;
const DisplayRow kDisplay[] = {
    {"Player", Bar::Given, true, false, 3.8f, 1.2f, true, false, true},
    {"PvpUser", Bar::Given, false, true, 3.8f, 1.2f, true, false, true},
    {"PvpOther", Bar::OverHead, false, true, 3.8f, 1.2f, true, false, true},
    {"BossUser", Bar::Given, true, true, 3.8f, 1.2f, true, true, true},
    {"DefensePlayer", Bar::WhileHurt, true, false, 3.0f, 1.0f, false, false, false},
};

TEST(RobotPolicyParts, DamageDisplay) {
    for (const DisplayRow& r : kDisplay) {
        const DamageDisplay& d = family(r.family).display;
        EXPECT_EQ(d.bar, r.bar) << r.family;
        // overHead() and whileHurt() are checked against the row's bar, so they need no columns of
        // their own. Bar::Given must make both false, and each of the other two values must make
        // exactly one true.
        EXPECT_EQ(d.overHead(), r.bar == Bar::OverHead) << r.family;
        EXPECT_EQ(d.whileHurt(), r.bar == Bar::WhileHurt) << r.family;
        EXPECT_EQ(d.dodgeShowsDamage, r.dodgeShowsDamage) << r.family;
        EXPECT_EQ(d.ownCritical, r.ownCritical) << r.family;
        EXPECT_EQ(d.startScale, r.startScale) << r.family;
        EXPECT_EQ(d.endScale, r.endScale) << r.family;
        EXPECT_EQ(d.heightCapped, r.heightCapped) << r.family;
        EXPECT_EQ(d.deathKeepsItemEffects, r.deathKeepsItemEffects) << r.family;
        EXPECT_EQ(d.deathDimsField, r.deathDimsField) << r.family;
    }
}

// One row gathers the small parts: formation, halts, skill, hits, drag and body. The values are
// matched by position, and two swapped bools still compile, so a new field must go into the same
// place in the struct and in each row.
struct RestRow {
    const char* family;
    // formation
    float leaderX;
    bool friendSpots, nameTag, mirrored;
    // halts and skill
    bool darkCover, decided, clickChecksField, startsRandom, ownSchedule, withoutButton;
    // hits
    bool named, whileStopped, duringSkill, pilotVoices;
    const char* meleeSound;
    // drag and body
    int maxDrags;
    bool dragStopsTweens;
    float colliderGrowth;
    bool growsAtEntry, scaled;
};
// The line breaks inside a row do not follow the groups of the struct, so count fields when
// editing. In the PvpOther row the third bool after -500 is mirrored, the next two are darkCover
// false and decided true, and the 0 after the sound is maxDrags.
const RestRow kRest[] = {
    {"Player", -500,  false, false, false,          true, false, true, false, false, false,
     false,    false, false, true,  "Sounds/punch", 5,    true,  1.4f, false, false},
    {"PvpUser", -500,  false, false, false,          false, true,  false, false, false, false,
     true,      false, false, true,  "Sounds/punch", 3,     false, 1.4f,  false, false},
    {"PvpOther", -500,  false, false, true, false, true,  false,
     false,      true,  false, true,  true, false, false, "Sounds/enemy_attack",
     0,          false, 1.4f,  false, false},
    {"BossUser", -300,  true, true, false,          false, true, false, true, false, false,
     true,       false, true, true, "Sounds/punch", 3,     true, 1.4f,  true, false},
    {"DefensePlayer", -500,  false, false, false,          true, false, true, false, false, true,
     false,           false, false, true,  "Sounds/punch", 5,    true,  1.6f, false, true},
};

TEST(RobotPolicyParts, FormationHaltsSkillHitsDragAndBody) {
    for (const RestRow& r : kRest) {
        const RobotPolicy& p = family(r.family);
        EXPECT_EQ(p.formation.leaderX, r.leaderX) << r.family;
        EXPECT_EQ(p.formation.friendSpots, r.friendSpots) << r.family;
        EXPECT_EQ(p.formation.nameTag, r.nameTag) << r.family;
        EXPECT_EQ(p.formation.mirrored, r.mirrored) << r.family;
        // In each row exactly one of darkCover and decided is true: darkCover for Player and
        // DefensePlayer, decided for the two PvP families and BossUser.
        EXPECT_EQ(p.halts.darkCover, r.darkCover) << r.family;
        EXPECT_EQ(p.halts.decided, r.decided) << r.family;
        EXPECT_EQ(p.skill.clickChecksField, r.clickChecksField) << r.family;
        EXPECT_EQ(p.skill.startsRandom, r.startsRandom) << r.family;
        EXPECT_EQ(p.skill.ownSchedule, r.ownSchedule) << r.family;
        EXPECT_EQ(p.skill.withoutButton, r.withoutButton) << r.family;
        EXPECT_EQ(p.hits.named, r.named) << r.family;
        EXPECT_EQ(p.hits.whileStopped, r.whileStopped) << r.family;
        EXPECT_EQ(p.hits.duringSkill, r.duringSkill) << r.family;
        EXPECT_EQ(p.hits.pilotVoices, r.pilotVoices) << r.family;
        EXPECT_EQ(p.hits.meleeSound, r.meleeSound) << r.family;
        EXPECT_EQ(p.drag.max, r.maxDrags) << r.family;
        EXPECT_EQ(p.drag.stopsTweens, r.dragStopsTweens) << r.family;
        EXPECT_EQ(p.body.colliderGrowth, r.colliderGrowth) << r.family;
        EXPECT_EQ(p.body.growsAtEntry, r.growsAtEntry) << r.family;
        EXPECT_EQ(p.body.scaled, r.scaled) << r.family;
    }
}

TEST(RobotPolicyParts, HealthAndTutorial) {
    for (const RobotPolicy& p : kFamilies) {
        // This test walks the policies and states a rule in place of a table. A family added to
        // kFamilies is expected to have Double health and no tutorial unless its name is written
        // in here.
        const bool campaignLike = p.family == "Player" || p.family == "DefensePlayer";
        EXPECT_EQ(p.health, campaignLike ? HealthType::Float : HealthType::Double) << p.family;
        EXPECT_EQ(p.tutorial, p.family == "Player") << p.family;
    }
}

}  // namespace
