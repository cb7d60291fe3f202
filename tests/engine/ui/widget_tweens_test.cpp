/*
 * Runs alpha and depth tweens on real panels and sprites, stepping the world by fixed times and
 * comparing the values with those of a linear ease. A parameterised suite checks the start, middle
 * and end of a tween of one second. Other tests cover which clock drives the tweens, when the
 * start value is read, and how a tween ends early, either by a kill or by destruction of its
 * target. In both of those endings the completion callback must stay silent.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/tween.h"
#include "engine/ui/widget_tweens.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

class WidgetTweens : public ::testing::Test, public uitest::UIFixture {
  protected:
    // The expected midpoints hold for a linear ease alone, so the default is set before a tween
    // starts.
    WidgetTweens() { engine::tweens().setDefaultEase(engine::Ease::Linear); }
    // Gives the sprite a panel of its own, named after it.
    engine::UISprite& sprite(const std::string& name) {
        return world.create(name, &panel("p_" + name, 1))
            .addComponent<engine::UISprite>("Common", "white");
    }
};

// Each kind: what it reads, and the tween that moves it.
struct UiTweenCase {
    const char* name;
    std::function<float(engine::UIPanel&, engine::UISprite&)> read;
    std::function<engine::Tween(engine::UIPanel&, engine::UISprite&)> start;
    float from;
    float half;
    float to;
};

class UiTweenKinds : public WidgetTweens, public ::testing::WithParamInterface<UiTweenCase> {};

TEST_P(UiTweenKinds, MoveFromTheStartValueToTheEndOnTheTweenClock) {
    const UiTweenCase& c = GetParam();
    auto& p = *panel("owner", 3).getComponent<engine::UIPanel>();
    auto& w = world.create("w", &p.gameObject()).addComponent<engine::UISprite>("Common", "white");
    // These set the values the table gives as "from", so a case does not depend on the defaults of
    // a new object.
    p.setAlpha(1.0f);
    w.setAlpha(1.0f);
    w.setDepth(0);
    bool done = false;
    c.start(p, w).onComplete([&] { done = true; });
    EXPECT_FLOAT_EQ(c.read(p, w), c.from);  // nothing moves inside the call
    world.stepSeconds(0.5f);
    EXPECT_NEAR(c.read(p, w), c.half, 1e-4f);
    EXPECT_FALSE(done);
    world.stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(c.read(p, w), c.to);
    EXPECT_TRUE(done);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UiTweenKinds,
    ::testing::Values(
        UiTweenCase{
            "PanelAlpha", [](engine::UIPanel& p, engine::UISprite&) { return p.alpha(); },
            [](engine::UIPanel& p, engine::UISprite&) { return engine::tweenAlpha(p, 0.0f, 1.0f); },
            1.0f, 0.5f, 0.0f},
        UiTweenCase{"WidgetAlpha", [](engine::UIPanel&, engine::UISprite& w) { return w.alpha(); },
                    [](engine::UIPanel&, engine::UISprite& w) {
                        // From 1 down to 0.25 the midpoint is 1 - 0.75 / 2 = 0.625.
                        return engine::tweenAlpha(w, 0.25f, 1.0f);
                    },
                    1.0f, 0.625f, 0.25f},
        UiTweenCase{
            "WidgetDepth",
            [](engine::UIPanel&, engine::UISprite& w) { return static_cast<float>(w.depth()); },
            [](engine::UIPanel&, engine::UISprite& w) { return engine::tweenDepth(w, 10, 1.0f); },
            0.0f, 5.0f, 10.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetTweens, FrozenTweenClockHoldsTheFade) {
    auto& w = sprite("w");
    engine::tweenAlpha(w, 0.0f, 0.5f);
    engine::tweens().setTimeScale(0.0f);
    // A full second is twice the length of the fade, yet the frozen clock must leave it at its
    // start. After the thaw it still needs its whole 0.5 seconds.
    world.stepSeconds(1.0f);
    EXPECT_FLOAT_EQ(w.alpha(), 1.0f);
    engine::tweens().setTimeScale(1.0f);
    world.stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(w.alpha(), 0.0f);
}

TEST_F(WidgetTweens, EngineTimeScaleDoesNotHoldTheFade) {
    auto& w = sprite("w");
    engine::tweenAlpha(w, 0.0f, 0.5f);
    // The engine's time scale is a separate setting from the tween clock's own, so a UI fade goes
    // on while game time stands still.
    engine::Time::setTimeScale(0.0f);
    world.stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(w.alpha(), 0.0f);
}

TEST_F(WidgetTweens, StartValueIsReadAfterTheStartDelay) {
    auto& w = sprite("w");
    engine::tweenAlpha(w, 0.0f, 0.5f).setDelay(0.5f);
    w.setAlpha(0.5f);  // changed while the tween waits
    // 0.5 seconds of delay leave 0.25 of the fade's 0.5, which is halfway. From the new alpha of
    // 0.5 that gives 0.25; a start value taken at the call would give 0.5.
    world.stepSeconds(0.75f);
    EXPECT_NEAR(w.alpha(), 0.25f, 1e-4f);
}

TEST_F(WidgetTweens, KillByTheWidgetStopsItsTweens) {
    auto& w = sprite("w");
    bool done = false;
    engine::tweenAlpha(w, 0.0f, 0.5f).onComplete([&] { done = true; });
    engine::tweenDepth(w, 8, 0.5f);
    EXPECT_TRUE(engine::tweens().isTweening(w));
    // The kill goes by target and answers how many tweens it stopped, here the alpha and the depth
    // tween. No time has passed, so both values stay as they began.
    EXPECT_EQ(engine::tweens().kill(w), 2);
    world.stepSeconds(1.0f);
    EXPECT_FALSE(done);
    EXPECT_FLOAT_EQ(w.alpha(), 1.0f);
    EXPECT_EQ(w.depth(), 0);
}

// Destroying the widget, its object, or the panel's object ends the tweens without callbacks.
struct DestroyCase {
    const char* name;
    bool panelTween;
    bool wholeObject;
};

class UiTweenTargets : public WidgetTweens, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(UiTweenTargets, DieSilentlyWithTheirTarget) {
    const DestroyCase& c = GetParam();
    auto& obj = panel("owner", 2);
    auto& p = *obj.getComponent<engine::UIPanel>();
    // The sprite sits on the panel's own object, so destroying that object takes either target
    // with it, while destroying one component leaves the object in place.
    auto& w = obj.addComponent<engine::UISprite>("Common", "white");
    bool done = false;
    auto t = c.panelTween ? engine::tweenAlpha(p, 0.0f, 0.5f) : engine::tweenAlpha(w, 0.0f, 0.5f);
    t.onComplete([&] { done = true; });
    // Half of the fade has run, so the target disappears under a tween already in motion.
    world.stepSeconds(0.25f);
    if (c.wholeObject)
        engine::destroy(obj);
    else if (c.panelTween)
        engine::destroy(p);
    else
        engine::destroy(w);
    // Runs well past the 0.25 seconds that were left, so a surviving tween would have completed
    // and set the flag.
    world.stepSeconds(1.0f);
    EXPECT_FALSE(done);
    EXPECT_FALSE(t.isActive());
}

INSTANTIATE_TEST_SUITE_P(Cases, UiTweenTargets,
                         ::testing::Values(DestroyCase{"Panel", true, false},
                                           DestroyCase{"Widget", false, false},
                                           DestroyCase{"PanelObject", true, true},
                                           DestroyCase{"WidgetObject", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
