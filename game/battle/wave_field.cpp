/*
 * Answers WaveField's defaults from the game manager; without one the records stay empty and the
 * alert and hub calls do nothing.
 */
#include "game/battle/wave_field.h"

#include "game/battle/battle_hud.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"

BattleRecords WaveField::battleRecords() {
    return managerRecords();
}

BattleRecords managerRecords() {
    BattleRecords r;
    GameManager* gm = GameManager::_instance.get();
    if (!gm) return r;
    // Pointers into the manager's own data, so a change made through userData lands there
    // directly; repeatBattle and nowSeconds are copies.
    r.userData = &gm->userData;
    r.lobbyData = &gm->lobbyData;
    r.QuestList = &gm->QuestList;
    r.TreasureList = &gm->TreasureList;
    r.TreasureExcels = &gm->TreasureExcels;
    r.repeatBattle = gm->repeatBattle;
    r.nowSeconds = gm->serverSeconds();
    return r;
}

void WaveField::backToHub() {
    GameManager* gm = GameManager::_instance.get();
    if (!gm) return;
    gm->changeScene("Lobby");
    battle_scene::saveUserData(*gm);
}

void WaveField::alert(const std::string& text, std::function<void()> onClose) {
    // Without a manager `onClose` is dropped and never runs.
    if (GameManager* gm = GameManager::_instance.get()) gm->AlertDialog(text, std::move(onClose));
}
