// A fight drawn off-screen at 1280 x 720: robots, enemies, shots in flight, health bars and
// damage numbers are all on the picture (written to battle_fight.png in the test's folder).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/display.h"
#include "engine/ui/camera.h"
#include "tests/game/battle/unit_fixture.h"

using namespace battle_test;

namespace {

engine::UISprite& barPart(engine::GameObject& bar, const char* name, const char* sprite, int w,
                          int depth, bool filled) {
    auto& obj = engine::GameObject::create(name, &bar);
    auto& s = obj.addComponent<engine::UISprite>("Common", sprite);
    s.setSize(w, 10);
    s.setDepth(depth);
    // Only the foreground is filled, so it can shrink sideways with the health while the
    // background keeps its full width.
    if (filled) {
        s.setType(engine::UISprite::Type::Filled);
        s.setFillDirection(engine::UISprite::FillDirection::Horizontal);
    }
    return s;
}

HealthBar& bar(engine::GameObject& parent, engine::Vec3 at, int w) {
    auto& obj = engine::GameObject::create("hp", &parent);
    obj.transform().setLocalPosition(at);
    barPart(obj, "bg", "bar_bg", w, 20, false);
    // Depth 22 against the background's 20 puts the green part in front.
    auto& fore = barPart(obj, "fore", "bar_green", w, 22, true);
    auto& hb = obj.addComponent<HealthBar>();
    hb.Fore = &fore;
    return hb;
}

TEST(BattlePicture, ShowsRobotsEnemiesShotsBarsAndNumbersApart) {
    Battle b(5);
    engine::GameObject& uiRoot = engine::UIRoot::create();
    engine::GameObject& game = b.field->gameObject();
    game.setParent(&uiRoot, false);
    game.transform().setLocalPosition({0, -120, 0});
    // The number labels already exist as children here, so they are restyled before the fight uses
    // them; depth 300 lifts them over the bars.
    for (engine::GameObject* n : b.field->damage->children()) {
        auto* l = n->getComponent<engine::UILabel>();
        l->setFontSize(30);
        l->setSize(300, 40);
        l->setDepth(300);
    }
    Player& a = b.addRobot("2", 1, true);
    Player& c = b.addRobot("5", 4, false);
    Player& d = b.addRobot("3", 2, false);
    for (Player* p : {&a, &c, &d})
        p->healthBar = &bar(p->gameObject(), {0, p->headendYpos + 14, 0}, 90);
    for (int i = 0; i < 3; ++i) {
        // The three enemies stand at x 60, 170 and 280 and y -4, 24 and 52, so they don't cover
        // each other.
        ScriptedEnemy& e = b.addEnemy(60.0f + 110.0f * static_cast<float>(i),
                                      28.0f * static_cast<float>(i) - 4.0f, 4000);
        e.strike = 40;
        e.reach = 180;
        auto& look = e.gameObject().addComponent<engine::SkeletonAnimation>("enemy");
        look.startingAnimation = "idle";
        look.loop = true;
        HealthBar& hb = bar(e.gameObject(), {0, 100, 0}, 70);
        // Gives fills of 0.6, 0.45 and 0.3, so the bars differ in the picture.
        hb.fillAmount(0.6f - 0.15f * static_cast<float>(i));
    }
    b.world.stepSeconds(9.4f);

    int shots = 0, numbers = 0;
    // Children not in use stay in the list inactive, so childCount would count too many.
    for (engine::GameObject* s : b.field->arrows->children()) shots += s->activeSelf() ? 1 : 0;
    for (engine::GameObject* n : b.field->damage->children()) numbers += n->activeSelf() ? 1 : 0;
    EXPECT_GT(numbers, 0) << "damage numbers are up";

    engine::render::Display display;
    ASSERT_TRUE(display.open(engine::render::DisplayMode::Headless, 1280, 720));
    display.renderer().setCaptions(false);
    display.render();
    EXPECT_GE(display.renderer().lastFrame().skeletons, 6) << "three robots and three enemies";
    EXPECT_GT(display.renderer().lastFrame().labels, 0);
    const std::string out = (std::filesystem::current_path() / "battle_fight.png").string();
    EXPECT_TRUE(display.screenshot(out));
    std::printf("picture: %s (%d shots in flight, %d numbers)\n", out.c_str(), shots, numbers);
}

}  // namespace
