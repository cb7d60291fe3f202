/*
 * Exercises layout, labels, scrolling, sliders, text input, drag and drop, typing effects and
 * buttons against a small live UI tree. A test builds objects under the fixture's camera, queues
 * input through UIAutomation or Input, and calls world.step() so that a frame handles it before
 * the results are read. Layout is checked through local positions, and input through the controls'
 * own state or the fixture's events list. That list keeps growing during a test, so tests that
 * look for new entries clear it first.
 */
#include <gtest/gtest.h>

#include "engine/ui/automation.h"
#include "engine/ui/controls.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// googletest builds a fresh fixture for each test, so objects do not carry over. Static settings
// such as the label measurer and the time scale are not part of the fixture object, and the tests
// that change them put them back.
class ControlsTest : public ::testing::Test, public uitest::UIFixture {
  protected:
    // Makes a child with a sprite and no hit area, enough for layout tests that do not involve
    // input.
    engine::GameObject& cell(engine::GameObject& parent, const std::string& name, int w, int h) {
        auto& obj = world.create(name, &parent);
        obj.addComponent<engine::UISprite>("Common", "slot").setSize(w, h);
        return obj;
    }
    // The position is relative to the parent, so expected values do not depend on where the grid
    // or table itself stands. The z part is dropped.
    static Vec2 pos(engine::GameObject& o) {
        const Vec3 p = o.transform().localPosition();
        return {p.x, p.y};
    }
};

struct GridCase {
    const char* name;
    engine::UIGrid::Arrangement arrangement;
    // Cells per row for a horizontal grid or per column for a vertical one; 0 means the line never
    // wraps.
    int maxPerLine;
    engine::Pivot pivot;
    std::vector<Vec2> expected;  // of five cells of 100 x 50
};

TEST_F(ControlsTest, GridPlacesCells) {
    using A = engine::UIGrid::Arrangement;
    // Rows run downwards, so y falls by 50 a row. With two per row, cell 4 has column 4 % 2 = 0
    // and row 4 / 2 = 2, giving (0, -100). A centred pivot shifts the whole block by half its
    // span: two columns and three rows span 100 by 100, so the first cell moves to (-50, 50). The
    // short last row is not centred by itself and keeps its left edge.
    const GridCase cases[] = {
        {"one row",
         A::Horizontal,
         0,
         engine::Pivot::TopLeft,
         {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}}},
        {"rows of two",
         A::Horizontal,
         2,
         engine::Pivot::TopLeft,
         {{0, 0}, {100, 0}, {0, -50}, {100, -50}, {0, -100}}},
        {"columns of two",
         A::Vertical,
         2,
         engine::Pivot::TopLeft,
         {{0, 0}, {0, -50}, {100, 0}, {100, -50}, {200, 0}}},
        {"centred row",
         A::Horizontal,
         0,
         engine::Pivot::Center,
         {{-200, 0}, {-100, 0}, {0, 0}, {100, 0}, {200, 0}}},
        {"centred block",
         A::Horizontal,
         2,
         engine::Pivot::Center,
         {{-50, 50}, {50, 50}, {-50, 0}, {50, 0}, {-50, -50}}},
    };
    for (const auto& c : cases) {
        auto& g = world.create(std::string("grid ") + c.name, &camera);
        auto& grid = g.addComponent<engine::UIGrid>();
        grid.arrangement = c.arrangement;
        grid.maxPerLine = c.maxPerLine;
        grid.pivot = c.pivot;
        // The cells made below are 90 by 40, smaller than this spacing, so the expected positions
        // show that the grid steps by its cell size and not by the sprites' size.
        grid.cellWidth = 100;
        grid.cellHeight = 50;
        std::vector<engine::GameObject*> cells;
        for (int i = 0; i < 5; ++i) cells.push_back(&cell(g, "c" + std::to_string(i), 90, 40));
        // An explicit call lays the cells out at once, so no world step is needed before reading
        // the positions.
        grid.reposition();
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(pos(*cells[i]), c.expected[i]) << c.name << " #" << i;
        }
    }
}

