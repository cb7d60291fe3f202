#pragma once
// The hub as the screens see it: a component beside LobbyScene that answers the calls of the hub
// screens (ScreensHub), the robot screens (RosterHub) and the draw screens (SummonHub) from the
// hub's own fields and operations. It is what the hub hands to a screen as its `lobbyScene`; the
// hub's fields and the screens' calls share names
// (`statRank`, `bossPlayNum`, `serverCINum`, `robyT`, `Images`), so they live on two classes.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/atlas.h"
#include "game/lobby/screens/screens_hub.h"
#include "game/roster/roster_hub.h"
#include "game/summon/summon_hub.h"

class LobbyScene;

class LobbyLink : public engine::Behaviour, public ScreensHub, public RosterHub, public SummonHub {
  public:
    engine::Ref<LobbyScene> hub;

    void UpdateRuby() override;
    void setCounter(std::string_view kind, std::int64_t total) override;
    void UpdateItems() override;
    void setMarker(std::string_view marker, bool shown) override;
    bool markerShown(std::string_view marker) const override;
    bool ShowRewadBtn(const std::string& key, std::int64_t target) override;
    void refreshQuestNew() override;
    void openShopTab(int tabIndex) override;
    void NotEnoughRuby() override;
    std::int32_t statRank() const override;
    std::string Images() const override;
    std::int32_t bossPlayNum() const override;
    void setBossPlayNum(std::int32_t n) override;
    std::int32_t serverCINum() const override;
    void setServerCINum(std::int32_t n) override;
    std::string bossName(int stage) const override;
    engine::GameObject* robyT() override;
    void setPlayerName(const std::string& name) override;
    // Of the robot screens.
    void ShowTutorial(float y, float delay) override;
    void setGoldNum(std::int64_t gold) override;
    void setBoltNum(std::int64_t bolt) override;
    void getRobots() override;
    void showReivewPopUp() override;
    engine::SpriteImage classImage(int grade) const override;
    // Of the draw and artefact screens.
    void updateStatRank() override;
    std::int32_t freedraw() const override;
    void setFreedraw(std::int32_t n) override;
};
