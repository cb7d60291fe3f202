/*
 * Passes the calls of the hub, robot and draw screens on to one LobbyScene, held in `hub`. Nothing
 * is cached here: reads and writes go straight to the scene's own fields, so the screens and the
 * hub share one value. When `hub` is empty, actions and setters do nothing and getters give a
 * neutral answer such as 0 or "Icons". Counters and markers are picked by a text name that is
 * matched against the scene's fields, and an unknown name is ignored. bossName and updateStatRank
 * work without the hub.
 */
#include "game/lobby/lobby_link.h"

#include "engine/ui/label.h"
#include "game/core/widgets/increasing_num.h"
#include "game/lobby/lobby_scene.h"
#include "game/roster/robot_upgrade_popup.h"

namespace {

// Returns the address of the hub's reference rather than the object, so a caller tests two things:
// a null pointer for an unknown name, and an empty reference for a marker the scene does not hold.
engine::Ref<engine::GameObject>* markerOf(LobbyScene& h, std::string_view name) {
    if (name == "newInQuest") return &h.newInQuest;
    if (name == "newInCheckIn") return &h.newInCheckIn;
    if (name == "newRank") return &h.newRank;
    if (name == "newTreasure") return &h.newTreasure;
    if (name == "newEquipment") return &h.newEquipment;
    if (name == "newDraw") return &h.newDraw;
    return nullptr;
}

}  // namespace

void LobbyLink::UpdateRuby() {
    if (hub) hub->UpdateRuby();
}

void LobbyLink::setCounter(std::string_view kind, std::int64_t total) {
    LobbyScene* h = hub.get();
    if (!h) return;
    engine::Ref<IncreasingNum>* counter = nullptr;
    if (kind == "ruby") counter = &h->RubyNum;
    if (kind == "gold") counter = &h->goldNum;
    if (kind == "bolt") counter = &h->boltNum;
    if (kind == "fuel") counter = &h->fuelNum;
    if (kind == "booster") counter = &h->boosterNum;
    if (kind == "shield") counter = &h->shieldNum;
    if (kind == "bomb") counter = &h->bombNum;
    if (counter && *counter) (*counter)->SetNum(total);
}

void LobbyLink::UpdateItems() {
    if (hub) hub->UpdateItems();
}

void LobbyLink::setMarker(std::string_view marker, bool shown) {
    if (!hub) return;
    if (auto* m = markerOf(*hub, marker); m && *m) (*m)->setActive(shown);
}

bool LobbyLink::markerShown(std::string_view marker) const {
    if (!hub) return false;
    auto* m = markerOf(*hub, marker);
    return m && *m && (*m)->activeSelf();
}

bool LobbyLink::ShowRewadBtn(const std::string& key, std::int64_t target) {
    // Without a hub the answer still comes from the quest counter, not a flat false.
    return hub ? hub->ShowRewadBtn(key, target) : questCounterReached(key, target);
}

void LobbyLink::refreshQuestNew() {
    if (hub) hub->refreshQuestNew();
}

void LobbyLink::openShopTab(int tabIndex) {
    if (hub) hub->openShopTab(tabIndex);
}

void LobbyLink::NotEnoughRuby() {
    if (hub) hub->NotEnoughRuby();
}

std::int32_t LobbyLink::statRank() const {
    return hub ? hub->statRank : 0;
}

std::string LobbyLink::Images() const {
    return hub ? hub->Images : "Icons";
}

std::int32_t LobbyLink::bossPlayNum() const {
    return hub ? hub->bossPlayNum : 0;
}

void LobbyLink::setBossPlayNum(std::int32_t n) {
    if (hub) hub->bossPlayNum = n;
}

std::int32_t LobbyLink::serverCINum() const {
    return hub ? hub->serverCINum : 0;
}

void LobbyLink::setServerCINum(std::int32_t n) {
    if (hub) hub->serverCINum = n;
}

std::string LobbyLink::bossName(int stage) const {
    if (stage < 1) return {};
    // The names repeat every 20 stages: stage 20 reads index 19 and stage 21 index 0 again. Stage
    // 0 has to be refused above, since its remainder of -1 would become a huge index in the cast.
    return LobbyScene::bossNames[static_cast<std::size_t>((stage - 1) % 20)];
}

engine::GameObject* LobbyLink::robyT() {
    return hub ? hub->robyT.get() : nullptr;
}

void LobbyLink::setPlayerName(const std::string& name) {
    LobbyScene* h = hub.get();
    if (!h || !h->characterInfo) return;
    if (engine::GameObject* label = h->characterInfo->find("playerName"))
        if (auto* l = label->getComponent<engine::UILabel>()) l->setText(name);
}

void LobbyLink::ShowTutorial(float y, float delay) {
    if (hub) hub->ShowTutorial(y, delay);
}

void LobbyLink::setGoldNum(std::int64_t gold) {
    setCounter("gold", gold);
}

void LobbyLink::setBoltNum(std::int64_t bolt) {
    setCounter("bolt", bolt);
}

void LobbyLink::getRobots() {
    if (hub) hub->getRobots();
}

void LobbyLink::showReivewPopUp() {
    if (hub) hub->showReivewPopUp();
}

engine::SpriteImage LobbyLink::classImage(int grade) const {
    // Grades count from 1 and the list from 0, so grade 3 reads index 2. Grade 0 or one past the
    // end of the list falls through to the default image.
    if (hub && grade >= 1 && static_cast<std::size_t>(grade) <= hub->classImages.size())
        return hub->classImages[static_cast<std::size_t>(grade - 1)];
    return RosterHub::defaultClassImage(grade);
}

void LobbyLink::updateStatRank() {
    RobotUpgradePopup::updateStatRank();
}

std::int32_t LobbyLink::freedraw() const {
    return hub ? hub->freedraw : 0;
}

void LobbyLink::setFreedraw(std::int32_t n) {
    if (hub) hub->freedraw = n;
}
