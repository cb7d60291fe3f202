/*
 * Checks widgets and panels on a real UI root: draw order, alpha, sprite images, pivots and atlas
 * loading. Draw order is tested in two ways, through the render queues after a frame and through a
 * parameterised suite that changes the scene and reads the panel's list with no frame in between.
 * Widgets are built under panels from the shared fixture, and the sprite tests rely on images in
 * the Common and Icons atlases. A log capture counts the messages for missing images.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/atlas.h"
#include "engine/ui/label.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

class WidgetTest : public ::testing::Test, public uitest::UIFixture {};

// Panel depth outranks widget depth: "a" has depth 0 but sits in the panel of depth 10, so it
// draws after "b", which has depth 5 in the panel of depth 2. Within the lower panel, "c" at depth
// 1 comes before "b" at 5.
TEST_F(WidgetTest, DrawOrderByPanelThenWidgetDepth) {
    auto& high = panel("high", 10);
    auto& low = panel("low", 2);
    auto& a = world.create("a", &high).addComponent<engine::UISprite>("Common", "white");
    auto& b = world.create("b", &low).addComponent<engine::UISprite>("Common", "white");
    auto& c = world.create("c", &low).addComponent<engine::UISprite>("Common", "white");
    a.setDepth(0);
    b.setDepth(5);
    c.setDepth(1);
    // The sorting order is set on the panel and is expected to show up on the draw call of its
    // widget.
    low.getComponent<engine::UIPanel>()->setSortingOrder(7);
    world.step();
    ASSERT_TRUE(a.drawCall() && b.drawCall() && c.drawCall());
    EXPECT_LT(c.drawCall()->renderQueue, b.drawCall()->renderQueue);
    EXPECT_LT(b.drawCall()->renderQueue, a.drawCall()->renderQueue);
    EXPECT_EQ(b.drawCall()->sortingOrder, 7);
    const auto& order = low.getComponent<engine::UIPanel>()->drawOrder();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], &c);
    // Moving a widget to the higher panel puts it above the lower panel's widgets.
    b.gameObject().setParent(&high, false);
    // Now "b" and "c" share depth 1, so the panel alone separates them, while "b" beats "a" by 1
    // to 0 inside the higher panel.
    b.setDepth(1);
    world.step();
    EXPECT_GT(b.drawCall()->renderQueue, a.drawCall()->renderQueue);
    EXPECT_GT(b.drawCall()->renderQueue, c.drawCall()->renderQueue);
}

// The order is worked out when it is read, not every frame: each kind of change shows at the
// next read, without a frame in between, and a read with nothing changed keeps it as it was.
struct OrderChange {
    const char* name;
    // Changes the scene of panels "low" (depth 2, widgets b then c) and "high" (depth 10,
    // widget a); answers the widgets of "low" in draw order after it.
    std::vector<const char*> (*change)(engine::GameObject& low, engine::GameObject& high,
                                       engine::UIWidget& b, engine::UIWidget& c);
};

using engine::GameObject;
using engine::UIWidget;

// Joins the UI fixture with the parameter, so a row of the table runs against its own fresh scene.
class DrawOrderAtRead : public WidgetTest, public ::testing::WithParamInterface<OrderChange> {};

TEST_P(DrawOrderAtRead, ShowsTheChangeAtTheNextRead) {
    auto& high = panel("high", 10);
    auto& low = panel("low", 2);
    world.create("a", &high).addComponent<engine::UISprite>("Common", "white");
    auto& b = world.create("b", &low).addComponent<engine::UISprite>("Common", "white");
    auto& c = world.create("c", &low).addComponent<engine::UISprite>("Common", "white");
    world.step();
    // Reading here makes sure an order has already been worked out before the change; a list kept
    // from this read would then show up as a wrong result below.
    ASSERT_EQ(low.getComponent<engine::UIPanel>()->drawOrder().size(), 2u);
    const std::vector<const char*> expected = GetParam().change(low, high, b, c);
    std::vector<std::string> names;
    for (engine::UIWidget* w : low.getComponent<engine::UIPanel>()->drawOrder())
        names.push_back(w->gameObject().name());
    // The expected names become std::string first, so the comparison is by text and not by
    // pointer.
    EXPECT_EQ(names, std::vector<std::string>(expected.begin(), expected.end()));
    // A widget listed has its place in this panel; one that is not has none here.
    const engine::UIPanel* lowPanel = low.getComponent<engine::UIPanel>();
    for (UIWidget* w : {static_cast<UIWidget*>(&b), static_cast<UIWidget*>(&c)}) {
        if (!w->isAlive()) continue;
        const bool listed =
            std::find(names.begin(), names.end(), w->gameObject().name()) != names.end();
        const engine::UIDrawCall* call = w->drawCall();
        // A missing draw call and a draw call that belongs to another panel both count as "not
        // here". The second case matters for a widget moved to "high", which may well have a valid
        // call there.
        EXPECT_EQ(call && call->panel == lowPanel, listed) << w->gameObject().name();
    }
}

// "b" and "c" start with the same untouched depth, so their order comes from their place among the
// siblings. That is why moving "c" to the front is enough to swap them, and why the new "d" lands
// last.
const OrderChange kOrderChanges[] = {
    {"NothingChanged",
     [](GameObject&, GameObject&, UIWidget&, UIWidget&) {
         return std::vector<const char*>{"b", "c"};
     }},
    {"WidgetDepth",
     [](GameObject&, GameObject&, UIWidget& b, UIWidget&) {
         // Depth wins over sibling order: "b" is still the first child but now draws last.
         b.setDepth(9);
         return std::vector<const char*>{"c", "b"};
     }},
    {"SiblingOrder",
     [](GameObject&, GameObject&, UIWidget&, UIWidget& c) {
         c.gameObject().setAsFirstSibling();
         return std::vector<const char*>{"c", "b"};
     }},
    {"Hidden",
     [](GameObject&, GameObject&, UIWidget& b, UIWidget&) {
         b.gameObject().setActive(false);
         return std::vector<const char*>{"c"};
     }},
    {"Disabled",
     [](GameObject&, GameObject&, UIWidget&, UIWidget& c) {
         c.setEnabled(false);
         return std::vector<const char*>{"b"};
     }},
    {"MovedToAnotherPanel",
     [](GameObject&, GameObject& high, UIWidget& b, UIWidget&) {
         b.gameObject().setParent(&high, false);
         return std::vector<const char*>{"c"};
     }},
    {"NewWidget",
     [](GameObject& low, GameObject&, UIWidget&, UIWidget&) {
         engine::GameObject::create("d", &low).addComponent<engine::UISprite>("Common", "white");
         return std::vector<const char*>{"b", "c", "d"};
     }},
    {"Destroyed",
     [](GameObject&, GameObject&, UIWidget& b, UIWidget&) {
         engine::destroy(b.gameObject());
         return std::vector<const char*>{"c"};
     }},
};

// The row name becomes part of the test name, so it has to be unique and limited to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Changes, DrawOrderAtRead, ::testing::ValuesIn(kOrderChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetTest, AlphaComposesThroughPanels) {
    auto& outer = panel("outer", 1);
    auto& inner = panel("inner", 2, &outer);
    auto& w = world.create("w", &inner).addComponent<engine::UISprite>("Common", "white");
    outer.getComponent<engine::UIPanel>()->setAlpha(0.5f);
    inner.getComponent<engine::UIPanel>()->setAlpha(0.5f);
    w.setAlpha(0.8f);
    // The alphas multiply up the chain: 0.8 × 0.5 × 0.5 = 0.2. This needs "inner" to be a child of
    // "outer".
    EXPECT_FLOAT_EQ(w.finalAlpha(), 0.2f);
    inner.getComponent<engine::UIPanel>()->setAlpha(0.0f);
    EXPECT_FALSE(w.isVisible());
    // The widget's own alpha is clamped to 1; it is read with alpha(), because the final alpha
    // would still be zero through the inner panel.
    w.setAlpha(7.0f);
    EXPECT_FLOAT_EQ(w.alpha(), 1.0f);
}

TEST_F(WidgetTest, SpritesSizesAndFill) {
    auto& p = panel("p", 1);
    auto& s = world.create("icon", &p).addComponent<engine::UISprite>("Icons", "i_ruby");
    ASSERT_TRUE(s.isValid());
    s.makePixelPerfect();
    EXPECT_EQ(s.width(), 64);
    EXPECT_EQ(s.height(), 64);
    // Pairs of value set and value expected, clamped to 0 to 1. NaN has its own row because it
    // fails ordinary comparisons and could slip through a plain clamp; it must give 0.
    const float fills[][2] = {{0.4f, 0.4f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {NAN, 0.0f}};
    for (const auto& f : fills) {
        s.setFillAmount(f[0]);
        EXPECT_FLOAT_EQ(s.fillAmount(), f[1]);
    }
    s.setImage({"Common", "star"});
    // Setting an image can switch the atlas as well, here from Icons to Common.
    EXPECT_EQ(s.atlas()->name(), "Common");
    EXPECT_EQ(s.spriteWidth(), 36);
}

TEST_F(WidgetTest, UnknownSpriteShowsNothingAndLogsOnce) {
    // The capture has to exist before the widgets look up their images, or the message would be
    // missed.
    engine::LogCapture capture;
    auto& p = panel("p", 1);
    auto& s = world.create("x", &p).addComponent<engine::UISprite>("Icons", "no_such_icon");
    auto& t = world.create("y", &p).addComponent<engine::UISprite>("Icons", "no_such_icon");
    EXPECT_FALSE(s.isValid());
    EXPECT_FALSE(t.isValid());
    s.makePixelPerfect();  // nothing to take
    // With no image to measure, the widget keeps its starting width of 100.
    EXPECT_EQ(s.width(), 100);
    // Two widgets ask for the same missing image, and one message is expected for both.
    EXPECT_EQ(capture.count("no_such_icon"), 1);
    auto& u = world.create("z", &p).addComponent<engine::UISprite>("NoSuchAtlas", "a");
    EXPECT_FALSE(u.isValid());
    EXPECT_EQ(capture.count("NoSuchAtlas"), 1);
}

TEST_F(WidgetTest, PivotPlacesTheRectangleAndCollider) {
    struct Row {
        engine::Pivot pivot;
        engine::Rect rect;
    };
    // The rectangle is relative to the pivot with y pointing up, so a top-left pivot puts the 100
    // by 40 area at x 0 to 100 and y -40 to 0.
    const Row rows[] = {
        {engine::Pivot::Center, {-50, -20, 100, 40}},
        {engine::Pivot::TopLeft, {0, -40, 100, 40}},
        {engine::Pivot::BottomRight, {-100, 0, 100, 40}},
        {engine::Pivot::Top, {-50, -40, 100, 40}},
    };
    auto& obj = world.create("w", &camera);
    auto& box = obj.addComponent<engine::BoxCollider2D>();
    auto& w = obj.addComponent<engine::UISprite>("Common", "white");
    w.autoResizeBoxCollider = true;
    for (const auto& r : rows) {
        w.setPivot(r.pivot);
        // No frame is stepped before the checks, so the collider must already match once the size
        // is set.
        w.setSize(100, 40);
        const auto rect = w.localRect();
        EXPECT_FLOAT_EQ(rect.x, r.rect.x);
        EXPECT_FLOAT_EQ(rect.y, r.rect.y);
        EXPECT_FLOAT_EQ(box.size().x, 100);
        // The collider's offset is the centre of the rectangle, half a size from its corner: for
        // TopLeft, 0 + 50 = 50 and -40 + 20 = -20.
        EXPECT_FLOAT_EQ(box.offset().x, r.rect.x + 50);
        EXPECT_FLOAT_EQ(box.offset().y, r.rect.y + 20);
    }
}

TEST(Atlas, ResourceAtlasesParse) {
    for (const char* name : {"Common", "Icons"}) {
        auto atlas = engine::Atlas::load(name);
        ASSERT_TRUE(atlas) << name;
        EXPECT_FALSE(atlas->sprites().empty());
        for (const auto& s : atlas->sprites()) {
            EXPECT_GT(s.width, 0) << s.name;
            EXPECT_GT(s.height, 0) << s.name;
        }
    }
    std::string error;
    // A lone opening brace must fail to parse and also fill in the error text.
    EXPECT_FALSE(engine::Atlas::parse("bad", "{", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
