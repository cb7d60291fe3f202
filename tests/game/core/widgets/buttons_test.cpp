/*
 * Runs the two button widgets, BrelkoBtn and UiBtn, through taps, holds and drags in a small UI
 * world and checks what they send, play and show. A press changes the look and, where enabled,
 * starts a chain of repeats; the release restores the look and sends the button's message to its
 * target, after which further clicks are blocked for a moment. A Receiver writes down the messages
 * with sender and time, so tests can count them and measure gaps. Many cases are run for both
 * buttons, and freezing the game matters to several of them because parts of the timing follow
 * real time and others game time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/widgets/brelko_btn.h"
#include "tests/game/core/widgets/widget_fixture.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::UILabel;
using engine::UISprite;
using engine::Vec3;
using widget_test::Receiver;
using widget_test::UiWorld;

// Selects the component a table row is run with, so both buttons can share one test body.
enum class Kind { Brelko, Ui };

// The button's settings, followed by the number of messages and of click sounds that one tap must
// cause.
struct ClickCase {
    const char* name;
    Kind kind;
    bool pressedImage;
    bool buttonSize;
    bool soundOn;
    bool frozen;
    bool disabled;
    bool isButton;
    bool withTarget;
    int messages;
    int sounds;
};

class ButtonClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ButtonClick, SendsAndSoundsAsItsSettingsSay) {
    const ClickCase& c = GetParam();
    UiWorld ui;
    Receiver& rx = ui.receiver({"OnClick"});
    // Made inactive, so the settings below are complete before the button becomes active and takes
    // over its starting state.
    GameObject& obj = ui.widgetObject("okBtn", 0, 0, false);
    if (c.kind == Kind::Brelko) {
        auto& b = obj.addComponent<BrelkoBtn>();
        if (c.withTarget) b.target = &rx.gameObject();
        if (c.pressedImage) b.pressed = {"Common", "btn_blue_pressed"};
        b.ButtonSize = c.buttonSize;
        b.soundOn = c.soundOn;
        b.Disabled = c.disabled;
        b.IsButton = c.isButton;
    } else {
        // IsButton is not set for this kind, so that column of the table has no effect on its
        // rows.
        auto& b = obj.addComponent<UiBtn>();
        if (c.withTarget) b.target = &rx.gameObject();
        if (c.pressedImage) b.pressed = {"Common", "btn_blue_pressed"};
        b.ButtonSize = c.buttonSize;
        b.soundOn = c.soundOn;
        b.Disabled = c.disabled;
    }
    obj.setActive(true);
    ui.world.step();
    // Frozen only after one normal frame, so the button has been set up while the game was still
    // running.
    if (c.frozen) UiWorld::freeze(true);
    ui.tap(obj);
    EXPECT_EQ(rx.count("OnClick"), c.messages);
    EXPECT_EQ(ui.playing("button"), c.sounds);
    if (c.messages > 0) {
        ASSERT_FALSE(rx.calls.empty());
        // The receiver can tell several buttons apart by this name, as it is handed the object
        // that was tapped.
        EXPECT_EQ(rx.calls.front().sender, "okBtn") << "the button's own object is passed";
    }
}

// A message needs a target, and no row with a disabled button sends one. The sound follows rules
// of its own: BrelkoBtn stays silent with a pressed image, with soundOn off or in a frozen game,
// but sounds without a target. UiBtn sounds where ButtonSize is set and is silent without it.
INSTANTIATE_TEST_SUITE_P(
    Table, ButtonClick,
    ::testing::Values(
        //        name                     kind         img    size   sound  frozen disab  isBtn tgt
        //        msg snd
        ClickCase{"BrelkoPlain", Kind::Brelko, false, true, true, false, false, true, true, 1, 1},
        ClickCase{"BrelkoPressedImageSilent", Kind::Brelko, true, true, true, false, false, true,
                  true, 1, 0},
        ClickCase{"BrelkoSoundOff", Kind::Brelko, false, true, false, false, false, true, true, 1,
                  0},
        ClickCase{"BrelkoFrozenSendsSilently", Kind::Brelko, false, true, true, true, false, true,
                  true, 1, 0},
        ClickCase{"BrelkoDisabled", Kind::Brelko, false, true, true, false, true, true, true, 0, 0},
        ClickCase{"BrelkoNotAButton", Kind::Brelko, false, true, true, false, false, false, true, 0,
                  0},
        ClickCase{"BrelkoNoTargetStillSounds", Kind::Brelko, false, true, true, false, false, true,
                  false, 0, 1},
        ClickCase{"UiPlainIsSilent", Kind::Ui, false, false, true, false, false, true, true, 1, 0},
        ClickCase{"UiSizedSounds", Kind::Ui, false, true, true, false, false, true, true, 1, 1},
        ClickCase{"UiSizedFrozenSilent", Kind::Ui, false, true, true, true, false, true, true, 1,
                  0},
        ClickCase{"UiDisabled", Kind::Ui, false, true, true, false, true, true, true, 0, 0},
        ClickCase{"UiNoTarget", Kind::Ui, false, false, true, false, false, true, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the block after a click

struct BlockCase {
    // Two taps on the same button with a number of frames between them. One message means that the
    // second tap fell into the block.
    const char* name;
    Kind kind;
    bool frozen;
    int framesBetween;
    int messages;
};

class ButtonClickBlock : public ::testing::TestWithParam<BlockCase> {};

// Both taps are complete presses with a release, so a missing second message is due to the block
// and not to a half-finished click.
TEST_P(ButtonClickBlock, SecondClickWithinTheBlockIsIgnored) {
    const BlockCase& c = GetParam();
    UiWorld ui;
    Receiver& rx = ui.receiver({"OnClick"});
    GameObject& obj = ui.widgetObject("btn");
    if (c.kind == Kind::Brelko) {
        obj.addComponent<BrelkoBtn>().target = &rx.gameObject();
    } else {
        obj.addComponent<UiBtn>().target = &rx.gameObject();
    }
    ui.world.step();
    if (c.frozen) UiWorld::freeze(true);
    ui.tap(obj);
    ui.world.step(c.framesBetween);
    ui.tap(obj);
    EXPECT_EQ(rx.count("OnClick"), c.messages);
}

// Four frames are too short for the block in either kind and nine are enough. The frozen rows that
// expect a second click wait twelve frames.
INSTANTIATE_TEST_SUITE_P(
    Table, ButtonClickBlock,
    ::testing::Values(BlockCase{"BrelkoWithin", Kind::Brelko, false, 4, 1},
                      BlockCase{"BrelkoAfter", Kind::Brelko, false, 9, 2},
                      BlockCase{"UiWithin", Kind::Ui, false, 4, 1},
                      BlockCase{"UiAfter", Kind::Ui, false, 9, 2},
                      // In a popup that froze the game the block still ends after 0.2 s of
                      // real time, so the button takes its next click.
                      BlockCase{"BrelkoFrozenWithin", Kind::Brelko, true, 4, 1},
                      BlockCase{"BrelkoFrozenAfter", Kind::Brelko, true, 12, 2},
                      BlockCase{"UiFrozenAfter", Kind::Ui, true, 12, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrelkoBtn, BlockEndsEvenWhenTheButtonsTweensAreKilled) {
    UiWorld ui;
    Receiver& rx = ui.receiver({"OnClick"});
    GameObject& obj = ui.widgetObject("btn");
    obj.addComponent<BrelkoBtn>().target = &rx.gameObject();
    ui.world.step();
    ui.tap(obj);
    // Removes all running tweens, as a closing popup might. If the end of the block hung on one of
    // them, the button would ignore clicks from here on.
    engine::tweens().killAll();
    ui.world.step(10);
    ui.tap(obj);
    EXPECT_EQ(rx.count("OnClick"), 2);
}

// ---- long press

struct HoldCase {
    const char* name;
    Kind kind;
};

class LongPress : public ::testing::TestWithParam<HoldCase> {};

// Both buttons carry these two settings under the same names, so one template serves them.
template <class Button>
void addHoldButton(GameObject& obj, Receiver& rx) {
    auto& b = obj.addComponent<Button>();
    b.target = &rx.gameObject();
    b.longPressEnable = true;
}

// A button "plus" of the given kind that repeats its message to `rx` while held.
GameObject& holdButton(UiWorld& ui, Receiver& rx, Kind kind) {
    // The object is active from the start, so the long press is switched on afterwards. That is
    // early enough, as it matters first when the button is pressed.
    GameObject& obj = ui.widgetObject("plus");
    if (kind == Kind::Brelko) {
        addHoldButton<BrelkoBtn>(obj, rx);
    } else {
        addHoldButton<UiBtn>(obj, rx);
    }
    return obj;
}

TEST_P(LongPress, RepeatsFasterTheLongerItIsHeld) {
    const HoldCase& c = GetParam();
    UiWorld ui;
    Receiver& rx = ui.receiver({"OnClick"});
    GameObject& obj = holdButton(ui, rx, c.kind);
    ui.world.step();
    ui.down(obj);
    // Real time is the measure for the hold, the same clock the receiver's times are compared
    // with.
    const float pressedAt = engine::Time::realtimeSinceStartup();
    ui.world.stepSeconds(3.2f);
    // A copy, because the release further down adds another message that doesn't belong to the
    // repeats.
    const auto calls = rx.calls;
    ASSERT_GE(calls.size(), 10u);

    // The first repeat after 0.5 s, then each wait chosen by how long it had been held.
    const float frame = ui.world.dt();
    EXPECT_NEAR(calls[0].at - pressedAt, 0.5f, frame + 1e-3f);
    bool saw[3] = {false, false, false};
    for (std::size_t i = 1; i < calls.size(); ++i) {
        // The length of a wait is decided when the previous repeat goes out, so the hold is
        // measured at that one and not at the current one.
        const float held = calls[i - 1].at - pressedAt;
        const float gap = calls[i].at - calls[i - 1].at;
        // The steps are 0.2 s below 1.5 s of holding, 0.1 s below 2.5 s and 0.05 s after that. A
        // repeat at 0.7 s is followed by one near 0.9 s, a repeat at 2.0 s by one near 2.1 s. One
        // frame of tolerance is allowed, since a repeat can go out only on a frame.
        const float expected = held < 1.5f ? 0.2f : (held < 2.5f ? 0.1f : 0.05f);
        EXPECT_NEAR(gap, expected, frame + 1e-3f) << "repeat " << i << " held " << held;
        // Comparing floats for equality works here because expected is one of these very literals
        // and not the result of a calculation.
        saw[expected == 0.2f ? 0 : (expected == 0.1f ? 1 : 2)] = true;
    }
    // The 3.2 s of holding must have passed through all three speeds, or part of the rule would
    // have gone unchecked.
    EXPECT_TRUE(saw[0] && saw[1] && saw[2]);
    // Every repeat goes through sendEvent, with the click sound.
    EXPECT_GE(ui.playing("button"), 1);

    // Lifting the finger over the button clears the repeat flag before the click arrives, so
    // the click sends once more; then the repeats stop.
    const std::size_t before = rx.calls.size();
    ui.up(obj);
    EXPECT_EQ(rx.calls.size(), before + 1);
    ui.world.stepSeconds(1.0f);
    // A second without further messages shows that the chain has ended and is not just between two
    // repeats.
    EXPECT_EQ(rx.calls.size(), before + 1);
}

TEST_P(LongPress, QuickSecondPressStartsOneFreshChain) {
    const HoldCase& c = GetParam();
    UiWorld ui;
    Receiver& rx = ui.receiver({"OnClick"});
    GameObject& obj = holdButton(ui, rx, c.kind);
    ui.world.step();
    ui.down(obj);
    // Shorter than the 0.5 s before the first repeat, so the first press yields one click and no
    // repeat.
    ui.world.stepSeconds(0.2f);
    ui.up(obj);  // a click
    ui.world.stepSeconds(0.1f);
    // The first press lies about 0.3 s back. Had its chain survived, it would send around 0.2 s
    // from now. Finding the next message only after 0.5 s shows that the old chain is gone.
    ui.down(obj);
    const float secondPress = engine::Time::realtimeSinceStartup();
    ui.world.stepSeconds(1.0f);
    ASSERT_GE(rx.calls.size(), 2u);
    // The click, then repeats of the second press only, 0.5 s after it and 0.2 s apart.
    EXPECT_LT(rx.calls[0].at, secondPress);
    EXPECT_NEAR(rx.calls[1].at - secondPress, 0.5f, 0.03f);
    // Equal gaps of 0.2 s rule out two chains running side by side, whose messages would fall
    // between each other.
    for (std::size_t i = 2; i < rx.calls.size(); ++i)
        EXPECT_NEAR(rx.calls[i].at - rx.calls[i - 1].at, 0.2f, 0.03f);
}

TEST_P(LongPress, StandsStillWhileTheGameIsFrozen) {
    const HoldCase& c = GetParam();
    UiWorld ui;
    Receiver& rx = ui.receiver({"OnClick"});
    GameObject& obj = holdButton(ui, rx, c.kind);
    ui.world.step();
    // Frozen before the press, so the wait for the first repeat begins while game time stands
    // still.
    UiWorld::freeze(true);
    ui.down(obj);
    ui.world.stepSeconds(2.0f);
    EXPECT_EQ(rx.calls.size(), 0u);
    UiWorld::freeze(false);
    // The two frozen seconds don't count towards the 0.5 s wait. After 0.45 s of running time it
    // is still open, and the next 0.075 s take it to 0.525 s and over the mark.
    ui.world.stepSeconds(0.45f);
    EXPECT_EQ(rx.calls.size(), 0u);
    ui.world.stepSeconds(0.075f);
    EXPECT_EQ(rx.calls.size(), 1u);
    // The hold is measured on real time, frozen seconds included: past 2.5 s, so the next
    // repeat follows 0.05 s later.
    ui.world.stepSeconds(0.05f);
    EXPECT_EQ(rx.calls.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Table, LongPress,
                         ::testing::Values(HoldCase{"Brelko", Kind::Brelko},
                                           HoldCase{"Ui", Kind::Ui}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- pressed look

struct BrelkoLook {
    // Declared first, as the pointers below refer to objects living in this world.
    UiWorld ui;
    Receiver* rx;
    GameObject* obj;
    BrelkoBtn* btn;
    UISprite* sprite;
    UILabel* label;

    // Builds one button with recognisable colours and sizes. With a pressed image the press swaps
    // the picture; without one it tints and bounces.
    explicit BrelkoLook(bool pressedImage, bool changeColors = true) {
        rx = &ui.receiver({"OnClick"});
        obj = &ui.widgetObject("btn", 0, 0, false);
        // A z that differs from x and y makes visible that the bounce treats it differently. With
        // the same value on all axes a lost z could go unnoticed.
        obj->transform().setLocalScale(Vec3(2.0f, 2.0f, 3.0f));
        sprite = obj->getComponent<UISprite>();
        // Sprite and label are coloured before the button is added and activated, because it takes
        // the colours it finds as its resting look.
        sprite->setColor({0.9f, 0.9f, 0.9f, 1.0f});
        GameObject& text = engine::GameObject::create("text", obj);
        label = &text.addComponent<UILabel>("OK");
        label->setColor({1.0f, 1.0f, 0.0f, 1.0f});
        btn = &obj->addComponent<BrelkoBtn>();
        btn->target = &rx->gameObject();
        btn->ChangeTextColor = changeColors;
        btn->ChangeImageColor = changeColors;
        btn->changedColor = {0.0f, 0.0f, 1.0f, 1.0f};
        btn->pressedColor = {0.5f, 0.5f, 0.5f, 1.0f};
        if (pressedImage) btn->pressed = {"Common", "btn_blue_pressed"};
        obj->setActive(true);
        ui.world.step();
    }
};

// The names are close: originalColor is the label's colour and originColor the sprite's. Scale and
// picture are remembered too, as the later restores go back to these values.
TEST(BrelkoBtn, TakesItsRestingLookWhenCreated) {
    BrelkoLook b(true);
    EXPECT_EQ(b.btn->label.get(), b.label);
    EXPECT_EQ(b.btn->uiSprite.get(), b.sprite);
    EXPECT_EQ(b.btn->originalColor, Color(1.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(b.btn->originColor, Color(0.9f, 0.9f, 0.9f, 1.0f));
    EXPECT_EQ(b.btn->normal, (engine::SpriteImage{"Common", "btn_blue"}));
    EXPECT_EQ(b.btn->scale, Vec3(2.0f, 2.0f, 3.0f));
    EXPECT_TRUE(b.btn->boxcollider);
}

TEST(BrelkoBtn, PressTintsAndBouncesReleaseRestores) {
    BrelkoLook b(false);
    b.ui.down(*b.obj);
    EXPECT_EQ(b.label->color(), Color(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(b.sprite->color(), Color(0.5f, 0.5f, 0.5f, 1.0f));
    // The tint is there with the press itself, but the bounce is a movement and needs this time to
    // reach 2.0 * 1.04 = 2.08.
    b.ui.world.stepSeconds(0.15f);
    // The bounce: x and y grow by scalerate, z becomes 1.
    EXPECT_NEAR(b.obj->transform().localScale().x, 2.0f * 1.04f, 1e-4f);
    EXPECT_NEAR(b.obj->transform().localScale().y, 2.0f * 1.04f, 1e-4f);
    EXPECT_FLOAT_EQ(b.obj->transform().localScale().z, 1.0f);
    b.ui.up(*b.obj);
    EXPECT_EQ(b.label->color(), Color(1.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(b.sprite->color(), Color(0.9f, 0.9f, 0.9f, 1.0f));
    // The colours are back immediately, while the scale needs time to return. z has to go from 1
    // back to 3 with it.
    b.ui.world.stepSeconds(0.15f);
    EXPECT_EQ(b.obj->transform().localScale(), Vec3(2.0f, 2.0f, 3.0f)) << "the full scale back";
    EXPECT_EQ(b.rx->count("OnClick"), 1);
}

// The pressed image takes the place of the other two effects, although the colour changes are
// switched on.
TEST(BrelkoBtn, PressedImageSwapsWithoutTintOrBounce) {
    BrelkoLook b(true);
    b.ui.down(*b.obj);
    EXPECT_EQ(b.sprite->spriteName(), "btn_blue_pressed");
    EXPECT_EQ(b.sprite->color(), Color(0.9f, 0.9f, 0.9f, 1.0f));
    b.ui.world.stepSeconds(0.15f);
    EXPECT_EQ(b.obj->transform().localScale(), Vec3(2.0f, 2.0f, 3.0f));
    b.ui.up(*b.obj);
    EXPECT_EQ(b.sprite->spriteName(), "btn_blue");
}

TEST(BrelkoBtn, DraggingOffRestoresTheLookAndGivesNoClick) {
    BrelkoLook b(true);
    b.btn->longPressEnable = true;
    b.ui.down(*b.obj);
    ASSERT_EQ(b.sprite->spriteName(), "btn_blue_pressed");
    // A running hold shows as a press time above 0, so the 0 after the drag proves that the hold
    // was ended.
    ASSERT_GT(b.btn->pressTime, 0.0f);
    // Far off the button (it sits at the centre of the screen).
    b.ui.moveTo({40.0f, 40.0f});
    EXPECT_EQ(b.sprite->spriteName(), "btn_blue");
    EXPECT_EQ(b.label->color(), Color(1.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(b.btn->pressTime, 0.0f);
    // Longer than the 0.5 s to the first repeat, so a chain left running would have sent by now.
    // The release far from the button must not count as a click either.
    b.ui.world.stepSeconds(1.0f);
    b.ui.upAt({40.0f, 40.0f});
    EXPECT_EQ(b.rx->count("OnClick"), 0) << "no repeat after the drag-out and no click";
}

// Calls the handlers directly, because with its collider off the button gets no press from the
// pointer. Neither a late release nor a drag-out may put the resting look back over the dimmed
// one.
TEST(BrelkoBtn, DisabledLookStaysThroughReleaseAndDragOut) {
    struct Case {
        bool pressedImage;
        bool changeColors;
    };
    // Covers the ways a press can show: tint and bounce, bounce without colours, and swapped
    // image, as each is restored differently.
    for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}}) {
        BrelkoLook b(c.pressedImage, c.changeColors);
        b.btn->setDisable(true);
        EXPECT_FLOAT_EQ(b.sprite->alpha(), 0.5f);
        EXPECT_FALSE(b.btn->boxcollider->enabled());
        b.btn->onPress(false);
        EXPECT_FLOAT_EQ(b.sprite->alpha(), 0.5f);
        b.btn->OnDragOut();
        EXPECT_FLOAT_EQ(b.sprite->alpha(), 0.5f);
        b.btn->setEnabled(true);
        EXPECT_FLOAT_EQ(b.sprite->alpha(), 1.0f);
        EXPECT_TRUE(b.btn->boxcollider->enabled());
        EXPECT_FALSE(b.btn->Disabled);
        // With this off the button is still disabled but keeps its full alpha, so the look alone
        // doesn't tell the state.
        b.btn->alphaOndisable = false;
        b.btn->setEnabled(false);
        EXPECT_FLOAT_EQ(b.sprite->alpha(), 1.0f);
        EXPECT_TRUE(b.btn->Disabled);
    }
}

TEST(BrelkoBtn, DisabledButtonCannotBeTapped) {
    BrelkoLook b(false);
    b.btn->setDisable(true);
    // The tap itself is refused because the collider is off, so the button doesn't even have to
    // ignore it.
    EXPECT_FALSE(engine::UIAutomation::tapObject(*b.obj));
    b.ui.world.step();
    EXPECT_EQ(b.rx->count("OnClick"), 0);
}

// With IsButton off, a press changes no picture, starts no hold and sends nothing. SetFocus is
// called by code and not by the pointer, and keeps working.
TEST(BrelkoBtn, NotAButtonReactsOnlyToItsSetters) {
    BrelkoLook b(true);
    b.btn->IsButton = false;
    b.btn->longPressEnable = true;
    b.ui.down(*b.obj);
    EXPECT_EQ(b.sprite->spriteName(), "btn_blue");
    EXPECT_FLOAT_EQ(b.btn->pressTime, 0.0f);
    b.ui.world.stepSeconds(1.0f);
    b.ui.up(*b.obj);
    EXPECT_EQ(b.rx->count("OnClick"), 0);
    b.btn->focusedColor = {0.2f, 0.3f, 0.4f, 1.0f};
    b.btn->SetFocus(true);
    EXPECT_EQ(b.sprite->color(), Color(0.2f, 0.3f, 0.4f, 1.0f));
    b.btn->SetFocus(false);
    EXPECT_EQ(b.sprite->color(), Color(0.9f, 0.9f, 0.9f, 1.0f));
}

TEST(BrelkoBtn, FocusedLookComesBackAfterARelease) {
    BrelkoLook b(false);
    b.btn->focusedColor = {0.2f, 0.3f, 0.4f, 1.0f};
    b.btn->SetFocus(true);
    // Press and release would normally end in the resting colour. While the focus is set, the
    // release has to go back to the focused colour.
    b.ui.tap(*b.obj);
    EXPECT_EQ(b.sprite->color(), Color(0.2f, 0.3f, 0.4f, 1.0f));
}

TEST(BrelkoBtn, KeepIsClearedWhenDestroyed) {
    UiWorld ui;
    GameObject& obj = ui.widgetObject("btn");
    auto& b = obj.addComponent<BrelkoBtn>();
    EXPECT_FALSE(b.keep.has_value());
    b.keep.emplace();
    (*b.keep)["a"] = "b";
    auto* keep = &*b.keep;
    // Called directly and not through the destruction of the object, so the map still exists and
    // can be looked at through the pointer taken before.
    b.onDestroy();
    EXPECT_TRUE(keep->empty());
}

// The popup is the parent of the button as well as its target, so the button is destroyed while it
// is sending its own message. Nothing after that call may use the button.
TEST(BrelkoBtn, HandlerThatDestroysTheButtonIsSafe) {
    UiWorld ui;
    GameObject& popup = ui.widgetObject("popup");
    auto& closer = popup.addComponent<Receiver>(std::vector<std::string>{});
    closer.handle("OnClick", [&popup](GameObject&) { engine::destroy(popup); });
    GameObject& obj = engine::GameObject::create("btn", &popup);
    obj.addComponent<UISprite>("Common", "btn_blue").setDepth(5);
    obj.addComponent<engine::BoxCollider2D>(engine::Vec2(100.0f, 40.0f));
    auto& b = obj.addComponent<BrelkoBtn>();
    b.target = &popup;
    // Lets the message come from the repeat chain instead of a click, so the chain too loses its
    // button in the middle of its run.
    b.longPressEnable = true;
    ui.world.step();
    engine::Ref<GameObject> ref(&popup);
    ui.down(obj);
    // Just over the 0.5 s of the first repeat, which sends OnClick and thereby destroys the popup.
    // The reference must then read as empty.
    ui.world.stepSeconds(0.6f);
    EXPECT_FALSE(ref);
    // Gives anything that the destroyed button left behind the time to run.
    ui.world.stepSeconds(0.5f);
}

// ---- UiBtn look

TEST(UiBtn, PressLookIsUndoneTheFrameAfterTheRelease) {
    UiWorld ui;
    GameObject& obj = ui.widgetObject("tab", 0, 0, false);
    auto& sprite = *obj.getComponent<UISprite>();
    auto& label = engine::GameObject::create("text", &obj).addComponent<UILabel>("Tab");
    label.setColor(Color::white());
    auto& b = obj.addComponent<UiBtn>();
    b.ChangePressImageColor = true;
    b.ButtonSize = true;
    b.pressed = {"Common", "btn_blue_pressed"};
    b.normal = {"Common", "btn_blue"};
    obj.setActive(true);
    ui.world.step();
    EXPECT_EQ(b.scale, Vec3::one());

    ui.down(obj);
    // Tint, bounce and image swap together.
    EXPECT_EQ(label.color(), Color(0.0f, 117.0f / 255.0f, 254.0f / 255.0f, 1.0f));
    EXPECT_EQ(sprite.color(), Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(sprite.spriteName(), "btn_blue_pressed");
    ui.world.stepSeconds(0.15f);
    EXPECT_NEAR(obj.transform().localScale().x, 1.1f, 1e-4f);

    // The release is fed straight into the input, so the frames after it can be stepped and looked
    // at one at a time.
    engine::Input::pointerUp(0, UiWorld::pointOf(obj));
    ui.world.step();
    EXPECT_EQ(sprite.spriteName(), "btn_blue_pressed") << "the release restores a frame later";
    ui.world.step();
    EXPECT_EQ(sprite.spriteName(), "btn_blue");
    EXPECT_EQ(label.color(), Color::white());
    EXPECT_EQ(sprite.color(), Color::white());
    ui.world.stepSeconds(0.15f);
    // The scale comes back as a movement, well after the image and the colours.
    EXPECT_EQ(obj.transform().localScale(), Vec3::one());
}

// The usual delay before the look is restored would never end in a frozen game, as in a popup that
// pauses it. Here the normal image has to be back by the end of the release.
TEST(UiBtn, FrozenReleaseRestoresAtOnce) {
    UiWorld ui;
    GameObject& obj = ui.widgetObject("tab");
    auto& sprite = *obj.getComponent<UISprite>();
    auto& b = obj.addComponent<UiBtn>();
    b.pressed = {"Common", "btn_blue_pressed"};
    b.normal = {"Common", "btn_blue"};
    ui.world.step();
    UiWorld::freeze(true);
    ui.down(obj);
    EXPECT_EQ(sprite.spriteName(), "btn_blue_pressed");
    ui.up(obj);
    EXPECT_EQ(sprite.spriteName(), "btn_blue");
}

TEST(UiBtn, DisabledLookAndColorOnlyLook) {
    UiWorld ui;
    GameObject& obj = ui.widgetObject("tab", 0, 0, false);
    auto& sprite = *obj.getComponent<UISprite>();
    auto& label = engine::GameObject::create("text", &obj).addComponent<UILabel>("Tab");
    label.setColor({0.3f, 0.3f, 0.3f, 1.0f});
    auto& b = obj.addComponent<UiBtn>();
    obj.setActive(true);
    ui.world.step();

    // Dims label and sprite without touching the Disabled flag or the collider, so the button
    // looks off but can still be pressed. setDisable below does both.
    b.setColorDisable(true);
    EXPECT_FLOAT_EQ(label.alpha(), 0.5f);
    EXPECT_FLOAT_EQ(sprite.alpha(), 0.5f);
    EXPECT_FALSE(b.Disabled);
    EXPECT_TRUE(b.boxcollider->enabled());
    b.setColorDisable(false);

    b.setDisable(true);
    EXPECT_TRUE(b.Disabled);
    EXPECT_FALSE(b.boxcollider->enabled());
    EXPECT_FLOAT_EQ(label.alpha(), 0.5f);
    EXPECT_FLOAT_EQ(sprite.alpha(), 0.5f);
    // A disabled button ignores a press and its release entirely.
    b.onPress(true);
    EXPECT_FLOAT_EQ(b.pressTime, 0.0f);
    b.setDisable(false);
    EXPECT_FLOAT_EQ(label.alpha(), 1.0f);
    // Enabling restores the label's own grey and not a fixed white, so the colour it had at the
    // start was remembered.
    EXPECT_EQ(label.color(), Color(0.3f, 0.3f, 0.3f, 1.0f));
}

// The release happens away from the button it started on, and UiBtn must send nothing for it, just
// as with BrelkoBtn.
TEST(UiBtn, DraggingOffGivesNoClick) {
    UiWorld ui;
    Receiver& rx = ui.receiver({"OnClick"});
    GameObject& obj = ui.widgetObject("tab");
    obj.addComponent<UiBtn>().target = &rx.gameObject();
    ui.world.step();
    ui.down(obj);
    ui.moveTo({40.0f, 40.0f});
    ui.upAt({40.0f, 40.0f});
    EXPECT_EQ(rx.count("OnClick"), 0);
}

}  // namespace
