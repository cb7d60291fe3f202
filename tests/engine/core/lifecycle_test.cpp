/*
 * Checks when the engine calls behaviours over their life: waking, enabling, starting, updating,
 * disabling and destruction. Recording behaviours append each call to one shared event list. A
 * test builds objects in a test world, changes them, steps some frames and compares the list with
 * the exact order expected. Many tests clear the list after the setup frame, so that only the
 * calls caused by the change under test remain.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/templates.h"
#include "engine/core/testing/world.h"

namespace {

using engine::Behaviour;
using engine::GameObject;
using engine::Ref;

// Shared by every behaviour in these tests, so calls from several objects appear in their true
// order.
std::vector<std::string> g_events;

// Writes every lifecycle call as "<tag>:<call>".
class Recorder : public Behaviour {
  public:
    explicit Recorder(std::string tag = "r") : tag_(std::move(tag)) {}
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    // Writes the field's value as it is when start() runs, which shows whether the creator's later
    // assignment came in time.
    void start() override { note("start:" + std::to_string(field)); }
    void update() override {
        ++updates;
        // Off by default, so that tests about other calls do not fill up with updates; the counter
        // runs either way.
        if (logUpdates) note("update");
    }
    void lateUpdate() override { ++lateUpdates; }
    void onDestroy() override { note("destroy"); }

    int field = 0;
    int updates = 0;
    int lateUpdates = 0;
    bool logUpdates = false;

  private:
    void note(const std::string& what) { g_events.push_back(tag_ + ":" + what); }
    std::string tag_;
};

// Clears the event list before each test. A test on another fixture has to do that itself, as
// HierarchyToggles does.
class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override { g_events.clear(); }
    engine::testing::World world;
};

TEST_F(Lifecycle, AwakeAtOnceStartDeferredPastTheOpenersCode) {
    auto& obj = world.create("a");
    auto& r = obj.addComponent<Recorder>();
    EXPECT_EQ(g_events, (std::vector<std::string>{"r:awake", "r:enable"}));
    // Set after awake() and before the first frame. Seeing start:7 and not start:0 proves that
    // start() waits for that frame.
    r.field = 7;  // the opener sets fields after creating
    world.step();
    EXPECT_EQ(g_events.back(), "r:start:7");
    EXPECT_EQ(r.updates, 1);
    EXPECT_EQ(r.lateUpdates, 1);
}

// A behaviour created during another's update starts in the next frame, before its own first
// update, and never updates in the frame it was made.
class Spawner : public Behaviour {
  public:
    void update() override {
        // Makes one child only; without the check each frame would add another.
        if (!made) {
            made = &gameObject().addComponent<Recorder>("child");
            made->logUpdates = true;
            made->field = 3;
        }
    }
    Recorder* made = nullptr;
};

// The child wakes and is enabled in frame 1, inside the spawner's update, but gets no update
// there. Frame 2 brings start and then the first update. The 3 in child:start:3 was set after
// addComponent() returned.
TEST_F(Lifecycle, CreatedDuringUpdateStartsNextFrame) {
    auto& s = world.createWith<Spawner>("spawner");
    world.step();  // spawner starts and updates; child made
    ASSERT_NE(s.made, nullptr);
    EXPECT_EQ(s.made->updates, 0);
    world.step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"child:awake", "child:enable", "child:start:3",
                                                  "child:update"}));
}

// Below an inactive parent, adding a component calls nothing, not even awake(). Activating the
// parent brings awake and enable at once, and the next frame the first update.
TEST_F(Lifecycle, InactiveObjectWakesAtFirstActivation) {
    auto& parent = world.create("p");
    parent.setActive(false);
    auto& child = world.create("c", &parent);
    auto& r = child.addComponent<Recorder>();
    EXPECT_TRUE(g_events.empty());
    EXPECT_FALSE(r.awoken());
    world.step();
    EXPECT_EQ(r.updates, 0);
    parent.setActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"r:awake", "r:enable"}));
    world.step();
    EXPECT_EQ(r.updates, 1);
}

// One series of changes on a parent, its child and the child's Recorder, with the exact calls it
// must cause. act is a plain function pointer, so its lambdas cannot capture anything.
struct ToggleCase {
    const char* name;
    void (*act)(GameObject& parent, GameObject& child, Recorder& r);
    std::vector<std::string> expected;
    bool childActiveInHierarchy;
};

class HierarchyToggles : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(HierarchyToggles, EnableAndDisableFollowActiveInHierarchy) {
    engine::testing::World world;
    auto& parent = world.create("p");
    auto& child = world.create("c", &parent);
    auto& r = child.addComponent<Recorder>();
    world.step();
    // Drops awake, enable and start from the setup, leaving only what act causes.
    g_events.clear();
    GetParam().act(parent, child, r);
    EXPECT_EQ(g_events, GetParam().expected);
    EXPECT_EQ(child.activeInHierarchy(), GetParam().childActiveInHierarchy);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HierarchyToggles,
    ::testing::Values(ToggleCase{"ParentOff",
                                 [](GameObject& p, GameObject&, Recorder&) { p.setActive(false); },
                                 {"r:disable"},
                                 false},
                      ToggleCase{"ParentOffOn",
                                 [](GameObject& p, GameObject&, Recorder&) {
                                     p.setActive(false);
                                     p.setActive(true);
                                 },
                                 {"r:disable", "r:enable"},
                                 true},
                      ToggleCase{"ChildOffWhileParentOffThenParentOn",
                                 [](GameObject& p, GameObject& c, Recorder&) {
                                     // The first call already disables the child, so switching the
                                     // child itself off adds nothing. When the parent returns, the
                                     // child is still off by its own flag and stays disabled.
                                     p.setActive(false);
                                     c.setActive(false);
                                     p.setActive(true);
                                 },
                                 {"r:disable"},
                                 false},
                      ToggleCase{"SameStateTwiceIsSilent",
                                 [](GameObject& p, GameObject&, Recorder&) { p.setActive(true); },
                                 {},
                                 true},
                      ToggleCase{"BehaviourDisabledThenParentToggled",
                                 [](GameObject& p, GameObject&, Recorder& r) {
                                     // This brings the only disable. Toggling the parent
                                     // afterwards is silent because the behaviour itself is off,
                                     // yet the object still counts as active in the hierarchy.
                                     r.setEnabled(false);
                                     p.setActive(false);
                                     p.setActive(true);
                                 },
                                 {"r:disable"},
                                 true},
                      ToggleCase{"MovedUnderInactiveParent",
                                 [](GameObject& p, GameObject& c, Recorder&) {
                                     // Moving below an inactive parent disables the child just as
                                     // setActive(false) would, and moving back enables it again.
                                     auto& other = GameObject::create("hidden");
                                     other.setActive(false);
                                     c.setParent(&other);
                                     c.setParent(&p);
                                 },
                                 {"r:disable", "r:enable"},
                                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lifecycle, DisabledBehaviourGetsNoUpdateAndStartsWhenEnabled) {
    auto& r = world.createWith<Recorder>("a");
    // Disabled before its first frame, so start() is still owed: three frames pass without it, and
    // it comes in the first frame after enabling, before the update.
    r.setEnabled(false);
    world.step(3);
    EXPECT_EQ(r.updates, 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"r:awake", "r:enable", "r:disable"}));
    r.setEnabled(true);
    world.step();
    EXPECT_EQ(g_events.back(), "r:start:0");
    EXPECT_EQ(r.updates, 1);
}

TEST_F(Lifecycle, DestroyDetachesAtOnceAndCallsBackAtEndOfFrame) {
    auto& parent = world.create("p");
    auto& child = world.create("c", &parent);
    auto& r = child.addComponent<Recorder>();
    // These references must read null as soon as destroy() is called, although onDisable() and
    // onDestroy() wait for the end of the frame.
    Ref<GameObject> ref(child);
    Ref<Recorder> rref(r);
    world.step();
    g_events.clear();
    engine::destroy(child);
    EXPECT_EQ(parent.childCount(), 0u);
    EXPECT_EQ(parent.find("c"), nullptr);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(rref.get(), nullptr);
    EXPECT_TRUE(g_events.empty());
    world.step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"r:disable", "r:destroy"}));
}

TEST_F(Lifecycle, DestroyedDuringUpdateGetsNoFurtherCalls) {
    // The middle behaviour destroys the first (already updated this frame) and the last (not
    // yet updated): neither gets another call, and both are told they are destroyed.
    auto& a = world.createWith<Recorder>("a", "a");
    struct Killer : Behaviour {
        Ref<GameObject> first, third;
        void update() override {
            engine::destroy(first.get());
            engine::destroy(third.get());
        }
    };
    auto& k = world.createWith<Killer>("k");
    auto& c = world.createWith<Recorder>("c", "c");
    a.logUpdates = true;
    c.logUpdates = true;
    k.first = &a.gameObject();
    k.third = &c.gameObject();
    world.step();
    // There is no c:update, since c was destroyed before its turn. The disable and destroy calls
    // come after the updates, object by object in the order of the destroy() calls.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:awake", "a:enable", "c:awake", "c:enable",
                                                  "a:start:0", "c:start:0", "a:update", "a:disable",
                                                  "a:destroy", "c:disable", "c:destroy"}));
    // One more frame, to run the lists again after the two have left them.
    world.step();
}

// The per-frame calls go only to behaviours that have them, still in creation order after
// behaviours without them left the lists and the lists were closed up, and a behaviour
// destroyed after that takes only its own place with it.
TEST_F(Lifecycle, FrameCallsKeepCreationOrderAcrossBehavioursWithoutThem) {
    struct Ticker : Behaviour {
        std::string tag;
        void update() override { g_events.push_back(tag + ":update"); }
        void lateUpdate() override { g_events.push_back(tag + ":late"); }
    };
    // Overrides no frame call, so it has no need to stay in the lists.
    struct Quiet : Behaviour {};
    auto ticker = [&](const std::string& tag) -> Ticker& {
        auto& t = world.createWith<Ticker>(tag);
        t.tag = tag;
        return t;
    };
    ticker("a");
    world.createWith<Quiet>("q1");
    auto& b = ticker("b");
    world.createWith<Quiet>("q2");
    ticker("c");
    world.step(3);  // the quiet ones leave the lists, which are closed up at the frame's end
    // Destroyed after the lists were closed up, when b's place has moved; removing by an outdated
    // place would take out a neighbour instead.
    engine::destroy(b.gameObject());
    world.step();  // b goes
    world.createWith<Quiet>("q3");
    ticker("d");
    world.step();  // d starts
    g_events.clear();
    world.step();
    // All updates come before any late update, each group in creation order; d comes last although
    // it joined after b had gone.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:update", "c:update", "d:update", "a:late",
                                                  "c:late", "d:late"}));
}

// Among many behaviours of hidden objects (runs of them longer than the eight a frame skips
// at once), the frame calls exactly the shown ones in creation order; one shown by an earlier
// one's update runs in the same frame, one hidden by it does not, and one shown again later
// keeps its place.
TEST_F(Lifecycle, FrameCallsReachTheShownAmongManyHiddenInOrder) {
    struct Ticker : Behaviour {
        std::string tag;
        std::function<void()> then;
        void update() override {
            g_events.push_back(tag);
            if (then) then();
        }
    };
    std::vector<Ticker*> all;
    // Forty behaviours with three shown, 3, 17 and 30, leave hidden runs of 13 and 12 between
    // them, longer than one skip of eight.
    for (int i = 0; i < 40; ++i) {
        auto& t = world.createWith<Ticker>("t" + std::to_string(i));
        t.tag = std::to_string(i);
        all.push_back(&t);
    }
    world.step();  // every one starts
    for (Ticker* t : all) t->gameObject().setActive(false);
    for (int i : {3, 17, 30}) all[i]->gameObject().setActive(true);
    // Runs inside number 3's update: 25 lies ahead in the order and must still run this frame,
    // while 30 must not.
    all[3]->then = [&] {
        all[25]->gameObject().setActive(true);
        all[30]->gameObject().setActive(false);
    };
    g_events.clear();
    world.step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"3", "17", "25"}));
    // Removed so that the second frame does not hide 30 again.
    all[3]->then = nullptr;
    all[9]->gameObject().setActive(true);
    all[30]->gameObject().setActive(true);
    g_events.clear();
    world.step();
    // 9 and 30 were shown later than 17 and 25 but come at their creation place, not at the end.
    EXPECT_EQ(g_events, (std::vector<std::string>{"3", "9", "17", "25", "30"}));
}

// Destroys its own object from inside update(), either deferred or at once, and goes on using its
// members afterwards.
class SelfDestroyer : public Behaviour {
  public:
    explicit SelfDestroyer(bool immediate) : immediate_(immediate) {}
    void update() override {
        ++updates;
        // Kept in a member for onDestroy() to report.
        name_ = gameObject().name();
        if (immediate_)
            engine::destroyImmediate(gameObject());
        else
            engine::destroy(gameObject());
        // Still safe to touch ourselves after asking.
        name_ += gameObject().name().substr(0, 0);
        // Writing a member after the destroy call shows that the behaviour's memory must outlive
        // its running callback, in the immediate case too.
        ++updates;
    }
    void onDestroy() override { g_events.push_back("destroyed:" + name_); }
    int updates = 0;

  private:
    bool immediate_;
    std::string name_;
};

TEST_F(Lifecycle, DestroyInsideOwnCallbackIsSafe) {
    // In both ways the reference is null after the frame, and the second frame must not bring
    // another onDestroy(): exactly one event is expected.
    for (bool immediate : {false, true}) {
        g_events.clear();
        auto& s = world.createWith<SelfDestroyer>("self", immediate);
        Ref<SelfDestroyer> ref(s);
        world.step();
        EXPECT_EQ(ref.get(), nullptr);
        world.step();
        EXPECT_EQ(g_events, (std::vector<std::string>{"destroyed:self"})) << immediate;
    }
}

// No frame runs between the destruction and the checks, so the callbacks must come inside
// destroyImmediate(). The loop also relies on the child leaving its parent at once; otherwise
// childCount() would never reach 0.
TEST_F(Lifecycle, DestroyImmediateCallsBackNowAndEmptiesTheParent) {
    auto& parent = world.create("p");
    for (int i = 0; i < 3; ++i)
        world.create("c" + std::to_string(i), &parent)
            .addComponent<Recorder>("c" + std::to_string(i));
    world.step();
    g_events.clear();
    // Last to first, like the utility that clears a list.
    while (parent.childCount() > 0) engine::destroyImmediate(parent.child(parent.childCount() - 1));
    EXPECT_EQ(parent.childCount(), 0u);
    EXPECT_EQ(g_events, (std::vector<std::string>{"c2:disable", "c2:destroy", "c1:disable",
                                                  "c1:destroy", "c0:disable", "c0:destroy"}));
}

TEST_F(Lifecycle, DestroyComponentAloneLeavesTheObject) {
    auto& obj = world.create("a");
    auto& r = obj.addComponent<Recorder>();
    Ref<Recorder> ref(r);
    // Removes one component only. It can no longer be found from this moment, its onDestroy()
    // follows at the end of the frame, and the object lives on.
    engine::destroy(r);
    EXPECT_EQ(obj.getComponent<Recorder>(), nullptr);
    EXPECT_EQ(ref.get(), nullptr);
    world.step();
    EXPECT_TRUE(obj.isAlive());
    EXPECT_EQ(g_events.back(), "r:destroy");
}

TEST_F(Lifecycle, DestroyAfterSecondsUsesGameTime) {
    auto& obj = world.create("a");
    Ref<GameObject> ref(obj);
    // The delay counts scaled time: 0.45 s pass, then 2 s at scale 0 add nothing, and the last
    // 0.05 s complete the 0.5 s.
    engine::destroy(obj, 0.5f);
    world.stepSeconds(0.45f);
    EXPECT_NE(ref.get(), nullptr);
    engine::Time::setTimeScale(0.0f);
    world.stepSeconds(2.0f);
    EXPECT_NE(ref.get(), nullptr);
    engine::Time::setTimeScale(1.0f);
    world.stepSeconds(0.05f);
    EXPECT_EQ(ref.get(), nullptr);
}

class DestroyListenerCounter : public ::testing::Test {};

// In a suite of its own because gtest does not allow TEST and TEST_F to share a suite name. The
// listener hears of the parent, its child and the child's Recorder during destroy() itself, as no
// frame is stepped.
TEST(Lifecycle2, DestroyListenerSeesObjectAndComponents) {
    engine::testing::World world;
    int objects = 0;
    int components = 0;
    auto id = engine::Engine::instance().addDestroyListener([&](engine::Object& o) {
        if (dynamic_cast<GameObject*>(&o)) ++objects;
        if (dynamic_cast<engine::Component*>(&o)) ++components;
    });
    auto& p = world.create("p");
    world.create("c", &p).addComponent<Recorder>();
    engine::destroy(p);
    // Has to go before the test ends: the listener refers to local counters, which are gone by the
    // time the world, declared before them, is torn down.
    engine::Engine::instance().removeDestroyListener(id);
    EXPECT_EQ(objects, 2);
    EXPECT_EQ(components, 1);
}

TEST_F(Lifecycle, ResetDestroysEverythingWithCallbacks) {
    auto& r = world.createWith<Recorder>("a");
    // This mark does not protect the object from reset(), which removes it with its callbacks.
    engine::dontDestroyOnLoad(r.gameObject());
    world.step();
    g_events.clear();
    engine::Engine::instance().reset();
    EXPECT_EQ(g_events, (std::vector<std::string>{"r:disable", "r:destroy"}));
    EXPECT_TRUE(engine::roots().empty());
}

// Components added by a template builder wake after the whole template is built, so awake can
// find its siblings and children.
class NeedsSibling : public Behaviour {
  public:
    void awake() override {
        // Both lookups depend on things the builder adds after this component, so they succeed
        // only if waking waits for the whole build.
        sawSibling = getComponent<Recorder>() != nullptr;
        sawChild = gameObject().find("Child/text") != nullptr;
    }
    bool sawSibling = false;
    bool sawChild = false;
};

TEST_F(Lifecycle, TemplateComponentsWakeAfterTheBuild) {
    engine::Templates::add("Prefabs/TestSibling", [](GameObject& root) {
        // Added first on purpose: woken at once, it would find neither the Recorder nor
        // Child/text.
        root.addComponent<NeedsSibling>();
        root.addComponent<Recorder>();
        auto& child = GameObject::create("Child", &root);
        GameObject::create("text", &child);
    });
    auto* obj = engine::instantiate("Prefabs/TestSibling");
    ASSERT_NE(obj, nullptr);
    auto* n = obj->getComponent<NeedsSibling>();
    EXPECT_TRUE(n->awoken());
    EXPECT_TRUE(n->sawSibling);
    EXPECT_TRUE(n->sawChild);
    EXPECT_EQ(obj->name(), "TestSibling(Clone)");
}

TEST_F(Lifecycle, ApplicationPauseAndQuitReachBehaviours) {
    struct AppWatcher : Behaviour {
        void onApplicationPause(bool p) override { g_events.push_back(p ? "pause" : "resume"); }
        void onApplicationQuit() override { g_events.push_back("quit"); }
    };
    world.createWith<AppWatcher>("w");
    auto& e = engine::Engine::instance();
    e.setPaused(true);
    // Setting the same state again must not send a second pause, and the second quit() below is
    // silent in the same way.
    e.setPaused(true);
    e.setPaused(false);
    e.quit();
    e.quit();
    EXPECT_EQ(g_events, (std::vector<std::string>{"pause", "resume", "quit"}));
    EXPECT_TRUE(e.quitRequested());
}

}  // namespace
