/*
 * Gathers the hub screens' separate register functions into one call; a new screen joins by having
 * its header included here and its register function called in registerLobbyScreens().
 */
#include "game/lobby/screens/register_screens.h"

#include "game/lobby/screens/boss_popup.h"
#include "game/lobby/screens/chat_popup.h"
#include "game/lobby/screens/check_in_popup.h"
#include "game/lobby/screens/quest_popup.h"
#include "game/lobby/screens/rank_page.h"
#include "game/lobby/screens/setting_popup.h"
#include "game/lobby/screens/shop.h"

void registerLobbyScreens() {
    registerBossPopup();
    registerQuestPopup();
    registerRankPage();
    registerChatPopup();
    registerCheckInPopup();
    registerSettingPopup();
    registerShop();
}
