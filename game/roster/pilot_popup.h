#pragma once
// The pilot screen: the list of owned pilots (grade, then transcendence, highest first) and, for
// the selected pilot, its picture and figure, spare copies and transcendence, the robot it
// rides, its team buff, its battle-item values and three stat rows with upgrade buttons; and
// the actions on it: level upgrade, transcendence, sale and the choice of the robot it rides.
//
// Template "Prefabs/pilotPopup", opened as "pilotPopup" under the UI camera by the hub.

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "game/core/data/records.h"

namespace engine {
class UIGrid;
class SkeletonAnimation;
}  // namespace engine

class PilotPopup : public engine::Behaviour {
  public:
    static constexpr const char* kTemplate = "Prefabs/pilotPopup";
    static constexpr const char* kName = "pilotPopup";

    // ---- fields, in declaration order -----------------------------------------------------
    engine::Ref<engine::Component> lobbyScene;
    engine::Ref<engine::GameObject> CharListPopup;
    engine::Ref<engine::SkeletonAnimation> pilotSkeleton;
    engine::Ref<engine::GameObject> upgradeT;
    engine::Ref<engine::GameObject> pilotT;
    engine::Ref<engine::GameObject> robotT;
    engine::Ref<engine::GameObject> desT;
    engine::Ref<engine::UIGrid> upgradegrid;
    engine::Ref<engine::UIGrid> pilotgrid;
    static constexpr std::int32_t MaxLevel = 30;
    std::int32_t charUpgradeMax = 0;
    std::int32_t neededOverNum = 0;
    std::int32_t MinOverNum = 1;
    std::string clickkey = "1";
    std::array<float, 3> successRate{0.0f, 0.0f, 0.0f};

    // The level cap of a pilot: MaxLevel + over × the robot screen's OverAddedLevel.
    static std::int32_t levelCap(const PilotData& p);

    // ---- list and panel ---------------------------------------------------------------------
    void openingSequence();
    void addPilot(const std::string& key);
    void pilotClick(engine::GameObject& obj);
    void refreshPilot();
    void updatePilotsInfo();
    void updateDetail();
    // The key of the first robot the pilot rides, "" when none.
    static std::string getRobotKeyForPilot(std::int32_t pilot);
    // The key (as a number) of the first robot pilot `key` rides, 0 when none.
    static std::int32_t getRobotPilotOn(const std::string& key);

    // ---- actions ----------------------------------------------------------------------------
    void upClick(engine::GameObject& obj);
    void NotEnoughRuby();
    void NotEnoughMaterial();
    void CharOverClick();
    void saleBtnClick(engine::GameObject& obj);
    void changeRobot(engine::GameObject& obj);
    void robotSelectClick(engine::GameObject& g);
    void closeCharList(engine::GameObject& obj);
    // The confirmations: each acts on the pilot and the figures it showed.
    void confirmOver(const std::string& key, std::int32_t over, std::int32_t need,
                     std::int32_t price, float chance);
    void confirmSale(const std::string& key, std::int32_t refund);
    // A paid request is on its way: the screen's actions wait for its answer.
    bool busy() const;

    void awake() override;
    void start() override;
    void onDisable() override;

  private:
    void loadFigure();
    void playVoice();
    bool busy_ = false;
};
