#include "game/raid/raid_field.h"

#include "game/core/manager/game_manager.h"

BattleRecords RaidField::raidRecords() {
    BattleRecords r;
    GameManager* gm = GameManager::_instance.get();
    if (!gm) return r;
    r.userData = &gm->userData;
    r.lobbyData = &gm->lobbyData;
    r.QuestList = &gm->QuestList;
    r.TreasureList = &gm->TreasureList;
    r.TreasureExcels = &gm->TreasureExcels;
    r.repeatBattle = gm->repeatBattle;
    r.nowSeconds = gm->serverSeconds();
    return r;
}
