/*
 * Runs a 14-day attendance calendar in which one cell at a time can be claimed. On opening, start
 * marks the claimed days and locks the cells, then refresh decides from the server's "CI" balance
 * whether to unlock the current day or show a countdown. A claim reads its reward from the cell
 * itself, stores the spent right and the reward together, and only then updates the live records
 * and the hub's counters. The day index in lobbyData links these steps: it is both the number of
 * days claimed in this round and the zero-based index of the next cell.
 */
#include "game/lobby/screens/check_in_popup.h"

#include <string_view>
#include <vector>

#include "engine/core/templates.h"
#include "engine/text/format.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/widgets/brelko_btn.h"
#include "game/lobby/screens/screen_parts.h"
#include "game/lobby/screens/screen_paths.h"
#include "game/lobby/screens/screens_hub.h"

namespace parts = screen_parts;
namespace paths = check_in_paths;

namespace {

// The sprite's name doubles as the reward kind, so the picture decides what a cell pays. A
// "(Clone)" marker is cut out, turning "i_gold(Clone)" into "i_gold", because the kinds are
// compared by exact name.
std::string imageName(engine::GameObject& cell) {
    engine::GameObject* image = cell.find(paths::kImage);
    auto* s = image ? image->getComponent<engine::UISprite>() : nullptr;
    if (!s) return {};
    std::string name = s->spriteName();
    const auto at = name.find("(Clone)");
    if (at != std::string::npos) name.erase(at, 7);
    return name;
}

// A negative index is refused before the cast, which would otherwise turn it into a huge unsigned
// number.
engine::GameObject* cellAt(engine::GameObject* grid, std::int32_t index) {
    if (!grid || index < 0) return nullptr;
    return grid->child(static_cast<std::size_t>(index));
}

}  // namespace

// Changes only the record it is given, so it serves both the copy that is stored and the live
// data. An unknown kind returns false with the record untouched. Rubies count as unknown here,
// since they are a server currency and not a field of this record.
bool addCheckInReward(const std::string& kind, std::int64_t amount, UserData& u) {
    if (kind == "i_gold") {
        u.gold += amount;
    } else if (kind == "i_bolt") {
        u.bolt += amount;
    } else if (kind == "i_fuel") {
        u.fuel += amount;
    } else if (kind == "i_booster") {
        u.booster += amount;
    } else if (kind == "i_shield") {
        u.shield += amount;
    } else if (kind == "i_bomb") {
        u.bomb += static_cast<std::int32_t>(amount);
    } else if (kind == "i_oopats") {
        u.treasures += amount;
    } else if (kind == "i_ticket4") {
        u.ticket4 += static_cast<std::int32_t>(amount);
    } else if (kind == "i_ticket5") {
        u.ticket5 += static_cast<std::int32_t>(amount);
    } else if (kind == "box_1" || kind == "box_2" || kind == "box_3") {
        // Each box becomes one list entry holding just its grade: "box_2" with an amount of 3
        // appends "2" three times. The cap of 1000 bounds the loop, and a zero or negative amount
        // adds nothing.
        for (std::int64_t i = 0; i < amount && i < 1000; ++i) u.boxlist.push_back(kind.substr(4));
    } else {
        return false;
    }
    return true;
}

