// The loading component: background load with held-back activation, and the spinner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/testing/world.h"
#include "game/core/scenes/loading.h"

namespace {

class LoadingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The target scene builds a single root object, whose presence later shows that the scene
        // was really built.
        engine::Scenes::registerScene("LoadingTest.Target",
                                      [] { engine::GameObject::create("TargetRoot"); });
        // The listener captures the fixture, so TearDown has to remove it before the fixture is
        // gone. It records the time of each load as well as the name.
        listener_ = engine::Scenes::addSceneLoadedListener([this](const std::string& name) {
            loaded.push_back({name, engine::Time::realtimeSinceStartup()});
        });
    }
    void TearDown() override { engine::Scenes::removeSceneLoadedListener(listener_); }

    struct Loaded {
        std::string name;
        float at;
    };
    engine::testing::World world;
    std::vector<Loaded> loaded;

  private:
    std::uint64_t listener_ = 0;
};

TEST_F(LoadingTest, TheNextSceneTakesOverShortlyAfterTheLoadWaitsForActivation) {
    auto& loading = world.create("Loading").addComponent<Loading>("LoadingTest.Target");
    ASSERT_NE(loading.async, nullptr);
    EXPECT_FALSE(loading.async->allowSceneActivation());
    // A second owner of the load: the component goes away with the old scene, and the checks below
    // still read progress and completion.
    std::shared_ptr<engine::SceneLoad> async = loading.async;

    // The first check (at once) finds the load just begun; the next one, 0.1 s later, finds it
    // waiting at 0.9 and allows the activation 0.1 s after that.
    world.stepSeconds(0.15f);
    // 0.15 s lies between the second check (0.1 s) and the activation (0.2 s), so the load is
    // ready but still held back.
    EXPECT_TRUE(loaded.empty());
    EXPECT_GE(async->progress(), Loading::kActivationProgress);
    EXPECT_FALSE(async->allowSceneActivation());

    world.stepSeconds(0.1f);
    // One entry, so the target was loaded once and not again by a later check.
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].name, "LoadingTest.Target");
    // The tolerance is just over one frame of 1/40 s (0.025 s), as the activation can only happen
    // on a frame.
    EXPECT_NEAR(loaded[0].at, 0.2f, 0.026f);
    EXPECT_TRUE(async->isDone());
    EXPECT_NE(engine::findRoot("TargetRoot"), nullptr);
    EXPECT_EQ(engine::findRoot("Loading"), nullptr);  // the old scene went with the load
}

// Without a scene name no load is started, so async stays null and the component lives on to turn
// its image.
TEST_F(LoadingTest, WithoutANextSceneOnlyTheSpinnerTurns) {
    auto& spinner = world.create("Spinner");
    auto& loading = world.create("Loading").addComponent<Loading>();
    loading.image = &spinner;
    world.stepSeconds(2.0f);
    EXPECT_EQ(loading.async, nullptr);
    EXPECT_TRUE(loaded.empty());
    // 2 s at 400 degrees per second gives 800: the angle adds up and isn't wrapped at 360.
    EXPECT_NEAR(spinner.transform().localRotationZ(), 800.0f, 1.0f);
}

// A name that isn't registered ends like no name at all: no load to wait for and no scene change,
// while the component keeps running its frames.
TEST_F(LoadingTest, AnUnknownSceneLeavesTheSpinnerTurning) {
    auto& loading = world.create("Loading").addComponent<Loading>("NoSuchScene");
    EXPECT_EQ(loading.async, nullptr);
    world.stepSeconds(1.0f);
    EXPECT_TRUE(loaded.empty());
}

// One turn of the spinner. The expected angle is 400 * direction * timeScale * seconds, so -1 at
// half speed for 1 s gives -200.
struct SpinCase {
    std::int32_t direction;
    float timeScale;
    float seconds;
    float degrees;
};

class LoadingSpin : public LoadingTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(LoadingSpin, TurnsAt400DegreesPerSecondInItsDirection) {
    const SpinCase& c = GetParam();
    auto& spinner = world.create("Spinner");
    auto& loading = world.create("Loading").addComponent<Loading>();
    loading.image = &spinner;
    loading.direction = c.direction;
    engine::Time::setTimeScale(c.timeScale);
    world.stepSeconds(c.seconds);
    // The time scale is global, so it is set back before the check, and a failure there can't slow
    // or stop later tests.
    engine::Time::setTimeScale(1.0f);
    EXPECT_NEAR(spinner.transform().localRotationZ(), c.degrees, 0.5f);
}

// The cases with scale 0 and 0.5 show that the spinner follows scaled time: a paused game leaves
// it at 0 degrees.
INSTANTIATE_TEST_SUITE_P(Directions, LoadingSpin,
                         ::testing::Values(SpinCase{1, 1.0f, 0.5f, 200.0f},
                                           SpinCase{-1, 1.0f, 0.5f, -200.0f},
                                           SpinCase{1, 0.0f, 1.0f, 0.0f},
                                           SpinCase{-1, 0.5f, 1.0f, -200.0f}));

// The image is destroyed while the component still refers to it. The frames afterwards have to run
// without touching it, and the reference then reads as null.
TEST_F(LoadingTest, ASpinnerThatIsGoneIsNoFault) {
    auto& spinner = world.create("Spinner");
    auto& loading = world.create("Loading").addComponent<Loading>();
    loading.image = &spinner;
    engine::destroy(spinner);
    world.stepSeconds(0.5f);
    EXPECT_EQ(loading.image.get(), nullptr);
}

}  // namespace
