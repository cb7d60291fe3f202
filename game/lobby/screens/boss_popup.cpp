/*
 * Runs the boss raid list: shows the stages, decides whether one may be entered and takes the
 * ticket or the rubies for it. The free BossBattle creates the screen and hands it the hub, and
 * start then fills the ticket label and the stage cards. A press on an unlocked card takes the
 * ticket path when the hub counts a ticket and the ruby offer otherwise; both end in enter, which
 * loads the battle scene. The ticket count lives in the hub, while entering_ is shared by both
 * paths so that one request runs at a time.
 */
#include "game/lobby/screens/boss_popup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/mesh_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/skeleton_data.h"
#include "engine/text/format.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/battle/boss_table.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/widgets/brelko_btn.h"
#include "game/core/widgets/ui_model_renderer.h"
#include "game/lobby/screens/screen_parts.h"
#include "game/lobby/screens/screen_paths.h"
#include "game/lobby/screens/screens_hub.h"

namespace parts = screen_parts;
namespace paths = raid_list_paths;

namespace {

constexpr const char* kBossScene = "Boss";
constexpr const char* kFriendsTemplate = "Prefabs/FriendsAdd";

}  // namespace

// The enemy number of a stage's boss, used to pick its preview template. A stage without a row
// gets 120; a malformed table raises an alert and gives nullopt, which makes addStage end the
// list.
std::optional<std::int32_t> getBossNum(std::int64_t stage) {
    const BossRowLookup found = findBossRow(stage, BossRowFields::EnemyOnly);
    switch (found.status) {
        case BossRowLookup::Status::Found:
            return found.row.enemy;
        case BossRowLookup::Status::NoRow:
            return 120;
        case BossRowLookup::Status::Malformed:
            break;
    }
    if (GameManager* gm = GameManager::Instance())
        gm->AlertDialog(engine::format("Error : boss.xml\n day :{0}", found.badDay));
    return std::nullopt;
}

// The ruby price after n paid entries today, 10 x 1.4^n rounded down: n = 0 costs 10, n = 2 costs
// 19 (from 19.6) and n = 3 costs 27 (from 27.44).
std::int32_t bossEntryPrice(std::int32_t n) {
    const float p = std::pow(1.4f, static_cast<float>(n)) * 10.0f;
    return static_cast<std::int32_t>(std::floor(p));
}

// Opens the raid list, or answers null when the player has not come far enough or the template
// cannot be created.
BossPopup* BossBattle(const engine::Ref<engine::Component>& lobbyScene) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return nullptr;
    // A max_stage of 19 still gets the alert; 20 is the first value that opens the list.
    if (gm->userData.max_stage <= 19) {
        gm->AlertDialog(engine::format(
            gm->getString("에피소드 {0}이상 돌파해야 보스전에 참여 할수 있습니다."), 3));
        return nullptr;
    }
    // Placed under the hub's robyT when it has one, else directly under the UI camera.
    engine::GameObject* parent = screensHub(lobbyScene).robyT();
    if (!parent) parent = parts::uiCamera();
    engine::GameObject* obj = engine::instantiate(BossPopup::kTemplate, parent);
    if (!obj) return nullptr;
    obj->setName(BossPopup::kName);
    obj->transform().setLocalScale(1.0f);
    obj->transform().setLocalPosition({});
    auto* list = obj->getComponent<BossPopup>();
    // The hub is set only once the object exists, so awake does nothing but register handlers and
    // leaves the use of the hub to start.
    if (list) list->lobbyScene = lobbyScene;
    return list;
}

// These names must match the strings given to the buttons in the templates below and to
// invokeRepeating in readTickets.
void BossPopup::awake() {
    handle("bossStageClick", &BossPopup::bossStageClick);
    handle("FriendBtnClick", &BossPopup::FriendBtnClick);
    handle("tick", [this] { tick(); });
}

void BossPopup::start() {
    BossBattle();
}