// Applies a reward to the live data and shows it in the hub. Pass rubiesStored as true when the
// server has already credited the rubies, otherwise they would be added a second time. Returns
// false for an unknown kind, before any counter is touched.
bool payCheckIn(const std::string& kind, std::int64_t amount,
                const engine::Ref<engine::Component>& lobbyScene, bool rubiesStored) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return false;
    ScreensHub& hub = screensHub(lobbyScene);
    if (kind == "i_ruby") {
        if (!rubiesStored) gm->addRuby(static_cast<std::int32_t>(amount));
        hub.UpdateRuby();
        return true;
    }
    UserData& u = gm->userData;
    if (!addCheckInReward(kind, amount, u)) return false;
    // The counters are set from the totals after the addition, so they must follow
    // addCheckInReward. Treasures and boxes have no counter here and raise a marker instead.
    if (kind == "i_gold") hub.setCounter("gold", u.gold);
    if (kind == "i_bolt") hub.setCounter("bolt", u.bolt);
    if (kind == "i_fuel") hub.setCounter("fuel", u.fuel);
    if (kind == "i_booster") hub.setCounter("booster", u.booster);
    if (kind == "i_shield") hub.setCounter("shield", u.shield);
    if (kind == "i_bomb") hub.setCounter("bomb", u.bomb);
    if (kind == "i_oopats") hub.setMarker("newTreasure", true);
    if (kind.rfind("box_", 0) == 0) hub.setMarker("newEquipment", true);
    return true;
}

void CheckInPopup::awake() {
    handle("checkInClick", &CheckInPopup::checkInClick);
    handle("checkInTimer", &CheckInPopup::checkInTimer);
}

// Prepares the cells in a fixed order: amounts first, then everything locked and unmarked, then
// the claimed days. refresh comes last because it unlocks a single cell, which the locking loop
// would undo.
void CheckInPopup::start() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const std::int64_t now = gm->serverSeconds();
    const LobbyData& lobby = gm->lobbyData;
    if (engine::GameObject* doubled = gameObject().find(paths::kGridPath)) {
        for (engine::GameObject* cell : doubled->children()) {
            const std::string kind = imageName(*cell);
            // Each bonus lasts until its own end time in server seconds, and at that exact second
            // it is already over.
            const bool twice = (kind == "i_ruby" && now < lobby.month_ruby2) ||
                               (kind == "i_gold" && now < lobby.month_gold2) ||
                               (kind == "i_bolt" && now < lobby.month_bolt2);
            // The doubled number is written into the label, and checkInClick later reads the
            // amount from there, so the player is paid what the cell shows: a gold cell of 200
            // becomes 400 and pays 400.
            if (twice)
                parts::setText(*cell, paths::kNum,
                               engine::format("{0}", parts::numberOf(*cell, paths::kNum) * 2));
        }
    }
    if (checkGrid) {
        for (engine::GameObject* cell : checkGrid->children()) {
            parts::show(*cell, paths::kCheck, false);
            parts::show(*cell, paths::kFocus, false);
            if (auto* b = cell->getComponent<BrelkoBtn>()) b->setDisable(true);
        }
    }
    // A full round starts over at the first cell. With 3 days claimed, cells 0 to 2 get a check
    // and cell 3 is the next one.
    if (gm->lobbyData.checkInDay >= 14) gm->lobbyData.checkInDay = 0;
    for (std::int32_t i = 0; i < gm->lobbyData.checkInDay; ++i)
        if (engine::GameObject* cell = cellAt(checkGrid.get(), i))
            parts::show(*cell, paths::kCheck, true);

    // A visible marker means the hub already knows of an unused right, so the inventory request is
    // skipped.
    if (screensHub(lobbyScene).markerShown("newInCheckIn")) {
        refresh(nullptr);
        return;
    }
    engine::Ref<engine::Behaviour> self(this);
    gm->client().getInventory(
        [self](const backend::InventoryResult& result) {
            if (auto* screen = dynamic_cast<CheckInPopup*>(self.get())) screen->refresh(&result);
        },
        gm->apiErrorCallback());
}