TEST_F(ControlsTest, GridSkipsInactiveAndSorts) {
    auto& g = world.create("stars", &camera);
    auto& grid = g.addComponent<engine::UIGrid>();
    grid.cellWidth = 40;
    // Created in the order 3, 1, 2, so that sorting by name gives a different result from creation
    // order.
    auto& s3 = cell(g, "star3", 36, 36);
    auto& s1 = cell(g, "star1", 36, 36);
    auto& s2 = cell(g, "star2", 36, 36);
    // An inactive cell takes no slot: star3 then lands at 40, right after star1, and not at 80.
    s2.setActive(false);
    int repositioned = 0;
    grid.onReposition.add([&] { ++repositioned; });
    grid.sorting = engine::LayoutSorting::Alphabetic;
    grid.reposition();
    EXPECT_EQ(pos(s1), (Vec2{0, 0}));
    EXPECT_EQ(pos(s3), (Vec2{40, 0}));
    EXPECT_EQ(repositioned, 1);
    // Set for later: repositions at the next update.
    s2.setActive(true);
    grid.repositionNow = true;
    world.step();
    // With star2 active again, the three stars take the slots 0, 40 and 80 in name order.
    EXPECT_EQ(pos(s2), (Vec2{40, 0}));
    EXPECT_EQ(pos(s3), (Vec2{80, 0}));
}

// A table takes each row's height from its content, unlike a grid with its fixed cell: heights 30,
// 60 and 20 put the rows at 0, -30 and -90.
TEST_F(ControlsTest, TableStacksRowsOfTheirOwnHeight) {
    auto& t = world.create("table", &camera);
    auto& table = t.addComponent<engine::UITable>();
    table.columns = 1;
    std::vector<engine::GameObject*> rows;
    for (int h : {30, 60, 20}) {
        auto& row = world.create("row" + std::to_string(h), &t);
        auto& l = row.addComponent<engine::UILabel>("x");
        // With the pivot at the top left, a row's position is its top edge, so the expected y
        // values are plain sums of the heights above.
        l.setPivot(engine::Pivot::TopLeft);
        l.setSize(400, h);
        rows.push_back(&row);
    }
    table.reposition();
    EXPECT_EQ(pos(*rows[0]), (Vec2{0, 0}));
    EXPECT_EQ(pos(*rows[1]), (Vec2{0, -30}));
    EXPECT_EQ(pos(*rows[2]), (Vec2{0, -90}));
    // Padding goes above and below each row. The second row therefore has three paddings over it,
    // two of the first row and one of its own: 30 + 3 * 5 = 45.
    table.padding = {0, 5};
    table.reposition();
    EXPECT_EQ(pos(*rows[1]), (Vec2{0, -45}));
}

TEST_F(ControlsTest, LabelsThatResizeFollowTheirText) {
    auto& l = world.create("line", &camera).addComponent<engine::UILabel>();
    l.setFontSize(20);
    l.setWidth(200);
    l.setOverflow(engine::UILabel::Overflow::ResizeHeight);
    l.setText("short");
    EXPECT_EQ(l.height(), 20);
    l.setText(std::string(60, 'a'));  // 60 x 11 px wraps onto 4 lines at 200
    // 18 characters of 11 px fit into 200, so 60 characters need four lines, and 4 * 20 is 80.
    EXPECT_EQ(l.height(), 80);
    // An installed measurer replaces the built-in estimate, and the y it returns becomes the
    // label's height. The text is set again afterwards so that the label is measured anew.
    engine::UILabel::setMeasurer([](const engine::UILabel&, const std::string&, int) {
        return Vec2{10, 33};
    });
    l.setText("measured by the renderer");
    EXPECT_EQ(l.height(), 33);
    // The measurer is static and would otherwise go on measuring the labels of later tests.
    engine::UILabel::setMeasurer(nullptr);
}

