/*
 * Polls the leaderboard on a timer, rebuilds the visible list from each answer, and stores what
 * the player sends as a tag on their own account. An answer passes from getChatList to onChatList,
 * which fills the two line maps and the next rank value, and refreshChatList turns the shared map
 * into rows. Sending shows the row at once, halts the timer, raises the player's rank and writes
 * the tag, and the timer starts again when that write has ended in success or failure. The exit
 * flag, set while the popup is disabled, makes late answers and restarts do nothing.
 */
#include "game/lobby/screens/chat_popup.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/platform/platform.h"
#include "engine/platform/profanity.h"
#include "engine/text/format.h"
#include "engine/text/utf16.h"
#include "engine/ui/controls.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/manager/chat_tag.h"
#include "game/core/manager/game_manager.h"
#include "game/core/widgets/brelko_btn.h"
#include "game/lobby/screens/rank_page.h"
#include "game/lobby/screens/screen_parts.h"
#include "game/lobby/screens/screen_paths.h"
#include "game/lobby/screens/screens_hub.h"

namespace parts = screen_parts;
namespace paths = chat_paths;

namespace {

// Parses the leading digits of a key for numeric ordering: "120" gives 120, "12ab" gives 12, and a
// key without a leading number gives 0. A number too large for the type is clamped to its limit by
// strtoll, so it sorts last.
std::int64_t keyNumber(const std::string& key) {
    char* end = nullptr;
    const long long v = std::strtoll(key.c_str(), &end, 10);
    return end == key.c_str() ? 0 : static_cast<std::int64_t>(v);
}

}  // namespace

void ChatPopup::awake() {
    handle("getChatList", &ChatPopup::getChatList);
    handle("sendBtnClick", &ChatPopup::sendBtnClick);
}

void ChatPopup::start() {
    invokeRepeating("getChatList", 0.0f, refreshSec);
}

void ChatPopup::onEnable() {
    exit = false;
}

// Cancels no request or timer itself. The flag makes onChatList drop an answer that arrives while
// the popup is disabled and keeps resumePolling from starting the timer again.
void ChatPopup::onDisable() {
    exit = true;
}

// Restarts the timer after a send, with the first poll after the given seconds. The cancel comes
// first so that two callers in a row still leave one repeating poll, not two.
void ChatPopup::resumePolling(float first) {
    if (exit) return;
    cancelInvoke("getChatList");
    invokeRepeating("getChatList", first, refreshSec);
}

// Asks for the top senders with their tags in one request, so no further call per player is
// needed. The answers can arrive after the popup is destroyed, so each callback goes through a Ref
// and checks it before touching the screen.
void ChatPopup::getChatList() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    backend::LeaderboardRequest req;
    req.statisticName = "Chat_ko";
    req.maxResultsCount = 100;
    req.profile.showTags = true;
    engine::Ref<engine::Behaviour> self(this);
    gm->client().getLeaderboard(
        req,
        [self](const backend::LeaderboardResult& result) {
            if (auto* screen = dynamic_cast<ChatPopup*>(self.get())) screen->onChatList(result);
        },
        [self](const backend::Error&) {
            GameManager* m = GameManager::Instance();
            if (!m || !self) return;
            // The error toast appears only once this second request has succeeded; if it fails
            // too, nothing is shown here and the next timed poll tries again.
            m->client().getPlayerTags([self](const backend::TagsResult&) {
                GameManager* m2 = GameManager::Instance();
                if (m2 && self) m2->Toast("Chat Error");
            });
        });
}

