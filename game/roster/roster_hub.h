#pragma once
// What the roster screens ask of the hub that opened them. The hub's scene controller derives
// from RosterHub and is handed to a screen as its `lobbyScene`; the hub answers every call but
// the pictures, which have defaults. A screen without a hub (tests, a screen opened on its own)
// skips the calls.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/atlas.h"

class RosterHub {
  public:
    virtual ~RosterHub() = default;

    // The next hub tutorial step (nothing once the tutorial is done), text at height y, after
    // delay seconds.
    virtual void ShowTutorial(float y, float delay) = 0;
    // Counts the hub's ruby label to the manager's balance.
    virtual void UpdateRuby() = 0;
    // Counts the hub's gold and bolt labels to a new balance.
    virtual void setGoldNum(std::int64_t gold) = 0;
    virtual void setBoltNum(std::int64_t bolt) = 0;
    // Rebuilds the robots walking in the hub and reads the "stat" place.
    virtual void getRobots() = 0;
    virtual void refreshQuestNew() = 0;
    // Shows or hides one of the hub's markers ("newEquipment": unopened part boxes).
    virtual void setMarker(std::string_view marker, bool shown) = 0;
    // Opens the shop on the tab of this index (0 rubies, 3 gold and bolts).
    virtual void openShopTab(int tabIndex) = 0;
    virtual void showReivewPopUp() = 0;
    // The player's place + 1 on the "stat" board as last read, 0 before.
    virtual std::int32_t statRank() const = 0;
    // The atlas of robot, pilot, part, artefact and currency pictures.
    virtual std::string Images() const { return defaultImages(); }
    // The frame picture of a grade (1 to 6).
    virtual engine::SpriteImage classImage(int grade) const { return defaultClassImage(grade); }

    // The pictures a screen shows without a hub.
    static std::string defaultImages() { return "Icons"; }
    static engine::SpriteImage defaultClassImage(int grade) {
        return {"Common", "grade" + std::to_string(grade)};
    }
};

// The hub behind a screen's `lobbyScene`, or null.
inline RosterHub* rosterHub(const engine::Ref<engine::Component>& lobbyScene) {
    return dynamic_cast<RosterHub*>(lobbyScene.get());
}