// Shares one ready-made scrolling list between the tests that need it; the pointers are filled in
// by SetUp.
class ScrollViewTest : public ControlsTest {
  protected:
    // A vertical list: window 300 x 200 centred at the origin, ten rows of 300 x 50 from y 100.
    void SetUp() override {
        auto& obj = world.create("scroll", &camera);
        auto& p = obj.addComponent<engine::UIPanel>();
        p.setDepth(3);
        p.setClipping(engine::UIPanel::Clipping::SoftClip);
        p.setBaseClipRegion({0, 0}, {300, 200});
        view = &obj.addComponent<engine::UIScrollView>();
        grid = &world.create("grid", &obj);
        // A row's position is its centre, so the first one sits half a row below the window's top
        // edge: 100 - 50 / 2 = 75.
        grid->transform().setLocalPosition({0, 75, 0});
        auto& g = grid->addComponent<engine::UIGrid>();
        g.arrangement = engine::UIGrid::Arrangement::Vertical;
        g.cellHeight = 50;
        for (int i = 0; i < 10; ++i) {
            auto& row = button(*grid, "row" + std::to_string(i), {0, 0}, {300, 50}, 1);
            // Passes drags on a row to the scroll view; without a component that takes them, the
            // row is only a button.
            row.addComponent<engine::UIDragScrollView>();
        }
        // The rows were all created at the same spot and are spread out here, before a test reads
        // the content's size.
        g.reposition();
    }
    engine::UIScrollView* view = nullptr;
    engine::GameObject* grid = nullptr;
};

TEST_F(ScrollViewTest, DragAmountMovesTheContentAndTheClip) {
    EXPECT_TRUE(view->canMoveVertically());
    EXPECT_FALSE(view->canMoveHorizontally());
    EXPECT_NEAR(view->dragAmount().y, 0.0f, 1e-4);
    view->setDragAmount(0, 1);
    EXPECT_NEAR(view->dragAmount().y, 1.0f, 1e-4);
    // The window stays on screen: the panel moved up by the range, the offset the other way.
    const float range = 500.0f - 200.0f;
    EXPECT_NEAR(view->transform().localPosition().y, range, 1e-3);
    EXPECT_NEAR(view->panel()->clipOffset().y, -range, 1e-3);
    // The y of the clip rectangle is its lower edge. It stays at -100 because the panel's move by
    // 300 and the clip offset of -300 cancel out.
    EXPECT_NEAR(view->panel()->worldClipRect().y, -100.0f, 1e-3);
    // The last row is now in view, the first is clipped away.
    EXPECT_EQ(engine::UICamera::raycast(screen({0, -75}))->name(), "row9");
    // Row 6 starts at 75 - 6 * 50 = -225, and the scroll of 300 lifts it to 75. Row 9 reaches -75
    // in the same way.
    EXPECT_EQ(engine::UICamera::raycast(screen({0, 75}))->name(), "row6");
    view->resetPosition();
    EXPECT_NEAR(view->dragAmount().y, 0.0f, 1e-4);
    EXPECT_EQ(engine::UICamera::raycast(screen({0, 75}))->name(), "row0");
}

