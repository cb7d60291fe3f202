/*
 * Runs small visual components in a simulated world and checks the frame, position, scale or
 * rotation they reach after a known number of steps. A step is 1/40 s, so durations turn into step
 * counts: 0.1 s is four steps. SpriteAni tests go through an AniObject, which names its frames so
 * that the sprite's name gives the frame index back. Motion tests mostly configure the component
 * on a hidden object and then show it, because showing is what starts the movement.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/testing/world.h"
#include "engine/core/tween.h"
#include "engine/ui/sprite.h"
#include "game/core/widgets/motion.h"
#include "game/core/widgets/sprite_ani.h"

namespace {

using engine::GameObject;
using engine::SpriteImage;
using engine::UISprite;

// ---- SpriteAni

std::vector<SpriteImage> framesOf(int n) {
    std::vector<SpriteImage> out;
    for (int i = 0; i < n; ++i) out.push_back({"Common", "f" + std::to_string(i)});
    return out;
}

// Reverses the naming in framesOf: "f3" gives 3. A name shorter than two characters gives -1,
// while one without digits after its first character makes std::stoi throw.
int frameIndex(const UISprite& s) {
    const std::string& name = s.spriteName();
    return name.size() > 1 ? std::stoi(name.substr(1)) : -1;
}

// One object showing frames f0, f1, ... of its sprite through a SpriteAni.
struct AniObject {
    // Has to stay the first member: members are initialised in declaration order, and obj, sprite
    // and ani are each made from the one before.
    engine::testing::World world;
    GameObject& obj;
    UISprite& sprite;
    SpriteAni& ani;

    explicit AniObject(int frames)
        : obj(world.create("ani")),
          sprite(obj.addComponent<UISprite>("Common", "f0")),
          ani(obj.addComponent<SpriteAni>()) {
        // The frames are set after the component is added but before any step, so the animation
        // has its list by its first update.
        ani.frames = framesOf(frames);
    }
};

struct AniCase {
    const char* name;
    int frames;
    bool loop;
    bool pingPong;
    std::vector<int> shown;  // frame shown after each frame period, starting at frame 0
};

class SpriteAniSequence : public ::testing::TestWithParam<AniCase> {};

TEST_P(SpriteAniSequence, ShowsFramesInOrder) {
    const AniCase& c = GetParam();
    // A frame period of 0.1 s advances once every 5 steps of 1/40 s (the delta has to exceed
    // the period).
    AniObject a(c.frames);
    a.ani.loop = c.loop;
    a.ani.IsPingPong = c.pingPong;
    // Starts with the frame shown before any step, since the expected lists begin with frame 0.
    std::vector<int> seen{frameIndex(a.sprite)};
    int last = a.ani.mIndex;
    // Ends as soon as enough frames are collected. The longest list needs 8 advances of 5 steps,
    // or 40 steps, so 200 only stops an animation that hangs.
    for (int i = 0; i < 200 && seen.size() < c.shown.size(); ++i) {
        a.world.step();
        // Records on a change of mIndex rather than on each step, so a frame held for five steps
        // is listed once. Reading the sprite's name at that moment also shows that index and
        // picture change together.
        if (a.ani.mIndex != last) {
            last = a.ani.mIndex;
            seen.push_back(frameIndex(a.sprite));
        }
    }
    EXPECT_EQ(seen, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpriteAniSequence,
    ::testing::Values(AniCase{"PingPong", 4, true, true, {0, 1, 2, 3, 2, 1, 0, 1, 2}},
                      AniCase{"Loop", 4, true, false, {0, 1, 2, 3, 0, 1, 2, 3, 0}},
                      AniCase{"PingPongTwoFrames", 2, true, true, {0, 1, 0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpriteAni, OneShotRemovesItselfAfterTheLastFramePeriod) {
    AniObject a(4);
    // Turns false once the object is removed. The fixture's own references cannot tell that, so
    // the end of the test reads only this and the counter.
    engine::Ref<GameObject> ref(&a.obj);
    int finished = 0;
    a.ani.OnAniFinishedCallback = [&](GameObject& go) {
        EXPECT_EQ(&go, &a.obj);
        ++finished;
    };
    // Frames 1, 2 and 3 come after 5, 10 and 15 steps; the removal 5 steps later.
    a.world.step(15);
    EXPECT_EQ(frameIndex(a.sprite), 3);
    a.world.step(4);
    EXPECT_TRUE(ref);
    EXPECT_EQ(finished, 0);
    a.world.step(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(finished, 1);
}

TEST(SpriteAni, OneShotHiddenAfterwardsRewindsAndCanPlayAgain) {
    AniObject a(3);
    a.ani.destoryAfterAni = false;
    a.ani.InVisibleAfterAni = true;
    // Three frames take three periods of five steps, the last one being the hold on frame 2. The
    // hide comes at step 15 and rewinds index, sprite and updatedone, which is what lets the next
    // showing play from the start.
    a.world.step(15);
    EXPECT_FALSE(a.obj.activeSelf());
    EXPECT_EQ(a.ani.mIndex, 0);
    EXPECT_EQ(frameIndex(a.sprite), 0);
    EXPECT_FALSE(a.ani.updatedone);
    a.obj.setActive(true);
    a.world.step(5);
    EXPECT_EQ(frameIndex(a.sprite), 1);
}

TEST(SpriteAni, OneShotKeptStopsOnItsLastFrame) {
    AniObject a(3);
    a.ani.destoryAfterAni = false;
    // Far beyond the 15 steps the animation needs. With neither removal nor hiding asked for, it
    // must not wrap around or rewind.
    a.world.step(40);
    EXPECT_TRUE(a.obj.activeSelf());
    EXPECT_TRUE(a.ani.updatedone);
    EXPECT_EQ(frameIndex(a.sprite), 2);
}

struct StillCase {
    const char* name;
    int frames;
    bool startAni;
    float framerate;
};

class SpriteAniStill : public ::testing::TestWithParam<StillCase> {};

TEST_P(SpriteAniStill, NeverAdvances) {
    const StillCase& c = GetParam();
    // The settings below are made before the first step, so not even one frame period passes with
    // other values.
    AniObject a(c.frames);
    a.ani.startAni = c.startAni;
    a.ani.framerate = c.framerate;
    a.ani.loop = true;
    // Enough for 20 advances at the usual 0.1 s period. The zero rate has to mean standing still,
    // not advancing on every step.
    a.world.step(100);
    EXPECT_EQ(frameIndex(a.sprite), 0);
    EXPECT_EQ(a.ani.mIndex, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SpriteAniStill,
                         ::testing::Values(StillCase{"SingleFrame", 1, true, 0.1f},
                                           StillCase{"NotStarted", 4, false, 0.1f},
                                           StillCase{"ZeroRate", 4, true, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpriteAni, StandsStillWhileTheGameIsFrozen) {
    AniObject a(4);
    a.ani.loop = true;
    engine::Time::setTimeScale(0.0f);
    // At time scale 0 the steps add no time. The five steps after the thaw bring just frame 1, so
    // nothing was saved up during the freeze.
    a.world.step(40);
    EXPECT_EQ(frameIndex(a.sprite), 0);
    // The time scale is a static setting of the engine and not part of this world, so it has to be
    // put back.
    engine::Time::setTimeScale(1.0f);
    a.world.step(5);
    EXPECT_EQ(frameIndex(a.sprite), 1);
}

TEST(SpriteAni, HidingRewindsToTheFirstFrame) {
    AniObject a(4);
    a.ani.loop = true;
    a.world.step(10);
    ASSERT_EQ(frameIndex(a.sprite), 2);
    a.obj.setActive(false);
    // No step runs between hiding and this check, so the rewind must happen in the hiding itself.
    EXPECT_EQ(a.ani.mIndex, 0);
    EXPECT_EQ(frameIndex(a.sprite), 0);
}

// ---- slide-in, pop-in and scale-in

struct ShowCase {
    const char* name;
    int kind;  // 0 MoveLeft, 1 MovePopUp
    bool flag;
    // The resting place (10, 20) plus an offset on one axis: MoveLeft uses 1440 on x, so 10 + 1440
    // = 1450 or 10 - 1440 = -1430; MovePopUp uses 800 on y, giving 820 or -780.
    engine::Vec3 start;  // where the object jumps to when shown
    float seconds;
};

class ShowMotion : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ShowMotion, JumpsAsideAndComesBackEachTimeShown) {
    const ShowCase& c = GetParam();
    engine::testing::World world;
    GameObject& obj = world.create("popup");
    obj.setActive(false);
    // The resting place is set while the object is hidden and before the component is added, so it
    // is what the motion takes as its goal.
    obj.transform().setLocalPosition({10.0f, 20.0f, 0.0f});
    if (c.kind == 0) {
        auto& m = obj.addComponent<MoveLeft>();
        m.moveleft = c.flag;
    } else {
        auto& m = obj.addComponent<MovePopUp>();
        m.movedown = c.flag;
    }
    // The second round shows that hiding and showing again neither loses the resting place nor
    // adds the offset twice.
    for (int round = 0; round < 2; ++round) {
        obj.setActive(true);
        EXPECT_EQ(obj.transform().localPosition(), c.start);
        world.stepSeconds(c.seconds * 0.5f);
        const engine::Vec3 mid = obj.transform().localPosition();
        // The quadratic ease-in has covered a quarter of the way at half time.
        EXPECT_NEAR(mid.x, c.start.x + (10.0f - c.start.x) * 0.25f, 1.0f);
        EXPECT_NEAR(mid.y, c.start.y + (20.0f - c.start.y) * 0.25f, 1.0f);
        // The extra 0.05 s is two steps past the end, so the exact comparison below does not
        // depend on the step in which the motion finishes.
        world.stepSeconds(c.seconds * 0.5f + 0.05f);
        EXPECT_EQ(obj.transform().localPosition(), engine::Vec3(10.0f, 20.0f, 0.0f));
        obj.setActive(false);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShowMotion,
    ::testing::Values(ShowCase{"MoveLeftFromRight", 0, true, {1450.0f, 20.0f, 0.0f}, 0.3f},
                      ShowCase{"MoveLeftFromLeft", 0, false, {-1430.0f, 20.0f, 0.0f}, 0.3f},
                      ShowCase{"PopUpDrops", 1, true, {10.0f, 820.0f, 0.0f}, 0.2f},
                      ShowCase{"PopUpRises", 1, false, {10.0f, -780.0f, 0.0f}, 0.2f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScaleObject, StartsSmallOvershootsAndSettlesAtFullSize) {
    engine::testing::World world;
    GameObject& obj = world.create("icon");
    obj.setActive(false);
    auto& s = obj.addComponent<ScaleObject>();
    s.xscale = 0.5f;
    s.yscale = 0.6f;
    s.seconds = 0.2f;
    obj.setActive(true);
    // Only x and y start scaled down; z is 1 from the beginning.
    EXPECT_EQ(obj.transform().localScale(), engine::Vec3(0.5f, 0.6f, 1.0f));
    float peak = 0.0f;
    // Ten steps are 0.25 s, a little more than the 0.2 s of the motion. The peak is sampled on
    // each step because the overshoot is gone by the end.
    for (int i = 0; i < 10; ++i) {
        world.step();
        peak = std::max(peak, obj.transform().localScale().x);
    }
    EXPECT_GT(peak, 1.0f) << "the back ease overshoots";
    EXPECT_EQ(obj.transform().localScale(), engine::Vec3::one());
}

TEST(Rotator, TurnsClockwiseByTheLoopCount) {
    engine::testing::World world;
    auto& r = world.createWith<Rotator>("wheel");
    world.stepSeconds(0.6f);
    const float turned = r.transform().localRotationZ();
    // One degree clockwise per 0.003 s loop: about 200 degrees in 0.6 s, the first frame
    // being spent on the start.
    EXPECT_GT(turned, -205.0f);
    EXPECT_LT(turned, -170.0f);
}

TEST(Rotator, DirectionAndSpeedScaleTheTurn) {
    engine::testing::World world;
    auto& r = world.createWith<Rotator>("wheel");
    r.direction = -1;
    // Half the turn of the test above, and direction -1 makes it positive: about 200 * 0.5 = 100
    // degrees, less the share of the first frame.
    r.speed = 50;
    world.stepSeconds(0.6f);
    const float turned = r.transform().localRotationZ();
    EXPECT_GT(turned, 85.0f);
    EXPECT_LT(turned, 102.5f);
}

TEST(Destory, RemovesItsObjectAfterItsTime) {
    engine::testing::World world;
    GameObject& obj = world.create("fx");
    engine::Ref<GameObject> ref(&obj);
    obj.setActive(false);
    // The time is set while the object is hidden, so the countdown begins with 0.5 s when it is
    // shown. The checks at 0.45 s and 0.55 s enclose that moment.
    obj.addComponent<Destory>().time = 0.5f;
    obj.setActive(true);
    world.stepSeconds(0.45f);
    EXPECT_TRUE(ref);
    world.stepSeconds(0.1f);
    EXPECT_FALSE(ref);
}

TEST(CameraShake, ShakesWhileTimeIsLeftThenReturnsHome) {
    engine::testing::World world;
    GameObject& cam = world.create("cam");
    cam.transform().setLocalPosition({5.0f, 6.0f, -10.0f});
    auto& shake = cam.addComponent<CameraShake>();
    // With no target given, the component takes its own object, and does so as soon as it is
    // added.
    EXPECT_EQ(shake.camTransform.get(), &cam);
    world.step();
    EXPECT_EQ(cam.transform().localPosition(), engine::Vec3(5.0f, 6.0f, -10.0f));

    // Setting the time left is all that starts a shake. The ten steps below use 0.25 s of it, so
    // the shake is still running throughout the loop.
    shake.shake = 0.5f;
    bool moved = false;
    for (int i = 0; i < 10; ++i) {
        world.step();
        const engine::Vec3 d = cam.transform().localPosition() - engine::Vec3(5.0f, 6.0f, -10.0f);
        // Each offset is measured from home and stays within 0.7, so successive shakes must not
        // pile up.
        EXPECT_LE(d.magnitude(), 0.7f + 1e-4f);
        if (d.magnitude() > 0.0f) moved = true;
    }
    EXPECT_TRUE(moved);
    world.stepSeconds(0.5f);
    // After 0.75 s in all the time left must be exactly 0 and not negative, and the camera back at
    // its starting point.
    EXPECT_FLOAT_EQ(shake.shake, 0.0f);
    EXPECT_EQ(cam.transform().localPosition(), engine::Vec3(5.0f, 6.0f, -10.0f));
}

TEST(CameraShake, ShakesAnotherObjectWhenSet) {
    engine::testing::World world;
    GameObject& cam = world.create("cam");
    GameObject& holder = world.create("holder");
    // Hidden until the target is set, so that the shake starts out with cam and its position
    // rather than with the holder.
    holder.setActive(false);
    auto& shake = holder.addComponent<CameraShake>();
    shake.camTransform = &cam;
    holder.setActive(true);
    shake.shake = 0.2f;
    // The time left runs down twice as fast, so 0.2 lasts 0.1 s: the first step still shakes, and
    // 0.15 s later the camera is home.
    shake.decreaseFactor = 2.0f;
    world.step();
    EXPECT_NE(cam.transform().localPosition(), engine::Vec3());
    EXPECT_EQ(holder.transform().localPosition(), engine::Vec3());
    world.stepSeconds(0.15f);
    EXPECT_EQ(cam.transform().localPosition(), engine::Vec3());
}

}  // namespace
