/*
 * Fills a scrolling list with one row per quest, runs the countdowns of timed quests and pays
 * claims. Each row object is named after its quest key, and the button handlers find their quest
 * through the name of the button's parent. A claim raises the quest's count, works out the next
 * target and adds the reward to the records, while rubies wait in pendingRuby_. settle() has to
 * follow the claims to store them, once per press however many rows paid. Window starts and count
 * resets that come without a claim are stored when the screen closes.
 */
#include "game/lobby/screens/quest_popup.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/text/format.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/widgets/brelko_btn.h"
#include "game/lobby/screens/screen_parts.h"
#include "game/lobby/screens/screen_paths.h"
#include "game/lobby/screens/screens_hub.h"

namespace parts = screen_parts;
namespace paths = quest_paths;

namespace {

// "k:x" split at the first colon.
std::pair<std::string, std::string> splitColon(const std::string& s) {
    // Text without a colon becomes the first part and leaves the second empty: "r:100" gives "r"
    // and "100", while "r" gives "r" and "", which parseFloat turns into 0.
    const auto at = s.find(':');
    if (at == std::string::npos) return {s, ""};
    return {s.substr(0, at), s.substr(at + 1)};
}

float parseFloat(const std::string& s) {
    // strtof leaves end at the start of the text when it finds no number there, and that case
    // gives 0.
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    return end == s.c_str() ? 0.0f : v;
}

// The end second itself no longer counts: with an end of 100 the pass runs at 99 and is over at
// 100.
bool passRuns(std::int64_t end, std::int64_t now) {
    return now < end;
}

// pow in questTarget can reach infinity when the count is large, and converting that to an integer
// is undefined, so a value that is not finite becomes 0.
std::int64_t truncInt(float v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<std::int64_t>(v);
}

// getQuestRewards compares with these same names when it pays, so a change has to be made in both
// places. Null for another letter tells fillRow to leave the row's picture as it is.
const char* iconOf(char currency) {
    switch (currency) {
        case 'r':
            return "i_ruby";
        case 'g':
            return "i_gold";
        case 'b':
            return "i_bolt";
        default:
            return nullptr;
    }
}

// The suffix of an instantiated copy is cut out so that the name can equal a plain icon name; 7 is
// the length of "(Clone)".
std::string stripClone(std::string name) {
    const auto at = name.find("(Clone)");
    if (at != std::string::npos) name.erase(at, 7);
    return name;
}

}  // namespace

// Gives the address of the field inside the record, so callers can set the counter to 0 through it
// as well as read it. The pointer is good for as long as the record lives.
std::int64_t* questCounter(UserData& u, const std::string& key) {
    if (key == "0") return &u.max_stage;
    if (key == "1") return &u.wave;
    if (key == "2") return &u.killsOn24;
    if (key == "3") return &u.upgradeOn1;
    if (key == "4") return &u.pvpnum;
    if (key == "5") return &u.kills;
    if (key == "6") return &u.bolts;
    if (key == "7") return &u.draws;
    return nullptr;
}

const std::int64_t* questCounter(const UserData& u, const std::string& key) {
    // The const is cast away to share one key table; nothing is written, and the result is const
    // again for the caller.
    return questCounter(const_cast<UserData&>(u), key);
}

// Kind "a" adds per completion, kind "m" multiplies. With init 10 and three completions, "a:5"
// gives 5 x 3 + 10 = 25 and "m:2" gives 2^3 x 10 = 80. With zero completions both give init, the
// same as having no entry; an unknown kind gives 0.
std::int64_t questTarget(const QuestExcel& row, const QuestData* entry) {
    if (!entry) return row.init;
    const auto [kind, xs] = splitColon(row.increase);
    const float x = parseFloat(xs);
    const float num = static_cast<float>(entry->num);
    const float init = static_cast<float>(row.init);
    if (kind == "a") return truncInt(std::floor(x * num + init));
    if (kind == "m") return truncInt(std::floor(std::pow(x, num) * init));
    return 0;
}