// Takes the right from the hub when it has one, else from the inventory answer. Null means no
// answer was requested; if the hub has no right either, the cells stay locked.
void CheckInPopup::refresh(const backend::InventoryResult* result) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    ScreensHub& hub = screensHub(lobbyScene);
    if (hub.serverCINum() <= 0) {
        if (!result) return;
        // A missing "CI" entry counts as no right. The recharge time then gives the seconds until
        // the next one, or 0 when the server names none.
        const auto it = result->virtualCurrency.find("CI");
        hub.setServerCINum(it == result->virtualCurrency.end() ? 0 : it->second);
        if (hub.serverCINum() <= 0) {
            hub.setMarker("newInCheckIn", false);
            const auto r = result->rechargeTimes.find("CI");
            remainTime = r == result->rechargeTimes.end() ? 0 : r->second.secondsToRecharge;
            // The old timer is cancelled first, since two running at once would take two seconds
            // off per second.
            cancelInvoke("checkInTimer");
            invokeRepeating("checkInTimer", 1.0f, 1.0f);
            showCountdown();
            return;
        }
        hub.setMarker("newInCheckIn", true);
    }
    remainTime = 0;
    showCountdown();
    // This is the one place where a cell is unlocked, so a day cannot be claimed out of turn.
    if (engine::GameObject* cell = cellAt(checkGrid.get(), gm->lobbyData.checkInDay)) {
        parts::show(*cell, paths::kFocus, true);
        if (auto* b = cell->getComponent<BrelkoBtn>()) b->setDisable(false);
    }
}

void CheckInPopup::showCountdown() {
    if (!LeftCheckInNum) return;
    parts::setText(
        *LeftCheckInNum, "",
        engine::format("{0} {1}", parts::getString("남은 시간"), parts::clockText(remainTime)));
}

// Counts down to 0 and stays there. Reaching 0 does not unlock the next day; that takes a refresh,
// which start triggers when the popup opens.
void CheckInPopup::checkInTimer() {
    if (remainTime <= 0) return;
    remainTime -= 1;
    showCountdown();
}

void CheckInPopup::checkInClick(engine::GameObject& obj) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // Only the first click on this popup is handled. The count is not reset here, so a double tap
    // cannot send the payment twice.
    checkincount += 1;
    if (checkincount > 1) return;
    ScreensHub& hub = screensHub(lobbyScene);
    hub.setMarker("newInCheckIn", false);
    parts::show(obj, paths::kFocus, false);
    parts::show(obj, paths::kCheck, true);
    if (auto* b = obj.getComponent<BrelkoBtn>()) b->setDisable(true);
    const std::string kind = imageName(obj);
    const std::int64_t amount = parts::numberOf(obj, paths::kNum);
    hub.setServerCINum(0);
    // A full day is shown at once without asking the server; the next opening replaces it with the
    // server's own recharge time.
    remainTime = 24 * 60 * 60;
    cancelInvoke("checkInTimer");
    invokeRepeating("checkInTimer", 1.0f, 1.0f);
    showCountdown();

    // The day's right and the reward become durable in one stored step: a right already used
    // (on another device) pays nothing, and a quit can never keep the right spent without the
    // reward. The reward is worked out on a copy of the records and applied once stored.
    UserData nextUser = gm->userData;
    LobbyData nextLobby = gm->lobbyData;
    // One "CI" is spent in every case. Rubies travel in the same list as a second currency change,
    // while other rewards go into the copied user record, so the two kinds of reward share one
    // request.
    std::vector<backend::CurrencyDelta> changes{{"CI", -1}};
    if (kind == "i_ruby") {
        changes.push_back({"RB", static_cast<std::int32_t>(amount)});
    } else {
        addCheckInReward(kind, amount, nextUser);
    }
    // Days run from 0 to 13: after index 12 comes 13, and after 13 comes 0. The success callback
    // must wrap in the same way, or the live record would differ from the stored one.
    nextLobby.checkInDay = nextLobby.checkInDay + 1 > 13 ? 0 : nextLobby.checkInDay + 1;
    engine::Ref<engine::Component> hubRef = lobbyScene;
    // On success the reward is added to the live records instead of replacing them with the
    // copies, so changes made while the request was running are kept. The callback holds the hub
    // and not this popup, so the reward still arrives if the popup was closed meanwhile.
    gm->saveWithPayment(
        std::move(changes),
        {{"lobbyData", RecordJson::write(nextLobby)}, {"userData", RecordJson::write(nextUser)}},
        [kind, amount, hubRef] {
            GameManager* m = GameManager::Instance();
            if (!m) return;
            payCheckIn(kind, amount, hubRef, true);
            m->lobbyData.checkInDay += 1;
            if (m->lobbyData.checkInDay > 13) m->lobbyData.checkInDay = 0;
            m->Effect_sound("Sounds/itemget");
            m->Toast(m->getString("출석 보상을 받았습니다."));
        },
        [](const backend::Error& e) {
            if (GameManager* m = GameManager::Instance()) m->OnApiCallError(e);
        });
}

