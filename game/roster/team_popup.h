#pragma once
// The formation screen: the robot team in five slots, its combat power and the player's place
// on the "stat" board. A slot opens the robot screen in formation mode on that slot's robot;
// the release button keeps only the leader.
//
// Template "Prefabs/teamPopup", opened as "teamPopup" under the UI camera by the hub.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"

class TeamPopup : public engine::Behaviour {
  public:
    static constexpr const char* kTemplate = "Prefabs/teamPopup";
    static constexpr const char* kName = "teamPopup";

    // ---- fields, in declaration order -----------------------------------------------------
    engine::Ref<engine::Component> lobbyScene;
    std::optional<std::string> selectedteamChar;
    std::int32_t CharClickIdx = 0;

    void refresh();
    void showtuto();
    void removeTeam(engine::GameObject& g);
    void TeamCharClick(engine::GameObject& g);

    void awake() override;
    void start() override;
};