// For "r:100" with rplus 10 and three completions the amount is 100 + 30 = 130, or 260 while
// month_ruby2 runs. Without an entry the function returns the base before the passes are looked
// at, so nothing is doubled then.
QuestReward questReward(const QuestExcel& row, const QuestData* entry, const LobbyData& lobby,
                        std::int64_t now) {
    const auto [letter, amount] = splitColon(row.reward);
    QuestReward r;
    r.currency = letter.empty() ? 0 : letter[0];
    const float base = parseFloat(amount);
    if (!entry) {
        r.amount = truncInt(base);
        return r;
    }
    r.amount = truncInt(base + row.rplus * static_cast<float>(entry->num));
    const bool doubled = (r.currency == 'r' && passRuns(lobby.month_ruby2, now)) ||
                         (r.currency == 'g' && passRuns(lobby.month_gold2, now)) ||
                         (r.currency == 'b' && passRuns(lobby.month_bolt2, now));
    if (doubled) r.amount *= 2;
    return r;
}

// ---- the screen ---------------------------------------------------------------------------------

void QuestPopup::awake() {
    // These names have to equal the messages given to the buttons in registerQuestPopup, since a
    // press is delivered by name.
    handle("QuestRewardClick", &QuestPopup::QuestRewardClick);
    handle("QuestStartClick", &QuestPopup::QuestStartClick);
    handle("getTotalQuestRewardBtn", &QuestPopup::getTotalQuestRewardBtn);
}

engine::GameObject* QuestPopup::grid() const {
    return gameObject().find(paths::kGridPath);
}

engine::GameObject* QuestPopup::row(const std::string& key) const {
    engine::GameObject* g = grid();
    if (!g) return nullptr;
    // Looks at the grid's direct children, which start() named after the quest keys.
    for (engine::GameObject* c : g->children())
        if (c->name() == key) return c;
    return nullptr;
}

void QuestPopup::start() {
    // Set ahead of the early return below, so that closing still stops the countdowns and saves
    // when no rows could be built.
    if (auto* popup = getComponent<UIPopup>())
        popup->checkBeforeCloseCallback = [this] { return questcheckBeforeClose(); };
    GameManager* gm = GameManager::Instance();
    engine::GameObject* g = grid();
    if (!gm || !g) return;
    for (const auto& [key, excel] : gm->QuestExcels) {
        engine::GameObject* r = engine::instantiate(kRowTemplate, g);
        if (!r) break;
        // The name ties the row to its quest: the handlers and timeAttackTimer read the key back
        // from it.
        r->setName(key);
        r->transform().setLocalScale(1.0f);
        r->transform().setLocalPosition({});
        // The row template gives its buttons no target, because the screen does not exist when the
        // template is registered. Without this line a press would not reach the handlers of this
        // screen.
        for (auto* b : r->getComponentsInChildren<BrelkoBtn>(true)) b->target = &gameObject();
        fillRow(*r, excel);
        if (auto* layout = g->getComponent<engine::UIGrid>()) layout->reposition();
    }
    // Done after the rows are in place, so the list opens at its beginning.
    if (engine::GameObject* scroll = gameObject().find(paths::kScrollPath))
        if (auto* view = scroll->getComponent<engine::UIScrollView>()) view->resetPosition();
}

void QuestPopup::showLabels(engine::GameObject& r, const QuestExcel& excel, std::int64_t target) {
    GameManager* gm = GameManager::Instance();
    // A key without a counter is shown with the value 0. The callers have already made sure that
    // the GameManager exists.
    const std::int64_t* counter = questCounter(gm->userData, excel.name);
    const std::int64_t value = counter ? *counter : 0;
    const std::string title = gm->getString(excel.title);
    const std::string des = gm->getString(excel.des);
    // Quest "0" counts stages, shown as episode and stage with ten stages to an episode: 27
    // becomes 3 - 7, and 30 becomes 3 - 10 rather than 4 - 0 because of the - 1. A counter of 0
    // reads 1 - 0. Its description takes two numbers, those of the other quests take one.
    if (excel.name == "0") {
        const std::int64_t ep = (value - 1) / 10 + 1;
        parts::setText(r, paths::kTitle,
                       engine::format("{0} ({1} - {2})", title, ep, value - 10 * (ep - 1)));
        const std::int64_t tep = (target - 1) / 10 + 1;
        parts::setText(r, paths::kDes, engine::format(des, tep, target - 10 * (tep - 1)));
    } else {
        parts::setText(r, paths::kTitle, engine::format("{0} ({1})", title, value));
        parts::setText(r, paths::kDes, engine::format(des, target));
    }
}

