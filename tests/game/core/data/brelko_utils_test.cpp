/*
 * Checks the static helpers of BrelkoUtils in two groups. The plain tests feed number, colour,
 * language and random text helpers from tables of cases and compare the results with worked
 * values. The fixture tests build small object trees in an engine world and check child removal,
 * child lookup by name and active state, and broadcasts to listeners. Random strings draw on a
 * sequence that outlives a single call, so a test that needs repeatable text must seed it first.
 */
#include "game/core/data/brelko_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/testing/world.h"

namespace {

TEST(BrelkoUtilsTest, PercentValue) {
    struct Case {
        float uppercent;
        std::int64_t step;
        float expected;
        float tolerance;  // the worked values are given to six digits or as a percentage
    };
    // The values lie near (1 + uppercent / 100) ^ step but are not equal to it: 1.05 ^ 10 is about
    // 1.62889, while the case wants 1.62812 within 5e-6. Replacing the helper with a plain power
    // would fail here. A tolerance of 0 demands the exact float.
    const Case cases[] = {
        {5, 0, 1.0f, 0},           {5, 1, 1.049995f, 0},       {5, 10, 1.62812f, 5e-6f},
        {5, 30, 4.30346f, 5e-5f},  {-5, 10, 0.598422f, 5e-7f}, {10, 30, 17.3072f, 5e-4f},
        {0, 0, 1.0f, 0},           {0, 57, 1.0f, 0},           {-4, 1, 0.959996f, 5e-7f},
        {-4, 10, 0.6646f, 5e-5f},  // shown as 66.46 %
        {-4, 30, 0.2928f, 5e-5f},  // shown as 29.28 %
        {16, 1, 1.159984f, 5e-7f}, {16, 10, 4.405354f, 5e-6f}, {16, 29, 73.154816f, 5e-6f},
    };
    for (const auto& c : cases) {
        float v = BrelkoUtils::PercentValue(c.uppercent, c.step);
        EXPECT_NEAR(c.expected, v, c.tolerance) << c.uppercent << ", " << c.step;
    }
}

TEST(BrelkoUtilsTest, PowValue) {
    // The first argument is multiplied by the second as often as the third says: 100 * 1.5 * 1.5 =
    // 225. With a count of 0 the first argument comes back unchanged.
    EXPECT_FLOAT_EQ(100.0f * 1.5f * 1.5f, BrelkoUtils::powValue(100, 1.5f, 2));
    EXPECT_FLOAT_EQ(10.0f, BrelkoUtils::powValue(10, 7, 0));
}

TEST(BrelkoUtilsTest, CountryCodes) {
    struct Case {
        int language;
        const char* code;
    };
    // Four numbers have a code of their own; the others tried here, 0 and 6 among them, give "en".
    const Case cases[] = {{22, "ja"}, {23, "ko"}, {40, "zh_cn"}, {41, "zh_tw"},
                          {10, "en"}, {34, "en"}, {0, "en"},     {6, "en"}};
    for (const auto& c : cases) EXPECT_EQ(c.code, BrelkoUtils::getContryCode(c.language));
}

TEST(BrelkoUtilsTest, HexToColor) {
    struct Case {
        const char* hex;
        engine::Color color;
    };
    // Two digits make one channel, so 80 becomes 128 / 255. A pair that is missing or not
    // hexadecimal counts as 0, lower case works, and text after the digits does no harm. Alpha is
    // 1 in each case, even for empty input.
    const Case cases[] = {
        {"FF8000", {1.0f, 128 / 255.0f, 0.0f, 1.0f}},
        {"00ff00FFextra", {0.0f, 1.0f, 0.0f, 1.0f}},
        {"FFzz00", {1.0f, 0.0f, 0.0f, 1.0f}},
        {"FF", {1.0f, 0.0f, 0.0f, 1.0f}},
        {"", {0.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.color, BrelkoUtils::HexToColor(c.hex)) << c.hex;
}

// There are 26 * 26 = 676 possible pairs, and 2000 even draws should meet about 640 of them. The
// bound of 500 leaves room for chance but fails a generator that starts over at each call.
TEST(BrelkoUtilsTest, RandomStringDrawsCapitalLetters) {
    EXPECT_EQ("", BrelkoUtils::RandomString(0));
    std::set<std::string> seen;
    std::set<char> letters;
    for (int i = 0; i < 2000; ++i) {
        std::string k = BrelkoUtils::RandomString(2);
        ASSERT_EQ(2u, k.size());
        for (char c : k) {
            ASSERT_TRUE(c >= 'A' && c <= 'Z') << k;
            letters.insert(c);
        }
        seen.insert(k);
    }
    EXPECT_EQ(26u, letters.size());
    // Keys drawn one right after another (within the same millisecond) must not repeat as a
    // rule: part keys are redrawn until they are new.
    EXPECT_GT(seen.size(), 500u);
}

TEST(BrelkoUtilsTest, RandomStringRepeatsForASeed) {
    BrelkoUtils::seedRandomString(42);
    std::string a = BrelkoUtils::RandomString(16);
    // Without seeding again the second call would continue the sequence and give other letters.
    BrelkoUtils::seedRandomString(42);
    EXPECT_EQ(a, BrelkoUtils::RandomString(16));
}

class BrelkoObjectsTest : public ::testing::Test {
  protected:
    engine::testing::World world;
};

TEST_F(BrelkoObjectsTest, DestroyAllChildLeavesNoChildAtOnce) {
    engine::GameObject& parent = world.create("parent");
    for (int i = 0; i < 4; ++i) world.create("c" + std::to_string(i), &parent);
    BrelkoUtils::DestroyAllChild(parent.transform());
    EXPECT_EQ(0u, parent.childCount());
    world.step();
    // Counted again after a step, so that removal is shown to last through a frame and not only
    // right after the call.
    EXPECT_EQ(0u, parent.childCount());
}

TEST_F(BrelkoObjectsTest, ChildLookups) {
    engine::GameObject& parent = world.create("parent");
    engine::GameObject& activeDamage = world.create("damageNum", &parent);
    engine::GameObject& hiddenOther = world.create("effect", &parent);
    hiddenOther.setActive(false);
    // Two children share the name "damageNum", the active one first, so a lookup that ignored the
    // active state would return the wrong one below.
    engine::GameObject& hiddenDamage = world.create("damageNum", &parent);
    hiddenDamage.setActive(false);

    EXPECT_EQ(&hiddenDamage, BrelkoUtils::getInActiveObject(parent.transform(), "damageNum"));
    // Without a name the first inactive child in child order wins, and "effect" was created before
    // the hidden "damageNum".
    EXPECT_EQ(&hiddenOther, BrelkoUtils::getInActiveObject(parent.transform()));
    EXPECT_EQ(nullptr, BrelkoUtils::getInActiveObject(parent.transform(), "none"));
    EXPECT_EQ(&activeDamage, BrelkoUtils::getChildObject(parent.transform(), "damageNum"));
    EXPECT_EQ(&hiddenOther, BrelkoUtils::getChildObject(parent.transform(), "effect"));

    BrelkoUtils::MakeInActiveAllChild(parent.transform());
    for (auto* c : parent.children()) EXPECT_FALSE(c->activeSelf());
    // The same query as before now gives the other object: with both inactive, the earlier child
    // is found first.
    EXPECT_EQ(&activeDamage, BrelkoUtils::getInActiveObject(parent.transform(), "damageNum"));
}

class Listener : public engine::Behaviour {
  public:
    std::vector<std::string> heard;
    void awake() override {
        handle("updateTimeBuf", [this] { heard.push_back("none"); });
        handle("doInAppSucess", [this](const engine::Value& v) { heard.push_back(v.asString()); });
    }
};

TEST_F(BrelkoObjectsTest, BroadcastAllReachesOnlyActiveObjects) {
    Listener& root = world.createWith<Listener>("root");
    engine::GameObject& child = world.create("child", &root.gameObject());
    Listener& childListener = child.addComponent<Listener>();
    Listener& hiddenRoot = world.createWith<Listener>("hiddenRoot");
    engine::GameObject& underHidden = world.create("under", &hiddenRoot.gameObject());
    Listener& underHiddenListener = underHidden.addComponent<Listener>();
    // Hidden only after both listeners are in place, so their silence below comes from the
    // inactive state and not from missing handlers.
    hiddenRoot.gameObject().setActive(false);
    world.create("plain");  // no such method: skipped

    BrelkoUtils::BroadcastAll("updateTimeBuf");
    BrelkoUtils::BroadcastAll("doInAppSucess", engine::Value("morvidan_ruby99"));
    EXPECT_EQ((std::vector<std::string>{"none", "morvidan_ruby99"}), root.heard);
    // The child hears each message once, like its root; a broadcast that visited it both through
    // its parent and on its own would leave duplicates.
    EXPECT_EQ(root.heard, childListener.heard);
    EXPECT_TRUE(hiddenRoot.heard.empty());
    // This object was not switched off itself: an inactive parent is enough to keep the message
    // away.
    EXPECT_TRUE(underHiddenListener.heard.empty());
}

}  // namespace
