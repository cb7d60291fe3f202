#include "game/lobby/screens/screens_hub.h"

#include "engine/core/templates.h"
#include "game/core/manager/game_manager.h"
#include "game/lobby/screens/quest_popup.h"
#include "game/lobby/screens/screen_parts.h"
#include "game/lobby/screens/shop.h"

bool ScreensHub::ShowRewadBtn(const std::string& key, std::int64_t target) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return false;
    const std::int64_t* counter = questCounter(gm->userData, key);
    return counter && *counter >= target;
}

void ScreensHub::openShopTab(int tabIndex) {
    Shop* shop = Shop::open(nullptr);
    if (shop) shop->selectTab(tabIndex);
}

void ScreensHub::NotEnoughRuby() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->Dialog("", screen_parts::getString("루비가 충분하지 않습니다. 구입하시겠습니까?"),
               [this] { openShopTab(0); });
}

ScreensHub& screensHub(const engine::Ref<engine::Component>& lobbyScene) {
    static ScreensHub standIn;
    if (auto* hub = dynamic_cast<ScreensHub*>(lobbyScene.get())) return *hub;
    return standIn;
}