TEST_F(ScrollViewTest, DraggingAnItemScrollsAndGivesNoClick) {
    engine::UIAutomation::drag(screen({0, -50}), screen({0, 50}), 5);
    world.step();
    EXPECT_FALSE(view->isDragging());
    // The drag of 100 px counts in full against the range of 500 - 200 = 300; no part of it is
    // lost to a start threshold.
    EXPECT_NEAR(view->dragAmount().y, 100.0f / 300.0f, 1e-3);
    for (const auto& e : events) EXPECT_EQ(e.find("click"), std::string::npos) << e;
    // Dragged past the end, the content comes back within the window on release.
    engine::UIAutomation::drag(screen({0, -50}), screen({0, 600}), 5);
    world.step();
    // The drag would take the content to 100 + 650 = 750, far over the range of 300, so one step
    // after the release it is back at the end.
    EXPECT_NEAR(view->dragAmount().y, 1.0f, 1e-3);
    // A plain tap on a row still clicks.
    events.clear();
    // At the end of the list the origin lies on the border between rows 7 and 8, so the check asks
    // for a click without naming the row.
    engine::UIAutomation::tapAtWorld({0, 0});
    world.step();
    // A fatal check, because back() on an empty vector is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_NE(events.back().find("click"), std::string::npos);
}

// What a finger dragging on an object inside a scroll view moves: the view, unless the object
// takes drags itself; a row with its own hand-over moves it once, not twice.
TEST_F(ControlsTest, ADragOnAnythingInsideAScrollViewMovesTheView) {
    // The variants differ in what is added to the rows, except Area, which keeps the plain rows
    // and changes where the drag runs.
    enum class Kind { PlainRow, Listener, HandedOver, Slider, DragItem, DraggedListener, Area };
    struct Case {
        const char* name;
        Kind kind;
        float movedBy;  // drag amount after a 100 px drag up on it (range 300)
    };
    const Case cases[] = {
        {"a row with only a click", Kind::PlainRow, 100.0f / 300.0f},
        {"a row with a click listener", Kind::Listener, 100.0f / 300.0f},
        {"a row that hands its drags over", Kind::HandedOver, 100.0f / 300.0f},
        {"the list's own area between rows", Kind::Area, 100.0f / 300.0f},
        {"a slider", Kind::Slider, 0.0f},
        {"a drag-and-drop item", Kind::DragItem, 0.0f},
        {"a row listening to its own drags", Kind::DraggedListener, 0.0f},
    };
    for (const Case& c : cases) {
        // Adds the case name to failures in this pass of the loop, so the single checks need not
        // repeat it.
        SCOPED_TRACE(c.name);
        // Parent of the objects of one case, so that a single destroy call at the end removes them
        // together.
        auto& holder = world.create("holder", &camera);
        auto& obj = world.create("scroll", &holder);
        auto& p = obj.addComponent<engine::UIPanel>();
        p.setDepth(3);
        p.setClipping(engine::UIPanel::Clipping::SoftClip);
        p.setBaseClipRegion({0, 0}, {300, 200});
        auto& view = obj.addComponent<engine::UIScrollView>();
        // The area is given the holder and not the scroll object, whose transform moves along with
        // the content.
        engine::addDragArea(view, holder, "scrollDrag", {300, 200}, 1);
        auto& grid = world.create("grid", &obj);
        grid.transform().setLocalPosition({0, 75, 0});
        auto& g = grid.addComponent<engine::UIGrid>();
        g.arrangement = engine::UIGrid::Arrangement::Vertical;
        g.cellHeight = 50;
        for (int i = 0; i < 10; ++i) {
            // Rows as wide as the window but for a 20 px strip on the right: the list's area.
            auto& row = button(grid, "row" + std::to_string(i), {-10, 0}, {280, 50}, 1);
            switch (c.kind) {
                case Kind::PlainRow:
                case Kind::Area:
                    break;
                case Kind::Listener:
                    // Listening for clicks alone must not claim the drag: the view still has to
                    // move.
                    engine::UIEventListener::get(row).onClicked = [](engine::GameObject&) {};
                    break;
                case Kind::HandedOver:
                    // The drag could reach the view by two ways here. Counted twice it would give
                    // 200 / 300 in place of 100 / 300.
                    row.addComponent<engine::UIDragScrollView>();
                    break;
                case Kind::Slider:
                    row.addComponent<engine::UISlider>();
                    break;
                case Kind::DragItem:
                    row.addComponent<engine::UIDragDropItem>();
                    break;
                case Kind::DraggedListener:
                    // An empty callback is enough: having a drag listener at all makes the row
                    // keep its drags.
                    engine::UIEventListener::get(row).onDragged = [](engine::GameObject&, Vec2) {};
                    break;
            }
        }
        g.reposition();
        world.step();
        // The events list belongs to the fixture and would still hold entries from the previous
        // case.
        events.clear();
        const float x = c.kind == Kind::Area ? 140.0f : 0.0f;
        engine::UIAutomation::drag(screen({x, -50}), screen({x, 50}), 5);
        world.step();
        EXPECT_NEAR(view.dragAmount().y, c.movedBy, 1e-3);
        EXPECT_FALSE(view.isDragging());
        // Only a drag that scrolled has to swallow the click, so the cases with no movement are
        // not checked for it.
        if (c.movedBy > 0) {
            for (const auto& e : events) EXPECT_EQ(e.find("click"), std::string::npos) << e;
        }
        // A tap on a row still clicks it.
        events.clear();
        engine::UIAutomation::tapAtWorld({0, 0});
        world.step();
        // Sliders and drag items use the pointer for themselves, so no click is demanded of them.
        if (c.kind != Kind::Slider && c.kind != Kind::DragItem) {
            ASSERT_FALSE(events.empty());
            EXPECT_NE(events.back().find("click"), std::string::npos);
        }
        // Destroyed at once, because the next case puts a view of the same depth at the same place
        // and both would compete for the pointer.
        engine::destroyImmediate(&holder);
    }
}

