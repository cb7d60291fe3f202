#pragma once
// The draw screen: robots and pilots summoned on four pages (the normal draw for rubies or the
// daily free draw, the four-star and five-star ticket draws, the week's pickup), each single draw
// behind the summoning door, the ten-draw revealed one result after the other, the guarantee
// gauges and the rates panel.
//
// A draw is rolled when it is pressed, on a copy of the player's records; the payment (rubies,
// the free draw "FD" or a ticket) and the records it buys are then written in one request. Only
// once that request succeeded do the records in memory change and the door (or the ten-draw's
// reveal) start: a quit at any time keeps both the payment and the prize or neither, and a
// refused payment gives nothing. The door and the reveals only show what is already booked.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "game/summon/draw_rules.h"
#include "game/summon/weighted_randomizer.h"

namespace engine {
class SkeletonAnimation;
class TrackEntry;
}  // namespace engine

class HealthBar;
class IncreasingNum;
class SummonHub;

namespace backend {
struct InventoryResult;
struct Error;
}  // namespace backend

class DrawPopup : public engine::Behaviour {
  public:
    static constexpr const char* kTemplate = "Prefabs/drawPopup";
    static constexpr const char* kName = "drawPopup";

    // ---- fields, in declaration order (the first twelve set by the template) --------------
    engine::Ref<engine::Component> lobbyScene;
    engine::Ref<engine::GameObject> RatePopup;
    engine::Ref<engine::GameObject> draw10Popup;
    engine::Ref<engine::GameObject> getRobotPopup;
    engine::Ref<engine::GameObject> getPilotPopup;
    std::vector<engine::Ref<engine::GameObject>> TabBtn;
    std::vector<engine::Ref<engine::GameObject>> objects;
    engine::Ref<engine::SkeletonAnimation> DrawDoor;
    engine::Ref<engine::UILabel> lefttime;
    engine::Ref<IncreasingNum> rubyNum;
    engine::Ref<HealthBar> gage;
    engine::Ref<engine::UISprite> pickuprobotImage;
    std::string drawnumstring;
    std::string charNum;
    std::string pickupSort;
    bool candraw = true;
    std::int32_t char_rubynum = 0;
    std::int32_t nowPage = 0;
    WeightedRandomization::WeightedRandomizer<std::int32_t> randInt;
    WeightedRandomization::WeightedRandomizer<bool> randRobot;
    bool FeelSoGood = false;
    std::int32_t pickupRobots[10] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    std::int32_t pickupPilots[4] = {1, 9, 3, 15};

    // ---- the screen ------------------------------------------------------------------------
    void getPickUPInfo();
    void refresh(const backend::InventoryResult* result);
    void TabBtnClick(engine::GameObject* tab);
    void refreshGage();
    void SetAnimation(const std::string& animationName, bool loop);
    void showtuto();
    void rateClick(engine::GameObject& button);

    // ---- draws -----------------------------------------------------------------------------
    void charDrawClick(engine::GameObject& obj);
    void charDraw10Again(engine::GameObject& obj);
    void NotEnoughRuby();
    void AniCompleteEvent(engine::TrackEntry& entry);

    // Draws until the gauge of the page is full (0: no guarantee).
    int gaugeSize() const;
    // The gauge counter of the current page (recallnum, pickupnum; 0 on the ticket pages).
    std::int32_t gaugeCounter() const;
    // A payment or its records are on their way, or the ten-draw is still revealing.
    bool busy() const { return paying_ || tenBusy_; }
    // The seconds the free-draw countdown shows.
    std::int64_t countdown() const { return countdown_; }

    void awake() override;
    void start() override;
    void onDisable() override;

  private:
    struct Pending;

    SummonHub* hub() const;
    draw_rules::Draw drawRules(bool tenDraw) const;
    void pay(Pending pending);
    void paid(const Pending& pending);
    void refused(const Pending& pending, const backend::Error& error);
    void showGage(std::int32_t counter);
    void slideOut();
    void slideBack();
    void showResult(const draw_rules::Result& result);
    void fillRobot(engine::GameObject& panel, const draw_rules::Result& result);
    void fillPilot(engine::GameObject& panel, const draw_rules::Result& result);
    void announce(const draw_rules::Result& result);
    void ticketLabels();
    void setFreeLook(bool free);
    void startCountdown(std::int64_t seconds);
    void askInventory();
    void startTen(std::vector<draw_rules::Result> results);
    engine::Routine Open10Items(std::vector<draw_rules::Result> results);
    void revealTen(engine::GameObject& item, const draw_rules::Result& result, float delay);
    bool tenDraw(std::int32_t price);

    // The draw buttons and their groups ("1", "10"), as the template placed them.
    std::vector<std::pair<engine::Ref<engine::GameObject>, std::string>> groups_;
    bool paying_ = false;
    bool tenBusy_ = false;
    std::int64_t countdown_ = 0;
    // The single result waiting for the door.
    std::optional<draw_rules::Result> shown_;
};