void ChatPopup::onChatList(const backend::LeaderboardResult& result) {
    if (exit) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // Both maps are rebuilt from scratch, so a line whose tag was removed on the server disappears
    // with the next answer.
    mychatlist.clear();
    totalchatlist.clear();
    if (result.entries.empty()) {
        // Nobody has written yet: the rows stay, and the cover goes.
        if (Waiting) Waiting->setActive(false);
        return;
    }
    // Entries arrive best first, so the front one holds the top value. With a top of 41 the next
    // send writes 42, which puts the sender first. While the board is empty the field keeps its
    // starting value, and the first sender writes that.
    rankkey = result.entries.front().statValue + 1;
    const std::string prefix = gm->client().tagPrefix();
    for (const auto& entry : result.entries) {
        if (exit) return;
        if (entry.profile.tags.empty()) continue;
        // One sender's lines are gathered apart first, because the player's own set is needed
        // separately to decide which tag to drop on the next send.
        std::map<std::string, std::string> theirs;
        for (const std::string& tag : entry.profile.tags) {
            // A tag that is not a chat line is left out.
            auto parsed = ChatTag::parse(tag, prefix);
            if (!parsed || !parsed->keyNumber()) continue;
            theirs.emplace(parsed->key, parsed->line);
        }
        // emplace keeps the line already present, so if two senders share a key, the one earlier
        // in the leaderboard is shown.
        for (const auto& [key, line] : theirs) totalchatlist.emplace(key, line);
        if (entry.playerId == gm->BackendId) mychatlist = theirs;
    }
    refreshChatList();
}

void ChatPopup::addRow(const std::string& key, const std::string& line) {
    if (!table) return;
    engine::GameObject* row = engine::instantiate(kRowTemplate, table.get());
    if (!row) return;
    row->setName(key);
    row->transform().setLocalScale(1.0f);
    row->transform().setLocalPosition({});
    parts::setText(*row, "", line);
}

// Lays the rows out and then moves to the newest line, unless the player is dragging the list to
// read older ones.
void ChatPopup::scrollToEnd() {
    if (!table) return;
    if (auto* t = table->getComponent<engine::UITable>()) t->reposition();
    engine::GameObject* list = table->parent();
    auto* view = list ? list->getComponent<engine::UIScrollView>() : nullptr;
    if (!view || view->isDragging()) return;
    engine::Ref<engine::GameObject> l(list);
    // The jump waits 0.1 seconds after the layout. Dragging is checked again when the delay ends,
    // since the player may have taken hold of the list meanwhile, and the list is looked up
    // through a Ref because it may be gone by then.
    engine::tweens().delay(0.1f, table.get()).onComplete([l] {
        if (engine::GameObject* o = l.get())
            if (auto* v = o->getComponent<engine::UIScrollView>())
                if (!v->isDragging()) v->setDragAmount(0.0f, 1.0f);
    });
}

// Recreates every row on each poll, then lifts the loading cover. Anything added with addRow alone
// therefore lasts only until the next answer, unless the server returns it as well.
void ChatPopup::refreshChatList() {
    if (!table) return;
    BrelkoUtils::DestroyAllChild(table->transform());
    // The map orders its keys as text, where "10" comes before "9", so the lines are sorted again
    // by number. The vector holds pointers into totalchatlist, which must not change until the
    // rows are built.
    std::vector<std::pair<std::int64_t, const std::pair<const std::string, std::string>*>> order;
    order.reserve(totalchatlist.size());
    for (const auto& kv : totalchatlist) order.emplace_back(keyNumber(kv.first), &kv);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The newest 500 lines.
    const std::size_t from = order.size() > 500 ? order.size() - 500 : 0;
    // With 620 lines the loop starts at index 120, and with 500 or fewer it starts at 0.
    for (std::size_t i = from; i < order.size(); ++i)
        addRow(order[i].second->first, order[i].second->second);
    scrollToEnd();
    if (Waiting) Waiting->setActive(false);
}

std::string ChatPopup::inputText() const {
    if (!chatInput) return {};
    auto* input = chatInput->getComponent<engine::UIInput>();
    return input ? input->value() : std::string();
}

void ChatPopup::clearInput() {
    if (!chatInput) return;
    if (auto* input = chatInput->getComponent<engine::UIInput>()) input->setValue("");
}

// Moves the player to the top of the board using the value worked out by the last poll. Without
// this a sender outside the requested top entries would not have their lines fetched by anyone.
void ChatPopup::setOnTotalChat() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->client().updateStatistics({{"Chat_ko", rankkey}});
}

