// Items dropped by enemies fly to their HUD counter and are credited when they arrive.

#include "engine/ui/label.h"
#include "game/battle/game_scene.h"
#include "game/core/manager/game_manager.h"

namespace {

// The value the counter of an item shows after a credit, or -1 for an unknown item.
std::int64_t credit(UserData& u, const std::string& item, std::int32_t num) {
    if (item == "i_booster") return u.booster += num;
    if (item == "i_shield") return u.shield += num;
    if (item == "i_fuel") return u.fuel += num;
    if (item == "i_bomb") return u.bomb += num;
    // Bolts raise two totals, but only bolt is returned for the counter: with bolts 50, bolt 10
    // and num 5, they become 55 and 15, and 15 is shown.
    if (item == "i_bolt") {
        u.bolts += num;
        return u.bolt += num;
    }
    return -1;
}

}  // namespace

void GameScene::creditItem(const std::string& item, std::int32_t num) {
    // The stage tally comes before the manager check, so it also counts items that have no counter
    // or arrive while no GameManager exists. A repeated item adds to its entry: 2 and then 3 of
    // one item leave a single entry of 5.
    if (auto it = rootList.find(item); it != rootList.end())
        it->second += num;
    else
        rootList.insert_or_assign(item, num);
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const std::int64_t shown = credit(gm->userData, item, num);
    engine::UILabel* label = item == "i_booster"  ? boosterNum.get()
                             : item == "i_shield" ? shieldNum.get()
                             : item == "i_bolt"   ? boltNum.get()
                             : item == "i_bomb"   ? bombNum.get()
                             : item == "i_fuel"   ? fuelNum.get()
                                                  : nullptr;
    // An unknown item has a null label and a shown value of -1, so no counter text changes.
    if (label && shown >= 0) label->setText(std::to_string(shown));
}

void GameScene::getItem(const std::string& item, std::int32_t num, engine::Vec3 pos) {
    engine::UILabel* label = item == "i_booster"  ? boosterNum.get()
                             : item == "i_shield" ? shieldNum.get()
                             : item == "i_bolt"   ? boltNum.get()
                             : item == "i_bomb"   ? bombNum.get()
                             : item == "i_fuel"   ? fuelNum.get()
                                                  : nullptr;
    // The flight's target is the label's parent, the counter's icon, and not the number itself; an
    // unknown item passes a null target.
    engine::GameObject* image = label ? label->gameObject().parent() : nullptr;
    // No total changes here: the credit happens when the callback runs, and it captures this, so
    // the scene must still be alive then.
    pickups_.launch(ArrowLayer.get(), image, item, num, pos, playSpeed,
                    [this](const std::string& i, std::int32_t n) { creditItem(i, n); });
}

void GameScene::creditPendingPickups() {
    // Uses the same creditItem as a normal arrival, so the tally, the totals and the counters stay
    // in step.
    pickups_.creditPending([this](const std::string& i, std::int32_t n) { creditItem(i, n); });
}
