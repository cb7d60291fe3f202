#pragma once
// What the hub screens (raid list, quests, rankings, chat, check-in, settings, shop) ask of the
// hub that opened them. The hub's scene controller derives from ScreensHub and is handed to a
// screen as its `lobbyScene`; every call has a default, so a screen also works on its own (tests,
// the runner without a hub).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/ref.h"

class ScreensHub {
  public:
    virtual ~ScreensHub() = default;

    // Counts the hub's ruby label to the manager's balance.
    virtual void UpdateRuby() {}
    // Counts one of the hub's counters to a new total: "ruby", "gold", "bolt", "fuel",
    // "booster", "shield" or "bomb".
    virtual void setCounter(std::string_view kind, std::int64_t total) {
        (void)kind;
        (void)total;
    }
    // The hub's sound and count-up of every counter after a grant.
    virtual void UpdateItems() {}
    // Shows or hides a "new" marker of the hub: "newInQuest", "newInCheckIn", "newRank",
    // "newTreasure", "newEquipment".
    virtual void setMarker(std::string_view marker, bool shown) {
        (void)marker;
        (void)shown;
    }
    virtual bool markerShown(std::string_view marker) const {
        (void)marker;
        return false;
    }
    // Whether a quest of this key can be claimed at this target (its counter reached it).
    virtual bool ShowRewadBtn(const std::string& key, std::int64_t target);
    // Looks at every quest again and sets the hub's quest marker.
    virtual void refreshQuestNew() {}
    // Opens the shop on the tab of this index (0 rubies, 3 gold and bolts).
    virtual void openShopTab(int tabIndex);
    // The shortage offer: "not enough rubies, buy some?"; yes opens the shop on its first tab.
    virtual void NotEnoughRuby();
    // The player's place + 1 on the "stat" board as last read, 0 before.
    virtual std::int32_t statRank() const { return 0; }
    // The atlas of robot and currency pictures.
    virtual std::string Images() const { return "Icons"; }
    // Raid tickets as the hub last read them.
    virtual std::int32_t bossPlayNum() const { return bossPlayNum_; }
    virtual void setBossPlayNum(std::int32_t n) { bossPlayNum_ = n; }
    // The hub's last known balance of the check-in right "CI".
    virtual std::int32_t serverCINum() const { return serverCINum_; }
    virtual void setServerCINum(std::int32_t n) { serverCINum_ = n; }
    // The name of raid stage i (from 1), untranslated; empty: the stage number is shown.
    virtual std::string bossName(int stage) const {
        (void)stage;
        return {};
    }
    // Where the raid list and the collection book go; null: the UI camera.
    virtual engine::GameObject* robyT() { return nullptr; }
    // The hub's display of the player's name after a name change.
    virtual void setPlayerName(const std::string& name) { (void)name; }

  private:
    std::int32_t bossPlayNum_ = 0;
    std::int32_t serverCINum_ = 0;
};

// The hub behind a screen's `lobbyScene`; a shared stand-in with the defaults when there is none.
ScreensHub& screensHub(const engine::Ref<engine::Component>& lobbyScene);
