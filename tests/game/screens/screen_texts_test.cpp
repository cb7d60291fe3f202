// Every screen template in every language, measured with the fonts it is drawn in: each text
// shown lies on the screen and inside the screen's panel, and no two texts overlap.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/register_game.h"
#include "engine/core/templates.h"
#include "engine/render/text_measure.h"
#include "engine/ui/camera.h"
#include "engine/ui/sprite.h"
#include "game/core/data/translation.h"
#include "game/core/testing/screen_layout.h"
#include "tests/game/core/manager/manager_fixture.h"

namespace {

// The screens a player opens, by template path.
constexpr const char* kScreens[] = {
    "Prefabs/AlertDialog",       "Prefabs/Dialog",         "Prefabs/shopPopup",
    "Prefabs/chatPopup",         "Prefabs/settngPopup",    "Prefabs/checkInPopup",
    "Prefabs/questPopup",        "Prefabs/BossPopup",      "Prefabs/rankPage",
    "Prefabs/OopatsPopup",       "Prefabs/drawPopup",      "Prefabs/userCharPopup",
    "Prefabs/robotupgradePopup", "Prefabs/pilotPopup",     "Prefabs/teamPopup",
    "Prefabs/dogamPopup",        "Prefabs/equipmentPopup", "Prefabs/FriendsAdd",
    "Prefabs/robotSelectPopup",  "Prefabs/OverPopup",      "Prefabs/towerPopup",
    "Prefabs/NoFuelPopUP",
};

// Combined with the 22 templates above, these six languages make 132 cases, so one entry added
// here adds a run of every screen.
constexpr int kLanguages[] = {
    Translation::Korean,  Translation::English,           Translation::Japanese,
    Translation::Spanish, Translation::ChineseSimplified, Translation::ChineseTraditional};

// The two parts of a parameter are the template path and the language number, in the order Combine
// receives the lists at the end. A plain TEST_F on this fixture has no parameter and must not call
// GetParam.
class ScreenTexts : public ManagerTest,
                    public ::testing::WithParamInterface<std::tuple<const char*, int>> {
  protected:
    ScreenTexts() {
        app::registerGame();
        engine::render::measureLabelsWithFonts();
    }
    // The measurer is set through a static call, so it would outlive this fixture and change how
    // labels measure in later tests if it were not cleared here.
    ~ScreenTexts() override { engine::UILabel::setMeasurer(nullptr); }
};

// Each fault starts with a line break, so the list begins below gtest's own message. No faults
// give an empty string.
std::string lines(const std::vector<std::string>& faults) {
    std::string out;
    for (const std::string& f : faults) out += "\n  " + f;
    return out;
}

TEST_P(ScreenTexts, EveryTextIsOnTheScreenInsideItsPanelAndClearOfTheOthers) {
    const auto [path, language] = GetParam();
    // The preferences are written before launch, so the game starts as this player and in this
    // language.
    engine::Prefs::setString("privateKey", "test-device-0001");
    engine::Prefs::setInt("Launguage", language);
    engine::Prefs::setString("playerId", "tester");
    GameManager& gm = launch();
    ASSERT_TRUE(stepUntil([&] { return gm.lobbyReady && gm.nameReady; }));
    // A player with a robot in the team and a pilot, so that every screen has something to show.
    gm.userData.teamlist = {"1"};
    // The robot's key matches the team entry "1", so the team points at a robot that exists.
    gm.robotList.insert_or_assign("1", RobotData{});
    gm.pilotList.insert_or_assign("2", PilotData{});
    engine::GameObject* camera = engine::UIRoot::create().find("Camera");
    ASSERT_NE(camera, nullptr);
    const engine::Ref<engine::GameObject> screen(engine::instantiate(path, camera));
    ASSERT_TRUE(screen);
    // Full scale and a zero position give every template the same place under the camera before
    // anything is measured.
    screen->transform().setLocalScale(1.0f);
    screen->transform().setLocalPosition({});
    world().step(20);
    // The reference is tested again after the 20 steps, because a screen may close while they run
    // and the checks below would then have nothing to read.
    ASSERT_TRUE(screen) << "the screen closed itself";
    int shown = 0;
    for (engine::UILabel* l : screen->getComponentsInChildren<engine::UILabel>())
        if (l->isVisible() && !l->plainText().empty()) ++shown;
    // Without this count a screen with only hidden or empty labels would pass, as it has no text
    // to find fault with.
    EXPECT_GT(shown, 0) << "no text shows";
    engine::GameObject* bg = screen->find("Child/bg");
    auto* panel = bg ? bg->getComponent<engine::UISprite>() : nullptr;
    // A template without a sprite at "Child/bg" is held to the whole screen instead of a panel.
    const ScreenRect area = panel ? screenRect(*panel) : screenArea();
    const auto faults = textLayoutFaults(*screen, &area);
    EXPECT_TRUE(faults.empty()) << lines(faults);
}

// The draw screen's buttons come to rest inside its panel.
TEST_F(ScreenTexts, TheDrawButtonsRestInsideTheDrawScreen) {
    engine::Prefs::setString("privateKey", "test-device-0001");
    engine::Prefs::setInt("Launguage", Translation::Korean);
    engine::Prefs::setString("playerId", "tester");
    GameManager& gm = launch();
    ASSERT_TRUE(stepUntil([&] { return gm.lobbyReady && gm.nameReady; }));
    engine::GameObject* camera = engine::UIRoot::create().find("Camera");
    const engine::Ref<engine::GameObject> screen(engine::instantiate("Prefabs/drawPopup", camera));
    ASSERT_TRUE(screen);
    // Two seconds let the buttons finish moving, since only their resting place is checked.
    world().stepSeconds(2.0f);
    const ScreenRect panel =
        screenRect(*screen->find("Child/bg")->getComponent<engine::UISprite>());
    int buttons = 0;
    for (engine::UISprite* s :
         screen->find("Child/btns")->getComponentsInChildren<engine::UISprite>()) {
        if (s->gameObject().name() != "buyBtn") continue;
        ++buttons;
        const ScreenRect r = screenRect(*s);
        EXPECT_TRUE(panel.holds(r)) << r.describe() << " in " << panel.describe();
    }
    // Guards the loop above: if no sprite were called "buyBtn", no rectangle would be compared and
    // the case would pass unnoticed.
    EXPECT_GT(buttons, 0);
}

// gtest allows only letters, digits and underscores in a case name, so the folder and its slash
// are cut: "Prefabs/drawPopup" becomes "drawPopup" plus the language. A path without a slash stays
// whole, because npos + 1 wraps to 0.
std::string caseName(const ::testing::TestParamInfo<std::tuple<const char*, int>>& info) {
    std::string name = std::get<0>(info.param);
    name = name.substr(name.find('/') + 1);
    return name + "_" + std::string(Translation::languageName(std::get<1>(info.param)));
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenTexts,
                         ::testing::Combine(::testing::ValuesIn(kScreens),
                                            ::testing::ValuesIn(kLanguages)),
                         caseName);

}  // namespace
