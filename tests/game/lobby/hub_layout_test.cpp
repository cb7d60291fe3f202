// The hub's captions in every language, measured with the fonts they are drawn in: each on the
// screen and clear of its neighbours; and every path of the hub's table finds its node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/text_measure.h"
#include "game/core/testing/screen_layout.h"
#include "game/lobby/lobby_paths.h"
#include "lobby_fixture.h"

namespace paths = lobby_paths;

namespace {

class HubLayout : public LobbyTest, public ::testing::WithParamInterface<int> {
  protected:
    HubLayout() { engine::render::measureLabelsWithFonts(); }
    ~HubLayout() override { engine::UILabel::setMeasurer(nullptr); }
    engine::GameObject* at(const std::string& path) {
        return engine::findObject("UI Root/" + path, true);
    }
};

std::string lines(const std::vector<std::string>& faults) {
    std::string out;
    for (const std::string& f : faults) out += "\n  " + f;
    return out;
}

TEST_P(HubLayout, EveryCaptionIsOnTheScreenAndClearOfItsNeighbours) {
    UserData u = teamUser();
    u.max_stage = 12;  // the second episode, whose lines are long in some languages
    storeUser(u);
    openHub(GetParam());
    engine::GameObject* lobby = at(paths::kLobby);
    ASSERT_NE(lobby, nullptr);
    // The walking robots' levels move about the field on their own.
    const auto faults = textLayoutFaults(*lobby, nullptr, {at(paths::kRobotLayer)});
    EXPECT_TRUE(faults.empty()) << lines(faults);
}

// The paths the controller, the tutorial and the tests take through the hub, each as the
// builder makes it (a path of the table joined wrongly would only fail when it is looked for).
TEST_F(LobbyTest, EveryPathOfTheHubsTableFindsItsNode) {
    storeUser(teamUser());
    openHub();
    const std::string wanted[] = {
        paths::kPlayerNamePath,
        paths::kTopPanel / paths::kRuby / paths::kRuby,
        paths::kTopPanel / paths::kGold / paths::kGold,
        paths::kTopPanel / paths::kFuel / paths::kNum,
        paths::kTopPanel / paths::kSettings,
        paths::kStageInfo / paths::kEpisode,
        paths::kStageInfo / paths::kDes1,
        paths::kStageInfo / paths::kDes2,
        paths::kItems / paths::kBomb / paths::kNum,
        paths::kLeftPanel / paths::kQuest / paths::kNew,
        paths::kLeftPanel / paths::kCheckIn / paths::kNew,
        paths::kLeftPanel / paths::kRanking / paths::kNew,
        paths::kLeftPanel / paths::kChat / paths::kText,
        paths::kBattlePath,
        paths::kRightPanel / paths::kPvp / paths::kLeftPvpNum,
        paths::kRightPanel / paths::kBoss,
        paths::kRightPanel / paths::kDefense,
        paths::kDownPanel / paths::kRobotUpgrade / paths::kNew,
        paths::kDownPanel / paths::kPilot,
        paths::kDownPanel / paths::kTeam,
        paths::kDownPanel / paths::kDraw / paths::kNew,
        paths::kDownPanel / paths::kArtefacts / paths::kNew,
        paths::kDownPanel / paths::kShop / paths::kIcon,
        paths::kRobotLayer,
        paths::kCamera / paths::kGamePopup / paths::kChildTopText,
        paths::kCamera / paths::kGamePopup / paths::kChildMin,
        paths::kCamera / paths::kGamePopup / paths::kChildMax,
        paths::kCamera / paths::kGamePopup / paths::kChildSlider,
        paths::kCamera / paths::kGamePopup / paths::kChildRepeat,
        paths::kCamera / paths::kGamePopup / paths::kChildOk,
        paths::kCamera / paths::kWavePopup / paths::kChildOk,
        paths::kCamera / paths::kWavePopup / paths::kChild / paths::kCloseBtn,
        paths::kCamera / paths::kRewardDialog / paths::kRewardImage,
        paths::kCamera / paths::kRewardDialog / paths::kRewardNum,
        paths::kCamera / paths::kRewardDialog / paths::kChild / paths::kWatch,
        paths::kCamera / paths::kPhone,
        paths::kCamera / paths::kTutorialPopup / paths::kText,
        paths::kCamera / paths::kTutorialPopup / paths::kFinger,
    };
    for (const std::string& path : wanted)
        EXPECT_NE(engine::findObject(paths::kUiRoot / path, true), nullptr) << path;
}

INSTANTIATE_TEST_SUITE_P(Languages, HubLayout,
                         ::testing::Values(Translation::Korean, Translation::English,
                                           Translation::Japanese, Translation::Spanish,
                                           Translation::ChineseSimplified,
                                           Translation::ChineseTraditional));

}  // namespace