TEST_F(ControlsTest, SliderValueTellsItsTarget) {
    struct Target : engine::Behaviour {
        void awake() override {
            // The text must equal the slider's notifyMethod below letter for letter, since the two
            // are matched by name.
            handle("BattleSliderNoiify", [this] { ++calls; });
        }
        int calls = 0;
    };
    auto& target = world.create("lobby").addComponent<Target>();
    auto& s = world.create("slider", &camera);
    s.addComponent<engine::BoxCollider2D>(Vec2{400, 40});
    auto& fgObj = world.create("fg", &s);
    fgObj.transform().setLocalPosition({-200, 0, 0});
    auto& fg = fgObj.addComponent<engine::UISprite>("Common", "slider_fore");
    // With the left pivot at x -200 the bar keeps its left end on the slider's left edge and
    // shrinks from the right: at value 0.5 its width is 200 of 400.
    fg.setPivot(engine::Pivot::Left);
    fg.setSize(400, 20);
    auto& slider = s.addComponent<engine::UISlider>();
    slider.foreground = engine::Ref<engine::UIWidget>(fg);
    slider.notifyTarget = engine::Ref<engine::GameObject>(target.gameObject());
    slider.notifyMethod = "BattleSliderNoiify";
    std::vector<float> seen;
    slider.onChange.add([&](float v) { seen.push_back(v); });
    slider.setValue(0.5f);
    EXPECT_EQ(fg.width(), 200);
    slider.setValue(0.5f);  // no change, no call
    // Values outside 0 to 1 are clamped, so 7 is stored and reported as 1.
    slider.setValue(7.0f);
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
    // Both ways of listening agree: the named handler and onChange each ran for the two real
    // changes and not for the repeated value.
    EXPECT_EQ(target.calls, 2);
    // Tapping a quarter of the way along.
    engine::UIAutomation::tapAtWorld({-100, 0});
    world.step();
    // The slider runs from -200 to 200, so a tap at -100 gives (-100 + 200) / 400 = 0.25.
    EXPECT_NEAR(slider.value(), 0.25f, 1e-3);
    // Five steps allow the values 0, 0.25, 0.5, 0.75 and 1, so 0.3 snaps to 0.25.
    slider.numberOfSteps = 5;
    slider.setValue(0.3f);
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
}

