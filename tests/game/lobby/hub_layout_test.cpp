// The hub's captions in every language, measured with the fonts they are drawn in: each on the
// screen and clear of its neighbours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/text_measure.h"
#include "game/core/testing/screen_layout.h"
#include "lobby_fixture.h"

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
    engine::GameObject* lobby = at("Lobby");
    ASSERT_NE(lobby, nullptr);
    // The walking robots' levels move about the field on their own.
    const auto faults = textLayoutFaults(*lobby, nullptr, {at("Lobby/RobotLayer")});
    EXPECT_TRUE(faults.empty()) << lines(faults);
}

INSTANTIATE_TEST_SUITE_P(Languages, HubLayout,
                         ::testing::Values(Translation::Korean, Translation::English,
                                           Translation::Japanese, Translation::Spanish,
                                           Translation::ChineseSimplified,
                                           Translation::ChineseTraditional));

}  // namespace