// Checks the text, shows the line locally, then stores it. The length refusals leave the input as
// it is so the player can correct it, while the profanity refusal clears it once the dialog is
// answered.
void ChatPopup::sendBtnClick(engine::GameObject&) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->Effect_sound("Sounds/keyboard");
    const std::string t = engine::trim(inputText());
    // Length is counted in UTF-16 units after trimming: a Hangul syllable is one unit, while an
    // emoji outside the basic plane is two and so passes the two-character minimum alone.
    const std::size_t units = engine::utf16Length(t);
    if (units == 0) {
        gm->Toast(gm->getString("텍스트를 입력해주세요!"));
        return;
    }
    if (units == 1) {
        gm->Toast(gm->getString("2자 이상 입력해주세요!"));
        return;
    }
    if (units > 100) {
        gm->Toast(gm->getString("100자까지 허용이 됩니다."));
        return;
    }
    if (engine::Platform::profanityFilter().containsProfanity(t)) {
        engine::Ref<engine::Behaviour> self(this);
        gm->AlertDialog(gm->getString("허용되지 않는 단어를 포함하고 있습니다."), [self] {
            if (auto* screen = dynamic_cast<ChatPopup*>(self.get())) screen->clearInput();
        });
        return;
    }
    const std::string name = ChatTag::safeText(gm->playerName.value_or(""));
    const std::string line =
        engine::format("[ffff00][{0}{1}] [008000][B]<{2}>[/B][-] [ffffff]{3}", gm->getString("위"),
                       screensHub(lobbyScene).statRank(), shownName(name), ChatTag::safeText(t));
    // The same key names the local row and the stored tag, so the line keeps its place in the
    // order when a poll brings it back from the server.
    const std::string key = ChatTag::nowKey();
    clearInput();
    addRow(key, line);
    scrollToEnd();
    // Polling stops before the tag is written; a poll in between would rebuild the list without
    // the new line and make it vanish for a moment.
    cancelInvoke("getChatList");
    setOnTotalChat();

    const ChatTag tag{key, line};
    engine::Ref<engine::Behaviour> self(this);
    auto resume = [self] {
        if (auto* screen = dynamic_cast<ChatPopup*>(self.get())) screen->resumePolling(0.1f);
    };
    auto recovery = [self] {
        if (auto* screen = dynamic_cast<ChatPopup*>(self.get())) screen->recover();
    };
    // Below the limit the tag is simply added. mychatlist reflects the last poll, so this count is
    // as fresh as that answer.
    if (mychatlist.size() < kStoredLines) {
        // A failed add still resumes the polling: the line is then simply not stored.
        gm->client().addPlayerTag(tag.name(), resume,
                                  [resume](const backend::Error&) { resume(); });
        return;
    }
    // At the limit the oldest line makes room, and the removal must succeed before the add is
    // sent, so the account does not go over the limit. The minimum is taken by number for the same
    // reason as in refreshChatList.
    auto oldest = std::min_element(
        mychatlist.begin(), mychatlist.end(),
        [](const auto& a, const auto& b) { return keyNumber(a.first) < keyNumber(b.first); });
    // Copied before the erase, which invalidates the iterator; the removal needs both key and
    // line, since together they form the tag's name.
    const ChatTag old{oldest->first, oldest->second};
    mychatlist.erase(oldest);
    const std::string newName = tag.name();
    gm->client().removePlayerTag(
        old.name(),
        [newName, resume, recovery] {
            GameManager* m = GameManager::Instance();
            if (!m) return;
            m->client().addPlayerTag(newName, resume,
                                     [recovery](const backend::Error&) { recovery(); });
        },
        [recovery](const backend::Error&) { recovery(); });
}

