#pragma once
// What the draw and artefact screens ask of the hub that opened them. The hub hands a screen an
// object deriving from SummonHub as its `lobbyScene`; every call has a default, so a screen
// also works on its own (tests, a screen opened by the runner without a hub).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/atlas.h"

class SummonHub {
  public:
    virtual ~SummonHub() = default;

    // The next hub tutorial step (nothing once the tutorial is done).
    virtual void ShowTutorial(float y, float delay) {
        (void)y;
        (void)delay;
    }
    // Counts the hub's ruby label to the manager's balance.
    virtual void UpdateRuby() {}
    virtual void refreshQuestNew() {}
    // Opens the shop on the tab of this index (0 rubies).
    virtual void openShopTab(int tabIndex) { (void)tabIndex; }
    virtual void showReivewPopUp() {}
    // Posts the robot team's combat power (after the artefact screen changed artefacts).
    virtual void updateStatRank() {}
    // The hub's cached balance of the free draw "FD".
    virtual std::int32_t freedraw() const { return freedraw_; }
    virtual void setFreedraw(std::int32_t n) { freedraw_ = n; }
    // The hub's markers "newDraw" (a free draw) and "newTreasure" (free artefact draws).
    virtual void setMarker(std::string_view marker, bool shown) {
        (void)marker;
        (void)shown;
    }
    virtual bool markerShown(std::string_view marker) const {
        (void)marker;
        return false;
    }
    // The atlas of robot, pilot and artefact pictures.
    virtual std::string Images() const { return "Icons"; }
    // The frame picture of a grade (1 to 6).
    virtual engine::SpriteImage classImage(int grade) const {
        return {"Common", "grade" + std::to_string(grade)};
    }

  private:
    std::int32_t freedraw_ = 0;
};

// The hub behind a screen's `lobbyScene`, or null.
inline SummonHub* summonHub(const engine::Ref<engine::Component>& lobbyScene) {
    return dynamic_cast<SummonHub*>(lobbyScene.get());
}