void QuestPopup::fillRow(engine::GameObject& r, const QuestExcel& excel) {
    GameManager* gm = GameManager::Instance();
    const std::string& key = excel.name;
    QuestData* entry = gm->QuestList.get(key);
    // These four quests go round in a loop: at 36 completions the counter starts again from 0 and
    // the count falls back to 12, so the target does not keep growing. This has to come before the
    // reward and target below, which are worked out from the count.
    if (entry && entry->num >= 36 && (key == "4" || key == "5" || key == "6" || key == "7")) {
        if (std::int64_t* c = questCounter(gm->userData, key)) *c = 0;
        entry->num = 12;
    }
    const QuestReward reward = questReward(excel, entry, gm->lobbyData, gm->serverSeconds());
    if (engine::GameObject* icon = r.find(paths::kAddItem)) {
        if (auto* s = icon->getComponent<engine::UISprite>()) {
            if (const char* name = iconOf(reward.currency)) {
                s->setImage({screensHub(lobbyScene).Images(), name});
                // The picture's own size is restored first, so the 0.6 applies to that and not to
                // the size set in the template.
                s->makePixelPerfect();
                s->setSize(static_cast<int>(s->width() * 0.6f),
                           static_cast<int>(s->height() * 0.6f));
            }
        }
    }
    const std::int64_t target = questTarget(excel, entry);
    parts::setText(r, paths::kRewardNum, engine::format("{0:F0}", reward.amount));
    showLabels(r, excel, target);
    // Both buttons lie on the same spot, so both are hidden first and at most one is shown again.
    // A claim that is ready comes before the start button.
    parts::show(r, paths::kBtn, false);
    parts::show(r, paths::kStart, false);
    ScreensHub& hub = screensHub(lobbyScene);
    if (hub.ShowRewadBtn(key, target)) {
        parts::show(r, paths::kBtn, true);
        hub.setMarker("newInQuest", true);
    } else if (excel.hour > 0) {
        parts::show(r, paths::kStart, true);
        // An entry may hold a window that is still running, so its countdown is picked up again
        // here. Without one the time label stays empty.
        if (entry)
            if (engine::GameObject* s = r.find(paths::kStart)) timeAttackTimer(*s);
    }
}

void QuestPopup::timeAttackTimer(engine::GameObject& startBtn) {
    GameManager* gm = GameManager::Instance();
    engine::GameObject* rowObj = startBtn.parent();
    engine::GameObject* labelObj = startBtn.find(paths::kLeftTime);
    if (!gm || !rowObj || !labelObj) return;
    // The countdown may be started again on the same label, after a claim for instance; without
    // this the old and the new one would both write to it.
    engine::tweens().kill(*labelObj);
    const QuestData* entry = gm->QuestList.get(rowObj->name());
    const std::int64_t now = gm->serverSeconds();
    // sec is the second at which the window ends, and that second already counts as over.
    if (!entry || now >= entry->sec) {
        parts::setText(*labelObj, "", "00:00:00");
        return;
    }
    // The count is shared between ticks and goes down by itself, without asking for the server
    // time again. From 2 the ticks show 1 and then 0, and the third one ends the countdown.
    auto remaining = std::make_shared<std::int64_t>(entry->sec - now);
    parts::setText(*labelObj, "", parts::clockText(*remaining));
    engine::Ref<engine::GameObject> label(labelObj);
    engine::tweens().delay(1.0f, labelObj).setLoops(-1).onStepComplete([label, remaining] {
        // The label may be gone by the time of a tick, so it is looked up through the Ref each
        // time.
        engine::GameObject* l = label.get();
        if (!l) return;
        if (*remaining > 0) {
            *remaining -= 1;
            parts::setText(*l, "", parts::clockText(*remaining));
        } else {
            parts::setText(*l, "", "00:00:00");
            engine::tweens().kill(*l);
        }
    });
}

void QuestPopup::QuestStartClick(engine::GameObject& btn) {
    GameManager* gm = GameManager::Instance();
    engine::GameObject* r = btn.parent();
    if (!gm || !r) return;
    const QuestExcel* excel = gm->QuestExcels.get(r->name());
    if (!excel || excel->hour <= 0) return;
    const std::int64_t now = gm->serverSeconds();
    // Hours to seconds: an hour value of 2 puts the deadline 7200 seconds after now.
    const std::int64_t deadline = now + static_cast<std::int64_t>(excel->hour * 60.0f * 60.0f);
    QuestData* entry = gm->QuestList.get(r->name());
    // A window that is still running cannot be restarted; the player gets a message and the entry
    // stays unchanged.
    if (entry && now < entry->sec) {
        gm->Toast(engine::format(
            gm->getString("타임어택 후 {0}시간이 지나지 않아 시작 할수 없습니다."), excel->hour));
        return;
    }
    // A new window begins with no completions, so the target is back at init. Nothing is saved
    // here: the entry goes out with the next claim or with the close.
    if (entry) {
        entry->num = 0;
        entry->sec = deadline;
    } else {
        gm->QuestList.insert_or_assign(r->name(), QuestData{deadline, 0});
    }
    timeAttackTimer(btn);
}

