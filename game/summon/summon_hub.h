#pragma once
// What the draw and artefact screens ask of the hub that opened them. The hub hands a screen an
// object deriving from SummonHub as its `lobbyScene`; the hub answers every call but the
// pictures, which have defaults. A screen without a hub (tests, the runner) skips the calls.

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
    virtual void ShowTutorial(float y, float delay) = 0;
    // Counts the hub's ruby label to the manager's balance.
    virtual void UpdateRuby() = 0;
    virtual void refreshQuestNew() = 0;
    // Opens the shop on the tab of this index (0 rubies).
    virtual void openShopTab(int tabIndex) = 0;
    virtual void showReivewPopUp() = 0;
    // Posts the robot team's combat power (after the artefact screen changed artefacts).
    virtual void updateStatRank() = 0;
    // The hub's cached balance of the free draw "FD".
    virtual std::int32_t freedraw() const = 0;
    virtual void setFreedraw(std::int32_t n) = 0;
    // The hub's markers "newDraw" (a free draw) and "newTreasure" (free artefact draws).
    virtual void setMarker(std::string_view marker, bool shown) = 0;
    virtual bool markerShown(std::string_view marker) const = 0;
    // The atlas of robot, pilot and artefact pictures.
    virtual std::string Images() const { return "Icons"; }
    // The frame picture of a grade (1 to 6).
    virtual engine::SpriteImage classImage(int grade) const {
        return {"Common", "grade" + std::to_string(grade)};
    }
};

// The hub behind a screen's `lobbyScene`, or null.
inline SummonHub* summonHub(const engine::Ref<engine::Component>& lobbyScene) {
    return dynamic_cast<SummonHub*>(lobbyScene.get());
}
