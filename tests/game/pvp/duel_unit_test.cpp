// The duel's own unit rules: the halt before "GO", the damage intake (dodge, shield, critical,
// magic on the current health, the skill mark), bomb splash, the opponent's skill schedule,
// its free items and bomb order, its right edge, its own bar, and the player's drags.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/pvp/duel_fixture.h"

using namespace pvp_test;

namespace {

// Plays short duels and checks the rules that belong to the duel's robots alone. Robots are placed
// first, runIn brings them to where they wait for "GO", and go releases them; positions, defence
// and dodge are set after that where a case needs exact numbers. A case then calls a handler, or
// puts a shot into the arrow layer and steps the world until it lands, and reads health, marks,
// animations or bombs. Both sides share one arrow layer and one damage layer, so the label helpers
// look only at the player's side and take the last active label.
std::string shownLabel(Duel& d) {
    // The label most recently taken from the damage layer.
    std::string text;
    for (engine::GameObject* c : d.user->damage->children())
        if (c->activeSelf())
            if (auto* l = c->getComponent<engine::UILabel>()) text = l->text();
    return text;
}

// Walks the layer the same way as shownLabel, so text and color come from the same label. With no
// label shown it returns a default color.
engine::Color shownColor(Duel& d) {
    engine::Color color{};
    for (engine::GameObject* c : d.user->damage->children())
        if (c->activeSelf())
            if (auto* l = c->getComponent<engine::UILabel>()) color = l->color();
    return color;
}

// Each named hit that lands adds a child called "skill", so the number of children is the number
// of marks.
int skillMarks(RobotUnit& r) {
    int n = 0;
    for (engine::GameObject* c : r.gameObject().children()) n += c->name() == "skill" ? 1 : 0;
    return n;
}

// The name does two jobs: "bomb" in it picks the bomb template, and its prefix tells which side
// fired, so "other_shoot" shots hurt the player's robots. Position and power are set before the
// next step, when the shot can first touch something.
engine::GameObject& shot(Duel& d, const std::string& name, engine::Vec3 at, float atk) {
    engine::GameObject* s = engine::Templates::instantiate(
        name.find("bomb") != std::string::npos ? "Prefabs/range/bomb" : "Prefabs/range/bullet1",
        d.user->arrows.get());
    s->setName(name);
    s->transform().setLocalPosition(at);
    s->getComponent<Arrow>()->atk = atk;
    return *s;
}

TEST(DuelUnit, BeforeGoThePlayersRobotTakesNothingAndRefusesEverything) {
    Duel d;
    PvpUser& r = d.mine("1", 0, true, [](RobotExcel&, RobotData& rec) { rec.pilot = 1; });
    d.user->pilotRows.insert_or_assign("1", battle_test::pilotRow("1", "hp_0"));
    d.runIn();
    // The case means something only while the robot is still held, so it stops here if the run-in
    // has already released it.
    ASSERT_TRUE(r.stopupdate);
    const double full = r.curHealth;
    r.OnAttacked("7", 100.0, 0.0f, false);
    r.onMagic("7", 50.0f);
    // Put right on the robot, 40 above its origin, so two steps are enough for a hit if hits
    // counted at this point.
    shot(d, "other_shoot_bullet1", r.transform().localPosition() + engine::Vec3{0, 40, 0}, 100);
    d.b.world.step(2);
    EXPECT_DOUBLE_EQ(r.curHealth, full);
    EXPECT_EQ(skillMarks(r), 0);
    // Items, skill and drag are refused; a refused booster or shield is ready again at once.
    const long long booster = d.user->user.booster, bomb = d.user->user.bomb;
    d.user->booster->coolDown(0.0f);
    r.BoosterBtnClick();
    r.BombClick();
    // A refused item must not be paid for: both stocks are unchanged.
    EXPECT_EQ(d.user->user.booster, booster);
    EXPECT_EQ(d.user->user.bomb, bomb);
    EXPECT_TRUE(d.user->booster->canClick());
    r.SkillClick(nullptr);
    EXPECT_NE(r.currentAnimation(), "skill");
    r.onDragDropStart();
    EXPECT_FALSE(r.drag);
}

TEST(DuelUnit, TheOpponentTakesHitsWhileItWaits) {
    Duel d;
    PvpOther& o = d.theirs("1", 0, true);
    d.runIn();
    ASSERT_TRUE(o.stopupdate);
    // Without defence the hit of 100 takes exactly 100. The opponent's robot is held just as the
    // player's is, yet it has no protection before "GO".
    o.def = 0;
    const double full = o.curHealth;
    o.OnAttacked("", 100.0, 0.0f, false);
    EXPECT_DOUBLE_EQ(o.curHealth, full - 100);
}

// One hit and everything it should leave behind: the state the robot is put in, then the loss, the
// label and the marks expected.
struct IntakeCase {
    const char* name;
    // A chance: 1 dodges every hit and 0 none, which keeps chance out of the table.
    float avoid;
    bool shield;
    bool critical;
    // The name passed with the hit. An empty one leaves no mark.
    const char* charname;
    // Health lost from a hit of 100 with pierce 0 on def 0.
    double lost;
    const char* label;
    bool red;
    int marks;
};

class DuelIntake : public ::testing::TestWithParam<IntakeCase> {};

TEST_P(DuelIntake, ShowsAndTakesTheHitAsTheDuelDoes) {
    const IntakeCase& c = GetParam();
    // Runs each row for both sides, since the two unit types must share these rules. The casts
    // give both branches of the choice one common type.
    for (int family = 0; family < 2; ++family) {
        Duel d;
        RobotUnit& r = family == 0 ? static_cast<RobotUnit&>(d.mine("1", 0, true))
                                   : static_cast<RobotUnit&>(d.theirs("1", 0, true));
        d.runIn();
        d.go();
        r.def = 0;
        r.avoid = c.avoid;
        if (c.shield) r.shieldT->setActive(true);
        const double before = r.curHealth;
        r.OnAttacked(c.charname, 100.0, 0.0f, c.critical);
        EXPECT_NEAR(before - r.curHealth, c.lost, 1e-9) << r.policy().family;
        EXPECT_EQ(shownLabel(d), c.label) << r.policy().family;
        // Red is recognised by a green part of 0.
        EXPECT_EQ(shownColor(d).g == 0.0f, c.red) << r.policy().family;
        EXPECT_EQ(skillMarks(r), c.marks) << r.policy().family;
    }
}

// The rows also fix which rule wins when several apply. The dodged hit is critical and named, yet
// shows neither red nor a mark. The shielded hit is critical too, but loses that and takes 30 of
// the 100.
const IntakeCase kIntake[] = {
    {"Plain", 0, false, false, "", 100, "100", false, 0},
    {"DodgedShowsTheWordAlone", 1, false, true, "7", 0, "회피", false, 0},
    {"ShieldedIsAThirdAndNeverCritical", 0, true, true, "", 30, "보호막 30", false, 0},
    {"CriticalShowsRed", 0, false, true, "", 100, "CRITICAL\n100", true, 0},
    {"ANamedHitLeavesTheSkillMark", 0, false, false, "7", 100, "100", false, 1},
};

INSTANTIATE_TEST_SUITE_P(Hits, DuelIntake, ::testing::ValuesIn(kIntake),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DuelUnit, AMagicHitTakesAShareOfTheCurrentHealth) {
    Duel d;
    PvpUser& r = d.mine("1", 0, true);
    d.runIn();
    d.go();
    r.def = 0.2f;
    r.avoid = 0;
    const double full = r.MaxHealth;
    r.onMagic("7", 10.0f);
    const double atFull = full - r.curHealth;
    // A power of 10 is 10% of the current health, and a defence of 0.2 lets 80% of that through:
    // 8% of full health here, then 4% of it from half health.
    EXPECT_NEAR(atFull, full * 0.1 * (1 - 0.2f), 1e-4);
    r.setHp(full / 2);
    r.onMagic("7", 10.0f);
    EXPECT_NEAR(full / 2 - r.curHealth, atFull / 2, 1e-4) << "half the health, half the damage";
    // Marks add up, even from the same name.
    EXPECT_EQ(skillMarks(r), 2);
}

TEST(DuelUnit, ACriticalShotCarriesItsPowerAndABombSplashesTheWholeSideOnce) {
    Duel d;
    PvpUser& a = d.mine("1", 0, true);
    PvpUser& b = d.mine("2", 0);
    PvpUser& c = d.mine("3", 0);
    d.runIn();
    d.go();
    // Takes defence and dodging out, so the losses below are exact.
    for (RobotUnit* r : {&a, &b, &c}) {
        r->def = 0;
        r->avoid = 0;
        r->stopupdate = false;
    }
    a.transform().setLocalX(-300);
    b.transform().setLocalX(-200);
    c.transform().setLocalX(-100);
    // A critical shot: atk × (1 + crtpwr) before defence.
    engine::GameObject& s = shot(d, "other_shoot_bullet1", {-300, 40, 0}, 100);
    s.getComponent<Arrow>()->critical = true;
    s.getComponent<Arrow>()->crtpwr = 0.5f;
    const double fullA = a.curHealth, fullB = b.curHealth, fullC = c.curHealth;
    d.b.world.step(2);
    // 100 × (1 + 0.5) = 150, and with no defence all of it arrives.
    EXPECT_NEAR(fullA - a.curHealth, 150, 1e-6);
    EXPECT_EQ(shownLabel(d), "CRITICAL\n150");
    // A bomb touching the first hurts every robot of the side within 160 of it, once.
    const double afterShot = a.curHealth;
    // At -280 the bomb is 20 from the first robot, 80 from the second and 180 from the third. It
    // lands on the first, its splash reaches the second, and the third is outside the 160.
    engine::GameObject& bomb = shot(d, "other_shoot_bomb", {-280, 40, 0}, 80);
    // One step more than the shot was given, so a bomb that hurt again on a later step would show
    // as more than 80.
    d.b.world.step(3);
    EXPECT_NEAR(afterShot - a.curHealth, 80, 1e-6);
    EXPECT_NEAR(fullB - b.curHealth, 80, 1e-6) << "within 160, untouched by the collider";
    EXPECT_DOUBLE_EQ(c.curHealth, fullC) << "180 away";
    // A spent bomb has either lost its Arrow or has it marked dead.
    EXPECT_TRUE(!bomb.getComponent<Arrow>() || bomb.getComponent<Arrow>()->dead);
}

TEST(DuelUnit, TheOpponentTriesItsSkillOnItsOwnSchedule) {
    // skillspd 2 at speed 1.2: a period of 41.667 s; the leader tries first after
    // 41.667 × 0.36 / 1.2 + 0.1 = 12.6 s, the second robot after 18.16 s.
    Duel d;
    // A speed of 0 keeps the robots where the case puts them, so the target stays inside the skill
    // area until the skill is due.
    auto still = [](RobotExcel& row, RobotData&) {
        row.skillspd = 2;
        row.range = 1;
        row.mspd = 0;
    };
    PvpOther& lead = d.theirs("1", 0, true, still);
    PvpOther& second = d.theirs("2", 0, false, still);
    EXPECT_NEAR(lead.skillcooltime, 41.667f, 0.001f);
    // A harmless target.
    d.mine("9", 0, false, [](RobotExcel& row, RobotData&) {
        row.atk = 0;
        row.skillpwr = 0;
        row.range = 1;
        row.mspd = 0;
    });
    d.runIn();
    d.go();
    // The player's robot stands inside both skill areas (130 in front of a robot facing left).
    d.user->robots->children()[0]->transform().setLocalX(450);
    // 70 to the right of the target, which is well within the 130.
    for (auto* r : {&lead, &second}) r->transform().setLocalX(520);
    // The schedule counts from when the robots were set up, so the 1.85 s already spent in runIn
    // is taken off. This stops at 12.5 s, just before the leader's 12.6 s; the next 0.2 s passes
    // it.
    d.b.world.stepSeconds(12.5f - (0.5f + 1.6f) / 1.2f - 0.1f);
    EXPECT_NE(lead.currentAnimation(), "skill");
    d.b.world.stepSeconds(0.2f);
    EXPECT_EQ(lead.currentAnimation(), "skill");
    EXPECT_NE(second.currentAnimation(), "skill");
    // Brings the clock from 12.7 s to 18.2 s, just past the second robot's 18.16 s.
    d.b.world.stepSeconds(18.2f - 12.7f);
    EXPECT_EQ(second.currentAnimation(), "skill");
}

TEST(DuelUnit, TheOpponentActsOnlyLeftOfTheRightEdge) {
    Duel d;
    PvpOther& o = d.theirs("1", 2, true);
    d.mine("9", 0);
    d.runIn();
    d.go();
    o.transform().setLocalX(600);
    EXPECT_FALSE(o.attackValid());
    // An area of 2000 by 2000 would reach any target on the field, so only the edge can be the
    // reason for the refusal. The edge itself is outside: 600 is refused and 599 is not.
    EXPECT_FALSE(o.SkillValidInRange(2000, 2000));
    o.transform().setLocalX(599);
    EXPECT_TRUE(o.attackValid());
    EXPECT_TRUE(o.SkillValidInRange(2000, 2000));
    // A player's robot that has not started yet is no reason to act.
    d.user->robots->children()[0]->getComponent<RobotUnit>()->stopupdate = true;
    EXPECT_FALSE(o.attackValid());
}

TEST(DuelUnit, TheOpponentPassesOverARobotBeingDragged) {
    Duel d;
    PvpOther& o = d.theirs("1", 0, true);
    PvpUser& near = d.mine("2", 0);
    PvpUser& far = d.mine("3", 0);
    d.runIn();
    d.go();
    near.transform().setLocalX(300);
    far.transform().setLocalX(-300);
    o.FindNearEnemy();
    EXPECT_EQ(o.nearEnemy.get(), &near.gameObject());
    near.onDragDropStart();
    ASSERT_TRUE(near.drag);
    // The choice has to be made anew, as the drag alone does not change the enemy already picked.
    // The farther robot wins although the dragged one is still nearer.
    o.FindNearEnemy();
    EXPECT_EQ(o.nearEnemy.get(), &far.gameObject());
}

TEST(DuelUnit, TheOpponentsBombsFallRightmostFirstBesideThePlayersRobots) {
    Duel d;
    PvpOther& o = d.theirs("1", 0, true);
    for (const char* k : {"2", "3", "4"}) d.mine(k, 0);
    d.runIn();
    d.go();
    // Each bomb lands 30 to the right of its robot, so -500, -400 and -300 give the places checked
    // below.
    const float xs[] = {-500, -400, -300};
    for (int i = 0; i < 3; ++i) d.user->robots->children()[i]->transform().setLocalX(xs[i]);
    o.bombnum = 3;
    o.bombpower = 10;
    o.DropBomb();
    std::vector<engine::GameObject*> bombs;
    for (engine::GameObject* c : d.user->arrows->children())
        if (c->name() == "other_shoot_bomb") bombs.push_back(c);
    // Needed before the indexes 0 to 2 are used below.
    ASSERT_EQ(bombs.size(), 3u);
    // Placed in ascending x at -470, -370, -270; the one at -270 falls at once, -370 after
    // 0.05 s and -470 after 0.1 s.
    const float at[] = {-470, -370, -270};
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(bombs[static_cast<std::size_t>(i)]->transform().localPosition().x, at[i]);
    d.b.world.step(1);
    // A waiting bomb does not yet have the arrow type "bomb"; taking that type is the sign that it
    // has begun to fall.
    auto falling = [&](int i) {
        Arrow* a = bombs[static_cast<std::size_t>(i)]->getComponent<Arrow>();
        return a && a->arrowType() == "bomb";
    };
    EXPECT_TRUE(falling(2));
    EXPECT_FALSE(falling(1));
    EXPECT_FALSE(falling(0));
    // 0.06 s is a little more than the gap of 0.05 s between two falls, so each wait lets exactly
    // one more bomb go.
    d.b.world.stepSeconds(0.06f);
    EXPECT_TRUE(falling(1));
    EXPECT_FALSE(falling(0));
    d.b.world.stepSeconds(0.06f);
    EXPECT_TRUE(falling(0));
}

TEST(DuelUnit, WithoutAPlayersRobotTheOpponentsBombsFallOnTheFallbackPlaces) {
    Duel d;
    PvpOther& o = d.theirs("1", 0, true);
    d.runIn();
    o.bombnum = 5;
    // The bombs are placed although "GO" has not been given.
    o.DropBomb();
    int n = 0;
    for (engine::GameObject* c : d.user->arrows->children()) {
        if (c->name() != "other_shoot_bomb") continue;
        const float x = c->transform().localPosition().x;
        EXPECT_GE(x, -540);
        EXPECT_LE(x, 30);
        // The places lie 30 apart from -540 to 30, which makes 20 of them. For x = -480 the check
        // is 60 mod 30 = 0.
        EXPECT_FLOAT_EQ(std::fmod(x + 540, 30.0f), 0.0f);
        ++n;
    }
    EXPECT_EQ(n, 5);
}

TEST(DuelUnit, OnlyAPilotedOpponentLeaderTriesItemsAndASecondBoosterRestartsIt) {
    Duel d;
    auto piloted = [](RobotExcel&, RobotData& rec) { rec.pilot = 1; };
    // The pilot's row and map must be there before the robots are made, because the schedule is
    // checked right after they are set up.
    d.other->pilotRows.insert_or_assign("1", battle_test::pilotRow("1", "hp_0"));
    PilotMap pilots;
    pilots.insert_or_assign("1", PilotData{});
    PvpOther& lead = d.theirs("1", 0, true, piloted, pilots);
    PvpOther& second = d.theirs("2", 0, false, piloted, pilots);
    PvpOther& bare = d.theirs("3", 0, false);
    // It takes both a pilot and the lead: the second robot has a pilot but does not lead, and the
    // third has neither.
    EXPECT_TRUE(lead.isInvoking("pilotskill"));
    EXPECT_FALSE(second.isInvoking("pilotskill"));
    EXPECT_FALSE(bare.isInvoking("pilotskill"));
    lead.cancelInvoke("pilotskill");  // no random item in between
    d.mine("9", 0);
    d.runIn();
    d.go();
    // Boosters 5 s long: a second one 3 s in lasts until 8 s.
    lead.boosterduraiton = 5;
    lead.BoosterBtnClick();
    d.b.world.stepSeconds(3.0f);
    lead.BoosterBtnClick();
    d.b.world.stepSeconds(3.0f);
    // At 6 s the first booster would have been over for a second, so the restart is what keeps it
    // on.
    EXPECT_TRUE(lead.boosterT->activeSelf());
    // Still 1.6: the second booster renews the time but does not multiply the speed again.
    EXPECT_FLOAT_EQ(lead.boosterSpeed, 1.6f);
    // Up to 8.2 s, just past the end of the restarted booster at 8 s.
    d.b.world.stepSeconds(2.2f);
    EXPECT_FALSE(lead.boosterT->activeSelf());
    EXPECT_FLOAT_EQ(lead.boosterSpeed, 1.0f);
}

TEST(DuelUnit, TheOpponentsBarShowsFromItsFirstDamageWithoutANumber) {
    Duel d;
    PvpOther& o = d.theirs("1", 0, true);
    EXPECT_FALSE(o.healthBar->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(o.healthBar->transform().localPosition().y, o.headendYpos);
    d.runIn();
    d.go();
    // Otherwise the first hit could be dodged and the bar would stay hidden.
    o.avoid = 0;
    EXPECT_FALSE(o.healthBar->gameObject().activeSelf());
    o.OnAttacked("", 100.0, 0.0f, false);
    EXPECT_TRUE(o.healthBar->gameObject().activeSelf());
    EXPECT_EQ(o.healthBar->hpText->text(), "");
    // Far more than the robot's health, so this hit destroys it and the bar goes with it.
    o.OnAttacked("", 1e9, 1.0f, false);
    EXPECT_FALSE(o.healthBar->gameObject().activeSelf());
}

TEST(DuelUnit, APlayersRobotIsDraggedThreeTimesAndDroppedWithinSixHundred) {
    Duel d;
    PvpUser& r = d.mine("1", 0, true);
    d.runIn();
    d.go();
    for (int i = 0; i < 3; ++i) {
        r.onDragDropStart();
        ASSERT_TRUE(r.drag);
        // Past the right limit on purpose: the release brings 650 back to 600 and puts the robot
        // on its starting height again.
        r.transform().setLocalX(650);
        r.onDragDropRelease(nullptr);
        EXPECT_FLOAT_EQ(r.transform().localPosition().x, 600);
        EXPECT_FLOAT_EQ(r.transform().localPosition().y, r.StartPos.y);
    }
    // The three drags above were all completed, so the refusal comes from the count and not from a
    // drag still under way.
    r.onDragDropStart();
    EXPECT_FALSE(r.drag) << "a fourth drag is refused";
}

}  // namespace
