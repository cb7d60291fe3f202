#pragma once
// The first pick: a new player chooses one four-star robot of the two basic jobs and one
// three-star pilot; confirming makes them the first records and the robot team.
//
// Template "Prefabs/robotSelectPopup", opened as "robotSelectPopup" under the UI camera by the
// hub while the robot team is empty.

#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace engine {
class UIGrid;
}

class RobotSelectPopup : public engine::Behaviour {
  public:
    static constexpr const char* kTemplate = "Prefabs/robotSelectPopup";
    static constexpr const char* kName = "robotSelectPopup";

    // ---- fields, in declaration order -----------------------------------------------------
    engine::Ref<engine::Component> lobbyScene;
    engine::Ref<engine::UIGrid> robotgrid;
    engine::Ref<engine::UIGrid> pilotgrid;
    std::optional<std::string> robotkey;
    std::optional<std::string> pilotkey;

    void robotClick(engine::GameObject& obj);
    void pilotClick(engine::GameObject& obj);
    void OkBtnClick(engine::GameObject& obj);

    void awake() override;
    void start() override;
};
