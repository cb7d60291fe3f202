/*
 * Builds small object trees in a World and checks what the engine answers about them: path and
 * type lookups, message delivery, reference lifetime, sibling order, reparenting and transform
 * math. Message tests attach Receiver components, send or broadcast a name, then compare the
 * shared log Receiver::calls with the exact list expected. That log is static and outlives a
 * World, so it has to be cleared before a test that reads it. Reference tests destroy an object
 * and check its refs before the next world.step().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/testing/world.h"

namespace {

using engine::Behaviour;
using engine::GameObject;
using engine::Ref;
using engine::Value;
using engine::Vec3;

// Registers one handler of each shape: no argument, a GameObject sender, and a Value. The prefix
// in the log tells which one ran. Registration in the constructor makes the handlers available as
// soon as addComponent returns.
class Receiver : public Behaviour {
  public:
    Receiver() {
        handle("ping", [this] { calls.push_back("ping:" + gameObject().name()); });
        handle("OnClick", [](GameObject& sender) { calls.push_back("click:" + sender.name()); });
        handle("setValue", [](const Value& v) { calls.push_back("value:" + v.asString("?")); });
    }
    // One list for all receivers, so a test can also check the order of calls across objects.
    static inline std::vector<std::string> calls;
};

class Objects : public ::testing::Test {
  protected:
    void SetUp() override { Receiver::calls.clear(); }
    engine::testing::World world;
};

TEST_F(Objects, FindBySlashPathIncludesInactiveChildren) {
    auto& root = world.create("popup");
    auto& child = world.create("Child", &root);
    auto& text = world.create("text", &child);
    // Only "Child" is switched off; "text" becomes inactive through its parent. The relative find
    // still reaches it, while findObject needs its second argument to be true.
    child.setActive(false);
    EXPECT_EQ(root.find("Child/text"), &text);
    EXPECT_EQ(root.find("Child"), &child);
    EXPECT_EQ(root.find("Child/none"), nullptr);
    // An empty path finds nothing; it doesn't mean the root itself.
    EXPECT_EQ(root.find(""), nullptr);
    EXPECT_EQ(engine::findObject("popup/Child/text", true), &text);
    EXPECT_EQ(engine::findObject("popup/Child/text"), nullptr);
}

TEST_F(Objects, BroadcastSkipsInactiveRootsAndChildren) {
    auto& a = world.create("a");
    a.addComponent<Receiver>();
    auto& aChild = world.create("aChild", &a);
    aChild.addComponent<Receiver>();
    auto& hiddenChild = world.create("hiddenChild", &a);
    hiddenChild.addComponent<Receiver>();
    hiddenChild.setActive(false);
    auto& hiddenRoot = world.create("hiddenRoot");
    hiddenRoot.addComponent<Receiver>();
    // "under" is never switched off itself, so it must be skipped because its root is inactive.
    world.create("under", &hiddenRoot).addComponent<Receiver>();
    hiddenRoot.setActive(false);
    world.create("plain");  // no handler: no error

    engine::broadcast("ping");
    EXPECT_EQ(Receiver::calls, (std::vector<std::string>{"ping:a", "ping:aChild"}));
}

// The empty log depends on "d" being called before "v": its handler destroys "v" while the
// broadcast is still under way, and the broadcast must then pass over the destroyed receiver.
TEST_F(Objects, BroadcastSurvivesAHandlerThatDestroysOthers) {
    struct Destroyer : Behaviour {
        Destroyer() {
            handle("ping", [this] { engine::destroy(victim.get()); });
        }
        Ref<GameObject> victim;
    };
    auto& d = world.createWith<Destroyer>("d");
    auto& v = world.create("v");
    v.addComponent<Receiver>();
    d.victim = &v;
    engine::broadcast("ping");
    EXPECT_TRUE(Receiver::calls.empty());
}

// One row of the message table. The name becomes part of the test name, so it must be unique and
// made of letters and digits. The expected list has two equal entries when delivery succeeds,
// because the target carries two receivers.
struct MessageCase {
    const char* name;
    const char* handler;
    bool senderIsObject;
    bool receiverActive;
    std::vector<std::string> expected;
};

// Doesn't derive from Objects, so the test body creates its own World and clears the log.
class Messages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(Messages, SendMessageMatchesHandlerKinds) {
    engine::testing::World world;
    Receiver::calls.clear();
    auto& target = world.create("target");
    target.addComponent<Receiver>();
    target.addComponent<Receiver>();  // every component of the object is called
    auto& button = world.create("button");
    target.setActive(GetParam().receiverActive);
    Value arg = GetParam().senderIsObject ? Value(button) : Value("text");
    engine::sendMessage(target, GetParam().handler, arg);
    EXPECT_EQ(Receiver::calls, GetParam().expected);
}

// The argument decides whether a handler fits: "OnClick" wants an object, so the text argument
// skips it, while "ping" takes nothing and runs with an object passed.
INSTANTIATE_TEST_SUITE_P(
    Cases, Messages,
    ::testing::Values(
        MessageCase{"ObjectHandler", "OnClick", true, true, {"click:button", "click:button"}},
        MessageCase{"ObjectHandlerWithTextArgIsSkipped", "OnClick", false, true, {}},
        MessageCase{"ValueHandler", "setValue", false, true, {"value:text", "value:text"}},
        MessageCase{"NoArgHandlerIgnoresArg", "ping", true, true, {"ping:target", "ping:target"}},
        MessageCase{"MissingHandlerIsNoError", "nothing", true, true, {}},
        MessageCase{"InactiveTargetGetsNothing", "ping", true, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Objects, ValueReadsAndFallbacks) {
    auto& obj = world.create("o");
    Ref<GameObject> keep(obj);
    struct Row {
        Value v;
        Value::Kind kind;
        std::int64_t asInt;
        double asDouble;
        std::string asString;
    };
    // The fallbacks -1, -1.0 and "-" differ from the stored values, so a refused conversion shows.
    // A bool reads as an int but not as a double, and 1.5 reads as the int 1. The value 1 << 40
    // doesn't fit in 32 bits but is exact as a double.
    std::vector<Row> rows = {
        {Value(), Value::Kind::None, -1, -1.0, "-"},
        {Value(true), Value::Kind::Bool, 1, -1.0, "-"},
        {Value(42), Value::Kind::Int, 42, 42.0, "-"},
        {Value(std::int64_t{1} << 40), Value::Kind::Int, std::int64_t{1} << 40,
         static_cast<double>(std::int64_t{1} << 40), "-"},
        {Value(1.5f), Value::Kind::Float, 1, 1.5, "-"},
        {Value("morvidan_ruby99"), Value::Kind::String, -1, -1.0, "morvidan_ruby99"},
        {Value(obj), Value::Kind::Object, -1, -1.0, "-"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.v.kind(), r.kind);
        EXPECT_EQ(r.v.asInt(-1), r.asInt);
        EXPECT_EQ(r.v.asDouble(-1.0), r.asDouble);
        EXPECT_EQ(r.v.asString("-"), r.asString);
    }
    Value held(obj);
    EXPECT_EQ(held.object(), &obj);
    // A Value doesn't keep its object alive: object() turns null at once, with no world.step()
    // between.
    engine::destroy(obj);
    EXPECT_EQ(held.object(), nullptr);
}

TEST_F(Objects, RefsBecomeNullForObjectChildrenAndComponents) {
    auto& p = world.create("p");
    auto& c = world.create("c", &p);
    auto& r = c.addComponent<Receiver>();
    Ref<GameObject> rp(p), rc(c);
    Ref<Receiver> rr(r);
    Ref<Behaviour> rb = rr;  // converted refs share the target's life
    Ref<GameObject> copy = rc;
    // Destroying the parent alone must clear refs to the child and to the child's component as
    // well, before any memory is freed.
    engine::destroy(p);
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rr);
    EXPECT_FALSE(rb);
    EXPECT_FALSE(copy);
    world.step();  // freed; the refs stay null and safe
    EXPECT_EQ(copy.get(), nullptr);
}

TEST_F(Objects, ChildOrderAndSiblingIndex) {
    auto& p = world.create("p");
    auto& a = world.create("a", &p);
    auto& b = world.create("b", &p);
    auto& c = world.create("c", &p);
    // The order goes from a, b, c to c, a, b here, and to c, b, a after setAsLastSibling, which
    // leaves b at index 1.
    c.setSiblingIndex(0);
    EXPECT_EQ(p.child(0), &c);
    EXPECT_EQ(p.child(1), &a);
    a.setAsLastSibling();
    EXPECT_EQ(p.child(2), &a);
    EXPECT_EQ(b.siblingIndex(), 1);
    EXPECT_EQ(p.child(3), nullptr);
}

TEST_F(Objects, SetParentRefusesCycles) {
    engine::LogCapture logs;
    auto& a = world.create("a");
    auto& b = world.create("b", &a);
    // Putting a under its own child would close a loop. The call must leave both parent links as
    // they were and log one line.
    a.setParent(&b);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), &a);
    EXPECT_EQ(logs.count("descendant"), 1);
}

// Compares with a tolerance because a turn by 90 degrees in floats leaves small rounding errors.
void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(Objects, WorldPositionComposesScaleRotationAndOffset) {
    auto& p = world.create("p");
    p.transform().setLocalPosition({100, 50, 0});
    p.transform().setLocalScale(Vec3{2, 3, 1});
    p.transform().setLocalRotationZ(90.0f);
    auto& c = world.create("c", &p);
    c.transform().setLocalPosition({10, 0, 5});
    // Scaled to (20, 0), turned 90 degrees to (0, 20), moved by (100, 50).
    expectNear(c.transform().position(), {100, 70, 5});
    // Setting a world position has to undo the parent's transform: (0, 0) minus (100, 50) is
    // (-100, -50), turned back it is (-50, 100), and divided by the scale it gives a local (-25,
    // 33.33).
    c.transform().setPosition({0, 0, 0});
    expectNear(c.transform().position(), {0, 0, 0});
    expectNear(p.transform().worldToLocal(p.transform().localToWorld({3, 4, 1})), {3, 4, 1});
    // The child has no turn or scale of its own, so both results come from the parent.
    EXPECT_FLOAT_EQ(c.transform().rotationZ(), 90.0f);
    expectNear(c.transform().lossyScale(), {2, 3, 1});
}

TEST_F(Objects, SetParentKeepWorldOrLocal) {
    auto& p = world.create("p");
    p.transform().setLocalPosition({100, 0, 0});
    p.transform().setLocalScale(2.0f);
    auto& a = world.create("a");
    a.transform().setLocalPosition({120, 10, 0});
    a.setParent(&p);  // keeps the world position
    expectNear(a.transform().position(), {120, 10, 0});
    // (120 - 100) / 2 = 10 and 10 / 2 = 5. The local scale is halved too, which cancels the
    // parent's 2.
    expectNear(a.transform().localPosition(), {10, 5, 0});
    expectNear(a.transform().localScale(), {0.5f, 0.5f, 0.5f});
    auto& b = world.create("b");
    b.transform().setLocalPosition({1, 2, 3});
    b.setParent(&p, false);  // keeps the local values
    expectNear(b.transform().localPosition(), {1, 2, 3});
    // The parent's scale and offset now apply: 1 * 2 + 100 = 102, 2 * 2 = 4, 3 * 2 = 6.
    expectNear(b.transform().position(), {102, 4, 6});
}

TEST_F(Objects, ComponentLookups) {
    auto& p = world.create("p");
    auto& c = world.create("c", &p);
    auto& hidden = world.create("hidden", &p);
    hidden.addComponent<Receiver>();
    hidden.setActive(false);
    auto& r = c.addComponent<Receiver>();
    // getComponent looks at the object alone, whereas getComponentInParent below starts with the
    // object itself.
    EXPECT_EQ(p.getComponent<Receiver>(), nullptr);
    EXPECT_EQ(p.getComponentInChildren<Receiver>(), &r);
    EXPECT_EQ(p.getComponentsInChildren<Receiver>().size(), 1u);
    EXPECT_EQ(p.getComponentsInChildren<Receiver>(true).size(), 2u);
    EXPECT_EQ(c.getComponentInParent<Receiver>(), &r);
    EXPECT_EQ(engine::findObjectOfType<Receiver>(), &r);
    EXPECT_EQ(engine::findObjectsOfType<Receiver>(true).size(), 2u);
    EXPECT_EQ(engine::findRoot("p"), &p);
}

// Lookups by a type the component is not (an interface beside its behaviour base, at some
// distance from the component part, before or after it) answer as a cast of each component
// would, however often a type is asked and in whatever order types come.
struct Tagged {
    virtual ~Tagged() = default;
    // Read back through the pointers found; a pointer not adjusted to the Tagged part would be
    // unlikely to give 7.
    int tag = 7;
};
struct TaggedAfter : Behaviour, Tagged {};
struct TaggedBefore : Tagged, Behaviour {};
struct TaggedDeeper : TaggedAfter {
    double pad[3] = {};
};
struct Untagged : Behaviour {};

TEST_F(Objects, LookupsByInterfaceMatchACastOfEachComponent) {
    std::vector<GameObject*> objects;
    // Twelve objects cover the combinations of the remainders by 2, 3 and 4. Object 6 gets
    // Untagged, TaggedAfter and TaggedDeeper; object 5 gets no component from this loop.
    for (int i = 0; i < 12; ++i) {
        auto& o = world.create("o" + std::to_string(i));
        if (i % 2 == 0) o.addComponent<Untagged>();
        if (i % 3 == 0) o.addComponent<TaggedAfter>();
        if (i % 3 == 1) o.addComponent<TaggedBefore>();
        if (i % 4 == 2) o.addComponent<TaggedDeeper>();
        objects.push_back(&o);
    }
    // Later rounds repeat the lookups after other types were asked for, so an answer must not
    // depend on what came before.
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            GameObject* o = objects[i];
            std::vector<Tagged*> cast;
            for (engine::Component* c : o->components())
                if (auto* t = dynamic_cast<Tagged*>(c)) cast.push_back(t);
            // Compares pointers and their order, not just how many were found.
            EXPECT_EQ(o->getComponents<Tagged>(), cast) << o->name();
            EXPECT_EQ(o->getComponent<Tagged>(), cast.empty() ? nullptr : cast.front());
            for (Tagged* t : cast) EXPECT_EQ(t->tag, 7);
            EXPECT_EQ(o->getComponent<TaggedDeeper>() != nullptr, i % 4 == 2) << o->name();
            EXPECT_EQ(o->getComponent<Untagged>() != nullptr, i % 2 == 0) << o->name();
        }
    }
}

TEST_F(Objects, HandlerMayReplaceItselfWhileRunning) {
    struct Swapper : Behaviour {
        Swapper() {
            handle("go", [this] {
                ++first;
                // Replaces the handler that is running at this moment. The new one must take over
                // rather than be added: otherwise the second send would raise first to 2.
                handle("go", [this] { ++second; });
            });
        }
        int first = 0;
        int second = 0;
    };
    auto& s = world.createWith<Swapper>("s");
    engine::sendMessage(s.gameObject(), "go");
    engine::sendMessage(s.gameObject(), "go");
    EXPECT_EQ(s.first, 1);
    EXPECT_EQ(s.second, 1);
}

}  // namespace
