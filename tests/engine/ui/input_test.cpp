/*
 * Checks how pointer, hover and key input becomes UI events, which object a screen point hits, and
 * how screen and world positions map. Input is queued first and handled in the next world.step(),
 * so tests queue, step and then read. The fixture's buttons write lines such as "ok press" to the
 * shared events list, and the order of those lines is what many checks rest on. Raycasts are
 * answered straight away and need no step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/automation.h"
#include "engine/ui/input.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::Input;
using engine::UIAutomation;
using engine::Vec2;
using Strings = std::vector<std::string>;

class UIInputTest : public ::testing::Test, public uitest::UIFixture {};

TEST_F(UIInputTest, ReleaseComesBeforeTheClick) {
    auto& p = panel("popup", 1);
    button(p, "ok", {0, 0}, {200, 80}, 1);
    // The result says that the path could be tapped, not that the click has happened.
    EXPECT_TRUE(UIAutomation::tap("UI Root/Camera/popup/ok"));
    EXPECT_TRUE(events.empty());  // taken in the next frame
    world.step();
    // The release is reported before the click, so code reacting to a click can rely on the button
    // being up already.
    EXPECT_EQ(events, (Strings{"ok press", "ok release", "ok click"}));
}

TEST_F(UIInputTest, NoClickWhenReleasedElsewhere) {
    auto& p = panel("popup", 1);
    button(p, "a", {-200, 0}, {100, 100}, 1);
    button(p, "b", {200, 0}, {100, 100}, 1);
    // Four steps from -200 to 200 stop at -100, 0, 100 and 200. Button "a" ends at -150 and "b"
    // begins at 150, so the two middle stops are over neither.
    UIAutomation::drag(screen({-200, 0}), screen({200, 0}), 4);
    world.step();
    // Steps of 100: the first leaves "a", the last reaches "b".
    EXPECT_EQ(events, (Strings{"a press", "a dragstart", "a dragout", "a drag", "a drag", "a drag",
                               "b dragover", "a drag", "b drop:a", "a dragend", "a release"}));
    events.clear();
    // Leaving and coming back over the pressed button still clicks.
    Input::pointerDown(0, screen({-200, 0}));
    Input::pointerMove(0, screen({0, 0}));
    // What counts is where the pointer goes up: -190 is inside "a" again, so the excursion to 0
    // does not cancel the click.
    Input::pointerMove(0, screen({-190, 0}));
    Input::pointerUp(0, screen({-190, 0}));
    world.step();
    // Guards the calls below, which read the end of the list. With a press, release and click
    // expected, the last two lines are release and click.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "a click");
    EXPECT_EQ(events[events.size() - 2], "a release");
}

// Every hover change as "<object> over" / "<object> out".
class HoverLog : public engine::Behaviour, public engine::UIEventHandler {
  public:
    // The log is borrowed from the test, and both buttons write to the same one, so the order of
    // hovers between them is kept.
    explicit HoverLog(Strings* log) : log_(log) {}
    void onHover(bool over) override { log_->push_back(name() + (over ? " over" : " out")); }

  private:
    Strings* log_;
};

// One pointer sequence with the hover changes it must cause and the object that is hovered at the
// end.
struct HoverCase {
    const char* name;
    std::function<void(const std::function<Vec2(float)>&)> act;  // given: world x -> screen
    Strings expected;
    const char* hoveredAfter;  // "" for none
};

// Keeps the fixture's world and adds the table row as a parameter, so each sequence runs on a new
// UI tree with no hover left from another.
class HoverSequences : public UIInputTest, public ::testing::WithParamInterface<HoverCase> {};

TEST_P(HoverSequences, EveryOverHasItsOut) {
    const HoverCase& c = GetParam();
    auto& p = panel("popup", 1);
    Strings hovers;
    // The buttons span -250 to -150 and 150 to 250, so x 0 in the sequences is over neither.
    button(p, "a", {-200, 0}, {100, 100}, 1).addComponent<HoverLog>(&hovers);
    button(p, "b", {200, 0}, {100, 100}, 1).addComponent<HoverLog>(&hovers);
    // The sequences are written in world x and turned into screen points here, at height 0.
    c.act([](float x) { return screen({x, 0}); });
    world.step();
    EXPECT_EQ(hovers, c.expected);
    engine::GameObject* h = engine::UICamera::hoveredObject();
    // A null hovered object is turned into an empty string, so that the table can express "none"
    // as text.
    EXPECT_EQ(h ? h->name() : std::string(), c.hoveredAfter);
}

// The last argument turns each row's name into the test's name. googletest accepts only letters,
// digits and underscores there, hence names without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, HoverSequences,
                         ::testing::Values(HoverCase{"MouseWithNoButton",
                                                     [](const auto& at) {
                                                         Input::pointerMove(0, at(-200));
                                                         Input::pointerMove(0, at(200));
                                                         // Moving onto empty space ends the hover, so nothing
                                                         // is hovered at the end.
                                                         Input::pointerMove(0, at(0));
                                                     },
                                                     {"a over", "a out", "b over", "b out"},
                                                     ""},
                                           HoverCase{"PressDraggedOntoAnother",
                                                     [](const auto& at) {
                                                         Input::pointerDown(0, at(-200));
                                                         Input::pointerMove(0, at(0));
                                                         Input::pointerMove(0, at(200));
                                                         // Letting go does not end the hover: "b" stays
                                                         // hovered after the pointer goes up, and no "b out"
                                                         // follows.
                                                         Input::pointerUp(0, at(200));
                                                     },
                                                     {"a over", "a out", "b over"},
                                                     "b"},
                                           HoverCase{"PressDraggedOffEverything",
                                                     [](const auto& at) {
                                                         Input::pointerDown(0, at(-200));
                                                         Input::pointerMove(0, at(0));
                                                         Input::pointerUp(0, at(0));
                                                         // The drag ended over nothing, so the new press on
                                                         // "a" gives a second "a over" without another "a
                                                         // out" before it.
                                                         Input::pointerDown(0, at(-200));
                                                         Input::pointerUp(0, at(-200));
                                                     },
                                                     {"a over", "a out", "a over"},
                                                     "a"},
                                           HoverCase{
                                               "PressOnAnotherAfterADrag",
                                               [](const auto& at) {
                                                   Input::pointerDown(0, at(-200));
                                                   Input::pointerMove(0, at(200));
                                                   Input::pointerUp(0, at(200));
                                                   // The new press jumps straight from "b" to "a"
                                                   // without a move, and still "b out" must come before
                                                   // "a over".
                                                   Input::pointerDown(0, at(-200));
                                               },
                                               {"a over", "a out", "b over", "b out", "a over"},
                                               "a"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TopmostCase {
    const char* name;
    int panelA, widgetA;
    int panelB, widgetB;
    const char* winner;
};

TEST_F(UIInputTest, TopmostByPanelThenWidgetDepth) {
    // Depths are compared in order: the panel first, then the widget, then the place in the
    // hierarchy. In the first row panel 12 beats panel 5 although its widget has depth 0 against
    // 100.
    const TopmostCase cases[] = {
        {"higher panel wins over widget depth", 12, 0, 5, 100, "A"},
        {"lower panel loses", 5, 100, 12, 0, "B"},
        {"same panel depth: widget depth", 5, 3, 5, 7, "B"},
        {"same panel depth: widget depth reversed", 5, 9, 5, 7, "A"},
        {"all equal: the later in the hierarchy", 5, 1, 5, 1, "B"},
    };
    for (const auto& c : cases) {
        auto& pa = panel(std::string("panelA_") + c.name, c.panelA);
        auto& pb = panel(std::string("panelB_") + c.name, c.panelB);
        auto& a = button(pa, "A", {0, 0}, {100, 100}, c.widgetA);
        // Shifted by 10, so the two buttons overlap without matching exactly. The point (5, 5)
        // lies within both.
        auto& b = button(pb, "B", {10, 10}, {100, 100}, c.widgetB);
        EXPECT_EQ(engine::UICamera::raycast(screen({5, 5}))->name(), c.winner) << c.name;
        events.clear();
        UIAutomation::tapAtWorld({5, 5});
        world.step();
        // One press, one release and one click, all from the winner: the button underneath gets
        // nothing. The check is fatal because events[2] is read next.
        ASSERT_EQ(events.size(), 3u) << c.name;
        EXPECT_EQ(events[2], std::string(c.winner) + " click") << c.name;
        // Removed at once, so that these panels do not compete with those of the next row.
        engine::destroyImmediate(pa);
        engine::destroyImmediate(pb);
        (void)a;
        (void)b;
    }
}

TEST_F(UIInputTest, DisabledHitAreaAndClippedItemsAreNotHit) {
    auto& back = panel("back", 1);
    auto& front = panel("front", 2);
    button(back, "under", {0, 0}, {300, 300}, 0);
    auto& top = button(front, "top", {0, 0}, {100, 100}, 0);
    // Only the hit area is switched off, the object stays active, and the pointer passes through
    // to the button below.
    top.getComponent<engine::BoxCollider2D>()->setEnabled(false);
    EXPECT_EQ(engine::UICamera::raycast(screen({0, 0}))->name(), "under");
    top.setActive(false);
    EXPECT_EQ(engine::UICamera::raycast(screen({0, 0}))->name(), "under");

    // A list clipped to a 200 x 100 window: an item outside it is not hit.
    auto& list = panel("list", 5);
    auto& clip = *list.getComponent<engine::UIPanel>();
    clip.setClipping(engine::UIPanel::Clipping::SoftClip);
    clip.setBaseClipRegion({0, 0}, {200, 100});
    button(list, "visible", {0, 0}, {80, 40}, 0);
    // At y 120 with a height of 40 the item covers 100 to 140, while the window ends at 50.
    button(list, "hidden", {0, 120}, {80, 40}, 0);
    EXPECT_EQ(engine::UICamera::raycast(screen({0, 0}))->name(), "visible");
    // The ray is not stopped by the clipped item and goes on to "under", which reaches up to 150.
    EXPECT_EQ(engine::UICamera::raycast(screen({0, 120}))->name(), "under");
}

// Three reasons for refusing a tap: no object at the path, an inactive object, and one covered by
// a button on a higher panel.
TEST_F(UIInputTest, TapByPathRefusesWhatCannotBeTapped) {
    auto& p = panel("popup", 1);
    auto& hidden = button(p, "hidden", {0, 0}, {50, 50}, 0);
    hidden.setActive(false);
    auto& cover = panel("cover", 9);
    button(p, "covered", {300, 0}, {50, 50}, 0);
    button(cover, "blocker", {300, 0}, {400, 400}, 0);
    engine::LogCapture capture;
    EXPECT_FALSE(UIAutomation::tap("UI Root/Camera/popup/missing"));
    EXPECT_FALSE(UIAutomation::tap("UI Root/Camera/popup/hidden"));
    EXPECT_FALSE(UIAutomation::tap("UI Root/Camera/popup/covered"));
    // Each refusal writes one log line, so a failed tap can be traced in a script's output.
    EXPECT_EQ(capture.lines().size(), 3u);
    world.step();
    // A refused tap queues nothing, so the frame that follows has no events to deliver.
    EXPECT_TRUE(events.empty());
}

TEST_F(UIInputTest, BackKeyIsAFrameEvent) {
    UIAutomation::backKey();
    // The key is only queued so far; its state changes when the frame begins.
    EXPECT_FALSE(Input::getKeyDown(engine::KeyCode::Escape));
    world.step();
    EXPECT_TRUE(Input::getKeyDown(engine::KeyCode::Escape));
    // The press and the release arrive in the same frame, so both are true together, and one step
    // later they are gone.
    EXPECT_TRUE(Input::getKeyUp(engine::KeyCode::Escape));
    world.step();
    EXPECT_FALSE(Input::getKeyDown(engine::KeyCode::Escape));
}

TEST_F(UIInputTest, PrimaryPointerStateForRipples) {
    Input::pointerDown(0, {640, 360});
    world.step();
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), (Vec2{640, 360}));
    // (640, 360) is the middle of a 1280 by 720 screen, which maps to the world origin.
    const engine::Vec3 w = engine::UICamera::toWorld(Input::mousePosition());
    EXPECT_EQ(w, (engine::Vec3{0, 0, 0}));
    world.step();
    // The "down" flag holds for one frame, although the button is still held at this point.
    EXPECT_FALSE(Input::getMouseButtonDown(0));
    Input::pointerUp(0, {640, 360});
    world.step();
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    // In the frame of the release "up" is already true and "held" already false.
    EXPECT_FALSE(Input::getMouseButton(0));
}

TEST_F(UIInputTest, MultiTouchSwitch) {
    auto& p = panel("pad", 1);
    button(p, "left", {-300, 0}, {100, 100}, 0);
    button(p, "right", {300, 0}, {100, 100}, 0);
    // Off: the second finger is ignored.
    Input::pointerDown(0, screen({-300, 0}));
    Input::pointerDown(1, screen({300, 0}));
    world.step();
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(events, (Strings{"left press"}));
    // Lifting the ignored finger must do no harm; it never pressed anything.
    Input::pointerUp(1, screen({300, 0}));
    Input::pointerUp(0, screen({-300, 0}));
    world.step();
    events.clear();
    // On: both fingers press their own button.
    Input::setMultiTouchEnabled(true);
    Input::pointerDown(0, screen({-300, 0}));
    Input::pointerDown(1, screen({300, 0}));
    world.step();
    EXPECT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(events, (Strings{"left press", "right press"}));
    Input::pointerUp(1, screen({300, 0}));
    world.step();
    // Each finger keeps its own press: "right" gets its click while the first finger is still down
    // on "left".
    EXPECT_EQ(events.back(), "right click");
}

TEST_F(UIInputTest, ScreenAndWorldMapping) {
    struct Row {
        int w, h;
        Vec2 screen;
        engine::Vec3 world;
    };
    // The view is 720 world units high at any of these sizes, with y pointing up and the origin in
    // the middle. At 2560 by 1440 two pixels make one unit, so (1280, 720) becomes (640, 360), the
    // centre. At 1920 by 720 the right edge is 1920 / 2 = 960.
    const Row rows[] = {
        {1280, 720, {0, 0}, {-640, 360, 0}},
        {1280, 720, {1280, 720}, {640, -360, 0}},
        {2560, 1440, {1280, 720}, {0, 0, 0}},
        {1920, 720, {1920, 360}, {960, 0, 0}},  // wider screens show more width
    };
    for (const auto& r : rows) {
        Input::setScreenSize(r.w, r.h);
        EXPECT_EQ(engine::UICamera::toWorld(r.screen), r.world);
        // The way back is taken from the expected world point, so a mistake in toWorld cannot
        // cancel out one in toScreen.
        const Vec2 back = engine::UICamera::toScreen(r.world);
        EXPECT_NEAR(back.x, r.screen.x, 1e-3);
        EXPECT_NEAR(back.y, r.screen.y, 1e-3);
    }
    // The screen size is set through a static call, so the 1280 by 720 that other tests count on
    // is put back.
    Input::setScreenSize(1280, 720);
}

}  // namespace
