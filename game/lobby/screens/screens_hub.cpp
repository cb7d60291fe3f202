#include "game/lobby/screens/screens_hub.h"

#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/core/templates.h"
#include "game/core/manager/game_manager.h"
#include "game/lobby/screens/quest_popup.h"
#include "game/lobby/screens/screen_parts.h"
#include "game/lobby/screens/shop.h"

namespace {

// One log line per call that only a hub can answer, the first time a screen makes it.
void noHub(const char* call) {
    // Kept between calls, so a call name that was logged before is found here and stays silent.
    static std::set<std::string, std::less<>> said;
    if (said.insert(call).second)
        engine::log(std::string("ScreensHub::") + call + ": no hub behind the screen; ignored");
}

}  // namespace

// A key without a counter counts as not reached, even for a target of 0.
bool questCounterReached(const std::string& key, std::int64_t target) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return false;
    const std::int64_t* counter = questCounter(gm->userData, key);
    return counter && *counter >= target;
}

void StandInScreensHub::UpdateRuby() {
    noHub("UpdateRuby");
}

void StandInScreensHub::setCounter(std::string_view, std::int64_t) {
    noHub("setCounter");
}

void StandInScreensHub::UpdateItems() {
    noHub("UpdateItems");
}

void StandInScreensHub::setMarker(std::string_view, bool) {
    noHub("setMarker");
}

bool StandInScreensHub::markerShown(std::string_view) const {
    noHub("markerShown");
    return false;
}

bool StandInScreensHub::ShowRewadBtn(const std::string& key, std::int64_t target) {
    return questCounterReached(key, target);
}

void StandInScreensHub::refreshQuestNew() {
    noHub("refreshQuestNew");
}

std::int32_t StandInScreensHub::statRank() const {
    noHub("statRank");
    return 0;
}

std::string StandInScreensHub::bossName(int) const {
    noHub("bossName");
    return {};
}

// Null is a valid answer, telling the caller to use the UI camera, so nothing is logged.
engine::GameObject* StandInScreensHub::robyT() {
    return nullptr;
}

void StandInScreensHub::setPlayerName(const std::string&) {
    noHub("setPlayerName");
}

void StandInScreensHub::openShopTab(int tabIndex) {
    Shop* shop = Shop::open(nullptr);
    if (shop) shop->selectTab(tabIndex);
}

void StandInScreensHub::NotEnoughRuby() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->Dialog("", screen_parts::getString("루비가 충분하지 않습니다. 구입하시겠습니까?"),
               [this] { openShopTab(0); });
}

ScreensHub& screensHub(const engine::Ref<engine::Component>& lobbyScene) {
    // Static, so the `this` held by the shortage dialog stays valid and the ticket and check-in
    // numbers carry over between screens.
    static StandInScreensHub standIn;
    if (auto* hub = dynamic_cast<ScreensHub*>(lobbyScene.get())) return *hub;
    return standIn;
}
