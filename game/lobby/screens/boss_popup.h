#pragma once
// The raid stage list: between 10 and 20 boss stages, the unlocked ones with a live preview of
// their boss, the locked ones marked. A stage is entered (scene "Boss") with a raid ticket "BO"
// or, without one, for rubies at a price that grows with each paid entry of the day.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"

// The "enemy" of the first row of the raid table whose "day" is `stage`; 120 without one. A row
// that cannot be read shows the table's alert and answers nothing.
std::optional<std::int32_t> getBossNum(std::int64_t stage);
// Rubies of the paid raid entry after `paidToday` paid entries of the day.
std::int32_t bossEntryPrice(std::int32_t paidToday);

class BossPopup : public engine::Behaviour {
  public:
    static constexpr const char* kTemplate = "Prefabs/BossPopup";
    static constexpr const char* kName = "BossPopup";
    static constexpr const char* kItemTemplate = "Prefabs/BossPopup/item";

    engine::Ref<engine::Component> lobbyScene;

    void bossStageClick(engine::GameObject& g);
    void FriendBtnClick(engine::GameObject& obj);
    // Builds the list (run when the list starts).
    void BossBattle();

    void awake() override;
    void start() override;

  private:
    void showTickets();
    // Reads the raid tickets; without one, counts down to the next.
    void readTickets();
    // One stage of the list, with its boss when unlocked; false: the list stops here.
    bool addStage(engine::GameObject& grid, std::int64_t stage, bool unlocked);
    void showBoss(engine::GameObject& bg, std::int32_t boss);
    void tick();
    void enterWithTicket(std::int64_t stage);
    // The "pay rubies for one more entry" dialog; yes pays the entry after `paid` paid
    // entries of the day.
    void offerPaidEntry(std::int64_t stage);
    void payEntry(std::int64_t stage, std::int32_t paid);
    // Into the raid scene on this stage.
    void enter(std::int64_t stage);
    std::int64_t ticketSeconds_ = 0;
    bool entering_ = false;
};

// The raid gate of the hub's "boss" button: refuses before stage 20 of the campaign, else opens
// the list under the hub's robyT. Answers the list, or null.
BossPopup* BossBattle(const engine::Ref<engine::Component>& lobbyScene);

void registerBossPopup();
