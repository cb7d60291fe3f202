/*
 * Checks how UiModelRenderer gives a mesh model a place in the draw order of UI widgets. It takes
 * the materials of the MeshRenderer on its own object, as private copies or shared ones, and
 * passes them the render queue worked out for the widget. Scene builds a panel with one such
 * model; tests usually set the materials afterwards and then ask the widget for them. Tests of the
 * queue step the world and then read drawCall, because the queue is handed over when the order is
 * worked out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/testing/world.h"
#include "engine/skeleton/mesh_renderer.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/core/widgets/ui_model_renderer.h"

namespace {

using engine::GameObject;
using engine::Material;
using engine::MaterialRef;
using engine::MeshRenderer;
using engine::Shader;

struct Scene {
    engine::testing::World world;
    GameObject* root;
    engine::UIPanel* panel;
    GameObject* model;
    MeshRenderer* renderer;
    UiModelRenderer* widget;
    // The materials from mat() share this one shader, so a test can compare the widget's shader by
    // pointer.
    std::shared_ptr<const Shader> shader = std::make_shared<Shader>(Shader{"Spine/Skeleton"});

    // The renderer is in place before the widget is added. Tests often pass an empty list and set
    // materials later, because mat() needs a finished Scene; the widget therefore has to look at
    // the renderer when asked, not when added.
    explicit Scene(std::vector<MaterialRef> materials) {
        root = &world.create("UI Root");
        panel = &root->addComponent<engine::UIPanel>();
        model = &world.create("robot", root);
        renderer = &model->addComponent<MeshRenderer>();
        renderer->setSharedMaterials(std::move(materials));
        widget = &model->addComponent<UiModelRenderer>();
    }
    MaterialRef mat(const std::string& name) { return std::make_shared<Material>(name, shader); }
};

TEST(UiModelRenderer, PrivateCopiesAreMadeOnceAndHandedToTheRenderer) {
    Scene s({});
    auto a = s.mat("robot_a");
    auto b = s.mat("robot_b");
    s.renderer->setSharedMaterials({a, b});
    // This first call makes the copies, in the order of the shared list, and returns the first of
    // them. The originals a and b are not handed out.
    MaterialRef shown = s.widget->material();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, a);
    EXPECT_EQ(shown->name(), "robot_a (Copy)");
    ASSERT_EQ(s.widget->mMats.size(), 2u);
    EXPECT_EQ(s.widget->mMats[1]->name(), "robot_b (Copy)");
    // Compares pointers: the renderer must draw with the very copies the widget holds, or a queue
    // set on them would not reach the picture.
    EXPECT_EQ(s.renderer->materials(), s.widget->mMats);
    EXPECT_EQ(s.widget->material(), shown) << "copies are made once";
    EXPECT_EQ(s.widget->shader(), s.shader);
}

TEST(UiModelRenderer, SharedMaterialsAreUsedDirectlyWhenAllowed) {
    Scene s({});
    auto a = s.mat("robot_a");
    s.renderer->setSharedMaterials({a});
    s.widget->allowSharedMaterial = true;
    EXPECT_EQ(s.widget->material(), a);
    EXPECT_TRUE(s.widget->mMats.empty());
    s.world.step(2);
    // The queue is handed over when the order is worked out, as the renderer reads it.
    ASSERT_NE(s.widget->drawCall(), nullptr);
    // With sharing allowed there is no copy in between, so the queue lands on a itself, and
    // whatever else uses a gets it too.
    EXPECT_GE(a->renderQueue(), 3000);
    EXPECT_EQ(s.widget->renderQueue, a->renderQueue());
}

// withMissingEntry has an effect just where withRenderer is true, since the list is set on the
// renderer.
struct NoMaterialCase {
    const char* name;
    bool withRenderer;
    bool withMissingEntry;
    bool shared;
};

class UiModelRendererUnusable : public ::testing::TestWithParam<NoMaterialCase> {};

// One null entry makes the whole list unusable. In MissingEntry the good material comes first, yet
// the widget returns null instead of it and leaves its queue untouched.
TEST_P(UiModelRendererUnusable, ShowsNothingAndAppliesNoQueue) {
    const NoMaterialCase& c = GetParam();
    engine::testing::World world;
    GameObject& root = world.create("UI Root");
    root.addComponent<engine::UIPanel>();
    GameObject& model = world.create("robot", &root);
    MaterialRef good = std::make_shared<Material>("m", nullptr);
    if (c.withRenderer) {
        auto& r = model.addComponent<MeshRenderer>();
        if (c.withMissingEntry) r.setSharedMaterials({good, nullptr});
    }
    auto& w = model.addComponent<UiModelRenderer>();
    w.allowSharedMaterial = c.shared;
    EXPECT_EQ(w.material(), nullptr);
    EXPECT_EQ(w.shader(), nullptr);
    world.step(3);
    w.drawCall();  // the order worked out, as before a frame is drawn
    // Both stay at -1, the value of a queue that was not given out, even after three steps and a
    // look at the order.
    EXPECT_EQ(w.renderQueue, -1);
    EXPECT_EQ(good->renderQueue(), -1);
}

INSTANTIATE_TEST_SUITE_P(Table, UiModelRendererUnusable,
                         ::testing::Values(NoMaterialCase{"NoRenderer", false, false, false},
                                           NoMaterialCase{"NoMaterials", true, false, false},
                                           NoMaterialCase{"MissingEntry", true, true, false},
                                           NoMaterialCase{"SharedEmpty", true, false, true},
                                           NoMaterialCase{"SharedMissing", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UiModelRenderer, ModelTakesItsPlaceAmongTheWidgetsOfAHigherPanel) {
    Scene s({});
    s.renderer->setSharedMaterials({s.mat("robot")});
    // A second panel above the first with one widget of its own.
    GameObject& top = s.world.create("top", s.root);
    auto& topPanel = top.addComponent<engine::UIPanel>();
    topPanel.setDepth(5);
    auto& below = s.world.create("below", &top).addComponent<engine::UISprite>();
    below.setDepth(0);
    auto& above = s.world.create("above", &top).addComponent<engine::UISprite>();
    above.setDepth(10);

    // At first the model is under the root panel, while below and above belong to the panel of
    // depth 5.
    s.world.step(2);
    ASSERT_NE(s.widget->drawCall(), nullptr) << "the order, as the renderer reads it";
    const int before = s.widget->renderQueue;
    ASSERT_GE(before, 3000);
    EXPECT_LT(before, below.drawCall()->renderQueue) << "in the lower panel, drawn first";

    // Moved under the upper panel with depth 5, the model sits between the widgets of depth 0 and
    // 10, so its queue has to fall strictly between theirs.
    s.model->setParent(&top, false);
    s.widget->setDepth(5);
    s.world.step(2);
    ASSERT_NE(s.widget->drawCall(), nullptr);
    // Read from the private copy, to show that the number reached the material and not just the
    // widget's field.
    const int queue = s.widget->mMats.front()->renderQueue();
    EXPECT_EQ(queue, s.widget->renderQueue);
    EXPECT_GT(queue, below.drawCall()->renderQueue);
    EXPECT_LT(queue, above.drawCall()->renderQueue);
}

// FAIL ends the test when a setter returns normally, so a silent setter cannot pass. The message
// is compared as well as the type.
TEST(UiModelRenderer, SettersAreRefused) {
    Scene s({});
    try {
        s.widget->setMaterial(nullptr);
        FAIL() << "no error";
    } catch (const NotImplementedError& e) {
        EXPECT_STREQ(e.what(), "UiModelRenderer has no material setter");
    }
    try {
        s.widget->setShader(nullptr);
        FAIL() << "no error";
    } catch (const NotImplementedError& e) {
        EXPECT_STREQ(e.what(), "UiModelRenderer has no shader setter");
    }
}

TEST(UiModelRenderer, FillAddsOneQuadFarOutsideTheView) {
    Scene s({});
    s.widget->setColor({0.5f, 0.25f, 1.0f, 0.8f});
    std::vector<engine::Vec3> v;
    std::vector<engine::Vec2> uv;
    std::vector<engine::Color> col;
    s.widget->onFill(v, uv, col);
    ASSERT_EQ(v.size(), 4u);
    // The four corners lie on the same point, so the quad has no area besides being far away.
    for (const auto& p : v) EXPECT_EQ(p, engine::Vec3(10000.0f, 10000.0f, 0.0f));
    // The texture corners run from (0, 0) up, across and down again, in the same order as the
    // vertices.
    EXPECT_EQ(uv, (std::vector<engine::Vec2>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
    ASSERT_EQ(col.size(), 4u);
    for (const auto& c : col) EXPECT_EQ(c, s.widget->color());
}

TEST(UiModelRenderer, DestroyDropsTheCopies) {
    Scene s({});
    s.renderer->setSharedMaterials({s.mat("robot")});
    // A weak pointer does not keep the copy alive. The widget and the renderer hold it, and both
    // go with the model once the step has carried out the destroy.
    std::weak_ptr<Material> copy = s.widget->material();
    ASSERT_FALSE(copy.expired());
    engine::destroy(*s.model);
    s.world.step();
    EXPECT_TRUE(copy.expired());
}

}  // namespace
