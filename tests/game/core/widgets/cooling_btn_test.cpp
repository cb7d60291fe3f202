/*
 * Drives a CoolingBtn through taps, direct calls and simulated time, and checks its fill, cover,
 * label, sounds and the messages that reach a receiver. A Skill builds the UI world and wires the
 * button before showing it; a cooldown then starts from a press, ForceBtnClick or coolDown, and
 * ticks() moves it on in steps of 0.1 s. The fill is the state the tests lean on: below 1 the
 * button is cooling and refuses presses, at 1 it is ready unless disabled. Parameter tables cover
 * cooldown lengths, refills by the owner and the conditions under which a forced click fires.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/text/format.h"
#include "game/core/widgets/cooling_btn.h"
#include "tests/game/core/widgets/widget_fixture.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::UILabel;
using engine::UISprite;
using widget_test::Receiver;
using widget_test::UiWorld;

// A skill button: the radial fill on the object, a "cover" child and, when asked, a label.
struct Skill {
    UiWorld ui;
    Receiver* rx;
    GameObject* obj;
    CoolingBtn* btn;
    UISprite* fill;
    UISprite* cover;
    // Stays null when withLabel is false and goes to the button as it is, so tests built that way
    // must not read it.
    UILabel* label = nullptr;

    explicit Skill(bool withLabel = true, const std::string& soundfile = "") {
        rx = &ui.receiver({"OnSkill", "OnReady"});
        obj = &ui.widgetObject("skill1", 0, 0, false);
        fill = obj->getComponent<UISprite>();
        fill->setType(UISprite::Type::Filled);
        GameObject& c = engine::GameObject::create("cover", obj);
        cover = &c.addComponent<UISprite>("Common", "cover");
        if (withLabel) {
            label = &engine::GameObject::create("time", obj).addComponent<UILabel>("");
        }
        // Skill never assigns btn->cover: the child made above has to exist by now or by the time
        // the object is shown, because the button looks it up itself.
        btn = &obj->addComponent<CoolingBtn>();
        btn->target = &rx->gameObject();
        btn->progress = fill;
        btn->cooltimeLabel = label;
        btn->message = "OnSkill";
        btn->coolDone = "OnReady";
        btn->soundfile = soundfile;
        // Shown only after the target, fill, label and names are set, so whatever the button
        // prepares on being shown finds them in place. The step after it lets the world run once
        // before the test body starts.
        obj->setActive(true);
        ui.world.step();
    }
    // Runs `n` cooldown ticks of 0.1 s.
    void ticks(int n) { ui.world.step(n * 4); }
};

// Checks what the button collects by itself: the cover child, a collider and a sound named after
// soundfile. The label starts at alpha 0 because nothing is cooling yet.
TEST(CoolingBtn, CreationTakesCoverColliderSoundAndHidesTheLabel) {
    Skill s(true, "skill");
    EXPECT_EQ(s.btn->cover.get(), s.cover);
    EXPECT_TRUE(s.btn->boxcollider);
    ASSERT_TRUE(s.btn->btn_sound);
    EXPECT_EQ(s.btn->btn_sound->name(), "skill");
    EXPECT_FLOAT_EQ(s.label->alpha(), 0.0f);
    EXPECT_TRUE(s.btn->canClick());
}

TEST(CoolingBtn, PressWhenReadyFiresAndStartsTheCooldown) {
    Skill s;
    s.ui.tap(*s.obj);
    EXPECT_EQ(s.rx->count("OnSkill"), 1);
    // The receiver sees the name of the button's object as sender, so one target can tell several
    // buttons apart.
    EXPECT_EQ(s.rx->calls.front().sender, "skill1");
    EXPECT_FLOAT_EQ(s.fill->fillAmount(), 0.0f);
    EXPECT_FLOAT_EQ(s.cover->alpha(), 0.5f);
    EXPECT_FLOAT_EQ(s.label->alpha(), 1.0f);
    EXPECT_FALSE(s.btn->canClick());
    EXPECT_EQ(s.ui.playing("button"), 1) << "no own sound: the click sound";
    // A press while cooling does nothing but record the finger.
    s.ui.down(*s.obj);
    EXPECT_TRUE(s.btn->Btn_preessed);
    EXPECT_EQ(s.rx->count("OnSkill"), 1);
}

struct CoolCase {
    const char* name;
    float speed;
    float cooltime;
    // Equals cooltime / (speed * 0.1), since a tick adds 0.1 s times the speed. Booster gives 4.0
    // / (1.6 * 0.1) = 25 ticks, and Speed2 gives 10.0 / 0.2 = 50.
    int ticksToReady;
};

class CoolingBtnCooldown : public ::testing::TestWithParam<CoolCase> {};

TEST_P(CoolingBtnCooldown, FillReachesReadyAfterItsTicks) {
    const CoolCase& c = GetParam();
    Skill s;
    s.btn->cooltime = c.cooltime;
    s.btn->SetSpeed(c.speed);
    // Starts the cooldown from an empty fill without any pointer input, so no frames pass before
    // the ticks are counted.
    s.btn->ForceBtnClick();
    ASSERT_FLOAT_EQ(s.fill->fillAmount(), 0.0f);
    // Stopping one tick short pins the length from both sides: the button must still be cooling
    // here and be ready after exactly one more tick.
    s.ticks(c.ticksToReady - 1);
    EXPECT_LT(s.fill->fillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(s.label->alpha(), 1.0f);
    s.ticks(1);
    EXPECT_FLOAT_EQ(s.fill->fillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(s.label->alpha(), 0.0f);
    EXPECT_EQ(s.label->text(), "0.0");
    // The repeating call has to cancel itself on reaching 1, otherwise it would go on running on a
    // ready button.
    EXPECT_FALSE(s.btn->isInvoking("updateCooltime"));
    // The tick leaves the cover half dark; only clear, disable and OnFinished lift it.
    EXPECT_FLOAT_EQ(s.cover->alpha(), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Table, CoolingBtnCooldown,
                         ::testing::Values(CoolCase{"Speed1", 1.0f, 10.0f, 100},
                                           CoolCase{"Speed2", 2.0f, 10.0f, 50},
                                           CoolCase{"Short", 1.0f, 3.0f, 30},
                                           CoolCase{"Booster", 1.6f, 4.0f, 25}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CoolingBtn, PartCooldownCountsTheSecondsLeft) {
    Skill s;
    // The argument is the share already passed, not the share left. With the cooltime of 10 s, 0.5
    // gives a passedTime of 5.0 and leaves 5 s, which is 50 ticks.
    s.btn->coolDown(0.5f);
    EXPECT_FLOAT_EQ(s.fill->fillAmount(), 0.5f);
    EXPECT_FLOAT_EQ(s.btn->passedTime, 5.0f);
    EXPECT_FLOAT_EQ(s.cover->alpha(), 0.5f);
    EXPECT_FLOAT_EQ(s.label->alpha(), 1.0f);
    struct Step {
        int ticks;
        const char* shown;
    };
    // Each tick adds 0.1 s before the label is written.
    for (const Step st : {Step{1, "4.9"}, Step{9, "4.0"}, Step{25, "1.5"}, Step{14, "0.1"}}) {
        // The tick counts add up over the steps: 1, 10, 35 and 49 ticks in all, so the seconds
        // left are 5 - 0.1 = 4.9, then 4.0, 1.5 and 0.1. The fiftieth tick comes after the loop.
        s.ticks(st.ticks);
        EXPECT_EQ(s.label->text(), st.shown);
    }
    EXPECT_FALSE(s.btn->canClick());
    s.ticks(1);
    EXPECT_TRUE(s.btn->canClick()) << "ready after 50 ticks";
    EXPECT_EQ(s.label->text(), "0.0");
}

// The label, written only when the tenth it shows changes, reads at every tick as the formatter
// would write the seconds left, and comes back after something else wrote over it.
TEST(CoolingBtn, EveryTickShowsTheSecondsLeftAsFormatted) {
    // Pairs of speed and cooltime, several of which do not divide into whole ticks. With 3.0 and
    // 0.55 a tick covers 0.3 s, so the second one passes the end and the fill has to stop at 1 for
    // the label to match.
    const std::pair<float, float> runs[] = {{1.0f, 10.0f}, {1.2f, 7.3f}, {1.6f, 4.0f},
                                            {2.4f, 13.7f}, {0.7f, 2.5f}, {3.0f, 0.55f}};
    for (const auto& [speed, cooltime] : runs) {
        Skill s;
        s.btn->cooltime = cooltime;
        s.btn->SetSpeed(speed);
        s.btn->ForceBtnClick();
        // The limit of 400 only keeps a button that never gets ready from looping forever; the
        // longest run, 10 s at speed 1, needs 100 ticks.
        for (int tick = 0; tick < 400 && !s.btn->canClick(); ++tick) {
            s.ticks(1);
            // Works out the seconds left from the fill rather than from passedTime, so label and
            // fill are held to the same progress.
            const float left = cooltime - cooltime * s.fill->fillAmount();
            ASSERT_EQ(s.label->text(), engine::format("{0:F1}", left))
                << "speed " << speed << ", cooltime " << cooltime << ", tick " << tick;
            // Overwrites the label after the fourth tick. The next pass expects the right text
            // again, so the button must compare with what the label really holds and not just with
            // the last tenth it wrote.
            if (tick == 3) s.label->setText("?");
        }
        EXPECT_TRUE(s.btn->canClick());
    }
}

struct UnlabelledCase {
    const char* name;
    // 0: nothing, 1: coolDown(0), 2: clearCooldown().
    int refill;
    int ticksAfterRefill;
    bool readyAtEnd;
};

class CoolingBtnWithoutLabel : public ::testing::TestWithParam<UnlabelledCase> {};

// A button without a seconds label empties on a press and stays empty until its owner refills it.
TEST_P(CoolingBtnWithoutLabel, StaysEmptyUntilItsOwnerRefillsIt) {
    const UnlabelledCase& c = GetParam();
    Skill s(false);
    s.ui.tap(*s.obj);
    EXPECT_EQ(s.rx->count("OnSkill"), 1);
    EXPECT_FLOAT_EQ(s.fill->fillAmount(), 0.0f);
    // Without a label the press empties the fill but starts no repeating tick; the 120 ticks below
    // are longer than a full 10 s cooldown and must change nothing.
    EXPECT_FALSE(s.btn->isInvoking("updateCooltime"));
    s.ticks(120);
    EXPECT_FLOAT_EQ(s.fill->fillAmount(), 0.0f) << "no tick of its own";
    s.ui.tap(*s.obj);
    EXPECT_EQ(s.rx->count("OnSkill"), 1) << "an empty button refuses presses";
    // coolDown(0) keeps the fill empty but does start the tick, so readiness comes after 100 ticks
    // and not after 50. clearCooldown makes the button ready with no ticks at all.
    if (c.refill == 1) s.btn->coolDown(0.0f);
    if (c.refill == 2) s.btn->clearCooldown();
    s.ticks(c.ticksAfterRefill);
    EXPECT_EQ(s.btn->canClick(), c.readyAtEnd);
    s.ui.world.step(2);
    s.ui.tap(*s.obj);
    // The second tap backs up canClick with a real press: a ready button brings the count to 2, an
    // empty one leaves it at 1.
    EXPECT_EQ(s.rx->count("OnSkill"), c.readyAtEnd ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Table, CoolingBtnWithoutLabel,
                         ::testing::Values(UnlabelledCase{"NoRefill", 0, 100, false},
                                           UnlabelledCase{"CoolDownHalfway", 1, 50, false},
                                           UnlabelledCase{"CoolDownFull", 1, 100, true},
                                           UnlabelledCase{"Cleared", 2, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CoolingBtn, CoolDownWithoutLabelReachesReady) {
    Skill s(false);
    // A share of 0.8 leaves 0.2 * 10 s = 2 s, which is 20 ticks. Unlike a press, coolDown runs its
    // tick even when there is no label.
    s.btn->coolDown(0.8f);
    s.ticks(20);
    EXPECT_TRUE(s.btn->canClick());
    EXPECT_FALSE(s.btn->isInvoking("updateCooltime"));
}

TEST(CoolingBtn, FrozenPressSendsWithoutCooldownAndStillSounds) {
    Skill s;
    // Frozen before the tap, so the press itself takes the frozen path: the message goes out, but
    // the fill stays at 1.
    UiWorld::freeze(true);
    s.ui.tap(*s.obj);
    EXPECT_EQ(s.rx->count("OnSkill"), 1);
    EXPECT_TRUE(s.btn->canClick());
    EXPECT_EQ(s.ui.playing("button"), 1);
    EXPECT_FALSE(s.btn->Btn_preessed) << "lifted at once while frozen";
}

TEST(CoolingBtn, OwnSoundReplacesTheClick) {
    Skill s(true, "skill");
    s.ui.tap(*s.obj);
    EXPECT_EQ(s.ui.playing("skill"), 1);
    EXPECT_EQ(s.ui.playing("button"), 0);
}

struct ForceCase {
    const char* name;
    bool disabled;
    bool hidden;
    bool cooling;
    bool frozen;
    int messages;
    // Whether the fill is below 1 after the call. It is true for Cooling although nothing fires,
    // because the cooldown begun beforehand is still running.
    bool coolsAfter;
    int sounds;
};

class CoolingBtnForce : public ::testing::TestWithParam<ForceCase> {};

// Puts the button into one state, forces a click and compares messages, fill and click sounds.
// ForceBtnClick skips the pointer but not the checks: a disabled, hidden or cooling button sends
// nothing and makes no sound.
TEST_P(CoolingBtnForce, FiresOnlyWhenReadyShownAndEnabled) {
    const ForceCase& c = GetParam();
    Skill s;
    if (c.cooling) s.btn->coolDown(0.3f);
    if (c.disabled) s.btn->setDisable(true);
    if (c.hidden) s.obj->setActive(false);
    if (c.frozen) UiWorld::freeze(true);
    s.btn->ForceBtnClick();
    EXPECT_EQ(s.rx->count("OnSkill"), c.messages);
    EXPECT_EQ(s.fill->fillAmount() < 1.0f, c.coolsAfter);
    // Messages and fill are read straight after the call, while the sound is counted after one
    // step of the world.
    s.ui.world.step();
    EXPECT_EQ(s.ui.playing("button"), c.sounds);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CoolingBtnForce,
    ::testing::Values(ForceCase{"Ready", false, false, false, false, 1, true, 1},
                      ForceCase{"Frozen", false, false, false, true, 1, false, 1},
                      ForceCase{"Disabled", true, false, false, false, 0, false, 0},
                      ForceCase{"Hidden", false, true, false, false, 0, false, 0},
                      ForceCase{"Cooling", false, false, true, false, 0, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoolingBtn, ClearCooldownEndsItAtOnce) {
    Skill s;
    s.btn->ForceBtnClick();
    // Ten of the 100 ticks have passed, so the clear happens in the middle of a running cooldown.
    s.ticks(10);
    s.btn->clearCooldown();
    EXPECT_TRUE(s.btn->canClick());
    EXPECT_FLOAT_EQ(s.cover->alpha(), 1.0f);
    EXPECT_EQ(s.fill->color(), Color(219.0f / 255.0f, 51.0f / 255.0f, 17.0f / 255.0f, 1.0f));
    EXPECT_FLOAT_EQ(s.label->alpha(), 0.0f);
    EXPECT_FALSE(s.btn->isInvoking("updateCooltime"));
    // Goes past several tick times to show that no leftover tick touches the fill after the clear.
    s.ticks(5);
    EXPECT_TRUE(s.btn->canClick());
}

TEST(CoolingBtn, DisableHidesFillAndCoverAndRefusesPresses) {
    Skill s;
    s.btn->setDisable(true);
    EXPECT_FLOAT_EQ(s.cover->alpha(), 0.0f);
    EXPECT_FLOAT_EQ(s.fill->alpha(), 0.0f);
    EXPECT_FALSE(s.btn->boxcollider->enabled());
    // Calls the handler directly and so bypasses the switched-off collider: the button must refuse
    // the press by itself as well.
    s.btn->onPress(true);
    EXPECT_EQ(s.rx->count("OnSkill"), 0);
    s.btn->setDisable(false);
    EXPECT_FLOAT_EQ(s.cover->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(s.fill->alpha(), 1.0f);
    EXPECT_TRUE(s.btn->boxcollider->enabled());
}

TEST(CoolingBtn, EnablingDuringACooldownLeavesTheLabelHiddenWhileTheTickRuns) {
    Skill s;
    s.btn->ForceBtnClick();
    s.ticks(5);
    s.btn->setDisable(true);
    // Disabling does not stop the cooldown. The tick keeps its progress and goes on writing the
    // text, but nothing raises the label's alpha again until another cooldown starts.
    s.btn->setDisable(false);
    EXPECT_FLOAT_EQ(s.label->alpha(), 0.0f);
    s.ticks(5);
    EXPECT_FLOAT_EQ(s.label->alpha(), 0.0f);
    // Five ticks before the disable and five after it make 1 s, so 10 - 1 = 9.0 is written to the
    // hidden label.
    EXPECT_EQ(s.label->text(), "9.0");
    EXPECT_NEAR(s.fill->fillAmount(), 0.1f, 1e-4f);
}

TEST(CoolingBtn, TickStandsStillWhileFrozen) {
    Skill s;
    s.btn->ForceBtnClick();
    s.ticks(10);
    UiWorld::freeze(true);
    s.ticks(40);
    // Ten ticks of a 100 tick cooldown give 0.1, and the 40 frozen ones add nothing. Later ticks
    // go on from there to 0.2 instead of catching up.
    EXPECT_NEAR(s.fill->fillAmount(), 0.1f, 1e-4f);
    UiWorld::freeze(false);
    s.ticks(10);
    EXPECT_NEAR(s.fill->fillAmount(), 0.2f, 1e-4f);
}

// OnFinished is reached by name through sendMessage, so renaming the method would break such
// callers without a compile error.
TEST(CoolingBtn, OnFinishedByNameReportsAndFiresAgainWhenHeld) {
    Skill s;
    s.ui.down(*s.obj);
    ASSERT_EQ(s.rx->count("OnSkill"), 1);
    ASSERT_TRUE(s.btn->Btn_preessed);
    // Makes the button ready while the finger is still down; the press that OnFinished then fires
    // would be refused if it were still cooling.
    s.btn->clearCooldown();
    engine::sendMessage(*s.obj, "OnFinished");
    EXPECT_EQ(s.rx->count("OnReady"), 1);
    EXPECT_EQ(s.rx->count("OnSkill"), 2) << "the finger still down fires the ready button";
    EXPECT_FLOAT_EQ(s.fill->fillAmount(), 0.0f);

    // Disabled: no report, and the look of a disabled button.
    s.btn->clearCooldown();
    s.ui.up(*s.obj);
    s.ui.world.step(2);
    // Sets the field directly instead of calling setDisable, so the look checked below comes from
    // OnFinished alone. It leaves the cover at 0.3, where setDisable(true) takes it to 0.
    s.btn->Disabled = true;
    s.btn->OnFinished();
    EXPECT_EQ(s.rx->count("OnReady"), 1);
    EXPECT_FLOAT_EQ(s.fill->alpha(), 0.0f);
    EXPECT_FLOAT_EQ(s.cover->alpha(), 0.3f);
}

TEST(CoolingBtn, SlidingOntoAReadyButtonFiresIt) {
    Skill s;
    // A finger that went down elsewhere does not reach the button; one pressed on the button,
    // moved off and back, fires it again once it is ready.
    s.btn->clearCooldown();
    s.ui.down(*s.obj);
    ASSERT_EQ(s.rx->count("OnSkill"), 1);
    s.ui.moveTo({40.0f, 40.0f});
    EXPECT_FALSE(s.btn->Btn_preessed);
    // The first press began a cooldown, so it is cleared while the finger is away; otherwise the
    // return would meet a cooling button and fire nothing.
    s.btn->clearCooldown();
    s.ui.moveTo(UiWorld::pointOf(*s.obj));
    EXPECT_EQ(s.rx->count("OnSkill"), 2);
    EXPECT_TRUE(s.btn->Btn_preessed);
}

TEST(CoolingBtn, NoMessageNameSendsNothingButStillCools) {
    Skill s;
    // An empty message name only suppresses the sending; the cooldown starts as for any other
    // press.
    s.btn->message.clear();
    s.ui.tap(*s.obj);
    EXPECT_TRUE(s.rx->calls.empty());
    EXPECT_FALSE(s.btn->canClick());
}

}  // namespace