bool QuestPopup::getQuestRewards(engine::GameObject& btn) {
    GameManager* gm = GameManager::Instance();
    engine::GameObject* r = btn.parent();
    if (!gm || !r) return false;
    const std::string key = r->name();
    const QuestExcel* excel = gm->QuestExcels.get(key);
    if (!excel) return false;
    ScreensHub& hub = screensHub(lobbyScene);
    // Kept from before the count is raised, to tell at the end whether this claim moved the
    // target.
    const std::int64_t before = questTarget(*excel, gm->QuestList.get(key));
    // A claim needs the counter at the target; a button left over from an earlier state pays
    // nothing.
    if (!hub.ShowRewadBtn(key, before)) {
        btn.setActive(false);
        return false;
    }
    QuestData* entry = gm->QuestList.get(key);
    if (entry) {
        entry->num += 1;
    } else {
        // The first claim of a quest creates its entry with no deadline and one completion.
        entry = &gm->QuestList.insert_or_assign(key, QuestData{0, 1}).first->second;
    }
    const std::int64_t target = questTarget(*excel, entry);
    // A timed quest does not build up completions: its counter goes to 0 and its count stays at 1
    // until the player starts a new window. The deadline is untouched, so the countdown goes on
    // with the time left.
    if (excel->hour > 0) {
        if (std::int64_t* c = questCounter(gm->userData, key)) *c = 0;
        entry->num = 1;
        parts::show(*r, paths::kStart, true);
        if (engine::GameObject* s = r->find(paths::kStart)) timeAttackTimer(*s);
    }
    showLabels(*r, *excel, target);
    const QuestReward reward = questReward(*excel, entry, gm->lobbyData, gm->serverSeconds());
    parts::setText(*r, paths::kRewardNum, engine::format("{0:F0}", reward.amount));

    // The kind that is paid follows the picture on the row, not reward.currency, so the picture
    // has to be set by fillRow before a claim.
    std::string icon;
    if (engine::GameObject* i = r->find(paths::kAddItem))
        if (auto* s = i->getComponent<engine::UISprite>()) icon = stripClone(s->spriteName());
    if (icon == "i_ruby") {
        // Rubies are gathered until settle() stores them, and meanwhile the hub shows the balance
        // plus the waiting sum: with 500 stored, claims of 30 and 40 show 530 and then 570. Gold
        // and bolts go straight into userData.
        questruby += static_cast<std::int32_t>(reward.amount);
        pendingRuby_ += static_cast<std::int32_t>(reward.amount);
        hub.setCounter("ruby", gm->RB + pendingRuby_);
    } else if (icon == "i_gold") {
        gm->userData.gold += reward.amount;
        hub.setCounter("gold", gm->userData.gold);
    } else if (icon == "i_bolt") {
        gm->userData.bolt += reward.amount;
        hub.setCounter("bolt", gm->userData.bolt);
    }
    // The counter may already reach the next target as well; the button then stays for another
    // claim, which is what keeps the loop in getTotalQuestRewardBtn going.
    const bool claimable = hub.ShowRewadBtn(key, target);
    if (!claimable) btn.setActive(false);
    hub.refreshQuestNew();
    lastTargetGrew_ = target > before;
    return true;
}

void QuestPopup::settle() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The raised counts and the rubies they paid are stored together.
    if (pendingRuby_ > 0) {
        // Taken out and cleared before the save, so the same rubies cannot be handed over by a
        // second settle().
        const std::int32_t rubies = pendingRuby_;
        pendingRuby_ = 0;
        gm->saveReward(rubies, {"QuestList", "userData"});
        screensHub(lobbyScene).UpdateRuby();
    } else {
        saveQuests(false);
    }
}

void QuestPopup::QuestRewardClick(engine::GameObject& btn) {
    // A refused claim has changed nothing, so it brings no save and no sound.
    if (!getQuestRewards(btn)) return;
    settle();
    if (GameManager* gm = GameManager::Instance()) gm->Effect_sound("Sounds/itemget");
}