// ---- template
// -------------------------------------------------------------------------------------

namespace {

struct DayReward {
    const char* kind;
    int amount;
};

// Cells are built in this order, so the position is the day index: entry 6 is day 7 and pays one
// "box_1". Each kind must be both an icon name and a reward known to payCheckIn. The length of 14
// is also assumed by the round limits in start and checkInClick.
const DayReward kDays[14] = {
    {"i_gold", 200}, {"i_bolt", 300}, {"i_ruby", 20},   {"i_fuel", 50},  {"i_booster", 3},
    {"i_shield", 3}, {"box_1", 1},    {"i_gold", 400},  {"i_bolt", 600}, {"i_ruby", 50},
    {"i_bomb", 3},   {"i_oopats", 1}, {"i_ticket4", 1}, {"i_ruby", 100},
};

}  // namespace

void registerCheckInPopup() {
    engine::Templates::add(CheckInPopup::kTemplate, [](engine::GameObject& root) {
        engine::GameObject& body = parts::popupBody(root, 40, 1060, 600);
        parts::frame(body, paths::kTitleBg, 420, 64, 2, {0, 262, 0}, "popup_title");
        parts::text(body, paths::kTitle, parts::getString("출석 체크"), 34, 3, {0, 262, 0});
        auto& des = engine::GameObject::create(paths::kDes, &body);
        auto& gridObj = engine::GameObject::create(paths::kGrid, &des);
        gridObj.transform().setLocalPosition({-420, 112, 0});
        auto& grid = gridObj.addComponent<engine::UIGrid>();
        grid.cellWidth = 140;
        grid.cellHeight = 190;
        grid.maxPerLine = 7;
        // Cells are added in day order because cellAt finds them by child index. Seven per line
        // gives two rows, and the 140 by 190 pitch leaves gaps of 12 and 14 around a 128 by 176
        // cell.
        for (int day = 0; day < 14; ++day) {
            BrelkoBtn& cell = parts::button(gridObj, engine::format("{0}", day + 1), "slot", 128,
                                            176, 2, {}, &root, "checkInClick");
            engine::GameObject& c = cell.gameObject();
            c.transform().setLocalPosition({64, -88, 0});
            parts::text(c, paths::kDay, engine::format(parts::getString("{0}일"), day + 1), 22, 3,
                        {0, 66, 0});
            // The icon is named after the reward kind, which imageName later reads back. Showing a
            // different picture here would change what the day pays.
            parts::picture(c, paths::kImage, "Icons", kDays[day].kind, 64, 64, 3, {0, 8, 0});
            parts::text(c, paths::kNum, engine::format("{0}", kDays[day].amount), 24, 3,
                        {0, -52, 0});
            parts::picture(c, paths::kCheck, "Common", "star", 48, 48, 5, {40, -20, 0})
                .gameObject()
                .setActive(false);
            parts::frame(c, paths::kFocus, 136, 184, 4, {}, "select").gameObject().setActive(false);
        }
        engine::UILabel& left = parts::text(body, paths::kLeftCheckInNum, "", 28, 3, {0, -250, 0});
        auto& screen = root.addComponent<CheckInPopup>();
        // start and refresh reach the cells through this reference; without it no day could be
        // marked or unlocked.
        screen.checkGrid = &gridObj;
        screen.LeftCheckInNum = &left.gameObject();
    });
}
