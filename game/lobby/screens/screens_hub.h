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
    virtual void UpdateRuby() = 0;
    // Counts one of the hub's counters to a new total: "ruby", "gold", "bolt", "fuel",
    // "booster", "shield" or "bomb".
    virtual void setCounter(std::string_view kind, std::int64_t total) = 0;
    // The hub's sound and count-up of every counter after a grant.
    virtual void UpdateItems() = 0;
    // Shows or hides a "new" marker of the hub: "newInQuest", "newInCheckIn", "newRank",
    // "newTreasure", "newEquipment".
    virtual void setMarker(std::string_view marker, bool shown) = 0;
    virtual bool markerShown(std::string_view marker) const = 0;
    // Whether a quest of this key can be claimed at this target (its counter reached it).
    virtual bool ShowRewadBtn(const std::string& key, std::int64_t target) = 0;
    // Looks at every quest again and sets the hub's quest marker.
    virtual void refreshQuestNew() = 0;
    // Opens the shop on the tab of this index (0 rubies, 3 gold and bolts).
    virtual void openShopTab(int tabIndex) = 0;
    // The shortage offer: "not enough rubies, buy some?"; yes opens the shop on its first tab.
    virtual void NotEnoughRuby() = 0;
    // The player's place + 1 on the "stat" board as last read, 0 before.
    virtual std::int32_t statRank() const = 0;
    // The atlas of robot and currency pictures.
    virtual std::string Images() const = 0;
    // Raid tickets as the hub last read them.
    virtual std::int32_t bossPlayNum() const = 0;
    virtual void setBossPlayNum(std::int32_t n) = 0;
    // The hub's last known balance of the check-in right "CI".
    virtual std::int32_t serverCINum() const = 0;
    virtual void setServerCINum(std::int32_t n) = 0;
    // The name of raid stage i (from 1), untranslated; empty: the stage number is shown.
    virtual std::string bossName(int stage) const = 0;
    // Where the raid list and the collection book go; null: the UI camera.
    virtual engine::GameObject* robyT() = 0;
    // The hub's display of the player's name after a name change.
    virtual void setPlayerName(const std::string& name) = 0;
};

// Whether the manager's counter of a quest key reached `target` (false without a manager).
bool questCounterReached(const std::string& key, std::int64_t target);

// What a screen opened without a hub gets (a test, the runner opening a screen on its own):
// the answers the game itself can give (a quest's counter from the manager's records, the shop
// opened on its own, the shortage offer, the raid tickets and check-in rights it was told, the
// "Icons" atlas), and for a call that only the hub can answer, nothing but one log line the
// first time it is made.
class StandInScreensHub : public ScreensHub {
  public:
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
    std::string Images() const override { return "Icons"; }
    std::int32_t bossPlayNum() const override { return bossPlayNum_; }
    void setBossPlayNum(std::int32_t n) override { bossPlayNum_ = n; }
    std::int32_t serverCINum() const override { return serverCINum_; }
    void setServerCINum(std::int32_t n) override { serverCINum_ = n; }
    std::string bossName(int stage) const override;
    engine::GameObject* robyT() override;
    void setPlayerName(const std::string& name) override;

  private:
    std::int32_t bossPlayNum_ = 0;
    std::int32_t serverCINum_ = 0;
};

// The hub behind a screen's `lobbyScene`; a shared stand-in with the defaults when there is none.
ScreensHub& screensHub(const engine::Ref<engine::Component>& lobbyScene);