TEST_F(ControlsTest, TextInputTakesTypedTextWhileSelected) {
    auto& obj = world.create("input", &camera);
    obj.addComponent<engine::BoxCollider2D>(Vec2{400, 60});
    auto& labelObj = world.create("label", &obj);
    auto& label = labelObj.addComponent<engine::UILabel>("");
    auto& hintObj = world.create("hint", &obj);
    auto& hint = hintObj.addComponent<engine::UILabel>("이름을 입력해주세요!");
    auto& input = obj.addComponent<engine::UIInput>();
    input.label = engine::Ref<engine::UILabel>(label);
    input.hint = engine::Ref<engine::UILabel>(hint);
    input.characterLimit = 5;
    std::vector<std::string> submitted;
    input.onSubmit.add([&](const std::string& v) { submitted.push_back(v); });
    world.step();
    engine::Input::text("ignored");  // not selected yet
    world.step();
    EXPECT_EQ(input.value(), "");
    // The hint stays visible as long as the field is empty, and goes away once there is text.
    EXPECT_TRUE(hintObj.activeSelf());
    EXPECT_TRUE(engine::UIAutomation::tap("UI Root/Camera/input"));
    world.step();
    EXPECT_TRUE(input.isSelected());
    engine::Input::text("[ff0000]");
    world.step();
    EXPECT_EQ(input.value(), "[ff00");      // cut at the limit
    EXPECT_EQ(label.plainText(), "[ff00");  // typed markup stays literal
    EXPECT_FALSE(hintObj.activeSelf());
    // Emptied first, since the field is already at its limit of five characters and would take no
    // more.
    input.setValue("");
    engine::Input::text("한글");
    engine::Input::keyDown(engine::KeyCode::Backspace);
    engine::Input::keyUp(engine::KeyCode::Backspace);
    // Text, backspace and return are queued within one frame and must take effect in that order:
    // two syllables, then one, then the submit. Backspace removes a whole syllable, not a single
    // UTF-8 byte.
    engine::Input::keyDown(engine::KeyCode::Return);
    world.step();
    EXPECT_EQ(input.value(), "한");
    EXPECT_EQ(submitted, std::vector<std::string>{"한"});
    // Tapping elsewhere deselects.
    engine::UIAutomation::tapAtWorld({500, 300});
    // The point (500, 300) is outside the 400 by 60 hit area, so this tap lands off the field.
    world.step();
    EXPECT_FALSE(input.isSelected());
}

// A dragged robot: refuses after two drags, remembers what it was dropped on.
class Robot : public engine::UIDragDropItem {
  public:
    void onDragDropStart() override {
        // Returning without calling the base method is what refuses the drag: the base call is the
        // one that starts it.
        if (drags >= 2) return;
        ++drags;
        UIDragDropItem::onDragDropStart();
    }
    void onDragDropRelease(engine::GameObject* surface) override {
        UIDragDropItem::onDragDropRelease(surface);
        // The surface is null when the item is let go over nothing.
        droppedOn = surface ? surface->name() : "nothing";
    }
    int drags = 0;
    std::string droppedOn;
};

TEST_F(ControlsTest, DragAndDropItemFollowsTheFinger) {
    auto& field = panel("field", 1);
    // A large button behind the robot, there to be the surface it is dropped on.
    button(field, "ground", {0, 0}, {1200, 600}, 0);
    auto& robotObj = world.create("robot", &field);
    robotObj.addComponent<engine::UISprite>("Icons", "robot1").setDepth(5);
    auto& collider = robotObj.addComponent<engine::CircleCollider2D>(40.0f);
    auto& robot = robotObj.addComponent<Robot>();

    engine::UIAutomation::drag(screen({0, 0}), screen({200, 100}), 4);
    world.step();
    EXPECT_EQ(robot.drags, 1);
    // The robot started at the origin under the finger, so it ends exactly where the finger does.
    EXPECT_NEAR(robotObj.transform().localPosition().x, 200.0f, 1e-3);
    EXPECT_NEAR(robotObj.transform().localPosition().y, 100.0f, 1e-3);
    EXPECT_EQ(robot.droppedOn, "ground");  // its own hit area is off while dragged
    EXPECT_TRUE(collider.enabled());
    EXPECT_FALSE(robot.isDragging());
    for (const auto& e : events) EXPECT_NE(e, "ground click");

    robot.drags = 2;  // refused: the item stays
    // The drag starts where the robot now lies, so it does reach the item, and it is the override
    // that turns it down.
    engine::UIAutomation::drag(screen({200, 100}), screen({0, 0}), 4);
    world.step();
    EXPECT_NEAR(robotObj.transform().localPosition().x, 200.0f, 1e-3);
}

