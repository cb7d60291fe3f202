// A defense fight drawn off-screen at 1280 x 720: robots on their three lanes, attackers
// walking in, shots in flight, the robots' and attackers' bars and damage numbers are all on
// the picture (written to defense_fight.png in the test's folder).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/render/display.h"
#include "engine/ui/camera.h"
#include "tests/game/defense/defense_units_fixture.h"

using namespace defense_test;

namespace {

TEST(DefensePicture, ShowsRobotsAttackersShotsBarsAndNumbersApart) {
    Defense d(5);
    engine::GameObject& uiRoot = engine::UIRoot::create();
    d.root->setParent(&uiRoot, false);
    for (engine::GameObject* n : d.field->damage->children()) {
        auto* l = n->getComponent<engine::UILabel>();
        l->setFontSize(30);
        l->setSize(300, 40);
        l->setDepth(300);
    }
    d.own({"1", "2", "3", "4", "5", "6"});
    const int jobs[] = {0, 2, 0, 3, 4, 1};
    std::vector<DefensePlayer*> robots;
    for (int i = 0; i < 6; ++i) robots.push_back(&d.addRobot(std::to_string(i + 1), jobs[i]));
    for (int i = 0; i < 6; ++i)
        d.release(i % 2 == 0 ? 1 : 3, 0, enemyRow(2000, i % 2 == 0 ? "n120" : "r450_2"));
    d.world.stepSeconds(11.0f);
    // Two robots hurt: their bars show under their feet.
    robots[0]->OnAttacked(300, 0, false);
    robots[4]->OnAttacked(600, 0, false);
    d.world.stepSeconds(0.2f);

    int shots = 0, numbers = 0;
    for (engine::GameObject* s : d.field->arrows->children()) shots += s->activeSelf() ? 1 : 0;
    for (engine::GameObject* n : d.field->damage->children()) numbers += n->activeSelf() ? 1 : 0;

    engine::render::Display display;
    ASSERT_TRUE(display.open(engine::render::DisplayMode::Headless, 1280, 720));
    display.renderer().setCaptions(false);
    display.render();
    EXPECT_GE(display.renderer().lastFrame().skeletons, 12) << "six robots and six attackers";
    const std::string out = (std::filesystem::current_path() / "defense_fight.png").string();
    EXPECT_TRUE(display.screenshot(out));
    std::printf("picture: %s (%d shots in flight, %d numbers)\n", out.c_str(), shots, numbers);
}

}  // namespace