// Writes the ticket count, or the time left until the next ticket in a smaller font when there is
// none.
void BossPopup::showTickets() {
    engine::GameObject* label = gameObject().find(paths::kTicketsPath);
    if (!label) return;
    auto* l = label->getComponent<engine::UILabel>();
    const std::int32_t tickets = screensHub(lobbyScene).bossPlayNum();
    if (tickets >= 1) {
        if (l) l->setFontSize(32);
        parts::setText(*label, "", engine::format(parts::getString("티켓 : {0}장"), tickets));
    } else {
        if (l) l->setFontSize(24);
        parts::setText(*label, "", parts::clockText(ticketSeconds_));
    }
}

// One second of the recharge countdown. From 3 seconds left, two ticks show the clock at 2 and 1,
// and the third stops the timer and shows one ticket. That ticket is only counted locally; the
// subtraction in enterWithTicket is what settles it with the backend.
void BossPopup::tick() {
    if (ticketSeconds_ > 0) ticketSeconds_ -= 1;
    if (ticketSeconds_ <= 0) {
        cancelInvoke("tick");
        screensHub(lobbyScene).setBossPlayNum(1);
    }
    showTickets();
}

// Fills the screen: the ticket label from the hub's count at once, then the stage cards.
void BossPopup::BossBattle() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    showTickets();
    // The backend is asked only when the hub knows of no ticket; readTickets then writes the label
    // again when the answer arrives.
    if (screensHub(lobbyScene).bossPlayNum() < 1) readTickets();
    engine::GameObject* grid = gameObject().find(paths::kGridPath);
    if (!grid) return;
    const std::int64_t unlocked = gm->userData.max_boss_stage;
    // Three stages beyond the unlocked ones are shown, within 10 to 20 in all: 5 unlocked gives 10
    // cards, 9 gives 12, and 18 gives 20 instead of 21.
    const std::int64_t count = std::clamp<std::int64_t>(unlocked + 3, 10, 20);
    for (std::int64_t i = 1; i <= count; ++i)
        if (!addStage(*grid, i, i <= unlocked)) break;
    // The grid is laid out after its cards exist, and the view is then set back to the start of
    // the list.
    if (auto* layout = grid->getComponent<engine::UIGrid>()) layout->reposition();
    if (engine::GameObject* scroll = grid->parent())
        if (auto* view = scroll->getComponent<engine::UIScrollView>()) view->setDragAmount(0, 0);
}

// Reads the "BO" currency: a balance goes to the hub, while an empty one starts the countdown from
// the backend's recharge time.
void BossPopup::readTickets() {
    GameManager* gm = GameManager::Instance();
    engine::Ref<engine::Behaviour> self(this);
    gm->client().getInventory(
        [self](const backend::InventoryResult& inv) {
            // The answer can arrive after the screen has closed, so the list is looked up again
            // through the reference.
            auto* list = dynamic_cast<BossPopup*>(self.get());
            if (!list) return;
            const auto have = inv.virtualCurrency.find("BO");
            if (have != inv.virtualCurrency.end() && have->second >= 1) {
                screensHub(list->lobbyScene).setBossPlayNum(have->second);
                list->showTickets();
                return;
            }
            const auto r = inv.rechargeTimes.find("BO");
            list->ticketSeconds_ = r == inv.rechargeTimes.end() ? 0 : r->second.secondsToRecharge;
            list->showTickets();
            // An earlier timer is stopped first; two running together would count down twice as
            // fast.
            list->cancelInvoke("tick");
            list->invokeRepeating("tick", 1.0f, 1.0f);
        },
        gm->apiErrorCallback());
}

