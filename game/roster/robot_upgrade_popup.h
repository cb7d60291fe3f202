#pragma once
// The robot screen: the list of owned robots (robot team first, then grade and transcendence,
// highest first) and, for the selected robot, its detail panel, the three level-upgrade rows,
// the robot-team and pilot buttons and the part slots. It also owns the growth constants and
// combat power, which the other screens read.
//
// Template "Prefabs/robotupgradePopup", opened as "robotupgradePopup" under the UI camera by
// the hub (hub mode) or by the formation screen (formation mode, `teamPopup` set).

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/atlas.h"
#include "game/battle/stats.h"
#include "game/core/data/records.h"
#include "game/equipment/equipment_owner.h"

namespace engine {
class UIGrid;
class UILabel;
class UISprite;
class UIScrollView;
class SkeletonAnimation;
}  // namespace engine

class EquipmentPopup;
class TeamPopup;

// The growth factor charUpRate comes from RobotUpgradeRates, shared with the battle's stat build.
class RobotUpgradePopup : public engine::Behaviour,
                          public RobotUpgradeRates,
                          public EquipmentOwner {
  public:
    static constexpr const char* kTemplate = "Prefabs/robotupgradePopup";
    static constexpr const char* kName = "robotupgradePopup";

    // ---- fields, in declaration order -----------------------------------------------------
    engine::Ref<engine::Component> lobbyScene;
    engine::Ref<TeamPopup> teamPopup;
    engine::Ref<engine::GameObject> upgradeT;
    engine::Ref<engine::GameObject> robotT;
    engine::Ref<engine::GameObject> pilotT;
    engine::Ref<engine::GameObject> desT;
    engine::Ref<engine::GameObject> pilotselectPopup;
    engine::Ref<engine::GameObject> newBox;
    engine::Ref<EquipmentPopup> equipmentPopup;
    RobotData robotData;
    engine::Ref<engine::UIGrid> upgradegrid;
    engine::Ref<engine::UIGrid> robotgrid;
    engine::Ref<engine::UIGrid> pilotSelectgrid;
    std::array<engine::Ref<engine::UISprite>, 4> Wears;
    engine::Ref<engine::UILabel> teamBtnText;
    std::array<engine::SpriteImage, 4> emptyImages;
    static constexpr std::int32_t MaxLevel = 30;
    static constexpr std::int32_t OverAddedLevel = 5;
    std::int32_t charUpgradeMax = 0;
    std::int32_t neededOverNum = 0;
    std::int32_t MinOverNum = 1;
    std::string clickkey = "0";
    std::string firstkey = "0";
    std::string enginetext = "engine_0_0";
    std::string cputext = "cpu_0_0";
    std::string metaltext = "metal_0_0";
    std::string batterytext = "battery_0_0";
    std::array<float, 3> successRate{0.0f, 0.0f, 0.0f};
    bool FeelSoGood = false;

    // ---- combat power (no screen needed) ---------------------------------------------------
    static std::int32_t GetTotalStat(const UserData& userData, const std::string& herokey,
                                     const RobotData& robo, const InvenMap& invenList,
                                     const TreasureMap& TreasureList, const PilotMap& pilotList);
    // The local robot team's power; team keys without a robot record count nothing.
    static std::int32_t getTeamStat();
    // Posts getTeamStat() as the statistic "stat" (no answer is awaited).
    static void updateStatRank();

    // ---- opening and selection -------------------------------------------------------------
    void setFocus(const std::optional<std::string>& key);
    void robotClick(engine::GameObject& item);
    void robotSelect(const std::string& key);
    void showtuto();

    // ---- detail panel ----------------------------------------------------------------------
    void refreshRobot() override;
    void getInstall();
    void setWear();

    // ---- level upgrade ---------------------------------------------------------------------
    void updateDetail();
    void upClick(engine::GameObject& button);
    void NotEnoughRuby();
    void NotEnoughMaterial();

    // ---- transcendence and sale ------------------------------------------------------------
    // Asks to spend spare copies and rubies on the next transcendence of the selected robot.
    void CharOverClick();
    // Asks to sell the selected robot (not a robot-team member) for rubies.
    void saleBtnClick(engine::GameObject& obj);
    // The confirmations: each acts on the robot and the figures it showed.
    void confirmOver(const std::string& key, std::int32_t over, std::int32_t need,
                     std::int32_t price, float chance);
    void confirmSale(const std::string& key, std::int32_t refund);
    // A paid request is on its way: the screen's actions wait for its answer.
    bool busy() const;

    // ---- robot team, pilot, part slots -----------------------------------------------------
    void teamBtnClick(engine::GameObject& obj);
    void DeleteTeamMeber();
    void refreshTeamBtn();
    void refreshRobotTeamText();
    void changePilot(engine::GameObject& obj);
    void selectPilot(engine::GameObject& obj);
    static bool isPilotOn(const std::string& key);
    void moduleClick(engine::GameObject& obj);
    void moduleBtnClick(engine::GameObject& obj);
    void closePilotSelect(engine::GameObject& obj);

    // The level cap of a robot: MaxLevel + over × OverAddedLevel.
    static std::int32_t levelCap(const RobotData& robo) {
        return MaxLevel + robo.over * OverAddedLevel;
    }

    // ---- what the parts screen asks ---------------------------------------------------------
    std::string ownerRobotKey() const override { return clickkey; }
    void setNewBox(bool shown) override;
    void setFeelSoGood() override { FeelSoGood = true; }
    void UpdateRuby() override;
    void setGoldNum(std::int64_t gold) override;
    void setBoltNum(std::int64_t bolt) override;
    void leaveForShop(int tabIndex) override;
    std::string Images() const override;
    engine::SpriteImage classImage(int grade) const override;

    void awake() override;
    void start() override;
    void onDisable() override;
    void onDestroy() override;

    // Re-orders the manager's robots: grade, then transcendence, highest first (stable).
    static void sortRobotList();

    // The opening sequence (also run again after a sale rebuilds the list).
    void openingSequence();

  private:
    // The parts of the detail panel: the robot's name, power, stars and job; its pieces toward
    // the next transcendence; the stats its level and parts give, with its attack and skill.
    void showRobotTitle(const RobotExcel& T, const std::string& images);
    void showPieces();
    void showDerivedStats(const RobotExcel& T, const engine::SkeletonAnimation* skel);
    void reopenOnLeader();
    void saveTeam();
    void postAvatar();
    void destroyScreen();
    void afterHidden();
    bool hiddenReported_ = false;
    bool busy_ = false;
};