void QuestPopup::getTotalQuestRewardBtn(engine::GameObject&) {
    engine::GameObject* g = grid();
    if (!g) return;
    bool any = false;
    for (engine::GameObject* r : g->children()) {
        engine::GameObject* btn = r->find(paths::kBtn);
        // A quest whose target does not grow with a claim is claimed once per press: claiming
        // it again would never end.
        while (btn && btn->activeSelf()) {
            // With "a:10", init 10 and a counter of 35, a new quest is claimed at 10, 20 and 30;
            // the next target of 40 hides the button and ends the loop.
            if (!getQuestRewards(*btn)) break;
            any = true;
            if (!lastTargetGrew_) break;
        }
    }
    if (!any) return;
    // One save covers the claims of all the rows.
    settle();
    if (GameManager* gm = GameManager::Instance()) gm->Effect_sound("Sounds/itemget");
}

void QuestPopup::saveQuests(bool flush) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // Counts and counters are sent in one call because they belong together: a reset counter
    // stored without its count would leave the quest in a state it was never in.
    gm->saveUserDataToServer({{"QuestList", RecordJson::writeMap(gm->QuestList)},
                              {"userData", RecordJson::write(gm->userData)}});
    if (flush) gm->saveAllUserDataToServer();
}

bool QuestPopup::questcheckBeforeClose() {
    if (engine::GameObject* g = grid()) {
        // The countdowns repeat without end, so they are stopped here rather than left running on
        // a closing screen.
        for (engine::GameObject* r : g->children())
            if (engine::GameObject* l = r->find(paths::kStartLeftTime)) engine::tweens().kill(*l);
    }
    // Also stores what had no save of its own: windows begun in QuestStartClick and counts put
    // back to 12 in fillRow.
    saveQuests(true);
    return false;
}

// ---- templates
// ------------------------------------------------------------------------------------

void registerQuestPopup() {
    engine::Templates::add(QuestPopup::kTemplate, [](engine::GameObject& root) {
        // The handlers live in the component on the root, which is why the button for claiming
        // everything is given the root as its target.
        engine::GameObject& body = parts::popupBody(root, 40, 1040, 640);
        parts::frame(body, paths::kTitleBg, 420, 64, 2, {0, 280, 0}, "popup_title");
        parts::text(body, paths::kTitle, parts::getString("퀘스트"), 34, 3, {0, 280, 0});
        auto& list = engine::GameObject::create(paths::kList, &body);
        parts::scrollList(list, paths::kScroll, 980, 470, 41, {0, -5, 0}, 980, 116);
        parts::button(body, paths::kAllBtn, "btn_green", 260, 64, 5, {0, -278, 0}, &root,
                      "getTotalQuestRewardBtn", parts::getString("모두 받기"));
        root.addComponent<QuestPopup>();
    });
    engine::Templates::add(QuestPopup::kRowTemplate, [](engine::GameObject& root) {
        // Positions in a row are measured from its upper left corner: a background 960 wide
        // centred at x 480 runs from 0 to 960, and y goes down into negative numbers.
        parts::frame(root, paths::kBg, 960, 108, 2, {480, -56, 0});
        parts::text(root, paths::kTitle, "", 28, 3, {30, -36, 0}, 620,
                    engine::UILabel::Alignment::Left)
            .setPivot(engine::Pivot::Left);
        parts::text(root, paths::kDes, "", 22, 3, {30, -76, 0}, 620,
                    engine::UILabel::Alignment::Left)
            .setPivot(engine::Pivot::Left);
        engine::UISprite& icon =
            parts::picture(root, paths::kAddItem, "Icons", "i_ruby", 38, 38, 3, {690, -56, 0});
        parts::text(icon.gameObject(), paths::kNum, "", 26, 4, {32, 0, 0}, 100,
                    engine::UILabel::Alignment::Left)
            .setPivot(engine::Pivot::Left);
        // The null target is filled in by start() once the row belongs to a screen. Hidden at
        // first, like the start button below, until fillRow decides between them.
        BrelkoBtn& claim = parts::button(root, paths::kBtn, "btn_yellow", 150, 64, 3, {872, -56, 0},
                                         nullptr, "QuestRewardClick", parts::getString("받기"));
        claim.gameObject().setActive(false);
        BrelkoBtn& start = parts::button(root, paths::kStart, "btn_blue", 150, 64, 3, {872, -56, 0},
                                         nullptr, "QuestStartClick", "");
        parts::text(start.gameObject(), paths::kText, parts::getString("시작"), 22, 4, {0, 12, 0});
        parts::text(start.gameObject(), paths::kLeftTime, "", 20, 4, {0, -14, 0});
        start.gameObject().setActive(false);
    });
}
