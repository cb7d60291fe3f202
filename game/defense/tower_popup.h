#pragma once
// The tower upgrade screen "Prefabs/towerPopup", opened by a tap on the standing tower during a
// defense run (DefenseScene::TowerClick) as "towerPopup" under the UI camera. It lists the
// tower's health, attack, defence and attack speed with their value now and after the next
// level, the chance of the next attempt, a level gauge, the level and the price of one attempt
// in rubies, gold or bolts. An attempt pays the price, rolls the chance and raises that level by
// one on success; the payment and the records it buys ("userData", and "towerList" on success)
// go to the backend in one request, and the screen takes no other tap until it is answered. The
// run goes on while the screen is open; the tower's explosion and a wave clear close it.

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "game/defense/defense_paths.h"
#include "game/defense/tower_rules.h"

namespace engine {
class UIGrid;
}  // namespace engine
class DefenseScene;
class GameManager;

class TowerPopup : public engine::Behaviour, public TowerUpgradeRates {
  public:
    static constexpr const char* kTemplate = defense_paths::kTowerPopupTemplate.c_str();
    static constexpr const char* kName = defense_paths::kTowerPopup.c_str();

    // ---- fields, in declaration order -----------------------------------------------------
    // The defense scene; set by the opener.
    engine::Ref<DefenseScene> gameScene;
    // The four rows "0_hp", "1_attack", "2_defense", "3_aspd".
    engine::Ref<engine::UIGrid> upgradegrid;
    // The chance of the next attempt per row (0 to 1), as of the last refresh.
    std::array<float, 4> successRate{};

    // Refreshes the four rows from the tower row and the player's levels.
    void updateDetail();
    // An upgrade button "up" of a row.
    void upClick(engine::GameObject& obj);
    void NotEnoughRuby();
    void NotEnoughMaterial();

    // An attempt is on its way to the backend (its taps are ignored until it is answered).
    bool busy() const { return busy_; }

    void awake() override;
    void start() override;

  private:
    // Whether the player holds `price` of `currency`; says what is short when not. False for a
    // currency the game does not know.
    bool canPay(const GameManager& gm, const std::string& currency, std::int64_t price);
    // Says that rubies (or the material) are short.
    void notEnough(const std::string& currency);

    bool busy_ = false;
    // The tower table, read by a screen opened without a defense scene.
    OrderedMap<std::string, TowerExcel> ownTable_;
};

namespace tower_popup {

// The price of one attempt at `level` for the base amount of a cost string ("b:100" -> 100):
// PercentValue(20, level) x the base amount cut to a whole number, rounded to a whole number.
std::int64_t price(const std::string& cost, std::int32_t level);

// Registers the template and hands the defense scene to each new screen.
void registerTemplates();

}  // namespace tower_popup
