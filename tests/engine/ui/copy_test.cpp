/*
 * Checks what engine::instantiate carries over when it copies a live object, and that the copy
 * then acts on its own. Each test sets up an original with several components, copies it, and
 * compares the copy's components with the values that were set. World steps and lookups such as
 * raycasts and overlap queries then show that the copy is registered with the engine beside the
 * original.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/templates.h"
#include "engine/core/testing/world.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/automation.h"
#include "engine/ui/camera.h"
#include "engine/ui/events.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"

namespace {

using engine::GameObject;

// A copied row of a screen works as a row of its own: its widgets draw and take taps, its
// panel orders them, its listener's callbacks fire for the copy.
TEST(KitCopies, ACopiedRowDrawsAndTakesTapsOfItsOwn) {
    // Created first, because the objects that follow live in it.
    engine::testing::World world;
    GameObject& root = engine::UIRoot::create();
    GameObject& camera = *root.find("Camera");
    GameObject& list = world.create("list", &camera);
    list.addComponent<engine::UIPanel>().setDepth(3);
    GameObject& row = world.create("row", &list);
    row.addComponent<engine::UILabel>("첫 줄").setDepth(4);
    row.addComponent<engine::BoxCollider2D>(engine::Vec2{300, 60});
    std::vector<GameObject*> clicked;
    engine::UIEventListener::get(row).onClicked = [&](GameObject& self) {
        // The callback stores the object it is handed, not the row it was set on. That is what
        // lets the same copied callback tell the copy from the original.
        clicked.push_back(&self);
    };

    GameObject* copy = engine::instantiate(row, &list);
    ASSERT_NE(copy, nullptr);
    // The hit areas are 60 high, so a shift of 100 keeps them apart and each raycast below can
    // find just one of the two.
    copy->transform().setLocalPosition({0, -100, 0});
    world.step();

    auto* label = copy->getComponent<engine::UILabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "첫 줄");
    EXPECT_EQ(label->depth(), 4);
    EXPECT_EQ(engine::UIPanel::find(*copy), list.getComponent<engine::UIPanel>());
    const auto& order = list.getComponent<engine::UIPanel>()->drawOrder();
    EXPECT_NE(std::find(order.begin(), order.end(), label), order.end());
    EXPECT_EQ(engine::UICamera::raycastWorld({0, -100}), copy);
    EXPECT_EQ(engine::UICamera::raycastWorld({0, 0}), &row);
    ASSERT_TRUE(engine::UIAutomation::tapObject(*copy));
    world.step();
    EXPECT_EQ(clicked, std::vector<GameObject*>{copy});
}

TEST(KitCopies, CopiedSoundsSkeletonsAndCollidersStartAfresh) {
    engine::testing::World world;
    GameObject& unit = world.create("robot");
    auto& skeleton = unit.addComponent<engine::SkeletonAnimation>("robot");
    skeleton.state().setAnimation(0, "run", true);
    skeleton.setFlipX(true);
    skeleton.timeScale = 1.5f;
    auto& sound = unit.addComponent<engine::AudioSource>();
    sound.setClip(engine::AudioClip::make("shot", 1.0f));
    sound.loop = true;
    sound.play();
    auto& body = unit.addComponent<engine::CircleCollider2D>(30.0f);
    body.setFast(true);
    world.step();

    GameObject* copy = engine::instantiate(unit);
    ASSERT_NE(copy, nullptr);
    auto* s = copy->getComponent<engine::SkeletonAnimation>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->animationName(), "run");
    EXPECT_TRUE(s->flipX());
    EXPECT_FLOAT_EQ(s->timeScale, 1.5f);
    EXPECT_NE(s->meshRenderer(), nullptr);
    auto* a = copy->getComponent<engine::AudioSource>();
    ASSERT_NE(a, nullptr);
    // The clip itself is shared, while the playing state is not copied: the new source stays
    // silent until it is played.
    EXPECT_EQ(a->clip(), sound.clip());
    EXPECT_TRUE(a->loop);
    EXPECT_FALSE(a->isPlaying());
    auto* c = copy->getComponent<engine::CircleCollider2D>();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->radius(), 30.0f);
    EXPECT_TRUE(c->isFast());
    // Both circles lie at the origin, so two hits mean that the copy's collider is known to the
    // physics as well.
    EXPECT_EQ(engine::Physics2D::overlapCircleAll({0, 0}, 1, engine::Layers::All).size(), 2u);
    world.step();
    // Copying must not stop the original's sound.
    EXPECT_TRUE(sound.isPlaying());
    EXPECT_EQ(engine::AudioSource::all().size(), 2u);
}

}  // namespace
