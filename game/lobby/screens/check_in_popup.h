#pragma once
// The daily check-in: one reward a day along a cycle of 14 days. The right to claim is the
// backend currency "CI", which the backend refills; a claim spends it, pays the day's reward (read
// from the day's cell: its picture names the kind, its number the amount) and moves the player's
// place in the cycle (LobbyData::checkInDay) on by one.

#include <cstdint>
#include <optional>
#include <string>

#include "backend/types.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "game/core/data/records.h"

class CheckInPopup : public engine::Behaviour {
  public:
    static constexpr const char* kTemplate = "Prefabs/checkInPopup";
    static constexpr const char* kName = "checkInPopup";

    engine::Ref<engine::Component> lobbyScene;
    engine::Ref<engine::GameObject> checkGrid;
    engine::Ref<engine::GameObject> LeftCheckInNum;
    std::int32_t checkincount = 0;
    // Seconds until the next claim, as the countdown shows them.
    std::int64_t remainTime = 0;

    void refresh(const backend::InventoryResult* result);
    void checkInClick(engine::GameObject& obj);
    void checkInTimer();

    void awake() override;
    void start() override;

  private:
    void showCountdown();
};

// What a day cell pays: the kind by its picture's name ("i_ruby", "i_gold", ... "box_1"), the
// amount, into the records and the hub's counters. Answers whether the kind is one that pays.
// With `rubiesStored` a ruby reward is already in the balance (stored with the claim).
bool payCheckIn(const std::string& kind, std::int64_t amount,
                const engine::Ref<engine::Component>& lobbyScene, bool rubiesStored = false);
// The record change of a reward other than rubies; false for a kind that is not one of them.
bool addCheckInReward(const std::string& kind, std::int64_t amount, UserData& u);

void registerCheckInPopup();
