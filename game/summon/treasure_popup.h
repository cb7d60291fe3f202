#pragma once
// The artefact screen: every artefact of the table with its level, effect and spare copies, the
// upgrade that consumes one identical copy for a chance at the next level, and the artefact
// draws, one at a time (free while the player holds free artefact draws, else for rubies) or ten
// at a time for rubies, from the pool of artefacts not yet complete.
//
// A draw is rolled at the press on a copy of the artefact records and "userData"; the payment
// (rubies, or a free draw counted in "userData") and those records are written in one request,
// and only its success changes the records in memory and shows the results. The ten-draw's
// step-by-step reveal only shows what is already stored.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "game/core/data/excel_rows.h"
#include "game/core/data/ordered_map.h"
#include "game/core/data/records.h"

class SummonHub;

namespace backend {
struct Error;
}

namespace artefact_pool {

// The pool of draws left: each artefact below its highest level gives `max` entries without a
// record and `max` − spare copies with one. Entries in table order.
std::vector<std::string> entries(const TreasureMap& owned,
                                 const OrderedMap<std::string, TreasureExcel>& table);
// One more copy of `key`: a new record (level 0, one copy) or a spare copy more.
void addCopy(TreasureMap& owned, const std::string& key);

}  // namespace artefact_pool

class TreasurePopup : public engine::Behaviour {
  public:
    static constexpr const char* kTemplate = "Prefabs/OopatsPopup";
    static constexpr const char* kName = "OopatsPopup";

    // ---- fields, in declaration order (the first eight set by the template) ---------------
    engine::Ref<engine::Component> lobbyScene;
    engine::Ref<engine::GameObject> item;
    engine::Ref<engine::GameObject> drawPopup;
    engine::Ref<engine::GameObject> draw10Popup;
    engine::Ref<engine::GameObject> drawBtn;
    engine::Ref<engine::GameObject> draw10Btn;
    engine::Ref<engine::UILabel> drawnum;
    engine::Ref<engine::UIGrid> grid;
    std::int32_t numforupgrade = 1;

    void RefreshTreasurePopUp();
    // "no" when the pool holds fewer than drawNum entries, else one entry picked uniformly.
    std::string getTrasureDraw(int drawNum);
    std::string getTrasureDraw();
    void upClick(engine::GameObject& button);
    void drawClick(engine::GameObject& button);
    void draw10Again(engine::GameObject& button);

    // A payment is on its way or the ten-draw is still revealing.
    bool busy() const { return paying_ || tenBusy_; }

    void awake() override;
    void start() override;
    void onDisable() override;

  private:
    struct Pending;

    SummonHub* hub() const;
    std::int32_t price(engine::GameObject* button) const;
    void notEnoughRuby();
    // Ten draws for rubies, unless the pool holds fewer than ten artefacts.
    void drawTen();
    // `count` draws for the rubies on `button`, when the player holds them.
    void drawPaid(int count, engine::GameObject* button);
    void draw(int count, bool free, std::int32_t rubies);
    void paid(const Pending& p);
    void drawTreasure(const std::string& key);
    void draw10Treasure(std::vector<std::string> keys);
    engine::Routine OpenRelics(std::vector<std::string> keys);
    void showEntry(engine::GameObject& entry, const std::string& key);

    bool paying_ = false;
    bool tenBusy_ = false;
};