// Adds one stage card to the grid. False tells BossBattle to stop adding further cards.
bool BossPopup::addStage(engine::GameObject& grid, std::int64_t stage, bool unlocked) {
    GameManager* gm = GameManager::Instance();
    engine::GameObject* item = engine::instantiate(kItemTemplate, &grid);
    if (!item) return false;
    // The name carries the stage number, which bossStageClick reads back, so it must stay a plain
    // number.
    item->setName(engine::format("{0}", stage));
    item->transform().setLocalScale(1.0f);
    item->transform().setLocalPosition({});
    // A stage the hub has no name for is titled with its number; a known name is looked up through
    // getString.
    std::string name = screensHub(lobbyScene).bossName(static_cast<int>(stage));
    parts::setText(
        *item, paths::kBg / paths::kNum,
        name.empty() ? engine::format(parts::getString("보스 {0}"), stage) : gm->getString(name));
    // The card template leaves its button without a target, so presses are directed to this list
    // here.
    engine::GameObject* bg = item->find(paths::kBg);
    if (bg)
        if (auto* b = bg->getComponent<BrelkoBtn>()) b->target = &gameObject();
    // A locked card gets its cover and no boss picture; true lets the list go on to the next
    // stage.
    if (!unlocked) {
        parts::show(*item, paths::kLock, true);
        return true;
    }
    // Stopping here also keeps a malformed boss table from raising the same alert for each
    // remaining stage.
    const std::optional<std::int32_t> boss = getBossNum(stage);
    if (!boss) return false;
    if (bg) showBoss(*bg, *boss);
    return true;
}

// Puts the enemy's battle template into the card as an idle, scaled-down picture. A boss without a
// template leaves the card with its title alone.
void BossPopup::showBoss(engine::GameObject& bg, std::int32_t boss) {
    const std::string path = engine::format("Prefabs/enemy/enemy{0}", boss);
    if (!engine::Templates::has(path)) return;
    engine::GameObject* preview = engine::instantiate(path, &bg);
    if (!preview) return;
    std::string pname = preview->name();
    // Strips the seven characters of "(Clone)" so that the preview carries the plain template
    // name.
    const auto at = pname.find("(Clone)");
    if (at != std::string::npos) pname.erase(at, 7);
    preview->setName(pname);
    // Used when the skeleton gives no height; the scale below then comes out as 1.
    float height = 180.0f;
    if (engine::GameObject* sk = preview->find(paths::kSkeleton)) {
        if (auto* anim = sk->getComponent<engine::SkeletonAnimation>()) {
            anim->state().clearTrack(0);
            anim->state().setAnimation(0, "idle", true);
            // Drawn in the list's widget order, so what opens over the list covers it.
            if (auto* r = anim->meshRenderer()) r->setSortingOrder(0);
            // Added only when the template does not already bring one.
            if (!sk->getComponent<UiModelRenderer>())
                sk->addComponent<UiModelRenderer>().setDepth(5);
            if (anim->skeletonData() && anim->skeletonData()->bounds().height > 0)
                height = anim->skeletonData()->bounds().height;
        }
    }
    // Brings bosses of different sizes to the same height of 180: a skeleton 360 high is scaled by
    // 0.5.
    preview->transform().setLocalScale(180.0f / height);
    preview->transform().setLocalPosition({0, -50, 0});
    // Just above the list's own panel: screens opened over the raid list (the raid friends,
    // alerts) cover the previews.
    if (auto* panel = preview->getComponent<engine::UIPanel>()) panel->setDepth(42);
    parts::show(*preview, paths::kHp, false);
    // The card is pressed through its own button, so the preview does not need the enemy's
    // collider.
    if (auto* c = preview->getComponent<engine::CircleCollider2D>()) engine::destroy(c);
}

// Takes a press on a card's background, whose parent is the card named after its stage, and picks
// the ticket or the ruby path.
void BossPopup::bossStageClick(engine::GameObject& g) {
    GameManager* gm = GameManager::Instance();
    engine::GameObject* item = g.parent();
    if (!gm || !item || entering_) return;
    // A name that is not a number reads as 0 and is turned away by the range check below.
    const std::int64_t stage = std::strtoll(item->name().c_str(), nullptr, 10);
    // Only unlocked stages are entered, whatever lies over the item.
    if (stage < 1 || stage > gm->userData.max_boss_stage) return;
    if (screensHub(lobbyScene).bossPlayNum() >= 1) {
        enterWithTicket(stage);
        return;
    }
    offerPaidEntry(stage);
}