// Runs when either half of the remove-then-add exchange fails. It reads the tags the server really
// holds, requests removal of at most two, and resumes polling whether or not the read worked, so a
// failed send does not leave the chat frozen.
void ChatPopup::recover() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    engine::Ref<engine::Behaviour> self(this);
    auto resume = [self] {
        if (auto* screen = dynamic_cast<ChatPopup*>(self.get())) screen->resumePolling(0.1f);
    };
    gm->client().getPlayerTags(
        [resume](const backend::TagsResult& result) {
            GameManager* m = GameManager::Instance();
            if (m) {
                const std::string prefix = m->client().tagPrefix();
                for (std::size_t i = 0; i < result.tags.size() && i < 2; ++i) {
                    std::string name = result.tags[i];
                    // The server may list a tag with its prefix, while the removal call is given
                    // the bare name, as in sendBtnClick.
                    if (name.rfind(prefix, 0) == 0) name.erase(0, prefix.size());
                    m->client().removePlayerTag(name);
                }
            }
            resume();
        },
        [resume](const backend::Error&) { resume(); });
}

// ---- templates
// ------------------------------------------------------------------------------------

void registerChatPopup() {
    engine::Templates::add(ChatPopup::kTemplate, [](engine::GameObject& root) {
        engine::GameObject& body = parts::popupBody(root, 40, 1100, 660);
        parts::frame(body, paths::kTitleBg, 420, 64, 2, {0, 290, 0}, "popup_title");
        parts::text(body, paths::kTitle, parts::getString("채팅"), 34, 3, {0, 290, 0});
        auto& chat = root.addComponent<ChatPopup>();
        engine::GameObject& list =
            parts::scrollList(body, paths::kScroll, 1040, 470, 41, {0, 10, 0}, 1040, 0);
        // The grid sits directly under the scroll view, and scrollToEnd depends on that: it looks
        // for the view on the table's parent.
        chat.table = list.find(paths::kGrid);
        engine::UISprite& inputBg =
            parts::frame(body, paths::kInput, 820, 68, 3, {-110, -270, 0}, "input_bg");
        engine::UILabel& typed = parts::text(inputBg.gameObject(), paths::kText, "", 26, 4,
                                             {-395, 0, 0}, 790, engine::UILabel::Alignment::Left);
        typed.setPivot(engine::Pivot::Left);
        typed.setColor(engine::Color{0.1f, 0.12f, 0.18f, 1.0f});
        engine::UILabel& hint =
            parts::text(inputBg.gameObject(), paths::kHint, parts::getString("메시지를 입력하세요"),
                        26, 4, {-395, 0, 0}, 790, engine::UILabel::Alignment::Left);
        hint.setPivot(engine::Pivot::Left);
        hint.setColor(engine::Color{0.6f, 0.6f, 0.6f, 1.0f});
        inputBg.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{820.0f, 68.0f});
        auto& input = inputBg.gameObject().addComponent<engine::UIInput>();
        input.label = &typed;
        input.hint = &hint;
        chat.chatInput = &inputBg.gameObject();
        parts::button(body, paths::kSendBtn, "btn_blue", 200, 68, 3, {410, -270, 0}, &root,
                      "sendBtnClick", parts::getString("보내기"));
        // This cover starts visible and is hidden by the first answer handled, even an empty one.
        auto& waiting = engine::GameObject::create(paths::kWaiting, &body);
        parts::text(waiting, paths::kText, parts::getString("불러오는 중..."), 28, 45, {0, 10, 0});
        chat.Waiting = &waiting;
    });
    engine::Templates::add(ChatPopup::kRowTemplate, [](engine::GameObject& root) {
        auto& l = root.addComponent<engine::UILabel>();
        l.setFontSize(24);
        l.setDepth(3);
        l.setAlignment(engine::UILabel::Alignment::Left);
        l.setPivot(engine::Pivot::TopLeft);
        // The width stays fixed and the height follows the text, so a long line wraps. With the
        // pivot at the top left it grows downward, and the table can stack rows of different
        // heights.
        l.setOverflow(engine::UILabel::Overflow::ResizeHeight);
        l.setSize(1020, 30);
        root.transform().setLocalPosition({10, 0, 0});
    });
}
