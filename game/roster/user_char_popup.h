#pragma once
// Another player's team, read-only: display name, date of the last hub visit, the robot team's
// combat power, the team's robots and every pilot, and detail panels of a tapped robot or pilot
// computed from that player's records. Nothing in the view changes any record.
//
// Template "Prefabs/userCharPopup", opened as "userCharPopup" under the UI camera by the
// rankings and the raid-friend list, which then call setPlayerData (also by name, with the
// account id and the name on two lines).

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/atlas.h"
#include "game/core/data/records.h"

namespace engine {
class UIGrid;
class UILabel;
class UISprite;
class SkeletonAnimation;
}  // namespace engine

class UserCharPopup : public engine::Behaviour {
  public:
    static constexpr const char* kTemplate = "Prefabs/userCharPopup";
    static constexpr const char* kName = "userCharPopup";

    // ---- fields, in declaration order -----------------------------------------------------
    engine::Ref<engine::GameObject> RobotDetail;
    engine::Ref<engine::GameObject> PilotDetail;
    // The view's atlas of robot, pilot and part pictures.
    std::string Images = "Icons";
    engine::Ref<engine::UIGrid> robotgrid;
    engine::Ref<engine::UIGrid> pilotgrid;
    engine::Ref<engine::UIGrid> upgradegrid;
    engine::Ref<engine::GameObject> robotT;
    engine::Ref<engine::GameObject> pilotT;
    engine::Ref<engine::GameObject> desT;
    engine::Ref<engine::UILabel> NameText;
    engine::Ref<engine::UILabel> timetext;
    engine::Ref<engine::UILabel> totalstat;
    LobbyData lobbyData;
    RobotData robotData;
    UserData userData;
    InvenMap invenList;
    RobotMap robotList;
    TreasureMap TreasureList;
    PilotMap pilotList;
    std::vector<engine::SpriteImage> classImages;
    std::array<engine::Ref<engine::UISprite>, 4> Wears;
    std::array<engine::SpriteImage, 4> emptyImages;
    std::string enginetext = "engine_0_0";
    std::string cputext = "cpu_0_0";
    std::string metaltext = "metal_0_0";
    std::string batterytext = "battery_0_0";
    engine::Ref<engine::SkeletonAnimation> pilotSkeleton;
    engine::Ref<engine::GameObject> pilotT2;
    engine::Ref<engine::GameObject> desT2;
    engine::Ref<engine::UIGrid> upgradegrid2;
    engine::Ref<engine::UIGrid> pilotgrid2;
    std::string clickkey;

    // Shows `name` as it is and asks the backend for the records of account `obj`.
    void setPlayerData(const std::string& obj, const std::string& name);
    // Builds the view from an answer: record key -> stored JSON text (absent keys keep the
    // initial records).
    void showAnswer(const std::map<std::string, std::string>& answer);

    void robotClick(engine::GameObject& obj);
    void pilotClick(engine::GameObject& obj);
    void refreshRobot();
    void setWear();
    void getInstall();
    void updateDetail();
    void refreshPilot();
    void updateDetailPilot();
    void closeRobotDetail(engine::GameObject& obj);
    void closePilotDetail(engine::GameObject& obj);

    void awake() override;
};