// Spends one ticket on the backend and enters only after it confirms. A failure clears entering_,
// so the player can try again.
void BossPopup::enterWithTicket(std::int64_t stage) {
    GameManager* gm = GameManager::Instance();
    // One ticket per entry: further taps wait for the answer of the first.
    entering_ = true;
    engine::Ref<engine::Behaviour> self(this);
    // Held apart from the list, so the hub's count is corrected even if the list has closed by the
    // time the answer arrives.
    engine::Ref<engine::Component> hubRef = lobbyScene;
    gm->client().subtractVirtualCurrency(
        "BO", 1,
        [self, hubRef, stage](const backend::CurrencyResult& r) {
            if (!GameManager::Instance()) return;
            // The balance from the backend replaces the local count, which may have come from the
            // countdown.
            screensHub(hubRef).setBossPlayNum(r.balance);
            if (auto* list = dynamic_cast<BossPopup*>(self.get())) list->enter(stage);
        },
        [self](const backend::Error& e) {
            if (auto* list = dynamic_cast<BossPopup*>(self.get())) list->entering_ = false;
            if (GameManager* m = GameManager::Instance()) m->OnApiCallError(e);
        });
}

// Offers an entry for rubies when no ticket is left, at the price for the number already paid for
// today.
void BossPopup::offerPaidEntry(std::int64_t stage) {
    GameManager* gm = GameManager::Instance();
    const int today = parts::serverDay();
    // On a new server day the count returns to 0 and is stored, which brings the price back to 10.
    if (gm->lobbyData.bossday != today) {
        gm->lobbyData.bossday = today;
        gm->lobbyData.bossdaynum = 0;
        gm->saveUserDataToServer({{"lobbyData", RecordJson::write(gm->lobbyData)}});
    }
    // Kept with the dialog so that payEntry can tell whether the offer still holds. With n = 2 the
    // text offers the 3rd extra entry for 19 rubies.
    const std::int32_t n = gm->lobbyData.bossdaynum;
    engine::Ref<engine::Behaviour> self(this);
    gm->Dialog("",
               engine::format(gm->getString("하루에 {0}번 보스전에 입장 가능합니다. 루비 {1}개를 "
                                            "사용하여 추가 {2}번째 입장하시겠습니까?"),
                              3, bossEntryPrice(n), n + 1),
               [self, stage, n] {
                   if (auto* list = dynamic_cast<BossPopup*>(self.get())) list->payEntry(stage, n);
               });
}

// Charges the offered entry and then enters. `paid` is the day's count at the time of the offer,
// and it fixes the price.
void BossPopup::payEntry(std::int64_t stage, std::int32_t paid) {
    GameManager* gm = GameManager::Instance();
    // A dialog left over from before another paid entry offers a price no longer asked.
    if (!gm || entering_ || gm->lobbyData.bossdaynum != paid) return;
    const std::int32_t price = bossEntryPrice(paid);
    // Spares a request that is bound to fail; the backend checks the balance again and can still
    // answer InsufficientFunds.
    if (gm->RB < price) {
        screensHub(lobbyScene).NotEnoughRuby();
        return;
    }
    // The fee and the count of the day's paid entries are stored in one request; the count
    // enters the records only once paid, and further taps wait for the answer.
    entering_ = true;
    // A copy is changed and sent, so a failed payment leaves the records in memory as they were.
    LobbyData next = gm->lobbyData;
    next.bossdaynum = paid + 1;
    engine::Ref<engine::Behaviour> self(this);
    const engine::Ref<engine::Component> hubRef = lobbyScene;
    gm->saveWithPayment(
        {{"RB", -price}}, {{"lobbyData", RecordJson::write(next)}},
        [self, hubRef, stage, day = next.bossday, paid] {
            GameManager* m = GameManager::Instance();
            if (!m) return;
            // The day sent with the payment is written back together with its count, so the two
            // stay a matching pair.
            m->lobbyData.bossday = day;
            m->lobbyData.bossdaynum = paid + 1;
            if (hubRef) screensHub(hubRef).UpdateRuby();
            if (auto* list = dynamic_cast<BossPopup*>(self.get())) list->enter(stage);
        },
        [self, hubRef](const backend::Error& e) {
            // entering_ is released whatever the error is. A lack of rubies leads to the hub's own
            // prompt if the list is still open, DataChanged gets no message here, and other errors
            // go to the common handler.
            auto* list = dynamic_cast<BossPopup*>(self.get());
            if (list) list->entering_ = false;
            GameManager* m = GameManager::Instance();
            if (!m) return;
            if (e.code == backend::errc::InsufficientFunds) {
                if (list) screensHub(hubRef).NotEnoughRuby();
            } else if (e.code != backend::errc::DataChanged) {
                m->OnApiCallError(e);
            }
        });
}

