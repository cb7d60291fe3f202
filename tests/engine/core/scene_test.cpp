/*
 * Checks scene switching and the building of objects from templates. A load request is only noted;
 * the switch happens in a following step, which destroys the objects not marked to survive and
 * then runs the new scene's builder. An async load can also be held at 0.9 until it is allowed to
 * activate. Marker components write their waking and destruction to a shared log, which shows the
 * order in which old and new objects go and come.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/templates.h"
#include "engine/core/testing/world.h"

namespace {

using engine::Behaviour;
using engine::GameObject;
using engine::Ref;
using engine::Scenes;

std::vector<std::string> g_log;

struct Marker : Behaviour {
    void awake() override { g_log.push_back("awake:" + gameObject().name()); }
    void onDestroy() override { g_log.push_back("destroy:" + gameObject().name()); }
};

// Each builder makes one root with a Marker, so a test can find the loaded scene by the root's
// name and see its waking in the log.
void registerTestScenes() {
    Scenes::registerScene("TestTitle",
                          [] { GameObject::create("TitleScene").addComponent<Marker>(); });
    Scenes::registerScene("TestLobby",
                          [] { GameObject::create("LobbyScene").addComponent<Marker>(); });
}

class ScenesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The log outlives each test, and markers may still write to it while an earlier world is
        // torn down.
        g_log.clear();
        registerTestScenes();
    }
    engine::testing::World world;
};

TEST_F(ScenesTest, LoadAtEndOfFrameKeepsOnlySurvivors) {
    auto& manager = world.create("GameManager");
    manager.addComponent<Marker>();
    // Marking the root is enough: its child EffectAudio, which is not marked itself, survives with
    // it.
    engine::dontDestroyOnLoad(manager);
    auto& child = world.create("EffectAudio", &manager);
    auto& stray = world.create("Stray");
    stray.addComponent<Marker>();
    // A Ref turns null once its object is destroyed, so it can still be asked after the switch,
    // when the plain reference stray would dangle.
    Ref<GameObject> strayRef(stray), childRef(child);

    Scenes::load("TestTitle");
    EXPECT_NE(strayRef.get(), nullptr);  // nothing happens inside the call
    world.step();
    EXPECT_EQ(strayRef.get(), nullptr);
    EXPECT_NE(childRef.get(), nullptr);
    EXPECT_EQ(Scenes::activeScene(), "TestTitle");
    EXPECT_NE(engine::findRoot("TitleScene"), nullptr);
    EXPECT_NE(engine::findRoot("GameManager"), nullptr);

    Scenes::load("TestLobby");
    world.step();
    EXPECT_EQ(engine::findRoot("TitleScene"), nullptr);
    EXPECT_NE(engine::findRoot("LobbyScene"), nullptr);
    // Stray is destroyed before TitleScene wakes, so the old scene is cleared before the new one
    // is built. GameManager has no destroy line because it survives both switches.
    EXPECT_EQ(g_log, (std::vector<std::string>{"awake:GameManager", "awake:Stray", "destroy:Stray",
                                               "awake:TitleScene", "destroy:TitleScene",
                                               "awake:LobbyScene"}));
}

TEST_F(ScenesTest, UnknownSceneIsLoggedAndChangesNothing) {
    engine::LogCapture logs;
    world.create("Keep");
    Scenes::load("NoSuchScene");
    EXPECT_EQ(Scenes::loadAsync("NoSuchScene"), nullptr);
    world.step();
    EXPECT_NE(engine::findRoot("Keep"), nullptr);
    // One line comes from load and one from loadAsync.
    EXPECT_EQ(logs.count("NoSuchScene"), 2);
}

TEST_F(ScenesTest, SceneLoadedListenerAndLastRequestWins) {
    std::vector<std::string> loaded;
    auto id = Scenes::addSceneLoadedListener([&](const std::string& n) { loaded.push_back(n); });
    Scenes::load("TestTitle");
    Scenes::load("TestLobby");
    world.step();
    // The listener refers to the local list, so it is removed before the list goes away.
    Scenes::removeSceneLoadedListener(id);
    // The second request replaces the first before the frame ends, so TestTitle is not loaded at
    // all and gives no notice.
    EXPECT_EQ(loaded, (std::vector<std::string>{"TestLobby"}));
}

TEST_F(ScenesTest, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
    world.create("Old");
    auto op = Scenes::loadAsync("TestLobby", false);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->progress(), 0.0f);
    float last = 0.0f;
    // Progress may stand still but must not fall, and ten frames, 0.25 s, are enough to reach 0.9.
    for (int i = 0; i < 10; ++i) {
        world.step();
        EXPECT_GE(op->progress(), last);
        EXPECT_LE(op->progress(), 0.9f);
        last = op->progress();
    }
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(engine::findRoot("Old"), nullptr);
    op->setAllowSceneActivation(true);
    // One step after the permission completes the switch; until then the old objects stay.
    world.step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(engine::findRoot("Old"), nullptr);
    EXPECT_EQ(Scenes::activeScene(), "TestLobby");
}

TEST_F(ScenesTest, AsyncLoadDrivenByARoutine) {
    // The loading screen's routine: wait in 0.1 s steps, allow the activation at 0.9.
    struct Loader : Behaviour {
        std::shared_ptr<engine::SceneLoad> op;
        void onEnable() override { startRoutine(run()); }
        // Loader is not marked to survive, so the switch destroys it together with this routine.
        // That happens during the wait after the permission, so the loop does not end through
        // isDone().
        engine::Routine run() {
            op = Scenes::loadAsync("TestTitle", false);
            while (!op->isDone()) {
                if (op->progress() >= 0.9f) {
                    co_await engine::waitSeconds(0.1f);
                    op->setAllowSceneActivation(true);
                    co_await engine::waitSeconds(0.1f);
                } else {
                    co_await engine::waitSeconds(0.1f);
                }
            }
        }
    };
    world.createWith<Loader>("Loading");
    world.stepSeconds(1.0f);
    EXPECT_EQ(Scenes::activeScene(), "TestTitle");
    EXPECT_EQ(engine::findRoot("Loading"), nullptr);
}

TEST_F(ScenesTest, TemplateInstancesAreNamedCloneAndUnknownIsNull) {
    engine::Templates::add("Prefabs/TestToast", [](GameObject& root) {
        root.transform().setLocalPosition({0, -200, 0});
        auto& c = GameObject::create("Child", &root);
        GameObject::create("text", &c).addComponent<Marker>();
    });
    auto& camera = world.create("Camera");
    camera.transform().setLocalPosition({500, 0, 0});
    GameObject* t = engine::instantiate("Prefabs/TestToast", &camera);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name(), "TestToast(Clone)");
    EXPECT_EQ(t->parent(), &camera);
    // The local position is the one the builder set; the camera's own offset of 500 does not leak
    // into it.
    EXPECT_EQ(t->transform().localPosition(), (engine::Vec3{0, -200, 0}));
    // One line, so registering the template built nothing and only the instance woke its Marker.
    EXPECT_EQ(g_log, (std::vector<std::string>{"awake:text"}));
    GameObject* copy = engine::Templates::instantiate(*t);
    ASSERT_NE(copy, nullptr);
    // Copying an object adds a further suffix to the name it already has, and the copy is a root
    // although its source has a parent.
    EXPECT_EQ(copy->name(), "TestToast(Clone)(Clone)");
    EXPECT_EQ(copy->parent(), nullptr);

    engine::LogCapture logs;
    EXPECT_EQ(engine::instantiate("Prefabs/Nothing"), nullptr);
    EXPECT_EQ(logs.lines().size(), 1u);
}

}  // namespace
