/*
 * Checks five touch widgets: ToggleBtn, TouchEvent, TouchPanel, UiSwipe and ShowTip. Most tests
 * place a widget object in a UiWorld, set its fields, step the world and then press, move or lift
 * a finger on it; a few call onPress and onDrag directly. Results are read from the widget's
 * state, its sprite or label, the sounds playing and a Receiver, which records the messages sent
 * to it. A Receiver is given the message names it answers to, and widgets reach it through their
 * target field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/prefs.h"
#include "engine/physics/collider.h"
#include "game/core/data/translation.h"
#include "game/core/widgets/toggle_btn.h"
#include "tests/game/core/widgets/widget_fixture.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::SpriteImage;
using engine::UILabel;
using engine::UISprite;
using engine::Vec2;
using widget_test::Receiver;
using widget_test::UiWorld;

// ---- ToggleBtn

std::vector<SpriteImage> states(int n) {
    // Position i is the picture of toggleIdx i, so three images give toggle_off, toggle_on and
    // tab_on. n must not exceed 4, the length of names.
    std::vector<SpriteImage> out;
    const char* names[] = {"toggle_off", "toggle_on", "tab_on", "tab_off"};
    for (int i = 0; i < n; ++i) out.push_back({"Common", names[i]});
    return out;
}

// A toggle on `obj` that tells `rx` and walks the first `images` of the states above.
ToggleBtn& addToggle(GameObject& obj, Receiver& rx, int images) {
    // On an active object the toggle is added before its target and images are set, so callers
    // step the world before they look at the sprite.
    auto& t = obj.addComponent<ToggleBtn>();
    t.target = &rx.gameObject();
    t.Images = states(images);
    return t;
}

struct ToggleCase {
    const char* name;
    int images;
    // How many states the clicks walk. 0 means all the images; 2 with three images keeps to the
    // first two.
    int count;
    // False leaves the state where it is on a click.
    bool advance;
    // Expected toggleIdx after each tap. Its length also sets the number of taps.
    std::vector<int> afterClicks;
};

class ToggleCycle : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(ToggleCycle, ClicksWalkTheStates) {
    const ToggleCase& c = GetParam();
    UiWorld ui;
    Receiver& rx = ui.receiver({"OnClick"});
    // Created inactive, so that images, count and handler are in place before the toggle first
    // runs.
    GameObject& obj = ui.widgetObject("speed", 0, 0, false);
    auto& t = addToggle(obj, rx, c.images);
    t.toggleCount = c.count;
    t.CheckChangedForClick = c.advance;
    std::vector<int> seenByReceiver;
    // The message carries the toggle's object. Reading toggleIdx inside the handler shows that the
    // state had already moved on when the message was sent; a later read could not tell.
    rx.handle("OnClick", [&](GameObject& go) {
        seenByReceiver.push_back(go.getComponent<ToggleBtn>()->toggleIdx);
    });
    obj.setActive(true);
    ui.world.step();
    auto& sprite = *obj.getComponent<UISprite>();
    EXPECT_EQ(sprite.spriteName(), "toggle_off");
    std::vector<int> seen;
    for (std::size_t i = 0; i < c.afterClicks.size(); ++i) {
        ui.tap(obj);
        ui.world.step(9);  // past the toggle's tap
        seen.push_back(t.toggleIdx);
        EXPECT_EQ(sprite.image(), t.Images[static_cast<std::size_t>(t.toggleIdx)]);
    }
    EXPECT_EQ(seen, c.afterClicks);
    // The receiver reads the new state.
    EXPECT_EQ(seenByReceiver, c.afterClicks);
}

// Three images go 1, 2 and back to 0; a count of 2 goes 1, 0, 1. TabStaysPut remains at 0 but
// still sends a message for each tap, which is why the receiver's list is {0, 0} and not empty.
INSTANTIATE_TEST_SUITE_P(Table, ToggleCycle,
                         ::testing::Values(ToggleCase{"AllImages", 3, 0, true, {1, 2, 0, 1}},
                                           ToggleCase{"FirstTwoOnly", 3, 2, true, {1, 0, 1}},
                                           ToggleCase{"OnOff", 2, 0, true, {1, 0}},
                                           ToggleCase{"TabStaysPut", 3, 0, false, {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Writing the field differs from setDisable(true), which also switches the collider off. Here the
// tap arrives: state, picture and sound follow it, and just the message and the callback are held
// back.
TEST(ToggleBtn, DisabledToggleAdvancesAndSoundsButSendsNothing) {
    UiWorld ui;
    Receiver& rx = ui.receiver({"OnClick"});
    GameObject& obj = ui.widgetObject("auto");
    auto& t = addToggle(obj, rx, 2);
    int callbacks = 0;
    t.OnToggleCallback = [&](GameObject&) { ++callbacks; };
    ui.world.step();
    t.Disabled = true;  // the collider still takes the tap
    ui.tap(obj);
    EXPECT_EQ(t.toggleIdx, 1);
    EXPECT_EQ(obj.getComponent<UISprite>()->spriteName(), "toggle_on");
    EXPECT_EQ(rx.calls.size(), 0u);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(ui.playing("button"), 1);
}

TEST(ToggleBtn, CallbackRunsAfterTheMessageWithTheToggle) {
    UiWorld ui;
    std::vector<std::string> order;
    Receiver& rx = ui.receiver({});
    rx.handle("OnClick", [&](GameObject&) { order.push_back("message"); });
    GameObject& obj = ui.widgetObject("music");
    auto& t = addToggle(obj, rx, 2);
    t.soundOn = false;
    t.OnToggleCallback = [&](GameObject& go) {
        // Compares addresses, since the callback must get the toggle's own object.
        EXPECT_EQ(&go, &obj);
        order.push_back("callback");
    };
    ui.world.step();
    ui.tap(obj);
    EXPECT_EQ(order, (std::vector<std::string>{"message", "callback"}));
    // With soundOn false the tap is silent but the message and the callback still run.
    EXPECT_EQ(ui.playing("button"), 0);
}

TEST(ToggleBtn, SetCheckedShowsQuietlyEvenWhenDisabled) {
    UiWorld ui;
    Receiver& rx = ui.receiver({"OnClick"});
    GameObject& obj = ui.widgetObject("tab");
    auto& t = addToggle(obj, rx, 3);
    ui.world.step();
    // Switches the collider off too, so fingers no longer reach the toggle. setChecked does not
    // depend on that and still changes state and picture, without message or sound.
    t.setDisable(true);
    EXPECT_FALSE(obj.getComponent<engine::BoxCollider2D>()->enabled());
    t.setChecked(2);
    EXPECT_EQ(t.toggleIdx, 2);
    EXPECT_EQ(obj.getComponent<UISprite>()->spriteName(), "tab_on");
    ui.world.step();
    EXPECT_TRUE(rx.calls.empty());
    EXPECT_EQ(ui.playing("button"), 0);
    // Out of range: the state is kept but nothing is shown from outside the images.
    t.setChecked(7);
    EXPECT_EQ(obj.getComponent<UISprite>()->spriteName(), "tab_on");
    t.setDisable(false);
    EXPECT_TRUE(obj.getComponent<engine::BoxCollider2D>()->enabled());
}

TEST(ToggleBtn, ShowsItsStateWhenShownAgain) {
    UiWorld ui;
    GameObject& obj = ui.widgetObject("tab");
    auto& t = obj.addComponent<ToggleBtn>();
    t.Images = states(2);
    ui.world.step();
    // A direct write to toggleIdx, not setChecked, so the picture has to come from showing the
    // object again.
    t.toggleIdx = 1;
    obj.setActive(false);
    // An unrelated picture is put in while the object is hidden. Seeing toggle_on afterwards
    // proves that the toggle drew its state anew and that the sprite did not just keep an old one.
    obj.getComponent<UISprite>()->setSpriteName("white");
    obj.setActive(true);
    EXPECT_EQ(obj.getComponent<UISprite>()->spriteName(), "toggle_on");
}

// ---- TouchEvent

TEST(TouchEvent, SendsOnPressOrTintsWhilePressed) {
    // touchEvent chooses between two behaviours. True sends OnTouch when the finger goes down and
    // leaves the colour alone; false tints the sprite while pressed and sends nothing.
    struct Case {
        bool touchEvent;
        int messagesOnDown;
        bool tinted;
    };
    for (const Case c : {Case{true, 1, false}, Case{false, 0, true}}) {
        UiWorld ui;
        Receiver& rx = ui.receiver({"OnTouch"});
        GameObject& obj = ui.widgetObject("area");
        auto& te = obj.addComponent<TouchEvent>();
        te.target = &rx.gameObject();
        te.touchEvent = c.touchEvent;
        te.btn = obj.getComponent<UISprite>();
        te.pressedColor = {0.4f, 0.4f, 0.4f, 1.0f};
        ui.world.step();
        ui.down(obj);
        EXPECT_EQ(rx.count("OnTouch"), c.messagesOnDown);
        // Press follows the tint and not the finger: in the sending case it stays false even while
        // the finger is down.
        EXPECT_EQ(te.Press, c.tinted);
        EXPECT_EQ(te.btn->color(), c.tinted ? te.pressedColor : Color::white());
        ui.up(obj);
        EXPECT_EQ(rx.count("OnTouch"), c.messagesOnDown) << "a finger-up sends nothing";
        EXPECT_FALSE(te.Press);
        EXPECT_EQ(te.btn->color(), Color::white());
    }
}

TEST(TouchEvent, SetEnableSwitchesTheHitAreaAndTheLook) {
    UiWorld ui;
    GameObject& obj = ui.widgetObject("area");
    auto& te = obj.addComponent<TouchEvent>();
    te.btn = obj.getComponent<UISprite>();
    // The change is immediate, with no step needed: the collider goes off and the sprite drops to
    // half alpha. Enabling puts back both, with alpha at 1.
    te.setEnable(false);
    EXPECT_FALSE(obj.getComponent<engine::BoxCollider2D>()->enabled());
    EXPECT_FLOAT_EQ(te.btn->alpha(), 0.5f);
    te.setEnable(true);
    EXPECT_TRUE(obj.getComponent<engine::BoxCollider2D>()->enabled());
    EXPECT_FLOAT_EQ(te.btn->alpha(), 1.0f);
}

// ---- TouchPanel

// A touch panel tinting the object's own sprite green while pressed.
TouchPanel& addTouchPanel(GameObject& obj) {
    auto& tp = obj.addComponent<TouchPanel>();
    tp.btn = obj.getComponent<UISprite>();
    tp.pressedColor = {0.2f, 0.8f, 0.2f, 1.0f};
    return tp;
}

TEST(TouchPanel, TintsWhileTheFingerRestsOnIt) {
    UiWorld ui;
    // The two areas are 600 apart, so a finger on one is clear of the other.
    GameObject& obj = ui.widgetObject("pad", -300, 0);
    GameObject& other = ui.widgetObject("other", 300, 0);
    auto& tp = addTouchPanel(obj);
    // Switched off first, so that finding it on after the step shows that the panel turned it on.
    engine::Input::setMultiTouchEnabled(false);
    ui.world.step();
    EXPECT_TRUE(engine::Input::multiTouchEnabled());

    struct Step {
        const char* what;
        int action;  // 0 down on pad, 1 move to other, 2 move to empty, 3 move to pad, 4 up
        bool pressed;
    };
    const Vec2 empty{640.0f, 700.0f};
    // The steps share one world and one finger, so their order matters: each starts where the last
    // left off. The finger is not lifted until the end, so the tint must follow its position,
    // going when it leaves and returning when it comes back.
    for (const Step s :
         {Step{"down", 0, true}, Step{"onto another area", 1, false}, Step{"back", 3, true},
          Step{"onto nothing", 2, false}, Step{"back again", 3, true}, Step{"lifted", 4, false}}) {
        switch (s.action) {
            case 0:
                ui.down(obj);
                break;
            case 1:
                ui.moveTo(UiWorld::pointOf(other));
                break;
            case 2:
                ui.moveTo(empty);
                break;
            case 3:
                ui.moveTo(UiWorld::pointOf(obj));
                break;
            default:
                ui.upAt(UiWorld::pointOf(obj));
                break;
        }
        EXPECT_EQ(tp.Press, s.pressed) << s.what;
        EXPECT_EQ(tp.btn->color(), s.pressed ? tp.pressedColor : Color::white()) << s.what;
    }
}

TEST(TouchPanel, ASolidBoxInFrontTakesTheTouch) {
    UiWorld ui;
    GameObject& obj = ui.widgetObject("pad");
    auto& tp = addTouchPanel(obj);
    // The wall has a 3D collider and no parent, and it is placed at the pad's world position. The
    // pad must give way to it even though its own collider is a 2D one.
    GameObject& wall = engine::GameObject::create("wall");
    wall.addComponent<engine::BoxCollider>(engine::Vec3(10.0f, 10.0f, 10.0f));
    wall.transform().setPosition(obj.transform().position());
    ui.world.step();
    ui.down(obj);
    EXPECT_FALSE(tp.Press);
    // x and y pass through unchanged, and z is taken from the panel's own object.
    EXPECT_EQ(tp.Convert3DPos(3.0f, 4.0f), engine::Vec3(3.0f, 4.0f, obj.transform().position().z));
}

// ---- UiSwipe

// A wide page that reports its swipes to `rx`.
GameObject& swipePage(UiWorld& ui, Receiver& rx) {
    GameObject& obj = ui.widgetObject("page");
    // Large enough for the drags in these tests to stay on the page.
    obj.getComponent<engine::BoxCollider2D>()->setSize({1200.0f, 700.0f});
    obj.addComponent<UiSwipe>().target = &rx.gameObject();
    return obj;
}

struct SwipeCase {
    const char* name;
    // Each entry is the movement of one drag step from the last position, not from where the press
    // began.
    std::vector<Vec2> steps;  // screen pixels per drag step (y down)
    int rights;
    int lefts;
};

class Swipe : public ::testing::TestWithParam<SwipeCase> {};

TEST_P(Swipe, JudgesEachStepAndReportsOncePerPress) {
    const SwipeCase& c = GetParam();
    UiWorld ui;
    Receiver& rx = ui.receiver({"OnSwipeLeft", "OnSwipRight"});
    GameObject& obj = swipePage(ui, rx);
    ui.world.step();
    Vec2 at = UiWorld::pointOf(obj);
    engine::Input::pointerDown(0, at);
    // Lets the press be handled before the first drag step, as swipes are counted per press.
    ui.world.step();
    for (const Vec2 d : c.steps) {
        at = at + d;
        ui.moveTo(at);
    }
    ui.upAt(at);
    EXPECT_EQ(rx.count("OnSwipRight"), c.rights);
    EXPECT_EQ(rx.count("OnSwipeLeft"), c.lefts);
}

// A step of 20 across counts and one of 16 does not. With 20 across, 9 of height is still accepted
// and 12 is too steep. SlowThenQuick shows that steps are judged alone: 8, 8 and -30 add up to
// just -14, yet the last step by itself is a left swipe. In OncePerPress the first right swipe
// uses up the press, so the two steps after it report nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, Swipe,
    ::testing::Values(SwipeCase{"Right", {{20, 0}}, 1, 0}, SwipeCase{"Left", {{-20, 5}}, 0, 1},
                      SwipeCase{"RightAndDown", {{20, -9}}, 1, 0},
                      SwipeCase{"TooSteep", {{20, 12}}, 0, 0},
                      SwipeCase{"SmallStepsNeverSum", {{10, 6}, {10, 6}, {10, 6}}, 0, 0},
                      SwipeCase{"NotFarEnough", {{16, 0}}, 0, 0},
                      SwipeCase{"OncePerPress", {{20, 0}, {-20, 0}, {20, 0}}, 1, 0},
                      SwipeCase{"SlowThenQuick", {{8, 0}, {8, 0}, {-30, 2}}, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UiSwipe, ANewPressMaySwipeAgain) {
    UiWorld ui;
    Receiver& rx = ui.receiver({"OnSwipeLeft", "OnSwipRight"});
    GameObject& obj = swipePage(ui, rx);
    ui.world.step();
    // Two full presses with one left swipe each. The first uses up its own press, and the next
    // press must allow a swipe again, which makes two messages.
    for (int round = 0; round < 2; ++round) {
        const Vec2 at = UiWorld::pointOf(obj);
        engine::Input::pointerDown(0, at);
        ui.world.step();
        ui.moveTo(at + Vec2{-25.0f, 0.0f});
        ui.upAt(at + Vec2{-25.0f, 0.0f});
    }
    EXPECT_EQ(rx.count("OnSwipeLeft"), 2);
}

TEST(UiSwipe, ShortNamesOrNoTargetReportNothing) {
    UiWorld ui;
    Receiver& rx = ui.receiver({"x", "OnSwipRight"});
    GameObject& obj = ui.widgetObject("page");
    auto& sw = obj.addComponent<UiSwipe>();
    sw.target = &rx.gameObject();
    // The receiver does answer to "x", so an empty call list means that the widget refused the
    // one-letter name.
    sw.OnSwipRight = "x";
    sw.onPress(true);
    sw.onDrag({20.0f, 0.0f});
    EXPECT_TRUE(rx.calls.empty());
    EXPECT_TRUE(sw.swipeOk) << "nothing was sent, so the press may still swipe";
    // swipeOk is still true from the drag above, so it is the missing target alone that stops this
    // one.
    sw.target = nullptr;
    sw.OnSwipRight = "OnSwipRight";
    sw.onDrag({20.0f, 0.0f});
    EXPECT_TRUE(rx.calls.empty());
}

// ---- ShowTip

struct TipWorld {
    UiWorld ui;
    GameObject* obj;
    ShowTip* tip;
    // The language and the stored "tip" setting are in place before the widget is created. A
    // setting of 1 lets tips show and 0 switches them off.
    explicit TipWorld(int language = Translation::Korean, int tipPref = 1) {
        ui.gm->Launguage = language;
        ui.gm->lanuageInit();
        engine::Prefs::setInt("tip", tipPref);
        obj = &ui.widgetObject("robotIcon");
        tip = &obj->addComponent<ShowTip>();
        tip->tip = "시스템";
        ui.world.step();
    }
    // Finds the label inside the tip by its path under the widget's object. It returns null while
    // no tip is up, so callers assert on the result before using it.
    UILabel* text() const {
        GameObject* t = obj->find("showTip/Child/text");
        return t ? t->getComponent<UILabel>() : nullptr;
    }
};

struct TipCase {
    const char* name;
    int language;
    const char* shown;
    const char* font;
};

class ShowTipText : public ::testing::TestWithParam<TipCase> {};

TEST_P(ShowTipText, HoldingShowsTheTranslatedTipAndLiftingRemovesIt) {
    const TipCase& c = GetParam();
    TipWorld w(c.language);
    w.ui.down(*w.obj);
    ASSERT_TRUE(w.tip->showTip);
    EXPECT_EQ(w.tip->showTip->name(), "showTip");
    EXPECT_EQ(w.tip->showTip->parent(), w.obj);
    EXPECT_EQ(w.tip->showTip->transform().localPosition(), engine::Vec3());
    UILabel* text = w.text();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), c.shown);
    EXPECT_EQ(text->font(), c.font);
    // The tip needs a moment to reach its place, so the position is read after 0.15 s and not
    // right after the press. (0, 60, 0) is where it goes when x and y are left alone.
    w.ui.world.stepSeconds(0.15f);
    EXPECT_EQ(text->transform().localPosition(), engine::Vec3(0.0f, 60.0f, 0.0f));
    w.ui.up(*w.obj);
    // The widget's reference and the object tree are both checked, since clearing one would not
    // prove that the other is gone.
    EXPECT_FALSE(w.tip->showTip);
    EXPECT_EQ(w.obj->find("showTip"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShowTipText,
    ::testing::Values(TipCase{"Korean", Translation::Korean, "시스템", ""},
                      TipCase{"English", Translation::English, "System", ""},
                      TipCase{"Spanish", Translation::Spanish, "Sistema", "Font/Santos"},
                      TipCase{"Japanese", Translation::Japanese, "システム", "Font/Santos"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShowTip, TipsSwitchedOffShowNothing) {
    TipWorld w(Translation::Korean, 0);
    w.ui.down(*w.obj);
    EXPECT_FALSE(w.tip->showTip);
    EXPECT_EQ(w.obj->find("showTip"), nullptr);
}

TEST(ShowTip, DraggingOffRemovesTheTip) {
    TipWorld w;
    w.ui.down(*w.obj);
    ASSERT_TRUE(w.tip->showTip);
    // The finger moves away from the icon without lifting, which must end the tip just as lifting
    // does.
    w.ui.moveTo({30.0f, 30.0f});
    EXPECT_FALSE(w.tip->showTip);
    EXPECT_EQ(w.obj->find("showTip"), nullptr);
}

TEST(ShowTip, TopAnchorAndOwnPosition) {
    TipWorld w;
    // downpivot, x and y are set before the press, because the tip is built when the finger goes
    // down. Turning downpivot off anchors the text at its top, and x and y take the place of the
    // usual 0 and 60.
    w.tip->downpivot = false;
    w.tip->x = -40;
    w.tip->y = -90;
    w.ui.down(*w.obj);
    UILabel* text = w.text();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->pivot(), engine::Pivot::Top);
    w.ui.world.stepSeconds(0.15f);
    EXPECT_EQ(text->transform().localPosition(), engine::Vec3(-40.0f, -90.0f, 0.0f));
}

TEST(ShowTip, SecondPressKeepsOneTip) {
    TipWorld w;
    // Two presses with no lift between them, made by direct calls.
    w.tip->onPress(true);
    w.tip->onPress(true);
    // If the second press replaced the first tip, the step lets that removal finish before the
    // count.
    w.ui.world.step();
    int tips = 0;
    for (GameObject* c : w.obj->children()) tips += c->name() == "showTip" ? 1 : 0;
    EXPECT_EQ(tips, 1);
}

}  // namespace