// Stores the chosen stage before the scene change, so it is in place when the battle scene loads.
void BossPopup::enter(std::int64_t stage) {
    if (GameManager* gm = GameManager::Instance()) gm->boss_stage = stage;
    GameManager::LoadScene(kBossScene);
}

// Opens the raid friends under the UI camera instead of under the list, so the screen is not a
// child of the list.
void BossPopup::FriendBtnClick(engine::GameObject&) {
    engine::GameObject* obj = engine::instantiate(kFriendsTemplate, parts::uiCamera());
    if (!obj) return;
    obj->setName("FriendsAdd");
    obj->transform().setLocalScale(1.0f);
    obj->transform().setLocalPosition({});
    // The raid-friend screen takes the hub by name.
    if (lobbyScene)
        obj->broadcastMessage("setLobbyScene", engine::Value(&lobbyScene->gameObject()));
}

// ---- templates
// ------------------------------------------------------------------------------------

void registerBossPopup() {
    // Builds the list window. The friend button targets the root, because the BossPopup that
    // handles its press is added there.
    engine::Templates::add(BossPopup::kTemplate, [](engine::GameObject& root) {
        engine::GameObject& body = parts::popupBody(root, 40, 1160, 660);
        parts::frame(body, paths::kTitleBg, 420, 64, 2, {0, 290, 0}, "popup_title");
        parts::text(body, paths::kTitle, parts::getString("보스 레이드"), 34, 3, {0, 290, 0});
        auto& list = engine::GameObject::create(paths::kList, &body);
        parts::scrollList(list, paths::kScroll, 1100, 480, 41, {0, 0, 0}, 220, 240, 5);
        auto& front = engine::GameObject::create(paths::kFront, &body);
        parts::text(front, paths::kLeftTime, "", 32, 5, {-380, -285, 0}, 360);
        parts::button(front, paths::kFriendBtn, "btn_blue", 240, 64, 5, {400, -285, 0}, &root,
                      "FriendBtnClick", parts::getString("레이드 친구"));
        root.addComponent<BossPopup>();
    });
    // Builds one stage card. Its parts sit at 110, -120, half of the 220 by 240 given to the
    // list's scroll area, which centres them in their cell.
    engine::Templates::add(BossPopup::kItemTemplate, [](engine::GameObject& root) {
        BrelkoBtn& bg = parts::button(root, paths::kBg, "slot", 204, 226, 2, {110, -120, 0},
                                      nullptr, "bossStageClick");
        parts::text(bg.gameObject(), paths::kNum, "", 24, 120, {0, -96, 0}, 190);
        // Its depth of 130 puts the cover over the card's title at 120, and the lock icon at 131
        // lies on top of it.
        engine::UISprite& lock =
            parts::frame(root, paths::kLock, 204, 226, 130, {110, -120, 0}, "dim");
        // The lock takes the touches meant for a locked stage.
        lock.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{204.0f, 226.0f});
        parts::picture(lock.gameObject(), paths::kIcon, "Common", "lock", 64, 64, 131);
        // Hidden by default; addStage switches it on for the stages that are still locked.
        lock.gameObject().setActive(false);
    });
}