TEST_F(ControlsTest, TypewriterTypesOnRealTime) {
    auto& obj = world.create("naration", &camera);
    auto& label = obj.addComponent<engine::UILabel>();
    auto& typer = obj.addComponent<engine::TypewriterEffect>();
    typer.charsPerSecond = 10;
    int finished = 0;
    typer.onFinished.add([&] { ++finished; });
    // The colour tags are markup and do not count as typed characters: ten letters remain, one
    // second at ten a second.
    label.setText("[FFFF00]abcdefghij[-]");
    typer.resetToBeginning();
    engine::Time::setTimeScale(0.0f);  // frozen game time does not stop it
    world.stepSeconds(0.5f);
    EXPECT_TRUE(typer.isActive());
    EXPECT_NEAR(label.visibleCharacters(), 5, 1);
    world.stepSeconds(0.6f);
    EXPECT_FALSE(typer.isActive());
    // -1 stands for no limit, so the whole text shows. At 0.5 + 0.6 = 1.1 seconds the one-second
    // effect is over.
    EXPECT_EQ(label.visibleCharacters(), -1);
    EXPECT_EQ(finished, 1);
    label.setText("again");
    typer.resetToBeginning();
    world.step();
    // Ending the effect early shows the full text and still reports onFinished, which brings the
    // count to 2.
    typer.finish();
    EXPECT_FALSE(typer.isActive());
    EXPECT_EQ(label.visibleSpans().front().text, "again");
    EXPECT_EQ(finished, 2);
    // The time scale is static, so leaving it at 0 would freeze game time for tests that run
    // later.
    engine::Time::setTimeScale(1.0f);
}

TEST_F(ControlsTest, ButtonTellsItsTargetAndCanBeDisabled) {
    struct Target : engine::Behaviour {
        void awake() override {
            // No notifyMethod is set on the button below, so this name has to match the button's
            // default.
            handle("OnClick",
                   [this](engine::GameObject& sender) { senders.push_back(sender.name()); });
        }
        std::vector<std::string> senders;
    };
    auto& target = world.create("screen").addComponent<Target>();
    auto& p = panel("p", 1);
    auto& b = button(p, "okBtn", {0, 0}, {100, 50}, 0);
    auto& btn = b.addComponent<engine::UIButton>();
    btn.notifyTarget = engine::Ref<engine::GameObject>(target.gameObject());
    int clicks = 0;
    btn.clicked.add([&](engine::GameObject&) { ++clicks; });
    engine::UIAutomation::tapAtWorld({0, 0});
    world.step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(target.senders, std::vector<std::string>{"okBtn"});
    btn.setEnabled(false);
    EXPECT_FALSE(btn.isEnabled());
    // The disabled colour is applied by setEnabled itself; no step runs in between.
    EXPECT_EQ(b.getComponent<engine::UISprite>()->color(), btn.disabledColor);
    engine::UIAutomation::tapAtWorld({0, 0});
    world.step();
    // The tap on the disabled button was processed, yet the count stays at 1.
    EXPECT_EQ(clicks, 1);
}

}  // namespace
